// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabelle.h"

#include "ausgabe.h"
#include "eingabe.h"
#include "fortschritt.h"
#include "tabellenkern.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// The data flow: the reading thread feeds the input to the table's core
// (tabellenkern.h), whose blocks of rows go through a ring to the workers, which compute
// and write them; the calling thread writes the blocks in input order (ausgabe.h), the
// messages between the rows, and the progress bar (fortschritt.h).
namespace plenvokat::rechner {

namespace {

constexpr std::size_t lesegroesse = std::size_t{64} * 1024;
constexpr unsigned blockeprothread = 4;
// What the blocks between the reader and the writer hold at most, however many
// threads there are: the rows, and their bytes.
constexpr std::size_t hoechstzeilenimumlauf = std::size_t{1} << 16;
constexpr std::uint64_t hoechstbytesimumlauf = std::uint64_t{1} << 26;
constexpr std::size_t kleinsterblock = 64;  // rows, so that many threads do not wait on each other

struct Block {
    Zeilenblock zeilen;
    Blockergebnis ergebnis;  // written by the worker
    bool fertig = false;
};

// The state all threads share. It lives as long as its last user: after a closed
// output pipe the reading thread may still wait on its input when the caller returns.
struct Gemeinsam {
    explicit Gemeinsam(const Tabellenauftrag& a)
        : auftrag(a), weise{ausgabeform(a), a.zusatz, a.trenner, a.nachweis},
          ring(std::clamp<std::size_t>(std::size_t{blockeprothread} * std::max(1U, a.arbeiter), 8,
                                       hoechstzeilenimumlauf / kleinsterblock))
    {
    }

    const Tabellenauftrag auftrag;
    const Rechenweise weise;
    std::mutex sperre;
    std::condition_variable lesen;     // the reader waits for a free slot
    std::condition_variable arbeiten;  // workers wait for a block
    std::condition_variable schreiben; // the writer waits for the next block in order
    std::vector<Block> ring;
    std::uint64_t gelesen = 0;      // blocks handed over by the reader
    std::uint64_t vergeben = 0;     // blocks taken by workers
    std::uint64_t geschrieben = 0;  // blocks written
    std::uint64_t umlaufbytes = 0;  // the bytes of the blocks handed over and not yet written
    bool leseende = false;
    bool abbruch = false;
    Spaltenplan endplan;  // the output's columns, as known at the end of the input
    bool lesefehler = false;
    Art abbruchart = Art::eingabe;  // why the reader stopped everything

    Block& platz(std::uint64_t nummer) { return ring[static_cast<std::size_t>(nummer % ring.size())]; }
};

std::string zeilenmeldung(const Tabellenauftrag& a, std::uint64_t zeile, std::string_view grund)
{
    std::string text = namegezeigt(a.name) + ":" + std::to_string(zeile) + ": ";
    text += grund;
    return meldung(Fehler{Art::zeile, std::move(text)});
}

// The reading thread: the input's bytes into the table's core, whose blocks it hands
// to the workers through the ring.
class Leser : public Blockziel {
public:
    explicit Leser(std::shared_ptr<Gemeinsam> g) : g_(std::move(g)) {}

    void operator()()
    {
        try {
            lauf();
        } catch (const std::exception& fehler) {
            abbrechen(Fehler{Art::eingabe, fehler.what()});
        }
    }

