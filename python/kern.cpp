// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The extension behind the Python package plenvokat: the command line's computations
// on arrays. Python hands over contiguous arrays through the buffer protocol and
// receives the results in arrays it made, so that no numpy header is needed here;
// everything between reading the inputs and writing the results runs without the GIL,
// long arrays on several threads.

#include "ergebnis.h"
#include "nachweis.h"
#include "planung.h"
#include "rechenzustand.h"
#include "stapel.h"
#include "statistik.h"
#include "zahlentext.h"
#include "zeile.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace py = pybind11;

namespace {

using namespace plenvokat;

// Each array function here takes the same path. Settings are checked and buffers requested while
// the GIL is held, then a Paarleser turns the inputs into a Paare, and verteilt hands out row
// ranges whose results go straight into the caller's arrays. Faulty rows are found while reading,
// before any result is written; rows with a NaN are only marked, and come out as this NaN, or as
// None in a text column. Tables add a step: reihenrechnen computes the series of a stretch of rows
// before the rows are evaluated one by one. planen works on single numbers and returns a dict
// instead.
constexpr double keinwert = std::numeric_limits<double>::quiet_NaN();

// One input array as Python passed it: int64 or float64, contiguous, of the common length.
struct Eingabe {
    // Borrowed from the buffer_info, which has to outlive this view.
    const void* daten = nullptr;
    bool ganz = false;  // int64 rather than float64
};

// Checks element type, item size and length, and names the array in the error. Strides are not
// looked at: the readers index daten as one contiguous run, so contiguity is the caller's part of
// the contract.
Eingabe eingabe(const py::buffer_info& info, std::size_t n, const char* name)
{
    // The same 64-bit integer is exported as "l" on some platforms and as "q" on others, so both
    // letters count. Where "l" means a 4-byte integer, the item size test below turns the array
    // away.
    const bool ganz = info.format == py::format_descriptor<std::int64_t>::format() || info.format == "l" ||
                      info.format == "q";
    const bool gleitend = info.format == py::format_descriptor<double>::format();
    if ((!ganz && !gleitend) || info.itemsize != 8 || static_cast<std::size_t>(info.size) != n) {
        throw std::invalid_argument(std::string(name) + ": expected a flat array of int64 or float64");
    }
    return {info.ptr, ganz};
}

// The value's text in a message: whole numbers with all their digits, others shortest.
std::string zahlfuermeldung(double v)
{
    // The largest double has 309 digits in fixed notation, so 400 characters hold every result and
    // the error code of to_chars needs no look.
    std::array<char, 400> puffer{};
    // Without the fixed format a whole number could come out in exponent form: 1000000.0 would
    // read "1e+06" instead of "1000000". Infinity and NaN are not finite and take the shortest
    // form, "inf" or "nan".
    const bool ganzzahlig = std::isfinite(v) && v == std::trunc(v);
    const auto ende = ganzzahlig ? std::to_chars(puffer.data(), puffer.data() + puffer.size(), v, std::chars_format::fixed)
                                 : std::to_chars(puffer.data(), puffer.data() + puffer.size(), v);
    return {puffer.data(), ende.ptr};
}

// A row's fault, raised as ValueError with the command line's reason; in an array,
// after the row's index.
[[noreturn]] void zeilenfehler(std::size_t i, std::size_t n, const std::string& grund)
{
    // A single value gets the bare reason; row 1 of 3 gets "index 1: " in front. This is thrown
    // while the GIL is released, which works because py::value_error is a plain C++ exception
    // carrying text; pybind11 raises the Python error from it once the GIL is held again.
    throw py::value_error(n > 1 || i > 0 ? "index " + std::to_string(i) + ": " + grund : grund);
}

// The pairs of a call, checked by the command line's rules. A row with a NaN anywhere
// is left out and gives NaN.
struct Paare {
    std::size_t n = 0;
    std::vector<std::int32_t> k1;
    std::vector<std::int32_t> k2;
    // Filled together with t2 or not at all, so testing t1 alone decides for both.
    std::vector<double> t1;  // empty: no times
    std::vector<double> t2;
    // 1 where any of the arrays read had a NaN. The other vectors then hold a harmless filler, 0
    // for a count and 1.0 for a time, so this flag has to be tested before a row's numbers are
    // used.
    std::vector<std::uint8_t> fehlt;

