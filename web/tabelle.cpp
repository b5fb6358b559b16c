// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table for the page, by the command line's own reader and writer (rechner/). One
// worker reads the whole table only to find where its blocks of rows begin; the others
// each read the input up to the first such beginning (the header and the rows that
// settle the columns), then the stretches between beginnings the page gives them, and
// compute their rows. The page puts the stretches together in order, behind the
// header: the bytes plenvokat-rechnen --tabelle writes.

#include "csvleser.h"
#include "ergebnis.h"
#include "rechenzustand.h"
#include "zahlentext.h"
#include "zeile.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace plenvokat;
using namespace plenvokat::rechner;

constexpr std::uint64_t zeilenproblock = 64;  // the least stretch a worker is given
constexpr Ausgabeform form{};  // CSV, the columns of plenvokat-rechnen --tabelle without options

// Read by the getters below, which cppcheck does not follow into extern "C".
struct Meldung {
    double zeile;      // cppcheck-suppress unusedStructMember ; the row's line in the input, from 1
    std::string text;  // cppcheck-suppress unusedStructMember
};

// Where a block of rows begins: at the start of the line its first record begins on.
// From there on the reader is where it is after any other record: outside quotes, no
// comment, the delimiter and the columns known.
struct Anfangsstelle {
    std::uint64_t block;
    std::uint64_t zeile;
};

class Webtabelle final : public Datensatzziel {
public:
    Webtabelle(bool schneiden, Trenner trenner)
        : schneiden_(schneiden),
          trenner_(trenner),
          rechnen_(!schneiden),
          leser_(std::nullopt, {}, berechnetespalten(form))
    {
    }

    void stueck(std::string_view daten)
    {
        csv_.stueck(daten);
        if (schneiden_) {
            zeilensuchen(daten);
        }
    }

    void ende()
    {
        csv_.ende();
        aufloesen();
        if (kopffehler_.empty()) {
            kopf_ = kopfzeile(form, leser_.plan() ? *leser_.plan() : leser_.endplan());
        }
    }

    // The rows from here on are numbered from block on, their lines moved by verschiebung,
    // and computed only with rechnen.
    void bereich(std::uint64_t block, std::int64_t verschiebung, bool rechnen)
    {
        zeilen_ = block * zeilenproblock;
        verschiebung_ = verschiebung;
        rechnen_ = rechnen;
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
            zeilenfehler(satz.zeile, satz.fehler, leser_.plan() != nullptr);
            return;
        }
        const bool planbekannt = leser_.plan() != nullptr;
        if (schneiden_ && planbekannt) {
            naechster(satz.zeile, true);  // from here on every record is a row, good or faulty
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
            zeilenfehler(satz.zeile, grund_, planbekannt);
            return;
        case Zeilenart::daten:
            break;
        }
        naechster(satz.zeile, planbekannt);
        if (!rechnen_) {
            return;
        }
        try {
            berechnen(zeile_, false, trenner_, z_, e_);
            zeileschreiben(form, *leser_.plan(), zeile_, durch_, e_, ausgabe_);
        } catch (const std::exception& fehler) {
            meldungen_.push_back({zeilennummer(satz.zeile), fehler.what()});
        }
    }

    // What the last piece gave: the rows' bytes, the faulty rows and, when cutting, the
    // blocks' beginnings (block, line, byte; block, line, byte; ...).
    std::string ausgabe_;
    std::vector<Meldung> meldungen_;
    std::vector<double> schnitte_;
    std::string kopf_;
    // What stops the table, after its name: "<line>: <reason>" for the header, as the
    // command line says it, " <reason>" for the input as a whole.
    std::string kopffehler_;

