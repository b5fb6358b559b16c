// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvleser.h"

#include <string>
#include <utility>

namespace plenvokat::rechner {

namespace {

// Cuts a stream of bytes into records and hands each to ziel_ as it ends or fails. Until the
// delimiter is known, stueck gathers the input in anfang_ and lets verarbeiten run over it as a
// trial that counts delimiters and passes nothing on; trennerwaehlen then resets the machine and
// runs it over the same bytes in earnest. Later pieces go straight to verarbeiten, whose state
// outlives each call, so a piece may end at any byte. ende has to follow the last piece, or a
// record without a line end is lost.
constexpr std::string_view bom = "\xEF\xBB\xBF";

bool zeilenendezeichen(char c)
{
    return c == '\r' || c == '\n';
}

const std::string& zulang(bool inanfuehrung)
{
    // Built once, at the first call; a record's fehler is a view of one of these strings and stays
    // valid because they are static. offen is made from grund and must come second.
    static const std::string grund = "row longer than " + std::to_string(hoechstzeilenlaenge) + " bytes";
    static const std::string offen = grund + ": a double quote not closed?";
    return inanfuehrung ? offen : grund;
}

}  // namespace

// While the delimiter is not known, each of ',', ';' and tab separates fields, so that
// quotes are told from text as they will be; the first line is then read again.
bool Csvleser::istrenner(char c) const
{
    switch (trenner_) {
    case '\0':
        return c == ',' || c == ';' || c == '\t';
    default:
        return c == trenner_;
    }
}

// With the tab as delimiter, or while it may still become one, a tab ends a field and is not
// skipped: "a\t\tb" has an empty field in the middle.
bool Csvleser::istblank(char c) const
{
    return (c == ' ' || c == '\t') && !istrenner(c);
}

void Csvleser::stueck(std::string_view daten)
{
    if (trenner_ != '\0') {
        verarbeiten(daten);
        return;
    }
    std::size_t neu = anfang_.size();
    anfang_.append(daten);
    if (!bomgeprueft_) {
        // One or two bytes that may yet become the mark wait for the next piece.
        if (anfang_.size() < bom.size() && bom.starts_with(anfang_)) {
            return;
        }
        bomgeprueft_ = true;
        if (anfang_.starts_with(bom)) {
            anfang_.erase(0, bom.size());
        }
        // None of the bytes held back has been through the machine yet, so it starts at the front.
        neu = 0;
    }
    verarbeiten(std::string_view(anfang_).substr(neu));
    // Without the second test, input of nothing but comments and blank lines would pile up in
    // anfang_; the limit is 4 * 1048576 bytes.
    if (gewaehlt_ || anfang_.size() > 4 * hoechstzeilenlaenge) {  // else the delimiter of what there is
        trennerwaehlen();
    }
}

void Csvleser::trennerwaehlen()
{
    // On a tie the comma wins over the semicolon and the semicolon over the tab: counts 2, 2, 0
    // give ',' and 0, 1, 1 give ';'.
    const auto [komma, semikolon, tab] = zaehler_;
    if (komma == 0 && semikolon == 0 && tab == 0) {
        trenner_ = ' ';
    } else if (komma >= semikolon && komma >= tab) {
        trenner_ = ',';
    } else {
        trenner_ = semikolon >= tab ? ';' : '\t';
    }
    // The trial moved the line number and may have left a CR pending; both go back, or the second
    // reading would number its records wrongly.
    zeile_ = 1;
    cr_ = false;
    neuersatz();
    verarbeiten(anfang_);  // with the delimiter known, nothing writes to anfang_
    anfang_.clear();
    anfang_.shrink_to_fit();
}

void Csvleser::ende()
{
    if (trenner_ == '\0') {
        if (!bomgeprueft_ && anfang_.starts_with(bom)) {
            anfang_.erase(0, bom.size());
        }
        bomgeprueft_ = true;
        trennerwaehlen();
    }
    // verarbeiten tests the length before it takes a byte, so an excess reached with the last byte
    // shows here.
    if (satzlaenge_ > hoechstzeilenlaenge && zustand_ != Zustand::verworfen) {
        fehler(zulang(zustand_ == Zustand::anfuehrung));
    }
    switch (zustand_) {
    case Zustand::anfuehrung:
        fehler("double quote not closed");
        break;
    case Zustand::feldanfang:
        // After "a," the input ends in a second, empty field.
        if (feldoffen_) {
            enden_.push_back(text_.size());
        }
        satzende();
        break;
    case Zustand::feld:
    case Zustand::anfuehrungzu:
    case Zustand::nachfeld:
        feldende();
        satzende();
        break;
    case Zustand::kommentar:
        satzende();
        break;
    case Zustand::verworfen:
        break;
    }
    cr_ = false;
    neuersatz();
}

void Csvleser::verarbeiten(std::string_view daten)
{
    const bool probe = trenner_ == '\0';
    const char* p = daten.data();
    const char* const schluss = p + daten.size();
    while (p < schluss) {
        // The first line with content is over; the remaining bytes stay in anfang_ for the second
        // reading.
        if (probe && gewaehlt_) {
            return;
        }
        const char c = *p;
        // cr_ is kept across pieces, so an LF that opens the next piece still joins its CR and
        // adds no line.
        if (cr_) {
            cr_ = false;
            if (c == '\n') {  // CR LF: one line end
                if (zustand_ == Zustand::anfuehrung) {
                    text_ += c;
                    ++satzlaenge_;
                }
                ++p;
                continue;
            }
        }
        if (satzlaenge_ > hoechstzeilenlaenge && zustand_ != Zustand::verworfen) {
            if (probe) {  // the delimiter from the next line
                zustand_ = Zustand::verworfen;
                zaehler_ = {};
                inhalt_ = false;
                continue;
            }
            fehler(zulang(zustand_ == Zustand::anfuehrung));
            // The byte is not taken: the next turn finds verworfen and looks for the line end from
            // here.
            continue;
        }
        switch (zustand_) {
        case Zustand::kommentar:
        case Zustand::verworfen: {
            while (p < schluss && !zeilenendezeichen(*p)) {
                ++p;
            }
            if (p < schluss) {
                zeilenende(*p++);
            }
            continue;
        }
        case Zustand::anfuehrung: {
            const char* q = p;
            while (q < schluss && *q != '"' && !zeilenendezeichen(*q)) {
                ++q;
            }
            if (q > p) {
                text_.append(p, q);
                satzlaenge_ += static_cast<std::size_t>(q - p);
                p = q;
                continue;
            }
            if (c == '"') {
                zustand_ = Zustand::anfuehrungzu;
                // The field's text ends at the closing quote, blanks included, so feldende cuts
                // none of them off.
                inhaltsende_ = text_.size();
            } else {  // a line end inside a quoted field is part of it
                text_ += c;
                ++zeile_;
                cr_ = c == '\r';
            }
            ++satzlaenge_;
            ++p;
            continue;
        }
        case Zustand::anfuehrungzu:
            if (c == '"') {  // "" inside quotes
                text_ += c;
                zustand_ = Zustand::anfuehrung;
                ++satzlaenge_;
                ++p;
            } else {
                // The byte is not taken; the next turn treats it as one after the closing quote.
                zustand_ = Zustand::nachfeld;
            }
            continue;
        case Zustand::nachfeld:
        case Zustand::feldanfang:
        case Zustand::feld:
            break;
        }
        if (zeilenendezeichen(c)) {
            if (zustand_ != Zustand::feldanfang) {
                feldende();
            } else if (feldoffen_) {
                enden_.push_back(text_.size());
            }
            zeilenende(c);
            ++p;
            continue;
        }
        ++satzlaenge_;
        ++p;
        // A line of blanks, tabs and a comment leaves this false and so cannot settle the
        // delimiter.
        inhalt_ = inhalt_ || (c != '\t' && c != ' ' && c != '#');
        if (istrenner(c)) {
            if (probe) {
                ++zaehler_[c == ',' ? 0 : c == ';' ? 1 : 2];
            }
            if (trenner_ == ' ') {  // runs of spaces: one separator, no empty fields
                if (zustand_ != Zustand::feldanfang) {
                    feldende();
                }
                zustand_ = Zustand::feldanfang;
                feldoffen_ = false;
                continue;
            }
            if (zustand_ == Zustand::feldanfang) {
                enden_.push_back(text_.size());
            } else {
                feldende();
            }
            zustand_ = Zustand::feldanfang;
            feldoffen_ = true;
            continue;
        }
        if (istblank(c)) {
            if (zustand_ == Zustand::feld) {
                text_ += c;  // inside the field, or cut off at its end
            }
            continue;
        }
        if (c == '#') {
            // A size equal to inhaltsende_ means no blank since the field's text: "a#b" is a
            // fault, "a #b" is the field "a" and a comment. The trial reports no fault, as the
            // second reading meets the same byte.
            if (zustand_ == Zustand::feld && inhaltsende_ == text_.size() && !probe) {
                fehler("\"#\" inside a field: put the field in double quotes, or a blank before a comment");
                continue;
            }
            if (zustand_ != Zustand::feldanfang) {
                feldende();
            } else if (feldoffen_) {
                enden_.push_back(text_.size());
            }
            zustand_ = Zustand::kommentar;
            continue;
        }
        switch (zustand_) {
        case Zustand::feldanfang:
            if (c == '"') {
                zustand_ = Zustand::anfuehrung;
                continue;
            }
            zustand_ = Zustand::feld;
            break;
        case Zustand::nachfeld:
            if (!probe) {
                fehler("text after a closing double quote");
                continue;
            }
            zustand_ = Zustand::feld;
            break;
        default:
            if (c == '"' && !probe) {
                fehler("double quote inside a field that does not begin with one");
                continue;
            }
            break;
        }
        // Unquoted text up to the next byte that means something.
        const char* q = p;
        while (q < schluss && *q != '"' && *q != '#' && !zeilenendezeichen(*q) && !istrenner(*q) && !istblank(*q)) {
            ++q;
        }
        text_ += c;
        text_.append(p, q);
        satzlaenge_ += static_cast<std::size_t>(q - p);
        inhaltsende_ = text_.size();
        p = q;
    }
}

// Drops the blanks kept since the last byte of text: for a first field "a b  " text_ holds 5
// bytes, inhaltsende_ is 3, and "a b" stays.
void Csvleser::feldende()
{
    text_.resize(inhaltsende_);
    enden_.push_back(text_.size());
}

// zeile_ moves on first, since neuersatz takes the next record's line from it; satzende still uses
// the old satzzeile_.
void Csvleser::zeilenende(char c)
{
    ++zeile_;
    cr_ = c == '\r';
    if (zustand_ != Zustand::verworfen) {
        satzende();
    }
    neuersatz();
}

void Csvleser::satzende()
{
    if (trenner_ == '\0') {
        // In the trial a line end passes nothing on; it decides whether this line settles the
        // delimiter.
        gewaehlt_ = inhalt_;
        if (!inhalt_) {
            zaehler_ = {};
        }
    } else if (!enden_.empty()) {
        // The views are made once text_ has stopped growing, as an append could move its bytes.
        // For "ab,c" text_ is "abc" and enden_ is 2, 3, which gives "ab" and "c". They hold until
        // neuersatz clears text_, so ziel_ has to copy what it keeps.
        felder_.clear();
        std::size_t von = 0;
        for (const std::size_t bis : enden_) {
            felder_.emplace_back(text_.data() + von, bis - von);
            von = bis;
        }
        ziel_.datensatz(Datensatz{satzzeile_, felder_, {}});
    }
    neuersatz();
}

// Passes the fault on under the line the record began on and gives up the fields read so far;
// verworfen then skips to the next line end, even one inside quotes.
void Csvleser::fehler(std::string_view grund)
{
    ziel_.datensatz(Datensatz{satzzeile_, {}, grund});
    text_.clear();
    enden_.clear();
    zustand_ = Zustand::verworfen;
}

// Leaves zeile_, cr_ and the findings about the first line alone, as they span records.
void Csvleser::neuersatz()
{
    text_.clear();
    enden_.clear();
    zustand_ = Zustand::feldanfang;
    feldoffen_ = false;
    satzlaenge_ = 0;
    inhaltsende_ = 0;
    satzzeile_ = zeile_;
}

}  // namespace plenvokat::rechner