    statistik::Messung messung(std::size_t i) const
    {
        // Without times the two trailing members are left to Messung's own initialisation rather
        // than set here.
        return t1.empty() ? statistik::Messung{k1[i], k2[i]} : statistik::Messung{k1[i], k2[i], t1[i], t2[i]};
    }
    rechner::Zeile zeile(std::size_t i) const
    {
        rechner::Zeile z{k1[i], k2[i], std::nullopt};
        if (!t1.empty()) {
            z.zeiten = rechner::Zeiten{t1[i], t2[i]};
        }
        return z;
    }
};

// Reads one count array into 32-bit integers. Good values take a short path without any text; only
// a value failing that test is written out and passed to zaehlwertlesen, which supplies the
// command line's wording in grund. The two count arrays share fehlt, so a flag is only ever set
// here, not cleared.
void zaehlungenlesen(const Eingabe& e, std::size_t n, const char* name, std::vector<std::int32_t>& aus,
                     std::vector<std::uint8_t>& fehlt)
{
    aus.resize(n);
    std::string grund;
    for (std::size_t i = 0; i < n; ++i) {
        if (e.ganz) {
            const std::int64_t v = static_cast<const std::int64_t*>(e.daten)[i];
            // The range is tested on the 64-bit value, before the cast to 32 bits could cut it.
            if (v >= 0 && v <= rechner::hoechstzaehlwert) {
                aus[i] = static_cast<std::int32_t>(v);
                continue;
            }
            const auto wert = rechner::zaehlwertlesen(std::to_string(v), name, grund);
            aus[i] = wert.value_or(0);
        } else {
            const double v = static_cast<const double*>(e.daten)[i];
            if (std::isnan(v)) {
                fehlt[i] = 1;
                aus[i] = 0;
                continue;
            }
            // The range test comes before the cast because converting a double outside the
            // target's range is undefined. 3.0 passes, -0.0 passes as 0, 2.5 fails the trunc
            // comparison and infinity fails the upper bound.
            if (v >= 0.0 && v <= rechner::hoechstzaehlwert && v == std::trunc(v)) {
                aus[i] = static_cast<std::int32_t>(v);
                continue;
            }
            const auto wert = rechner::zaehlwertlesen(zahlfuermeldung(v), name, grund);
            aus[i] = wert.value_or(0);
        }
        // grund decides, not the missing value: if zaehlwertlesen accepts the text, the reason
        // stays empty, its value is kept and the loop goes on.
        if (!grund.empty()) {
            zeilenfehler(i, n, grund);
        }
    }
}

// The counterpart for times, which may be fractional but must be finite and above 0. Integer
// arrays are converted to double first, so whole numbers beyond 2^53 may be rounded.
void zeitenlesen(const Eingabe& e, std::size_t n, const char* name, std::vector<double>& aus,
                 std::vector<std::uint8_t>& fehlt)
{
    aus.resize(n);
    std::string grund;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = e.ganz ? static_cast<double>(static_cast<const std::int64_t*>(e.daten)[i])
                                : static_cast<const double*>(e.daten)[i];
        if (std::isnan(v)) {
            fehlt[i] = 1;
            aus[i] = 1.0;
            continue;
        }
        if (!std::isfinite(v) || v <= 0.0) {
            // Called for the message alone: the value is already known to be unusable, so the
            // result is dropped and the next line throws in any case.
            rechner::zeitlesen(zahlfuermeldung(v), name, grund);
            zeilenfehler(i, n, grund);
        }
        aus[i] = v;
    }
}

// Requests the buffers while the GIL is held; reads them, once released, into Paare.
class Paarleser {
public:
    // Requesting a buffer calls into Python, so construction needs the GIL. The buffer_info
    // members then keep the exporters' memory in place while lesen runs without it.
    Paarleser(const py::buffer& k1, const py::buffer& k2, const std::optional<py::buffer>& t1,
              const std::optional<py::buffer>& t2)
        : k1_(k1.request()), k2_(k2.request())
    {
        // Times come as a pair: Paare and the row functions test t1 only and then read t2 as well.
        if (t1.has_value() != t2.has_value()) {
            throw py::value_error(t1 ? "t1 is given, but t2 is not: give both times or neither"
                                     : "t2 is given, but t1 is not: give both times or neither");
        }
        if (t1) {
            t1_ = t1->request();
            t2_ = t2->request();
        }
    }

    // Without the GIL. Error: ValueError with the reason.
    Paare lesen() const
    {
        Paare p;
        // k1 sets the common length, and each other array is measured against it. The arrays are
        // read one after the other, so a fault in row 9 of k1 is reported before one in row 0 of
        // k2.
        p.n = static_cast<std::size_t>(k1_.size);
        p.fehlt.assign(p.n, 0);
        zaehlungenlesen(eingabe(k1_, p.n, "k1"), p.n, "k1", p.k1, p.fehlt);
        zaehlungenlesen(eingabe(k2_, p.n, "k2"), p.n, "k2", p.k2, p.fehlt);
        if (t1_) {
            zeitenlesen(eingabe(*t1_, p.n, "t1"), p.n, "t1", p.t1, p.fehlt);
            zeitenlesen(eingabe(*t2_, p.n, "t2"), p.n, "t2", p.t2, p.fehlt);
        }
        return p;
    }

private:
    py::buffer_info k1_;
    py::buffer_info k2_;
    std::optional<py::buffer_info> t1_;
    std::optional<py::buffer_info> t2_;
};

// A float64 result array of n elements, written without the GIL.
double* ausgabe(const py::buffer_info& info, std::size_t n)
{
    // info.size counts elements, not bytes. A wrong length has to stop here, since the workers
    // write by row index without a further bounds check.
    if (info.format != py::format_descriptor<double>::format() || static_cast<std::size_t>(info.size) != n ||
        info.readonly) {
        throw std::invalid_argument("result: expected a writable flat float64 array");
    }
    return static_cast<double*>(info.ptr);
}

// Result arrays: their buffers while the GIL is held, their memory once it is released.
std::vector<py::buffer_info> anfragen(const std::vector<py::buffer>& aus)
{
    std::vector<py::buffer_info> infos(aus.size());
    // true asks for a writable buffer, so a read-only array already raises here, while the GIL is
    // held.
    std::transform(aus.begin(), aus.end(), infos.begin(), [](const py::buffer& b) { return b.request(true); });
    return infos;
}

// The second half of anfragen: it only compares fields and copies pointers, touches no Python
// object, and can therefore run after the GIL is released, when the row count has been read.
std::vector<double*> ausgaben(const std::vector<py::buffer_info>& infos, std::size_t n)
{
    std::vector<double*> w(infos.size());
    std::transform(infos.begin(), infos.end(), w.begin(), [n](const py::buffer_info& info) { return ausgabe(info, n); });
    return w;
}

