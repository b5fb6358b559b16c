// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The service worker: after one visit the page loads and computes with no network.
// The build writes the file list and a stamp of the files' contents (dienststempel.cmake).

const speicher = 'plenvokat-@STEMPEL@';
const dateien = [
  './',
@DATEIEN@];

self.addEventListener('install', (ereignis) => {
  ereignis.waitUntil(caches.open(speicher).then((c) => c.addAll(dateien)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (ereignis) => {
  ereignis.waitUntil(caches.keys()
    .then((namen) => Promise.all(namen.filter((n) => n !== speicher).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// From the cache first: the files of one build belong together.
self.addEventListener('fetch', (ereignis) => {
  if (ereignis.request.method !== 'GET') {
    return;
  }
  ereignis.respondWith(caches.open(speicher)
    .then((c) => c.match(ereignis.request, { ignoreSearch: true }))
    .then((treffer) => treffer ?? fetch(ereignis.request)));
});
