// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zahlentext and ausgabestring against a slow second writing of the same rules
// (gegenprobe.h), and that writing against rows checked by hand. The doubles are drawn
// to sit on ties and just beside them, where the rounding rules differ from plain rounding.
// PLENVOKAT_VERGLEICHE sets how many doubles each test draws (10^6 by default).
#include "bits.h"
#include "ausgabestring.h"
#include "fehler.h"
#include "gegenprobe.h"
#include "gleitkomma.h"
#include "zahlentext.h"
#include "../vergleichsanzahl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace plenvokat {
namespace {

using gegenprobe::Entwicklung;
using gegenprobe::genau;
using gegenprobe::vergleichstext;

// The nearest integer to q >= 0, halves to even, decided on q's exact digits.
double exaktgerundet(double q)
{
    if (q == 0.0) {
        return 0.0;
    }
    const Entwicklung d = genau(q);
    if (d.exponent < -1) {
        return 0.0;  // below 0.1
    }
    std::string ganz;
    std::string bruch;
    if (d.exponent < 0) {
        bruch = std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.ziffern;
    } else {
        std::string alle = d.ziffern;
        alle.resize(std::max(alle.size(), static_cast<std::size_t>(d.exponent + 1)), '0');
        const std::size_t ganzteil = static_cast<std::size_t>(d.exponent) + 1;
        ganz = alle.substr(0, ganzteil);
        bruch = alle.substr(ganzteil);
    }
    std::uint64_t n = 0;
    for (const char c : ganz) {
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    while (!bruch.empty() && bruch.back() == '0') {
        bruch.pop_back();
    }
    const bool ueberhalb = !bruch.empty() && (bruch[0] > '5' || (bruch[0] == '5' && bruch.size() > 1));
    const bool genauhalb = bruch == "5";
    if (ueberhalb || (genauhalb && n % 2 == 1)) {
        ++n;
    }
    return static_cast<double>(n);
}

std::string vergleichsprozent(double x, char trenner)
{
    std::string text;
    if (x >= 1.0) {
        return "100 %";
    }
    if (x <= 0.0) {
        text = "0 %";
    } else {
        const std::string s = vergleichstext(x, 14, trenner);
        if (s == "1") {
            return "100 %";
        }
        int k = 0;
        if (s[0] == '0') {
            while (k < 11 && 2 + static_cast<std::size_t>(k) < s.size() && s[2 + static_cast<std::size_t>(k)] == '9') {
                ++k;
            }
        }
        if (k >= 1) {
            const std::string zahl = vergleichstext(x * 100.0, k + 2, trenner);
            if (zahl == "100") {
                return "100 %";
            }
            text = zahl + " %";
        } else {
            const double y = exaktgerundet(x * 1e13) * 1e-11;
            text = vergleichstext(y, 2, trenner) + " %";
        }
    }
    const char dritte = text[2];
    return std::string(dritte == ' ' || dritte == ',' || dritte == '.' ? 2 : 4, ' ') + text;
}

// --- drawing doubles ------------------------------------------------------------

class Ziehung {
public:
    explicit Ziehung(std::uint64_t saat) : zufall(saat) {}

    int zahl(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); }
    bool muenze() { return zahl(0, 1) == 1; }

    std::string ziffern(int anzahl, bool ersteohnenull)
    {
        std::string text;
        for (int i = 0; i < anzahl; ++i) {
            text += static_cast<char>('0' + zahl(i == 0 && ersteohnenull ? 1 : 0, 9));
        }
        return text;
    }

    // The digits after position p of a 17-digit expansion: a tie, just above it,
    // or one, two or a few units of the 17th digit below it.
    std::string schwanz(int laenge)
    {
        if (laenge <= 0) {
            return {};
        }
        std::string fuenf = "5" + std::string(static_cast<std::size_t>(laenge - 1), '0');
        std::string vier = "4" + std::string(static_cast<std::size_t>(laenge - 1), '9');
        switch (zahl(0, 6)) {
        case 0:
            return fuenf;
        case 1:
            return fuenf.substr(0, fuenf.size() - 1) + "1";
        case 2:
            return vier;
        case 3:
            return vier.substr(0, vier.size() - 1) + "8";
        case 4:
            return vier.substr(0, vier.size() - 1) + "7";
        case 5:  // the next-to-last digit decides: 4999…89 or 4999…79
            return laenge >= 3 ? vier.substr(0, vier.size() - 2) + (muenze() ? "89" : "79") : vier;
        default:
            return ziffern(laenge, false);
        }
    }

    // The double nearest to the text, or one of its neighbours.
    double nahe(const std::string& text)
    {
        double v = 0.0;
        gleitkommalesen(text.data(), text.data() + text.size(), v);
        switch (zahl(0, 3)) {
        case 0:
            return std::nextafter(v, 0.0);
        case 1:
            return std::nextafter(v, std::numeric_limits<double>::infinity());
        default:
            return v;
        }
    }

    // A finite double >= 0 whose 17-digit expansion sits at or beside a tie at digit p+1.
    double beiderrundung(int p)
    {
        int exponent = zahl(-14, 20);
        if (zahl(0, 19) == 0) {
            exponent = zahl(-300, 300);
        }
        std::string vorn = zahl(0, 7) == 0 ? std::string(static_cast<std::size_t>(p), '9') : ziffern(p, true);
        const std::string alle = vorn + schwanz(17 - p);
        return nahe(alle.substr(0, 1) + "." + alle.substr(1) + "e" + std::to_string(exponent));
    }

    // A double with a short exact expansion: an odd multiple of a small power of 1/2,
    // so that a 5 can end the expansion right after digit p.
    double kurz()
    {
        const int halbierungen = zahl(1, 12);
        const auto ganz = std::uniform_int_distribution<std::uint64_t>(0, std::uint64_t{1} << zahl(1, 40))(zufall);
        return std::ldexp(static_cast<double>(2 * ganz + 1), -halbierungen);
    }

    double beliebig()
    {
        for (;;) {
            const auto v = ausbits(zufall() >> 1);
            if (std::isfinite(v)) {
                return v;
            }
        }
    }

    // A probability where the percentage texts change: nines, ties, short expansions.
    double wahrscheinlichkeit()
    {
        double x = 0.0;
        switch (zahl(0, 5)) {
        case 0: {
            // k nines, then a tie at the last percent digit shown (digit k+2 of x)
            const int k = zahl(1, 12);
            const std::string vorn = std::string(static_cast<std::size_t>(k), '9') + ziffern(2, false);
            x = nahe("0." + vorn + schwanz(15 - k));
            break;
        }
        case 1: {
            // ties at digit 15 of x, where the 14-digit text may gain nines or become 1
            const int k = zahl(0, 14);
            const std::string vorn =
                k == 0 ? "8" + std::string(13, '9') : std::string(static_cast<std::size_t>(k), '9') + ziffern(14 - k, false);
            x = nahe("0." + vorn + schwanz(3));
            break;
        }
        case 2: {
            // x * 1e13 at or beside a half: the rounding to eleven percent decimals
            const auto ganz = std::uniform_int_distribution<std::uint64_t>(0, std::uint64_t{1} << zahl(1, 42))(zufall);
            x = nahe(std::to_string(ganz) + ".5e-13");
            break;
        }
        case 3: {
            // a two-digit percentage at or beside a tie, at every size down to 1e-11 %
            const int exponent = zahl(-14, -1);
            x = nahe(ziffern(1, true) + "." + ziffern(1, false) + schwanz(15) + "e" + std::to_string(exponent));
            break;
        }
        case 4: {
            // short exact expansions: 0.125, 0.625, 0.9375 and their kin
            const int halbierungen = zahl(1, 24);
            x = std::ldexp(2.0 * zahl(0, (1 << (halbierungen - 1)) - 1) + 1.0, -halbierungen);
            break;
        }
        default:
            x = std::uniform_real_distribution<double>(0.0, 1.0)(zufall);
            break;
        }
        return x;
    }

    // The percentage rounded to eleven decimals, N * 1e-11, where the rounding to two
    // digits takes 20 units below a half upwards: N without its zeros has a cut of at
    // least four digits just below, at or above a half, with zeros after it or not.
    double beimprozentschnitt()
    {
        const int stellen = zahl(3, 13);
        const int nullen = zahl(0, 13 - stellen);
        const int schnitt = stellen - 2;
        std::string haelfte = "5" + std::string(static_cast<std::size_t>(schnitt - 1), '0');
        auto rest = std::stoll(haelfte) - zahl(-2, 25);
        std::string cut = std::to_string(std::max<long long>(rest, 0));
        cut = std::string(static_cast<std::size_t>(schnitt) - std::min<std::size_t>(cut.size(), schnitt), '0') + cut;
        const std::string n = ziffern(2, true) + cut + std::string(static_cast<std::size_t>(nullen), '0');
        return nahe(n + "e-13");
    }

    std::mt19937_64 zufall;
};

struct Abweichungen {
    int anzahl = 0;
    void melden(double v, const std::string& wo, const std::string& erwartet, const std::string& ist)
    {
        if (++anzahl <= 10) {
            std::array<char, kurzplatz> puffer{};
            const char* ende = kurzschreiben(v, puffer.data());
            ADD_FAILURE() << std::string_view(puffer.data(), static_cast<std::size_t>(ende - puffer.data())) << " "
                          << wo << ": expected \"" << erwartet << "\", got \"" << ist << "\"";
        }
    }
};

class Gegenprobe : public ::testing::Test {};

// The reference itself on the rows everybody can check by hand.
TEST_F(Gegenprobe, VergleichsschreibungStimmtAnBekanntenWerten)
{
    EXPECT_EQ(vergleichstext(12.5, 2, ','), "13");
    EXPECT_EQ(vergleichstext(62.49999999999999, 2, ','), "63");
    EXPECT_EQ(vergleichstext(8.349999999999999e-09, 2, ','), "8,4E-9");
    EXPECT_EQ(vergleichstext(1.0495e-07, 2, ','), "1E-7");
    EXPECT_EQ(vergleichstext(100, 2, ','), "1E2");
    EXPECT_EQ(vergleichstext(0.9999999999999999, 14, ','), "1");
    EXPECT_EQ(vergleichstext(12345678.9, 5, ','), "1,2346E7");
    EXPECT_EQ(vergleichsprozent(0.9995, ','), "  99,95 %");
    EXPECT_EQ(vergleichsprozent(5e-14, ','), "    0 %");
    EXPECT_EQ(vergleichsprozent(2.5e-13, ','), "    2E-11 %");
    EXPECT_EQ(vergleichsprozent(0.99999999999999, ','), "100 %");
}

TEST_F(Gegenprobe, ZahlentextAnRundungskanten)
{
    Ziehung ziehung(20260101);
    Abweichungen abweichungen;
    const std::uint64_t anzahl = vergleichsanzahl();
    for (std::uint64_t i = 0; i < anzahl; ++i) {
        const int p = 2 + static_cast<int>(i % 14);
        double v = 0.0;
        switch (ziehung.zahl(0, 9)) {
        case 0:
            v = ziehung.kurz();
            break;
        case 1:
            v = ziehung.beliebig();
            break;
        default:
            v = ziehung.beiderrundung(p);
            break;
        }
        const char trenner = ziehung.muenze() ? ',' : '.';
        const std::string erwartet = vergleichstext(v, p, trenner);
        const std::string ist = zahlentext(v, p, {trenner, trenner == ',' ? '.' : ','});
        if (ist != erwartet) {
            abweichungen.melden(v, "zahlentext, " + std::to_string(p) + " digits", erwartet, ist);
        }
    }
    EXPECT_EQ(abweichungen.anzahl, 0) << "of " << anzahl;
}

TEST_F(Gegenprobe, AusgabestringAnNeunenUndRundungskanten)
{
    Ziehung ziehung(20260102);
    Abweichungen abweichungen;
    const std::uint64_t anzahl = vergleichsanzahl();
    for (std::uint64_t i = 0; i < anzahl; ++i) {
        const double x = ziehung.wahrscheinlichkeit();
        const char trenner = ziehung.muenze() ? ',' : '.';
        const std::string erwartet = vergleichsprozent(x, trenner);
        const std::string ist = ausgabestring(x, {trenner, trenner == ',' ? '.' : ','});
        if (ist != erwartet) {
            abweichungen.melden(x, "ausgabestring", erwartet, ist);
        }
    }
    EXPECT_EQ(abweichungen.anzahl, 0) << "of " << anzahl;
}

// Both texts at once, the way tables take, against ausgabestring and irrtumsstring one
// after the other: with the usual separators, and with some that zahlenwert reads
// otherwise or refuses, where the errors must be the same too.
TEST_F(Gegenprobe, ProzenttexteWieEinzeln)
{
    Ziehung ziehung(20260103);
    Abweichungen abweichungen;
    constexpr std::array<Trenner, 6> trennerpaare = {
        {{',', '.'}, {'.', ','}, {',', ' '}, {'\'', '.'}, {',', '5'}, {'E', ','}}};
    auto einzeln = [](double x, Trenner trenner) {
        try {
            const std::string p = ausgabestring(x, trenner);
            return p + "|" + irrtumsstring(p, trenner);
        } catch (const Umwandlungsfehler& f) {
            return std::string("error ") + f.what();
        }
    };
    auto beide = [](double x, Trenner trenner) {
        try {
            Prozentpuffer a{};
            Prozentpuffer b{};
            const auto t = prozenttexte(x, trenner, a, b);
            return std::string(t.wahrscheinlichkeit) + "|" + std::string(t.irrtum);
        } catch (const Umwandlungsfehler& f) {
            return std::string("error ") + f.what();
        }
    };
    const std::uint64_t anzahl = vergleichsanzahl();
    for (std::uint64_t i = 0; i < anzahl; ++i) {
        double x = 0.0;
        switch (ziehung.zahl(0, 3)) {
        case 0:
            x = std::uniform_real_distribution<double>(0.0, 1.0)(ziehung.zufall);
            break;
        case 1:
            x = ziehung.beimprozentschnitt();
            break;
        default:
            x = ziehung.wahrscheinlichkeit();
            break;
        }
        const Trenner trenner = trennerpaare[static_cast<std::size_t>(i % 8 < 6 ? i % 2 : 2 + i % 4)];
        const std::string erwartet = einzeln(x, trenner);
        const std::string ist = beide(x, trenner);
        if (ist != erwartet) {
            abweichungen.melden(x, std::string("prozenttexte with ") + trenner.dezimal + trenner.tausender, erwartet,
                                ist);
        }
    }
    EXPECT_EQ(abweichungen.anzahl, 0) << "of " << anzahl;
}

}  // namespace
}  // namespace plenvokat
