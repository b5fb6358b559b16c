// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ergebnis.h"

#include "ausgabestring.h"
#include "gleitkomma.h"
#include "paar.h"
#include "hexziffern.h"
#include "zahlentext.h"

#include "statistik.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

namespace plenvokat::rechner {

// Turns one row of the table into probabilities, percentage texts and optional statistics, and
// writes the result as CSV, as one JSON object per line or as German prose. The two berechnen
// overloads fill an Ergebnis, which zeileschreiben or paartext then only reads. The flags
// mitreihe, mitgeschlossen and vorzeitig in it say which of its other values hold for this row.
// Machine output passes through Zellen, which knows the format, into Zeilenschreiber, which owns
// the row's buffer. The table berechnete fixes names and order of the computed columns for header
// and rows alike, so the same Ausgabeform has to go to kopfzeile and zeileschreiben.
double geschlosseneform(std::int32_t k1, std::int32_t k2, double t1, double t2)
{
    return statistik::wahrscheinlichkeit({k1, k2, t1, t2});
}

// Copies the text to the start of the object's own buffer, so the source need not outlive the
// call. A text of 41 bytes or more throws before anything is changed, and the old text stays.
Prozenttext& Prozenttext::operator=(std::string_view text)
{
    constexpr std::size_t platz = 40;
    // Ties the length check below to the real buffer: if Prozentpuffer shrank below 40 bytes, this
    // would stop compiling instead of letting memcpy run over its end.
    static_assert(platz <= std::tuple_size_v<Prozentpuffer>);
    if (text.size() > platz) {
        throw std::length_error("percentage text too long");
    }
    std::memcpy(puffer_.data(), text.data(), text.size());
    zeigen({puffer_.data(), text.size()});
    return *this;
}

// Makes a part of the object's own buffer the visible text without moving bytes. The view must
// point into puffer_, since the offset is the difference of the two pointers. Offset and length
// are kept in 8 bits, so the buffer must not grow beyond 255 bytes.
void Prozenttext::zeigen(std::string_view imPuffer)
{
    anfang_ = static_cast<std::uint8_t>(imPuffer.data() - puffer_.data());
    laenge_ = static_cast<std::uint8_t>(imPuffer.size());
}

// Formats x and its counterpart straight into the buffers of the two targets, then selects the
// part of each without padding. The targets must be two different objects, as both buffers are
// written by the one call.
void texte(double x, Trenner trenner, Prozenttext& text, Prozenttext& irrtum)
{
    auto ohneausrichtung = [](std::string_view t) {
        // With nothing but blanks, find_first_not_of gives npos, and min turns that into the full
        // length, leaving an empty view. For "  5" it gives 2, and "5" remains, still inside the
        // same buffer as zeigen requires.
        t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
        return t;
    };
    const Prozenttexte t = prozenttexte(x, trenner, text.puffer_, irrtum.puffer_);
    text.zeigen(ohneausrichtung(t.wahrscheinlichkeit));
    irrtum.zeigen(ohneausrichtung(t.irrtum));
}

// Runs the series itself when the row has no times, then hands over to the other overload. With
// times, z is left untouched and the default reihe passed on is not read.
void berechnen(const Zeile& zeile, bool geschlossen, Trenner trenner, Rechenzustand& z, Ergebnis& e,
               const statistik::Vorgaben& zusatz, const statistik::Nachweisvorgaben* nachweis)
{
    Reihenergebnis reihe;
    if (!zeile.zeiten) {
        z.k1 = zeile.k1;
        z.k2 = zeile.k2;
        rechnen(z);
        reihe = {z.summe, z.n};
    }
    berechnen(zeile, reihe, geschlossen, trenner, e, zusatz, nachweis);
}

// Fills e from a series result that is already there, or without one when the row has times. e can
// be used again for row after row: what a row does not set keeps its old value, and the flags, or
// the choices in Ausgabeform, keep such leftovers out of the output.
void berechnen(const Zeile& zeile, const Reihenergebnis& reihe, bool geschlossen, Trenner trenner, Ergebnis& e,
               const statistik::Vorgaben& zusatz, const statistik::Nachweisvorgaben* nachweis)
{
    const Zeiten zeiten = zeile.zeiten.value_or(Zeiten{});
    const statistik::Messung messung{zeile.k1, zeile.k2, zeiten.t1, zeiten.t2};
    // auswerten delivers the two probabilities along with the interval and test values, so the
    // plain calculation is needed only when neither was asked for.
    if (zusatz.intervall || zusatz.test) {
        e.zusatz = statistik::auswerten(messung, zusatz);
        e.wahrscheinlichkeit = e.zusatz.wahrscheinlichkeit;
        e.irrtum = e.zusatz.irrtum;
    } else {
        const statistik::Wahrscheinlichkeiten w = statistik::wahrscheinlichkeiten(messung);
        e.wahrscheinlichkeit = w.wahrscheinlichkeit;
        e.irrtum = w.irrtum;
    }
    // With a null pointer, e.nachweis and e.exakt stay as they were. The nachweis columns may
    // therefore be switched on only when this pointer was given.
    if (nachweis != nullptr) {
        e.nachweis = statistik::kennwerte(messung, *nachweis);
        e.exakt = statistik::exaktegrenzen(messung, *nachweis);
    }
    // Has to be reset for every row, because the block at the end only ever sets it to true.
    e.mitgeschlossen = false;
    e.mitreihe = !zeile.zeiten;
    // The texts and the early-abort flag come from one source: the probability just computed when
    // the row has times, the series when it has none. e.wahrscheinlichkeit itself is not replaced
    // by the series, so number and text of a row can come from different methods.
    Paarergebnis quelle = zeitenergebnis(e.wahrscheinlichkeit);
    if (e.mitreihe) {
        e.reihe = reihe.summe;
        quelle = reihenergebnis(reihe);
    }
    e.vorzeitig = quelle.vorzeitig;
    // An aborted series has no percentage to show. Clearing the texts also removes those of the
    // row before, which would otherwise be printed again.
    if (e.vorzeitig) {
        e.text.clear();
        e.irrtumstext.clear();
    } else {
        texte(quelle.wahrscheinlichkeit, trenner, e.text, e.irrtumstext);
    }
    // Only a row computed by the series has something to compare with. For a row with times the
    // main result is already this value, so the extra columns stay empty even when geschlossen is
    // requested.
    if (geschlossen && e.mitreihe) {
        e.mitgeschlossen = true;
        e.geschlossen = e.wahrscheinlichkeit;
        texte(e.geschlossen, trenner, e.geschlossentext, e.geschlossenirrtum);
    }
}

namespace {
// An integer's text and the shortest text of a double take at most this many characters.
constexpr std::size_t zahlplatz = kurzplatz;
}  // namespace

void kurztextanhaengen(double v, std::string& aus)
{
    std::array<char, zahlplatz> puffer{};
    // kurzschreiben returns the end of what it wrote, so this appends the range between the two
    // pointers and no terminating zero is needed.
    aus.append(puffer.data(), kurzschreiben(v, puffer.data()));
}

std::string kurztext(double v)
{
    std::string aus;
    kurztextanhaengen(v, aus);
    return aus;
}

namespace {

// The bytes of the valid UTF-8 sequence text begins with (no overlong form, no
// surrogate, nothing above U+10FFFF), or 0.
std::size_t utf8laenge(std::string_view text)
{
    // char may be signed, and then 0xC3 would compare as -61 and miss all the ranges below.
    const auto b = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char erstes = b(0);
    std::size_t laenge = 0;
    unsigned char unten = 0x80;
    unsigned char oben = 0xBF;
    if (erstes >= 0xC2 && erstes <= 0xDF) {
        laenge = 2;
    } else if (erstes >= 0xE0 && erstes <= 0xEF) {
        laenge = 3;
        // Only the second byte has a narrower range, and only after certain first bytes. E0 80 80
        // fails because 0x80 is below 0xA0 (overlong), ED A0 80 because 0xA0 is above 0x9F
        // (surrogate), F4 90 80 80 because 0x90 is above 0x8F (beyond U+10FFFF).
        unten = erstes == 0xE0 ? 0xA0 : 0x80;
        oben = erstes == 0xED ? 0x9F : 0xBF;
    } else if (erstes >= 0xF0 && erstes <= 0xF4) {
        laenge = 4;
        unten = erstes == 0xF0 ? 0x90 : 0x80;
        oben = erstes == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so that b(1) is not read past the end: a lone C3 as the last
    // byte gives 0. The caller must pass at least one byte, as b(0) is read without a test.
    if (text.size() < laenge || b(1) < unten || b(1) > oben) {
        return 0;
    }
    for (std::size_t k = 2; k < laenge; ++k) {
        if (b(k) < 0x80 || b(k) > 0xBF) {
            return 0;
        }
    }
    return laenge;
}

// Collects one row, then appends it to the output at once.
class Zeilenschreiber {
public:
    // puffer_ is written before it is read.
    Zeilenschreiber(std::string& aus, std::size_t hoechstens) : aus_(aus)  // NOLINT(cppcoreguidelines-pro-type-member-init)
    {
        // hoechstens is a promise by the caller: none of the writing methods checks for space. It
        // must cover everything written until destruction, since the buffer does not grow later.
        if (hoechstens > puffer_.size()) {
            gross_.resize(hoechstens);  // only for texts far longer than any percentage text
            anfang_ = gross_.data();
        }
        p_ = anfang_;
    }
    // anfang_ and p_ point into the object's own buffer, so a copy would write into the original,
    // and both destructors would append a row.
    Zeilenschreiber(const Zeilenschreiber&) = delete;
    Zeilenschreiber& operator=(const Zeilenschreiber&) = delete;
    // The row reaches aus only here. Whoever needs it there, or wants to append something after
    // it, must let the writer go out of scope first.
    ~Zeilenschreiber() { aus_.append(anfang_, static_cast<std::size_t>(p_ - anfang_)); }

    void roh(std::string_view text)
    {
        std::memcpy(p_, text.data(), text.size());
        p_ += text.size();
    }
    void zeichen(char c) { *p_++ = c; }
    // Only the end pointer is used and the error code is not looked at, which relies on zahlplatz
    // being enough for the 11 characters of -2147483648.
    void zahl(std::int32_t v) { p_ = std::to_chars(p_, p_ + zahlplatz, v).ptr; }
    void zahl(double v) { p_ = kurzschreiben(v, p_); }

    // The texts are short: a loop over a local pointer beats a search and a copy, and
    // p_ is not read again after each character written.
    // RFC 4180: in double quotes, a double quote inside doubled.
    void csv(std::string_view text)
    {
        char* p = p_;
        *p++ = '"';
        for (const char c : text) {
            if (c == '"') {
                *p++ = '"';
            }
            *p++ = c;
        }
        *p++ = '"';
        p_ = p;
    }
    // A field carried through: in quotes only when it needs them, also where this
    // program's own reading would otherwise see a comment or lose its blanks.
    void csvfrei(std::string_view text)
    {
        // A semicolon or tab counts as well as the comma, because Csvleser picks its delimiter by
        // counting all three in the first line. The test for empty comes before front() and
        // back(), which need at least one character; an empty field is written as nothing.
        const bool anfuehrung = text.find_first_of(",\"\r\n#;\t") != std::string_view::npos ||
                                (!text.empty() && (text.front() == ' ' || text.back() == ' '));
        if (anfuehrung) {
            csv(text);
        } else {
            roh(text);
        }
    }
    // JSON is UTF-8: a byte that does not belong to a valid sequence becomes U+FFFD.
    void json(std::string_view text)
    {
        char* p = p_;
        *p++ = '"';
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x80) {
                const std::size_t laenge = utf8laenge(text.substr(i));
                if (laenge == 0) {
                    // Only this one byte is replaced, and the next is examined afresh: C3 followed
                    // by "(" becomes U+FFFD and "(", so no readable character is swallowed. One
                    // byte grows to three here, within the factor of six that zeileschreiben
                    // reserves.
                    for (const char r : std::string_view("\xEF\xBF\xBD")) {
                        *p++ = r;
                    }
                } else {
                    for (std::size_t k = 0; k < laenge; ++k) {
                        *p++ = text[i + k];
                    }
                    // The loop's own ++i takes the last step, so a sequence of three bytes adds 2
                    // here.
                    i += laenge - 1;
                }
            } else if (c == '"' || c == '\\') {
                *p++ = '\\';
                *p++ = c;
            } else if (u < 0x20) {
                const auto hex = hexziffern(u);
                *p++ = '\\';
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hex[0];
                *p++ = hex[1];
            } else {
                *p++ = c;
            }
        }
        *p++ = '"';
        p_ = p;
    }

private:
    std::string& aus_;
    std::array<char, 1024> puffer_;
    std::string gross_;
    char* anfang_ = puffer_.data();
    char* p_ = nullptr;
};

// Writes one cell at a time, in CSV or as a JSON object's members.
class Zellen {
public:
    Zellen(Zeilenschreiber& s, bool csv) : s_(s), csv_(csv) {}

