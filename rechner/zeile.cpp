// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zeile.h"

#include "hexziffern.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace plenvokat::rechner {

namespace {

bool istziffer(char c)
{
    return c >= '0' && c <= '9';
}

bool istblank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool isttrenner(char c)
{
    return c == ',' || c == ';';
}

std::string_view ohneblanks(std::string_view t)
{
    while (!t.empty() && istblank(t.front())) {
        t.remove_prefix(1);
    }
    while (!t.empty() && istblank(t.back())) {
        t.remove_suffix(1);
    }
    return t;
}

std::string spalten(std::size_t anzahl)
{
    return std::to_string(anzahl) + (anzahl == 1 ? " column" : " columns");
}

std::string feldgrund(std::string_view name, std::string_view was, std::string_view text)
{
    std::string grund(name);
    grund += was;
    grund += gezeigt(text);
    return grund;
}

// The common row "k1,k2": digits, a comma, digits, nothing else, both counts in range.
// Whatever else a row holds goes the general way.
bool einfachezeile(std::string_view zeile, std::int32_t& k1, std::int32_t& k2)
{
    constexpr std::size_t hoechstziffern = 8;
    std::size_t p = 0;
    auto zahl = [&zeile, &p](std::int32_t& wert) {
        const std::size_t anfang = p;
        std::int32_t w = 0;
        while (p < zeile.size() && istziffer(zeile[p]) && p - anfang < hoechstziffern) {
            w = w * 10 + (zeile[p] - '0');
            ++p;
        }
        wert = w;
        return p > anfang && w <= hoechstzaehlwert;
    };
    if (!zahl(k1) || p >= zeile.size() || zeile[p] != ',') {
        return false;
    }
    ++p;
    return zahl(k2) && p == zeile.size();
}

}  // namespace

std::string gezeigt(std::string_view text)
{
    constexpr std::size_t hoechstens = 40;
    std::string aus;
    const std::size_t laenge = std::min(text.size(), hoechstens);
    for (std::size_t p = 0; p < laenge; ++p) {
        const auto c = static_cast<unsigned char>(text[p]);
        if (c >= 0x20 && c < 0x7F) {
            aus += static_cast<char>(c);
        } else {
            const auto hex = hexziffern(c);
            aus += "\\x";
            aus.append(hex.data(), hex.size());
        }
    }
    if (text.size() > hoechstens) {
        aus += "...";
    }
    return aus;
}

std::optional<std::int32_t> zaehlwertlesen(std::string_view text, std::string_view name, std::string& grund)
{
    if (text.empty()) {
        grund = std::string(name) + " is empty";
        return std::nullopt;
    }
    std::size_t p = 0;
    bool negativ = false;
    if (text[p] == '+' || text[p] == '-') {
        negativ = text[p] == '-';
        ++p;
    }
    const std::size_t anfang = p;
    std::int64_t wert = 0;
    constexpr std::int64_t saettigung = std::int64_t{hoechstzaehlwert} * 10;
    while (p < text.size() && istziffer(text[p])) {
        wert = wert * 10 + (text[p] - '0');
        if (wert > saettigung) {
            wert = saettigung;
        }
        ++p;
    }
    const bool ziffern = p > anfang;
    bool ganz = true;
    bool nachkomma = false;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && istziffer(text[p])) {
            ganz = ganz && text[p] == '0';
            nachkomma = true;
            ++p;
        }
    }
    if (p != text.size() || (!ziffern && !nachkomma) || !ganz) {
        grund = feldgrund(name, " is not a whole number: ", text);
        return std::nullopt;
    }
    if (negativ && wert != 0) {
        grund = feldgrund(name, " is a negative count: ", text);
        return std::nullopt;
    }
    if (wert > hoechstzaehlwert) {
        static const std::string ueber = " is a count above " + std::to_string(hoechstzaehlwert) + ": ";
        grund = feldgrund(name, ueber, text);
        return std::nullopt;
    }
    return static_cast<std::int32_t>(wert);
}

std::optional<double> zeitlesen(std::string_view text, std::string_view name, std::string& grund)
{
    if (text.empty()) {
        grund = std::string(name) + " is empty";
        return std::nullopt;
    }
    std::string_view zahl = text;
    if (zahl.front() == '+') {
        zahl.remove_prefix(1);
    }
    double wert = 0.0;
    const auto [ende, fehler] = std::from_chars(zahl.data(), zahl.data() + zahl.size(), wert);
    if (zahl.empty() || zahl.front() == '-' || zahl.front() == '+' || fehler != std::errc() ||
        ende != zahl.data() + zahl.size() || !std::isfinite(wert) || wert <= 0.0) {
        grund = feldgrund(name, " must be a positive number: ", text);
        return std::nullopt;
    }
    return wert;
}

