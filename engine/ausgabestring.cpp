// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ausgabestring.h"

#include "fehler.h"
#include "zahlentext.h"
#include "ziffern_intern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plenvokat {

namespace {

constexpr int erstestellen = 14;
constexpr int hoechstneunen = 11;
constexpr double prozentstellen = 1e13;  // percent rounded to eleven decimals
constexpr double prozentschritt = 1e-11;
constexpr int prozentexponent = -11;
constexpr std::string_view voll = "100 %";
constexpr std::string_view null = "0 %";
constexpr std::string_view prozent = " %";

// Room in front of a text for its alignment blanks.
constexpr std::size_t vorne = 4;

// Writes text at puffer[vorne]; gives its length.
std::size_t schreiben(Prozentpuffer& puffer, std::string_view text)
{
    std::memcpy(puffer.data() + vorne, text.data(), text.size());
    return text.size();
}

std::size_t mitprozent(Prozentpuffer& puffer, std::string_view zahl)
{
    const std::size_t laenge = schreiben(puffer, zahl);
    std::memcpy(puffer.data() + vorne + laenge, prozent.data(), prozent.size());
    return laenge + prozent.size();
}

// The text without alignment, at puffer[vorne]; gives its length.
std::size_t unausgerichtet(double x, Trenner trenner, Prozentpuffer& puffer)
{
    if (std::isnan(x)) {
        throw Rechenfehler("Invalid floating point operation");
    }
    if (x >= 1.0) {
        return schreiben(puffer, voll);
    }
    if (x <= 0.0) {
        return schreiben(puffer, null);
    }
    Zahlenpuffer zahl{};
    const std::string_view s = zahlentext(x, erstestellen, trenner, zahl);
    if (s == "1") {
        return schreiben(puffer, voll);
    }
    int neunen = 0;
    if (s[0] == '0') {
        for (std::size_t p = 2; p < s.size() && s[p] == '9' && neunen < hoechstneunen; ++p) {
            ++neunen;
        }
    }
    if (neunen >= 1) {
        const std::string_view z = zahlentext(x * 100.0, neunen + 2, trenner, zahl);
        if (z == "100") {
            return schreiben(puffer, voll);
        }
        return mitprozent(puffer, z);
    }
    // Nearest integer, halves to even: the default rounding mode, which nothing changes.
    const double y = std::nearbyint(x * prozentstellen) * prozentschritt;
    return mitprozent(puffer, zahlentext(y, 2, trenner, zahl));
}

// Two blanks in front when the whole part has two digits, four otherwise.
std::string_view ausgerichtet(Prozentpuffer& puffer, std::size_t laenge)
{
    const std::string_view text(puffer.data() + vorne, laenge);
    if (text == voll) {
        return text;
    }
    const char dritte = laenge > 2 ? text[2] : '\0';
    const bool zweistellig = dritte == ' ' || dritte == ',' || dritte == '.';
    const std::size_t blanks = zweistellig ? 2 : 4;
    std::memset(puffer.data() + vorne - blanks, ' ', blanks);
    return {puffer.data() + vorne - blanks, laenge + blanks};
}

// --- The fast way for tables ---------------------------------------------------

// Below this no text has nines after "0," or reads "1": the 14-digit text of x starts
// with "0,8" at most.
constexpr double ohneneunen = 0.89;

// A text, and the error probability that irrtumsstring takes from it.
struct Schnelltext {
    std::size_t laenge = 0;
    double irrtum = 0.0;
    int zweistellig = -1;  // of a two-digit text: its place in the tables below
};

// The error probability from the number v of a text: 100 less it, as a fraction.
// 1 - v / 100 gives the same double on every one of the 15,342 texts this file can write.
constexpr double gegenwert(double v)
{
    return (100.0 - v) / 100.0;
}

// gegenwert of each text of two digits dd (10 to 99) whose first digit stands at 10^e
// (-9 to 1). Such a text reads back to dd / 10^(1 - e), correctly rounded as reading it
// is; so is each quotient here, worked out by the compiler.
constexpr int kleinsterexponent = -9;
constexpr int exponentenzahl = 11;
using Gegenwerte = std::array<std::array<double, 90>, exponentenzahl>;
constexpr Gegenwerte gegenwerte = [] {
    Gegenwerte g{};
    double teiler = 1.0;
    for (int e = 1; e >= kleinsterexponent; --e) {
        for (int dd = 10; dd <= 99; ++dd) {
            g[static_cast<std::size_t>(e - kleinsterexponent)][static_cast<std::size_t>(dd - 10)] =
                gegenwert(static_cast<double>(dd) / teiler);
        }
        teiler *= 10.0;
    }
    return g;
}();

// For 0 < x < ohneneunen: the text of the percentage rounded to eleven decimals,
// N * 1e-11 for an integer N < 10^13, with two significant digits. The double
// N * 1e-11 lies within 3e-16 of it relatively, 30 units of its 17th digit, while N's
// own digits move at multiples of 10^4 such units. Whether the expansion is N itself or
// N less a few units, rounding N gives the same two digits, except where zahlentext's
// rule differs from plain rounding: at a half, and up to 20 units of N's last digit
// (without its zeros) below it when the cut has four digits or more. Those N go the
// general way (false), as do N below 100.
// The branches on the data are left to arithmetic: they are a coin toss per row.
bool zweiziffern(double x, char dezimal, Prozentpuffer& puffer, Schnelltext& ergebnis)
{
    const double t = x * prozentstellen;
    auto n = static_cast<std::uint64_t>(t);  // 0 < t < 2^52: cut is floor, and t - n exact
    const double rest = t - static_cast<double>(n);
    // Halves up would do as well: each of the 803 ties reachable here gives the same text.
    n += static_cast<std::uint64_t>((rest > 0.5) | ((rest == 0.5) & ((n & 1U) != 0)));
    if (n == 0) {
        ergebnis.laenge = schreiben(puffer, null);
        ergebnis.irrtum = 1.0;
        return true;
    }
    if (n < 100) {
        return false;
    }
    const int stellen = ziffernzahl(n);
    const auto schnitt = static_cast<std::size_t>(stellen - 2);
    const std::uint64_t teiler = zehnerpotenzen[schnitt];
    // n / teiler by a multiplication, off by one at most.
    auto ziffern = static_cast<std::uint64_t>(static_cast<double>(n) * zehnteile[schnitt]);
    auto rest2 = static_cast<std::int64_t>(n - ziffern * teiler);
    if (rest2 < 0) {
        --ziffern;
        rest2 += static_cast<std::int64_t>(teiler);
    } else if (rest2 >= static_cast<std::int64_t>(teiler)) {
        ++ziffern;
        rest2 -= static_cast<std::int64_t>(teiler);
    }
    const auto haelfte = static_cast<std::int64_t>(teiler / 2);
    // 20 units of N's last digit without zeros are at most haelfte / 250 of N's units.
    if (static_cast<std::uint64_t>(haelfte - rest2) <= static_cast<std::uint64_t>(haelfte / 250)) {
        return false;
    }
    ziffern += static_cast<std::uint64_t>(rest2 > haelfte);
    int exponent = stellen - 1 + prozentexponent;  // of the first digit
    if (ziffern == 100) {
        ziffern = 10;
        ++exponent;
    }
    const char erste = static_cast<char>('0' + ziffern / 10);
    const char zweite = static_cast<char>('0' + ziffern % 10);
    const bool zwei = zweite != '0';  // a zero at the end is dropped
    ergebnis.irrtum = gegenwerte[static_cast<std::size_t>(exponent - kleinsterexponent)][ziffern - 10];
    ergebnis.zweistellig = (exponent - kleinsterexponent) * 90 + static_cast<int>(ziffern - 10);

    char* p = puffer.data() + vorne;
    const char* const anfang = p;
    if (exponent >= 0) {
        // "dd", "d,d" or "d": every character written, the pointer moved past those kept.
        *p++ = erste;
        *p = dezimal;
        p += static_cast<int>(exponent == 0 && zwei);
        *p = zweite;
        p += static_cast<int>(exponent == 1 || zwei);
    } else if (exponent >= -5) {
        *p++ = '0';
        *p++ = dezimal;
        for (int i = exponent + 1; i < 0; ++i) {
            *p++ = '0';
        }
        *p++ = erste;
        if (zwei) {
            *p++ = zweite;
        }
    } else {
        *p++ = erste;
        if (zwei) {
            *p++ = dezimal;
            *p++ = zweite;
        }
        *p++ = 'E';
        *p++ = '-';
        *p++ = static_cast<char>('0' - exponent);  // -9 to -6
    }
    *p++ = ' ';
    *p++ = '%';
    ergebnis.laenge = static_cast<std::size_t>(p - anfang);
    return true;
}

// Whether zahlenwert reads a text of ours as the number it shows, so that the table of
// gegenwerte holds what it would give: no separator can be taken for a digit, a sign, an
// exponent or a blank.
bool trennereindeutig(Trenner trenner)
{
    const char d = trenner.dezimal;
    const char t = trenner.tausender;
    auto mehrdeutig = [](char c) { return istziffer(c) || c == 'E' || c == 'e' || c == '+' || c == '-'; };
    return static_cast<unsigned char>(d) > 32 && !mehrdeutig(d) && (t == d || !mehrdeutig(t));
}

// The text of x at puffer[vorne]; with lesen also the error probability taken from it.
Schnelltext unausgerichtetschnell(double x, Trenner trenner, Prozentpuffer& puffer, bool lesen)
{
    Schnelltext ergebnis;
    const bool schnell = x > 0.0 && x < ohneneunen && zweiziffern(x, trenner.dezimal, puffer, ergebnis);
    if (!schnell) {
        ergebnis.laenge = unausgerichtet(x, trenner, puffer);
    }
    if (lesen && (!schnell || !trennereindeutig(trenner))) {
        ergebnis.irrtum = gegenwert(zahlenwert({puffer.data() + vorne, ergebnis.laenge - prozent.size()}, trenner));
        ergebnis.zweistellig = -1;
    }
    return ergebnis;
}

// The error probability's text of a two-digit text depends on nothing but its place in
// gegenwerte and the decimal separator: all of them, written once with '.', which no
// other character of these texts is, and the separator's place in each.
struct Gegentext {
    std::array<char, 29> zeichen{};
    std::uint8_t laenge = 0;
    std::uint8_t trennerstelle = 0;  // zeichen.size() for none
};
using Gegentexte = std::array<Gegentext, std::size_t{90} * exponentenzahl>;

Gegentexte gegentexteschreiben()
{
    Gegentexte g{};
    Prozentpuffer puffer{};
    for (std::size_t e = 0; e != exponentenzahl; ++e) {
        for (std::size_t dd = 0; dd != 90; ++dd) {
            Gegentext& t = g[e * 90 + dd];
            t.laenge = static_cast<std::uint8_t>(unausgerichtetschnell(gegenwerte[e][dd], {}, puffer, false).laenge);
            std::memcpy(t.zeichen.data(), puffer.data() + vorne, t.laenge);
            const std::string_view text(t.zeichen.data(), t.laenge);
            t.trennerstelle = static_cast<std::uint8_t>(std::min(text.find('.'), t.zeichen.size()));
        }
    }
    return g;
}

std::size_t irrtumschreiben(const Schnelltext& p, Trenner trenner, Prozentpuffer& puffer)
{
    if (p.zweistellig < 0) {
        return unausgerichtetschnell(p.irrtum, trenner, puffer, false).laenge;
    }
    static const Gegentexte gegentexte = gegentexteschreiben();
    const Gegentext& g = gegentexte[static_cast<std::size_t>(p.zweistellig)];
    std::memcpy(puffer.data() + vorne, g.zeichen.data(), g.zeichen.size());
    if (g.trennerstelle < g.zeichen.size()) {
        puffer[vorne + g.trennerstelle] = trenner.dezimal;
    }
    return g.laenge;
}

}  // namespace

std::string ausgabestring(double x, Trenner trenner)
{
    Prozentpuffer puffer{};
    return std::string(ausgerichtet(puffer, unausgerichtet(x, trenner, puffer)));
}

std::string irrtumsstring(const std::string& p, Trenner trenner)
{
    std::string_view t(p);
    t.remove_suffix(std::min(t.size(), prozent.size()));
    // Alignment blanks are no digits; a blank thousands separator would refuse them.
    t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
    return ausgabestring(gegenwert(zahlenwert(t, trenner)), trenner);
}

Prozenttexte prozenttexte(double x, Trenner trenner, Prozentpuffer& wahrscheinlichkeit, Prozentpuffer& irrtum)
{
    const Schnelltext p = unausgerichtetschnell(x, trenner, wahrscheinlichkeit, true);
    const std::size_t irrtumslaenge = irrtumschreiben(p, trenner, irrtum);
    return {ausgerichtet(wahrscheinlichkeit, p.laenge), ausgerichtet(irrtum, irrtumslaenge)};
}

}  // namespace plenvokat
