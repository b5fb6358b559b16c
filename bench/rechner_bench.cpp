// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// plenvokat-rechnen's speed targets:
// - Zeilenaufwand: what a table row costs beyond rechnen itself (reading the row, the
//   accurate probability, the texts, the CSV row), for counts around 100; target below
//   15 %. Also beyond rechnen and the accurate probability together. The table runs
//   the series in lanes, so the row may cost less than those one at a time:
//   zeilen_bench compares the whole row with one row at a time.
// - Tabelle: 10^6 rows of counts up to 1000 (fixed seed) through the program, on one
//   thread and on all cores side by side, without and with --intervall --test;
//   target: all cores >= 0.8 x cores x one, either way.
// - Speicher: the program's peak RSS for 10^5 to 10^7 rows; target below 50 MB and flat.
#include "ergebnis.h"
#include "rechenzustand.h"
#include "tabellenkern.h"
#include "zeile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace plenvokat;
using namespace plenvokat::rechner;
using Uhr = std::chrono::steady_clock;

constexpr std::uint32_t saat = 20261220;

struct Paar {
    std::int32_t k1, k2;
};

std::vector<Paar> zufallspaare(std::size_t anzahl, std::int32_t von, std::int32_t bis)
{
    std::mt19937 zufall(saat);
    std::uniform_int_distribution<std::int32_t> zaehlwert(von, bis);
    std::vector<Paar> paare(anzahl);
    for (Paar& p : paare) {
        p.k1 = zaehlwert(zufall);
        p.k2 = zaehlwert(zufall);
    }
    return paare;
}

std::string alstabelle(const std::vector<Paar>& paare)
{
    std::string text = "k1,k2\n";
    for (const Paar& p : paare) {
        text += std::to_string(p.k1) + "," + std::to_string(p.k2) + "\n";
    }
    return text;
}

// One row's work as the program does it, on one thread: the table's core reads the
// records into blocks, each block is computed and written. The rows go to /dev/null in
// blocks, as they would to a pipe.
class Zeilenarbeit : public Blockziel {
public:
    explicit Zeilenarbeit(int nichts) : nichts_(nichts) {}

    bool block(Zeilenblock& b) override
    {
        ergebnis_.leeren();
        blockrechnen(weise_, b, platz_, ergebnis_);
        benchmark::DoNotOptimize(::write(nichts_, ergebnis_.ausgabe.data(), ergebnis_.ausgabe.size()));
        return true;
    }

private:
    int nichts_;
    Rechenplatz platz_;
    Blockergebnis ergebnis_;
    const Rechenweise weise_{};
};

void zeilenverarbeiten(std::string_view tabelle, int nichts)
{
    Zeilenarbeit arbeit(nichts);
    Tabellenkern kern(arbeit, Rechenweise{});
    constexpr std::size_t stueck = 64 * 1024;
    for (std::size_t p = 0; p < tabelle.size(); p += stueck) {
        kern.stueck(tabelle.substr(p, stueck));
    }
    kern.ende();
}

// The row's computations alone: the series and the accurate probability.
void rechnenallein(const std::vector<Paar>& paare, Rechenzustand& z, Ergebnis& e)
{
    for (const Paar& p : paare) {
        berechnen({p.k1, p.k2, std::nullopt}, false, {}, z, e);
        benchmark::DoNotOptimize(e.wahrscheinlichkeit);
    }
}

