// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zahlentext.h"

#include "fehler.h"
#include "gleitkomma.h"
#include "ziffern_intern.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

namespace plenvokat {

namespace {

bool leerzeichenartig(char16_t c)
{
    return c == u' ' || c == u'\u00A0' || c == u'\u2002' || c == u'\u2003' || c == u'\u2009' ||
           c == u'\u202F';
}

// A double has at most 767 significant digits; this precision writes every one of them.
constexpr int genaueziffern = 780;
constexpr int rundungsstellen = 17;
constexpr int hoechststellen = 15;
constexpr std::size_t hoechstlaenge = 255;

// The significant digits of v > 0, taken to 17 digits as written down by hand:
// exact when the expansion is short enough, else rounded half to even, and cut
// after the digit that took a carry.
struct Ziffernfolge {
    std::array<char, rundungsstellen + 1> ziffern{};
    int anzahl = 0;
    int exponent = 0;  // decimal exponent of the first digit
};

// How many digits after the first the exact expansion of v > 0 needs at most, a few to
// spare: v = m * 2^e with m odd ends after -e decimals when e < 0, and v < 2^(e + bits
// of m). Writing no more digits than that saves most of the exact printing's time.
int ausentwicklungsstellen(double v)
{
    const auto bits = __builtin_bit_cast(std::uint64_t, v);
    const auto feld = static_cast<int>((bits >> mantissenbits) & exponentenfeldvoll);
    std::uint64_t m = bits & mantissenmaske;
    int e = 1 - exponentenversatz - mantissenbits;  // subnormal
    if (feld != 0) {
        m |= fuehrendesbit;
        e = feld - exponentenversatz - mantissenbits;
    }
    const int nullen = std::countr_zero(m);
    m >>= nullen;
    e += nullen;
    const int groessenordnung = zehnerlog2(e + 64 - std::countl_zero(m));  // at least that of v
    return std::clamp((e < 0 ? -e : 0) + groessenordnung + 2, rundungsstellen + 1, genaueziffern);
}

// All digits of the exact expansion, then rounded: works for every value.
Ziffernfolge ziffernausentwicklung(double v)
{
    std::array<char, genaueziffern + 16> puffer{};
    const char* ende =
        wissenschaftlichschreiben(v, ausentwicklungsstellen(v), puffer.data(), puffer.data() + puffer.size());
    // d.ddd...e[+-]xx
    const char* e = std::find(static_cast<const char*>(puffer.data()), ende, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), ende, exponent);

    // The digits are the first character and those after the point; zeros at the end go.
    const std::string_view nachpunkt(puffer.data() + 2, static_cast<std::size_t>(e - puffer.data() - 2));
    const std::size_t letzte = nachpunkt.find_last_not_of('0');
    const int laenge = letzte == std::string_view::npos ? 1 : static_cast<int>(letzte) + 2;
    auto alle = [&puffer](int i) { return puffer[static_cast<std::size_t>(i == 0 ? 0 : i + 1)]; };

