// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The German lines of --nachweis and --planen, from the statistics' numbers alone: the
// command line and the web page write the same texts from them, with the separators given.
#pragma once

#include "planung.h"
#include "zahlentext.h"

#include <optional>
#include <string>

namespace plenvokat::rechner {

// The ISO lines of a pair, each to 5 significant digits, then the exact counterparts:
//   "Nettowert: 1,3942 ± 0,14422"
//   "Erkennungsgrenze: 0,23779"
//   "Nachweisgrenze: 0,54208"
//   "Bester Schätzwert: 1,3942 ± 0,14422"
//   "Überdeckungsintervall (95 %): 1,1115 bis 1,6768"
//   "Ein Beitrag der Probe ist erkannt: Nettowert über der Erkennungsgrenze."
//   "Erkennungsgrenze, exakt: k2 ≥ 2166 (Nettowert 0,21361)" ...
std::string nachweistext(const statistik::Kennwerte& k, const statistik::Exaktegrenzen& g,
                         const statistik::Nachweisvorgaben& v, Trenner trenner);

// The lines of a plan that was found (Planstand::gefunden), times to 3 significant
// digits, probabilities as percentages to 4; with richtwert also the time for it
// (richtzeit, NaN: none).
std::string plantext(const statistik::Plan& p, const statistik::Planvorgaben& v, std::optional<double> richtwert,
                     double richtzeit, Trenner trenner);

// v to 5 significant digits, negative values too; "unendlich" for infinity.
std::string fuenfstellig(double v, Trenner trenner);

}  // namespace plenvokat::rechner
