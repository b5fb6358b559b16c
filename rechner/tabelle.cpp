// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabelle.h"

#include "ausgabe.h"
#include "csvleser.h"
#include "eingabe.h"
#include "fortschritt.h"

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

// The data flow: the reading thread cuts the input into records (csvleser.h) and reads
// their counts (Tabellenleser) into blocks; the workers compute each block's series and
// write its texts; the calling thread writes the blocks in input order (ausgabe.h), the
// messages between the rows, and the progress bar (fortschritt.h).
namespace plenvokat::rechner {

namespace {

constexpr std::size_t lesegroesse = std::size_t{64} * 1024;
constexpr std::size_t zeilenproblock = 1024;
constexpr std::uint64_t arbeitproblock = std::uint64_t{1} << 21;  // series steps, some milliseconds
constexpr unsigned blockeprothread = 4;

struct Eintrag {
    Zeile zeile;
    Durchreiche durch;
    std::uint64_t nummer = 0;  // the row's line in the input, from 1
    std::string fehler;        // the message of a faulty row, as meldung gives it; empty for a row to compute
};

struct Block {
    std::vector<Eintrag> eintraege;
    std::size_t belegt = 0;  // entries in use; the others keep their memory for later blocks
    std::shared_ptr<const Spaltenplan> plan;  // the output's columns, once known
    std::uint64_t bisbyte = 0;  // input read up to here
    // Written by the worker:
    std::string ausgabe;
    std::string meldungen;
    // Where each message stands among the rows: the output before it, and its end in
    // meldungen, so that on one terminal both appear in input order.
    std::vector<std::pair<std::size_t, std::size_t>> stellen;
    std::uint64_t zeilen = 0;
    std::uint64_t fehlerhaft = 0;
    bool fertig = false;

    void leeren()
    {
        belegt = 0;
        ausgabe.clear();
        meldungen.clear();
        stellen.clear();
        zeilen = 0;
        fehlerhaft = 0;
        fertig = false;
    }
    Eintrag& neu()
    {
        if (belegt == eintraege.size()) {
            eintraege.emplace_back();
        }
        Eintrag& e = eintraege[belegt++];
        e.fehler.clear();
        return e;
    }
};

// The state all threads share. It lives as long as its last user: after a closed
// output pipe the reading thread may still wait on its input when the caller returns.
struct Gemeinsam {
    explicit Gemeinsam(const Tabellenauftrag& a)
        : auftrag(a), ring(std::max<std::size_t>(8, std::size_t{blockeprothread} * a.arbeiter))
    {
    }

    const Tabellenauftrag auftrag;
    std::mutex sperre;
    std::condition_variable lesen;     // the reader waits for a free slot
    std::condition_variable arbeiten;  // workers wait for a block
    std::condition_variable schreiben; // the writer waits for the next block in order
    std::vector<Block> ring;
    std::uint64_t gelesen = 0;      // blocks handed over by the reader
    std::uint64_t vergeben = 0;     // blocks taken by workers
    std::uint64_t geschrieben = 0;  // blocks written
    bool leseende = false;
    bool abbruch = false;
    Spaltenplan endplan;  // the output's columns, as known at the end of the input
    bool lesefehler = false;
    Art abbruchart = Art::eingabe;  // why the reader stopped everything

    Block& platz(std::uint64_t nummer) { return ring[static_cast<std::size_t>(nummer % ring.size())]; }
};

std::string zeilenmeldung(const Tabellenauftrag& a, std::uint64_t zeile, std::string_view grund)
{
    std::string text = a.name + ":" + std::to_string(zeile) + ": ";
    text += grund;
    return meldung(Fehler{Art::zeile, std::move(text)});
}

std::uint64_t arbeitvon(const Zeile& z, const Tabellenauftrag& a)
{
    // Some 10 us for the ratio's three quantiles, 15 us for the test (docs/statistik.md).
    // The exact limits of --nachweis some 100 us and more: searches over counts and powers.
    const std::uint64_t zusatz =
        (a.zusatz.intervall ? 2000 : 0) + (a.zusatz.test ? 3000 : 0) + (a.nachweis ? 50000 : 0);
    if (z.zeiten) {
        return 4000 + zusatz;  // the incomplete beta function, about as long as a short series
    }
    const auto k1 = static_cast<std::uint64_t>(z.k1);
    const auto k2 = static_cast<std::uint64_t>(z.k2);
    return 2 * (k1 + k2) + 100 + (a.geschlossen ? 4000 : 0) + zusatz;
}

// The input to counts: records from the Csvleser, read by the Tabellenleser into
// blocks of entries, each block handed to the workers once it carries enough work.
// Records arrive from inside libcsv's calls: no exception leaves datensatz, a stop
// is a flag seen between two pieces of input.
class Leser : public Datensatzziel {
public:
    explicit Leser(std::shared_ptr<Gemeinsam> g)
        : g_(std::move(g)),
          tabelle_(g_->auftrag.zeiten, g_->auftrag.spalten, berechnetespalten(ausgabeform(g_->auftrag)))
    {
    }