// Runs arbeit(von, bis) over [0, n) in blocks on up to kerne threads, the calling one
// among them. Blocks are handed out one by one: a row of large counts, whose series
// runs long, holds up only its own block. The first exception ends the others after
// their current block and is thrown here.
template <class Arbeit>
void verteilt(std::size_t n, unsigned kerne, const Arbeit& arbeit)
{
    // Aims at about 16 blocks a thread, within 16 to 1024 rows. 100000 rows on 8 threads give
    // 100000 / 128 = 781 rows a block and 129 blocks, the last with 32 rows; 100 rows on 4 threads
    // give 1, raised to 16, and 7 blocks, the last with 4.
    const std::size_t block = std::clamp<std::size_t>(n / (std::size_t{kerne} * 16), 16, 1024);
    const std::size_t bloecke = (n + block - 1) / block;
    const std::size_t faeden = std::min<std::size_t>(std::max(1U, kerne), bloecke);
    // One thread or one block needs no machinery: arbeit gets the whole range at once, which may
    // be far longer than 1024 rows. An empty array has no blocks and leads to one call over [0,
    // 0), so arbeit must accept an empty range.
    if (faeden <= 1) {
        arbeit(std::size_t{0}, n);
        return;
    }
    // Taking a number and advancing the counter is one atomic step, so no block goes to two
    // threads. Workers therefore write disjoint rows and need no lock for the results.
    std::atomic<std::size_t> naechster{0};
    std::atomic<bool> abbruch{false};
    std::exception_ptr fehler;
    std::mutex fehlersperre;
    // An exception leaving a std::thread's function would end the process, so everything is caught
    // inside and carried over in fehler.
    auto faden = [&]() {
        try {
            // Each thread stops at the first number past the end, so the counter finishes above
            // bloecke; that does no harm. abbruch is looked at between blocks only.
            for (std::size_t b = naechster++; b < bloecke && !abbruch; b = naechster++) {
                arbeit(b * block, std::min(n, (b + 1) * block));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> sperre(fehlersperre);
            // Keeps the exception that came first in time, which need not belong to the lowest
            // row.
            if (!fehler) {
                fehler = std::current_exception();
            }
            abbruch = true;
        }
    };
    std::vector<std::thread> andere;
    andere.reserve(faeden - 1);
    for (std::size_t i = 1; i < faeden; ++i) {
        andere.emplace_back(faden);
    }
    faden();
    // All threads must be joined before this function returns or throws, as they use its locals by
    // reference. Joining also makes their write to fehler visible, so the test below needs no
    // lock.
    for (std::thread& t : andere) {
        t.join();
    }
    if (fehler) {
        std::rethrow_exception(fehler);
    }
}

void wahrscheinlichkeiten(const py::buffer& k1, const py::buffer& k2, const std::optional<py::buffer>& t1,
                          const std::optional<py::buffer>& t2, const py::buffer& p, const py::buffer& q, unsigned kerne)
{
    const Paarleser leser(k1, k2, t1, t2);
    const py::buffer_info pinfo = p.request(true);
    const py::buffer_info qinfo = q.request(true);
    // Has to be declared after leser and the buffer_infos. Locals are destroyed in reverse order,
    // so the GIL is taken back first, also when an exception passes through, and only then are the
    // buffers given up, which needs the GIL. Until then nothing below may touch a Python object.
    const py::gil_scoped_release ohnegil;
    const Paare paare = leser.lesen();
    double* const wp = ausgabe(pinfo, paare.n);
    double* const wq = ausgabe(qinfo, paare.n);
    verteilt(paare.n, kerne, [&](std::size_t von, std::size_t bis) {
        for (std::size_t i = von; i < bis; ++i) {
            if (paare.fehlt[i] != 0) {
                wp[i] = keinwert;
                wq[i] = keinwert;
                continue;
            }
            const statistik::Wahrscheinlichkeiten w = statistik::wahrscheinlichkeiten(paare.messung(i));
            wp[i] = w.wahrscheinlichkeit;
            wq[i] = w.irrtum;
        }
    });
}

// The series of the rows [von, bis), side by side in lanes: reihen[i - von] for row i.
// A missing row gets the series of 0, 0, which is short and not used. With times no
// row has a series, and reihen stays as it is.
void reihenrechnen(const Paare& paare, std::size_t von, std::size_t bis, std::vector<Zaehlpaar>& paar,
                   std::vector<Reihenergebnis>& reihen)
{
    // Both vectors belong to the caller and are reused from stretch to stretch, which saves
    // allocations. reihen is sized even when there are times, because spalten passes reihen[i -
    // anfang] to berechnen for its rows either way.
    paar.resize(bis - von);
    reihen.resize(bis - von);
    if (!paare.t1.empty()) {
        return;
    }
    for (std::size_t i = von; i < bis; ++i) {
        // The filler pair keeps index i - von valid for every row of the stretch, so results need
        // no separate index map.
        paar[i - von] = paare.fehlt[i] != 0 ? Zaehlpaar{} : Zaehlpaar{paare.k1[i], paare.k2[i]};
    }
    stapelrechnen(paar, reihen);
}

// Rows handed to the lanes at a time, as a table's block.
constexpr std::size_t reihenstueck = 1024;

void reihe(const py::buffer& k1, const py::buffer& k2, const py::buffer& r, unsigned kerne)
{
    const Paarleser leser(k1, k2, std::nullopt, std::nullopt);
    const py::buffer_info rinfo = r.request(true);
    const py::gil_scoped_release ohnegil;
    const Paare paare = leser.lesen();
    double* const wr = ausgabe(rinfo, paare.n);
    verteilt(paare.n, kerne, [&](std::size_t von, std::size_t bis) {
        // Local to each call of the lambda, so threads do not share these buffers.
        std::vector<Zaehlpaar> paar;
        std::vector<Reihenergebnis> reihen;
        // On several threads a block has at most 1024 rows and this loop runs once. It matters
        // when verteilt passes the whole array in one call: 2500 rows are then computed as 1024,
        // 1024 and 452, which bounds the memory of paar and reihen.
        for (std::size_t anfang = von; anfang < bis; anfang += reihenstueck) {
            const std::size_t ende = std::min(bis, anfang + reihenstueck);
            reihenrechnen(paare, anfang, ende, paar, reihen);
            for (std::size_t i = anfang; i < ende; ++i) {
                const Reihenergebnis& e = reihen[i - anfang];
                // A series that stopped early has only a partial sum, so it is shown as NaN rather
                // than as a number that looks complete.
                wr[i] = paare.fehlt[i] != 0 || vorzeitig(e.n) ? keinwert : e.summe;
            }
        }
    });
}

// The names are matched exactly, including case; anything else raises ValueError.
statistik::Alternative alternativelesen(const std::string& name)
{
    if (name == "greater") {
        return statistik::Alternative::groesser;
    }
    if (name == "less") {
        return statistik::Alternative::kleiner;
    }
    if (name == "two-sided") {
        return statistik::Alternative::zweiseitig;
    }
    throw py::value_error("alternative needs greater, less or two-sided, not \"" + name + "\"");
}

double stufelesen(double stufe, const char* name)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is rejected
    // too.
    if (!(stufe > 0.0 && stufe < 1.0)) {
        throw py::value_error(std::string(name) + " needs a level above 0 and below 1, such as 0.95, not " +
                              zahlfuermeldung(stufe));
    }
    return stufe;
}