    // Must come exactly once before each value, since it writes the separator. In CSV the name is
    // ignored, as it stands in the header; in JSON the first call also opens the object.
    void feld(std::string_view name)
    {
        if (csv_) {
            if (!erstes_) {
                s_.zeichen(',');
            }
        } else {
            s_.roh(erstes_ ? "{" : ",");
            s_.json(name);
            s_.zeichen(':');
        }
        erstes_ = false;
    }
    // In CSV an absent value is simply nothing between two commas, so only JSON needs a word for
    // it.
    void leer()
    {
        if (!csv_) {
            s_.roh("null");
        }
    }
    template <class Zahl>
    void zahl(Zahl v)
    {
        s_.zahl(v);
    }
    // JSON has neither infinity nor NaN: an unbounded limit (or one that overflowed) is
    // null there, "inf" in CSV.
    void zahlodernull(double v)
    {
        zahloderleer(csv_ || std::isfinite(v), v);
    }
    void zahloderleer(bool da, double v)
    {
        if (da) {
            s_.zahl(v);
        } else {
            leer();
        }
    }
    // Always quoted in CSV, because a percentage text may contain a decimal comma. An empty text
    // therefore appears as two quotes, unlike a cell left empty by leer.
    void text(std::string_view t)
    {
        if (csv_) {
            s_.csv(t);
        } else {
            s_.json(t);
        }
    }
    void textoderleer(bool da, std::string_view t)
    {
        if (da) {
            text(t);
        } else {
            leer();
        }
    }
    void frei(std::string_view t)
    {
        if (csv_) {
            s_.csvfrei(t);
        } else {
            s_.json(t);
        }
    }
    void wahr(bool w) { s_.roh(csv_ ? (w ? "1" : "0") : (w ? "true" : "false")); }
    // Closes what the first feld opened, so in JSON at least one cell must have been written; the
    // columns of Gruppe::immer see to that.
    void ende()
    {
        if (!csv_) {
            s_.zeichen('}');
        }
        s_.zeichen('\n');
    }

private:
    Zeilenschreiber& s_;
    bool csv_;
    bool erstes_ = true;
};

// The computed columns, in their order: one list for the header, CSV and JSON.
enum class Gruppe : std::uint8_t { immer, geschlossen, intervall, test, nachweis };

// Pairs a column's name with the function that writes its value. The lambdas below capture
// nothing, which is what lets them convert to a plain function pointer and the table be constexpr.
struct Berechnetespalte {
    std::string_view name;
    Gruppe gruppe;  // written always, or with --geschlossen, --intervall, --test
    void (*schreiben)(Zellen& z, const Ergebnis& e);

