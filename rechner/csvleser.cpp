// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvleser.h"

#include <csv.h>

#include <new>
#include <string>
#include <utility>

namespace plenvokat::rechner {

namespace {

constexpr std::string_view bom = "\xEF\xBB\xBF";

bool zeilenendezeichen(char c)
{
    return c == '\r' || c == '\n';
}

// What the byte loop must look at; all other bytes go to libcsv as they come.
bool besonders(char c)
{
    return c == '"' || c == '#' || zeilenendezeichen(c);
}

}  // namespace

void Csvleser::Freigabe::operator()(csv_parser* p) const
{
    csv_free(p);
    delete p;  // NOLINT(cppcoreguidelines-owning-memory): the deleter of a unique_ptr
}

Csvleser::Csvleser(Datensatzziel& ziel) : ziel_(ziel) {}

Csvleser::~Csvleser() = default;

void Csvleser::neuerparser()
{
    if (!parser_) {
        parser_.reset(new csv_parser{});  // NOLINT(cppcoreguidelines-owning-memory)
    } else {
        csv_free(parser_.get());
    }
    // Strict: a double quote inside an unquoted field, or text after a closing one, is a
    // fault of the record instead of a guess. An empty unquoted field comes as a null
    // pointer, so that blank-separated fields can drop the empty ones between blanks.
    csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL);
    csv_set_delim(parser_.get(), static_cast<unsigned char>(trenner_));
}

bool Csvleser::trennersuchen(bool eingabeende)
{
    if (!bomgeprueft_) {
        if (anfang_.size() < bom.size() && bom.starts_with(anfang_) && !eingabeende) {
            return false;
        }
        if (anfang_.starts_with(bom)) {
            anfang_.erase(0, bom.size());
        }
        bomgeprueft_ = true;
    }
    std::size_t komma = 0;
    std::size_t semikolon = 0;
    std::size_t tab = 0;
    bool inhalt = false;
    bool anfuehrung = false;
    bool kommentar = false;
    bool feldanfang = true;  // a double quote here opens a quoted field
    std::size_t zeilenbeginn = 0;
    bool gefunden = false;
    auto neuezeile = [&](std::size_t beginn) {
        komma = semikolon = tab = 0;
        inhalt = anfuehrung = kommentar = false;
        feldanfang = true;
        zeilenbeginn = beginn;
    };
    for (std::size_t q = 0; q < anfang_.size() && !gefunden; ++q) {
        const char c = anfang_[q];
        if (anfuehrung) {
            if (c == '"') {
                anfuehrung = false;
                feldanfang = true;  // "" inside quotes opens them again at once
            } else if (q - zeilenbeginn >= hoechstzeilenlaenge) {
                // A quote not closed: the reading starts again after the next line end.
                const std::size_t umbruch = anfang_.find_first_of("\r\n", q);
                if (umbruch == std::string::npos) {
                    if (!eingabeende && anfang_.size() <= 4 * hoechstzeilenlaenge) {
                        return false;
                    }
                    break;  // then the delimiter of what there is
                }
                neuezeile(umbruch + 1);
                q = umbruch;
            }
            continue;
        }
        if (zeilenendezeichen(c)) {
            if (inhalt) {
                gefunden = true;
            } else {
                neuezeile(q + 1);
            }
            continue;
        }
        if (kommentar || c == ' ') {
            continue;
        }
        if (c == '#') {
            kommentar = true;
            continue;
        }
        if (c == '"' && feldanfang) {
            anfuehrung = true;
            inhalt = true;
            continue;
        }
        feldanfang = c == ',' || c == ';' || c == '\t';
        komma += c == ',' ? 1 : 0;
        semikolon += c == ';' ? 1 : 0;
        tab += c == '\t' ? 1 : 0;
        inhalt = inhalt || c != '\t';
    }
    if (!gefunden && !eingabeende && anfang_.size() - zeilenbeginn <= hoechstzeilenlaenge) {
        return false;  // the first line is not complete yet
    }
    if (komma == 0 && semikolon == 0 && tab == 0) {
        trenner_ = ' ';
    } else if (komma >= semikolon && komma >= tab) {
        trenner_ = ',';
    } else {
        trenner_ = semikolon >= tab ? ';' : '\t';
    }
    neuerparser();
    return true;
}

void Csvleser::stueck(std::string_view daten)
{
    if (trenner_ == '\0') {
        anfang_.append(daten);
        if (!trennersuchen(false)) {
            return;
        }
        anfangverarbeiten();
        return;
    }
    verarbeiten(daten);
}

