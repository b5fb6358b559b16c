// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table's blocks through blockrechnen, the series in lanes, against the same blocks
// with each row computed alone by berechnen and rechnen: the same bytes, the same
// messages in the same places, on every instruction set this processor runs.
#include "ergebnis.h"
#include "rechenzustand.h"
#include "stapel.h"
#include "tabellenkern.h"
#include "zeile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plenvokat::rechner {
namespace {

struct Tabelle {
    std::vector<Zeilenblock> bloecke;
};

// One entry to be: a row, or a faulty row's reason (nummer 0: about the input as a whole).
struct Vorlage {
    Zeile zeile;
    std::string fehler;
    std::uint64_t nummer = 0;
};

Tabelle tabelle(const std::vector<Vorlage>& vorlagen, std::size_t blockgroesse)
{
    auto plan = std::make_shared<const Spaltenplan>(
        Spaltenplan{{Spalte::k1, Spalte::k2, Spalte::t1, Spalte::t2, Spalte::durch}, {"k1", "k2", "t1", "t2", "name"}, true});
    Tabelle t;
    for (std::size_t i = 0; i < vorlagen.size(); ++i) {
        if (i % blockgroesse == 0) {
            t.bloecke.emplace_back().plan = plan;
        }
        Eintrag& e = t.bloecke.back().neu();
        e.zeile = vorlagen[i].zeile;
        e.fehler = vorlagen[i].fehler;
        e.nummer = vorlagen[i].nummer;
        e.durch.clear();
        e.durch.dazu("z" + std::to_string(i));
    }
    return t;
}

// The block as each row alone gives it: berechnen with rechnen.
void einzelnrechnen(const Rechenweise& weise, const Zeilenblock& b, Blockergebnis& aus)
{
    Rechenzustand z;
    Ergebnis e;
    for (std::size_t i = 0; i < b.belegt; ++i) {
        const Eintrag& eintrag = b.eintraege[i];
        if (!eintrag.fehler.empty()) {
            aus.meldungen.push_back({aus.ausgabe.size(), eintrag.nummer, eintrag.fehler});
            if (eintrag.nummer > 0) {
                ++aus.zeilen;
                ++aus.fehlerhaft;
            }
            continue;
        }
        ++aus.zeilen;
        const std::size_t vorher = aus.ausgabe.size();
        try {
            berechnen(eintrag.zeile, weise.form.geschlossen, weise.trenner, z, e, weise.zusatz,
                      weise.nachweis ? &*weise.nachweis : nullptr);
            zeileschreiben(weise.form, *b.plan, eintrag.zeile, eintrag.durch, e, aus.ausgabe);
        } catch (const std::exception& fehler) {
            aus.ausgabe.resize(vorher);
            aus.meldungen.push_back({aus.ausgabe.size(), eintrag.nummer, fehler.what()});
            ++aus.fehlerhaft;
        }
    }
}

enum class Weg { platz, einzeln };

// Every block of t by weg, the blocks spread over threads when there are many.
std::vector<Blockergebnis> rechnen(const Rechenweise& weise, const Tabelle& t, Weg weg)
{
    std::vector<Blockergebnis> aus(t.bloecke.size());
    const std::size_t anzahl = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const auto arbeit = [&](std::size_t n) {
        Rechenplatz platz;  // kept from block to block, as a worker keeps it
        for (std::size_t i = n; i < t.bloecke.size(); i += anzahl) {
            switch (weg) {
            case Weg::platz:
                blockrechnen(weise, t.bloecke[i], platz, aus[i]);
                break;
            case Weg::einzeln:
                einzelnrechnen(weise, t.bloecke[i], aus[i]);
                break;
            }
        }
    };
    if (anzahl == 1) {
        arbeit(0);  // also where there are no threads, as in a page's worker
        return aus;
    }
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < std::min(anzahl, t.bloecke.size()); ++n) {
        threads.emplace_back(arbeit, n);
    }
    for (std::thread& th : threads) {
        th.join();
    }
    return aus;
}

std::string_view zeileum(std::string_view text, std::size_t stelle)
{
    const std::size_t anfang = text.rfind('\n', stelle == 0 ? 0 : stelle - 1);
    const std::size_t von = anfang == std::string_view::npos ? 0 : anfang + 1;
    return text.substr(von, text.find('\n', von) - von);
}

void gleich(const std::vector<Blockergebnis>& ist, const std::vector<Blockergebnis>& soll)
{
    ASSERT_EQ(ist.size(), soll.size());
    for (std::size_t i = 0; i < ist.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        const Blockergebnis& a = ist[i];
        const Blockergebnis& b = soll[i];
        if (a.ausgabe != b.ausgabe) {
            const auto ab = std::mismatch(a.ausgabe.begin(), a.ausgabe.end(), b.ausgabe.begin(), b.ausgabe.end());
            const auto stelle = static_cast<std::size_t>(ab.first - a.ausgabe.begin());
            ADD_FAILURE() << "output differs at byte " << stelle << ":\n  lanes:  " << zeileum(a.ausgabe, stelle)
                          << "\n  alone:  " << zeileum(b.ausgabe, stelle);
        }
        EXPECT_EQ(a.zeilen, b.zeilen);
        EXPECT_EQ(a.fehlerhaft, b.fehlerhaft);
        ASSERT_EQ(a.meldungen.size(), b.meldungen.size());
        for (std::size_t m = 0; m < a.meldungen.size(); ++m) {
            EXPECT_EQ(a.meldungen[m].stelle, b.meldungen[m].stelle) << "message " << m;
            EXPECT_EQ(a.meldungen[m].zeile, b.meldungen[m].zeile) << "message " << m;
            EXPECT_EQ(a.meldungen[m].grund, b.meldungen[m].grund) << "message " << m;
        }
    }
}

