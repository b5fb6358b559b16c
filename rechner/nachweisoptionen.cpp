// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nachweisoptionen.h"

#include "ergebnis.h"
#include "nachweiszeilen.h"
#include "fehler.h"
#include "gleitkomma.h"
#include "zahlentext.h"
#include "zeile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace plenvokat::rechner {

namespace {

using statistik::Planstand;
using statistik::Regel;

// Throws every command-line error as Art::bedienung. [[noreturn]] matters: regellesen ends in this
// call without a return after it, and checks such as the one in wertlesen rely on nothing running
// past it.
[[noreturn]] void bedienfehler(std::string text) { throw Fehler{Art::bedienung, std::move(text)}; }

// A number with a point, read whole and finite.
std::optional<double> zahllesen(std::string_view text)
{
    double wert = 0.0;
    // A number followed by other characters is refused, because ende must reach the end of the
    // text: "12x" stops at the x. Infinity and NaN are refused as well, so the range checks that
    // follow see finite numbers only.
    const auto [ende, fehler] = gleitkommalesen(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size() || !std::isfinite(wert)) {
        return std::nullopt;
    }
    return wert;
}

// The option's number, which must pass pruefen; else a message naming what it needs.
template <class Pruefung>
double wertlesen(std::string_view option, const std::string& text, std::string_view braucht, const Pruefung& pruefen)
{
    // The short circuit below lets pruefen see only a number that was read; an unreadable text and
    // a value out of range end in the same message, which quotes the text as it was typed.
    const auto wert = zahllesen(text);
    if (!wert || !pruefen(*wert)) {
        bedienfehler(std::string(option) + " needs " + std::string(braucht) + ", not \"" + text + "\"");
    }
    return *wert;
}

// Both ends are excluded, so 0 and 1 themselves are refused for --alpha, --beta, --ueberdeckung
// and --macht.
bool anteil(double x) { return x > 0.0 && x < 1.0; }
bool positiv(double x) { return x > 0.0; }
bool nichtnegativ(double x) { return x >= 0.0; }

// Appends one member with its leading comma, which objekt cuts from the first one. JSON has no
// infinity or NaN, so both become null: that is how a limit or time that does not exist appears in
// the output.
void jsonzahl(std::string& aus, std::string_view name, double v)
{
    aus += ",\"";
    aus += name;
    aus += "\":";
    aus += std::isfinite(v) ? kurztext(v) : "null";
}

// Overload for counts, where a negative value stands for "no such count" and becomes null. Pass an
// std::int64_t or a double exactly: a plain int would convert equally well to either and the call
// would be ambiguous.
void jsonzahl(std::string& aus, std::string_view name, std::int64_t v)
{
    aus += ",\"";
    aus += name;
    aus += "\":";
    aus += v >= 0 ? std::to_string(v) : "null";
}

// The object from its members, each with a leading ",".
std::string objekt(const std::string& glieder) { return "{" + glieder.substr(std::min<std::size_t>(1, glieder.size())) + "}\n"; }

// A bare --planen arrives as "true" and so means the same as "probability". The comparison is
// exact, so "Exact" is refused.
Regel regellesen(const std::string& text)
{
    if (text == "true" || text == "probability") {
        return Regel::wahrscheinlichkeit;
    }
    if (text == "exact") {
        return Regel::exakt;
    }
    if (text == "mid-p") {
        return Regel::mitte;
    }
    bedienfehler(R"(--planen takes the rule after "=": probability (the default), exact or mid-p, not ")" + text + "\"");
}