    // Hands the block to the workers once a slot is free; false after an abort.
    bool block(Zeilenblock& b) override
    {
        std::unique_lock<std::mutex> halt(g_->sperre);
        g_->lesen.wait(halt, [this] {
            return g_->abbruch ||
                   (g_->gelesen - g_->geschrieben < g_->ring.size() && g_->umlaufbytes < hoechstbytesimumlauf);
        });
        if (g_->abbruch) {
            return false;
        }
        Block& platz = g_->platz(g_->gelesen);
        std::swap(platz.zeilen, b);
        g_->umlaufbytes += platz.zeilen.bytes;
        ++g_->gelesen;
        g_->arbeiten.notify_one();
        return true;
    }

private:
    void lauf()
    {
        const std::size_t ringgroesse = g_->ring.size();
        Blockgrenzen grenzen;
        grenzen.zeilen = std::clamp<std::size_t>(hoechstzeilenimumlauf / ringgroesse, kleinsterblock, grenzen.zeilen);
        grenzen.bytes = std::clamp<std::uint64_t>(hoechstbytesimumlauf / ringgroesse, 4096, grenzen.bytes);
        Tabellenkern kern(*this, g_->weise, g_->auftrag.zeiten, g_->auftrag.spalten, grenzen);
        bool lesefehler = false;
        std::vector<char> puffer(lesegroesse);
        while (!kern.angehalten()) {
            std::size_t n = 0;
            try {
                n = lesen(g_->auftrag.eingabe, puffer, g_->auftrag.name);
            } catch (const Fehler& fehler) {
                kern.eingabefehler(meldung(fehler));
                lesefehler = true;
                break;
            }
            if (n == 0) {
                break;
            }
            kern.stueck(std::string_view(puffer.data(), n));
            if (n < puffer.size()) {
                kern.weitergeben();  // nothing more at hand: hand over what there is, so slow input streams
            }
        }
        kern.ende();
        if (const auto& kopf = kern.kopffehler()) {
            abbrechen(Fehler{Art::bedienung,
                             namegezeigt(g_->auftrag.name) + ":" + std::to_string(kopf->zeile) + ": " + kopf->grund});
            return;
        }
        if (kern.angehalten()) {
            return;  // the writer stopped everything
        }
        const std::lock_guard<std::mutex> halt(g_->sperre);
        g_->leseende = true;
        g_->lesefehler = g_->lesefehler || lesefehler;
        g_->endplan = kern.plan();
        g_->arbeiten.notify_all();
        g_->schreiben.notify_all();
    }

    void abbrechen(const Fehler& fehler)
    {
        const std::lock_guard<std::mutex> halt(g_->sperre);
        g_->lesefehler = true;
        g_->abbruchart = fehler.art;
        melden(fehler, g_->auftrag.fehlerausgabe);
        g_->abbruch = true;
        g_->arbeiten.notify_all();
        g_->schreiben.notify_all();
    }