class Blockrechnen : public ::testing::Test {
protected:
    void TearDown() override { stapelzielsetzen(0); }

    // blockrechnen on every instruction set against each row alone.
    static void vergleichen(const Rechenweise& weise, const Tabelle& t)
    {
        const std::vector<Blockergebnis> soll = rechnen(weise, t, Weg::einzeln);
        for (const std::int64_t ziel : stapelziele()) {
            stapelzielsetzen(ziel);
            SCOPED_TRACE(std::string(stapelzielname()));
            gleich(rechnen(weise, t, Weg::platz), soll);
        }
    }
};

// Counts of every magnitude up to 10^5; among them rows with times, faulty rows, a row
// whose computation fails (a time no reading lets through gives no probability), and a
// fault of the input as a whole. Blocks of 1000 entries, more than the 128 rows the
// form without a Rechenplatz takes at a time. PLENVOKAT_TABELLENZEILEN sets the number
// of rows (2000).
TEST_F(Blockrechnen, ZufaelligeZeilenWieEinzeln)
{
    std::size_t anzahl = 2000;
    if (const char* wert = std::getenv("PLENVOKAT_TABELLENZEILEN")) {
        std::from_chars(wert, wert + std::strlen(wert), anzahl);
    }
    std::mt19937_64 zufall(20270104);
    std::uniform_int_distribution<int> stelle(1, 5);
    std::uniform_int_distribution<int> art(0, 99);
    const auto zaehlwert = [&] {
        std::int32_t oben = 1;
        for (int s = stelle(zufall); s > 0; --s) {
            oben *= 10;
        }
        return std::uniform_int_distribution<std::int32_t>(0, oben)(zufall);
    };
    std::vector<Vorlage> vorlagen;
    for (std::size_t i = 0; i < anzahl; ++i) {
        Vorlage v;
        v.nummer = i + 2;
        v.zeile.k1 = zaehlwert();
        v.zeile.k2 = zaehlwert();
        const int a = art(zufall);
        if (a < 5) {
            v.zeile.zeiten = Zeiten{std::uniform_real_distribution<double>(0.1, 100.0)(zufall), 60.0};
        } else if (a < 7) {
            v.fehler = "k1 is empty";
        } else if (a == 7) {
            v.zeile.zeiten = Zeiten{std::numeric_limits<double>::quiet_NaN(), 1.0};
        }
        vorlagen.push_back(v);
    }
    vorlagen.push_back({{}, "the input ends inside a quoted field", 0});
    const Tabelle t = tabelle(vorlagen, 1000);
    const std::vector<Blockergebnis> soll = rechnen(Rechenweise{}, t, Weg::einzeln);
    std::uint64_t fehlerhaft = 0;
    for (const Blockergebnis& b : soll) {
        fehlerhaft += b.fehlerhaft;
    }
    const auto eingetragen = static_cast<std::uint64_t>(
        std::count_if(vorlagen.begin(), vorlagen.end(), [](const Vorlage& v) { return v.nummer > 0 && !v.fehler.empty(); }));
    ASSERT_GT(fehlerhaft, eingetragen) << "no row's computation failed";
    vergleichen(Rechenweise{}, t);
}

// Short rows in every form of output: JSON, the closed form, the ratio and the test,
// the detection limits, a comma as the decimal separator.
TEST_F(Blockrechnen, JedeAusgabeform)
{
    std::vector<Vorlage> vorlagen;
    for (std::int32_t k = 0; k < 150; ++k) {
        vorlagen.push_back({{k, 149 - k, std::nullopt}, "", static_cast<std::uint64_t>(k + 2)});
        if (k % 10 == 0) {
            vorlagen.push_back({{k, 3, Zeiten{2.5, 1.0}}, "", static_cast<std::uint64_t>(k + 1000)});
        }
    }
    const Tabelle t = tabelle(vorlagen, 200);
    Rechenweise json;
    json.form.format = Format::json;
    json.form.geschlossen = true;
    json.trenner = Trenner{',', '.'};
    Rechenweise zusatz;
    zusatz.form.intervall = zusatz.form.test = true;
    zusatz.zusatz.intervall = zusatz.zusatz.test = true;
    Rechenweise nachweis;
    nachweis.form.nachweis = true;
    nachweis.nachweis = statistik::Nachweisvorgaben{};
    for (const Rechenweise& w : {json, zusatz, nachweis}) {
        vergleichen(w, t);
    }
}

// The longest rows, counts of 10^7 and 10^7 - 1, among short ones that fill the other
// lanes meanwhile. Once, not again under another locale: a row's series reads none.
TEST_F(Blockrechnen, GrenzzeilenNebenKurzen)
{
    std::vector<Vorlage> vorlagen;
    for (const auto& [k1, k2] : {std::pair{hoechstanzahl, hoechstanzahl}, std::pair{hoechstanzahl, hoechstanzahl - 1},
                                std::pair{hoechstanzahl - 1, 0}, std::pair{0, hoechstanzahl}}) {
        vorlagen.push_back({{k1, k2, std::nullopt}, "", 0});
        for (std::int32_t k = 0; k < 40; ++k) {
            vorlagen.push_back({{k, 40 - k, std::nullopt}, "", 0});
        }
    }
    for (std::size_t i = 0; i < vorlagen.size(); ++i) {
        vorlagen[i].nummer = i + 1;
    }
    vergleichen(Rechenweise{}, tabelle(vorlagen, vorlagen.size()));
}

}  // namespace
}  // namespace plenvokat::rechner
