// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zeile.h"

#include "gleitkomma.h"
#include "hexziffern.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

namespace plenvokat::rechner {

namespace {

// Turns the already split records of one table into counts and measurement times, with a worded
// reason for what it refuses. lies takes the records in order: the first one with fields either
// goes to kopflesen as a header or settles that columns go by position. Either way breite_,
// stelle_ and plan_ get fixed once and steer the later rows. nachnamen and nachposition check a
// row's width, then werte picks its fields through stelle_ and hands them to the number parsers. A
// faulty row spoils only itself, while a faulty header leaves nothing to read the rows by.
bool istziffer(char c)
{
    return c >= '0' && c <= '9';
}

std::string spalten(std::size_t anzahl)
{
    return std::to_string(anzahl) + (anzahl == 1 ? " column" : " columns");
}

// The value in quotes, so that blanks at its ends show.
std::string feldgrund(std::string_view name, std::string_view was, std::string_view text)
{
    std::string grund(name);
    grund += was;
    grund += '"';
    grund += gezeigt(text);
    grund += '"';
    return grund;
}

// A count that only the general number syntax reads ("1e3", "1e400"): why it is none.
std::string zahlgrund(std::string_view text, std::string_view name)
{
    std::string_view zahl = text;
    if (!zahl.empty() && zahl.front() == '+') {
        zahl.remove_prefix(1);
    }
    double wert = 0.0;
    const auto [ende, fehler] = gleitkommalesen(zahl.data(), zahl.data() + zahl.size(), wert);
    // The whole text must be used up. The sign tests refuse "+-5", whose plus has been stripped,
    // and the test for empty has to stand before front(), since a lone "+" leaves nothing.
    const bool gelesen = ende == zahl.data() + zahl.size() && !zahl.empty() && zahl.front() != '-' &&
                         zahl.front() != '+';
    // Out of range covers both directions, so the exponent's sign decides: "1e400" is a count
    // above the limit, "1e-400" falls through to "not a whole number". Since the whole text was
    // read as a number, something follows the "e" and the index + 1 is valid.
    if (gelesen && fehler == std::errc::result_out_of_range && zahl.find_first_of("eE") != std::string_view::npos &&
        zahl[zahl.find_first_of("eE") + 1] != '-') {
        static const std::string ueber = " is a count above " + std::to_string(hoechstzaehlwert) + ": ";
        return feldgrund(name, ueber, text);
    }
    if (gelesen && fehler == std::errc() && std::isfinite(wert) && wert == std::floor(wert)) {
        return feldgrund(name, " is a whole number, but counts are written in digits: ", text);
    }
    return feldgrund(name, " is not a whole number: ", text);
}

// The header rule's number: a sign, digits with a point or comma, an exponent. What
// counts as a count or a time is stricter; this only tells data from names.
bool istzahl(std::string_view t)
{
    // Walks one position through the text: ".5", "5." and "-1,5e+3" pass; "." has no digit and
    // "1e" no exponent digits, so both are names. "inf" and "nan" are names too.
    std::size_t p = 0;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
        ++p;
    }
    std::size_t ziffern = 0;
    while (p < t.size() && istziffer(t[p])) {
        ++p;
        ++ziffern;
    }
    if (p < t.size() && (t[p] == '.' || t[p] == ',')) {
        ++p;
        while (p < t.size() && istziffer(t[p])) {
            ++p;
            ++ziffern;
        }
    }
    if (ziffern == 0) {
        return false;
    }
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        ++p;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
            ++p;
        }
        const std::size_t exponent = p;
        while (p < t.size() && istziffer(t[p])) {
            ++p;
        }
        if (p == exponent) {
            return false;
        }
    }
    return p == t.size();
}

// Empty fields say nothing either way, so a first row "12,,7" is data. One field such as "12x" is
// enough to make the row a header.
bool istkopf(std::span<const std::string_view> felder)
{
    return std::any_of(felder.begin(), felder.end(), [](std::string_view f) { return !f.empty() && !istzahl(f); });
}

// Folds ASCII letters only and independently of the locale; other bytes must be equal, so an
// umlaut in upper case does not match its lower case.
bool gleichnamig(std::string_view a, std::string_view b)
{
    auto klein = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return klein(x) == klein(y); });
}

