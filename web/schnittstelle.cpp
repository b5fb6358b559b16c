// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's functions for the page, as plain C functions of the WebAssembly module.
// The page's main thread uses the fields and the separators, its worker the series and
// the texts; each has a module of its own. Texts go both ways as UTF-8 in the module's
// memory; results stay here until the next call and are read by their getters.
// Errors never cross into JavaScript: each call catches them and keeps the message.

#include "paar.h"
#include "rechenzustand.h"
#include "statistik.h"
#include "zahlentext.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace plenvokat;

// The fields' remembered values, as the window keeps them: an empty field takes them.
std::array<std::int32_t, 2> eingaben{};
std::array<std::string, 2> feldtexte;
std::array<double, 2> zeiten{};
std::array<std::string, 2> texte;  // probability and error probability
std::array<std::string, 3> verhaeltnistexte;  // the ratio's median, lower and upper credible limit
std::string meldung;
std::array<char16_t, 8> utf16{};  // two separator settings of up to four units
Trenner gelesen;  // plenvokat_trennerlesen's result

Trenner trenner(int dezimal, int tausender)
{
    return {static_cast<char>(dezimal), static_cast<char>(tausender)};
}

void melden(const std::exception& fehler)
{
    meldung = fehler.what();
}

// The window's field step: the field's text becomes the value's text, a failed
// conversion leaves value and text as they were.
void uebernehmen(std::size_t feld)
{
    feldtexte[feld] = plenvokat::uebernehmen(feldtexte[feld], eingaben[feld]);
}

// A time field in the user's notation: a text zahlenwert refuses gives its message.
double zeitlesen(const char* text, const char* name, Trenner trenner)
{
    const std::string_view t(text);
    const std::optional<double> wert = t.empty() ? std::nullopt : std::optional<double>(zahlenwert(t, trenner));
    if (auto grund = zeitgrund(name, t, wert, t)) {
        throw std::runtime_error(*grund);
    }
    return *wert;
}

// Both texts of a result, as the window writes them; false with the message kept.
bool textesetzen(const Paarergebnis& ergebnis, Trenner trenner)
{
    try {
        const Paartexte t = paartexte(ergebnis, trenner);
        texte = {t.wahrscheinlichkeit, t.irrtum};
        return true;
    } catch (const std::exception& fehler) {
        melden(fehler);
    } catch (...) {
        meldung = "Unknown exception";
    }
    return false;
}

}  // namespace