    std::shared_ptr<Gemeinsam> g_;
};

void arbeiter(const std::shared_ptr<Gemeinsam>& g)
{
    // Each worker has its own state, on its own stack: nothing is shared while computing.
    Rechenplatz platz;
    std::unique_lock<std::mutex> halt(g->sperre);
    for (;;) {
        g->arbeiten.wait(halt, [&g] { return g->abbruch || g->leseende || g->vergeben < g->gelesen; });
        if (g->abbruch || g->vergeben == g->gelesen) {
            return;  // leseende, and nothing left to take
        }
        Block& b = g->platz(g->vergeben++);
        halt.unlock();
        b.ergebnis.leeren();
        blockrechnen(g->weise, b.zeilen, platz, b.ergebnis);
        halt.lock();
        b.fertig = true;
        g->schreiben.notify_one();
    }
}

// Output: one block's rows and messages in turn, as they stand in the input. Once a
// write of the rows failed (schreibfehler), only messages follow.
void blockausgeben(const Tabellenauftrag& a, const Blockergebnis& b, std::optional<Fehler>& schreibfehler,
                   Fortschritt& fortschritt)
{
    const std::string_view ausgabe = b.ausgabe;
    std::size_t zeilenbis = 0;
    for (std::size_t i = 0; i <= b.meldungen.size(); ++i) {
        const std::size_t stelle = i < b.meldungen.size() ? b.meldungen[i].stelle : ausgabe.size();
        if (!schreibfehler && stelle > zeilenbis) {
            fortschritt.wegvor(false);
            schreibfehler = allesschreiben(a.ausgabe, ausgabe.substr(zeilenbis, stelle - zeilenbis));
        }
        zeilenbis = stelle;
        if (i < b.meldungen.size()) {
            const Blockmeldung& m = b.meldungen[i];
            fortschritt.wegvor(true);
            // 0: a message about the input as a whole, already as it goes out
            allesschreiben(a.fehlerausgabe, m.zeile > 0 ? zeilenmeldung(a, m.zeile, m.grund) : m.grund);
        }
    }
}

}  // namespace

Ausgabeform ausgabeform(const Tabellenauftrag& auftrag)
{
    return {auftrag.format, auftrag.geschlossen, auftrag.zusatz.intervall, auftrag.zusatz.test,
            auftrag.nachweis.has_value()};
}

Tabellenbilanz tabellerechnen(const Tabellenauftrag& auftrag)
{
    const std::uint64_t groesse = eingabegroesse(auftrag.eingabe);  // before anything is read
    auto g = std::make_shared<Gemeinsam>(auftrag);
    const unsigned anzahl = std::max(1U, auftrag.arbeiter);
    std::vector<std::thread> arbeitende;
    arbeitende.reserve(anzahl);
    std::thread leser(Leser{g});
    for (unsigned i = 0; i < anzahl; ++i) {
        arbeitende.emplace_back(arbeiter, g);
    }

    Tabellenbilanz bilanz;
    Fortschritt fortschritt(auftrag.fehlerausgabe, auftrag.fortschritt, groesse, ::isatty(auftrag.ausgabe) == 1);
    bool kopf = auftrag.format == Format::json;  // JSON Lines have no header
    std::optional<Fehler> schreibfehler;
    auto kopfschreiben = [&](const Spaltenplan& plan) {
        kopf = true;
        schreibfehler = allesschreiben(auftrag.ausgabe, kopfzeile(ausgabeform(auftrag), plan));
    };
    auto unterbrochen = [&auftrag] { return auftrag.unterbrechung != nullptr && auftrag.unterbrechung->load(); };

    std::unique_lock<std::mutex> halt(g->sperre);
    for (;;) {
        const bool bereit = g->schreiben.wait_for(halt, Fortschritt::takt, [&g] {
            return g->abbruch || (g->geschrieben < g->gelesen && g->platz(g->geschrieben).fertig) ||
                   (g->leseende && g->geschrieben == g->gelesen);
        });
        if (unterbrochen()) {
            g->abbruch = true;
            g->arbeiten.notify_all();
            g->lesen.notify_all();
            break;
        }
        if (!bereit) {
            halt.unlock();
            fortschritt.vielleichtzeichnen();
            halt.lock();
            continue;
        }
        if (g->abbruch || g->geschrieben == g->gelesen) {
            break;
        }
        Block& b = g->platz(g->geschrieben);
        halt.unlock();
        if (!kopf && b.zeilen.plan) {
            fortschritt.wegvor(false);
            kopfschreiben(*b.zeilen.plan);
        }
        blockausgeben(auftrag, b.ergebnis, schreibfehler, fortschritt);
        bilanz.zeilen += b.ergebnis.zeilen;
        bilanz.fehlerhaft += b.ergebnis.fehlerhaft;
        fortschritt.melden(bilanz.zeilen, b.zeilen.bisbyte);
        halt.lock();
        b.fertig = false;
        g->umlaufbytes -= b.zeilen.bytes;
        ++g->geschrieben;
        g->lesen.notify_one();
        if (schreibfehler) {
            g->abbruch = true;
            g->arbeiten.notify_all();
            g->lesen.notify_all();
            break;
        }
        halt.unlock();
        fortschritt.vielleichtzeichnen();
        halt.lock();
    }
    const bool abgebrochen = g->abbruch;
    const bool lesefehler = g->lesefehler;
    const Art abbruchart = g->abbruchart;
    halt.unlock();

    for (std::thread& t : arbeitende) {
        t.join();
    }
    const bool rohrzu = schreibfehler && schreibfehler->art == Art::rohrzu;
    if (rohrzu || unterbrochen()) {
        fortschritt.weg();
        leser.detach();  // it may wait on its input for ever; the caller ends the process
        bilanz.fehler = rohrzu ? Art::rohrzu : Art::unterbrochen;
        return bilanz;
    }
    leser.join();
    if (!kopf && !schreibfehler && !abgebrochen && !lesefehler) {  // an empty table: its header alone
        kopfschreiben(g->endplan);
    }
    fortschritt.weg();
    if (schreibfehler) {
        if (schreibfehler->art != Art::rohrzu) {
            melden(*schreibfehler, auftrag.fehlerausgabe);
        }
        bilanz.fehler = schreibfehler->art;
    } else if (lesefehler || abgebrochen) {
        bilanz.fehler = abbruchart;
    } else if (bilanz.fehlerhaft > 0) {
        bilanz.fehler = Art::zeile;
    }
    return bilanz;
}

}  // namespace plenvokat::rechner
