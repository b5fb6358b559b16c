// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// --nachweis, --nullrate and --planen on the command line: their option texts read and
// checked, and their lines and JSON members written. Independent of how the options are
// parsed: the parser hands over the texts and which options were given.
#pragma once

#include "nachweiszeilen.h"
#include "planung.h"
#include "statistik.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenvokat::rechner {

// The options' texts as given; gegeben names each option given, as "--alpha".
struct Nachweistexte {
    std::vector<std::string> gegeben;
    std::string planen;  // "true" for a bare --planen, else its RULE
    std::string alpha, beta, ueberdeckung, kalibrierung, kalibrierung_unsicherheit;
    std::string nullrate, zeit2;
    std::vector<std::string> raten;
    std::string macht, zeit1, richtwert;

    bool hat(std::string_view option) const;
};

struct Nachweisoptionen {
    bool nachweis = false;  // --nachweis: the ISO lines for the pair
    bool planen = false;    // --planen: a plan instead of a pair
    std::optional<double> nullrate;  // --nullrate R0: K2 alone against a known rate
    double zeit2 = 1.0;              // --zeit2 T2, with --nullrate
    statistik::Nachweisvorgaben vorgaben;
    double r1 = 0.0;  // --raten R1 R2
    double r2 = 0.0;
    statistik::Planvorgaben plan;
    std::optional<double> richtwert;  // --richtwert G

    // --planen and --nullrate have their own run: no K1 K2, no table.
    bool eigenerlauf() const { return planen || nullrate.has_value(); }
};

// The texts read and checked, with what else the command line holds: how many counts,
// whether --tabelle and --zeiten were given. Error: Fehler, Art::bedienung.
Nachweisoptionen nachweisoptionenlesen(const Nachweistexte& t, std::size_t zaehlwerte, bool tabelle, bool zeiten);

// The same as JSON members, each with a leading ",": nettowert ... nachweisgrenze_exakt.
std::string nachweisjson(const statistik::Kennwerte& k, const statistik::Exaktegrenzen& g);

// The whole output of --planen or --nullrate: lines, or one JSON object with its line
// end. zaehlwerte holds K2 for --nullrate. Error: Fehler, Art::bedienung for a plan
// that cannot be met or a count that is not valid.
std::string eigenerlauf(const Nachweisoptionen& o, const std::vector<std::string>& zaehlwerte, bool json,
                        const statistik::Vorgaben& zusatz, Trenner trenner);

}  // namespace plenvokat::rechner