// "k1", "probe", ... for a message, the first twelve.
std::string spaltenliste(std::span<const std::string_view> felder)
{
    constexpr std::size_t hoechstens = 12;
    std::string liste;
    for (std::size_t i = 0; i < felder.size() && i < hoechstens; ++i) {
        liste += i == 0 ? "\"" : ", \"";
        liste += gezeigt(felder[i]);
        liste += '"';
    }
    if (felder.size() > hoechstens) {
        liste += ", ...";
    }
    return liste;
}

// The order is shared by Spalte, Spaltenwahl::namen and stelle_: index 0 is k1, 3 is t2.
// Reordering one means reordering them all.
constexpr std::array<std::string_view, 4> grundnamen{"k1", "k2", "t1", "t2"};

}  // namespace

std::string gezeigt(std::string_view text)
{
    constexpr std::size_t hoechstens = 40;
    std::string aus;
    // The cut counts input bytes, before escaping, so the result can be longer than 40 characters;
    // a two-byte UTF-8 letter shows as two escapes.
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

// Reads sign, digits and zeros after a point in one pass and judges afterwards, so that each fault
// gets its own reason. grund is written only on failure.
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
    // Clamping keeps a text of any length from overflowing wert, and the clamped value stays above
    // hoechstzaehlwert, so the limit check below still refuses it. Clamping at the limit itself
    // would let too large a count pass as the limit.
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
    // Digits on one side of the point are enough: "5." is 5 and ".0" is 0, but "." and "+" are no
    // numbers. Anything left over, as in "1e3" or "12x", goes to zahlgrund for the wording.
    if (p != text.size() || (!ziffern && !nachkomma)) {
        grund = zahlgrund(text, name);
        return std::nullopt;
    }
    if (!ganz) {
        grund = feldgrund(name, " is not a whole number: ", text);
        return std::nullopt;
    }
    // "-0" and "-0.0" pass as 0. This stands after the test for whole numbers, so "-1.5" is
    // reported as not whole rather than as negative.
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

// For times from outside a table: a comma is refused, without the hint about delimiters.
std::optional<double> zeitlesen(std::string_view text, std::string_view name, std::string& grund)
{
    return tabellenzeitlesen(text, name, grund, Komma::nein);
}

std::optional<double> tabellenzeitlesen(std::string_view text, std::string_view name, std::string& grund, Komma komma)
{
    if (text.empty()) {
        grund = std::string(name) + " is empty";
        return std::nullopt;
    }
    std::string_view zahl = text;
    if (zahl.front() == '+') {
        zahl.remove_prefix(1);
    }
    // "60,5" as German Excel writes it, where a comma cannot be the delimiter.
    const std::size_t stelle = zahl.find(',');
    // Exactly one comma and no point: "1,234.5" and "1,2,3" do not qualify. "1,234" does, and with
    // Komma::dezimal it is read as 1.234, not as a thousand.
    const bool mitkomma = stelle != std::string_view::npos && zahl.find(',', stelle + 1) == std::string_view::npos &&
                          zahl.find('.') == std::string_view::npos;
    // Owns the rewritten text that zahl then views, so it must live as long as zahl; text itself
    // stays unchanged for the messages.
    std::string punkt;
    if (mitkomma && komma == Komma::dezimal) {
        punkt = zahl;
        punkt[stelle] = '.';
        zahl = punkt;
    }
    double wert = 0.0;
    const auto [ende, fehler] = gleitkommalesen(zahl.data(), zahl.data() + zahl.size(), wert);
    const bool ganz = !zahl.empty() && zahl.front() != '-' && zahl.front() != '+' && ende == zahl.data() + zahl.size();
    if (ganz && fehler == std::errc::result_out_of_range) {
        const std::size_t e = zahl.find_first_of("eE");
        const bool klein = e != std::string_view::npos && e + 1 < zahl.size() && zahl[e + 1] == '-';
        grund = feldgrund(name, klein ? " is too small to compute with: " : " is too large to compute with: ", text);
        return std::nullopt;
    }
    // The conditions also catch a minus sign, NaN, infinity and 0, which could not serve as a time
    // to divide by.
    if (!ganz || fehler != std::errc() || !std::isfinite(wert) || wert <= 0.0) {
        grund = feldgrund(name, " must be a positive number: ", text);
        if (mitkomma && komma == Komma::mehrdeutig) {
            grund += " (a decimal comma is read only where the table's delimiter is \";\" or a tab)";
        }
        return std::nullopt;
    }
    return wert;
}

// An empty name counts as not given, here and in kopflesen.
bool Spaltenwahl::gewaehlt() const
{
    return std::any_of(namen.begin(), namen.end(), [](const std::string& n) { return !n.empty(); });
}

// The order k1, k2, t1, t2 matches the positions 0 to 3 that stelle_ gets for a table without a
// header.
Spaltenplan standardplan(bool mitzeiten)
{
    Spaltenplan plan;
    plan.spalten = {Spalte::k1, Spalte::k2};
    plan.namen = {"k1", "k2"};
    if (mitzeiten) {
        plan.spalten.insert(plan.spalten.end(), {Spalte::t1, Spalte::t2});
        plan.namen.insert(plan.namen.end(), {"t1", "t2"});
        plan.mitzeiten = true;
    }
    return plan;
}

Tabellenleser::Tabellenleser(std::optional<Zeiten> zeitvorgabe, Spaltenwahl wahl, std::vector<std::string> belegt)
    : zeitvorgabe_(zeitvorgabe), wahl_(std::move(wahl)), belegt_(std::move(belegt))
{
}

Zeilenart Tabellenleser::lies(std::span<const std::string_view> felder, Zeile& ergebnis, Durchreiche& durch,
                              std::string& grund)
{
    // Returns before erste_ is touched, so blank records ahead of the table do not use up the
    // chance of a header. durch keeps its old content in this case.
    if (felder.empty()) {
        return Zeilenart::leer;
    }
    durch.clear();
    if (erste_) {
        // Cleared before the header is judged: after kopffehler a further record would be read by
        // position, so the caller has to stop there.
        erste_ = false;
        if (istkopf(felder)) {
            return kopflesen(felder, grund);
        }
        if (wahl_.gewaehlt()) {
            grund = "--k1, --k2, --t1 and --t2 name columns of a header, and this table has none: its first row "
                    "is all numbers";
            return Zeilenart::kopffehler;
        }
        // With --zeiten the width is 2 before any row has been checked, so the plan is known even
        // if the first row is faulty. stelle_[2] = 2 is then not below breite_, which tells werte
        // that the row holds no times.
        if (zeitvorgabe_) {
            plan_ = std::make_shared<const Spaltenplan>(standardplan(true));
            breite_ = 2;
            stelle_ = {0, 1, 2, 3};
        }
    }
    return mitkopf_ ? nachnamen(felder, ergebnis, durch, grund) : nachposition(felder, ergebnis, grund);
}

// Works on locals and sets the members only at the end, so a refused header leaves breite_,
// stelle_, mitkopf_ and plan_ as they were.
Zeilenart Tabellenleser::kopflesen(std::span<const std::string_view> felder, std::string& grund)
{
    constexpr auto keine = static_cast<std::size_t>(-1);
    std::array<std::size_t, 4> stelle{keine, keine, keine, keine};
    std::array<std::string_view, 4> namen{};
    for (std::size_t s = 0; s < namen.size(); ++s) {
        namen[s] = wahl_.namen[s].empty() ? grundnamen[s] : std::string_view(wahl_.namen[s]);
    }
    // Two columns that must both be found cannot be one: --k1 a --k2 a, or --k1 k2.
    auto gebraucht = [this](std::size_t s) { return s < 2 || !wahl_.namen[s].empty(); };
    // For --k1 k2 alone, both names are "k2", and the message says that --k1 and the default of
    // --k2 name the same column.
    auto option = [this](std::size_t s) {
        return (wahl_.namen[s].empty() ? "the default of --" : "--") + std::string(grundnamen[s]);
    };
    for (std::size_t s = 0; s < namen.size(); ++s) {
        for (std::size_t r = s + 1; r < namen.size(); ++r) {
            if (gebraucht(s) && gebraucht(r) && gleichnamig(namen[s], namen[r])) {
                grund = "header: " + option(s) + " and " + option(r) + " name the same column \"" +
                        gezeigt(namen[s]) + "\"; each needs a column of its own";
                return Zeilenart::kopffehler;
            }
        }
    }
    for (std::size_t i = 0; i < felder.size(); ++i) {
        for (std::size_t s = 0; s < namen.size(); ++s) {
            if (!gleichnamig(felder[i], namen[s])) {
                continue;
            }
            // Names match in any case, so a header with both "k1" and "K1" is refused here instead
            // of one silently winning.
            if (stelle[s] != keine) {
                grund = "header: two columns named \"" + gezeigt(namen[s]) + "\"";
                return Zeilenart::kopffehler;
            }
            stelle[s] = i;
            // A field takes one role at most, the first that matches. With --k1 t1 the column "t1"
            // becomes k1 and the time t1 stays unfound; if the header also has "t2", the check for
            // pairs below refuses it.
            break;
        }
    }
    const std::string liste = " (the header has " + spaltenliste(felder) + ")";
    for (std::size_t s = 0; s < namen.size(); ++s) {
        // k1 and k2 are required, t1 and t2 only when an option names them. The reason mentions
        // the option the user gave, or else suggests --k1 and --k2.
        if ((s < 2 || !wahl_.namen[s].empty()) && stelle[s] == keine) {
            grund = "header: no column \"" + gezeigt(namen[s]) + "\"";
            grund += wahl_.namen[s].empty() ? liste + "; name the columns of the counts with --k1 NAME --k2 NAME"
                                            : " for --" + std::string(grundnamen[s]) + liste;
            return Zeilenart::kopffehler;
        }
    }
    // Times come in pairs. da is the index found, 2 or 3, and 5 - da is the other one.
    if ((stelle[2] == keine) != (stelle[3] == keine)) {
        const std::size_t da = stelle[2] == keine ? 3 : 2;
        grund = "header: a column \"" + gezeigt(namen[da]) + "\" but none \"" + gezeigt(namen[5 - da]) + "\"" + liste;
        return Zeilenart::kopffehler;
    }
    const bool zeitspalten = stelle[2] != keine;
    if (zeitspalten && zeitvorgabe_) {
        grund = "header: the table has columns of times, and --zeiten gives them too; leave out one of them";
        return Zeilenart::kopffehler;
    }
    Spaltenplan neu;
    for (std::size_t i = 0; i < felder.size(); ++i) {
        Spalte spalte = Spalte::durch;
        for (std::size_t s = 0; s < stelle.size(); ++s) {
            if (stelle[s] == i) {
                // Relies on Spalte's values 0 to 3 being the indices of stelle; the break above
                // keeps two roles from sharing a field.
                spalte = static_cast<Spalte>(s);
            }
        }
        neu.spalten.push_back(spalte);
        // Recognised columns go out under their fixed names: "probe,N1,N2" with --k1 N1 --k2 N2
        // becomes probe, k1, k2. Others keep the header's spelling.
        neu.namen.emplace_back(spalte == Spalte::durch ? felder[i] : grundnamen[static_cast<std::size_t>(spalte)]);
    }
    // The plan is now two columns longer than a row, so a row's fields may index it, but not the
    // other way round.
    if (zeitvorgabe_) {
        neu.spalten.insert(neu.spalten.end(), {Spalte::t1, Spalte::t2});
        neu.namen.insert(neu.namen.end(), {"t1", "t2"});
    }
    neu.mitzeiten = zeitspalten || zeitvorgabe_.has_value();
    // Each output column must be found by its name, in CSV and as a JSON key; a column
    // without a name (Excel's empty ones at the end) is keyed by its number.
    std::vector<std::string> alle;
    for (std::size_t i = 0; i < neu.namen.size(); ++i) {
        alle.push_back(neu.namen[i].empty() ? std::to_string(i + 1) : neu.namen[i]);
    }
    alle.insert(alle.end(), belegt_.begin(), belegt_.end());
    std::sort(alle.begin(), alle.end());
    // Sorting puts equal names side by side. With --k1 N, a header "N,k1,k2" fails here: N goes
    // out as "k1" and the carried column is "k1" as well. The comparison is exact, so "Probe" and
    // "probe" may stand together.
    if (const auto doppelt = std::adjacent_find(alle.begin(), alle.end()); doppelt != alle.end()) {
        grund = "header: the output would have two columns named \"" + gezeigt(*doppelt) + "\"; rename the input's";
        return Zeilenart::kopffehler;
    }
    breite_ = felder.size();
    for (std::size_t s = 0; s < stelle.size(); ++s) {
        // An absent column gets the position breite_, one past the last field, which is what werte
        // tests; breite_ must therefore be set first.
        stelle_[s] = stelle[s] == keine ? breite_ : stelle[s];
    }
    mitkopf_ = true;
    plan_ = std::make_shared<const Spaltenplan>(std::move(neu));
    return Zeilenart::kopf;
}

Zeilenart Tabellenleser::nachnamen(std::span<const std::string_view> felder, Zeile& ergebnis, Durchreiche& durch,
                                   std::string& grund)
{
    // Guards the indexing in werte and in plan_->spalten, both laid out for the header's width.
    if (felder.size() != breite_) {
        grund = spalten(felder.size()) + ", expected " + std::to_string(breite_) + " like the header";
        return Zeilenart::fehler;
    }
    if (werte(felder, ergebnis, grund) != Zeilenart::daten) {
        return Zeilenart::fehler;
    }
    // Fields are carried over only once the values are valid, so a faulty row leaves durch empty.
    for (std::size_t i = 0; i < felder.size(); ++i) {
        if (plan_->spalten[i] == Spalte::durch) {
            durch.dazu(felder[i]);
        }
    }
    return Zeilenart::daten;
}

Zeilenart Tabellenleser::nachposition(std::span<const std::string_view> felder, Zeile& ergebnis, std::string& grund)
{
    const std::size_t anzahl = felder.size();
    // Tested before the width is fixed: a first row of 3 fields is a fault but settles nothing,
    // and the next row of 2 or 4 still decides.
    if (anzahl != 2 && anzahl != 4) {
        grund = spalten(anzahl) + ", expected 2 or 4";
        if (anzahl == 1) {
            grund += ": \"" + gezeigt(felder[0]) + "\"";  // as one field: "3,4" in quotes
        }
        return Zeilenart::fehler;
    }
    // The number of fields alone fixes the width. A first row "1.5,7" is refused by werte, yet
    // later rows must have 2 fields.
    if (breite_ == 0) {
        breite_ = anzahl;
        stelle_ = {0, 1, 2, 3};
        plan_ = std::make_shared<const Spaltenplan>(standardplan(anzahl == 4));
    } else if (anzahl != breite_) {
        // With --zeiten breite_ is 2 and only 2 or 4 fields get this far, so the count in the
        // fixed text is right.
        grund = zeitvorgabe_ ? "4 columns, expected 2: the times come from --zeiten"
                             : spalten(anzahl) + ", expected " + std::to_string(breite_) + " like the rows before";
        return Zeilenart::fehler;
    }
    return werte(felder, ergebnis, grund);
}

// The caller must have checked that the row has breite_ fields. ergebnis is usable only after
// Zeilenart::daten: a fault in a time comes when the counts have already been overwritten.
Zeilenart Tabellenleser::werte(std::span<const std::string_view> felder, Zeile& ergebnis, std::string& grund) const
{
    // The reasons say "k1" even where the header's column has another name.
    const auto k1 = zaehlwertlesen(felder[stelle_[0]], "k1", grund);
    if (!k1) {
        return Zeilenart::fehler;
    }
    const auto k2 = zaehlwertlesen(felder[stelle_[1]], "k2", grund);
    if (!k2) {
        return Zeilenart::fehler;
    }
    ergebnis.k1 = *k1;
    ergebnis.k2 = *k2;
    ergebnis.zeiten = zeitvorgabe_;
    // Never true together with zeitvorgabe_: kopflesen refuses time columns then, and without a
    // header the width is 2. So the times have a single source.
    if (stelle_[2] < breite_) {
        // Needs trennersetzen to have been called before the row is read; the default ',' makes a
        // decimal comma a fault with a hint.
        const Komma komma = trenner_ == ';' || trenner_ == '\t' ? Komma::dezimal : Komma::mehrdeutig;
        const auto t1 = tabellenzeitlesen(felder[stelle_[2]], "t1", grund, komma);
        if (!t1) {
            return Zeilenart::fehler;
        }
        const auto t2 = tabellenzeitlesen(felder[stelle_[3]], "t2", grund, komma);
        if (!t2) {
            return Zeilenart::fehler;
        }
        ergebnis.zeiten = Zeiten{*t1, *t2};
    }
    return Zeilenart::daten;
}

}  // namespace plenvokat::rechner
