// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ergebnis.h"

#include "ausgabestring.h"
#include "hexziffern.h"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

namespace plenvokat::rechner {

double geschlosseneform(std::int32_t k1, std::int32_t k2, double t1, double t2)
{
    // Scaled first, so that neither the sum nor the quotient can overflow.
    const double groesser = std::max(t1, t2);
    const double a = t1 / groesser;
    const double b = t2 / groesser;
    const double x = a / (a + b);
    return boost::math::ibeta(static_cast<double>(k1) + 1.0, static_cast<double>(k2) + 1.0, x);
}

Prozenttext& Prozenttext::operator=(std::string_view text)
{
    constexpr std::size_t platz = 40;
    static_assert(platz <= std::tuple_size_v<Prozentpuffer>);
    if (text.size() > platz) {
        throw std::length_error("percentage text too long");
    }
    std::memcpy(puffer_.data(), text.data(), text.size());
    zeigen({puffer_.data(), text.size()});
    return *this;
}

void Prozenttext::zeigen(std::string_view imPuffer)
{
    anfang_ = static_cast<std::uint8_t>(imPuffer.data() - puffer_.data());
    laenge_ = static_cast<std::uint8_t>(imPuffer.size());
}

void texte(double x, Prozenttext& text, Prozenttext& irrtum)
{
    auto ohneausrichtung = [](std::string_view t) {
        t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
        return t;
    };
    const Prozenttexte t = prozenttexte(x, text.puffer_, irrtum.puffer_);
    text.zeigen(ohneausrichtung(t.wahrscheinlichkeit));
    irrtum.zeigen(ohneausrichtung(t.irrtum));
}

void berechnen(const Zeile& zeile, bool geschlossen, Rechenzustand& z, Ergebnis& e)
{
    e.mitgeschlossen = false;
    if (zeile.zeiten) {
        e.wahrscheinlichkeit = geschlosseneform(zeile.k1, zeile.k2, zeile.zeiten->t1, zeile.zeiten->t2);
        e.vorzeitig = false;
    } else {
        z.k1 = zeile.k1;
        z.k2 = zeile.k2;
        rechnen(z);
        e.wahrscheinlichkeit = z.summe;
        e.vorzeitig = vorzeitig(z.n);
    }
    if (e.vorzeitig) {
        e.text.clear();
        e.irrtum.clear();
    } else {
        texte(e.wahrscheinlichkeit, e.text, e.irrtum);
    }
    if (geschlossen && !zeile.zeiten) {
        e.mitgeschlossen = true;
        e.geschlossen = geschlosseneform(zeile.k1, zeile.k2);
        texte(e.geschlossen, e.geschlossentext, e.geschlossenirrtum);
    }
}

namespace {
// The shortest text of a double that reads back to it takes at most 24 characters.
constexpr std::size_t zahlplatz = 32;
}  // namespace

void kurztextanhaengen(double v, std::string& aus)
{
    std::array<char, zahlplatz> puffer{};
    aus.append(puffer.data(), std::to_chars(puffer.data(), puffer.data() + puffer.size(), v).ptr);
}

std::string kurztext(double v)
{
    std::string aus;
    kurztextanhaengen(v, aus);
    return aus;
}

namespace {

// Collects one row, then appends it to the output at once.
class Zeilenschreiber {
public:
    // puffer_ is written before it is read.
    Zeilenschreiber(std::string& aus, std::size_t hoechstens) : aus_(aus)  // NOLINT(cppcoreguidelines-pro-type-member-init)
    {
        if (hoechstens > puffer_.size()) {
            gross_.resize(hoechstens);  // only for texts far longer than any percentage text
            anfang_ = gross_.data();
        }
        p_ = anfang_;
    }
    Zeilenschreiber(const Zeilenschreiber&) = delete;
    Zeilenschreiber& operator=(const Zeilenschreiber&) = delete;
    ~Zeilenschreiber() { aus_.append(anfang_, static_cast<std::size_t>(p_ - anfang_)); }

