// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zahlentext.h"

#include "fehler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace plenvokat {

namespace {

char dezimal = dezimalvorgabe;
char tausender = tausendervorgabe;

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

Ziffernfolge ziffernvon(double v)
{
    std::array<char, genaueziffern + 16> puffer{};
    const auto ergebnis = std::to_chars(puffer.data(), puffer.data() + puffer.size(), v,
                                        std::chars_format::scientific, genaueziffern);
    // d.ddd...e[+-]xx
    const char* e = std::find(puffer.data(), ergebnis.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), ergebnis.ptr, exponent);

    std::array<char, genaueziffern + 1> alle{};
    int laenge = 0;
    for (const char* p = puffer.data(); p != e; ++p) {
        if (*p != '.') {
            alle[static_cast<std::size_t>(laenge++)] = *p;
        }
    }
    while (laenge > 1 && alle[static_cast<std::size_t>(laenge - 1)] == '0') {
        --laenge;
    }

    Ziffernfolge d;
    d.exponent = exponent;
    if (laenge <= rundungsstellen) {
        std::copy_n(alle.begin(), laenge, d.ziffern.begin());
        d.anzahl = laenge;
        return d;
    }
    std::copy_n(alle.begin(), rundungsstellen, d.ziffern.begin());
    d.anzahl = rundungsstellen;
    const char naechste = alle[rundungsstellen];
    const bool restnichtnull = laenge > rundungsstellen + 1;  // trailing zeros are gone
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

// Cuts d to stellen digits, rounding half up, and also up when the cut part is a
// 4 followed by nines and a final 8 or 9: one unit of the 17th digit below a half.
void rundeauf(Ziffernfolge& d, int stellen)
{
    const int n = d.anzahl;
    if (n <= stellen) {
        return;
    }
    auto ziffer = [&d](int i) { return d.ziffern[static_cast<std::size_t>(i - 1)]; };  // 1-based
    bool aufrunden = ziffer(stellen + 1) >= '5';
    if (!aufrunden && ziffer(stellen + 1) == '4' && n >= stellen + 4) {
        bool neunen = true;
        for (int i = stellen + 2; i <= n - 2; ++i) {
            neunen = neunen && ziffer(i) == '9';
        }
        aufrunden = neunen && ziffer(n - 1) >= '8';
    }
    d.anzahl = stellen;
    if (!aufrunden) {
        return;
    }
    int stelle = stellen - 1;
    while (stelle >= 0 && d.ziffern[static_cast<std::size_t>(stelle)] == '9') {
        d.ziffern[static_cast<std::size_t>(stelle)] = '0';
        --stelle;
    }
    if (stelle < 0) {
        d.ziffern[0] = '1';
        std::fill(d.ziffern.begin() + 1, d.ziffern.begin() + stellen, '0');
        ++d.exponent;
    } else {
        ++d.ziffern[static_cast<std::size_t>(stelle)];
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

bool istziffer(char c)
{
    return c >= '0' && c <= '9';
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

char dezimaltrenner()
{
    return dezimal;
}

char tausendertrenner()
{
    return tausender;
}

void trennersetzen(char dezimalneu, char tausenderneu)
{
    dezimal = dezimalneu;
    tausender = tausenderneu;
}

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

std::string zahlentext(double v, int stellen)
{
    if (v == 0.0) {
        return "0";
    }
    stellen = std::clamp(stellen, 1, hoechststellen);
    Ziffernfolge d = ziffernvon(v);
    rundeauf(d, stellen);
    std::fill(d.ziffern.begin() + d.anzahl, d.ziffern.begin() + stellen, '0');
    const std::string_view m(d.ziffern.data(), static_cast<std::size_t>(stellen));
    const int e = d.exponent;

    std::string text;
    text.reserve(32);
    if (e >= -5 && e < stellen) {
        if (e >= 0) {
            text.append(m.substr(0, static_cast<std::size_t>(e) + 1));
            text += dezimal;
            text.append(m.substr(static_cast<std::size_t>(e) + 1));
        } else {
            text += '0';
            text += dezimal;
            text.append(static_cast<std::size_t>(-e - 1), '0');
            text.append(m);
        }
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == dezimal) {
            text.pop_back();
        }
        return text;
    }
    std::string_view rest = m.substr(1);
    while (!rest.empty() && rest.back() == '0') {
        rest.remove_suffix(1);
    }
    text += m[0];
    if (!rest.empty()) {
        text += dezimal;
        text.append(rest);
    }
    text += 'E';
    if (e < 0) {
        text += '-';
    }
    text += std::to_string(e < 0 ? -e : e);
    return text;
}

double zahlenwert(std::string_view t)
{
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
    const auto ergebnis = std::from_chars(zahl.data(), zahl.data() + zahl.size(), wert);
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
        if (c >= '0' && c <= '9') {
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