std::size_t felderteilen(std::string_view zeile, std::array<std::string_view, 4>& felder)
{
    zeile = ohneblanks(zeile);
    if (zeile.empty()) {
        return 0;
    }
    std::size_t anzahl = 0;
    std::size_t p = 0;
    for (;;) {
        const std::size_t anfang = p;
        while (p < zeile.size() && !isttrenner(zeile[p]) && !istblank(zeile[p])) {
            ++p;
        }
        std::string_view feld = zeile.substr(anfang, p - anfang);
        if (feld.size() >= 2 && feld.front() == '"' && feld.back() == '"') {
            feld = feld.substr(1, feld.size() - 2);
        }
        if (anzahl < felder.size()) {
            felder[anzahl] = feld;
        }
        ++anzahl;
        while (p < zeile.size() && istblank(zeile[p])) {
            ++p;
        }
        if (p == zeile.size()) {
            return anzahl;
        }
        if (isttrenner(zeile[p])) {
            ++p;
            while (p < zeile.size() && istblank(zeile[p])) {
                ++p;
            }
            if (p == zeile.size()) {
                // A separator at the end: one more, empty field.
                if (anzahl < felder.size()) {
                    felder[anzahl] = {};
                }
                return anzahl + 1;
            }
        }
    }
}

Tabellenleser::Tabellenleser(std::optional<Zeiten> zeitvorgabe)
    : zeitvorgabe_(zeitvorgabe), breite_(zeitvorgabe ? 2 : 0)
{
}

Zeilenart Tabellenleser::lies(std::string_view zeile, Zeile& ergebnis, std::string& grund)
{
    std::int32_t einfach1 = 0;
    std::int32_t einfach2 = 0;
    if (!erste_ && breite_ == 2 && einfachezeile(zeile, einfach1, einfach2)) {
        ergebnis.k1 = einfach1;
        ergebnis.k2 = einfach2;
        ergebnis.zeiten = zeitvorgabe_;
        return Zeilenart::daten;
    }
    if (const std::size_t kommentar = zeile.find('#'); kommentar != std::string_view::npos) {
        zeile = zeile.substr(0, kommentar);
    }
    std::array<std::string_view, 4> felder{};
    const std::size_t anzahl = felderteilen(zeile, felder);
    if (anzahl == 0) {
        return Zeilenart::leer;
    }
    const bool erste = erste_;
    erste_ = false;
    if (erste) {
        const char c = felder[0].empty() ? '\0' : felder[0].front();
        const bool zahlanfang = istziffer(c) || c == '+' || c == '-' || c == '.';
        if (!felder[0].empty() && !zahlanfang) {
            if (anzahl != 2 && anzahl != 4) {
                grund = "header: " + spalten(anzahl) + ", expected 2 or 4";
                return Zeilenart::fehler;
            }
            if (breite_ == 0) {
                breite_ = static_cast<int>(anzahl);
            } else if (static_cast<int>(anzahl) != breite_) {
                grund = "header: 4 columns, expected 2: the times come from --zeiten";
                return Zeilenart::fehler;
            }
            return Zeilenart::kopf;
        }
    }
    if (anzahl != 2 && anzahl != 4) {
        grund = spalten(anzahl) + ", expected 2 or 4";
        return Zeilenart::fehler;
    }
    if (breite_ == 0) {
        breite_ = static_cast<int>(anzahl);
    } else if (static_cast<int>(anzahl) != breite_) {
        grund = zeitvorgabe_ ? "4 columns, expected 2: the times come from --zeiten"
                             : spalten(anzahl) + ", expected " + std::to_string(breite_) + " like the rows before";
        return Zeilenart::fehler;
    }
    const auto k1 = zaehlwertlesen(felder[0], "k1", grund);
    if (!k1) {
        return Zeilenart::fehler;
    }
    const auto k2 = zaehlwertlesen(felder[1], "k2", grund);
    if (!k2) {
        return Zeilenart::fehler;
    }
    ergebnis.k1 = *k1;
    ergebnis.k2 = *k2;
    ergebnis.zeiten = zeitvorgabe_;
    if (anzahl == 4) {
        const auto t1 = zeitlesen(felder[2], "t1", grund);
        if (!t1) {
            return Zeilenart::fehler;
        }
        const auto t2 = zeitlesen(felder[3], "t2", grund);
        if (!t2) {
            return Zeilenart::fehler;
        }
        ergebnis.zeiten = Zeiten{*t1, *t2};
    }
    return Zeilenart::daten;
}

}  // namespace plenvokat::rechner