    void roh(std::string_view text)
    {
        std::memcpy(p_, text.data(), text.size());
        p_ += text.size();
    }
    void zeichen(char c) { *p_++ = c; }
    void zahl(std::int32_t v) { p_ = std::to_chars(p_, p_ + zahlplatz, v).ptr; }
    void zahl(double v) { p_ = std::to_chars(p_, p_ + zahlplatz, v).ptr; }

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
    void json(std::string_view text)
    {
        char* p = p_;
        *p++ = '"';
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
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

}  // namespace

std::string kopfzeile(const Ausgabeform& form)
{
    if (form.format == Format::json) {
        return {};
    }
    std::string kopf = "k1,k2,";
    if (form.mitzeiten) {
        kopf += "t1,t2,";
    }
    kopf += "wahrscheinlichkeit,wahrscheinlichkeitstext,irrtumstext,vorzeitig";
    if (form.geschlossen) {
        kopf += ",geschlossen,unterschied,geschlossentext,geschlossenirrtumstext";
    }
    kopf += '\n';
    return kopf;
}

void zeileschreiben(const Ausgabeform& form, const Zeile& zeile, const Ergebnis& e, std::string& aus)
{
    const bool csv = form.format == Format::csv;
    // Twelve fields at most: a number takes up to zahlplatz characters, a name with its
    // quotes 28, a text six times its length (JSON's \u00XX).
    const std::size_t textlaenge =
        e.text.size() + e.irrtum.size() + e.geschlossentext.size() + e.geschlossenirrtum.size();
    constexpr std::size_t feldplatz = 64;
    static_assert(feldplatz >= zahlplatz);
    Zeilenschreiber s(aus, 12 * feldplatz + 6 * textlaenge + 8);
    bool erstes = true;
    auto feld = [&](std::string_view name) {
        if (csv) {
            if (!erstes) {
                s.zeichen(',');
            }
        } else {
            s.roh(erstes ? "{\"" : ",\"");
            s.roh(name);
            s.roh("\":");
        }
        erstes = false;
    };
    auto leer = [&] {
        if (!csv) {
            s.roh("null");
        }
    };
    auto text = [&](const Prozenttext& t) {
        if (csv) {
            s.csv(t.sicht());
        } else {
            s.json(t.sicht());
        }
    };
    auto zahloderleer = [&](bool da, double v) {
        if (da) {
            s.zahl(v);
        } else {
            leer();
        }
    };
    feld("k1");
    s.zahl(zeile.k1);
    feld("k2");
    s.zahl(zeile.k2);
    if (form.mitzeiten || zeile.zeiten) {
        feld("t1");
        zahloderleer(zeile.zeiten.has_value(), zeile.zeiten ? zeile.zeiten->t1 : 0.0);
        feld("t2");
        zahloderleer(zeile.zeiten.has_value(), zeile.zeiten ? zeile.zeiten->t2 : 0.0);
    }
    feld("wahrscheinlichkeit");
    zahloderleer(!e.vorzeitig, e.wahrscheinlichkeit);
    feld("wahrscheinlichkeitstext");
    text(e.text);
    feld("irrtumstext");
    text(e.irrtum);
    feld("vorzeitig");
    s.roh(csv ? (e.vorzeitig ? "1" : "0") : (e.vorzeitig ? "true" : "false"));
    if (form.geschlossen) {
        feld("geschlossen");
        zahloderleer(e.mitgeschlossen, e.geschlossen);
        feld("unterschied");
        zahloderleer(e.mitgeschlossen && !e.vorzeitig, e.wahrscheinlichkeit - e.geschlossen);
        feld("geschlossentext");
        if (e.mitgeschlossen) {
            text(e.geschlossentext);
        } else {
            leer();
        }
        feld("geschlossenirrtumstext");
        if (e.mitgeschlossen) {
            text(e.geschlossenirrtum);
        } else {
            leer();
        }
    }
    if (!csv) {
        s.zeichen('}');
    }
    s.zeichen('\n');
}

std::string paartext(const Ergebnis& e, bool genau)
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
        zeile("Irrtumswahrscheinlichkeit: ", e.irrtum.sicht());
    }
    if ((genau || e.mitgeschlossen) && !e.vorzeitig) {
        zeile("Wahrscheinlichkeit (genau): ", kurztext(e.wahrscheinlichkeit));
    }
    if (e.mitgeschlossen) {
        zeile("Geschlossene Form (genau): ", kurztext(e.geschlossen));
        if (!e.vorzeitig) {
            zeile("Unterschied (Reihe - geschlossene Form): ", kurztext(e.wahrscheinlichkeit - e.geschlossen));
        }
        zeile("Geschlossene Form, Berechnete Wahrscheinlichkeit: ", e.geschlossentext.sicht());
        zeile("Geschlossene Form, Irrtumswahrscheinlichkeit: ", e.geschlossenirrtum.sicht());
    }
    return aus;
}

}  // namespace plenvokat::rechner