// The thread's own CPU time: what other processes on a busy machine take is not counted.
double rechenzeit()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both measured in every iteration, one right after the other, in CPU time.
void Zeilenaufwand(benchmark::State& state)
{
    const auto mitte = static_cast<std::int32_t>(state.range(0));
    const std::vector<Paar> paare = zufallspaare(20'000, mitte - mitte / 10, mitte + mitte / 10);
    const std::string tabelle = alstabelle(paare);
    const int nichts = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    Rechenzustand z;
    Ergebnis e;
    double allein = 0.0;
    double berechnet = 0.0;
    double ganz = 0.0;
    for (auto _ : state) {
        const double a = rechenzeit();
        for (const Paar& p : paare) {
            z.k1 = p.k1;
            z.k2 = p.k2;
            rechnen(z);
            benchmark::DoNotOptimize(z.summe);
        }
        const double b = rechenzeit();
        rechnenallein(paare, z, e);
        const double c = rechenzeit();
        zeilenverarbeiten(tabelle, nichts);
        const double d = rechenzeit();
        allein += b - a;
        berechnet += c - b;
        ganz += d - c;
    }
    ::close(nichts);
    const double zeilen = static_cast<double>(paare.size()) * static_cast<double>(state.iterations());
    state.counters["rechnen_ns"] = 1e9 * allein / zeilen;
    state.counters["berechnen_ns"] = 1e9 * berechnet / zeilen;  // rechnen and the accurate probability
    state.counters["zeile_ns"] = 1e9 * ganz / zeilen;
    state.counters["mehraufwand_prozent"] = 100.0 * (ganz / allein - 1.0);
    // What reading, texts and writing add to the row's computations.
    state.counters["mehraufwand_ueber_berechnen_prozent"] = 100.0 * (ganz / berechnet - 1.0);
}

// --- The program itself ------------------------------------------------------------

struct Programmlauf {
    double sekunden = 0.0;
    double rssmb = 0.0;    // peak resident set
    double gestohlen = 0.0;  // share of all CPU time the hypervisor took meanwhile ("steal")
};

// The machine's CPU times from /proc/stat: all of them, and those stolen by a hypervisor.
std::pair<double, double> prozessorzeiten()
{
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr) {
        return {0.0, 0.0};
    }
    unsigned long long werte[8] = {};
    const int gelesen = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &werte[0], &werte[1],
                                    &werte[2], &werte[3], &werte[4], &werte[5], &werte[6], &werte[7]);
    std::fclose(f);
    if (gelesen != 8) {
        return {0.0, 0.0};
    }
    double summe = 0.0;
    for (const unsigned long long w : werte) {
        summe += static_cast<double>(w);
    }
    return {summe, static_cast<double>(werte[7])};
}

pid_t starten(int eingabe, std::vector<std::string> argumente)
{
    const int nichts = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_adddup2(&aktionen, eingabe, 0);
    posix_spawn_file_actions_adddup2(&aktionen, nichts, 1);
    argumente.insert(argumente.begin(), PLENVOKAT_RECHNER);
    std::vector<char*> argv;
    for (std::string& a : argumente) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    }
    posix_spawn_file_actions_destroy(&aktionen);
    ::close(nichts);
    return pid;
}