// A level is checked only when its part is switched on; otherwise 0.95 is stored and the argument
// is ignored, so konfidenz = 2 passes with test off. alternative and verhaeltnis are checked in
// either case.
statistik::Vorgaben vorgaben(bool intervall, double glaubwuerdigkeit, bool test, double konfidenz,
                             const std::string& alternative, double verhaeltnis)
{
    statistik::Vorgaben v;
    v.intervall = intervall;
    v.test = test;
    v.glaubwuerdigkeit = intervall ? stufelesen(glaubwuerdigkeit, "intervall") : 0.95;
    v.konfidenz = test ? stufelesen(konfidenz, "konfidenz") : 0.95;
    v.alternative = alternativelesen(alternative);
    if (!(std::isfinite(verhaeltnis) && verhaeltnis > 0.0)) {
        throw py::value_error("verhaeltnis needs a ratio above 0, such as 2, not " + zahlfuermeldung(verhaeltnis));
    }
    v.verhaeltnis = verhaeltnis;
    return v;
}

// statistik::auswerten into nine arrays, in the order of Auswertung's members.
void auswerten(const py::buffer& k1, const py::buffer& k2, const std::optional<py::buffer>& t1,
               const std::optional<py::buffer>& t2, double glaubwuerdigkeit, double konfidenz,
               const std::string& alternative, double verhaeltnis, const std::vector<py::buffer>& aus, unsigned kerne)
{
    // The settings come first, so a wrong one is reported before any buffer is requested or any
    // row read.
    const statistik::Vorgaben v = vorgaben(true, glaubwuerdigkeit, true, konfidenz, alternative, verhaeltnis);
    const Paarleser leser(k1, k2, t1, t2);
    const std::vector<py::buffer_info> infos = anfragen(aus);
    if (infos.size() != 9) {
        throw std::invalid_argument("auswerten: expected nine result arrays");
    }
    const py::gil_scoped_release ohnegil;
    const Paare paare = leser.lesen();
    const std::vector<double*> w = ausgaben(infos, paare.n);
    verteilt(paare.n, kerne, [&](std::size_t von, std::size_t bis) {
        for (std::size_t i = von; i < bis; ++i) {
            // Nine NaN, which stay in place for a left-out row and are replaced as a whole
            // otherwise.
            statistik::Auswertung a{keinwert, keinwert, keinwert, keinwert, keinwert,
                                    keinwert, keinwert, keinwert, keinwert};
            if (paare.fehlt[i] == 0) {
                a = statistik::auswerten(paare.messung(i), v);
            }
            // This order is the contract with the caller: werte[s] goes to the array aus[s].
            // Swapping two entries would swap two result columns without any error.
            const std::array<double, 9> werte{a.wahrscheinlichkeit, a.irrtum,   a.verhaeltnis,
                                              a.verhaeltnis_unten,  a.verhaeltnis_oben, a.p_exakt,
                                              a.p_mitte,            a.konfidenz_unten, a.konfidenz_oben};
            for (std::size_t s = 0; s < werte.size(); ++s) {
                w[s][i] = werte[s];
            }
        }
    });
}

// A number of the limits' settings, by the command line's rule; else its message.
template <class Pruefung>
double vorgabelesen(double wert, const char* name, const char* braucht, const Pruefung& pruefen)
{
    // Finiteness is tested first, so pruefen never sees NaN or infinity and a plain x > 0.0 is
    // enough for a positive number. The value is returned unchanged, which lets callers check and
    // assign in one step.
    if (!std::isfinite(wert) || !pruefen(wert)) {
        throw py::value_error(std::string(name) + " needs " + braucht + ", not " + zahlfuermeldung(wert));
    }
    return wert;
}

bool anteil(double x) { return x > 0.0 && x < 1.0; }
bool positiv(double x) { return x > 0.0; }
bool nichtnegativ(double x) { return x >= 0.0; }

// Shared by nachweis, spalten and planen, so the same wrong setting gives the same message in
// each. The checks run in the order written and the first failure ends them.
statistik::Nachweisvorgaben nachweisvorgaben(double alpha, double beta, double ueberdeckung, double kalibrierung,
                                             double kalibrierung_unsicherheit)
{
    statistik::Nachweisvorgaben v;
    v.alpha = vorgabelesen(alpha, "alpha", "a probability above 0 and below 1, such as 0.05", anteil);
    v.beta = vorgabelesen(beta, "beta", "a probability above 0 and below 1, such as 0.05", anteil);
    v.ueberdeckung = vorgabelesen(ueberdeckung, "ueberdeckung", "a level above 0 and below 1, such as 0.95", anteil);
    v.kalibrierung = vorgabelesen(kalibrierung, "kalibrierung", "a factor above 0, such as 11.11", positiv);
    v.kalibrierung_unsicherheit = vorgabelesen(kalibrierung_unsicherheit, "kalibrierung_unsicherheit",
                                               "a relative uncertainty of 0 or more, such as 0.2", nichtnegativ);
    return v;
}

