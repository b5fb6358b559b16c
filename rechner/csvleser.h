// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's bytes as records: RFC 4180 by libcsv, with the delimiter taken from the
// first line, comments, and a bound on a record's length. No threads and no file
// descriptors: the same bytes give the same records wherever this runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace plenvokat::rechner {

inline constexpr std::size_t hoechstzeilenlaenge = 4096;

// One record. Either its fields (at least one), or fehler, why it could not be read.
struct Datensatz {
    std::uint64_t zeile = 0;  // the line it begins on, from 1
    std::span<const std::string_view> felder;
    std::string_view fehler;
};

class Datensatzziel {
public:
    virtual void datensatz(const Datensatz& satz) = 0;

protected:
    Datensatzziel() = default;
    Datensatzziel(const Datensatzziel&) = default;
    Datensatzziel& operator=(const Datensatzziel&) = default;
    ~Datensatzziel() = default;
};

// The delimiter is the one of ',', ';' and tab found most often (outside quotes) in
// the first line that is neither blank nor a comment; with none of them, fields are
// separated by runs of blanks. LF, CR LF and a lone CR end a line; a byte-order mark
// at the very start is skipped. A '#' outside double quotes starts a comment that
// runs to the line end. Blanks around an unquoted field are not part of it. Blank
// records are not passed on.
class Csvleser {
public:
    explicit Csvleser(Datensatzziel& ziel);
    ~Csvleser();
    Csvleser(const Csvleser&) = delete;
    Csvleser& operator=(const Csvleser&) = delete;

    void stueck(std::string_view daten);
    // The end of the input: a last record without its line end still counts.
    void ende();

    // ',', ';', '\t', ' ' for blanks, or '\0' while the first line is not complete.
    char trenner() const { return trenner_; }

private:
    struct Freigabe {
        void operator()(csv_parser* p) const;
    };

    bool trennersuchen(bool eingabeende);
    void neuerparser();
    void anfangverarbeiten();
    void verarbeiten(std::string_view daten);
    void fuettern(const char* anfang, std::size_t laenge);
    void verwerfen(std::string grund);
    void zeilenende();
    void melden(std::string_view fehler);

    static void feldfertig(void* text, std::size_t laenge, void* selbst);
    static void satzfertig(int zeichen, void* selbst);

    Datensatzziel& ziel_;
    std::unique_ptr<csv_parser, Freigabe> parser_;
    char trenner_ = '\0';
    std::string anfang_;  // the input until the delimiter is known
    bool bomgeprueft_ = false;

    std::uint64_t zeile_ = 1;      // the line being read
    std::uint64_t satzzeile_ = 1;  // the line the current record began on
    std::size_t satzlaenge_ = 0;   // its bytes so far
    bool satzanfang_ = true;       // no byte of a record read since the last one ended
    bool inanfuehrung_ = false;    // inside double quotes
    bool kommentar_ = false;       // skipping a comment to the line end
    bool verworfen_ = false;       // skipping a faulty record to the line end
    bool cr_ = false;              // the last byte was a CR that ended a line
    std::string grund_;            // why the record is verworfen_

    std::string text_;  // the current record's fields, one after another
    std::vector<std::size_t> enden_;
    std::vector<std::string_view> felder_;
};

}  // namespace plenvokat::rechner
