// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rechenzustand.h"

#include <algorithm>
#include <limits>

namespace plenvokat {

namespace {

// Each factor is zaehler / (2 * divisor). This gives the bits of
// ((zaehler * glied) * 0.5) / divisor: zaehler * glied is rounded once in both
// forms; halving it is exact, since glied enters within [1e-100, 1e100] and
// zaehler stays below 5e7, so nothing underflows or overflows; 2 * divisor is an
// exact double. Both forms therefore round the same real quotient once, and this
// one saves a multiplication.
inline double faktorschritt(double glied, std::int32_t zaehler, std::int32_t divisor)
{
    return (static_cast<double>(zaehler) * glied) / (2.0 * static_cast<double>(divisor));
}

inline void erweitere(double& glied, std::int32_t& exponent)
{
    if (glied > bereichsoben) {
        glied *= bereichsunten;
        ++exponent;
    } else if (glied < bereichsunten) {
        glied *= bereichsoben;
        --exponent;
    }
}

// From this exponent on, a term of at most 1e100 is 0 after the scaling. At -4 it need
// not be: up to 1e-300, which only a yield sees (k1 = 70, k2 = 1400 at n = 0).
constexpr std::int32_t nullexponent = -5;

// The true value of the term: one multiplication per factor 1e100, each rounded on
// its own. Once the product is 0 (or infinite) further factors leave it so; they are
// skipped, and so is the whole loop when the product must reach 0, since subnormal
// intermediates are slow on common processors.
inline double skaliere(double glied, std::int32_t exponent, std::int32_t& m)
{
    m = exponent < 0 ? -exponent : exponent;
    if (exponent <= nullexponent && glied <= bereichsoben) {
        return 0.0 * glied;
    }
    double wert = glied;
    if (exponent > 0) {
        for (std::int32_t k = 0; k < exponent && wert != std::numeric_limits<double>::infinity(); ++k) {
            wert *= bereichsoben;
        }
    } else {
        for (std::int32_t k = exponent; k < 0 && wert != 0.0; ++k) {
            wert *= bereichsunten;
        }
    }
    return wert;
}

inline void melden(Nachrichtenverarbeitung hook)
{
    if (hook != nullptr) {
        hook();
    }
}

// The first step after x at which the engine yields.
inline std::int64_t naechstehaltestelle(std::int64_t x)
{
    std::int64_t q = x / schritteproaufruf;
    if (x % schritteproaufruf < 0) {
        --q;
    }
    return (q + 1) * schritteproaufruf;
}

inline std::int64_t zaehlsumme(const Rechenzustand& z)
{
    return std::max<std::int64_t>(z.k1, 0) + std::max<std::int64_t>(z.k2, 0);
}

inline bool endet(double gliedwert, std::int64_t zaehlsumme, std::int32_t n)
{
    return (gliedwert < abbruchschwelle && zaehlsumme < n) || vorzeitig(n);
}

// The k2 phase (divisor: its own step) and the k1 phase (divisor: nenner).
// Between two yields the fields live in registers; they are written back before
// every yield and read afresh after it, since a nested run may change them all.
// Without abgeben the run never yields; the stretches between yields stay the same.
template <std::int32_t Rechenzustand::*schrittfeld, std::int32_t Rechenzustand::*anzahlfeld,
          bool mitnenner, bool abgeben>
void vorphase(Rechenzustand& z, Nachrichtenverarbeitung hook)
{
    while (z.*schrittfeld < z.*anzahlfeld) {
        std::int32_t schritt = z.*schrittfeld;
        std::int32_t zaehler = z.zaehler;
        std::int32_t nenner = z.nenner;
        std::int32_t exponent = z.bereichsexponent;
        double glied = z.glied;
        const std::int64_t ende =
            std::min<std::int64_t>(z.*anzahlfeld, naechstehaltestelle(schritt));
        while (schritt < ende) {
            ++schritt;
            ++zaehler;
            if constexpr (mitnenner) {
                ++nenner;
            }
            glied = faktorschritt(glied, zaehler, mitnenner ? nenner : schritt);
            erweitere(glied, exponent);
        }
        z.*schrittfeld = schritt;
        z.zaehler = zaehler;
        z.nenner = nenner;
        z.bereichsexponent = exponent;
        z.glied = glied;
        if (abgeben && schritt % schritteproaufruf == 0) {
            melden(hook);
        }
    }
}

template <bool abgeben>
void reihenphase(Rechenzustand& z, Nachrichtenverarbeitung hook)
{
    for (;;) {
        std::int32_t n = z.n;
        std::int32_t zaehler = z.zaehler;
        std::int32_t nenner = z.nenner;
        std::int32_t exponent = z.bereichsexponent;
        std::int32_t m = z.m;
        double glied = z.glied;
        double summe = z.summe;
        const std::int64_t grenze = zaehlsumme(z);
        bool fertig = false;
        for (;;) {
            ++n;
            if (n > 0) {
                ++zaehler;
                ++nenner;
                glied = faktorschritt(glied, zaehler, nenner);
                erweitere(glied, exponent);
            }
            const double gliedwert = skaliere(glied, exponent, m);
            summe += gliedwert;
            if (n % schritteproaufruf == 0) {
                z.gliedwert = gliedwert;
                break;  // the stop test of this step comes after the yield
            }
            if (endet(gliedwert, grenze, n)) {
                z.gliedwert = gliedwert;
                fertig = true;
                break;
            }
        }
        z.n = n;
        z.zaehler = zaehler;
        z.nenner = nenner;
        z.bereichsexponent = exponent;
        z.m = m;
        z.glied = glied;
        z.summe = summe;
        if (fertig) {
            return;
        }
        if constexpr (abgeben) {
            melden(hook);
        }
        if (endet(z.gliedwert, zaehlsumme(z), z.n)) {
            return;
        }
    }
}

}  // namespace

void bereichserweiterung(Rechenzustand& z)
{
    erweitere(z.glied, z.bereichsexponent);
}

namespace {

// One run, R1 to R4 of docs/reihe.md; without abgeben it never yields.
template <bool abgeben>
void lauf(Rechenzustand& z, Nachrichtenverarbeitung hook)
{
    z.summe = 0.0;
    z.glied = 0.25;
    z.i = 0;
    z.j = 0;
    z.n = -1;
    z.zaehler = 1;
    z.nenner = 1;
    z.bereichsexponent = 0;
    vorphase<&Rechenzustand::j, &Rechenzustand::k2, false, abgeben>(z, hook);
    vorphase<&Rechenzustand::i, &Rechenzustand::k1, true, abgeben>(z, hook);
    reihenphase<abgeben>(z, hook);
}

}  // namespace

void rechnen(Rechenzustand& z, Nachrichtenverarbeitung hook)
{
    lauf<true>(z, hook);
}

void rechnen(Rechenzustand& z)
{
    lauf<false>(z, nullptr);
}

}  // namespace plenvokat
