// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The decimal and thousands separators from the browser's language, mapped by the
// engine's own rule (trennerauseinstellung), as the window maps the system's settings.

// The two settings as the language writes them; '' where it has none.
export function einstellungen(sprache) {
  const teile = new Intl.NumberFormat(sprache).formatToParts(1234567.5);
  const teil = (art) => teile.find((t) => t.type === art)?.value ?? '';
  return { dezimal: teil('decimal'), tausender: teil('group') };
}

// Sets the module's separators and gives them back as one-character strings.
export function trennerlesen(modul, sprache) {
  const { dezimal, tausender } = einstellungen(sprache);
  const puffer = modul._plenvokat_utf16puffer() / 2;
  const schreiben = (text, anfang) => {
    for (let i = 0; i < Math.min(text.length, 4); ++i) {
      modul.HEAPU16[puffer + anfang + i] = text.charCodeAt(i);
    }
    return Math.min(text.length, 4);  // four stands for longer: the rule refuses both
  };
  modul._plenvokat_trennerlesen(schreiben(dezimal, 0), schreiben(tausender, 4));
  return {
    dezimal: modul._plenvokat_dezimaltrenner(),
    tausender: modul._plenvokat_tausendertrenner(),
  };
}
