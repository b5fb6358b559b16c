// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nachweiszeilen.h"

#include "zahlentext.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace plenvokat::rechner {

namespace {

using statistik::Regel;

// Twelve digits hide the rounding of the product: 100.0 * 0.07 is 7.000000000000001 as a double
// and is still shown as "7 %".
std::string prozent(double stufe, Trenner t) { return zahlentext(100.0 * stufe, 12, t) + " %"; }

// A probability as a percentage to 4 significant digits: "80,05 %".
std::string prozent4(double p, Trenner t) { return zahlentext(100.0 * p, 4, t) + " %"; }

// There is no default label, so a compiler can warn when a new Regel is not handled. The
// probability rule leaves the switch and takes the return at the end, which also covers a value
// outside the enumerators.
std::string regelname(Regel r)
{
    switch (r) {
    case Regel::exakt:
        return "exakter Test, p < α";
    case Regel::mitte:
        return "mid-p < α";
    case Regel::wahrscheinlichkeit:
        break;
    }
    return "Wahrscheinlichkeit > 1 - α";
}

}  // namespace

// Five significant digits with the decimal separator, negative values too.
std::string fuenfstellig(double v, Trenner trenner)
{
    // Infinity becomes a word before any digits are made. Below, the sign is split off so that
    // zahlentext is not handed a negative number: -1.5 is written as "-" and the text of 1.5.
    if (std::isinf(v)) {
        return v > 0.0 ? "unendlich" : "-unendlich";
    }
    return v < 0.0 ? "-" + zahlentext(-v, 5, trenner) : zahlentext(v, 5, trenner);
}

// Only formats: whether a contribution is recognised is taken from k.erkannt and not decided again
// from the rounded figures, so values that look equal at five digits cannot change the sentence.
std::string nachweistext(const statistik::Kennwerte& k, const statistik::Exaktegrenzen& g,
                         const statistik::Nachweisvorgaben& v, Trenner trenner)
{
    const auto fuenf = [trenner](double x) { return fuenfstellig(x, trenner); };
    std::string aus;
    aus += "Nettowert: " + fuenf(k.nettowert) + " ± " + fuenf(k.unsicherheit) + "\n";
    aus += "Erkennungsgrenze: " + fuenf(k.erkennungsgrenze) + "\n";
    // Tested before formatting, because fuenfstellig would write "unendlich" for an infinite
    // limit, where the line has to say that there is none and why.
    aus += "Nachweisgrenze: " +
           (std::isfinite(k.nachweisgrenze) ? fuenf(k.nachweisgrenze)
                                            : std::string("keine, da k(1-β) · u_rel(w) ≥ 1")) +
           "\n";
    aus += "Bester Schätzwert: " + fuenf(k.schaetzwert) + " ± " + fuenf(k.schaetzwert_unsicherheit) + "\n";
    aus += "Überdeckungsintervall (" + prozent(v.ueberdeckung, trenner) + "): " + fuenf(k.ueberdeckung_unten) + " bis " +
           fuenf(k.ueberdeckung_oben) + "\n";
    aus += k.erkannt ? "Ein Beitrag der Probe ist erkannt: Nettowert über der Erkennungsgrenze.\n"
                     : "Kein Beitrag der Probe erkannt: Nettowert nicht über der Erkennungsgrenze.\n";
    // A negative count means that no K2 is recognised; the net value beside it is then left out.
    const auto zahl = [&fuenf](std::int64_t z, double netto) {
        return z >= 0 ? "k2 ≥ " + std::to_string(z) + " (Nettowert " + fuenf(netto) + ")" : std::string("keine");
    };
    aus += "Erkennungsgrenze, exakt: " + zahl(g.erkennungszahl, g.erkennungsgrenze) + "\n";
    aus += "Erkennungsgrenze, exakter Test: " + zahl(g.testzahl, g.testgrenze) + "\n";
    // The exact limits count Poisson counts only: the uncertainty of w is not in them.
    aus += std::string("Nachweisgrenze, exakt") + (v.kalibrierung_unsicherheit > 0.0 ? " (ohne u_rel(w))" : "") + ": " +
           (std::isfinite(g.nachweisgrenze) ? fuenf(g.nachweisgrenze) : std::string("keine")) + "\n";
    return aus;
}

// Expects a plan that was found, as the times of t1 and t2 are written without a check. richtzeit
// is read only when richtwert is set.
std::string plantext(const statistik::Plan& p, const statistik::Planvorgaben& v, std::optional<double> richtwert,
                     double richtzeit, Trenner trenner)
{
    const auto fuenf = [trenner](double x) { return fuenfstellig(x, trenner); };
    const auto drei = [trenner](double x) { return zahlentext(x, 3, trenner); };
    const bool zu_oft = p.fehlalarm > v.alpha;
    std::string aus;
    aus += "Regel: " + regelname(v.regel) + ", α = " + zahlentext(v.alpha, 12, trenner) + "\n";
    // A fixed t1 is recognised by being above 0, which works because --zeit1 accepts only positive
    // values.
    aus += "Messzeit Nullrate (t1): " + drei(p.zeit1) + (v.zeit1 > 0.0 ? " (vorgegeben)\n" : "\n");
    aus += "Messzeit Probe (t2): " + drei(p.zeit2) + "\n";
    aus += "Macht: " + prozent4(p.macht, trenner) + "\n";
    aus += "Fehlalarm bei gleichen Raten: " + prozent4(p.fehlalarm, trenner) + "\n";
    if (zu_oft) {
        aus += "Der Fehlalarm übersteigt α. ";
        // A zeit_beides that is not finite means that no time within the range searched keeps both
        // the power and alpha.
        aus += std::isfinite(p.zeit_beides) ? "Beides gilt ab t2 = " + drei(p.zeit_beides) + ".\n"
                                            : "Bis zur tausendfachen Zeit gilt beides nie.\n";
    }
    if (richtwert) {
        aus += "Messzeit für Nachweisgrenze ≤ " + fuenf(*richtwert) + ": " +
               (std::isfinite(richtzeit) ? drei(richtzeit) : std::string("keine")) + "\n";
    }
    return aus;
}

}  // namespace plenvokat::rechner
