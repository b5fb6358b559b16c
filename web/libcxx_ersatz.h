// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Included before the command line's table code and the engine's tests when they are
// built with emscripten, whose libc++ (13) lacks std::bit_cast and the floating-point
// charconv they call. musl's strtod rounds correctly and its printf prints exactly, so
// these give what libstdc++ gives: the shortest text that reads back, and from_chars'
// own rules (no blanks, no '+', no hexadecimal, ERANGE for what rounds to 0 or beyond
// the largest double). Natively they are never included into the program;
// tests/web/ersatz_vergleich.cpp compares them, as WebAssembly, with libstdc++'s.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace plenvokat_ersatz {

using namespace std;

inline from_chars_result from_chars(const char* anfang, const char* ende, double& wert)
{
    const char* p = anfang;
    if (p != ende && *p == '-') {
        ++p;
    }
    if (p == ende || !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                       *p == 'n' || *p == 'N')) {
        return {anfang, errc::invalid_argument};
    }
    if (ende - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        wert = p == anfang ? 0.0 : -0.0;  // from_chars reads the "0" alone
        return {p + 1, errc()};
    }
    const string text(anfang, ende);
    char* rest = nullptr;
    const double gelesen = strtod(text.c_str(), &rest);
    if (rest == text.c_str()) {
        return {anfang, errc::invalid_argument};
    }
    const char* bis = anfang + (rest - text.c_str());
    bool ziffer = false;  // a digit other than 0 before the exponent
    for (const char* q = p; q != bis && *q != 'e' && *q != 'E'; ++q) {
        ziffer = ziffer || (*q >= '1' && *q <= '9');
    }
    const bool zahl = isdigit(static_cast<unsigned char>(*p)) || *p == '.';
    if (isinf(gelesen) && zahl) {
        return {bis, errc::result_out_of_range};
    }
    if (gelesen == 0.0 && ziffer) {
        return {bis, errc::result_out_of_range};
    }
    wert = gelesen;
    return {bis, errc()};
}

inline to_chars_result to_chars(char* anfang, char* ende, double wert, chars_format form)
{
    const char* muster = form == chars_format::hex ? "%a" : form == chars_format::scientific ? "%e" : "%.17g";
    const int laenge = snprintf(anfang, static_cast<size_t>(ende - anfang), muster, wert);
    if (laenge < 0 || laenge >= ende - anfang) {
        return {ende, errc::value_too_large};
    }
    // %a writes "0x1.8p+1"; to_chars writes "1.8p+1".
    if (form == chars_format::hex && isfinite(wert)) {
        const size_t vorn = wert < 0 || signbit(wert) ? 1 : 0;
        memmove(anfang + vorn, anfang + vorn + 2, static_cast<size_t>(laenge) - vorn - 2);
        return {anfang + laenge - 2, errc()};
    }
    return {anfang + laenge, errc()};
}

// The digits and decimal exponent of a text "d.ddde[+-]x" as printf writes it.
inline void zerlegen(const char* text, string& ziffern, int& exponent)
{
    ziffern.clear();
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            ziffern += *p;
        }
    }
    exponent = atoi(p + 1);
}

inline bool liestzurueck(const string& ziffern, int exponent, double wert)
{
    const string text = ziffern.substr(0, 1) + "." + ziffern.substr(1) + "e" + to_string(exponent);
    return strtod(text.c_str(), nullptr) == wert;
}

// The digits one unit of the last place up or down; false when they would change length.
inline bool nachbar(string& ziffern, int& exponent, int richtung)
{
    size_t i = ziffern.size();
    while (i-- > 0) {
        const char grenze = richtung > 0 ? '9' : '0';
        if (ziffern[i] != grenze) {
            ziffern[i] = static_cast<char>(ziffern[i] + richtung);
            return ziffern[0] != '0';
        }
        ziffern[i] = richtung > 0 ? '0' : '9';
    }
    if (richtung > 0) {  // 99.9 up: 1000, one more place
        ziffern.insert(ziffern.begin(), '1');
        ziffern.pop_back();
        ++exponent;
        return true;
    }
    return false;
}

// The nearest text of so many digits: rounded from the 17 digits printf gave, or printed
// anew where those end in exactly half a unit of the new last place (a rounding of
// their own may hide which side the value lies on).
inline void gerundet(double wert, const string& siebzehn, int exponent17, int stellen, string& ziffern,
                     int& exponent)
{
    const string rest = siebzehn.substr(static_cast<size_t>(stellen));
    if (rest[0] == '5' && rest.find_first_not_of('0', 1) == string::npos) {
        array<char, 40> text{};
        snprintf(text.data(), text.size(), "%.*e", stellen - 1, wert);
        zerlegen(text.data(), ziffern, exponent);
        return;
    }
    ziffern = siebzehn.substr(0, static_cast<size_t>(stellen));
    exponent = exponent17;
    if (rest[0] >= '5') {
        nachbar(ziffern, exponent, 1);
    }
}

