// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads the output back: CSV as RFC 4180 defines it, and JSON objects, strictly
// enough that a malformed row fails the test. The CSV reader is its own: the program's trims
// blanks around unquoted fields, skips blank lines and does not say whether a field was
// quoted, and the tests need to see all three.
#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstddef>
#include <map>
#include <set>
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
    std::string text;  // the string, or the number as nlohmann::json writes it back
    double zahl = 0.0;
};

using Jsonobjekt = std::map<std::string, Jsonwert>;

// One flat object on one line, and nothing after it. A key given twice is a fault here,
// where nlohmann::json would keep the last.
inline Jsonobjekt jsonlesen(std::string_view zeile)
{
    using json = nlohmann::json;
    std::vector<std::set<std::string>> schluessel;  // those of each open object
    const json::parser_callback_t pruefen = [&schluessel](int, json::parse_event_t ereignis, json& wert) {
        if (ereignis == json::parse_event_t::object_start) {
            schluessel.emplace_back();
        } else if (ereignis == json::parse_event_t::object_end) {
            schluessel.pop_back();
        } else if (ereignis == json::parse_event_t::key && !schluessel.back().insert(wert.get<std::string>()).second) {
            throw std::runtime_error("JSON: key twice: " + wert.get<std::string>());
        }
        return true;
    };
    const json objekt = json::parse(zeile, pruefen);
    if (!objekt.is_object()) {
        throw std::runtime_error("JSON: not an object");
    }
    Jsonobjekt o;
    for (const auto& [name, w] : objekt.items()) {
        Jsonwert& v = o[name];
        if (w.is_string()) {
            v.art = Jsonwert::Art::text;
            v.text = w.get<std::string>();
        } else if (w.is_boolean()) {
            v.art = w.get<bool>() ? Jsonwert::Art::wahr : Jsonwert::Art::falsch;
        } else if (w.is_number()) {
            v.art = Jsonwert::Art::zahl;
            v.text = w.dump();
            v.zahl = w.get<double>();
        } else if (!w.is_null()) {
            throw std::runtime_error("JSON: nested value in " + name);
        }
    }
    return o;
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
