// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// plenvokat-rechnen's options, each described once: --help shows its hilfe, and the
// manual page's OPTIONS section is made from its handbuch at build time
// (optionsseite.cpp). A new option is one entry in optionstabelle, at the place where
// both lists should show it, and a field of Optionen for its value; what the value
// means is checked after the parse, in plenvokat-rechnen.cpp.
#pragma once

#include "ergebnis.h"
#include "zeile.h"

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plenvokat::rechner {

// The command line, its values as texts where they are checked after the parse.
struct Optionen {
    std::vector<std::string> zaehlwerte;  // K1 K2
    std::vector<std::string> zeitentexte;  // --zeiten T1 T2
    bool tabelle = false;
    std::string datei;  // --tabelle FILE; empty or "-" for standard input
    std::string arbeitertext;  // -j N
    unsigned arbeiter = 0;  // 0: all cores
    std::array<std::string, 4> spaltentexte;  // --k1 NAME ... --t2 NAME
    Spaltenwahl spalten;
    bool genau = false;
    bool geschlossen = false;
    bool json = false;
    std::string intervalltext;    // --intervall[=LEVEL]: "true" without LEVEL, as CLI11 gives a bare flag
    bool test = false;
    std::string konfidenztext;    // --konfidenz LEVEL
    std::string alternativetext;  // --alternative WHICH
    std::string verhaeltnistext;  // --verhaeltnis R0
    statistik::Vorgaben zusatz = ohnezusatz;
};

// CLI11's own --help and --version.
struct Hilfeschalter {};
struct Versionsschalter {};

// Where the option's value goes: a switch sets a bool; a text takes the value; a
// list takes as many values as wert names; an array's element (stelle) one value.
using Optionsziel = std::variant<bool Optionen::*, std::string Optionen::*, std::vector<std::string> Optionen::*,
                                 std::array<std::string, 4> Optionen::*, Hilfeschalter, Versionsschalter>;

struct Option {
    std::string_view namen;  // CLI11's "-z,--zeiten"
    // The value's name: "T1 T2", "N"; "[FILE]" when it may be left out; "[=LEVEL]"
    // when it may only follow "=", so that "--intervall 12 30" keeps both counts.
    // Empty for a switch.
    std::string_view wert;
    Optionsziel ziel;
    std::string_view hilfe;  // --help: lines of at most 50 columns
    // The manual page: scdoc, lines without indentation. Empty: described together
    // with the option before it.
    std::string_view handbuch;
    std::size_t stelle = 0;  // for an array: the element
};

inline const std::array optionstabelle{
    Option{"-z,--zeiten", "T1 T2", &Optionen::zeitentexte,
           "measurement times, positive, in one unit: the\n"
           "probability that the second rate is greater",
           R"~(The measurement times of the two counts: positive numbers with "." as decimal
point, in one unit (minutes, seconds, anything). The probability is then that
the second source's rate is greater, P(λ2/T2 > λ1/T1) =
I_x(k1+1, k2+1) with x = T1/(T1+T2); see *THE NUMBERS* for how it is
computed.)~"},
    Option{"-g,--genau", "", &Optionen::genau, "also the probabilities as their shortest exact\ndecimal texts",
           R"~(Also print the probability and the error probability as the shortest decimal
texts that read back to the same doubles ("Wahrscheinlichkeit (genau)",
"Irrtumswahrscheinlichkeit (genau)"), and, without times, the series' sum
that the window's texts come from ("Reihe (genau)"); see *TABLES* for how the
two differ.)~"},
    Option{"--geschlossen", "", &Optionen::geschlossen,
           "also the closed form I_1/2(k1+1, k2+1) and its\ndifference from the series",
           R"~(Also print the closed form I_1/2(k1+1, k2+1) beside the series' value, their
difference (series minus closed form), and the texts the closed form would
give. (0, 3) shows 0.9374999999999998 by the series, 0.9375 exactly by the
closed form. Not together with *--zeiten*.)~"},
    Option{"--intervall", "[=LEVEL]", &Optionen::intervalltext,
           "also the ratio of the second rate to the first:\n"
           "its median and credible interval (LEVEL 0.95)",
           R"~(Also the rate ratio ρ = (λ2/T2)/(λ1/T1), the second rate over the first
(without times λ2/λ1), under the same flat priors: its posterior median and
its equal-tailed credible interval of _LEVEL_, 0.95 when not given. The level
goes after "=" (*--intervall=0.9*), so that *--intervall 12 30* keeps both
counts. Two lines for one pair, three columns for a table; see *THE NUMBERS*.)~"},
    Option{"--test", "", &Optionen::test,
           "also the exact conditional test of the ratio:\n"
           "p-value, mid-p, confidence interval",
           R"~(Also the exact conditional test of the ratio, as R's *poisson.test*(c(k2, k1),
c(T2, T1), r = R0) computes it: the p-value, the mid-p value and the
conditional (Clopper-Pearson) confidence interval. Three lines for one pair,
four columns for a table. The next three options go with it; a level not
strictly between 0 and 1, an _R0_ that is not a finite number above 0, or
another alternative is a usage error (status 2).)~"},
    Option{"--konfidenz", "LEVEL", &Optionen::konfidenztext, "the confidence interval's level (0.95)",
           R"~(The level of the confidence interval of *--test*, above 0 and below 1;
0.95 when not given. It is separate from the level of *--intervall*.)~"},
    Option{"--alternative", "WHICH", &Optionen::alternativetext,
           "the test's direction: the ratio is greater\n"
           "than R0 (the default), less, or two-sided",
           R"~(The direction of *--test*, greater, less or two-sided: that the ratio is
greater than _R0_ (the default, the window's question), less than _R0_, or
either (two-sided, as R computes it). A one-sided test has a one-sided
interval: greater gives [lower, ∞), less [0, upper].)~"},
    Option{"--verhaeltnis", "R0", &Optionen::verhaeltnistext, "the ratio the test puts to the counts (1)",
           R"~(The ratio the test puts to the counts, a finite number above 0 with "." as
decimal point; 1 when not given. *--verhaeltnis 2* asks whether the second
rate is more than twice the first.)~"},
    Option{"-t,--tabelle", "[FILE]", &Optionen::datei,
           "read a table from FILE (standard input when absent\n"
           "or \"-\"), write CSV; see plenvokat-rechnen(1)",
           R"~(Read many pairs from _FILE_, or from standard input when _FILE_ is absent or
"-", and write CSV to standard output; see *TABLES*.)~"},
    Option{"--json", "", &Optionen::json, "write JSON Lines instead of CSV or the two lines",
           R"~(Write JSON Lines, one object a pair, instead of CSV (or instead of the
lines for one pair).)~"},
    Option{"-j,--jobs", "N", &Optionen::arbeitertext, "threads for a table (default: all cores)",
           R"~(Compute a table on _N_ threads, 1 to 4096. The default is every core the
process may use.)~"},
    Option{"--k1", "NAME", &Optionen::spaltentexte, "the table's column of k1, by its header name",
           R"~(The header's names of the columns of the counts and of the times, when they
are not k1, k2, t1 and t2: *--k1 Hintergrund --k2 Probe*. Names are
compared without regard to case. Only with *--tabelle*; *--t1* and *--t2*
together, and not with *--zeiten*.)~",
           0},
    Option{"--k2", "NAME", &Optionen::spaltentexte, "... of k2 (default: the names k1, k2, t1, t2, any case)", "", 1},
    Option{"--t1", "NAME", &Optionen::spaltentexte, "... of t1", "", 2},
    Option{"--t2", "NAME", &Optionen::spaltentexte, "... of t2", "", 3},
    Option{"-h,--help", "", Hilfeschalter{}, "print this help and exit",
           "Print a summary of the options and exit."},
    Option{"-V,--version", "", Versionsschalter{}, "print the version and exit", "Print the version and exit."},
};

}  // namespace plenvokat::rechner
