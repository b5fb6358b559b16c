// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kurzzahl.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plenvokat::rechner {

namespace {

__extension__ using ganz128 = unsigned __int128;

// 5^0 to 5^27, the largest below 2^63.
constexpr int hoechsterfuenfer = 27;
constexpr auto fuenferpotenzen = [] {
    std::array<std::uint64_t, hoechsterfuenfer + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) {
        p[i] = p[i - 1] * 5;
    }
    return p;
}();

constexpr auto zehnerpotenzen = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) {
        p[i] = p[i - 1] * 10;
    }
    return p;
}();

constexpr std::string_view paare =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void paar(std::uint32_t zwei, char* p)
{
    std::memcpy(p, paare.data() + 2 * zwei, 2);
}

// x < 10^8 as eight digits, zeros in front: four pairs from two halves, which the
// processor works on side by side rather than one division after the other.
void achtziffern(std::uint32_t x, char* p)
{
    const std::uint32_t oben = x / 10000;
    const std::uint32_t unten = x % 10000;
    paar(oben / 100, p);
    paar(oben % 100, p + 2);
    paar(unten / 100, p + 4);
    paar(unten % 100, p + 6);
}

int stellenzahl(std::uint64_t d)
{
    const int bits = 64 - std::countl_zero(d);
    const int ungefaehr = (bits * 1233) >> 12;  // at most one too small
    return ungefaehr + (d >= zehnerpotenzen[static_cast<std::size_t>(ungefaehr)] ? 1 : 0);
}

// 0 < d < 10^18 as 18 digits, zeros in front, at p; gives the number of its own digits.
int ziffernschreiben(std::uint64_t d, char* p)
{
    constexpr std::uint64_t zehnhoch8 = 100'000'000;
    const auto vorn = static_cast<std::uint32_t>(d / (zehnhoch8 * zehnhoch8));
    const std::uint64_t rest = d % (zehnhoch8 * zehnhoch8);
    paar(vorn, p);
    achtziffern(static_cast<std::uint32_t>(rest / zehnhoch8), p + 2);
    achtziffern(static_cast<std::uint32_t>(rest % zehnhoch8), p + 10);
    return stellenzahl(d);
}

// The shortest digits d and the exponent q (d * 10^q reads back to v) of v = m * 2^e,
// false outside 1e-11 <= v < 1e15 or so.
// All values that read back to v lie within half a unit of the last bit of it (a
// quarter below a power of two); in quarter units the ends are (4m -+ 2) * 2^(e - 2).
// Times 10^a, a = 16 - k with k = floor(log10 v) or one less, v lands in [1e16, 1e18)
// and the ends are (4m -+ 2) * 5^a * 2^(e + a - 2): exact below 2^118, then cut to
// integers with a note of whether anything was cut.
bool kuerzeste(std::uint64_t m, int e, bool unterzweierpotenz, std::uint64_t& d, int& q)
{
    const int k = ((e + 52) * 78913) >> 18;  // floor((e + 52) log10 2)
    const int a = 16 - k;
    const int verschiebung = 2 - (e + a);
    if (a < 2 || a > hoechsterfuenfer || verschiebung < 1 || verschiebung > 120) {
        return false;
    }
    const ganz128 fuenf = fuenferpotenzen[static_cast<std::size_t>(a)];
    const ganz128 mitte = static_cast<ganz128>(4 * m) * fuenf;
    const ganz128 oben = mitte + 2 * fuenf;
    const ganz128 unten = mitte - (unterzweierpotenz ? 1 : 2) * fuenf;
    const ganz128 maske = (static_cast<ganz128>(1) << verschiebung) - 1;
    const bool mitenden = (m & 1U) == 0;  // a tie reads back to the even mantissa

    // The integers that read back to v at this scale: klein to gross.
    const std::uint64_t klein =
        static_cast<std::uint64_t>(unten >> verschiebung) + ((unten & maske) == 0 && mitenden ? 0 : 1);
    const std::uint64_t gross =
        static_cast<std::uint64_t>(oben >> verschiebung) - ((oben & maske) == 0 && !mitenden ? 1 : 0);
    auto wert = static_cast<std::uint64_t>(mitte >> verschiebung);
    const ganz128 bruch = mitte & maske;
    const ganz128 bruchhaelfte = static_cast<ganz128>(1) << (verschiebung - 1);

    // A digit goes while a multiple of the next power of ten still lies in the range.
    std::uint64_t g = gross;
    std::uint64_t vorklein = klein - 1;
    int weg = 0;
    unsigned letzte = 0;      // the last digit cut from wert
    bool davornull = true;  // the digits cut before it were all zero
    while (g / 10 > vorklein / 10) {
        davornull = davornull && letzte == 0;
        letzte = static_cast<unsigned>(wert % 10);
        wert /= 10;
        g /= 10;
        vorklein /= 10;
        ++weg;
    }
    // wert and wert + 1 are left; those from vorklein + 1 to g read back to v.
    bool hoch = false;
    if (wert <= vorklein) {
        hoch = true;
    } else if (wert + 1 <= g) {
        // Both do: the nearer, a tie to the even one.
        int vergleich = 0;  // the part cut against a half: -1, 0, 1
        if (weg == 0) {
            vergleich = bruch > bruchhaelfte ? 1 : (bruch == bruchhaelfte ? 0 : -1);
        } else if (letzte != 5) {
            vergleich = letzte > 5 ? 1 : -1;
        } else {
            vergleich = davornull && bruch == 0 ? 0 : 1;
        }
        hoch = vergleich > 0 || (vergleich == 0 && (wert & 1U) != 0);
    }
    d = wert + (hoch ? 1 : 0);
    q = weg - a;
    return true;
}

}  // namespace