    Ziffernfolge d;
    d.exponent = exponent;
    d.anzahl = std::min(laenge, rundungsstellen);
    for (int i = 0; i < d.anzahl; ++i) {
        d.ziffern[static_cast<std::size_t>(i)] = alle(i);
    }
    if (laenge <= rundungsstellen) {
        return d;
    }
    const char naechste = alle(rundungsstellen);
    const bool restnichtnull = laenge > rundungsstellen + 1;  // trailing zeros are gone
    // Half up would write the same texts: it differs only after an even 17th digit, and an
    // even cut never lies one below rundeauf's thresholds, which are even themselves.
    const bool ungerade = ((d.ziffern[rundungsstellen - 1] - '0') % 2) != 0;
    const bool aufrunden = naechste > '5' || (naechste == '5' && (restnichtnull || ungerade));
    if (aufrunden) {
        int stelle = rundungsstellen - 1;
        while (stelle >= 0 && d.ziffern[static_cast<std::size_t>(stelle)] == '9') {
            --stelle;
        }
        if (stelle < 0) {
            d.ziffern[0] = '1';
            d.anzahl = 1;
            ++d.exponent;
        } else {
            ++d.ziffern[static_cast<std::size_t>(stelle)];
            d.anzahl = stelle + 1;
        }
    }
    return d;
}

// The same digits without writing the expansion out, for 1e-16 <= v < 1e16 roughly:
// v = m * 2^e exactly, so v * 10^a = m * 5^a * 2^(e + a). With a chosen so that this
// lies in [1e16, 1e17), its integer part holds the first 17 digits and the bits
// shifted out tell whether the rest is zero, below, at or above one half.
constexpr std::uint64_t zehnhoch16 = zehnerpotenzen[16];
constexpr std::uint64_t zehnhoch17 = zehnerpotenzen[17];

// The integer part of v * 10^a and the bits below it, or false when they do not fit.
bool skaliert(std::uint64_t m, int e, int a, std::uint64_t& ganz, ganz128& rest, ganz128& haelfte)
{
    if (a < 0 || a > hoechsterfuenferexponent) {
        return false;
    }
    const ganz128 p = static_cast<ganz128>(m) * fuenferpotenzen[static_cast<std::size_t>(a)];
    const int verschiebung = -(e + a);
    if (verschiebung <= 0) {
        const int links = -verschiebung;
        if (links > 8 || p >= zehnhoch17 || (p << links) >= zehnhoch17) {
            ganz = zehnhoch17;  // too large: the caller takes a smaller a
            return true;
        }
        ganz = static_cast<std::uint64_t>(p << links);
        rest = 0;
        haelfte = 1;
        return true;
    }
    if (verschiebung >= 128) {
        return false;
    }
    const ganz128 oben = p >> verschiebung;
    if (oben >= zehnhoch17) {
        ganz = zehnhoch17;
        return true;
    }
    ganz = static_cast<std::uint64_t>(oben);
    rest = p & ((static_cast<ganz128>(1) << verschiebung) - 1);
    haelfte = static_cast<ganz128>(1) << (verschiebung - 1);
    return true;
}

// The digits as a whole number: wert has anzahl digits, the first one not 0.
struct Ziffernzahl {
    std::uint64_t wert = 0;
    int anzahl = 0;
    int exponent = 0;  // decimal exponent of the first digit
};

std::uint64_t zehnhoch(int k)
{
    return zehnerpotenzen[static_cast<std::size_t>(k)];
}

// w / 10^k and w % 10^k. Each divisor is a constant here, which compilers turn into a
// multiplication: a division by a variable takes several times as long.
template <std::size_t... k>
std::uint64_t durchzehnhoch(std::uint64_t w, int stellen, std::uint64_t& rest, std::index_sequence<k...> /*alle*/)
{
    std::uint64_t q = 0;
    auto fall = [&](std::size_t i, std::uint64_t teiler) {
        if (static_cast<int>(i) != stellen) {
            return false;
        }
        q = w / teiler;
        rest = w % teiler;
        return true;
    };
    static_cast<void>((fall(k, zehnerpotenzen[k]) || ...));
    return q;
}

std::uint64_t durchzehnhoch(std::uint64_t w, int stellen, std::uint64_t& rest)
{
    // A cut of 17 digits at most: rundeauf keeps one.
    return durchzehnhoch(w, stellen, rest, std::make_index_sequence<rundungsstellen>());
}

template <int k>
void nullenweg(Ziffernzahl& d)
{
    constexpr std::uint64_t teiler = zehnerpotenzen[static_cast<std::size_t>(k)];
    if (d.anzahl > k && d.wert % teiler == 0) {
        d.wert /= teiler;
        d.anzahl -= k;
    }
}

// Drops the zeros at the end, at most 16: eight (twice), four, two and one at a time.
void ohnenullen(Ziffernzahl& d)
{
    nullenweg<8>(d);
    nullenweg<8>(d);
    nullenweg<4>(d);
    nullenweg<2>(d);
    nullenweg<1>(d);
}

bool schnelleziffern(double v, Ziffernzahl& d)
{
    const Zerlegung z = zerlege(v);
    if (!z.normal) {
        return false;  // subnormal: far out of range anyway
    }
    const std::uint64_t m = z.mantisse;
    const int e = z.exponent;  // v = m * 2^e, 2^52 <= m < 2^53
    // 2^(e + 52) <= v < 2^(e + 53): the decimal exponent is about (e + 52) log10 2,
    // off by at most one, which the range of the integer part tells.
    int exponent = zehnerlog2(e + mantissenbits);
    std::uint64_t ganz = 0;
    ganz128 rest = 0;
    ganz128 haelfte = 0;
    if (!skaliert(m, e, 16 - exponent, ganz, rest, haelfte)) {
        return false;
    }
    if (ganz >= zehnhoch17 || ganz < zehnhoch16) {
        exponent += ganz >= zehnhoch17 ? 1 : -1;
        if (!skaliert(m, e, 16 - exponent, ganz, rest, haelfte) || ganz >= zehnhoch17 || ganz < zehnhoch16) {
            return false;
        }
    }
    d.exponent = exponent;
    d.wert = ganz;
    d.anzahl = rundungsstellen;
    if (rest == 0) {
        ohnenullen(d);  // the whole expansion, at most 17 digits
        return true;
    }
    // Ties to even, as in ziffernausentwicklung; half up would do as well, for the same reason.
    if (rest > haelfte || (rest == haelfte && (ganz & 1U) != 0)) {
        ++d.wert;  // up: D ends at the digit that took the carry
        if (d.wert == zehnhoch17) {
            d.wert = 1;
            d.anzahl = 1;
            ++d.exponent;
            return true;
        }
        ohnenullen(d);
    }
    return true;  // down: cut after the 17th digit, zeros included
}

Ziffernzahl ziffernvon(double v)
{
    Ziffernzahl d;
    if (schnelleziffern(v, d)) {
        return d;
    }
    const Ziffernfolge f = ziffernausentwicklung(v);
    d.exponent = f.exponent;
    d.anzahl = f.anzahl;
    for (int i = 0; i < f.anzahl; ++i) {
        d.wert = d.wert * 10 + static_cast<std::uint64_t>(f.ziffern[static_cast<std::size_t>(i)] - '0');
    }
    return d;
}

// Cuts d to stellen digits, rounding half up, and also up when the cut part is a
// 4 followed by nines and a final 8 or 9, up to 20 units below a half (Step 3b of
// docs/zahlentext.md).
// As numbers: the cut part r of l digits rounds up from 5 * 10^(l-1), and for l >= 4
// (n >= stellen + 4) from 20 below that, which is 49..980 to 49..999.
void rundeauf(Ziffernzahl& d, int stellen)
{
    if (d.anzahl <= stellen) {
        return;
    }
    const int l = d.anzahl - stellen;
    std::uint64_t rest = 0;
    d.wert = durchzehnhoch(d.wert, l, rest);
    const std::uint64_t haelfte = 5 * zehnhoch(l - 1);
    const bool aufrunden = rest >= haelfte || (l >= 4 && rest >= haelfte - 20);
    d.anzahl = stellen;
    if (aufrunden) {
        ++d.wert;
        if (d.wert == zehnhoch(stellen)) {
            d.wert = zehnhoch(stellen - 1);
            ++d.exponent;
        }
    }
}

[[noreturn]] void ungueltig(std::string_view t, std::string_view art)
{
    std::string meldung;
    meldung.reserve(t.size() + art.size() + 20);
    meldung += '"';
    meldung += t;
    meldung += "\" is an invalid ";
    meldung += art;
    throw Umwandlungsfehler(meldung);
}

// [+|-]digits[.digits][(E|e)[+|-]digits], at least one mantissa digit.
// On success, gives the decimal exponent of the first nonzero digit (0 for a zero mantissa),
// saturated, to tell overflow from underflow.
bool dezimalform(std::string_view s, std::int64_t& groessenordnung)
{
    std::size_t p = 0;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        ++p;
    }
    std::int64_t vorkomma = 0;
    std::int64_t fuehrendenullen = 0;
    bool ziffer = false;
    bool nichtnull = false;
    while (p < s.size() && istziffer(s[p])) {
        nichtnull = nichtnull || s[p] != '0';
        if (nichtnull) {
            ++vorkomma;
        }
        ziffer = true;
        ++p;
    }
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && istziffer(s[p])) {
            if (!nichtnull && s[p] == '0') {
                ++fuehrendenullen;
            }
            nichtnull = nichtnull || s[p] != '0';
            ziffer = true;
            ++p;
        }
    }
    if (!ziffer) {
        return false;
    }
    std::int64_t exponent = 0;
    if (p < s.size() && (s[p] == 'E' || s[p] == 'e')) {
        ++p;
        bool negativ = false;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
            negativ = s[p] == '-';
            ++p;
        }
        if (p == s.size()) {
            return false;
        }
        constexpr std::int64_t saettigung = 1'000'000'000;
        while (p < s.size() && istziffer(s[p])) {
            exponent = std::min(saettigung, exponent * 10 + (s[p] - '0'));
            ++p;
        }
        if (negativ) {
            exponent = -exponent;
        }
    }
    if (p != s.size()) {
        return false;
    }
    groessenordnung = !nichtnull ? 0 : (vorkomma > 0 ? exponent + vorkomma - 1 : exponent - fuehrendenullen - 1);
    return true;
}

}  // namespace