// The limits' numbers as --nachweis --json writes them, in its order; erkannt as 0 or 1,
// the counts as doubles, NaN where none exists. A value that overflowed stays inf, as
// auswerten keeps an unbounded limit; JSON writes both as null.
constexpr std::size_t nachweiswerte = 14;

// The positions matter twice: nachweis writes entry s to its array s, and zahlwert finds an entry
// by its distance from Wert::nettowert. A new number therefore needs its place here, in Wert and
// in nachweiswerte.
std::array<double, nachweiswerte> nachweisreihe(const statistik::Kennwerte& k, const statistik::Exaktegrenzen& g)
{
    // A negative count means that none exists; 0 is a real count and stays 0.
    const auto zahl = [](std::int64_t n) { return n >= 0 ? static_cast<double>(n) : keinwert; };
    // For these limits infinity becomes NaN as well, unlike the entries that are passed on as they
    // are.
    const auto grenze = [](double x) { return std::isfinite(x) ? x : keinwert; };
    return {k.nettowert,
            k.unsicherheit,
            k.erkennungsgrenze,
            grenze(k.nachweisgrenze),
            k.schaetzwert,
            k.schaetzwert_unsicherheit,
            k.ueberdeckung_unten,
            k.ueberdeckung_oben,
            k.erkannt ? 1.0 : 0.0,
            grenze(g.erkennungsgrenze),
            zahl(g.erkennungszahl),
            grenze(g.testgrenze),
            zahl(g.testzahl),
            grenze(g.nachweisgrenze)};
}

// statistik::kennwerte and exaktegrenzen into fourteen arrays; with nullrate, k2 in t2
// against that known rate, k1 and t1 unused.
void nachweis(const py::buffer& k1, const py::buffer& k2, const std::optional<py::buffer>& t1,
              const std::optional<py::buffer>& t2, double alpha, double beta, double ueberdeckung,
              double kalibrierung, double kalibrierung_unsicherheit, std::optional<double> nullrate,
              const std::vector<py::buffer>& aus, unsigned kerne)
{
    const statistik::Nachweisvorgaben v =
        nachweisvorgaben(alpha, beta, ueberdeckung, kalibrierung, kalibrierung_unsicherheit);
    if (nullrate) {
        // Only the check is wanted here; the value itself is read from nullrate in the loop.
        vorgabelesen(*nullrate, "nullrate", "a known background rate of 0 or more", nichtnegativ);
    }
    const Paarleser leser(k1, k2, t1, t2);
    const std::vector<py::buffer_info> infos = anfragen(aus);
    if (infos.size() != nachweiswerte) {
        throw std::invalid_argument("nachweis: expected fourteen result arrays");
    }
    const py::gil_scoped_release ohnegil;
    const Paare paare = leser.lesen();
    const std::vector<double*> w = ausgaben(infos, paare.n);
    verteilt(paare.n, kerne, [&](std::size_t von, std::size_t bis) {
        for (std::size_t i = von; i < bis; ++i) {
            std::array<double, nachweiswerte> werte{};
            // This test comes before the nullrate branch, so a NaN in k1 or t1 also blanks the row
            // there, although the computation does not use them. k1 still sets the length as well.
            if (paare.fehlt[i] != 0) {
                werte.fill(keinwert);
            } else if (nullrate) {
                // Without times the count k2 is taken over a time of 1.0, so nullrate is then in
                // counts per measurement.
                const statistik::Nullratenmessung m{paare.k2[i], paare.t2.empty() ? 1.0 : paare.t2[i], *nullrate};
                werte = nachweisreihe(statistik::kennwerte(m, v), statistik::exaktegrenzen(m, v));
            } else {
                const statistik::Messung m = paare.messung(i);
                werte = nachweisreihe(statistik::kennwerte(m, v), statistik::exaktegrenzen(m, v));
            }
            for (std::size_t s = 0; s < werte.size(); ++s) {
                w[s][i] = werte[s];
            }
        }
    });
}

statistik::Regel regellesen(const std::string& text)
{
    if (text == "probability") {
        return statistik::Regel::wahrscheinlichkeit;
    }
    if (text == "exact") {
        return statistik::Regel::exakt;
    }
    if (text == "mid-p") {
        return statistik::Regel::mitte;
    }
    throw py::value_error("regel takes probability (the default), exact or mid-p, not \"" + text + "\"");
}

