// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// plenvokat-rechnen: the window's results on the command line, for one pair or a table.
#include "ergebnis.h"
#include "ortstrenner.h"
#include "tabelle.h"
#include "zeile.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef PLENVOKAT_VERSION
#define PLENVOKAT_VERSION "unknown"
#endif

namespace {

using namespace plenvokat;
using namespace plenvokat::rechner;

constexpr const char* programm = "plenvokat-rechnen";
constexpr int gut = 0;
constexpr int zeilenfehler = 1;
constexpr int bedienfehler = 2;

unsigned kerne()
{
    cpu_set_t menge;
    CPU_ZERO(&menge);
    if (sched_getaffinity(0, sizeof menge, &menge) == 0) {
        const int anzahl = CPU_COUNT(&menge);
        if (anzahl > 0) {
            return static_cast<unsigned>(anzahl);
        }
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

void melden(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", programm, text.c_str());
}

int bedienung(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", programm, text.c_str(), programm);
    return bedienfehler;
}

bool schreiben(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        if (errno == EPIPE) {
            return true;  // nobody reads: end quietly
        }
        melden(std::string("standard output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

const char* const beschreibung =
    "From two Poisson counts k1 and k2 (background included), the probability that the\n"
    "second source's expected value is greater, both expected values weighted flat, and\n"
    "its complement: what the Plenvokat window shows, with its texts and separators.";

const char* const beispiele =
    "\nExamples:\n"
    "  plenvokat-rechnen 12 30\n"
    "  plenvokat-rechnen --zeiten 60 10 120 35     # background 60 min, sample 10 min\n"
    "  printf '12,30\\n5,10\\n' | plenvokat-rechnen --tabelle\n"
    "  plenvokat-rechnen --tabelle messungen.csv --json -j 4\n"
    "\nExit status: 0 on success, 1 when a row or the input failed, 2 on a usage error.\n"
    "See plenvokat-rechnen(1).";

struct Optionen {
    std::vector<std::string> zaehlwerte;  // K1 K2
    std::vector<std::string> zeitentexte;  // --zeiten T1 T2
    bool tabelle = false;
    std::string datei;  // --tabelle FILE; empty or "-" for standard input
    unsigned arbeiter = 0;  // 0: all cores
    bool genau = false;
    bool geschlossen = false;
    bool json = false;
};

// Reads the command line into o. Gives the exit status when the program ends here:
// after --help or --version, or on a usage error.
std::optional<int> optionenlesen(int argc, char** argv, Optionen& o)
{
    CLI::App app{beschreibung, programm};
    app.set_version_flag("-V,--version", std::string(programm) + " " + PLENVOKAT_VERSION);
    app.footer(beispiele);
    app.get_formatter()->column_width(24);

    app.add_option("K1 K2", o.zaehlwerte, "the two counts, whole numbers from 0 to " + std::to_string(hoechstzaehlwert))
        ->option_text(" ");
    auto* tabelle = app.add_option("-t,--tabelle", o.datei,
                                   "read rows k1,k2 or k1,k2,t1,t2 from FILE (standard input when absent or \"-\"), "
                                   "write CSV")
                        ->expected(0, 1)
                        ->option_text("[FILE]");
    app.add_option("-z,--zeiten", o.zeitentexte,
                   "measurement times, positive, in one unit: the probability that the second rate is greater")
        ->expected(2)
        ->allow_extra_args(false)
        ->option_text("T1 T2");
    app.add_flag("-g,--genau", o.genau, "also the probability as its shortest exact decimal text");
    auto* geschlossenoption =
        app.add_flag("--geschlossen", o.geschlossen,
                     "also the closed form I_1/2(k1+1, k2+1) and its difference from the series");
    app.add_flag("--json", o.json, "write JSON Lines instead of CSV, or instead of the two lines");
    app.add_option("-j,--jobs", o.arbeiter, "threads for a table (default: all cores)")
        ->check(CLI::Range(1U, 4096U))
        ->option_text("N");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return bedienung(e.what());
    }

    o.tabelle = tabelle->count() > 0;
    if (o.tabelle && !o.zaehlwerte.empty()) {
        return bedienung("give K1 K2 or --tabelle, not both");
    }
    if (!o.tabelle && o.zaehlwerte.size() != 2) {
        return bedienung(o.zaehlwerte.empty()       ? "give K1 K2, or --tabelle [FILE]"
                         : o.zaehlwerte.size() == 1 ? "K2 is missing"
                                                    : "give two counts, not " + std::to_string(o.zaehlwerte.size()));
    }
    if (o.geschlossen && !o.zeitentexte.empty()) {
        return bedienung(std::string(geschlossenoption->get_name()) +
                         " compares the series with its closed form, which has no times; leave out --zeiten");
    }
    return std::nullopt;
}

// --zeiten, read; false after its message.
bool zeitenlesen(const Optionen& o, std::optional<Zeiten>& zeiten)
{
    if (o.zeitentexte.empty()) {
        return true;
    }
    std::string grund;
    const auto t1 = zeitlesen(o.zeitentexte[0], "t1", grund);
    const auto t2 = t1 ? zeitlesen(o.zeitentexte[1], "t2", grund) : std::nullopt;
    if (!t1 || !t2) {
        melden(grund);
        return false;
    }
    zeiten = Zeiten{*t1, *t2};
    return true;
}

int paarlauf(const Optionen& o, const std::optional<Zeiten>& zeiten)
{
    std::string grund;
    const auto k1 = zaehlwertlesen(o.zaehlwerte[0], "k1", grund);
    const auto k2 = k1 ? zaehlwertlesen(o.zaehlwerte[1], "k2", grund) : std::nullopt;
    if (!k1 || !k2) {
        melden(grund);
        return zeilenfehler;
    }
    const Zeile zeile{*k1, *k2, zeiten};
    Rechenzustand z;
    Ergebnis e;
    try {
        berechnen(zeile, o.geschlossen, z, e);
    } catch (const std::exception& fehler) {
        melden(fehler.what());
        return zeilenfehler;
    }
    std::string text;
    if (o.json) {
        zeileschreiben({Format::json, zeiten.has_value(), o.geschlossen}, zeile, e, text);
    } else {
        text = paartext(e, o.genau);
    }
    return schreiben(text) ? gut : zeilenfehler;
}

int tabellenlauf(const Optionen& o, const std::optional<Zeiten>& zeiten)
{
    Tabellenauftrag auftrag;
    auftrag.programm = programm;
    auftrag.arbeiter = o.arbeiter > 0 ? o.arbeiter : kerne();
    auftrag.format = o.json ? Format::json : Format::csv;
    auftrag.geschlossen = o.geschlossen;
    auftrag.zeiten = zeiten;
    auftrag.fortschritt = ::isatty(STDERR_FILENO) == 1;
    int fd = STDIN_FILENO;
    if (!o.datei.empty() && o.datei != "-") {
        fd = ::open(o.datei.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            melden(o.datei + ": " + std::strerror(errno));
            return zeilenfehler;
        }
        auftrag.name = o.datei;
    }
    auftrag.eingabe = fd;
    // Rows typed on the terminal come one by one: no bar between them.
    auftrag.fortschritt = auftrag.fortschritt && ::isatty(fd) != 1;
    const Tabellenbilanz bilanz = tabellerechnen(auftrag);
    switch (bilanz.ende) {
    case Tabellenende::gut:
        return gut;
    case Tabellenende::rohrzu:
        std::fflush(stderr);
        std::_Exit(gut);  // the reading thread may still wait on its input
    case Tabellenende::zeilenfehler:
    case Tabellenende::fehler:
        break;
    }
    return zeilenfehler;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    trennerausumgebung();
    Optionen o;
    if (const auto ende = optionenlesen(argc, argv, o)) {
        return *ende;
    }
    std::optional<Zeiten> zeiten;
    if (!zeitenlesen(o, zeiten)) {
        return zeilenfehler;
    }
    return o.tabelle ? tabellenlauf(o, zeiten) : paarlauf(o, zeiten);
}
