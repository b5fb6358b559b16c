// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// --nachweis, --nullrate and --planen through plenvokat-rechnen: the lines under both
// locales, the JSON members against the library, and bad input.
#include "lauf.h"
#include "planung.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace plenvokat::pruefung {
namespace {

using namespace plenvokat::statistik;

// The standard's worked example, with its rounded k = 1.645 as alpha = beta.
const std::vector<std::string> beispiel{"--nachweis",   "--alpha",   "0.04998490553912137", "--beta",
                                        "0.04998490553912137", "--kalibrierung", "11.111111111111111",
                                        "--kalibrierung-unsicherheit", "0.19909", "--zeiten", "7200", "360",
                                        "41782", "2591"};

// Appends dazu to a copy of a, so the shared beispiel stays as it is. The order matters:
// mit({"--json"}, beispiel) puts the switch in front, and the two counts stay the last arguments.
std::vector<std::string> mit(std::vector<std::string> a, const std::vector<std::string>& dazu)
{
    a.insert(a.end(), dazu.begin(), dazu.end());
    return a;
}

// The net value can be followed by hand: 2591/360 - 41782/7200 = 7.19722 - 5.80306 = 1.39417 per
// time unit, times the calibration 11.111 gives 15.491. That lies above the decision threshold
// 2.3779, hence the last sentence of the expected text.
TEST(Nachweisprogramm, ZeilenDesBeispielsUnterBeidenLocales)
{
    for (const auto& [locale, komma] : std::array<std::pair<const char*, char>, 2>{{{"C", '.'}, {"de_DE.UTF-8", ','}}}) {
        const Lauf l = lauf(beispiel, {}, locale);
        ASSERT_EQ(l.code, 0) << l.fehler;
        std::string soll =
            "Berechnete Wahrscheinlichkeit: 100 %\n"
            "Irrtumswahrscheinlichkeit: 0 %\n"
            "Nettowert: 15,491 ± 3,4755\n"
            "Erkennungsgrenze: 2,3779\n"
            "Nachweisgrenze: 5,4208\n"
            "Bester Schätzwert: 15,491 ± 3,4753\n"
            "Überdeckungsintervall (95 %): 8,6791 bis 22,303\n"
            "Ein Beitrag der Probe ist erkannt: Nettowert über der Erkennungsgrenze.\n";
        for (char& c : soll) {
            // The expected text is kept in its German form. For de_DE komma is ',' and the loop
            // changes nothing; for C 15,491 becomes 15.491. This works because the text has commas
            // in its numbers and nowhere else; a comma in a sentence would be turned into a point
            // as well.
            c = c == ',' ? komma : c;
        }
        // The eight lines are compared as a prefix, since three more with the exact limits follow:
        // 8 + 3 = 11. Of those three just the beginnings are checked, rfind(text, 0) being a match
        // at position 0. The beginnings hold no decimal fraction, so the same text serves both
        // locales.
        EXPECT_EQ(l.aus.substr(0, soll.size()), soll) << locale;
        const std::vector<std::string> z = zeilen(l.aus);
        ASSERT_EQ(z.size(), 11U) << l.aus;
        EXPECT_EQ(z[8].rfind("Erkennungsgrenze, exakt: k2 ≥ 2167 (Nettowert ", 0), 0U) << z[8];
        EXPECT_EQ(z[9].rfind("Erkennungsgrenze, exakter Test: k2 ≥ 2168 (Nettowert ", 0), 0U) << z[9];
        EXPECT_EQ(z[10].rfind("Nachweisgrenze, exakt (ohne u_rel(w)): ", 0), 0U) << z[10];
    }
}

TEST(Nachweisprogramm, JsonWieDieBibliothek)
{
    // Run under a German locale: a decimal comma in a number would break the JSON, and parse would
    // throw. The get<double>() comparisons below are exact, so the program must print enough
    // digits for a value to read back to the very double the library returns.
    const Lauf l = lauf(mit({"--json"}, beispiel), {}, "de_DE.UTF-8");
    ASSERT_EQ(l.code, 0) << l.fehler;
    const auto j = nlohmann::json::parse(l.aus);
    // The 0.95 is not among the arguments in beispiel, so this also checks that the program's own
    // default coverage agrees with it.
    Nachweisvorgaben v{0.04998490553912137, 0.04998490553912137, 0.95, 11.111111111111111, 0.19909};
    const Messung m{41782, 2591, 7200.0, 360.0};
    const Kennwerte k = kennwerte(m, v);
    const Exaktegrenzen g = exaktegrenzen(m, v);
    EXPECT_EQ(j.at("k1"), 41782);
    EXPECT_EQ(j.at("nettowert").get<double>(), k.nettowert);
    EXPECT_EQ(j.at("unsicherheit").get<double>(), k.unsicherheit);
    EXPECT_EQ(j.at("erkennungsgrenze").get<double>(), k.erkennungsgrenze);
    EXPECT_EQ(j.at("nachweisgrenze").get<double>(), k.nachweisgrenze);
    EXPECT_EQ(j.at("schaetzwert").get<double>(), k.schaetzwert);
    EXPECT_EQ(j.at("schaetzwert_unsicherheit").get<double>(), k.schaetzwert_unsicherheit);
    EXPECT_EQ(j.at("ueberdeckung_unten").get<double>(), k.ueberdeckung_unten);
    EXPECT_EQ(j.at("ueberdeckung_oben").get<double>(), k.ueberdeckung_oben);
    EXPECT_EQ(j.at("erkannt"), true);
    EXPECT_EQ(j.at("erkennungsgrenze_exakt").get<double>(), g.erkennungsgrenze);
    EXPECT_EQ(j.at("nachweisgrenze_exakt").get<double>(), g.nachweisgrenze);
    // No detection limit when k_(1-beta) u_rel(w) >= 1: null, and its line says why.
    const std::vector<std::string> ohne{"--nachweis", "--kalibrierung-unsicherheit", "0.7", "12", "30"};
    // With u_rel(w) = 0.7 the product reaches 1 as soon as k(1-β) is 1/0.7, about 1.43. The
    // missing limit does not touch the decision: erkannt stays true.
    const auto n = nlohmann::json::parse(lauf(mit({"--json"}, ohne)).aus);
    EXPECT_TRUE(n.at("nachweisgrenze").is_null());
    EXPECT_EQ(n.at("erkannt"), true);
    EXPECT_NE(lauf(ohne).aus.find("Nachweisgrenze: keine, da k(1-β) · u_rel(w) ≥ 1\n"), std::string::npos);
    EXPECT_NE(lauf({"--nachweis", "12", "13"}).aus.find("Kein Beitrag der Probe erkannt"), std::string::npos);
}

// A table's columns: the pair's JSON members, by the same names, in CSV; a missing
// detection limit is an empty field.
TEST(Nachweisprogramm, Tabellenspalten)
{
    const Lauf l = lauf({"--tabelle", "--nachweis", "--kalibrierung-unsicherheit", "0.7"},
                        "k1,k2,t1,t2\n41782,2591,7200,360\n5,0,1,1\n");
    ASSERT_EQ(l.code, 0) << l.fehler;
    const std::vector<std::string> z = zeilen(l.aus);
    ASSERT_EQ(z.size(), 3U) << l.aus;
    // The leading comma shows that other columns come before nettowert, and the one long string
    // fixes the order of the new columns among themselves.
    EXPECT_NE(z[0].find(",nettowert,unsicherheit,erkennungsgrenze,nachweisgrenze,schaetzwert,schaetzwert_unsicherheit,"
                        "ueberdeckung_unten,ueberdeckung_oben,erkannt,erkennungsgrenze_exakt,erkennungszahl_exakt,"
                        "erkennungsgrenze_test,erkennungszahl_test,nachweisgrenze_exakt"),
              std::string::npos)
        << z[0];
    Nachweisvorgaben v;
    v.kalibrierung_unsicherheit = 0.7;
    const Messung m{41782, 2591, 7200.0, 360.0};
    const Kennwerte k = kennwerte(m, v);
    const Exaktegrenzen g = exaktegrenzen(m, v);
    // nlohmann's dump writes digits that read back to the same double, so comparing texts demands
    // those same digits from the CSV output.
    const auto text = [](double x) { return nlohmann::json(x).dump(); };
    // The two commas side by side are the empty nachweisgrenze between erkennungsgrenze and
    // schaetzwert. In the next check the 1 is erkannt, a number in CSV where JSON has true, and
    // 2166 stands in erkennungszahl_exakt.
    EXPECT_NE(z[1].find("," + text(k.erkennungsgrenze) + ",," + text(k.schaetzwert) + ","), std::string::npos) << z[1];
    EXPECT_NE(z[1].find(",1," + text(g.erkennungsgrenze) + ",2166,"), std::string::npos) << z[1];
    // The exact detection limit is the last column, so the text after the last comma is its field.
    // It has a value although the other limit is missing, because it leaves u_rel(w) out.
    EXPECT_EQ(z[1].substr(z[1].rfind(',') + 1), text(g.nachweisgrenze));
    // JSON: the same members as for one pair.
    const auto tabelle = nlohmann::json::parse(zeilen(lauf({"-t", "--json", "--nachweis"}, "12,30\n").aus).at(0));
    const auto paar = nlohmann::json::parse(lauf({"--json", "--nachweis", "12", "30"}).aus);
    // Whole objects are compared, so a member too many or too few on either side fails too. The
    // order of the members does not count in this comparison.
    EXPECT_EQ(tabelle, paar);
}

TEST(Nachweisprogramm, PlanenDieBeispiele)
{
    const Lauf gleich = lauf({"--planen", "--raten", "10", "13"}, {}, "de_DE.UTF-8");
    ASSERT_EQ(gleich.code, 0) << gleich.fehler;
    EXPECT_EQ(gleich.aus,
              "Regel: Wahrscheinlichkeit > 1 - α, α = 0,05\n"
              "Messzeit Nullrate (t1): 15,8\n"
              "Messzeit Probe (t2): 15,8\n"
              "Macht: 80,05 %\n"
              "Fehlalarm bei gleichen Raten: 4,971 %\n");
    // --zeit1 holds the background's time at 60, and the sample's time alone is sought: 19.6.
    // Without it, as in the run above, both times come out equal.
    const Lauf fest = lauf({"--planen", "--raten", "2", "3", "--zeit1", "60", "--richtwert", "1", "--json"});
    ASSERT_EQ(fest.code, 0) << fest.fehler;
    const auto j = nlohmann::json::parse(fest.aus);
    Planvorgaben v;
    v.zeit1 = 60.0;
    const Plan p = planen(2.0, 3.0, v);
    EXPECT_EQ(j.at("zeit1"), 60.0);
    EXPECT_EQ(j.at("zeit2"), 19.6);
    EXPECT_EQ(j.at("macht").get<double>(), p.macht);
    EXPECT_EQ(j.at("fehlalarm").get<double>(), p.fehlalarm);
    EXPECT_EQ(j.at("zeit_beides").get<double>(), p.zeit_beides);
    EXPECT_EQ(j.at("zeit_fuer_richtwert").get<double>(), zeit_fuer_richtwert(2.0, 1.0, {}, 60.0));
    const Lauf text = lauf({"--planen=exact", "--raten", "2", "3", "--zeit1", "60", "--richtwert", "0.01"});
    ASSERT_EQ(text.code, 0) << text.fehler;
    EXPECT_NE(text.aus.find("Regel: exakter Test, p < α, α = 0.05\n"), std::string::npos) << text.aus;
    // A target that cannot be reached is an answer, not a fault: the line says "keine" and the
    // status stays 0.
    EXPECT_NE(text.aus.find("Messzeit für Nachweisgrenze ≤ 0.01: keine\n"), std::string::npos) << text.aus;
}

TEST(Nachweisprogramm, Nullrate)
{
    const Lauf l = lauf({"--nullrate", "5", "--zeit2", "10", "--test", "--nachweis", "--json", "70"});
    ASSERT_EQ(l.code, 0) << l.fehler;
    const auto j = nlohmann::json::parse(l.aus);
    // 70 counts in a time of 10 are a rate of 7 against the known 5. The test asks for a rate
    // above 5, so the confidence interval has no upper end: null in JSON, "unendlich" in the text.
    const Nullratenmessung m{70, 10.0, 5.0};
    const Nullratenauswertung a = auswerten(m);
    EXPECT_EQ(j.at("wahrscheinlichkeit").get<double>(), a.wahrscheinlichkeit);
    EXPECT_EQ(j.at("p_exakt").get<double>(), a.p_exakt);
    EXPECT_EQ(j.at("konfidenz_unten").get<double>(), a.konfidenz_unten);
    EXPECT_TRUE(j.at("konfidenz_oben").is_null());
    EXPECT_EQ(j.at("erkennungsgrenze").get<double>(), kennwerte(m).erkennungsgrenze);
    EXPECT_EQ(j.at("nachweisgrenze_exakt").get<double>(), exaktegrenzen(m).nachweisgrenze);
    const Lauf text = lauf({"--nullrate", "5", "--zeit2", "10", "--test", "70"}, {}, "de_DE.UTF-8");
    EXPECT_EQ(text.aus,
              "Berechnete Wahrscheinlichkeit: 99,7 %\n"
              "Irrtumswahrscheinlichkeit: 0,3 %\n"
              "p-Wert, exakt (Rate > 5): 0,00433\n"
              "p-Wert, mid-p (Rate > 5): 0,00365\n"
              "Konfidenzintervall der Rate (95 %): 5,68 bis unendlich\n");
}

TEST(Nachweisprogramm, FalscheEingabeEndetMitZwei)
{
    struct Fall {
        std::vector<std::string> argumente;
        std::string meldung;
    };
    // "inf" and "nan" are valid spellings of floating-point numbers, so they have to be refused by
    // range rather than by spelling. A NaN makes comparisons with < and > false, so a check of the
    // form "x <= 0 is bad" would let it through.
    const std::vector<Fall> faelle{
        {{"--nachweis", "--alpha", "0", "12", "30"}, "--alpha needs a probability above 0 and below 1"},
        {{"--nachweis", "--beta", "1", "12", "30"}, "--beta needs a probability above 0 and below 1"},
        {{"--nachweis", "--ueberdeckung", "1.5", "12", "30"}, "--ueberdeckung needs a level above 0 and below 1"},
        {{"--nachweis", "--kalibrierung", "0", "12", "30"}, "--kalibrierung needs a factor above 0"},
        {{"--nachweis", "--kalibrierung-unsicherheit", "-0.1", "12", "30"}, "needs a relative uncertainty of 0 or more"},
        {{"--nachweis", "--kalibrierung", "inf", "12", "30"}, "--kalibrierung needs a factor above 0"},
        {{"--alpha", "0.1", "12", "30"}, "--alpha belongs to --nachweis or --planen"},
        {{"--nullrate", "-1", "5"}, "--nullrate needs a known background rate of 0 or more"},
        {{"--nullrate", "1", "5", "6"}, "takes the sample's count K2 alone"},
        {{"--nullrate", "2", "--test", "--verhaeltnis", "5", "30"}, "--verhaeltnis compares two counts"},
        {{"--planen", "--raten", "0", "1"}, "--raten needs two rates above 0"},
        {{"--planen", "--raten", "1", "nan"}, "--raten needs two rates above 0"},
        {{"--planen", "--raten", "2", "1"}, "must exceed the background's"},
        {{"--planen", "--raten", "1", "2", "--macht", "1"}, "--macht needs a power above 0 and below 1"},
        {{"--planen", "--raten", "1", "1.000001"}, "needs more than 10^9 time units"},
        {{"--planen", "--raten", "1", "2", "--zeit1", "10"}, "no sample time reaches the power 0.8"},
        {{"--planen=fast", "--raten", "1", "2"}, "probability (the default), exact or mid-p"},
        {{"--planen", "--raten", "1", "2", "12", "30"}, "give it no counts"},
        {{"--macht", "0.5", "12", "30"}, "--macht belongs to --planen"},
    };
    for (const Fall& f : faelle) {
        const Lauf l = lauf(f.argumente);
        EXPECT_EQ(l.code, 2) << f.meldung << "\n" << l.fehler;
        EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
        // Nothing may reach standard output before the fault is found; a caller that reads the
        // output alone must not see part of a result.
        EXPECT_TRUE(l.aus.empty()) << l.aus;
    }
}

}  // namespace
}  // namespace plenvokat::pruefung