// The plan as --planen --json writes it: zeit1, zeit2, macht, fehlalarm; zeit_beides
// where the false alarms exceed alpha, zeit_fuer_richtwert with a richtwert; NaN where
// it writes null.
py::dict planen(double r1, double r2, double macht, double alpha, const std::string& regel,
                std::optional<double> zeit1, std::optional<double> richtwert, double beta, double kalibrierung,
                double kalibrierung_unsicherheit)
{
    // planen has no coverage setting of its own; 0.95 merely satisfies the shared check. Alpha is
    // taken from the checked result, the rest is used only for the guideline value.
    const statistik::Nachweisvorgaben v = nachweisvorgaben(alpha, beta, 0.95, kalibrierung, kalibrierung_unsicherheit);
    statistik::Planvorgaben pv;
    pv.regel = regellesen(regel);
    pv.alpha = v.alpha;
    vorgabelesen(r1, "r1", "a rate above 0", positiv);
    vorgabelesen(r2, "r2", "a rate above 0", positiv);
    // Equal rates are refused as well. Both are known to be finite and positive at this point.
    if (!(r2 > r1)) {
        throw py::value_error("the sample's rate r2 must exceed the background's r1, not " + zahlfuermeldung(r2) +
                              " against " + zahlfuermeldung(r1));
    }
    pv.macht = vorgabelesen(macht, "macht", "a power above 0 and below 1, such as 0.8", anteil);
    if (zeit1) {
        pv.zeit1 = vorgabelesen(*zeit1, "zeit1", "a time above 0", positiv);
    }
    // Checked before the plan is computed, so a wrong value does not cost the search first.
    if (richtwert) {
        vorgabelesen(*richtwert, "richtwert", "a guideline value above 0", positiv);
    }
    statistik::Plan p{};
    double richtzeit = keinwert;
    {
        // The inner scope ends before the dict is built, because creating Python objects needs the
        // GIL again.
        const py::gil_scoped_release ohnegil;
        p = statistik::planen(r1, r2, pv);
        if (p.stand == statistik::Planstand::gefunden && richtwert) {
            richtzeit = statistik::zeit_fuer_richtwert(r1, *richtwert, v, pv.zeit1);
        }
    }
    if (p.stand == statistik::Planstand::zu_lang) {
        throw py::value_error("planen: the power " + rechner::kurztext(pv.macht) +
                              " needs more than 10^9 time units or 10^8 expected counts at these rates");
    }
    if (p.stand == statistik::Planstand::unerreichbar) {
        // In this state p.macht is the highest power that can be reached, not the one asked for,
        // and the message quotes both.
        throw py::value_error("planen: with zeit1 " + rechner::kurztext(pv.zeit1) +
                              " no sample time reaches the power " + rechner::kurztext(pv.macht) + "; at most " +
                              rechner::kurztext(p.macht) + ", a longer zeit1 gives more");
    }
    // Catches each state not handled above, so that only a found plan gets into the dict.
    if (p.stand != statistik::Planstand::gefunden) {
        throw py::value_error("planen needs two rates above 0, the second above the first");
    }
    py::dict plan;
    plan["zeit1"] = p.zeit1;
    plan["zeit2"] = p.zeit2;
    plan["macht"] = p.macht;
    plan["fehlalarm"] = p.fehlalarm;
    // The key is absent, not None, when it does not apply. With alpha 0.05 a false alarm rate of
    // 0.062 adds it, and exactly 0.05 does not.
    if (p.fehlalarm > pv.alpha) {
        plan["zeit_beides"] = p.zeit_beides;
    }
    if (richtwert) {
        plan["zeit_fuer_richtwert"] = richtzeit;
    }
    return plan;
}

// The separators as the window takes them from a locale's settings.
Trenner trenner(const std::u16string& dezimal, const std::u16string& tausender)
{
    // The settings "," and U+202F give {',', ' '}; two empty ones give the defaults {'.', ','}.
    return {trennerauseinstellung(dezimal, dezimalvorgabe), trennerauseinstellung(tausender, tausendervorgabe)};
}

// The kinds of the table's computed columns, found by their names.
enum class Wert : std::uint8_t {
    wahrscheinlichkeit, wahrscheinlichkeitstext, irrtumstext, vorzeitig, irrtum, reihe, verhaeltnis,
    verhaeltnis_unten, verhaeltnis_oben, p_exakt, p_mitte, konfidenz_unten, konfidenz_oben,
    // the limits', in the order of nachweisreihe
    nettowert, unsicherheit, erkennungsgrenze, nachweisgrenze, schaetzwert, schaetzwert_unsicherheit,
    ueberdeckung_unten, ueberdeckung_oben, erkannt, erkennungsgrenze_exakt, erkennungszahl_exakt,
    erkennungsgrenze_test, erkennungszahl_test, nachweisgrenze_exakt,
};

Wert wertart(const std::string& name)
{
    // The size is written out and has to grow with Wert: with one entry too many the table does
    // not compile, with one too few it ends in an entry with an empty name.
    constexpr std::array<std::pair<std::string_view, Wert>, 27> arten{{
        {"wahrscheinlichkeit", Wert::wahrscheinlichkeit}, {"wahrscheinlichkeitstext", Wert::wahrscheinlichkeitstext},
        {"irrtumstext", Wert::irrtumstext}, {"vorzeitig", Wert::vorzeitig}, {"irrtum", Wert::irrtum},
        {"reihe", Wert::reihe}, {"verhaeltnis", Wert::verhaeltnis}, {"verhaeltnis_unten", Wert::verhaeltnis_unten},
        {"verhaeltnis_oben", Wert::verhaeltnis_oben}, {"p_exakt", Wert::p_exakt}, {"p_mitte", Wert::p_mitte},
        {"konfidenz_unten", Wert::konfidenz_unten}, {"konfidenz_oben", Wert::konfidenz_oben},
        {"nettowert", Wert::nettowert}, {"unsicherheit", Wert::unsicherheit},
        {"erkennungsgrenze", Wert::erkennungsgrenze}, {"nachweisgrenze", Wert::nachweisgrenze},
        {"schaetzwert", Wert::schaetzwert}, {"schaetzwert_unsicherheit", Wert::schaetzwert_unsicherheit},
        {"ueberdeckung_unten", Wert::ueberdeckung_unten}, {"ueberdeckung_oben", Wert::ueberdeckung_oben},
        {"erkannt", Wert::erkannt}, {"erkennungsgrenze_exakt", Wert::erkennungsgrenze_exakt},
        {"erkennungszahl_exakt", Wert::erkennungszahl_exakt}, {"erkennungsgrenze_test", Wert::erkennungsgrenze_test},
        {"erkennungszahl_test", Wert::erkennungszahl_test}, {"nachweisgrenze_exakt", Wert::nachweisgrenze_exakt},
    }};
    const auto* gefunden = std::find_if(arten.begin(), arten.end(), [&](const auto& a) { return a.first == name; });
    if (gefunden == arten.end()) {
        // The names come from rechner::berechnetespalten, not from the user. Getting here means
        // that list and this table disagree, hence a logic_error and not a ValueError.
        throw std::logic_error("no value for the column " + name);
    }
    return gefunden->second;
}

// Decides for spaltennamen and spalten alike whether a column is returned as a list or written to
// an array. Both must use this one test, or the caller would prepare the wrong number of arrays.
bool istext(Wert w)
{
    return w == Wert::wahrscheinlichkeitstext || w == Wert::irrtumstext;
}

