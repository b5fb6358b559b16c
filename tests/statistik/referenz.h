// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The stored reference tables: CSV with '#' comments, numbers read by the engine's
// gleitkommalesen, so
// that the decimal comma of the locale cannot change them. Without GoogleTest, since the
// WebAssembly check reads them too: a fault is said on standard error and gives NaN.
#pragma once

#include "gleitkomma.h"
#include "statistik.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace referenz {

struct Tabelle {
    std::vector<std::string> spalten;
    std::vector<std::vector<std::string>> zeilen;

    std::size_t spalte(const std::string& name) const
    {
        const auto it = std::find(spalten.begin(), spalten.end(), name);
        if (it == spalten.end()) {
            std::fprintf(stderr, "no column %s\n", name.c_str());
            return 0;
        }
        return static_cast<std::size_t>(it - spalten.begin());
    }
};

inline std::vector<std::string> felder(const std::string& zeile)
{
    std::vector<std::string> ergebnis;
    std::stringstream s(zeile);
    std::string feld;
    while (std::getline(s, feld, ',')) {
        ergebnis.push_back(feld);
    }
    if (!zeile.empty() && zeile.back() == ',') {
        ergebnis.emplace_back();
    }
    return ergebnis;
}

inline Tabelle lesen(const std::string& ordner, const std::string& name)
{
    Tabelle t;
    const std::string pfad = ordner + "/" + name;
    std::ifstream datei(pfad);
    if (!datei) {
        std::fprintf(stderr, "cannot read %s\n", pfad.c_str());
        return t;
    }
    std::string zeile;
    while (std::getline(datei, zeile)) {
        if (zeile.empty() || zeile[0] == '#') {
            continue;
        }
        if (t.spalten.empty()) {
            t.spalten = felder(zeile);
        } else {
            t.zeilen.push_back(felder(zeile));
        }
    }
    return t;
}

// An empty field is NaN (a peer that gave no answer).
inline double zahl(const std::string& text)
{
    double wert = std::numeric_limits<double>::quiet_NaN();
    if (text.empty()) {
        return wert;
    }
    const auto [ende, fehler] = plenvokat::gleitkommalesen(text.data(), text.data() + text.size(), wert);
    if (fehler == std::errc::result_out_of_range) {  // the true values go below doubles' range
        return text.find("e-") != std::string::npos ? 0.0 : std::numeric_limits<double>::infinity();
    }
    const bool gelesen = fehler == std::errc() && ende == text.data() + text.size();
    if (!gelesen) {
        std::fprintf(stderr, "not a number: %s\n", text.c_str());
        return std::numeric_limits<double>::quiet_NaN();
    }
    return wert;
}

inline std::int32_t ganzzahl(const std::string& text)
{
    std::int32_t wert = -1;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        std::fprintf(stderr, "not a whole number: %s\n", text.c_str());
        return -1;
    }
    return wert;
}

// Relative difference; 0 when equal (infinities included) or within 1e-300 of each other.
inline double abstand(double ist, double soll)
{
    if (ist == soll) {
        return 0.0;
    }
    if (std::isinf(ist) || std::isinf(soll) || std::isnan(ist) || std::isnan(soll)) {
        return std::numeric_limits<double>::infinity();
    }
    if (std::fabs(ist - soll) <= 1e-300) {
        return 0.0;
    }
    return std::fabs(ist - soll) / std::fabs(soll);
}

// Every table starts with k1, k2, t1, t2.
inline plenvokat::statistik::Messung messung(const std::vector<std::string>& f)
{
    return {ganzzahl(f[0]), ganzzahl(f[1]), zahl(f[2]), zahl(f[3])};
}

// test.csv's r0, alternative and konfidenz (columns 5 to 7).
inline plenvokat::statistik::Vorgaben vorgaben(const std::vector<std::string>& f)
{
    using plenvokat::statistik::Alternative;
    plenvokat::statistik::Vorgaben v;
    v.verhaeltnis = zahl(f[4]);
    v.alternative = f[5] == "kleiner"      ? Alternative::kleiner
                    : f[5] == "zweiseitig" ? Alternative::zweiseitig
                                           : Alternative::groesser;
    v.konfidenz = zahl(f[6]);
    return v;
}

}  // namespace referenz