// The text of so many digits that reads back, the nearest one; false when none does.
// Beside a power of two the interval of texts that read back is wider above than
// below, so the next text beyond the nearest may read back where the nearest does not;
// elsewhere the interval is symmetric and narrower than the digits' step.
inline bool versuch(double wert, const string& siebzehn, int exponent17, int stellen, string& ziffern,
                    int& exponent)
{
    gerundet(wert, siebzehn, exponent17, stellen, ziffern, exponent);
    if (liestzurueck(ziffern, exponent, wert)) {
        return true;
    }
    int zweier = 0;
    if (frexp(wert, &zweier) != 0.5) {
        return false;
    }
    const string text = ziffern.substr(0, 1) + "." + ziffern.substr(1) + "e" + to_string(exponent);
    const int richtung = strtod(text.c_str(), nullptr) < wert ? 1 : -1;
    return nachbar(ziffern, exponent, richtung) && ziffern.size() == static_cast<size_t>(stellen) &&
           liestzurueck(ziffern, exponent, wert);
}

// The fewest significant digits that read back to wert (positive, finite); of those,
// the nearest to it, as Ryu (libstdc++) chooses them. A text of up to 15 digits that
// reads back is the only one of its length that does, and the 15 digits nearest to
// the value are it with zeros appended; of 16 and 17 digits, the nearest is taken.
inline void kuerzeste(double wert, string& ziffern, int& exponent)
{
    array<char, 40> text{};
    if (wert < numeric_limits<double>::min()) {
        // Subnormal: fewer bits, so shorter texts may read back; each length in turn.
        for (int stellen = 1; stellen <= 17; ++stellen) {
            snprintf(text.data(), text.size(), "%.*e", stellen - 1, wert);
            zerlegen(text.data(), ziffern, exponent);
            if (liestzurueck(ziffern, exponent, wert)) {
                return;
            }
            const int richtung = strtod(text.data(), nullptr) < wert ? 1 : -1;
            string weiter = ziffern;
            int weiterexponent = exponent;
            if (nachbar(weiter, weiterexponent, richtung) && weiter.size() == static_cast<size_t>(stellen) &&
                liestzurueck(weiter, weiterexponent, wert)) {
                ziffern = weiter;
                exponent = weiterexponent;
                return;
            }
        }
        return;
    }
    snprintf(text.data(), text.size(), "%.16e", wert);
    string siebzehn;
    int exponent17 = 0;
    zerlegen(text.data(), siebzehn, exponent17);
    for (const int stellen : {15, 16}) {
        if (versuch(wert, siebzehn, exponent17, stellen, ziffern, exponent)) {
            const size_t ende = ziffern.find_last_not_of('0');
            ziffern.resize(ende + 1);
            return;
        }
    }
    ziffern = siebzehn;  // 17 digits always read back
    exponent = exponent17;
}

// The shortest text that reads back, in fixed or scientific notation, whichever is
// shorter, fixed on a tie.
inline to_chars_result to_chars(char* anfang, char* ende, double wert)
{
    string text;
    if (signbit(wert)) {
        text += '-';
        wert = -wert;
    }
    if (isnan(wert)) {
        text += "nan";
    } else if (isinf(wert)) {
        text += "inf";
    } else if (wert == 0.0) {
        text += '0';
    } else {
        string ziffern;
        int exponent = 0;
        kuerzeste(wert, ziffern, exponent);
        const int n = static_cast<int>(ziffern.size());
        string fest;
        if (exponent + 1 >= n) {
            // A whole number is written with all its digits, as libstdc++ does: as long
            // as the shortest digits padded with zeros, and exact.
            array<char, 320> ganz{};
            snprintf(ganz.data(), ganz.size(), "%.0f", wert);
            fest = ganz.data();
        } else if (exponent >= 0) {
            fest = ziffern.substr(0, static_cast<size_t>(exponent) + 1) + "." +
                   ziffern.substr(static_cast<size_t>(exponent) + 1);
        } else {
            fest = "0." + string(static_cast<size_t>(-exponent - 1), '0') + ziffern;
        }
        const int betrag = exponent < 0 ? -exponent : exponent;
        string wissenschaftlich = ziffern.substr(0, 1) + (n > 1 ? "." + ziffern.substr(1) : "") + "e" +
                                  (exponent < 0 ? "-" : "+") + (betrag < 10 ? "0" : "") + to_string(betrag);
        text += fest.size() <= wissenschaftlich.size() ? fest : wissenschaftlich;
    }
    if (static_cast<ptrdiff_t>(text.size()) > ende - anfang) {
        return {ende, errc::value_too_large};
    }
    memcpy(anfang, text.data(), text.size());
    return {anfang + text.size(), errc()};
}

}  // namespace plenvokat_ersatz

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_to_chars)

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class Nach, class Von>
    requires(sizeof(Nach) == sizeof(Von) && is_trivially_copyable_v<Nach> && is_trivially_copyable_v<Von>)
constexpr Nach bit_cast(const Von& von) noexcept
{
    return __builtin_bit_cast(Nach, von);
}
#endif

inline from_chars_result from_chars(const char* anfang, const char* ende, double& wert)
{
    return plenvokat_ersatz::from_chars(anfang, ende, wert);
}

inline to_chars_result to_chars(char* anfang, char* ende, double wert, chars_format form)
{
    return plenvokat_ersatz::to_chars(anfang, ende, wert, form);
}

inline to_chars_result to_chars(char* anfang, char* ende, double wert)
{
    return plenvokat_ersatz::to_chars(anfang, ende, wert);
}

}  // namespace std

#endif