char trennerauseinstellung(std::u16string_view einstellung, char vorgabe)
{
    if (einstellung.empty() || einstellung.size() > 3) {
        return vorgabe;
    }
    char16_t c = einstellung.back();
    if (einstellung.size() > 1) {
        const auto* gefunden = std::find_if_not(einstellung.begin(), einstellung.end(), leerzeichenartig);
        if (gefunden != einstellung.end()) {
            c = *gefunden;
        }
    }
    if (c <= 0x7F) {
        return static_cast<char>(c);
    }
    switch (c) {
    case u'\u00A0':
    case u'\u2002':
    case u'\u2003':
    case u'\u2009':
    case u'\u202F':
        return ' ';
    case u'\u00B7':
        return '.';
    case u'\u02D9':
    case u'\u066C':
    case u'\u2396':
        return '\'';
    case u'\u066B':
        return ',';
    case u'\u2014':
        return '-';
    default:
        return vorgabe;
    }
}

std::string zahlentext(double v, int stellen, Trenner trenner)
{
    Zahlenpuffer puffer{};
    return std::string(zahlentext(v, stellen, trenner, puffer));
}

std::string_view zahlentext(double v, int stellen, Trenner trenner, Zahlenpuffer& text)
{
    const char dezimal = trenner.dezimal;
    if (v == 0.0) {
        return "0";
    }
    stellen = std::clamp(stellen, 1, hoechststellen);
    Ziffernzahl d = ziffernvon(v);
    rundeauf(d, stellen);
    // every form drops the zeros at the end of m(1) ... m(P) (docs/zahlentext.md, Steps 4 and 5)
    ohnenullen(d);
    const int e = d.exponent;

    // The digits, two at a time from the right.
    // 16 characters are always copied (a fixed size costs two moves, a variable one a call),
    // so the digits sit in front of at least 16 zeros.
    constexpr std::size_t stueck = 16;
    std::array<char, 2 * stueck> ziffern{};
    std::fill(ziffern.begin(), ziffern.end(), '0');
    std::uint64_t w = d.wert;
    auto p = static_cast<std::size_t>(d.anzahl);
    while (p >= 2) {
        const std::size_t zwei = 2 * static_cast<std::size_t>(w % 100);
        w /= 100;
        ziffern[--p] = ziffernpaare[zwei + 1];
        ziffern[--p] = ziffernpaare[zwei];
    }
    if (p == 1) {
        ziffern[0] = static_cast<char>('0' + w);
    }
    const std::string_view z(ziffern.data(), static_cast<std::size_t>(d.anzahl));

    // At most "0", the separator, five zeros and 15 digits; text has room for 16 more.
    static_assert(std::tuple_size_v<Zahlenpuffer> >= 2 + 5 + 15 + stueck);
    constexpr std::string_view nullen = "0000000000000000";
    std::size_t laenge = 0;
    // The first n characters of the 16 at quelle.
    auto schreibe = [&text, &laenge](const char* quelle, std::size_t n) {
        std::memcpy(text.data() + laenge, quelle, stueck);
        laenge += n;
    };
    auto zeichen = [&text, &laenge](char c) { text[laenge++] = c; };
    if (e >= -5 && e < 0) {
        zeichen('0');
        zeichen(dezimal);
        schreibe(nullen.data(), static_cast<std::size_t>(-e - 1));
        schreibe(z.data(), z.size());
        return {text.data(), laenge};
    }
    if (e >= 0 && e < stellen) {
        const auto ganzteil = static_cast<std::size_t>(e) + 1;  // digits before the separator
        if (z.size() <= ganzteil) {
            schreibe(z.data(), z.size());
            schreibe(nullen.data(), ganzteil - z.size());  // "100" stays "100"
        } else {
            schreibe(z.data(), ganzteil);
            zeichen(dezimal);
            schreibe(z.data() + ganzteil, z.size() - ganzteil);
        }
        return {text.data(), laenge};
    }
    zeichen(z[0]);
    if (z.size() > 1) {
        zeichen(dezimal);
        schreibe(z.data() + 1, z.size() - 1);
    }
    zeichen('E');
    if (e < 0) {
        zeichen('-');
    }
    const auto ergebnis = std::to_chars(text.data() + laenge, text.data() + text.size(), e < 0 ? -e : e);
    return {text.data(), static_cast<std::size_t>(ergebnis.ptr - text.data())};
}