    bool gezeigt(const Ausgabeform& form) const
    {
        switch (gruppe) {
        case Gruppe::geschlossen:
            return form.geschlossen;
        case Gruppe::intervall:
            return form.intervall;
        case Gruppe::test:
            return form.test;
        case Gruppe::nachweis:
            return form.nachweis;
        case Gruppe::immer:
            break;
        }
        return true;
    }
};

// The order here is the order in the output. A new entry appears in header and rows together, but
// its name must need no CSV quoting, as kopfzeile appends it bare, and must stay within the 28
// characters that zeileschreiben reckons with.
constexpr std::array berechnete{
    Berechnetespalte{"wahrscheinlichkeit", Gruppe::immer, [](Zellen& z, const Ergebnis& e) { z.zahl(e.wahrscheinlichkeit); }},
    Berechnetespalte{"wahrscheinlichkeitstext", Gruppe::immer, [](Zellen& z, const Ergebnis& e) { z.text(e.text.sicht()); }},
    Berechnetespalte{"irrtumstext", Gruppe::immer, [](Zellen& z, const Ergebnis& e) { z.text(e.irrtumstext.sicht()); }},
    Berechnetespalte{"vorzeitig", Gruppe::immer, [](Zellen& z, const Ergebnis& e) { z.wahr(e.vorzeitig); }},
    Berechnetespalte{"irrtum", Gruppe::immer, [](Zellen& z, const Ergebnis& e) { z.zahl(e.irrtum); }},
    Berechnetespalte{"reihe", Gruppe::immer,
                     [](Zellen& z, const Ergebnis& e) { z.zahloderleer(e.mitreihe && !e.vorzeitig, e.reihe); }},
    Berechnetespalte{"geschlossen", Gruppe::geschlossen,
                     [](Zellen& z, const Ergebnis& e) { z.zahloderleer(e.mitgeschlossen, e.geschlossen); }},
    Berechnetespalte{"unterschied", Gruppe::geschlossen,
                     [](Zellen& z, const Ergebnis& e) {
                         // A difference needs both numbers: the closed form must have been
                         // requested and the series must have run to its end.
                         z.zahloderleer(e.mitgeschlossen && !e.vorzeitig, e.reihe - e.geschlossen);
                     }},
    Berechnetespalte{"geschlossentext", Gruppe::geschlossen,
                     [](Zellen& z, const Ergebnis& e) { z.textoderleer(e.mitgeschlossen, e.geschlossentext.sicht()); }},
    Berechnetespalte{"geschlossenirrtumstext", Gruppe::geschlossen,
                     [](Zellen& z, const Ergebnis& e) {
                         z.textoderleer(e.mitgeschlossen, e.geschlossenirrtum.sicht());
                     }},
    Berechnetespalte{"verhaeltnis", Gruppe::intervall,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.zusatz.verhaeltnis); }},
    Berechnetespalte{"verhaeltnis_unten", Gruppe::intervall,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.zusatz.verhaeltnis_unten); }},
    Berechnetespalte{"verhaeltnis_oben", Gruppe::intervall,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.zusatz.verhaeltnis_oben); }},
    Berechnetespalte{"p_exakt", Gruppe::test, [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.zusatz.p_exakt); }},
    Berechnetespalte{"p_mitte", Gruppe::test, [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.zusatz.p_mitte); }},
    Berechnetespalte{"konfidenz_unten", Gruppe::test,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.zusatz.konfidenz_unten); }},
    Berechnetespalte{"konfidenz_oben", Gruppe::test,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.zusatz.konfidenz_oben); }},
    Berechnetespalte{"nettowert", Gruppe::nachweis, [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.nachweis.nettowert); }},
    Berechnetespalte{"unsicherheit", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.nachweis.unsicherheit); }},
    Berechnetespalte{"erkennungsgrenze", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.nachweis.erkennungsgrenze); }},
    // Empty in CSV, null in JSON, where none exists.
    Berechnetespalte{"nachweisgrenze", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) {
                         // Unlike zahlodernull, this leaves the CSV cell empty instead of writing
                         // "inf", because a value that is not finite here means that there is no
                         // such limit.
                         z.zahloderleer(std::isfinite(e.nachweis.nachweisgrenze), e.nachweis.nachweisgrenze);
                     }},
    Berechnetespalte{"schaetzwert", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.nachweis.schaetzwert); }},
    Berechnetespalte{"schaetzwert_unsicherheit", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.nachweis.schaetzwert_unsicherheit); }},
    Berechnetespalte{"ueberdeckung_unten", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.nachweis.ueberdeckung_unten); }},
    Berechnetespalte{"ueberdeckung_oben", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) { z.zahlodernull(e.nachweis.ueberdeckung_oben); }},
    Berechnetespalte{"erkannt", Gruppe::nachweis, [](Zellen& z, const Ergebnis& e) { z.wahr(e.nachweis.erkannt); }},
    Berechnetespalte{"erkennungsgrenze_exakt", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) {
                         z.zahloderleer(std::isfinite(e.exakt.erkennungsgrenze), e.exakt.erkennungsgrenze);
                     }},
    Berechnetespalte{"erkennungszahl_exakt", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) {
                         // A negative count stands for "none exists". The conversion is needed
                         // because zahloderleer takes a double.
                         z.zahloderleer(e.exakt.erkennungszahl >= 0, static_cast<double>(e.exakt.erkennungszahl));
                     }},
    Berechnetespalte{"erkennungsgrenze_test", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) {
                         z.zahloderleer(std::isfinite(e.exakt.testgrenze), e.exakt.testgrenze);
                     }},
    Berechnetespalte{"erkennungszahl_test", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) {
                         z.zahloderleer(e.exakt.testzahl >= 0, static_cast<double>(e.exakt.testzahl));
                     }},
    Berechnetespalte{"nachweisgrenze_exakt", Gruppe::nachweis,
                     [](Zellen& z, const Ergebnis& e) {
                         z.zahloderleer(std::isfinite(e.exakt.nachweisgrenze), e.exakt.nachweisgrenze);
                     }},
};

}  // namespace