// Runs plenvokat-rechnen --tabelle on eingabe (a file descriptor), output to /dev/null.
Programmlauf programm(int eingabe, unsigned arbeiter, const std::vector<std::string>& optionen = {})
{
    const auto [gesamtvorher, gestohlenvorher] = prozessorzeiten();
    const auto start = Uhr::now();
    std::vector<std::string> argumente{"--tabelle", "-j", std::to_string(arbeiter)};
    argumente.insert(argumente.end(), optionen.begin(), optionen.end());
    const pid_t pid = starten(eingabe, argumente);
    // The peak RSS of the program itself, VmHWM, watched while it runs: ru_maxrss would
    // also count the memory of this process, which the child shares until its exec.
    int status = 0;
    long spitzekb = 0;
    const std::string statuspfad = "/proc/" + std::to_string(pid) + "/status";
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::FILE* f = std::fopen(statuspfad.c_str(), "r")) {
            char zeile[256];
            while (std::fgets(zeile, sizeof zeile, f) != nullptr) {
                long kb = 0;
                if (std::sscanf(zeile, "VmHWM: %ld kB", &kb) == 1) {
                    spitzekb = std::max(spitzekb, kb);
                }
            }
            std::fclose(f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Programmlauf lauf;
    lauf.sekunden = std::chrono::duration<double>(Uhr::now() - start).count();
    lauf.rssmb = static_cast<double>(spitzekb) / 1024.0;
    const auto [gesamt, gestohlen] = prozessorzeiten();
    if (gesamt > gesamtvorher) {
        lauf.gestohlen = (gestohlen - gestohlenvorher) / (gesamt - gesamtvorher);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("plenvokat-rechnen failed");
    }
    return lauf;
}

unsigned kerne()
{
    cpu_set_t menge;
    CPU_ZERO(&menge);
    sched_getaffinity(0, sizeof menge, &menge);
    return static_cast<unsigned>(CPU_COUNT(&menge));
}

class Tabellendatei {
public:
    explicit Tabellendatei(const std::string& inhalt)
    {
        pfad_ = "/tmp/plenvokat-rechner-bench-XXXXXX";
        const int fd = ::mkstemp(pfad_.data());
        std::size_t geschrieben = 0;
        while (geschrieben < inhalt.size()) {
            const ssize_t n = ::write(fd, inhalt.data() + geschrieben, inhalt.size() - geschrieben);
            if (n <= 0) {
                throw std::runtime_error("cannot write the table");
            }
            geschrieben += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ~Tabellendatei() { ::unlink(pfad_.c_str()); }
    Tabellendatei(const Tabellendatei&) = delete;
    Tabellendatei& operator=(const Tabellendatei&) = delete;
    int oeffnen() const { return ::open(pfad_.c_str(), O_RDONLY | O_CLOEXEC); }

private:
    std::string pfad_;
};

// The load average of the last minute: the machine's other work, beside the figures.
double last()
{
    double l = 0.0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1) {
            l = 0.0;
        }
        std::fclose(f);
    }
    return l;
}

void Tabelle(benchmark::State& state)
{
    const auto zeilen = static_cast<std::size_t>(state.range(0));
    const Tabellendatei datei(alstabelle(zufallspaare(zeilen, 0, 1000)));
    const unsigned alle = kerne();
    const std::vector<std::string> zusatz{"--intervall", "--test"};
    struct Paarlauf {
        Programmlauf einer;
        Programmlauf viele;
    };
    Paarlauf ohne;
    Paarlauf mit;
    const double lastvorher = last();
    auto laufen = [&datei, alle](const std::vector<std::string>& optionen) {
        Paarlauf p;
        int fd = datei.oeffnen();
        p.einer = programm(fd, 1, optionen);
        ::close(fd);
        fd = datei.oeffnen();
        p.viele = programm(fd, alle, optionen);
        ::close(fd);
        return p;
    };
    for (auto _ : state) {
        ohne = laufen({});
        mit = laufen(zusatz);
        state.SetIterationTime(ohne.einer.sekunden + ohne.viele.sekunden + mit.einer.sekunden + mit.viele.sekunden);
    }
    const double z = static_cast<double>(zeilen);
    state.counters["kerne"] = alle;
    state.counters["last_vorher"] = lastvorher;
    state.counters["last_nachher"] = last();
    for (const auto& [p, name] : {std::pair{&ohne, std::string()}, std::pair{&mit, std::string("_intervall_test")}}) {
        state.counters["zeilen_s_ein_kern" + name] = z / p->einer.sekunden;
        state.counters["zeilen_s_alle_kerne" + name] = z / p->viele.sekunden;
        state.counters["beschleunigung" + name] = p->einer.sekunden / p->viele.sekunden;
        // target >= 0.8
        state.counters["anteil_von_kerne_mal_einer" + name] = p->einer.sekunden / p->viele.sekunden / alle;
        state.counters["rss_mb_ein_kern" + name] = p->einer.rssmb;
        state.counters["rss_mb_alle_kerne" + name] = p->viele.rssmb;
        // On a virtual machine whose host is busy the cores are not all there: this shows it.
        state.counters["gestohlen_ein_kern" + name] = p->einer.gestohlen;
        state.counters["gestohlen_alle_kerne" + name] = p->viele.gestohlen;
    }
}

// The rows come through a pipe, made while they are read: the input is never whole
// anywhere, and the program's memory shows whether it grows with the rows.
void Speicher(benchmark::State& state)
{
    const auto zeilen = static_cast<std::uint64_t>(state.range(0));
    Programmlauf lauf;
    for (auto _ : state) {
        int rohr[2];
        if (::pipe2(rohr, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        std::thread schreiber([&] {
            std::mt19937 zufall(saat);
            std::uniform_int_distribution<std::int32_t> zaehlwert(0, 30);
            std::string stueck;
            for (std::uint64_t i = 0; i < zeilen; ++i) {
                stueck += std::to_string(zaehlwert(zufall)) + "," + std::to_string(zaehlwert(zufall)) + "\n";
                if (stueck.size() > 60'000 || i + 1 == zeilen) {
                    std::string_view rest = stueck;
                    while (!rest.empty()) {
                        const ssize_t n = ::write(rohr[1], rest.data(), rest.size());
                        if (n <= 0) {
                            break;
                        }
                        rest.remove_prefix(static_cast<std::size_t>(n));
                    }
                    stueck.clear();
                }
            }
            ::close(rohr[1]);
        });
        lauf = programm(rohr[0], kerne());
        ::close(rohr[0]);
        schreiber.join();
        state.SetIterationTime(lauf.sekunden);
    }
    state.counters["rss_mb"] = lauf.rssmb;
    state.counters["zeilen_s"] = static_cast<double>(zeilen) / lauf.sekunden;
}

}  // namespace

BENCHMARK(Zeilenaufwand)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Tabelle)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Speicher)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