double zahlenwert(std::string_view t, Trenner trenner)
{
    const char dezimal = trenner.dezimal;
    const char tausender = trenner.tausender;
    if (tausender != dezimal && t.find(tausender) != std::string_view::npos) {
        ungueltig(t, "float");
    }
    if (dezimal != '.' && t.find('.') != std::string_view::npos) {
        ungueltig(t, "float");
    }
    std::string s(t);
    if (const auto stelle = s.find(dezimal); stelle != std::string::npos) {
        s[stelle] = '.';
    }
    auto steuerzeichen = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto anfang = std::find_if_not(s.begin(), s.end(), steuerzeichen);
    const auto ende = std::find_if_not(s.rbegin(), std::string::reverse_iterator(anfang), steuerzeichen).base();
    const std::string_view kern(s.data() + (anfang - s.begin()), static_cast<std::size_t>(ende - anfang));

    std::int64_t groessenordnung = 0;
    if (kern.size() > hoechstlaenge || !dezimalform(kern, groessenordnung)) {
        ungueltig(t, "float");
    }
    const bool negativ = kern.front() == '-';
    const std::string_view zahl = kern.front() == '+' ? kern.substr(1) : kern;
    double wert = 0.0;
    const auto ergebnis = gleitkommalesen(zahl.data(), zahl.data() + zahl.size(), wert);
    if (ergebnis.ec == std::errc::result_out_of_range) {
        // Beyond the range the nearest double is the largest one, or zero below it.
        const double grenze = groessenordnung > 0 ? std::numeric_limits<double>::max() : 0.0;
        wert = negativ ? -grenze : grenze;
    } else if (ergebnis.ec != std::errc() || ergebnis.ptr != zahl.data() + zahl.size()) {
        ungueltig(t, "float");
    }
    return wert;
}