private:
    // A block that begins once the columns are known can be read apart from the rows
    // before it, behind the input up to the first such block.
    void naechster(std::uint64_t zeile, bool planbekannt)
    {
        if (schneiden_ && planbekannt && zeilen_ % zeilenproblock == 0 && zeilen_ > 0) {
            offen_.push_back({zeilen_ / zeilenproblock, zeile});
        }
        ++zeilen_;
    }

    double zeilennummer(std::uint64_t zeile) const
    {
        return static_cast<double>(static_cast<std::int64_t>(zeile) + verschiebung_);
    }

    void zeilenfehler(std::uint64_t zeile, std::string_view grund, bool planbekannt)
    {
        naechster(zeile, planbekannt);
        if (rechnen_) {
            meldungen_.push_back({zeilennummer(zeile), std::string(grund)});
        }
    }

    // The lines as the reader counts them: LF, CR LF and a lone CR each end one.
    void zeilensuchen(std::string_view daten)
    {
        for (const char c : daten) {
            if (cr_ && c == '\n') {
                cr_ = false;
                ++stelle_;
                continue;
            }
            cr_ = false;
            if (zeilenbeginn_) {
                zeilenbeginn_ = false;
                zeilenanfang_ = stelle_;
                aufloesen();
            }
            if (c == '\r' || c == '\n') {
                ++zeile_nr_;
                zeilenbeginn_ = true;
                cr_ = c == '\r';
            }
            ++stelle_;
        }
    }

    // The beginnings whose line has been found; one whose line was passed before the
    // reader passed on its record is left out, and its block read with the one before.
    void aufloesen()
    {
        while (!offen_.empty() && offen_.front().zeile <= zeile_nr_) {
            if (offen_.front().zeile == zeile_nr_ && !zeilenbeginn_) {
                schnitte_.insert(schnitte_.end(), {static_cast<double>(offen_.front().block),
                                                   static_cast<double>(offen_.front().zeile),
                                                   static_cast<double>(zeilenanfang_)});
            } else if (offen_.front().zeile == zeile_nr_) {
                return;  // its line has not begun yet
            }
            offen_.pop_front();
        }
    }

    bool schneiden_;
    Trenner trenner_;
    bool rechnen_;
    std::int64_t verschiebung_ = 0;
    Tabellenleser leser_;
    Csvleser csv_{*this};
    std::uint64_t zeilen_ = 0;  // rows so far, faulty ones included
    Zeile zeile_;
    Durchreiche durch_;
    std::string grund_;
    Rechenzustand z_;
    Ergebnis e_;

    std::deque<Anfangsstelle> offen_;  // beginnings whose byte is not known yet
    std::uint64_t zeile_nr_ = 1;       // the line of the next byte
    std::uint64_t stelle_ = 0;         // the next byte's place in the input
    std::uint64_t zeilenanfang_ = 0;   // where line zeile_nr_ began
    bool zeilenbeginn_ = true;         // the next byte begins line zeile_nr_
    bool cr_ = false;
};

std::unique_ptr<Webtabelle> tabelle;
std::string eingang;  // the next piece, written by the page

}  // namespace

extern "C" {

// A new table with the given separators: schneiden = 1 for the reader that finds the
// blocks' beginnings (and the header), 0 for one that computes rows.
EMSCRIPTEN_KEEPALIVE void plenvokat_tabelle_anfang(int schneiden, int dezimal, int tausender)
{
    const Trenner trenner{static_cast<char>(dezimal), static_cast<char>(tausender)};
    tabelle = std::make_unique<Webtabelle>(schneiden != 0, trenner);
}

// The rows read next: numbered from block on, their lines moved by verschiebung, and
// computed with rechnen = 1 or only counted.
EMSCRIPTEN_KEEPALIVE void plenvokat_tabelle_bereich(double block, double verschiebung, int rechnen)
{
    tabelle->bereich(static_cast<std::uint64_t>(block), static_cast<std::int64_t>(verschiebung), rechnen != 0);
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
    tabelle->meldungen_.clear();
    tabelle->schnitte_.clear();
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

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_ausgabelaenge()
{
    return static_cast<int>(tabelle->ausgabe_.size());
}

// The beginnings as an array of three times plenvokat_tabelle_schnitte() numbers.
EMSCRIPTEN_KEEPALIVE const double* plenvokat_tabelle_schnittzeiger()
{
    return tabelle->schnitte_.data();
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_schnitte()
{
    return static_cast<int>(tabelle->schnitte_.size() / 3);
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_meldungen()
{
    return static_cast<int>(tabelle->meldungen_.size());
}

EMSCRIPTEN_KEEPALIVE double plenvokat_tabelle_meldungszeile(int i)
{
    return tabelle->meldungen_.at(static_cast<std::size_t>(i)).zeile;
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