// Runs the planning, turns each outcome without a plan into a usage error, and writes the rest as
// JSON or through plantext. The counts play no part here; rates, power and times come from o.
std::string plan(const Nachweisoptionen& o, bool json, Trenner trenner)
{
    const statistik::Plan p = statistik::planen(o.r1, o.r2, o.plan);
    if (p.stand == Planstand::zu_lang) {
        bedienfehler("--planen: the power " + kurztext(o.plan.macht) +
                     " needs more than 10^9 time units or 10^8 expected counts at these rates");
    }
    if (p.stand == Planstand::unerreichbar) {
        // Here p.macht is not the power of a plan but the figure named as the most that can be had
        // with the fixed --zeit1.
        bedienfehler("--planen: with --zeit1 " + kurztext(o.plan.zeit1) + " no sample time reaches the power " +
                     kurztext(o.plan.macht) + "; at most " + kurztext(p.macht) + ", a longer --zeit1 gives more");
    }
    // Catches whatever outcome is left besides a found plan. Past this point the times in p may be
    // used, which is also what plantext requires.
    if (p.stand != Planstand::gefunden) {
        bedienfehler("--planen needs two rates above 0, the second above the first");
    }
    // NaN marks a time that was not asked for or does not exist. The two are told apart by
    // o.richtwert: without it JSON omits the member and plantext omits the line, with it they
    // write null and "keine".
    double richtzeit = std::nan("");
    if (o.richtwert) {
        richtzeit = statistik::zeit_fuer_richtwert(o.r1, *o.richtwert, o.vorgaben, o.plan.zeit1);
    }
    // Strictly above: a false-alarm probability of exactly alpha still keeps the rule. With alpha
    // 0.05, 0.053 adds zeit_beides and 0.05 does not. plantext makes the same comparison, so both
    // outputs agree.
    const bool zu_oft = p.fehlalarm > o.plan.alpha;
    if (json) {
        std::string g;
        jsonzahl(g, "zeit1", p.zeit1);
        jsonzahl(g, "zeit2", p.zeit2);
        jsonzahl(g, "macht", p.macht);
        jsonzahl(g, "fehlalarm", p.fehlalarm);
        if (zu_oft) {
            jsonzahl(g, "zeit_beides", p.zeit_beides);
        }
        if (o.richtwert) {
            jsonzahl(g, "zeit_fuer_richtwert", richtzeit);
        }
        return objekt(g);
    }
    return plantext(p, o.plan, o.richtwert, richtzeit, trenner);
}

// Evaluates K2 alone against the known rate. It needs o.nullrate set and one entry in zaehlwerte,
// since both are used unchecked here; nachweisoptionenlesen enforces them.
std::string nullratenlauf(const Nachweisoptionen& o, const std::vector<std::string>& zaehlwerte, bool json,
                          const statistik::Vorgaben& zusatz, Trenner trenner)
{
    std::string grund;
    // On a bad count zaehlwertlesen leaves the reason in grund. It is thrown as Art::zeile, unlike
    // the option errors, which are Art::bedienung.
    const auto k2 = zaehlwertlesen(zaehlwerte[0], "k2", grund);
    if (!k2) {
        throw Fehler{Art::zeile, grund};
    }
    const statistik::Nullratenmessung m{*k2, o.zeit2, *o.nullrate};
    // A copy, so that the ratio can be set to 1: a ratio in zusatz does not reach this evaluation,
    // while the direction and the confidence level do.
    statistik::Vorgaben v = zusatz;
    v.verhaeltnis = 1.0;
    const statistik::Nullratenauswertung a = statistik::auswerten(m, v);
    // Stays empty without --nachweis, so both returns below can append it unconditionally. Its
    // form must match the branch taken: members with leading commas for JSON, whole lines for
    // text.
    std::string nachweis;
    if (o.nachweis) {
        const statistik::Kennwerte k = statistik::kennwerte(m, o.vorgaben);
        const statistik::Exaktegrenzen g = statistik::exaktegrenzen(m, o.vorgaben);
        nachweis = json ? nachweisjson(k, g) : nachweistext(k, g, o.vorgaben, trenner);
    }
    if (json) {
        // The first member is written by hand and still starts with a comma, because objekt
        // removes exactly one character from the front.
        std::string g = ",\"k2\":" + std::to_string(*k2);
        jsonzahl(g, "t2", o.zeit2);
        jsonzahl(g, "nullrate", *o.nullrate);
        jsonzahl(g, "wahrscheinlichkeit", a.wahrscheinlichkeit);
        jsonzahl(g, "irrtum", a.irrtum);
        if (zusatz.test) {
            jsonzahl(g, "p_exakt", a.p_exakt);
            jsonzahl(g, "p_mitte", a.p_mitte);
            jsonzahl(g, "konfidenz_unten", a.konfidenz_unten);
            jsonzahl(g, "konfidenz_oben", a.konfidenz_oben);
        }
        return objekt(g + nachweis);
    }
    Prozenttext text;
    Prozenttext irrtum;
    texte(a.wahrscheinlichkeit, trenner, text, irrtum);
    std::string aus = "Berechnete Wahrscheinlichkeit: " + std::string(text.sicht()) + "\n";
    aus += "Irrtumswahrscheinlichkeit: " + std::string(irrtum.sicht()) + "\n";
    if (zusatz.test) {
        // Any direction other than greater or less is labelled as two-sided.
        const char* zeichen = zusatz.alternative == statistik::Alternative::groesser  ? " > "
                              : zusatz.alternative == statistik::Alternative::kleiner ? " < "
                                                                                      : " ≠ ";
        const std::string fuer = " (Rate" + std::string(zeichen) + zahlentext(*o.nullrate, 15, trenner) + "): ";
        aus += "p-Wert, exakt" + fuer + zahlentext(a.p_exakt, 3, trenner) + "\n";
        aus += "p-Wert, mid-p" + fuer + zahlentext(a.p_mitte, 3, trenner) + "\n";
        // konfidenz is a fraction and is shown as a percentage, 0.95 as 95 %. An upper end at
        // infinity is spelled out here, whereas the JSON branch writes null for it.
        aus += "Konfidenzintervall der Rate (" + zahlentext(100.0 * zusatz.konfidenz, 12, trenner) + " %): " +
               zahlentext(a.konfidenz_unten, 3, trenner) + " bis " +
               (std::isinf(a.konfidenz_oben) ? std::string("unendlich") : zahlentext(a.konfidenz_oben, 3, trenner)) + "\n";
    }
    return aus + nachweis;
}

}  // namespace