std::int32_t ganzzahlwert(std::string_view t)
{
    std::size_t p = 0;
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) {
        ++p;
    }
    bool negativ = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
        negativ = t[p] == '-';
        ++p;
    }
    unsigned basis = 10;
    if (p < t.size() && (t[p] == '$' || t[p] == 'x' || t[p] == 'X')) {
        basis = 16;
        ++p;
    } else if (p + 1 < t.size() && t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X')) {
        basis = 16;
        p += 2;
    } else if (p < t.size() && t[p] == '%') {
        basis = 2;
        ++p;
    } else if (p < t.size() && t[p] == '&') {
        basis = 8;
        ++p;
    }
    if (p == t.size()) {
        ungueltig(t, "integer");
    }
    // More than 32 bits never fit; the field's nine bytes never get there.
    constexpr std::uint64_t hoechstwert = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t zahl = 0;
    for (; p < t.size(); ++p) {
        const char c = t[p];
        unsigned ziffer = 0;
        if (istziffer(c)) {
            ziffer = static_cast<unsigned>(c - '0');
        } else if (basis == 16 && c >= 'A' && c <= 'F') {
            ziffer = static_cast<unsigned>(c - 'A' + 10);
        } else if (basis == 16 && c >= 'a' && c <= 'f') {
            ziffer = static_cast<unsigned>(c - 'a' + 10);
        } else {
            ungueltig(t, "integer");
        }
        if (ziffer >= basis) {
            ungueltig(t, "integer");
        }
        zahl = zahl * basis + ziffer;
        if (zahl > hoechstwert) {
            ungueltig(t, "integer");
        }
    }
    if (basis == 10) {
        const std::uint64_t grenze = negativ ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
        if (zahl > grenze) {
            ungueltig(t, "integer");
        }
        return negativ ? static_cast<std::int32_t>(-static_cast<std::int64_t>(zahl))
                       : static_cast<std::int32_t>(zahl);
    }
    auto niedrig = static_cast<std::uint32_t>(zahl);
    if (negativ) {
        niedrig = 0U - niedrig;
    }
    return static_cast<std::int32_t>(niedrig);
}

std::string ganzzahltext(std::int32_t wert)
{
    std::array<char, 16> puffer{};
    const auto ergebnis = std::to_chars(puffer.data(), puffer.data() + puffer.size(), wert);
    return {puffer.data(), ergebnis.ptr};
}

}  // namespace plenvokat
