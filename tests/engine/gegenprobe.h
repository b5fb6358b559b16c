// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A slow second writing of zahlentext's rules, for tests to compare with: the exact
// decimal expansion of the double by big-integer arithmetic, then the rounding rules
// applied to that digit string. Shares no code with the engine.
#pragma once

#include "bits.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace plenvokat::gegenprobe {

// v = 0.d1d2d3... * 10^(exponent+1): the significant digits without zeros at the end,
// and the decimal exponent of the first one.
struct Entwicklung {
    std::string ziffern;
    int exponent = 0;
};

// v finite and > 0. v = mantisse * 2^e; for e < 0 that is mantisse * 5^-e / 10^-e.
inline Entwicklung genau(double v)
{
    const auto bits = bitsvon(v);
    const int feld = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantisse = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (feld != 0) {
        mantisse |= std::uint64_t{1} << 52;
        e = feld - 1075;
    }
    boost::multiprecision::cpp_int zahl = mantisse;
    int zehnerexponent = 0;
    if (e >= 0) {
        zahl <<= e;
    } else {
        for (int k = e; k < 0; ++k) {
            zahl *= 5;
        }
        zehnerexponent = e;
    }
    Entwicklung d;
    d.ziffern = zahl.str();
    d.exponent = static_cast<int>(d.ziffern.size()) - 1 + zehnerexponent;
    while (d.ziffern.size() > 1 && d.ziffern.back() == '0') {
        d.ziffern.pop_back();
    }
    return d;
}

// Adds one to the last digit. True when the carry ran out of the first digit;
// the digits are then all zeros.
inline bool pluseins(std::string& ziffern)
{
    for (std::size_t i = ziffern.size(); i-- > 0;) {
        if (ziffern[i] != '9') {
            ++ziffern[i];
            return false;
        }
        ziffern[i] = '0';
    }
    return true;
}

// --- the rules of docs/zahlentext.md and docs/prozenttext.md, written a second time

// The exact expansion of v > 0 to 17 digits, ties to even; a carry shortens the digits
// to the one that took it.
inline Entwicklung siebzehnstellen(double v)
{
    Entwicklung d = genau(v);
    std::string& ziffern = d.ziffern;
    int& e = d.exponent;
    if (ziffern.size() > 17) {
        const std::string rest = ziffern.substr(17);
        ziffern.resize(17);
        const bool ueberhalb = rest[0] > '5' || (rest[0] == '5' && rest.size() > 1);
        const bool genauhalb = rest == "5";
        const bool ungerade = (ziffern.back() - '0') % 2 == 1;
        if (ueberhalb || (genauhalb && ungerade)) {
            if (pluseins(ziffern)) {
                ziffern = "1";
                ++e;
            } else {
                while (ziffern.back() == '0') {
                    ziffern.pop_back();
                }
            }
        }
    }
    return d;
}

// The text of a value > 0 from its 17 digits.
inline std::string vergleichstext(const Entwicklung& siebzehn, int stellen, char trenner)
{
    const int p = std::min(std::max(stellen, 1), 15);
    std::string ziffern = siebzehn.ziffern;
    int e = siebzehn.exponent;

    // To p digits: up from a 5, and from a 4 followed by nines and a final 8 or 9.
    const int n = static_cast<int>(ziffern.size());
    auto d1 = [&ziffern](int i) { return ziffern[static_cast<std::size_t>(i - 1)]; };
    if (n > p) {
        bool hoch = d1(p + 1) >= '5';
        if (d1(p + 1) == '4' && n >= p + 4) {
            bool neunen = true;
            for (int i = p + 2; i <= n - 2; ++i) {
                if (d1(i) != '9') {
                    neunen = false;
                }
            }
            if (neunen && (d1(n - 1) == '8' || d1(n - 1) == '9')) {
                hoch = true;
            }
        }
        ziffern.resize(static_cast<std::size_t>(p));
        if (hoch && pluseins(ziffern)) {
            ziffern = "1" + std::string(static_cast<std::size_t>(p - 1), '0');
            ++e;
        }
    }
    ziffern.resize(static_cast<std::size_t>(p), '0');

    std::string text;
    if (e >= -5 && e < p) {
        if (e >= 0) {
            const std::size_t ganzteil = static_cast<std::size_t>(e) + 1;
            text = ziffern.substr(0, ganzteil) + trenner + ziffern.substr(ganzteil);
        } else {
            text = std::string("0") + trenner + std::string(static_cast<std::size_t>(-e - 1), '0') + ziffern;
        }
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == trenner) {
            text.pop_back();
        }
        return text;
    }
    std::string hinten = ziffern.substr(1);
    while (!hinten.empty() && hinten.back() == '0') {
        hinten.pop_back();
    }
    text = ziffern.substr(0, 1);
    if (!hinten.empty()) {
        text += trenner + hinten;
    }
    text += 'E';
    if (e < 0) {
        text += '-';
    }
    text += std::to_string(std::abs(e));
    return text;
}

inline std::string vergleichstext(double v, int stellen, char trenner)
{
    return v == 0.0 ? "0" : vergleichstext(siebzehnstellen(v), stellen, trenner);
}

}  // namespace plenvokat::gegenprobe