    void operator()()
    {
        try {
            lauf();
        } catch (const std::exception& fehler) {
            abbrechen(Fehler{Art::eingabe, fehler.what()});
        }
    }

    void datensatz(const Datensatz& satz) override
    {
        if (halt_) {
            return;
        }
        Eintrag& e = block_.neu();
        e.nummer = satz.zeile;
        if (!satz.fehler.empty()) {
            e.fehler = zeilenmeldung(g_->auftrag, satz.zeile, satz.fehler);
            fertigeintrag(10);
            return;
        }
        grund_.clear();
        switch (tabelle_.lies(satz.felder, e.zeile, e.durch, grund_)) {
        case Zeilenart::leer:
        case Zeilenart::kopf:
            --block_.belegt;
            return;
        case Zeilenart::kopffehler:
            --block_.belegt;
            kopffehler_ = g_->auftrag.name + ":" + std::to_string(satz.zeile) + ": " + grund_;
            halt_ = true;
            return;
        case Zeilenart::fehler:
            e.fehler = zeilenmeldung(g_->auftrag, satz.zeile, grund_);
            fertigeintrag(10);
            return;
        case Zeilenart::daten:
            fertigeintrag(arbeitvon(e.zeile, g_->auftrag));
            return;
        }
    }

private:
    void lauf()
    {
        Csvleser csv(*this);
        bool lesefehler = false;
        std::vector<char> puffer(lesegroesse);
        while (!halt_) {
            std::size_t n = 0;
            try {
                n = lesen(g_->auftrag.eingabe, puffer, g_->auftrag.name);
            } catch (const Fehler& fehler) {
                csv.ende();
                Eintrag& e = block_.neu();
                e.nummer = 0;
                e.fehler = meldung(fehler);
                lesefehler = true;
                break;
            }
            if (n == 0) {
                csv.ende();
                break;
            }
            bytes_ += n;
            csv.stueck(std::string_view(puffer.data(), n));
            if (!halt_ && n < puffer.size() && block_.belegt > 0) {
                // Nothing more at hand: hand over what there is, so slow input streams.
                halt_ = !weitergeben();
            }
        }
        if (!kopffehler_.empty()) {
            abbrechen(Fehler{Art::bedienung, kopffehler_});
            return;
        }
        if (halt_ || (block_.belegt > 0 && !weitergeben())) {
            return;  // the writer stopped everything
        }
        const std::lock_guard<std::mutex> halt(g_->sperre);
        g_->leseende = true;
        g_->lesefehler = g_->lesefehler || lesefehler;
        g_->endplan = tabelle_.plan() ? *tabelle_.plan() : tabelle_.endplan();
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

    void fertigeintrag(std::uint64_t arbeit)
    {
        arbeit_ += arbeit;
        if (block_.belegt >= zeilenproblock || arbeit_ >= arbeitproblock) {
            halt_ = !weitergeben();
        }
    }

    // Hands the block to the workers once a slot is free; false after an abort.
    bool weitergeben()
    {
        block_.plan = tabelle_.plan();
        block_.bisbyte = bytes_;
        arbeit_ = 0;
        std::unique_lock<std::mutex> halt(g_->sperre);
        g_->lesen.wait(halt, [this] { return g_->abbruch || g_->gelesen - g_->geschrieben < g_->ring.size(); });
        if (g_->abbruch) {
            return false;
        }
        Block& platz = g_->platz(g_->gelesen);
        std::swap(platz, block_);
        ++g_->gelesen;
        g_->arbeiten.notify_one();
        halt.unlock();
        block_.leeren();  // the slot's old memory, for the next block
        return true;
    }

    std::shared_ptr<Gemeinsam> g_;
    Tabellenleser tabelle_;
    Block block_;
    std::string grund_;
    std::string kopffehler_;
    bool halt_ = false;
    std::uint64_t bytes_ = 0;
    std::uint64_t arbeit_ = 0;
};

// Counts to series and texts: one block, on a worker.
void blockrechnen(const Tabellenauftrag& a, Block& b, Rechenzustand& z, Ergebnis& e)
{
    const Ausgabeform form = ausgabeform(a);
    for (std::size_t i = 0; i < b.belegt; ++i) {
        const Eintrag& eintrag = b.eintraege[i];
        if (!eintrag.fehler.empty()) {
            b.meldungen += eintrag.fehler;
            b.stellen.emplace_back(b.ausgabe.size(), b.meldungen.size());
            if (eintrag.nummer > 0) {  // 0: a message about the input as a whole
                ++b.zeilen;
                ++b.fehlerhaft;
            }
            continue;
        }
        ++b.zeilen;
        try {
            berechnen(eintrag.zeile, a.geschlossen, a.trenner, z, e, a.zusatz, a.nachweis ? &*a.nachweis : nullptr);
            zeileschreiben(form, *b.plan, eintrag.zeile, eintrag.durch, e, b.ausgabe);
        } catch (const std::exception& fehler) {
            b.meldungen += zeilenmeldung(a, eintrag.nummer, fehler.what());
            b.stellen.emplace_back(b.ausgabe.size(), b.meldungen.size());
            ++b.fehlerhaft;
        }
    }
}

void arbeiter(const std::shared_ptr<Gemeinsam>& g)
{
    // Each worker has its own state, on its own stack: nothing is shared while computing.
    Rechenzustand z;
    Ergebnis e;
    std::unique_lock<std::mutex> halt(g->sperre);
    for (;;) {
        g->arbeiten.wait(halt, [&g] { return g->abbruch || g->leseende || g->vergeben < g->gelesen; });
        if (g->abbruch || g->vergeben == g->gelesen) {
            return;  // leseende, and nothing left to take
        }
        Block& b = g->platz(g->vergeben++);
        halt.unlock();
        blockrechnen(g->auftrag, b, z, e);
        halt.lock();
        b.fertig = true;
        g->schreiben.notify_one();
    }
}

// Output: one block's rows and messages in turn, as they stand in the input. Once a
// write of the rows failed (schreibfehler), only messages follow.
void blockausgeben(const Tabellenauftrag& a, const Block& b, std::optional<Fehler>& schreibfehler,
                   Fortschritt& fortschritt)
{
    const std::string_view ausgabe = b.ausgabe;
    std::size_t zeilenbis = 0;
    std::size_t meldungenbis = 0;
    for (std::size_t i = 0; i <= b.stellen.size(); ++i) {
        const auto [ausgabestelle, meldungsende] =
            i < b.stellen.size() ? b.stellen[i] : std::pair{ausgabe.size(), b.meldungen.size()};
        if (!schreibfehler && ausgabestelle > zeilenbis) {
            fortschritt.wegvor(false);
            schreibfehler = allesschreiben(a.ausgabe, ausgabe.substr(zeilenbis, ausgabestelle - zeilenbis));
        }
        zeilenbis = ausgabestelle;
        if (meldungsende > meldungenbis) {
            fortschritt.wegvor(true);
            allesschreiben(a.fehlerausgabe,
                           std::string_view(b.meldungen).substr(meldungenbis, meldungsende - meldungenbis));
        }
        meldungenbis = meldungsende;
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
        if (!kopf && b.plan) {
            fortschritt.wegvor(false);
            kopfschreiben(*b.plan);
        }
        blockausgeben(auftrag, b, schreibfehler, fortschritt);
        bilanz.zeilen += b.zeilen;
        bilanz.fehlerhaft += b.fehlerhaft;
        fortschritt.melden(bilanz.zeilen, b.bisbyte);
        halt.lock();
        b.fertig = false;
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