// Tells whether an option was given, not whether its text is filled. The names must match in full,
// dashes included.
bool Nachweistexte::hat(std::string_view option) const
{
    return std::find(gegeben.begin(), gegeben.end(), option) != gegeben.end();
}

// First refuses options that lack the one they belong to, then reads the values shared by
// --nachweis and --planen, then those of --planen and --nullrate. A misplaced option is therefore
// reported before its value is looked at.
Nachweisoptionen nachweisoptionenlesen(const Nachweistexte& t, std::size_t zaehlwerte, bool tabelle, bool zeiten)
{
    Nachweisoptionen o;
    o.nachweis = t.hat("--nachweis");
    o.planen = t.hat("--planen");
    const bool mitnullrate = t.hat("--nullrate");
    // These three matter only where the ISO limits are computed: by --nachweis, or for the
    // guideline time of a plan. So --planen with --beta is refused until --richtwert joins them.
    for (const char* option : {"--beta", "--ueberdeckung", "--kalibrierung-unsicherheit"}) {
        if (t.hat(option) && !o.nachweis && !(o.planen && t.hat("--richtwert"))) {
            bedienfehler(std::string(option) + " belongs to --nachweis (or --planen with --richtwert)");
        }
    }
    // Unlike the three above, these are accepted with --planen even without --richtwert.
    for (const char* option : {"--alpha", "--kalibrierung"}) {
        if (t.hat(option) && !o.nachweis && !o.planen) {
            bedienfehler(std::string(option) + " belongs to --nachweis or --planen");
        }
    }
    for (const char* option : {"--raten", "--macht", "--zeit1", "--richtwert"}) {
        if (t.hat(option) && !o.planen) {
            bedienfehler(std::string(option) + " belongs to --planen");
        }
    }
    if (t.hat("--zeit2") && !mitnullrate) {
        bedienfehler("--zeit2 is the sample's time against --nullrate; a pair takes --zeiten T1 T2");
    }
    // A reference into o: what is read below lands in the result, and an option not given keeps
    // the default of Nachweisvorgaben.
    statistik::Nachweisvorgaben& v = o.vorgaben;
    if (t.hat("--alpha")) {
        v.alpha = wertlesen("--alpha", t.alpha, "a probability above 0 and below 1, such as 0.05", anteil);
    }
    if (t.hat("--beta")) {
        v.beta = wertlesen("--beta", t.beta, "a probability above 0 and below 1, such as 0.05", anteil);
    }
    if (t.hat("--ueberdeckung")) {
        v.ueberdeckung = wertlesen("--ueberdeckung", t.ueberdeckung, "a level above 0 and below 1, such as 0.95", anteil);
    }
    if (t.hat("--kalibrierung")) {
        v.kalibrierung = wertlesen("--kalibrierung", t.kalibrierung, "a factor above 0, such as 11.11", positiv);
    }
    if (t.hat("--kalibrierung-unsicherheit")) {
        v.kalibrierung_unsicherheit = wertlesen("--kalibrierung-unsicherheit", t.kalibrierung_unsicherheit,
                                                "a relative uncertainty of 0 or more, such as 0.2", nichtnegativ);
    }
    if (o.planen) {
        // Also keeps --planen and --nullrate apart, so at most one of the two blocks from here on
        // runs to its end.
        if (mitnullrate || tabelle || zaehlwerte > 0 || zeiten || o.nachweis) {
            bedienfehler("--planen plans a measurement from rates: give it no counts, times, --tabelle, "
                         "--nullrate or --nachweis");
        }
        o.plan.regel = regellesen(t.planen);
        // Must come before the two elements are read below.
        if (t.raten.size() != 2) {
            bedienfehler("--planen needs --raten R1 R2, the background's and the sample's expected rates");
        }
        o.r1 = wertlesen("--raten", t.raten[0], "two rates above 0", positiv);
        o.r2 = wertlesen("--raten", t.raten[1], "two rates above 0", positiv);
        // Equal rates are refused too: 2 against 2 leaves no difference to detect.
        if (!(o.r2 > o.r1)) {
            bedienfehler("--raten: the sample's rate R2 must exceed the background's R1, not " + t.raten[1] +
                         " against " + t.raten[0]);
        }
        // The plan and the ISO limits share one alpha. The copy has to follow the reading of
        // --alpha above, or the plan would get the default.
        o.plan.alpha = v.alpha;
        if (t.hat("--macht")) {
            o.plan.macht = wertlesen("--macht", t.macht, "a power above 0 and below 1, such as 0.8", anteil);
        }
        if (t.hat("--zeit1")) {
            o.plan.zeit1 = wertlesen("--zeit1", t.zeit1, "a time above 0", positiv);
        }
        if (t.hat("--richtwert")) {
            o.richtwert = wertlesen("--richtwert", t.richtwert, "a guideline value above 0", positiv);
        }
    }
    if (mitnullrate) {
        if (tabelle || zeiten) {
            bedienfehler("--nullrate takes one count K2 and its time --zeit2, not --tabelle or --zeiten");
        }
        // This check is what allows nullratenlauf to take zaehlwerte[0] without looking at the
        // size.
        if (zaehlwerte != 1) {
            bedienfehler("--nullrate R0 takes the sample's count K2 alone, not " + std::to_string(zaehlwerte) +
                         " counts");
        }
        // Zero is allowed here, unlike the rates of a plan, which must be above 0.
        o.nullrate = wertlesen("--nullrate", t.nullrate, "a known background rate of 0 or more", nichtnegativ);
        if (t.hat("--zeit2")) {
            o.zeit2 = wertlesen("--zeit2", t.zeit2, "a time above 0", positiv);
        }
    }
    return o;
}

