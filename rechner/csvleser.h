// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's bytes as records: RFC 4180 by one state machine, with the delimiter taken
// from the first line, comments, and a bound on a record's length. No threads and no
// file descriptors: the same bytes give the same records wherever this runs, however
// they are cut into pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plenvokat::rechner {

// A record's bytes at most: a header of 10,000 named columns fits.
inline constexpr std::size_t hoechstzeilenlaenge = std::size_t{1} << 20;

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
// at the very start is skipped. A '#' outside double quotes at a field's start or after
// a blank or a closing quote starts a comment that runs to the line end; directly after
// a field's text it is a fault of the record. Blanks around an unquoted field are not
// part of it. Blank records are not passed on. A faulty record is passed on as soon as
// its fault is seen; reading goes on at the next line end.
class Csvleser {
public:
    explicit Csvleser(Datensatzziel& ziel) : ziel_(ziel) {}

    void stueck(std::string_view daten);
    // The end of the input: a last record without its line end still counts.
    void ende();

    // ',', ';', '\t', ' ' for blanks, or '\0' while the first line is not complete.
    char trenner() const { return trenner_; }

private:
    enum class Zustand : std::uint8_t {
        feldanfang,    // before a field's first byte; blanks are skipped
        feld,          // in an unquoted field
        anfuehrung,    // in a quoted field
        anfuehrungzu,  // a double quote in a quoted field: closing, or the first of two
        nachfeld,      // after a closing quote
        kommentar,     // to the line end
        verworfen,     // a faulty record, to the line end
    };

    void verarbeiten(std::string_view daten);
    void zeilenende(char c);
    void feldende();
    void satzende();
    void fehler(std::string_view grund);
    void neuersatz();
    void trennerwaehlen();
    bool istrenner(char c) const;
    bool istblank(char c) const;

    Datensatzziel& ziel_;
    char trenner_ = '\0';  // '\0': still in the first line, found by the same machine
    std::string anfang_;   // the input until the delimiter is known
    bool bomgeprueft_ = false;
    bool gewaehlt_ = false;
    std::array<std::size_t, 3> zaehler_{};  // ',', ';', tab in the first line
    bool inhalt_ = false;                   // the first line has a byte besides blanks and tabs

    Zustand zustand_ = Zustand::feldanfang;
    bool feldoffen_ = false;  // a delimiter began a field that the line end must close
    bool cr_ = false;         // the last byte was a CR that ended a line
    std::uint64_t zeile_ = 1;
    std::uint64_t satzzeile_ = 1;
    std::size_t satzlaenge_ = 0;
    std::size_t inhaltsende_ = 0;  // the unquoted field's text up to its last non-blank byte

    std::string text_;  // the current record's fields, one after another
    std::vector<std::size_t> enden_;
    std::vector<std::string_view> felder_;
};

}  // namespace plenvokat::rechner
