// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The series in lanes. Every lane does the IEEE operations of rechnen(z) in the same
// order, so only the scheduling differs. Highway compiles this file once per
// instruction set and picks one at run time; the page has only WebAssembly's SIMD128.

// Sizeless vectors (SVE, RVV) cannot be kept in arrays; those processors use NEON or
// the emulated lanes.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV)
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "stapel.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>
#if HWY_ARCH_WASM
#include <wasm_simd128.h>
#endif

#include "rechenzustand.h"
#include "stapel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#ifndef PLENVOKAT_STAPEL_EINZELN
#define PLENVOKAT_STAPEL_EINZELN
namespace plenvokat {
namespace {

// One row after the other, each by rechnen.
[[maybe_unused]] void einzelnrechnen(const Zaehlpaar* paare, Reihenergebnis* ergebnisse, std::size_t anzahl)
{
    for (std::size_t i = 0; i < anzahl; ++i) {
        Rechenzustand z;
        z.k1 = paare[i].k1;
        z.k2 = paare[i].k2;
        rechnen(z);
        ergebnisse[i] = {z.summe, z.n};
    }
}

}  // namespace
}  // namespace plenvokat
#endif

HWY_BEFORE_NAMESPACE();
namespace plenvokat::HWY_NAMESPACE {
#if HWY_HAVE_FLOAT64
namespace hn = hwy::HWY_NAMESPACE;
#define PLENVOKAT_DOPPELBAHNEN 1
#elif HWY_TARGET == HWY_WASM
// Highway 1.0 has no double lanes in WebAssembly, which has them (f64x2): the few
// operations used here, by Highway's names, on wasm_simd128.h. Each is one IEEE
// operation per lane, as natively.
namespace hn {
struct Zweier {};
template <class T>
using ScalableTag = Zweier;
struct Doppel {
    v128_t raw;
};
struct Maske {
    v128_t raw;
};
template <class D>
using Vec = Doppel;
template <class D>
using Mask = Maske;
constexpr std::size_t MaxLanes(Zweier /*d*/) { return 2; }
inline Doppel Set(Zweier /*d*/, double x) { return {wasm_f64x2_splat(x)}; }
inline Doppel Zero(Zweier /*d*/) { return {wasm_f64x2_splat(0.0)}; }
inline Doppel Add(Doppel a, Doppel b) { return {wasm_f64x2_add(a.raw, b.raw)}; }
inline Doppel Sub(Doppel a, Doppel b) { return {wasm_f64x2_sub(a.raw, b.raw)}; }
inline Doppel Mul(Doppel a, Doppel b) { return {wasm_f64x2_mul(a.raw, b.raw)}; }
inline Doppel Div(Doppel a, Doppel b) { return {wasm_f64x2_div(a.raw, b.raw)}; }
inline Maske Eq(Doppel a, Doppel b) { return {wasm_f64x2_eq(a.raw, b.raw)}; }
inline Maske Lt(Doppel a, Doppel b) { return {wasm_f64x2_lt(a.raw, b.raw)}; }
inline Maske Gt(Doppel a, Doppel b) { return {wasm_f64x2_gt(a.raw, b.raw)}; }
inline Maske Le(Doppel a, Doppel b) { return {wasm_f64x2_le(a.raw, b.raw)}; }
inline Maske Ge(Doppel a, Doppel b) { return {wasm_f64x2_ge(a.raw, b.raw)}; }
inline Maske And(Maske a, Maske b) { return {wasm_v128_and(a.raw, b.raw)}; }
inline Maske Or(Maske a, Maske b) { return {wasm_v128_or(a.raw, b.raw)}; }
inline Doppel IfThenElse(Maske m, Doppel ja, Doppel nein) { return {wasm_v128_bitselect(ja.raw, nein.raw, m.raw)}; }
inline Doppel IfThenElseZero(Maske m, Doppel ja) { return {wasm_v128_and(ja.raw, m.raw)}; }
inline Doppel IfThenZeroElse(Maske m, Doppel nein) { return {wasm_v128_andnot(nein.raw, m.raw)}; }
inline bool AllFalse(Zweier /*d*/, Maske m) { return !wasm_v128_any_true(m.raw); }
inline Doppel Load(Zweier /*d*/, const double* p) { return {wasm_v128_load(p)}; }
inline void Store(Doppel v, Zweier /*d*/, double* p) { wasm_v128_store(p, v.raw); }
inline Doppel VecFromMask(Zweier /*d*/, Maske m) { return {m.raw}; }
}  // namespace hn
#define PLENVOKAT_DOPPELBAHNEN 1
#endif

#ifdef PLENVOKAT_DOPPELBAHNEN

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;
constexpr std::size_t bahnen = hn::MaxLanes(D());

// A lane's state. Every count is a whole double, exact far beyond the counts allowed.
// nn counts the steps: from -(P + 1) up, where P = max(k1,0) + max(k2,0) is the
// number of steps of the k2 and the k1 phase, so that nn is the series index n from
// the series phase on. At nn = 0 (n = 0) no factor is taken.
struct Gruppe {
    V nn, glied, exponent, zaehler, divisor2, summe;
    V grenze;     // P: the stop rule's sum of the counts
    V k1wechsel;  // -max(k1,0): the step at which the divisor restarts from nenner
    M stufe[4];     // from einordnen
    M lebt;
    int tiefe = 0;  // stufe[tiefe] and those after it are empty
};

// Lane contents outside the registers, for refilling.
struct Speicher {
    HWY_ALIGN double nn[bahnen];
    HWY_ALIGN double glied[bahnen];
    HWY_ALIGN double exponent[bahnen];
    HWY_ALIGN double zaehler[bahnen];
    HWY_ALIGN double divisor2[bahnen];
    HWY_ALIGN double summe[bahnen];
    HWY_ALIGN double grenze[bahnen];
    HWY_ALIGN double k1wechsel[bahnen];
    HWY_ALIGN double ende[bahnen];
};

// skaliere: in the series phase the exponent is never positive (every term is below
// 1/4) and glied never above 1e100, so at most four factors 1e-100, each rounded on its
// own, or the zero shortcut from nullexponent (-5) on. This holds until the next range
// extension or the next lane at n = 0: the lanes of stufe[k] take a factor 1e-100 once
// more, those of lebt keep their term, the rest (the prephases too) give 0.
HWY_INLINE void einordnen(Gruppe& g)
{
    const D d;
    const V null = hn::Zero(d);
    // From nullexponent (-5) on the term is 0 at once, without subnormal products.
    g.lebt = hn::And(hn::Ge(g.nn, null), hn::Gt(g.exponent, hn::Set(d, -5.0)));
    g.stufe[0] = hn::And(g.lebt, hn::Le(g.exponent, hn::Set(d, -1.0)));
    g.stufe[1] = hn::And(g.lebt, hn::Le(g.exponent, hn::Set(d, -2.0)));
    g.stufe[2] = hn::And(g.lebt, hn::Le(g.exponent, hn::Set(d, -3.0)));
    g.stufe[3] = hn::And(g.lebt, hn::Le(g.exponent, hn::Set(d, -4.0)));
    g.tiefe = !hn::AllFalse(d, g.stufe[3])   ? 4
              : !hn::AllFalse(d, g.stufe[2]) ? 3
              : !hn::AllFalse(d, g.stufe[1]) ? 2
              : !hn::AllFalse(d, g.stufe[0]) ? 1
                                             : 0;
}

// cppcheck-suppress constParameter ; Store writes through s
HWY_INLINE void ablegen(const Gruppe& g, Speicher& s)
{
    const D d;
    hn::Store(g.nn, d, s.nn);
    hn::Store(g.glied, d, s.glied);
    hn::Store(g.exponent, d, s.exponent);
    hn::Store(g.zaehler, d, s.zaehler);
    hn::Store(g.divisor2, d, s.divisor2);
    hn::Store(g.summe, d, s.summe);
    hn::Store(g.grenze, d, s.grenze);
    hn::Store(g.k1wechsel, d, s.k1wechsel);
}

HWY_INLINE void holen(Gruppe& g, const Speicher& s)
{
    const D d;
    g.nn = hn::Load(d, s.nn);
    g.glied = hn::Load(d, s.glied);
    g.exponent = hn::Load(d, s.exponent);
    g.zaehler = hn::Load(d, s.zaehler);
    g.divisor2 = hn::Load(d, s.divisor2);
    g.summe = hn::Load(d, s.summe);
    g.grenze = hn::Load(d, s.grenze);
    g.k1wechsel = hn::Load(d, s.k1wechsel);
    einordnen(g);
}

// The start state of R1 for one pair. Negative counts run their phase zero times.
inline void belegen(Speicher& s, std::size_t b, Zaehlpaar p)
{
    const double k1 = p.k1 > 0 ? p.k1 : 0;
    const double k2 = p.k2 > 0 ? p.k2 : 0;
    s.nn[b] = -(k1 + k2 + 1.0);
    s.glied[b] = 0.25;
    s.exponent[b] = 0.0;
    s.zaehler[b] = 1.0;
    s.divisor2[b] = 0.0;  // 2 * j in the k2 phase
    s.summe[b] = 0.0;
    s.grenze[b] = k1 + k2;
    s.k1wechsel[b] = -k1;
}

// A lane without a row: its steps never end it, and its term stays a normal double.
inline void leeren(Speicher& s, std::size_t b)
{
    s.nn[b] = -std::numeric_limits<double>::infinity();
    s.glied[b] = 0.25;
    s.exponent[b] = 0.0;
    s.zaehler[b] = 1.0;
    s.divisor2[b] = 2.0;
    s.summe[b] = 0.0;
    s.grenze[b] = 0.0;
    s.k1wechsel[b] = 1.0;
}

// The true value of the term. Lanes that need no factor multiply 1, so that no lane
// computes a subnormal in vain (slow on many processors).
HWY_INLINE V wertvon(const Gruppe& g)
{
    const D d;
    const V eins = hn::Set(d, 1.0);
    const V unten = hn::Set(d, bereichsunten);
    V wert = g.glied;
    // Constant indices only: a member indexed at run time keeps the group in memory.
    if (g.tiefe > 0) {
        wert = hn::IfThenElse(g.stufe[0], hn::Mul(hn::IfThenElse(g.stufe[0], wert, eins), unten), wert);
        if (g.tiefe > 1) {
            wert = hn::IfThenElse(g.stufe[1], hn::Mul(hn::IfThenElse(g.stufe[1], wert, eins), unten), wert);
            if (g.tiefe > 2) {
                wert = hn::IfThenElse(g.stufe[2], hn::Mul(hn::IfThenElse(g.stufe[2], wert, eins), unten), wert);
                if (g.tiefe > 3) {
                    wert = hn::IfThenElse(g.stufe[3], hn::Mul(hn::IfThenElse(g.stufe[3], wert, eins), unten), wert);
                }
            }
        }
    }
    return hn::IfThenElseZero(g.lebt, wert);
}

HWY_INLINE M endet(const Gruppe& g, V wert)
{
    const D d;
    // The prephases have nn < 0 <= grenze, so they never stop.
    return hn::Or(hn::And(hn::Lt(wert, hn::Set(d, abbruchschwelle)), hn::Lt(g.grenze, g.nn)),
                  hn::Gt(g.nn, hn::Set(d, static_cast<double>(reihengrenze))));
}

// One step of R2, R3 or R4 in every lane, whatever the lane's phase; returns the lanes
// whose stop rule holds. g.nn is already the step's.
HWY_INLINE M jederschritt(Gruppe& g)
{
    const D d;
    const V eins = hn::Set(d, 1.0);
    const V null = hn::Zero(d);
    const V oben = hn::Set(d, bereichsoben);
    const V unten = hn::Set(d, bereichsunten);

    const M ohnefaktor = hn::Eq(g.nn, null);
    // From the k1 phase on the divisor is nenner, which starts at 2.
    g.divisor2 = hn::IfThenElse(hn::Eq(g.nn, g.k1wechsel), hn::Set(d, 2.0), g.divisor2);
    const V zuwachs = hn::IfThenZeroElse(ohnefaktor, eins);
    g.zaehler = hn::Add(g.zaehler, zuwachs);
    g.divisor2 = hn::Add(hn::Add(g.divisor2, zuwachs), zuwachs);

    // (zaehler * glied) / (2 * divisor); at n = 0 (1 * glied) / 1, which is glied, and
    // glied is always within the range then, so the extension leaves it too.
    const V faktor = hn::IfThenElse(ohnefaktor, eins, g.zaehler);
    const V teiler = hn::IfThenElse(ohnefaktor, eins, g.divisor2);
    const V q = hn::Div(hn::Mul(faktor, g.glied), teiler);
    const M drueber = hn::Gt(q, oben);
    const M drunter = hn::Lt(q, unten);
    g.glied = hn::IfThenElse(drueber, hn::Mul(q, unten), hn::IfThenElse(drunter, hn::Mul(q, oben), q));
    g.exponent = hn::IfThenElse(drueber, hn::Add(g.exponent, eins),
                                hn::IfThenElse(drunter, hn::Sub(g.exponent, eins), g.exponent));

    einordnen(g);
    const V wert = wertvon(g);
    g.summe = hn::Add(g.summe, wert);
    return endet(g, wert);
}

// The same step when no lane is at n = 0: every lane takes its factor, and the range
// extension and the scaling are needed seldom.
HWY_INLINE M schritt(Gruppe& g)
{
    const D d;
    const V eins = hn::Set(d, 1.0);
    const V zwei = hn::Set(d, 2.0);
    const V null = hn::Zero(d);
    const V oben = hn::Set(d, bereichsoben);
    const V unten = hn::Set(d, bereichsunten);

    g.nn = hn::Add(g.nn, eins);
    if (HWY_UNLIKELY(!hn::AllFalse(d, hn::Eq(g.nn, null)))) {
        return jederschritt(g);
    }
    g.divisor2 = hn::IfThenElse(hn::Eq(g.nn, g.k1wechsel), zwei, g.divisor2);
    g.zaehler = hn::Add(g.zaehler, eins);
    g.divisor2 = hn::Add(g.divisor2, zwei);
    const V q = hn::Div(hn::Mul(g.zaehler, g.glied), g.divisor2);
    const M drueber = hn::Gt(q, oben);
    const M drunter = hn::Lt(q, unten);
    if (HWY_UNLIKELY(!hn::AllFalse(d, hn::Or(drueber, drunter)))) {
        g.glied = hn::IfThenElse(drueber, hn::Mul(q, unten), hn::IfThenElse(drunter, hn::Mul(q, oben), q));
        g.exponent = hn::IfThenElse(drueber, hn::Add(g.exponent, eins),
                                    hn::IfThenElse(drunter, hn::Sub(g.exponent, eins), g.exponent));
        einordnen(g);
    } else {
        g.glied = q;
    }
    const V wert = wertvon(g);
    g.summe = hn::Add(g.summe, wert);
    return endet(g, wert);
}

// Counts beyond the table's are left to rechnen itself.
inline bool inbahnen(Zaehlpaar p)
{
    return p.k1 <= hoechstanzahl && p.k2 <= hoechstanzahl;
}

// Puts the next pair that the lanes take into lane b of s, or empties it.
inline void nachfuellen(Speicher& s, std::size_t b, std::size_t& zeile, const Zaehlpaar* paare,
                        Reihenergebnis* ergebnisse, std::size_t anzahl, std::size_t& naechste,
                        std::size_t& belegt)
{
    while (naechste < anzahl && !inbahnen(paare[naechste])) {
        Rechenzustand z;
        z.k1 = paare[naechste].k1;
        z.k2 = paare[naechste].k2;
        rechnen(z);
        ergebnisse[naechste] = {z.summe, z.n};
        ++naechste;
    }
    if (naechste < anzahl) {
        belegen(s, b, paare[naechste]);
        zeile = naechste;
        ++naechste;
        ++belegt;
    } else {
        leeren(s, b);
    }
}

// The rows in the lanes of one group: where each lane's result goes.
struct Bahnbelegung {
    std::size_t zeile[bahnen];
};

struct Auftrag {
    const Zaehlpaar* paare = nullptr;
    Reihenergebnis* ergebnisse = nullptr;
    std::size_t anzahl = 0;
    std::size_t naechste = 0;
    std::size_t belegt = 0;  // lanes holding a row
};

HWY_NOINLINE void anfangen(Speicher& s, Bahnbelegung& b, Auftrag& a)
{
    for (std::size_t bahn = 0; bahn < bahnen; ++bahn) {
        nachfuellen(s, bahn, b.zeile[bahn], a.paare, a.ergebnisse, a.anzahl, a.naechste, a.belegt);
    }
}

// Hands out the results of the lanes that ended and puts the next rows there.
HWY_NOINLINE void wechseln(Speicher& s, Bahnbelegung& b, Auftrag& a)
{
    for (std::size_t bahn = 0; bahn < bahnen; ++bahn) {
        std::uint64_t bits = 0;  // all ones where the lane ended
        std::memcpy(&bits, &s.ende[bahn], sizeof bits);
        if (bits == 0) {
            continue;
        }
        a.ergebnisse[b.zeile[bahn]] = {s.summe[bahn], static_cast<std::int32_t>(s.nn[bahn])};
        --a.belegt;
        nachfuellen(s, bahn, b.zeile[bahn], a.paare, a.ergebnisse, a.anzahl, a.naechste, a.belegt);
    }
}

// Two groups side by side, each a variable of its own: in an array, clang keeps them
// in memory.
HWY_INLINE void paarweise(Auftrag& a)
{
    const D d;
    Gruppe g0;
    Gruppe g1;
    Bahnbelegung b0{};
    Bahnbelegung b1{};
    Speicher s{};
    anfangen(s, b0, a);
    holen(g0, s);
    anfangen(s, b1, a);
    holen(g1, s);
    while (a.belegt > 0) {
        const M ende0 = schritt(g0);
        const M ende1 = schritt(g1);
        if (HWY_LIKELY(hn::AllFalse(d, hn::Or(ende0, ende1)))) {
            continue;
        }
        if (!hn::AllFalse(d, ende0)) {
            ablegen(g0, s);
            hn::Store(hn::VecFromMask(d, ende0), d, s.ende);
            wechseln(s, b0, a);
            holen(g0, s);
        }
        if (!hn::AllFalse(d, ende1)) {
            ablegen(g1, s);
            hn::Store(hn::VecFromMask(d, ende1), d, s.ende);
            wechseln(s, b1, a);
            holen(g1, s);
        }
    }
}

void stapeln(const Zaehlpaar* paare, Reihenergebnis* ergebnisse, std::size_t anzahl)
{
    Auftrag a{paare, ergebnisse, anzahl};
    paarweise(a);
}

#else

// Without double lanes (32-bit ARM's NEON) one row after the other.
void stapeln(const Zaehlpaar* paare, Reihenergebnis* ergebnisse, std::size_t anzahl)
{
    einzelnrechnen(paare, ergebnisse, anzahl);
}

#endif  // PLENVOKAT_DOPPELBAHNEN
#undef PLENVOKAT_DOPPELBAHNEN

const char* zielname()
{
    return hwy::TargetName(HWY_TARGET);
}

}  // namespace plenvokat::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <algorithm>
#include <cassert>

