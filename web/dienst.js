// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The service worker: after one visit the page loads and computes with no network, and
// a new build reaches the user at the next load.
//
// The build puts the files that run together (style, scripts, module) into a folder
// named by a stamp of their contents (dienststempel.cmake), so that a page and the
// workers it starts always take one build's files: a folder's files never change, and
// its cache is kept while a page of it may still be open. The page itself (index.html)
// and the files beside it come from the network whenever there is one, so that a new
// build or a changed file is shown at the next load; without a network the last one
// served is shown.

const stempel = '@STEMPEL@';  // of the build's files; of all: @SEITENSTEMPEL@
const baudateien = [
@BAUDATEIEN@];
const seitendateien = [
@SEITENDATEIEN@];

const wurzel = new URL('./', self.location).href;
const bau = `${wurzel}${stempel}/`;
const bauvorrat = (name) => `plenvokat-bau-${name}`;
const seitenvorrat = 'plenvokat-seite';
const behalten = 3;  // builds whose files stay cached for pages still open
const frist = 4000;  // ms for the network before the page comes from the cache

// A build's files never change under their name, so the browser's copy of them will do.
self.addEventListener('install', (ereignis) => {
  const adressen = (liste, art) => liste.map((datei) => new Request(new URL(datei, wurzel), { cache: art }));
  ereignis.waitUntil(Promise.all([
    caches.open(bauvorrat(stempel)).then((c) => c.addAll(adressen(baudateien.map((d) => `${stempel}/${d}`), 'default'))),
    caches.open(seitenvorrat).then((c) => c.addAll(adressen(seitendateien, 'reload'))),
  ]).then(() => self.skipWaiting()));
});

// Older builds' caches go but for the last few; a page still open keeps its files.
self.addEventListener('activate', (ereignis) => {
  ereignis.waitUntil((async () => {
    const namen = (await caches.keys()).filter((n) => n.startsWith('plenvokat-') && n !== seitenvorrat);
    const baue = namen.filter((n) => n.startsWith(bauvorrat('')) && n !== bauvorrat(stempel));
    const bleiben = new Set([bauvorrat(stempel), ...baue.slice(-(behalten - 1))]);
    await Promise.all(namen.filter((n) => !bleiben.has(n)).map((n) => caches.delete(n)));
    await self.clients.claim();
    for (const c of await self.clients.matchAll({ type: 'window' })) {
      c.postMessage({ art: 'bau', bau });
    }
  })());
});

function mitfrist(versprechen) {
  return Promise.race([versprechen, new Promise((_, nein) => { setTimeout(() => nein(new Error('Frist')), frist); })]);
}

// The page: from the network, kept for the next load without one. Fetched whole, not
// revalidated: a server's Last-Modified counts whole seconds, and a file changed within
// the second of the one before would be taken as unchanged.
async function seite(anfrage) {
  const vorrat = await caches.open(seitenvorrat);
  try {
    const antwort = await mitfrist(fetch(anfrage.url, { cache: 'reload', credentials: 'same-origin' }));
    if (antwort.ok && !antwort.redirected) {
      await vorrat.put(wurzel, antwort.clone());
      return antwort;
    }
  } catch {
    // no network: the page as last served
  }
  return (await vorrat.match(wurzel)) ?? Response.error();
}

// A build's file: from its cache, else from the network into it.
async function baudatei(anfrage, name) {
  const vorrat = await caches.open(bauvorrat(name));
  const treffer = await vorrat.match(anfrage, { ignoreSearch: true });
  if (treffer) {
    return treffer;
  }
  const antwort = await fetch(anfrage);
  if (antwort.ok) {
    await vorrat.put(anfrage, antwort.clone());
  }
  return antwort;
}

// The manifest and the symbols: from the network, else as last served.
async function beidatei(anfrage) {
  const vorrat = await caches.open(seitenvorrat);
  try {
    const antwort = await mitfrist(fetch(anfrage, { cache: 'reload' }));
    if (antwort.ok) {
      await vorrat.put(anfrage, antwort.clone());
      return antwort;
    }
  } catch {
    // no network
  }
  return (await vorrat.match(anfrage, { ignoreSearch: true })) ?? Response.error();
}

self.addEventListener('fetch', (ereignis) => {
  const anfrage = ereignis.request;
  if (anfrage.method !== 'GET') {
    return;
  }
  const adresse = new URL(anfrage.url);
  adresse.search = '';
  adresse.hash = '';
  // The page's address without its final slash: to the one with it, also offline.
  if (anfrage.mode === 'navigate' && `${adresse.href}/` === wurzel) {
    ereignis.respondWith(Response.redirect(wurzel, 301));
    return;
  }
  if (!adresse.href.startsWith(wurzel)) {
    return;
  }
  const pfad = adresse.href.slice(wurzel.length);
  const ordner = /^([0-9a-f]{16})\//.exec(pfad);
  if (ordner) {
    ereignis.respondWith(baudatei(anfrage, ordner[1]));
  } else if (pfad === '' || pfad === 'index.html') {
    ereignis.respondWith(seite(anfrage));
  } else if (seitendateien.includes(pfad)) {
    ereignis.respondWith(beidatei(anfrage));
  }
});