// Gives a fragment, not an object: nullratenlauf appends it to its own members before objekt adds
// the braces.
std::string nachweisjson(const statistik::Kennwerte& k, const statistik::Exaktegrenzen& g)
{
    std::string aus;
    jsonzahl(aus, "nettowert", k.nettowert);
    jsonzahl(aus, "unsicherheit", k.unsicherheit);
    jsonzahl(aus, "erkennungsgrenze", k.erkennungsgrenze);
    jsonzahl(aus, "nachweisgrenze", k.nachweisgrenze);
    jsonzahl(aus, "schaetzwert", k.schaetzwert);
    jsonzahl(aus, "schaetzwert_unsicherheit", k.schaetzwert_unsicherheit);
    jsonzahl(aus, "ueberdeckung_unten", k.ueberdeckung_unten);
    jsonzahl(aus, "ueberdeckung_oben", k.ueberdeckung_oben);
    aus += k.erkannt ? ",\"erkannt\":true" : ",\"erkannt\":false";
    // From g come two recognition limits: the suffix _exakt marks the one by the probability rule,
    // _test the one by the exact test. The counts go through the integer overload, where a
    // negative one becomes null.
    jsonzahl(aus, "erkennungsgrenze_exakt", g.erkennungsgrenze);
    jsonzahl(aus, "erkennungszahl_exakt", g.erkennungszahl);
    jsonzahl(aus, "erkennungsgrenze_test", g.testgrenze);
    jsonzahl(aus, "erkennungszahl_test", g.testzahl);
    jsonzahl(aus, "nachweisgrenze_exakt", g.nachweisgrenze);
    return aus;
}

// Call it only when o.eigenerlauf() is true: with neither option set, the second branch would read
// an empty nullrate. A plan ignores zaehlwerte and zusatz.
std::string eigenerlauf(const Nachweisoptionen& o, const std::vector<std::string>& zaehlwerte, bool json,
                        const statistik::Vorgaben& zusatz, Trenner trenner)
{
    return o.planen ? plan(o, json, trenner) : nullratenlauf(o, zaehlwerte, json, zusatz, trenner);
}

}  // namespace plenvokat::rechner
