// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ausgabestring.h"

#include "fehler.h"
#include "zahlentext.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace plenvokat {

namespace {

constexpr int erstestellen = 14;
constexpr int hoechstneunen = 11;
constexpr double prozentstellen = 1e13;  // percent rounded to eleven decimals
constexpr double prozentschritt = 1e-11;
constexpr std::string_view voll = "100 %";
constexpr std::string_view prozent = " %";

// Nearest integer, halves to even; v is far below 2^52, so v - floor(v) is exact.
double gerundet(double v)
{
    const double unten = std::floor(v);
    const double rest = v - unten;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(unten, 2.0) != 0.0)) {
        return unten + 1.0;
    }
    return unten;
}

std::string ausgerichtet(std::string text)
{
    if (text == voll) {
        return text;
    }
    const char dritte = text.size() > 2 ? text[2] : '\0';
    const bool zweistellig = dritte == ' ' || dritte == ',' || dritte == '.';
    text.insert(0, zweistellig ? 2 : 4, ' ');
    return text;
}

std::string unausgerichtet(double x)
{
    if (std::isnan(x)) {
        throw Rechenfehler("Invalid floating point operation");
    }
    if (x >= 1.0) {
        return std::string(voll);
    }
    if (x <= 0.0) {
        return "0 %";
    }
    Zahlenpuffer puffer{};
    const std::string_view s = zahlentext(x, erstestellen, puffer);
    if (s == "1") {
        return std::string(voll);
    }
    int neunen = 0;
    if (s[0] == '0') {
        for (std::size_t p = 2; p < s.size() && s[p] == '9' && neunen < hoechstneunen; ++p) {
            ++neunen;
        }
    }
    if (neunen >= 1) {
        std::string zahl = zahlentext(x * 100.0, neunen + 2);
        if (zahl == "100") {
            return std::string(voll);
        }
        zahl += prozent;
        return zahl;
    }
    const double y = gerundet(x * prozentstellen) * prozentschritt;
    std::string zahl = zahlentext(y, 2);
    zahl += prozent;
    return zahl;
}

}  // namespace

std::string ausgabestring(double x)
{
    return ausgerichtet(unausgerichtet(x));
}

std::string irrtumsstring(const std::string& p)
{
    std::string_view t(p);
    t.remove_suffix(std::min(t.size(), prozent.size()));
    // Alignment blanks are no digits; a blank thousands separator would refuse them.
    t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
    const double v = zahlenwert(t);
    const double f = (100.0 - v) / 100.0;
    return ausgabestring(f);
}

}  // namespace plenvokat
