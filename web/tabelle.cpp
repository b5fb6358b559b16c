// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table for the page, by the command line's own core (rechner/tabellenkern.h). The
// reading worker feeds the file's pieces to the core and passes its blocks on as bytes;
// the computing workers compute them; the page writes their outputs in order behind
// the header: the bytes plenvokat-rechnen --tabelle writes.

#include "ergebnis.h"
#include "rechenzustand.h"
#include "tabellenkern.h"
#include "zahlentext.h"

#include <emscripten/emscripten.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace plenvokat;
using namespace plenvokat::rechner;

const Rechenweise weise{};  // CSV, the columns of plenvokat-rechnen --tabelle without options

// The blocks of the last piece, as bytes.
class Sammler final : public Blockziel {
public:
    bool block(Zeilenblock& b) override
    {
        bloecke.emplace_back();
        blockschreiben(b, bloecke.back());
        return true;
    }
    std::vector<std::string> bloecke;
};

struct Lesen {
    Sammler sammler;
    Tabellenkern kern{sammler, weise};
    std::string plan;  // the plan as bytes: the one of a table without a header until known
    bool planneu = false;  // since the call before
    bool endgueltig = false;
    std::string kopf;  // the CSV header with its line end, once known
    std::string kopffehler;
    double kopffehlerzeile = 0;
};

struct Rechnen {
    Rechenweise weise;  // with the page's separators
    Spaltenplan plan;
    Zeilenblock block;
    Blockergebnis ergebnis;
    Rechenplatz platz;  // kept from block to block
};

std::unique_ptr<Lesen> leser;
std::unique_ptr<Rechnen> rechenwerk;
std::string eingang;  // the next piece, block or plan, written by the page

}  // namespace

extern "C" {

// Room for the next piece of the input, block or plan, of laenge bytes.
EMSCRIPTEN_KEEPALIVE char* plenvokat_tabelle_eingang(int laenge)
{
    eingang.resize(static_cast<std::size_t>(laenge));
    return eingang.data();
}

// --- The reading worker -----------------------------------------------------------

EMSCRIPTEN_KEEPALIVE void plenvokat_tabelle_anfang()
{
    leser = std::make_unique<Lesen>();
}

// Reads the piece in plenvokat_tabelle_eingang, or with ende = 1 ends the input; gives
// the number of blocks it made, which replace those of the call before.
EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_lesen(int ende)
{
    Lesen& l = *leser;
    l.sammler.bloecke.clear();
    try {
        if (ende != 0) {
            l.kern.ende();
        } else {
            l.kern.stueck(eingang);
            l.kern.weitergeben();  // what a piece gave goes out with it, its faults at once
        }
    } catch (const std::exception& fehler) {
        l.kopffehler = fehler.what();
    }
    if (const auto& k = l.kern.kopffehler()) {
        l.kopffehler = k->grund;
        l.kopffehlerzeile = static_cast<double>(k->zeile);
        l.sammler.bloecke.clear();
    }
    l.planneu = false;
    if (l.kopffehler.empty() && (l.plan.empty() || (!l.endgueltig && (l.kern.planbekannt() || ende != 0)))) {
        // Rows before the columns are known are all faulty: any plan computes them.
        const Spaltenplan plan = l.kern.plan();
        l.plan.clear();
        planschreiben(plan, l.plan);
        l.planneu = true;
        l.endgueltig = l.kern.planbekannt() || ende != 0;
        if (l.endgueltig) {
            l.kopf = kopfzeile(weise.form, plan);
        }
    }
    return static_cast<int>(l.sammler.bloecke.size());
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_block(int i)
{
    return leser->sammler.bloecke.at(static_cast<std::size_t>(i)).data();
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_blocklaenge(int i)
{
    return static_cast<int>(leser->sammler.bloecke.at(static_cast<std::size_t>(i)).size());
}

// The plan for the computing workers, when it changed with the last piece; the header
// once the columns are known.
EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_planneu()
{
    return leser->planneu ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_plan()
{
    return leser->plan.data();
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_planlaenge()
{
    return static_cast<int>(leser->plan.size());
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_kopf()
{
    return leser->kopf.data();
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_kopflaenge()
{
    return static_cast<int>(leser->kopf.size());
}

// Why nothing can be computed, as the command line says it after "<name>:<line>: ";
// empty while the table goes on. Its line: 0 for a fault of the input as a whole.
EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_kopffehler()
{
    return leser->kopffehler.c_str();
}

EMSCRIPTEN_KEEPALIVE double plenvokat_tabelle_kopffehlerzeile()
{
    return leser->kopffehlerzeile;
}

// --- A computing worker -----------------------------------------------------------

// A new table with the page's separators and the plan in plenvokat_tabelle_eingang.
EMSCRIPTEN_KEEPALIVE void plenvokat_tabelle_rechenanfang(int dezimal, int tausender)
{
    rechenwerk = std::make_unique<Rechnen>();
    rechenwerk->weise.trenner = Trenner{static_cast<char>(dezimal), static_cast<char>(tausender)};
    rechenwerk->plan = planlesen(eingang);
}

// Computes the block in plenvokat_tabelle_eingang; gives its number of messages.
EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_rechnen()
{
    Rechnen& r = *rechenwerk;
    blocklesen(eingang, r.block);
    r.block.plan = std::shared_ptr<const Spaltenplan>(std::shared_ptr<void>(), &r.plan);
    r.ergebnis.leeren();
    blockrechnen(r.weise, r.block, r.platz, r.ergebnis);
    return static_cast<int>(r.ergebnis.meldungen.size());
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_ausgabe()
{
    return rechenwerk->ergebnis.ausgabe.data();
}

EMSCRIPTEN_KEEPALIVE int plenvokat_tabelle_ausgabelaenge()
{
    return static_cast<int>(rechenwerk->ergebnis.ausgabe.size());
}

EMSCRIPTEN_KEEPALIVE double plenvokat_tabelle_meldungszeile(int i)
{
    return static_cast<double>(rechenwerk->ergebnis.meldungen.at(static_cast<std::size_t>(i)).zeile);
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_tabelle_meldungstext(int i)
{
    return rechenwerk->ergebnis.meldungen.at(static_cast<std::size_t>(i)).grund.c_str();
}

}  // extern "C"