char* kurzzahl(char* anfang, double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto biasexponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t bruch = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t d = 0;
    int q = 0;
    if (biasexponent == 0 || biasexponent == 0x7FF ||
        !kuerzeste(bruch | (std::uint64_t{1} << 52), biasexponent - 1075, bruch == 0 && biasexponent > 1, d, q)) {
        return std::to_chars(anfang, anfang + 32, v).ptr;
    }
    char* p = anfang;
    if ((bits >> 63) != 0) {
        *p++ = '-';
    }
    // The digits are copied in pieces of fixed size, which take no call; what runs past
    // the text stays within kurzzahlplatz.
    constexpr std::size_t stueck = 18;
    std::array<char, 2 * stueck> ziffern{};  // the digits, then room for a piece read past them
    const int n = ziffernschreiben(d, ziffern.data());
    const char* z = ziffern.data() + stueck - static_cast<std::size_t>(n);
    const int exponent = q + n - 1;  // of the first digit
    const int wissenschaftlich = n + (n > 1 ? 1 : 0) + 4;  // d.ddde+XX: |exponent| < 100 here
    const int fest = exponent >= 0 ? (n <= exponent + 1 ? exponent + 1 : n + 1) : n + 1 - exponent;
    if (fest <= wissenschaftlich) {
        if (exponent < 0) {
            // At most four zeros after the point, or the scientific form is shorter.
            std::memcpy(p, "0.0000", 6);
            p += 1 - exponent;
            std::memcpy(p, z, stueck);
            return p + n;
        }
        if (n <= exponent + 1) {
            std::memcpy(p, z, stueck);
            std::memset(p + n, '0', static_cast<std::size_t>(exponent + 1 - n));
            return p + exponent + 1;
        }
        const auto ganz = static_cast<std::size_t>(exponent + 1);
        std::memcpy(p, z, stueck);
        p[ganz] = '.';
        std::memcpy(p + ganz + 1, z + ganz, stueck);
        return p + n + 1;
    }
    const int betrag = exponent < 0 ? -exponent : exponent;
    p[0] = z[0];
    p[1] = '.';
    std::memcpy(p + 2, z + 1, stueck);
    p += n > 1 ? n + 1 : 1;
    p[0] = 'e';
    p[1] = exponent < 0 ? '-' : '+';
    paar(static_cast<std::uint32_t>(betrag), p + 2);
    return p + 4;
}

}  // namespace plenvokat::rechner
