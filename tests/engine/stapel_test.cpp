// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rows in lanes against rechnen(z), bit for bit, on every instruction set this
// processor runs: the known pairs, random rows and the longest rows.
#include "bits.h"
#include "rechenzustand.h"
#include "stapel.h"
#include "zustandsvergleich.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace plenvokat {
namespace {

Reihenergebnis einzeln(Zaehlpaar p)
{
    Rechenzustand z;
    z.k1 = p.k1;
    z.k2 = p.k2;
    rechnen(z);
    return {z.summe, z.n};
}

// The single runs, on several threads when there are many.
std::vector<Reihenergebnis> einzeln(const std::vector<Zaehlpaar>& paare)
{
    std::vector<Reihenergebnis> aus(paare.size());
    const std::size_t anzahl = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < anzahl; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < paare.size(); i += anzahl) {
                aus[i] = einzeln(paare[i]);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return aus;
}

// Every instruction set in turn, and the best one again afterwards.
class Stapel : public ::testing::Test {
protected:
    void TearDown() override { stapelzielsetzen(0); }

    static void vergleichen(const std::vector<Zaehlpaar>& paare, std::size_t block = 0)
    {
        const std::vector<Reihenergebnis> erwartet = einzeln(paare);
        if (block == 0) {
            block = std::max<std::size_t>(paare.size(), 1);
        }
        std::set<std::string, std::less<>> namen;
        const std::vector<std::int64_t> ziele = stapelziele();
        ASSERT_FALSE(ziele.empty());
        for (const std::int64_t ziel : ziele) {
            stapelzielsetzen(ziel);
            const std::string name(stapelzielname());
            SCOPED_TRACE(name);
            namen.insert(name);
            std::vector<Reihenergebnis> ergebnisse(paare.size(), {-1.0, -1});
            for (std::size_t anfang = 0; anfang < paare.size(); anfang += block) {
                const std::size_t laenge = std::min(block, paare.size() - anfang);
                stapelrechnen(std::span(paare).subspan(anfang, laenge),
                              std::span(ergebnisse).subspan(anfang, laenge));
            }
            std::size_t abweichungen = 0;
            for (std::size_t i = 0; i < paare.size(); ++i) {
                if (bitsvon(ergebnisse[i].summe) != bitsvon(erwartet[i].summe) || ergebnisse[i].n != erwartet[i].n) {
                    if (++abweichungen <= 10) {
                        ADD_FAILURE() << "row " << i << " (" << paare[i].k1 << ", " << paare[i].k2
                                      << "): lanes " << ergebnisse[i].summe << ", n = " << ergebnisse[i].n
                                      << "; rechnen " << erwartet[i].summe << ", n = " << erwartet[i].n;
                    }
                }
            }
            EXPECT_EQ(abweichungen, 0U) << "of " << paare.size() << " rows";
        }
        EXPECT_EQ(namen.size(), ziele.size()) << "the choice of the instruction set had no effect";
    }
};

TEST_F(Stapel, BekanntePaareInJederBlockgroesse)
{
    std::vector<Zaehlpaar> liste;
    for (const Paar p : paare) {
        liste.push_back({p.k1, p.k2});
        liste.push_back({p.k2, p.k1});
    }
    // Beyond the table's counts rechnen itself takes over, in the middle of a block.
    liste.push_back({hoechstanzahl + 1, 3});
    liste.push_back({-1, 0});
    liste.push_back({0, -1});
    liste.push_back({-7, 1500});
    for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
        SCOPED_TRACE(block);
        vergleichen(liste, block);
    }
}

// An empty block, and spans of different lengths: only the rows both hold.
TEST_F(Stapel, LeereUndUngleicheBloecke)
{
    stapelrechnen({}, {});
    const std::vector<Zaehlpaar> paare3{{5, 10}, {0, 0}, {3, 7}};
    std::vector<Reihenergebnis> ergebnisse(3, {-1.0, -1});
    stapelrechnen(paare3, std::span(ergebnisse).first(2));
    EXPECT_EQ(ergebnisse[0].n, einzeln(paare3[0]).n);
    EXPECT_EQ(ergebnisse[1].n, einzeln(paare3[1]).n);
    EXPECT_EQ(ergebnisse[2].n, -1);
    stapelrechnen(std::span(paare3).first(1), ergebnisse);
    EXPECT_EQ(ergebnisse[1].n, einzeln(paare3[1]).n);
    EXPECT_EQ(ergebnisse[2].n, -1);
}

// Counts of every magnitude up to 10^5, so that lanes end at all times. The rows are
// long: PLENVOKAT_STAPELZEILEN sets their number (4000), apart from the text
// comparisons' count, which the sanitizer builds lower to a number still too high here.
TEST_F(Stapel, ZufaelligeZeilen)
{
    std::size_t anzahl = 4000;
    if (const char* wert = std::getenv("PLENVOKAT_STAPELZEILEN")) {
        std::from_chars(wert, wert + std::strlen(wert), anzahl);
    }
    std::mt19937_64 zufall(29);
    std::uniform_int_distribution<int> stelle(2, 5);
    const auto zaehlwert = [&] {
        std::int32_t oben = 1;
        for (int s = stelle(zufall); s > 0; --s) {
            oben *= 10;
        }
        return std::uniform_int_distribution<std::int32_t>(0, oben)(zufall);
    };
    std::vector<Zaehlpaar> paare(anzahl);
    for (Zaehlpaar& p : paare) {
        p.k1 = zaehlwert();
        p.k2 = zaehlwert();
    }
    vergleichen(paare, 4096);
}

// The longest rows next to short ones, which fill the other lanes meanwhile.
TEST_F(Stapel, GrenzzeilenNebenKurzen)
{
    std::vector<Zaehlpaar> paare{{hoechstanzahl, 0}, {0, hoechstanzahl}, {hoechstanzahl, hoechstanzahl - 1},
                                 {hoechstanzahl, hoechstanzahl}};
    for (std::int32_t k = 0; k < 200; ++k) {
        paare.push_back({k, 200 - k});
    }
    vergleichen(paare);
}

}  // namespace
}  // namespace plenvokat