std::vector<std::string> berechnetespalten(const Ausgabeform& form)
{
    std::vector<std::string> namen;
    for (const Berechnetespalte& s : berechnete) {
        if (s.gezeigt(form)) {
            namen.emplace_back(s.name);
        }
    }
    return namen;
}

std::string kopfzeile(const Ausgabeform& form, const Spaltenplan& plan)
{
    // Each JSON line carries its names as keys, so there is no header line to write.
    if (form.format == Format::json) {
        return {};
    }
    std::string kopf;
    for (std::size_t i = 0; i < plan.namen.size(); ++i) {
        // Room for the worst case: every character a doubled quote, plus two enclosing quotes and
        // the comma. For a"b that is 9 bytes, of which at most 7 are used. Each pass has its own
        // writer, which appends to kopf when the pass ends, so the names arrive in order.
        Zeilenschreiber s(kopf, 2 * plan.namen[i].size() + 3);
        if (i > 0) {
            s.zeichen(',');
        }
        s.csvfrei(plan.namen[i]);
    }
    for (const std::string& name : berechnetespalten(form)) {
        kopf += ',';
        kopf += name;
    }
    kopf += '\n';
    return kopf;
}

// Appends one complete row to aus: first the columns of the input in their original order, then
// the computed ones that form selects. plan.namen must have an entry for every entry of
// plan.spalten, as both are read with the same index.
void zeileschreiben(const Ausgabeform& form, const Spaltenplan& plan, const Zeile& zeile, const Durchreiche& durch,
                    const Ergebnis& e, std::string& aus)
{
    const bool csv = form.format == Format::csv;
    // A number takes up to zahlplatz characters, a name with its quotes 28, a text six
    // times its length (JSON's \u00XX), and so does a JSON key from the header.
    std::size_t textlaenge = e.text.size() + e.irrtumstext.size() + e.geschlossentext.size() +
                             e.geschlossenirrtum.size() + durch.bytes();
    if (!csv) {
        // The header's names are repeated in a row only as JSON keys, so CSV needs no space for
        // them.
        textlaenge = std::accumulate(plan.namen.begin(), plan.namen.end(), textlaenge,
                                     [](std::size_t n, const std::string& name) { return n + name.size(); });
    }
    constexpr std::size_t feldplatz = 64;
    static_assert(feldplatz >= zahlplatz);
    // This is the bound the writer relies on without checking. A new kind of cell must fit its
    // fixed part into feldplatz and its text into the sixfold textlaenge; the 8 covers the closing
    // brace and the line end. All computed columns are counted, shown or not.
    Zeilenschreiber s(aus, (plan.spalten.size() + berechnete.size()) * feldplatz + 6 * textlaenge + 8);
    Zellen z(s, csv);
    std::size_t frei = 0;
    for (std::size_t i = 0; i < plan.spalten.size(); ++i) {
        if (!csv && plan.namen[i].empty()) {
            z.feld(std::to_string(i + 1));  // a column without a name, by its number
        } else {
            z.feld(plan.namen[i]);
        }
        switch (plan.spalten[i]) {
        case Spalte::k1:
            z.zahl(zeile.k1);
            break;
        case Spalte::k2:
            z.zahl(zeile.k2);
            break;
        case Spalte::t1:
            // The value is evaluated even when the flag is false, so the second test is needed to
            // keep an empty optional from being dereferenced.
            z.zahloderleer(zeile.zeiten.has_value(), zeile.zeiten ? zeile.zeiten->t1 : 0.0);
            break;
        case Spalte::t2:
            z.zahloderleer(zeile.zeiten.has_value(), zeile.zeiten ? zeile.zeiten->t2 : 0.0);
            break;
        case Spalte::durch:
            // Passed-through fields are numbered among themselves, not by column: frei advances
            // only here. If the row has fewer of them than the plan, the rest are written as empty
            // texts, which is "" in JSON and not null.
            z.frei(frei < durch.size() ? durch[frei] : std::string_view{});
            ++frei;
            break;
        }
    }
    for (const Berechnetespalte& spalte : berechnete) {
        if (spalte.gezeigt(form)) {
            z.feld(spalte.name);
            spalte.schreiben(z, e);
        }
    }
    z.ende();
}

