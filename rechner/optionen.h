// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// plenvokat-rechnen's options, each described once: --help shows its hilfe, and the
// manual page's OPTIONS section is made from its handbuch at build time
// (optionsseite.cpp). A new option is one entry in optionstabelle, at the place where
// both lists should show it, and a field of Optionen for its value; what the value
// means is checked after the parse, in plenvokat-rechnen.cpp.
#pragma once

#include "ergebnis.h"
#include "nachweisoptionen.h"
#include "zeile.h"

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plenvokat::rechner {

// The command line, its values as texts where they are checked after the parse.
struct Optionen {
    // How many are right depends on the run: exactly one, K2, with --nullrate, and none with
    // --planen. nachweisoptionenlesen is told the number and checks it for those two.
    std::vector<std::string> zaehlwerte;  // K1 K2
    // Kept as texts like the counts, to be checked after the parse. --planen and --nullrate refuse
    // them; the latter has --zeit2 for its single time.
    std::vector<std::string> zeitentexte;  // --zeiten T1 T2
    // No entry of optionstabelle has this as its target, since -t writes its value to datei. It
    // has to be set separately: an empty datei already means standard input and cannot show
    // whether the option was given.
    bool tabelle = false;
    std::string datei;  // --tabelle FILE; empty or "-" for standard input
    // What -j was given, before it is checked. It is a string because Optionsziel has no
    // alternative for a number.
    std::string arbeitertext;  // -j N
    // The number of threads itself, not a target in optionstabelle. The option takes 1 to 4096,
    // which leaves 0 free to mean that none was chosen.
    unsigned arbeiter = 0;  // 0: all cores
    // Four options share this one field. The order is k1, k2, t1, t2, and the stelle of each entry
    // picks the element, so --t1 fills element 2. Changing the order here means changing those
    // numbers too.
    std::array<std::string, 4> spaltentexte;  // --k1 NAME ... --t2 NAME
    // The column choice in its own type. The options do not write here: their names go to
    // spaltentexte first.
    Spaltenwahl spalten;
    bool genau = false;
    // Concerns the comparison of the series with its closed form, which exists only without times;
    // hence it does not go together with --zeiten.
    bool geschlossen = false;
    bool json = false;
    // With --intervall=0.9 the text is "0.9". It stays empty while the option is not given, so
    // three cases have to be told apart: empty, "true" and a level.
    std::string intervalltext;    // --intervall[=LEVEL]: "true" without LEVEL, as CLI11 gives a bare flag
    // The switch that the next three texts depend on: they set its level, direction and ratio and
    // mean nothing without it.
    bool test = false;
    // Not to be confused with the level in intervalltext: this one is for the confidence interval
    // of the test, that one for the credible interval of the ratio.
    std::string konfidenztext;    // --konfidenz LEVEL
    std::string alternativetext;  // --alternative WHICH
    // Has no effect on a run with --nullrate, where nullratenlauf sets the ratio to 1 and the rate
    // itself is what the test puts to the count.
    std::string verhaeltnistext;  // --verhaeltnis R0
    // The requests for interval and test in the form the statistics take, starting from none.
    // eigenerlauf takes a value of this type and reads from it whether the test is wanted, its
    // direction and its level.
    statistik::Vorgaben zusatz = ohnezusatz;
    // --nachweis, --nullrate, --planen and their options, read by nachweisoptionen.h
    bool nachweisschalter = false;
    // With --planen=exact the text is "exact". regellesen treats "true" and "probability" alike
    // and refuses any other word it does not know.
    std::string planentext;  // --planen[=RULE]: "true" without RULE
    // The ranges checked later differ: the first three must lie strictly between 0 and 1, the
    // calibration factor above 0, while its uncertainty may be 0.
    std::string alphatext, betatext, ueberdeckungtext, kalibrierungtext, kalibrierungsunsicherheittext;
    // A rate of 0 is valid, a time of 0 is not. The time is accepted only together with the rate
    // and counts as 1 when it is missing.
    std::string nullratetext, zeit2text;
    // A list because one option takes both rates, the background's first. There must be exactly
    // two, both above 0 and the second greater than the first.
    std::vector<std::string> ratentexte;
    // These belong to --planen alone and are refused without it. Whether one was given is decided
    // by the names in Nachweistexte::gegeben and not by an empty text here.
    std::string machttext, zeit1text, richtwerttext;
    // The texts above once read and checked, as nachweisoptionenlesen returns them. Its
    // eigenerlauf() tells whether the run is a plan or a single count against a known rate instead
    // of a pair or a table.
    Nachweisoptionen nachweis;
};

// CLI11's own --help and --version.
struct Hilfeschalter {};
// Empty like Hilfeschalter, yet a type of its own, so that code visiting an Optionsziel can tell
// the two apart. Neither names a field of Optionen, as there is no value to keep.
struct Versionsschalter {};

// Where the option's value goes: a switch sets a bool; a text takes the value; a
// list takes as many values as wert names; an array's element (stelle) one value.
using Optionsziel = std::variant<bool Optionen::*, std::string Optionen::*, std::vector<std::string> Optionen::*,
                                 std::array<std::string, 4> Optionen::*, Hilfeschalter, Versionsschalter>;

// One entry of the table. It is an aggregate filled by position, so the order of the members is
// part of every entry below and a new member belongs at the end, with a default. The views do not
// own their text; the entries point them at string literals, which live as long as the program.
struct Option {
    std::string_view namen;  // CLI11's "-z,--zeiten"
    // The value's name: "T1 T2", "N"; "[FILE]" when it may be left out; "[=LEVEL]"
    // when it may only follow "=", so that "--intervall 12 30" keeps both counts.
    // Empty for a switch.
    std::string_view wert;
    // A pointer to a member, not to a variable: the table needs no Optionen object, and one is
    // named only when a value is stored. The type of the field selects the alternative, so
    // &Optionen::genau makes a switch and &Optionen::zeitentexte a list. It has to agree with
    // wert: a switch has an empty one, a list names each of its values. A field of another type,
    // such as arbeiter, does not compile as a target.
    Optionsziel ziel;
    // The line breaks are part of the text, so a longer wording has to be broken by hand to keep
    // within the width.
    std::string_view hilfe;  // --help: lines of at most 50 columns
    // The manual page: scdoc, lines without indentation. Empty: described together
    // with the option before it.
    std::string_view handbuch;
    // Last and with a default, so that entries without an array can leave it out. It must stay
    // below 4, the size of spaltentexte; --k2 has 1 and so fills the second element.
    std::size_t stelle = 0;  // for an array: the element
};

// The type and number of elements are deduced from the entries, so adding one needs no count to be
// changed, and inline gives the including sources one shared table. The order carries meaning
// beyond the display: an entry with an empty handbuch relies on the text before it, as --beta does
// on that of --alpha, and would be described under the wrong option if moved away. The raw strings
// use the delimiter ~ because some contain a parenthesis followed by a quotation mark, as after
// "(genau)", which would end a plain raw string early.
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
    Option{"--nachweis", "", &Optionen::nachweisschalter,
           "also DIN ISO 11929's decision threshold, detection\n"
           "limit, best estimate and coverage interval, and\n"
           "their exact counterparts",
           R"~(Also the characteristic limits of DIN ISO 11929-1 (the elementary model
with preset times) for the pair: the net value y = W (K2/T2 - K1/T1) with
its standard uncertainty, the decision threshold ("Erkennungsgrenze"), the
detection limit ("Nachweisgrenze"; "keine" when k(1-β) · U ≥ 1, where none
exists), the best estimate with its uncertainty, the probabilistically
symmetric coverage interval, and one line saying whether a contribution of
the sample is recognised (y above the decision threshold). Then the exact
counterparts, from Poisson counts alone (U left out): the smallest K2
recognised by the rule P > 1 - _A_ and by the exact test p < _A_, each with
the net value it stands for, and the smallest true net value recognised
with probability 1 - _B_ at the measured background rate. Values to 5
significant digits. JSON members: *nettowert*, *unsicherheit*,
*erkennungsgrenze*, *nachweisgrenze* (null when none), *schaetzwert*,
*schaetzwert_unsicherheit*, *ueberdeckung_unten*, *ueberdeckung_oben*,
*erkannt* (true/false), *erkennungsgrenze_exakt*, *erkennungszahl_exakt*,
*erkennungsgrenze_test*, *erkennungszahl_test*, *nachweisgrenze_exakt*;
with *--tabelle* the same as columns (*erkannt* 1 or 0; an empty field where
there is none). The exact limits take about 0.4 ms a row at counts near 100
and 11 ms near 100000, on one thread.)~"},
    Option{"--alpha", "A", &Optionen::alphatext, "probability of a false recognition (0.05)",
           R"~(The probabilities of a false recognition and of missing a contribution at
the detection limit, above 0 and below 1; 0.05 each when not given. The
quantiles are exact: k(0.95) = 1.6449, where the standard's worked example
rounds to 1.645 (*--alpha 0.04998490553912137* gives its figures).)~"},
    Option{"--beta", "B", &Optionen::betatext, "probability of missing the detection limit (0.05)", ""},
    Option{"--ueberdeckung", "LEVEL", &Optionen::ueberdeckungtext, "the coverage interval's level 1 - gamma (0.95)",
           R"~(The coverage interval's probability 1 - γ, above 0 and below 1 (0.95).)~"},
    Option{"--kalibrierung", "W", &Optionen::kalibrierungtext,
           "calibration factor W: the quantity is W times\n"
           "the net rate (1)",
           R"~(The calibration factor, above 0, by which the net rate becomes the reported
quantity (an activity concentration, say), 1 when not given, and its
relative standard uncertainty, 0 or more (0).)~"},
    Option{"--kalibrierung-unsicherheit", "U", &Optionen::kalibrierungsunsicherheittext,
           "W's relative standard uncertainty (0)", ""},
    Option{"--nullrate", "R0", &Optionen::nullratetext,
           "a background rate known from long records, in\n"
           "place of K1: give K2 alone",
           R"~(A background rate known from long records, 0 or more, in place of _K1_:
only _K2_ is given, counted for *--zeit2* _T2_ (1 when not given). The
probability becomes P(λ2/T2 > R0) = Q(K2 + 1, R0 · T2) under the flat prior;
*--test* gives R's *poisson.test*(K2, T2, r = R0), its interval being of the
rate; *--nachweis* the limits with T1 → ∞. JSON adds *k2*, *t2*, *nullrate*.)~"},
    Option{"--zeit2", "T2", &Optionen::zeit2text, "the sample's counting time with --nullrate (1)", ""},
    Option{"--planen", "[=RULE]", &Optionen::planentext,
           "the counting time that reaches the power, by RULE:\n"
           "probability (P > 1 - A, the default), exact, mid-p",
           R"~(Before measuring: the smallest counting time from which on the exact power,
summed over both Poisson counts, stays at or above *--macht* _P_ (0.8), for
expected rates *--raten* _R1_ _R2_ (background, sample; _R2_ above _R1_),
both times equal or, with *--zeit1* _T1_, the background's fixed. _RULE_ is
probability (P > 1 - _A_, the default), exact (the exact conditional test,
p < _A_) or mid-p. The time is rounded up to 3 significant digits and
printed with the power there and the rule's false-alarm probability at
equal rates; where that exceeds _A_, also the time from which on both hold.
With _T1_ fixed the power saw-tooths, so that the time can lie above the
first one that reaches _P_. *--richtwert* _G_ adds the counting time at which
the ISO detection limit falls to _G_ (in the units of _W_ times a rate;
"keine" when no time does). JSON members: *zeit1*, *zeit2*, *macht*,
*fehlalarm*, *zeit_beides* (only where the false alarms exceed _A_),
*zeit_fuer_richtwert*. A plan that needs more than 10^9 time units or 10^8
expected counts, or that no sample time can meet with the given _T1_, is a
usage error (status 2) that says so.)~"},
    Option{"--raten", "R1 R2", &Optionen::ratentexte, "the expected rates of background and sample", ""},
    Option{"--macht", "P", &Optionen::machttext, "the power the plan must reach (0.8)", ""},
    Option{"--zeit1", "T1", &Optionen::zeit1text,
           "the background's fixed counting time in a plan\n"
           "(default: both times equal)",
           ""},
    Option{"--richtwert", "G", &Optionen::richtwerttext,
           "also the time at which the ISO detection limit\n"
           "falls to the guideline value G",
           ""},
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
