// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads the output back: CSV as RFC 4180 defines it, and JSON objects, strictly
// enough that a malformed row fails the test.
#pragma once

#include <charconv>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace plenvokat::pruefung {

struct Csvfeld {
    std::string text;
    bool inanfuehrung = false;  // written in double quotes
};

using Csvzeile = std::vector<Csvfeld>;

// Records end with LF (or CR LF); a field in double quotes may hold commas, line
// ends and doubled double quotes.
inline std::vector<Csvzeile> csvlesen(std::string_view text)
{
    std::vector<Csvzeile> zeilen;
    std::size_t p = 0;
    while (p < text.size()) {
        Csvzeile zeile;
        for (;;) {
            Csvfeld feld;
            if (p < text.size() && text[p] == '"') {
                feld.inanfuehrung = true;
                ++p;
                for (;;) {
                    if (p >= text.size()) {
                        throw std::runtime_error("CSV: quote not closed");
                    }
                    if (text[p] == '"') {
                        if (p + 1 < text.size() && text[p + 1] == '"') {
                            feld.text += '"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    feld.text += text[p++];
                }
            } else {
                while (p < text.size() && text[p] != ',' && text[p] != '\n' && text[p] != '\r') {
                    if (text[p] == '"') {
                        throw std::runtime_error("CSV: quote inside an unquoted field");
                    }
                    feld.text += text[p++];
                }
            }
            zeile.push_back(feld);
            if (p < text.size() && text[p] == ',') {
                ++p;
                continue;
            }
            if (p < text.size() && text[p] == '\r') {
                ++p;
            }
            if (p >= text.size() || text[p] != '\n') {
                throw std::runtime_error("CSV: record does not end with a line end");
            }
            ++p;
            break;
        }
        zeilen.push_back(zeile);
    }
    return zeilen;
}

struct Jsonwert {
    enum class Art { zahl, text, wahr, falsch, null } art = Art::null;
    std::string text;  // the string, or the number as written
    double zahl = 0.0;
};

using Jsonobjekt = std::map<std::string, Jsonwert>;

class Jsonleser {
public:
    explicit Jsonleser(std::string_view text) : t_(text) {}

    // One object on one line, and nothing after it.
    Jsonobjekt objekt()
    {
        Jsonobjekt o;
        erwarte('{');
        if (!versuche('}')) {
            do {
                const std::string name = zeichenkette();
                erwarte(':');
                if (!o.emplace(name, wert()).second) {
                    throw std::runtime_error("JSON: key twice: " + name);
                }
            } while (versuche(','));
            erwarte('}');
        }
        if (p_ != t_.size()) {
            throw std::runtime_error("JSON: text after the object");
        }
        return o;
    }

private:
    void erwarte(char c)
    {
        if (!versuche(c)) {
            throw std::runtime_error(std::string("JSON: expected ") + c + " at " + std::to_string(p_));
        }
    }
    bool versuche(char c)
    {
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool wort(std::string_view w)
    {
        if (t_.substr(p_, w.size()) == w) {
            p_ += w.size();
            return true;
        }
        return false;
    }
    std::string zeichenkette()
    {
        erwarte('"');
        std::string s;
        for (;;) {
            if (p_ >= t_.size()) {
                throw std::runtime_error("JSON: string not closed");
            }
            const char c = t_[p_++];
            if (c == '"') {
                return s;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                throw std::runtime_error("JSON: control character in a string");
            }
            if (c != '\\') {
                s += c;
                continue;
            }
            const char e = t_.at(p_++);
            switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'n': s += '\n'; break;
            case 't': s += '\t'; break;
            case 'r': s += '\r'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'u': {
                unsigned code = 0;
                const std::string_view hex = t_.substr(p_, 4);
                if (std::from_chars(hex.data(), hex.data() + hex.size(), code, 16).ptr != hex.data() + 4 ||
                    code > 0x7F) {
                    throw std::runtime_error("JSON: \\u escape beyond ASCII in this test");
                }
                s += static_cast<char>(code);
                p_ += 4;
                break;
            }
            default:
                throw std::runtime_error("JSON: bad escape");
            }
        }
    }
    Jsonwert wert()
    {
        Jsonwert w;
        if (p_ < t_.size() && t_[p_] == '"') {
            w.art = Jsonwert::Art::text;
            w.text = zeichenkette();
        } else if (wort("true")) {
            w.art = Jsonwert::Art::wahr;
        } else if (wort("false")) {
            w.art = Jsonwert::Art::falsch;
        } else if (wort("null")) {
            w.art = Jsonwert::Art::null;
        } else {
            // JSON's number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
            const std::size_t anfang = p_;
            versuche('-');
            auto ziffern = [this] {
                const std::size_t a = p_;
                while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') {
                    ++p_;
                }
                return p_ - a;
            };
            const std::size_t ganz = ziffern();
            if (ganz == 0 || (ganz > 1 && t_[p_ - ganz] == '0')) {
                throw std::runtime_error("JSON: bad number at " + std::to_string(anfang));
            }
            if (versuche('.') && ziffern() == 0) {
                throw std::runtime_error("JSON: bad fraction");
            }
            if (versuche('e') || versuche('E')) {
                if (!versuche('+')) {
                    versuche('-');
                }
                if (ziffern() == 0) {
                    throw std::runtime_error("JSON: bad exponent");
                }
            }
            w.art = Jsonwert::Art::zahl;
            w.text = std::string(t_.substr(anfang, p_ - anfang));
            std::from_chars(w.text.data(), w.text.data() + w.text.size(), w.zahl);
        }
        return w;
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

inline Jsonobjekt jsonlesen(std::string_view zeile)
{
    return Jsonleser(zeile).objekt();
}

// A double from its shortest text, which must read back completely.
inline double zahlaus(const std::string& text)
{
    double v = 0.0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        throw std::runtime_error("not a number: " + text);
    }
    return v;
}

}  // namespace plenvokat::pruefung