// A number column's value for one row, as the command line writes it: NaN where it
// writes nothing (reihe with times or after a premature stop), vorzeitig as 0 or 1.
double zahlwert(Wert w, const rechner::Ergebnis& e)
{
    // There is no default, so a compiler can warn about a new Wert without a case.
    switch (w) {
    case Wert::wahrscheinlichkeit:
        return e.wahrscheinlichkeit;
    case Wert::irrtum:
        return e.irrtum;
    case Wert::vorzeitig:
        return e.vorzeitig ? 1.0 : 0.0;
    case Wert::reihe:
        return e.mitreihe && !e.vorzeitig ? e.reihe : keinwert;
    case Wert::verhaeltnis:
        return e.zusatz.verhaeltnis;
    case Wert::verhaeltnis_unten:
        return e.zusatz.verhaeltnis_unten;
    case Wert::verhaeltnis_oben:
        return e.zusatz.verhaeltnis_oben;
    case Wert::p_exakt:
        return e.zusatz.p_exakt;
    case Wert::p_mitte:
        return e.zusatz.p_mitte;
    case Wert::konfidenz_unten:
        return e.zusatz.konfidenz_unten;
    case Wert::konfidenz_oben:
        return e.zusatz.konfidenz_oben;
    // spalten keeps the text kinds apart and does not ask for them here; they would give NaN.
    case Wert::wahrscheinlichkeitstext:
    case Wert::irrtumstext:
        break;
    case Wert::nettowert:
    case Wert::unsicherheit:
    case Wert::erkennungsgrenze:
    case Wert::nachweisgrenze:
    case Wert::schaetzwert:
    case Wert::schaetzwert_unsicherheit:
    case Wert::ueberdeckung_unten:
    case Wert::ueberdeckung_oben:
    case Wert::erkannt:
    case Wert::erkennungsgrenze_exakt:
    case Wert::erkennungszahl_exakt:
    case Wert::erkennungsgrenze_test:
    case Wert::erkennungszahl_test:
    case Wert::nachweisgrenze_exakt:
        // The distance from nettowert is the index: erkannt comes eight places later and reads
        // entry 8, the ninth. at() throws if the enumeration ever runs past the array, but it
        // cannot notice two swapped entries.
        return nachweisreihe(e.nachweis, e.exakt)
            .at(static_cast<std::size_t>(w) - static_cast<std::size_t>(Wert::nettowert));
    }
    return keinwert;
}

rechner::Ausgabeform tabellenform(bool intervall, bool test, bool nachweis)
{
    rechner::Ausgabeform form;
    form.intervall = intervall;
    form.test = test;
    form.nachweis = nachweis;
    return form;
}

// The computed columns of a table, in their order, each with whether it holds texts.
std::vector<std::pair<std::string, bool>> spaltennamen(bool intervall, bool test, bool nachweis)
{
    std::vector<std::pair<std::string, bool>> namen;
    for (std::string& name : rechner::berechnetespalten(tabellenform(intervall, test, nachweis))) {
        // The kind must be found before the next line moves the name away.
        const bool text = istext(wertart(name));
        namen.emplace_back(std::move(name), text);
    }
    return namen;
}

// Texts as Python str; None in a left-out row. Most rows share their texts with others
// ("100 %", "0 %"): each text is made once and the list holds it as often as it occurs.
py::list textliste(const std::vector<std::string>& texte, const std::vector<std::uint8_t>& fehlt)
{
    // The list starts with empty slots, so each index has to be assigned, left-out rows included.
    // Needs the GIL.
    py::list liste(texte.size());
    // The keys are views into texte, which must stay unchanged while this map lives.
    std::unordered_map<std::string_view, py::object> gemacht;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (fehlt[i] != 0) {
            liste[i] = py::none();
            continue;
        }
        // One lookup both finds and inserts: neu is true at a text's first occurrence, when the
        // object is still null and is made below. A thousand rows of "100 %" end up as one str
        // with a thousand references.
        auto [stelle, neu] = gemacht.try_emplace(texte[i]);
        if (neu) {
            // The separators are 8-bit characters: Latin-1, as the command line's bytes.
            PyObject* text =
                PyUnicode_DecodeLatin1(texte[i].data(), static_cast<Py_ssize_t>(texte[i].size()), nullptr);
            if (text == nullptr) {
                throw py::error_already_set();
            }
            // The decoder returns a new reference, which steal takes over; borrowing it would add
            // a second one that nobody gives back.
            stelle->second = py::reinterpret_steal<py::object>(text);
        }
        liste[i] = stelle->second;
    }
    return liste;
}