extern "C" {

// --- Separators ----------------------------------------------------------------------

// Room for the browser's two settings: units 0-3 the decimal, 4-7 the thousands separator.
EMSCRIPTEN_KEEPALIVE char16_t* plenvokat_utf16puffer()
{
    return utf16.data();
}

// The window's rule on the browser's settings, of the given lengths (4 stands for longer);
// the two separators it gives are read by plenvokat_dezimaltrenner and
// plenvokat_tausendertrenner, and handed back to every call that writes or reads a text.
EMSCRIPTEN_KEEPALIVE void plenvokat_trennerlesen(int dezimallaenge, int tausenderlaenge)
{
    auto einstellung = [](std::size_t anfang, int laenge) {
        return std::u16string_view(utf16.data() + anfang, static_cast<std::size_t>(std::clamp(laenge, 0, 4)));
    };
    gelesen = {trennerauseinstellung(einstellung(0, dezimallaenge), dezimalvorgabe),
               trennerauseinstellung(einstellung(4, tausenderlaenge), tausendervorgabe)};
}

EMSCRIPTEN_KEEPALIVE int plenvokat_dezimaltrenner()
{
    return static_cast<unsigned char>(gelesen.dezimal);
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tausendertrenner()
{
    return static_cast<unsigned char>(gelesen.tausender);
}

// --- The fields, on the main thread ------------------------------------------------------

// Both count fields as the window takes them at a click: 0 when both are taken, 1 on
// an error (plenvokat_meldung). Either way plenvokat_feldtext gives what each field
// shows now, plenvokat_eingabe each remembered value.
EMSCRIPTEN_KEEPALIVE int plenvokat_felder(const char* k1, const char* k2)
{
    feldtexte = {k1, k2};
    for (std::string& text : feldtexte) {  // both lengths before either converts
        if (ueberlang(text)) {
            text.clear();
        }
    }
    try {
        for (std::size_t feld = 0; feld != feldtexte.size(); ++feld) {
            uebernehmen(feld);
        }
        return 0;
    } catch (const std::exception& fehler) {
        melden(fehler);
    } catch (...) {
        meldung = "Unknown exception";
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_feldtext(int feld)
{
    return feldtexte.at(static_cast<std::size_t>(feld)).c_str();
}

EMSCRIPTEN_KEEPALIVE std::int32_t plenvokat_eingabe(int feld)
{
    return eingaben.at(static_cast<std::size_t>(feld));
}

// The optional times, in the notation of the given separators: 0 when both fields are
// empty, 1 when both are read (plenvokat_zeit), 2 on an error (plenvokat_meldung).
EMSCRIPTEN_KEEPALIVE int plenvokat_zeiten(const char* t1, const char* t2, int dezimal, int tausender)
{
    if (*t1 == '\0' && *t2 == '\0') {
        return 0;
    }
    try {
        zeiten = {zeitlesen(t1, "t1", trenner(dezimal, tausender)), zeitlesen(t2, "t2", trenner(dezimal, tausender))};
        return 1;
    } catch (const std::exception& fehler) {
        melden(fehler);
    }
    return 2;
}

EMSCRIPTEN_KEEPALIVE double plenvokat_zeit(int feld)
{
    return zeiten.at(static_cast<std::size_t>(feld));
}

// The page's start: the remembered values 0, as when the window opens.
EMSCRIPTEN_KEEPALIVE void plenvokat_zuruecksetzen()
{
    eingaben = {};
}

// --- The calculation, in the worker ------------------------------------------------------

// The series for two counts, as the window runs it, with the given separators:
// 0 with both texts (plenvokat_text), 1 for a premature stop, 2 on an error.
EMSCRIPTEN_KEEPALIVE int plenvokat_rechnen(std::int32_t k1, std::int32_t k2, int dezimal, int tausender)
{
    Rechenzustand z;
    z.k1 = k1;
    z.k2 = k2;
    rechnen(z);
    const Paarergebnis ergebnis = reihenergebnis(z);
    if (ergebnis.vorzeitig) {
        return 1;
    }
    return textesetzen(ergebnis, trenner(dezimal, tausender)) ? 0 : 2;
}

// With measurement times, the closed form I_x(k1 + 1, k2 + 1), x = t1 / (t1 + t2), as the
// command line computes it; a negative count counts as 0, as in the series.
EMSCRIPTEN_KEEPALIVE int plenvokat_rechnenmitzeiten(std::int32_t k1, std::int32_t k2, double t1, double t2,
                                                    int dezimal, int tausender)
{
    try {
        const double p = statistik::wahrscheinlichkeit({std::max(k1, 0), std::max(k2, 0), t1, t2});
        return textesetzen(zeitenergebnis(p), trenner(dezimal, tausender)) ? 0 : 2;
    } catch (const std::exception& fehler) {
        melden(fehler);
    }
    return 2;
}

// The rate ratio (k2 / t2) / (k1 / t1) with the same flat priors: its posterior median
// and 95 % credible interval, as texts with the given decimal separator
// (plenvokat_verhaeltnistext); 0, or 2 for times that are not finite and above 0.
// A negative count counts as 0, as in the series.
EMSCRIPTEN_KEEPALIVE int plenvokat_verhaeltnis(std::int32_t k1, std::int32_t k2, double t1, double t2, int dezimal,
                                               int tausender)
{
    const statistik::Messung messung{std::max(k1, 0), std::max(k2, 0), t1, t2};
    if (!statistik::gueltig(messung)) {
        meldung = "The times must be positive numbers";
        return 2;
    }
    statistik::Vorgaben vorgaben;
    vorgaben.test = false;
    const statistik::Auswertung a = statistik::auswerten(messung, vorgaben);
    // Three significant digits, as plenvokat-rechnen --intervall writes them.
    const Trenner t = trenner(dezimal, tausender);
    verhaeltnistexte = {zahlentext(a.verhaeltnis, 3, t), zahlentext(a.verhaeltnis_unten, 3, t),
                        zahlentext(a.verhaeltnis_oben, 3, t)};
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_verhaeltnistext(int welcher)
{
    return verhaeltnistexte.at(static_cast<std::size_t>(welcher)).c_str();
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_text(int welcher)
{
    return texte.at(static_cast<std::size_t>(welcher)).c_str();
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_meldung()
{
    return meldung.c_str();
}

}  // extern "C"

// --- The picture under the result: the rate ratio's posterior, on the main thread -------

extern "C" {

// P(rho <= r) for the pair; NaN for a pair that is not valid. A negative count counts
// as 0, as in the series.
EMSCRIPTEN_KEEPALIVE double plenvokat_bild_verteilung(std::int32_t k1, std::int32_t k2, double t1, double t2,
                                                     double r)
{
    return statistik::verteilung({std::max(k1, 0), std::max(k2, 0), t1, t2}, r);
}

// The ratio r with P(rho <= r) = q.
EMSCRIPTEN_KEEPALIVE double plenvokat_bild_quantil(std::int32_t k1, std::int32_t k2, double t1, double t2, double q)
{
    return statistik::quantil({std::max(k1, 0), std::max(k2, 0), t1, t2}, q);
}

}  // extern "C"