void Csvleser::ende()
{
    if (trenner_ == '\0') {
        trennersuchen(true);
        anfangverarbeiten();
    }
    if (verworfen_) {
        melden(grund_);
    } else if (inanfuehrung_) {
        melden("double quote not closed");
    } else if (!satzanfang_) {
        csv_fini(parser_.get(), feldfertig, satzfertig, this);
    }
    verworfen_ = false;
    inanfuehrung_ = false;
    kommentar_ = false;
    satzanfang_ = true;
    neuerparser();
}

void Csvleser::anfangverarbeiten()
{
    verarbeiten(anfang_);  // the delimiter is known: anfang_ is not touched again
    anfang_.clear();
    anfang_.shrink_to_fit();
}

void Csvleser::verarbeiten(std::string_view daten)
{
    const char* p = daten.data();
    const char* const schluss = p + daten.size();
    while (p < schluss) {
        if (cr_) {
            cr_ = false;
            if (*p == '\n') {  // CR LF: one line end
                if (inanfuehrung_) {
                    fuettern(p, 1);
                }
                ++p;
                continue;
            }
        }
        if (verworfen_ || kommentar_) {
            while (p < schluss && !zeilenendezeichen(*p)) {
                ++p;
            }
            if (p == schluss) {
                return;
            }
            cr_ = *p == '\r';
            ++p;
            zeilenende();
            continue;
        }
        const char* q = p;
        while (q < schluss && !besonders(*q)) {
            ++q;
        }
        if (q > p) {
            fuettern(p, static_cast<std::size_t>(q - p));
            p = q;
            continue;  // verworfen_ may have changed
        }
        const char c = *p;
        if (c == '"') {
            inanfuehrung_ = !inanfuehrung_;
            fuettern(p, 1);
        } else if (c == '#') {
            if (inanfuehrung_) {
                fuettern(p, 1);
            } else {
                kommentar_ = true;
            }
        } else if (inanfuehrung_) {  // a line end inside a quoted field is part of it
            fuettern(p, 1);
            ++zeile_;
            cr_ = c == '\r';
        } else {
            cr_ = c == '\r';
            ++p;
            zeilenende();
            continue;
        }
        ++p;
    }
}

void Csvleser::fuettern(const char* anfang, std::size_t laenge)
{
    if (verworfen_) {
        return;
    }
    if (satzanfang_) {
        satzanfang_ = false;
        satzzeile_ = zeile_;
        satzlaenge_ = 0;
    }
    if (satzlaenge_ + laenge > hoechstzeilenlaenge) {
        std::string grund = "row longer than " + std::to_string(hoechstzeilenlaenge) + " bytes";
        if (inanfuehrung_) {
            grund += ": a double quote not closed?";
        }
        verwerfen(std::move(grund));
        return;
    }
    satzlaenge_ += laenge;
    if (csv_parse(parser_.get(), anfang, laenge, feldfertig, satzfertig, this) < laenge) {
        if (csv_error(parser_.get()) == CSV_ENOMEM) {
            throw std::bad_alloc();
        }
        verwerfen(parser_->pstate == 3 ? "text after a closing double quote"
                                       : "double quote inside a field that does not begin with one");
    }
}

void Csvleser::verwerfen(std::string grund)
{
    verworfen_ = true;
    grund_ = std::move(grund);
    inanfuehrung_ = false;
    kommentar_ = false;
    text_.clear();
    enden_.clear();
    neuerparser();
}

void Csvleser::zeilenende()
{
    if (verworfen_) {
        melden(grund_);
        verworfen_ = false;
    } else if (!satzanfang_) {
        const char lf = '\n';
        csv_parse(parser_.get(), &lf, 1, feldfertig, satzfertig, this);
    }
    kommentar_ = false;
    satzanfang_ = true;
    ++zeile_;
}

void Csvleser::melden(std::string_view fehler)
{
    text_.clear();
    enden_.clear();
    ziel_.datensatz(Datensatz{satzzeile_, {}, fehler});
}

void Csvleser::feldfertig(void* text, std::size_t laenge, void* selbst)
{
    auto& l = *static_cast<Csvleser*>(selbst);
    if (text == nullptr && l.trenner_ == ' ') {
        return;  // between two blanks, not a field
    }
    if (text != nullptr) {
        l.text_.append(static_cast<const char*>(text), laenge);
    }
    l.enden_.push_back(l.text_.size());
}

void Csvleser::satzfertig(int /*zeichen*/, void* selbst)
{
    auto& l = *static_cast<Csvleser*>(selbst);
    if (l.enden_.empty()) {
        return;
    }
    l.felder_.clear();
    std::size_t von = 0;
    for (const std::size_t bis : l.enden_) {
        l.felder_.emplace_back(l.text_.data() + von, bis - von);
        von = bis;
    }
    l.ziel_.datensatz(Datensatz{l.satzzeile_, l.felder_, {}});
    l.text_.clear();
    l.enden_.clear();
}

}  // namespace plenvokat::rechner
