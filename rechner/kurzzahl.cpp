// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kurzzahl.h"

#include "zahlentext.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plenvokat::rechner {

namespace {

__extension__ using ganz128 = unsigned __int128;

// basis^0, basis^1, ...: as many as fit in the array.
template <std::size_t anzahl>
constexpr std::array<std::uint64_t, anzahl> potenzenvon(std::uint64_t basis)
{
    std::array<std::uint64_t, anzahl> p{};
    std::uint64_t wert = 1;
    for (std::uint64_t& eintrag : p) {
        eintrag = wert;
        wert *= basis;
    }
    return p;
}

constexpr int hoechsterfuenfer = 27;  // 5^27 is the largest below 2^63
constexpr auto fuenferpotenzen = potenzenvon<hoechsterfuenfer + 1>(5);
constexpr auto zehnerpotenzen = potenzenvon<20>(10);

constexpr std::string_view paare =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits as they stand in memory.
std::uint16_t paarwort(std::uint32_t zwei)
{
    std::uint16_t wort = 0;
    std::memcpy(&wort, paare.data() + std::size_t{2} * zwei, 2);
    return wort;
}

// x < 10^8 as eight digits in memory order, zeros in front, from two halves that the
// processor works on side by side.
std::uint64_t achtwort(std::uint64_t x)
{
    const auto oben = static_cast<std::uint32_t>(x / 10000);
    const auto unten = static_cast<std::uint32_t>(x % 10000);
    const std::array<std::uint64_t, 4> paar = {paarwort(oben / 100), paarwort(oben % 100), paarwort(unten / 100),
                                               paarwort(unten % 100)};
    if constexpr (std::endian::native == std::endian::little) {
        return paar[0] | paar[1] << 16U | paar[2] << 32U | paar[3] << 48U;
    } else {
        return paar[0] << 48U | paar[1] << 32U | paar[2] << 16U | paar[3];
    }
}

// The n digits of d left-aligned in 18 characters, zeros after them: built in
// registers and stored whole where they belong. Digits written to memory a few at a
// time and read back at once would wait for the stores.
constexpr std::size_t feldbreite = 18;
struct Ziffernfeld {
    std::uint16_t vorn = 0;
    std::uint64_t mitte = 0;
    std::uint64_t hinten = 0;
    char erste = '0';
};

Ziffernfeld ziffernfeld(std::uint64_t d, int n)
{
    constexpr std::uint64_t zehnhoch8 = 100'000'000;
    const std::uint64_t links = d * zehnerpotenzen[feldbreite - static_cast<std::size_t>(n)];
    const auto vorn = static_cast<std::uint32_t>(links / (zehnhoch8 * zehnhoch8));
    const std::uint64_t rest = links % (zehnhoch8 * zehnhoch8);
    return {paarwort(vorn), achtwort(rest / zehnhoch8), achtwort(rest % zehnhoch8), paare[std::size_t{2} * vorn]};
}

void feldschreiben(char* p, const Ziffernfeld& f)
{
    std::memcpy(p, &f.vorn, 2);
    std::memcpy(p + 2, &f.mitte, 8);
    std::memcpy(p + 10, &f.hinten, 8);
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
    // Every form stores the whole field, zeros after the digits included: what runs past
    // the text stays within kurzzahlplatz.
    const int n = ziffernzahl(d);
    const Ziffernfeld feld = ziffernfeld(d, n);
    const int exponent = q + n - 1;  // of the first digit
    const int wissenschaftlich = n + (n > 1 ? 1 : 0) + 4;  // d.ddde+XX: |exponent| < 100 here
    const int fest = exponent >= 0 ? (n <= exponent + 1 ? exponent + 1 : n + 1) : n + 1 - exponent;
    if (fest <= wissenschaftlich) {
        if (exponent < 0) {
            // At most four zeros after the point, or the scientific form is shorter.
            constexpr std::array<char, 8> nullen = {'0', '.', '0', '0', '0', '0', '0', '0'};
            std::memcpy(p, nullen.data(), nullen.size());
            p += 1 - exponent;
            feldschreiben(p, feld);
            return p + n;
        }
        feldschreiben(p, feld);
        if (n <= exponent + 1) {
            return p + exponent + 1;  // the zeros after the digits are in the field
        }
        // A point inside: the fraction moves one place on. Rare in a table.
        const auto ganz = static_cast<std::size_t>(exponent) + 1;
        std::memmove(p + ganz + 1, p + ganz, static_cast<std::size_t>(n) - ganz);
        p[ganz] = '.';
        return p + n + 1;
    }
    feldschreiben(p + 1, feld);
    p[0] = feld.erste;
    p[1] = '.';
    p += n > 1 ? n + 1 : 1;
    const int betrag = exponent < 0 ? -exponent : exponent;
    p[0] = 'e';
    p[1] = exponent < 0 ? '-' : '+';
    std::memcpy(p + 2, paare.data() + 2 * static_cast<std::size_t>(betrag), 2);
    return p + 4;
}

}  // namespace plenvokat::rechner
