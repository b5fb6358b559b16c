// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A whole table: read, computed on several threads, written in input order.
#pragma once

#include "ergebnis.h"
#include "fehler.h"
#include "zeile.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace plenvokat::rechner {

struct Tabellenauftrag {
    std::string name = "(standard input)";  // in messages: "<name>:<row>: ..."
    int eingabe = 0;        // read to its end
    int ausgabe = 1;        // CSV or JSON Lines
    int fehlerausgabe = 2;  // messages, and the progress bar
    unsigned arbeiter = 1;  // computing threads
    Format format = Format::csv;
    bool geschlossen = false;
    Trenner trenner;                          // of the percentage texts
    statistik::Vorgaben zusatz = ohnezusatz;  // --intervall, --test
    std::optional<statistik::Nachweisvorgaben> nachweis;  // --nachweis
    std::optional<Zeiten> zeiten;  // --zeiten: every row takes these
    Spaltenwahl spalten;           // --k1 NAME ...
    bool fortschritt = false;      // draw a progress bar once the table takes a second
    // Set (by a signal handler) to stop after the rows written so far.
    const std::atomic<bool>* unterbrechung = nullptr;
};

struct Tabellenbilanz {
    // The worst fault, already reported: Art::zeile when some rows failed (all others
    // are written), Art::eingabe or Art::ausgabe when the input could not be read to its
    // end or the output not written, Art::bedienung when the header does not say where
    // the counts are (nothing is written), Art::rohrzu when the reader of the output
    // went away, Art::unterbrochen after unterbrechung was set.
    std::optional<Art> fehler;
    std::uint64_t zeilen = 0;      // rows that are not blank, comment or header
    std::uint64_t fehlerhaft = 0;  // of them, those that failed
};

// Runs the table. The output is streamed: at most a few blocks of rows per thread are
// held at a time, however long the input is. Blocks are cut by the work they carry
// (the series' steps), so a row of large counts does not hold up many others.
// SIGPIPE must be ignored by the caller. With Art::rohrzu and Art::unterbrochen the
// reading thread may still be waiting on its input; the caller should end the process.
// The output always ends at the end of a row.
Tabellenbilanz tabellerechnen(const Tabellenauftrag& auftrag);

// The columns the table's rows get.
Ausgabeform ausgabeform(const Tabellenauftrag& auftrag);

}  // namespace plenvokat::rechner