// The table's computed columns, as plenvokat-rechnen --tabelle writes them: each row by
// rechner::berechnen, the series of up to 1024 rows at a time in lanes. aus: one float64 array for each column of spaltennamen that holds
// numbers, in their order. Returns the text columns' lists, in their order.
py::list spalten(const py::buffer& k1, const py::buffer& k2, const std::optional<py::buffer>& t1,
                 const std::optional<py::buffer>& t2, const std::u16string& dezimal, const std::u16string& tausender,
                 bool intervall, double glaubwuerdigkeit, bool test, double konfidenz, const std::string& alternative,
                 double verhaeltnis, bool nachweis, const std::array<double, 5>& grenzvorgaben,
                 const std::vector<py::buffer>& aus, unsigned kerne)
{
    const statistik::Vorgaben v = vorgaben(intervall, glaubwuerdigkeit, test, konfidenz, alternative, verhaeltnis);
    std::optional<statistik::Nachweisvorgaben> nv;
    if (nachweis) {
        // The five values come as a bare array in the order alpha, beta, ueberdeckung,
        // kalibrierung, kalibrierung_unsicherheit; a different order on the caller's side would
        // not be noticed unless a range check fails.
        nv = nachweisvorgaben(grenzvorgaben[0], grenzvorgaben[1], grenzvorgaben[2], grenzvorgaben[3],
                              grenzvorgaben[4]);
    }
    const Trenner t = trenner(dezimal, tausender);
    std::vector<Wert> zahlen;
    std::vector<Wert> textarten;
    for (const std::string& name : rechner::berechnetespalten(tabellenform(intervall, test, nachweis))) {
        // Splits the columns by kind and keeps their order within each group. zahlen[s] then
        // belongs to aus[s], and textarten[s] to texte[s].
        const Wert w = wertart(name);
        (istext(w) ? textarten : zahlen).push_back(w);
    }
    const Paarleser leser(k1, k2, t1, t2);
    const std::vector<py::buffer_info> infos = anfragen(aus);
    if (infos.size() != zahlen.size()) {
        throw std::invalid_argument("spalten: expected one result array for each number column");
    }
    std::vector<std::vector<std::string>> texte(textarten.size());
    // Lives outside the scope below, because textliste needs fehlt after the GIL is back.
    Paare paare;
    {
        const py::gil_scoped_release ohnegil;
        paare = leser.lesen();
        const std::vector<double*> w = ausgaben(infos, paare.n);
        for (std::vector<std::string>& spalte : texte) {
            // Sized before the threads start: each then assigns to strings of its own rows, and no
            // vector grows while others use it.
            spalte.resize(paare.n);
        }
        verteilt(paare.n, kerne, [&](std::size_t von, std::size_t bis) {
            // One result object serves all rows of a call, so whatever is kept from it must be
            // copied out before the next row.
            rechner::Ergebnis e;
            std::vector<Zaehlpaar> paar;
            std::vector<Reihenergebnis> reihen;
            for (std::size_t anfang = von; anfang < bis; anfang += reihenstueck) {
                const std::size_t ende = std::min(bis, anfang + reihenstueck);
                reihenrechnen(paare, anfang, ende, paar, reihen);
                for (std::size_t i = anfang; i < ende; ++i) {
                    if (paare.fehlt[i] != 0) {
                        // Only the number columns are filled here; the texts stay empty, and
                        // textliste goes by fehlt to put None there.
                        for (double* spalte : w) {
                            spalte[i] = keinwert;
                        }
                        continue;
                    }
                    // The series is already computed and handed in. A null pointer for the last
                    // argument stands for limits not asked for.
                    rechner::berechnen(paare.zeile(i), reihen[i - anfang], false, t, e, v, nv ? &*nv : nullptr);
                    for (std::size_t s = 0; s < zahlen.size(); ++s) {
                        w[s][i] = zahlwert(zahlen[s], e);
                    }
                    for (std::size_t s = 0; s < textarten.size(); ++s) {
                        // Assigning to the std::string copies the characters, so the text survives
                        // when e is used for the next row.
                        texte[s][i] = textarten[s] == Wert::irrtumstext ? e.irrtumstext.sicht() : e.text.sicht();
                    }
                }
            }
        });
    }
    // From here on Python objects are made, on the calling thread with the GIL held again.
    py::list ergebnis;
    for (const std::vector<std::string>& spalte : texte) {
        ergebnis.append(textliste(spalte, paare.fehlt));
    }
    return ergebnis;
}

}  // namespace

PYBIND11_MODULE(_kern, m)
{
    m.doc() = "The computations of plenvokat-rechnen on arrays; use the package plenvokat.";
    m.attr("hoechstzaehlwert") = rechner::hoechstzaehlwert;
    // The argument names can be used as keywords from Python and are matched to the parameters by
    // position, so a changed parameter order has to be followed here. None for t1 or t2 arrives as
    // an empty optional.
    m.def("wahrscheinlichkeiten", &wahrscheinlichkeiten, py::arg("k1"), py::arg("k2"), py::arg("t1").none(true),
          py::arg("t2").none(true), py::arg("p"), py::arg("q"), py::arg("kerne"));
    m.def("reihe", &reihe, py::arg("k1"), py::arg("k2"), py::arg("r"), py::arg("kerne"));
    m.def("auswerten", &auswerten, py::arg("k1"), py::arg("k2"), py::arg("t1").none(true), py::arg("t2").none(true),
          py::arg("glaubwuerdigkeit"), py::arg("konfidenz"), py::arg("alternative"), py::arg("verhaeltnis"),
          py::arg("aus"), py::arg("kerne"));
    // aus needs one array for each number column that spaltennamen reports for the same intervall,
    // test and nachweis, so a caller asks for the names first.
    m.def("spalten", &spalten, py::arg("k1"), py::arg("k2"), py::arg("t1").none(true), py::arg("t2").none(true),
          py::arg("dezimal"), py::arg("tausender"), py::arg("intervall"), py::arg("glaubwuerdigkeit"),
          py::arg("test"), py::arg("konfidenz"), py::arg("alternative"), py::arg("verhaeltnis"), py::arg("nachweis"),
          py::arg("grenzvorgaben"), py::arg("aus"), py::arg("kerne"));
    m.def("spaltennamen", &spaltennamen, py::arg("intervall"), py::arg("test"), py::arg("nachweis"));
    m.def("nachweis", &nachweis, py::arg("k1"), py::arg("k2"), py::arg("t1").none(true), py::arg("t2").none(true),
          py::arg("alpha"), py::arg("beta"), py::arg("ueberdeckung"), py::arg("kalibrierung"),
          py::arg("kalibrierung_unsicherheit"), py::arg("nullrate").none(true), py::arg("aus"), py::arg("kerne"));
    m.def("planen", &planen, py::arg("r1"), py::arg("r2"), py::arg("macht"), py::arg("alpha"), py::arg("regel"),
          py::arg("zeit1").none(true), py::arg("richtwert").none(true), py::arg("beta"), py::arg("kalibrierung"),
          py::arg("kalibrierung_unsicherheit"));
}