namespace {

// Three significant digits with the decimal separator; "unendlich" for an unbounded limit.
std::string dreistellig(double v, Trenner trenner)
{
    return std::isinf(v) ? std::string("unendlich") : zahlentext(v, 3, trenner);
}

// A level as a percentage: "95 %", "99,9 %".
std::string stufentext(double stufe, Trenner trenner)
{
    // Twelve digits hide the binary remainder of the multiplication: 100 * 0.57 gives
    // 56.99999999999999 and is shown as 57.
    return zahlentext(100.0 * stufe, 12, trenner) + " %";
}

// The alternative hypothesis the p-values are for: "Verhältnis > 1".
std::string gegenhypothese(const statistik::Vorgaben& v, Trenner trenner)
{
    const char* zeichen = v.alternative == statistik::Alternative::groesser  ? " > "
                          : v.alternative == statistik::Alternative::kleiner ? " < "
                                                                             : " ≠ ";
    // A double keeps any decimal number of up to 15 significant digits, so a ratio entered as 1.1
    // is shown as 1.1 and not with a tail of further digits.
    return "Verhältnis" + std::string(zeichen) + zahlentext(v.verhaeltnis, 15, trenner);
}

}  // namespace

// Builds the readable answer for a single pair, one line per value. zusatz must be the one e was
// computed with: it decides which blocks appear and supplies the levels in their labels, while the
// numbers come from e.
std::string paartext(const Ergebnis& e, bool genau, Trenner trenner, const statistik::Vorgaben& zusatz)
{
    std::string aus;
    auto zeile = [&aus](std::string_view name, std::string_view wert) {
        aus += name;
        aus += wert;
        aus += '\n';
    };
    if (e.vorzeitig) {
        aus += "vorzeitiger Abbruch\n";
    } else {
        zeile("Berechnete Wahrscheinlichkeit: ", e.text.sicht());
        zeile("Irrtumswahrscheinlichkeit: ", e.irrtumstext.sicht());
    }
    // Asking for the closed form brings the exact values along, so that the comparison below has
    // its counterpart. They are printed after an early abort too, because they do not come from
    // the series. kurztext takes no separator, so trenner has no effect on these lines.
    if (genau || e.mitgeschlossen) {
        zeile("Wahrscheinlichkeit (genau): ", kurztext(e.wahrscheinlichkeit));
        zeile("Irrtumswahrscheinlichkeit (genau): ", kurztext(e.irrtum));
        if (e.mitreihe && !e.vorzeitig) {
            zeile("Reihe (genau): ", kurztext(e.reihe));
        }
    }
    if (e.mitgeschlossen) {
        zeile("Geschlossene Form (genau): ", kurztext(e.geschlossen));
        if (!e.vorzeitig) {
            zeile("Unterschied (Reihe - geschlossene Form): ", kurztext(e.reihe - e.geschlossen));
        }
        zeile("Geschlossene Form, Berechnete Wahrscheinlichkeit: ", e.geschlossentext.sicht());
        zeile("Geschlossene Form, Irrtumswahrscheinlichkeit: ", e.geschlossenirrtum.sicht());
    }
    const statistik::Auswertung& a = e.zusatz;
    if (zusatz.intervall) {
        zeile("Ratenverhältnis zweite/erste (Median): ", dreistellig(a.verhaeltnis, trenner));
        zeile("Glaubwürdigkeitsintervall (" + stufentext(zusatz.glaubwuerdigkeit, trenner) + "): ",
              dreistellig(a.verhaeltnis_unten, trenner) + " bis " + dreistellig(a.verhaeltnis_oben, trenner));
    }
    if (zusatz.test) {
        // Both p-values belong to the same alternative, so the label is built once and shared.
        const std::string fuer = " (" + gegenhypothese(zusatz, trenner) + "): ";
        zeile("p-Wert, exakt" + fuer, dreistellig(a.p_exakt, trenner));
        zeile("p-Wert, mid-p" + fuer, dreistellig(a.p_mitte, trenner));
        zeile("Konfidenzintervall (" + stufentext(zusatz.konfidenz, trenner) + "): ",
              dreistellig(a.konfidenz_unten, trenner) + " bis " + dreistellig(a.konfidenz_oben, trenner));
    }
    return aus;
}

}  // namespace plenvokat::rechner
