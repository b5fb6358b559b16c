// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table from its bytes to blocks of rows and back to output: the one way the command
// line and the page read and compute a table. No threads and no file descriptors; the
// drivers (tabelle.cpp, web/tabelle.cpp) only move bytes and blocks.
#pragma once

#include "csvleser.h"
#include "ergebnis.h"
#include "stapel.h"
#include "zeile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenvokat::rechner {

// One record of the input: a row to compute, or a faulty row's reason.
struct Eintrag {
    Zeile zeile;
    Durchreiche durch;
    std::uint64_t nummer = 0;  // the row's line in the input, from 1; 0: about the input as a whole
    std::string fehler;        // empty for a row to compute
};

struct Zeilenblock {
    std::vector<Eintrag> eintraege;
    std::size_t belegt = 0;  // entries in use; the others keep their memory for later blocks
    std::shared_ptr<const Spaltenplan> plan;  // the output's columns, once known
    std::uint64_t bisbyte = 0;  // input read up to here
    std::uint64_t bytes = 0;    // the records' bytes, for the bound on memory held

    Eintrag& neu();
    void leeren();
};

// How large a block grows before it is handed over.
struct Blockgrenzen {
    std::size_t zeilen = 1024;
    std::uint64_t arbeit = std::uint64_t{1} << 21;  // series steps, some milliseconds
    std::uint64_t bytes = std::uint64_t{1} << 20;
};

class Blockziel {
public:
    // Takes the block (swapping it for an empty one is fine); false stops the reading.
    virtual bool block(Zeilenblock& b) = 0;

protected:
    Blockziel() = default;
    Blockziel(const Blockziel&) = default;
    Blockziel& operator=(const Blockziel&) = default;
    ~Blockziel() = default;
};

// What the rows are computed with, and which columns they get.
struct Rechenweise {
    Ausgabeform form;
    statistik::Vorgaben zusatz = ohnezusatz;
    Trenner trenner;  // of the percentage texts
    std::optional<statistik::Nachweisvorgaben> nachweis;  // --nachweis
};

// Where reading stopped because the table cannot be computed at all.
struct Kopffehler {
    std::uint64_t zeile = 0;
    std::string grund;
};

// The input's bytes, in pieces of any size, to blocks of entries in input order. A
// header fault (no column of the counts, or a first record that cannot be read) stops
// it: kopffehler() says why, and no block is handed over after it.
class Tabellenkern final : public Datensatzziel {
public:
    Tabellenkern(Blockziel& ziel, const Rechenweise& weise, std::optional<Zeiten> zeiten = std::nullopt,
                 Spaltenwahl wahl = {}, Blockgrenzen grenzen = {});

    void stueck(std::string_view daten);
    // Hands over what the block holds so far, for input that comes slowly.
    void weitergeben();
    // The end of the input: the last block is handed over.
    void ende();
    // The input could not be read to its end: meldung, the whole message, ends the
    // rows read so far; ende() still hands them over.
    void eingabefehler(std::string meldung);

    bool angehalten() const { return halt_; }
    const std::optional<Kopffehler>& kopffehler() const { return kopffehler_; }
    // The output's columns: known from the header or the first row on, else the plan of
    // a table without them.
    Spaltenplan plan() const;
    bool planbekannt() const { return tabelle_.plan() != nullptr; }

    void datensatz(const Datensatz& satz) override;

private:
    void fertigeintrag(std::uint64_t arbeit, std::size_t bytes);

    Blockziel& ziel_;
    Rechenweise weise_;
    Blockgrenzen grenzen_;
    Csvleser csv_{*this};
    Tabellenleser tabelle_;
    Zeilenblock block_;
    std::string grund_;
    std::optional<Kopffehler> kopffehler_;
    bool halt_ = false;
    std::uint64_t gelesen_ = 0;
    std::uint64_t arbeit_ = 0;
};

// A faulty row or a failed computation: where it stands among the output's rows.
struct Blockmeldung {
    std::size_t stelle = 0;   // the output's bytes before it
    std::uint64_t zeile = 0;  // 0: about the input as a whole
    std::string grund;
};

struct Blockergebnis {
    std::string ausgabe;
    std::vector<Blockmeldung> meldungen;
    std::uint64_t zeilen = 0;      // rows that are not blank, comment or header
    std::uint64_t fehlerhaft = 0;  // of them, those that failed

    void leeren();
};

// What a worker keeps from block to block: the rows' series go to stapelrechnen all at
// once, and their room is not allocated again for every block.
struct Rechenplatz {
    Ergebnis e;
    std::vector<Zaehlpaar> paare;  // the block's rows without times
    std::vector<Reihenergebnis> reihen;
};

// A block's rows computed and written, with their messages among them. The series of
// all rows without times run side by side in lanes (stapelrechnen); every row is
// written as berechnen with rechnen writes it, byte for byte.
void blockrechnen(const Rechenweise& weise, const Zeilenblock& b, Rechenplatz& platz, Blockergebnis& aus);

// A block and a plan as bytes, for a computing worker that does not share memory.
void blockschreiben(const Zeilenblock& b, std::string& aus);
void blocklesen(std::string_view daten, Zeilenblock& b);
void planschreiben(const Spaltenplan& plan, std::string& aus);
Spaltenplan planlesen(std::string_view daten);

}  // namespace plenvokat::rechner
