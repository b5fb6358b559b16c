// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabellenkern.h"

#include <array>
#include <cstring>
#include <exception>
#include <span>
#include <stdexcept>
#include <utility>

namespace plenvokat::rechner {

namespace {

// Turns delivered input bytes into bounded blocks of entries, and a block into output text with
// messages. The bytes pass through the CSV reader, which calls datensatz back for a record; its
// entry is filled in place in block_, weighed, and the block goes to the target once a limit is
// reached. blockrechnen then needs only the block, its plan and the worker's own room. Blocks and
// plans can also travel as bytes, where writer and reader must keep the same field order and
// widths. halt_ ends reading for good, after a header fault or when the target declines.
constexpr std::size_t grosseintrag = std::size_t{64} * 1024;  // memory an idle entry may keep

// The weight only decides where blocks are cut. With nothing but nachweis set, counts of 1000 and
// 600 weigh 800 + 100 + 50000 = 50900, so the default limit of 2097152 is reached at the 42nd such
// row; without nachweis the limit of 1024 rows comes first.
std::uint64_t arbeitvon(const Zeile& z, const Rechenweise& w)
{
    // Some 10 us for the ratio's three quantiles, 15 us for the test (docs/statistik.md).
    // The exact limits of --nachweis some 100 us and more: searches over counts and powers.
    const std::uint64_t zusatz =
        (w.zusatz.intervall ? 2000 : 0) + (w.zusatz.test ? 3000 : 0) + (w.nachweis ? 50000 : 0);
    if (z.zeiten) {
        return 4000 + zusatz;  // the incomplete beta function, about as long as a short series
    }
    const auto k1 = static_cast<std::uint64_t>(z.k1);
    const auto k2 = static_cast<std::uint64_t>(z.k2);
    // Some 2 (k1 + k2) steps of the series, which take a quarter of their time alone
    // in lanes (bench/runs/2027-01-04-bahnen.md); blocks of a few rows would leave lanes empty.
    return (k1 + k2) / 2 + 100 + (w.form.geschlossen ? 4000 : 0) + zusatz;
}

// Fixed-width numbers and length-prefixed texts, in this machine's byte order: the
// bytes only travel between the workers of one page.
class Schreiber {
public:
    explicit Schreiber(std::string& aus) : aus_(aus) {}
    // The argument's type fixes the width written, so the reader must ask for exactly the same
    // type.
    template <class T>
    void zahl(T wert)
    {
        char roh[sizeof(T)];
        std::memcpy(roh, &wert, sizeof(T));
        aus_.append(roh, sizeof(T));
    }
    void text(std::string_view t)
    {
        zahl(static_cast<std::uint32_t>(t.size()));
        aus_.append(t);
    }

private:
    std::string& aus_;
};

class Leser {
public:
    explicit Leser(std::string_view daten) : rest_(daten) {}
    template <class T>
    T zahl()
    {
        if (rest_.size() < sizeof(T)) {
            throw std::length_error("a block's bytes end too early");
        }
        T wert{};
        std::memcpy(&wert, rest_.data(), sizeof(T));
        rest_.remove_prefix(sizeof(T));
        return wert;
    }
    // The view points into the bytes given to the constructor; callers copy it before those go
    // away.
    std::string_view text()
    {
        const auto laenge = zahl<std::uint32_t>();
        if (rest_.size() < laenge) {
            throw std::length_error("a block's bytes end too early");
        }
        const std::string_view t = rest_.substr(0, laenge);
        rest_.remove_prefix(laenge);
        return t;
    }
    bool leer() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

}  // namespace

// Only fehler is reset: zeile and durch keep an earlier record's values until they are
// overwritten. The reference holds until the next call, which may move the vector.
Eintrag& Zeilenblock::neu()
{
    if (belegt == eintraege.size()) {
        eintraege.emplace_back();
    }
    Eintrag& e = eintraege[belegt++];
    e.fehler.clear();
    return e;
}

void Zeilenblock::leeren()
{
    for (std::size_t i = 0; i < belegt; ++i) {
        if (eintraege[i].durch.bytes() > grosseintrag) {
            eintraege[i].durch = Durchreiche{};  // a wide row's memory is not kept for ever
        }
    }
    belegt = 0;
    bytes = 0;
    bisbyte = 0;
}

// ziel is kept by reference and must outlive this object; weise is copied.
Tabellenkern::Tabellenkern(Blockziel& ziel, const Rechenweise& weise, std::optional<Zeiten> zeiten,
                           Spaltenwahl wahl, Blockgrenzen grenzen)
    : ziel_(ziel), weise_(weise), grenzen_(grenzen),
      tabelle_(zeiten, std::move(wahl), berechnetespalten(weise.form))
{
}

void Tabellenkern::stueck(std::string_view daten)
{
    if (halt_) {
        return;
    }
    // Counted before parsing, so a block handed over in the middle of a piece already carries the
    // piece's end as its bisbyte.
    gelesen_ += daten.size();
    csv_.stueck(daten);
}

void Tabellenkern::ende()
{
    if (!halt_) {
        csv_.ende();
    }
    // Asked again because finishing the reader can deliver a last record, and that record can stop
    // the reading.
    if (!halt_) {
        weitergeben();
    }
}

// The reader is finished first, so that a pending record stands before the message. Number 0 keeps
// the message out of the row counts. meldung must not be empty, since an empty fehler marks a row
// to compute.
void Tabellenkern::eingabefehler(std::string meldung)
{
    if (halt_) {
        return;
    }
    csv_.ende();
    Eintrag& e = block_.neu();
    e.nummer = 0;
    e.fehler = std::move(meldung);
}

Spaltenplan Tabellenkern::plan() const
{
    return tabelle_.plan() ? *tabelle_.plan() : tabelle_.endplan();
}

void Tabellenkern::datensatz(const Datensatz& satz)
{
    // The rest of a piece may still deliver records after the halt; they are dropped here.
    if (halt_) {
        return;
    }
    if (!satz.fehler.empty() && tabelle_.vordemersten()) {
        kopffehler_ = Kopffehler{satz.zeile, std::string(satz.fehler) + " (the first row, which decides the columns)"};
        halt_ = true;
        return;
    }
    Eintrag& e = block_.neu();
    e.nummer = satz.zeile;
    if (!satz.fehler.empty()) {
        e.fehler = satz.fehler;
        fertigeintrag(10, e.fehler.size());
        return;
    }
    grund_.clear();
    // Must come before lies, which needs the delimiter to judge a comma in a time.
    tabelle_.trennersetzen(csv_.trenner());
    switch (tabelle_.lies(satz.felder, e.zeile, e.durch, grund_)) {
    case Zeilenart::leer:
    case Zeilenart::kopf:
        // Gives the entry taken above back, so the next record reuses it and its memory.
        --block_.belegt;
        return;
    case Zeilenart::kopffehler:
        --block_.belegt;
        kopffehler_ = Kopffehler{satz.zeile, grund_};
        halt_ = true;
        return;
    case Zeilenart::fehler:
        e.fehler = grund_;
        fertigeintrag(10, e.fehler.size());
        return;
    case Zeilenart::daten:
        fertigeintrag(arbeitvon(e.zeile, weise_), e.durch.bytes());
        return;
    }
}

// The limits are tested after adding, so a block can exceed them by its last record, and a record
// larger than the byte limit still goes through. sizeof(Eintrag) makes short rows count too.
void Tabellenkern::fertigeintrag(std::uint64_t arbeit, std::size_t bytes)
{
    arbeit_ += arbeit;
    block_.bytes += bytes + sizeof(Eintrag);
    if (block_.belegt >= grenzen_.zeilen || arbeit_ >= grenzen_.arbeit || block_.bytes >= grenzen_.bytes) {
        weitergeben();
    }
}

void Tabellenkern::weitergeben()
{
    if (halt_ || block_.belegt == 0) {
        return;
    }
    // Plan and position are set before the call because the target may swap the block away. The
    // plan may still be null while only faulty rows have been read.
    block_.plan = tabelle_.plan();
    block_.bisbyte = gelesen_;
    arbeit_ = 0;
    halt_ = !ziel_.block(block_);
    // Clears whatever the target left here, so a block swapped in need not be empty.
    block_.leeren();
}

void Blockergebnis::leeren()
{
    ausgabe.clear();
    meldungen.clear();
    zeilen = 0;
    fehlerhaft = 0;
}

namespace {

// The entries from anfang on whose series fit into paare, their series at once; then
// each of those entries in turn. Gives the entry after the last one done.
std::size_t teilrechnen(const Rechenweise& weise, const Zeilenblock& b, std::size_t anfang,
                        std::span<Zaehlpaar> paare, std::span<Reihenergebnis> reihen, Ergebnis& e,
                        Blockergebnis& aus)
{
    std::size_t ende = anfang;
    std::size_t anzahl = 0;
    for (; ende < b.belegt; ++ende) {
        const Eintrag& eintrag = b.eintraege[ende];
        // Faulty rows and rows with times take no slot. With room for two pairs, the entries pair,
        // fault, pair, times, pair stop at index 4, where the next call starts.
        if (!eintrag.fehler.empty() || eintrag.zeile.zeiten) {
            continue;
        }
        if (anzahl == paare.size()) {
            break;
        }
        paare[anzahl++] = {eintrag.zeile.k1, eintrag.zeile.k2};
    }
    stapelrechnen(paare.first(anzahl), reihen.first(anzahl));
    std::size_t reihe = 0;
    for (std::size_t i = anfang; i < ende; ++i) {
        const Eintrag& eintrag = b.eintraege[i];
        if (!eintrag.fehler.empty()) {
            aus.meldungen.push_back({aus.ausgabe.size(), eintrag.nummer, eintrag.fehler});
            if (eintrag.nummer > 0) {
                ++aus.zeilen;
                ++aus.fehlerhaft;
            }
            continue;
        }
        ++aus.zeilen;
        // reihe must advance for exactly the entries gathered above, otherwise rows would get
        // their neighbours' series.
        const Reihenergebnis r = eintrag.zeile.zeiten ? Reihenergebnis{} : reihen[reihe++];
        const std::size_t vorher = aus.ausgabe.size();
        // An exception costs only this row: it is already in zeilen, its partial text is cut off,
        // and the message takes the place where the row would have stood.
        try {
            berechnen(eintrag.zeile, r, weise.form.geschlossen, weise.trenner, e, weise.zusatz,
                      weise.nachweis ? &*weise.nachweis : nullptr);
            zeileschreiben(weise.form, *b.plan, eintrag.zeile, eintrag.durch, e, aus.ausgabe);
        } catch (const std::exception& fehler) {
            aus.ausgabe.resize(vorher);  // no half row
            aus.meldungen.push_back({aus.ausgabe.size(), eintrag.nummer, fehler.what()});
            ++aus.fehlerhaft;
        }
    }
    return ende;
}

}  // namespace

// Appends to aus without clearing it, so the caller empties it between blocks. The room only
// grows; having a slot for each entry, it lets one pass of teilrechnen finish the block.
void blockrechnen(const Rechenweise& weise, const Zeilenblock& b, Rechenplatz& platz, Blockergebnis& aus)
{
    if (platz.paare.size() < b.belegt) {
        platz.paare.resize(b.belegt);
        platz.reihen.resize(b.belegt);
    }
    for (std::size_t i = 0; i < b.belegt;) {
        i = teilrechnen(weise, b, i, platz.paare, platz.reihen, platz.e, aus);
    }
}

// The plan is not among the bytes; the receiver has to set it before computing data rows. No entry
// count is written either. A row without times or carried fields takes 8 + 4 + 4 + 4 + 1 + 4 = 25
// bytes after the leading bisbyte.
void blockschreiben(const Zeilenblock& b, std::string& aus)
{
    Schreiber s(aus);
    s.zahl(b.bisbyte);
    for (std::size_t i = 0; i < b.belegt; ++i) {
        const Eintrag& e = b.eintraege[i];
        s.zahl(e.nummer);
        s.text(e.fehler);
        if (!e.fehler.empty()) {
            continue;
        }
        s.zahl(e.zeile.k1);
        s.zahl(e.zeile.k2);
        s.zahl(static_cast<std::uint8_t>(e.zeile.zeiten.has_value()));
        if (e.zeile.zeiten) {
            s.zahl(e.zeile.zeiten->t1);
            s.zahl(e.zeile.zeiten->t2);
        }
        s.zahl(static_cast<std::uint32_t>(e.durch.size()));
        for (std::size_t f = 0; f < e.durch.size(); ++f) {
            s.text(e.durch[f]);
        }
    }
}

void blocklesen(std::string_view daten, Zeilenblock& b)
{
    b.leeren();
    Leser l(daten);
    b.bisbyte = l.zahl<std::uint64_t>();
    while (!l.leer()) {
        Eintrag& e = b.neu();
        e.nummer = l.zahl<std::uint64_t>();
        e.fehler = l.text();
        if (!e.fehler.empty()) {
            continue;
        }
        e.zeile.k1 = l.zahl<std::int32_t>();
        e.zeile.k2 = l.zahl<std::int32_t>();
        // A reused entry may still hold an earlier row's times, which would keep this row out of
        // the series.
        e.zeile.zeiten.reset();
        if (l.zahl<std::uint8_t>() != 0) {
            const auto t1 = l.zahl<double>();
            const auto t2 = l.zahl<double>();
            e.zeile.zeiten = Zeiten{t1, t2};
        }
        e.durch.clear();
        for (auto n = l.zahl<std::uint32_t>(); n > 0; --n) {
            e.durch.dazu(l.text());
        }
    }
}

// namen must be at least as long as spalten, as both are read by the same index.
void planschreiben(const Spaltenplan& plan, std::string& aus)
{
    Schreiber s(aus);
    s.zahl(static_cast<std::uint8_t>(plan.mitzeiten));
    for (std::size_t i = 0; i < plan.spalten.size(); ++i) {
        s.zahl(static_cast<std::uint8_t>(plan.spalten[i]));
        s.text(plan.namen[i]);
    }
}

Spaltenplan planlesen(std::string_view daten)
{
    Spaltenplan plan;
    Leser l(daten);
    plan.mitzeiten = l.zahl<std::uint8_t>() != 0;
    while (!l.leer()) {
        const auto spalte = l.zahl<std::uint8_t>();
        // Relies on durch being the last enumerator: 4 passes, 5 throws.
        if (spalte > static_cast<std::uint8_t>(Spalte::durch)) {
            throw std::length_error("a plan's bytes are not a plan");
        }
        plan.spalten.push_back(static_cast<Spalte>(spalte));
        plan.namen.emplace_back(l.text());
    }
    return plan;
}

}  // namespace plenvokat::rechner
