// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table for the page, by the command line's own reader and writer (rechner/): each
// of the page's workers reads the whole table, in pieces, and computes the blocks of
// rows that are its own (block number modulo the number of workers). The page puts the
// blocks together in order, behind the header: the bytes plenvokat-rechnen --tabelle
// writes. Reading costs little beside the series, and no worker waits for another.

#include "csvleser.h"
#include "ergebnis.h"
#include "rechenzustand.h"
#include "zahlentext.h"
#include "zeile.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace plenvokat;
using namespace plenvokat::rechner;

constexpr std::uint64_t zeilenproblock = 256;
constexpr Ausgabeform form{};  // CSV, the columns of plenvokat-rechnen --tabelle without options

// Read by the getters below, which cppcheck does not follow into extern "C".
struct Meldung {
    double zeile;  // cppcheck-suppress unusedStructMember ; the row's line in the input, from 1
    std::uint32_t block;
    std::string text;  // cppcheck-suppress unusedStructMember
};

class Webtabelle final : public Datensatzziel {
public:
    Webtabelle(unsigned selbst, unsigned anzahl)
        : selbst_(selbst), anzahl_(anzahl), leser_(std::nullopt, {}, berechnetespalten(form))
    {
    }

    void stueck(std::string_view daten) { csv_.stueck(daten); }

    void ende()
    {
        csv_.ende();
        if (kopffehler_.empty()) {
            kopf_ = kopfzeile(form, leser_.plan() ? *leser_.plan() : leser_.endplan());
        }
    }

    // The rows as the command line takes them (its Leser in tabelle.cpp): blank records
    // and the header are not rows; a header that does not say where the counts are
    // stops the table, with nothing written.
    void datensatz(const Datensatz& satz) override
    {
        if (!kopffehler_.empty()) {
            return;
        }
        if (!satz.fehler.empty()) {
            zeilenfehler(satz.zeile, satz.fehler);
            return;
        }
        grund_.clear();
        switch (leser_.lies(satz.felder, zeile_, durch_, grund_)) {
        case Zeilenart::leer:
        case Zeilenart::kopf:
            return;
        case Zeilenart::kopffehler:
            kopffehler_ = std::to_string(satz.zeile) + ": " + grund_;
            return;
        case Zeilenart::fehler:
            zeilenfehler(satz.zeile, grund_);
            return;
        case Zeilenart::daten:
            break;
        }
        const std::uint64_t block = naechster();
        if (block % anzahl_ != selbst_) {
            return;
        }
        try {
            berechnen(zeile_, false, z_, e_);
            zeileschreiben(form, *leser_.plan(), zeile_, durch_, e_, ausgabe_);
            anhaengen(block);
        } catch (const std::exception& fehler) {
            meldungen_.push_back({static_cast<double>(satz.zeile), static_cast<std::uint32_t>(block), fehler.what()});
        }
    }

    // What the last pieces gave: the rows' bytes, and for each block's share of them its
    // number and end.
    std::string ausgabe_;
    std::vector<std::uint32_t> teile_;  // block, end in ausgabe_; block, end; ...
    std::vector<Meldung> meldungen_;
    std::string kopf_;
    // What stops the table, after its name: "<line>: <reason>" for the header, as the
    // command line says it, " <reason>" for the input as a whole.
    std::string kopffehler_;

private:
    std::uint64_t naechster() { return zeilen_++ / zeilenproblock; }

    void zeilenfehler(std::uint64_t zeile, std::string_view grund)
    {
        const std::uint64_t block = naechster();
        if (block % anzahl_ == selbst_) {
            meldungen_.push_back({static_cast<double>(zeile), static_cast<std::uint32_t>(block), std::string(grund)});
        }
    }

    void anhaengen(std::uint64_t block)
    {
        const auto nummer = static_cast<std::uint32_t>(block);
        if (teile_.empty() || teile_[teile_.size() - 2] != nummer) {
            teile_.push_back(nummer);
            teile_.push_back(static_cast<std::uint32_t>(ausgabe_.size()));
        } else {
            teile_.back() = static_cast<std::uint32_t>(ausgabe_.size());
        }
    }

    unsigned selbst_;
    unsigned anzahl_;
    Tabellenleser leser_;
    Csvleser csv_{*this};
    std::uint64_t zeilen_ = 0;  // rows so far, faulty ones included
    Zeile zeile_;
    Durchreiche durch_;
    std::string grund_;
    Rechenzustand z_;
    Ergebnis e_;
};

std::unique_ptr<Webtabelle> tabelle;
std::string eingang;  // the next piece, written by the page

}  // namespace

extern "C" {

// A new table for worker selbst of anzahl, its texts with the given separators.
EMSCRIPTEN_KEEPALIVE void plenvokat_tabelle_anfang(int selbst, int anzahl, int dezimal, int tausender)
{
    trennersetzen(static_cast<char>(dezimal), static_cast<char>(tausender));
    tabelle = std::make_unique<Webtabelle>(static_cast<unsigned>(selbst), static_cast<unsigned>(anzahl));
}

// Room for the next piece of the input, of laenge bytes.
EMSCRIPTEN_KEEPALIVE char* plenvokat_tabelle_eingang(int laenge)
{
    eingang.resize(static_cast<std::size_t>(laenge));
    return eingang.data();
}

// Reads the piece in plenvokat_tabelle_eingang, or with ende = 1 ends the table; the
// results replace those of the call before.
EMSCRIPTEN_KEEPALIVE void plenvokat_tabelle_lesen(int ende)
{
    tabelle->ausgabe_.clear();
    tabelle->teile_.clear();
    tabelle->meldungen_.clear();
    try {
        if (ende != 0) {
            tabelle->ende();
        } else {
            tabelle->stueck(eingang);
        }
    } catch (const std::exception& fehler) {
        tabelle->kopffehler_ = std::string(" ") + fehler.what();
    }
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_ausgabe()
{
    return tabelle->ausgabe_.data();
}

// The pairs (block, end) as an array of twice plenvokat_tabelle_teile() numbers.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* plenvokat_tabelle_teilzeiger()
{
    return tabelle->teile_.data();
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_teile()
{
    return static_cast<int>(tabelle->teile_.size() / 2);
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_meldungen()
{
    return static_cast<int>(tabelle->meldungen_.size());
}

EMSCRIPTEN_KEEPALIVE double plenvokat_tabelle_meldungszeile(int i)
{
    return tabelle->meldungen_.at(static_cast<std::size_t>(i)).zeile;
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_meldungsblock(int i)
{
    return static_cast<int>(tabelle->meldungen_.at(static_cast<std::size_t>(i)).block);
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_meldungstext(int i)
{
    return tabelle->meldungen_.at(static_cast<std::size_t>(i)).text.c_str();
}

// After the end: the CSV header with its line end, or nothing when the header failed.
EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_kopf()
{
    return tabelle->kopf_.data();
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_kopflaenge()
{
    return static_cast<int>(tabelle->kopf_.size());
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_kopffehler()
{
    return tabelle->kopffehler_.c_str();
}

}  // extern "C"