namespace plenvokat {

HWY_EXPORT(stapeln);
HWY_EXPORT(zielname);

namespace {

// A row's steps, about: its two phases and its series.
std::uint64_t schritte(const Zaehlpaar& p)
{
    return 2 * (static_cast<std::uint64_t>(std::max(p.k1, 0)) + static_cast<std::uint64_t>(std::max(p.k2, 0))) + 100;
}

// A row with more than a quarter of all the steps would run mostly alone in its lanes,
// where a step costs some three of one row's: such rows run one at a time, the others in
// lanes between them (at most three such rows, so at most four calls).
template <class Bahnen>
void aufteilen(const Zaehlpaar* paare, Reihenergebnis* ergebnisse, std::size_t anzahl, const Bahnen& bahnen)
{
    std::uint64_t alle = 0;
    for (std::size_t i = 0; i < anzahl; ++i) {
        alle += schritte(paare[i]);
    }
    std::size_t anfang = 0;
    for (std::size_t i = 0; i < anzahl; ++i) {
        if (4 * schritte(paare[i]) > alle) {
            bahnen(paare + anfang, ergebnisse + anfang, i - anfang);
            einzelnrechnen(paare + i, ergebnisse + i, 1);
            anfang = i + 1;
        }
    }
    bahnen(paare + anfang, ergebnisse + anfang, anzahl - anfang);
}

}  // namespace

// With a single target (the page) there is nothing to choose, and no Highway library.
// The lanes are the default: in chromium's worker and under node 20 they compute
// 1.4-1.6 x the rows of one row at a time (bench/runs/2027-01-04-seite-tempo.md). One
// row at a time is the other choice, for the tests.
#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0

namespace {

constexpr std::int64_t einzelnziel = HWY_SCALAR;  // the name of one row at a time
std::int64_t gewaehlt = HWY_STATIC_TARGET;

}  // namespace

void stapelrechnen(std::span<const Zaehlpaar> paare, std::span<Reihenergebnis> ergebnisse)
{
    assert(paare.size() == ergebnisse.size());
    const std::size_t anzahl = std::min(paare.size(), ergebnisse.size());
    if (gewaehlt == HWY_STATIC_TARGET) {
        aufteilen(paare.data(), ergebnisse.data(), anzahl, [](const Zaehlpaar* p, Reihenergebnis* e, std::size_t n) {
            if (n > 0) {
                HWY_STATIC_DISPATCH(stapeln)(p, e, n);
            }
        });
        return;
    }
    einzelnrechnen(paare.data(), ergebnisse.data(), anzahl);
}

std::vector<std::int64_t> stapelziele()
{
    return {einzelnziel, HWY_STATIC_TARGET};
}

void stapelzielsetzen(std::int64_t ziel)
{
    gewaehlt = ziel == einzelnziel ? einzelnziel : HWY_STATIC_TARGET;  // 0: the best, the lanes
}

std::string_view stapelzielname()
{
    return gewaehlt == HWY_STATIC_TARGET ? std::string_view(HWY_STATIC_DISPATCH(zielname)()) : "einzeln";
}

#else

namespace {

// One row at a time natively too, as the baseline the benchmarks compare the lanes with;
// by a number that is no target's bit.
constexpr std::int64_t einzelnziel = -1;
bool einzelnweise = false;

}  // namespace

void stapelrechnen(std::span<const Zaehlpaar> paare, std::span<Reihenergebnis> ergebnisse)
{
    assert(paare.size() == ergebnisse.size());
    // Never beyond either span, even when a caller breaks the rule.
    const std::size_t anzahl = std::min(paare.size(), ergebnisse.size());
    if (einzelnweise) {
        einzelnrechnen(paare.data(), ergebnisse.data(), anzahl);
        return;
    }
    aufteilen(paare.data(), ergebnisse.data(), anzahl, [](const Zaehlpaar* p, Reihenergebnis* e, std::size_t n) {
        if (n > 0) {
            HWY_DYNAMIC_DISPATCH(stapeln)(p, e, n);
        }
    });
}

std::vector<std::int64_t> stapelziele()
{
    std::vector<std::int64_t> ziele = hwy::SupportedAndGeneratedTargets();
    ziele.push_back(einzelnziel);
    return ziele;
}

void stapelzielsetzen(std::int64_t ziel)
{
    einzelnweise = ziel == einzelnziel;
    hwy::SetSupportedTargetsForTest(einzelnweise ? 0 : ziel);
}

std::string_view stapelzielname()
{
    return einzelnweise ? std::string_view("einzeln") : std::string_view(HWY_DYNAMIC_DISPATCH(zielname)());
}

#endif

}  // namespace plenvokat

#endif  // HWY_ONCE
