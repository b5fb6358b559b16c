// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// plenvokat-rechnen: the window's results on the command line, for one pair or a table.
#include "ausgabe.h"
#include "eingabe.h"
#include "ergebnis.h"
#include "fehler.h"
#include "optionen.h"
#include "gleitkomma.h"
#include "ortstrenner.h"
#include "tabelle.h"
#include "zeile.h"

#include <CLI/CLI.hpp>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#ifndef PLENVOKAT_VERSION
// Used when the build passes no version of its own; --version then prints the program's name
// followed by "unknown".
#define PLENVOKAT_VERSION "unknown"
#endif

namespace {

using namespace plenvokat;
using namespace plenvokat::rechner;

// The default number of workers when -j is absent. It counts the CPUs this process may run on, not
// those of the machine: under a taskset to 2 of 16 cores it gives 2, so the table does not start
// more threads than can run at once.
unsigned kerne()
{
    // The fixed-size set holds 1024 CPUs; where the kernel's mask is larger the call fails and the
    // count falls through to the standard library's.
    cpu_set_t menge;
    CPU_ZERO(&menge);
    if (sched_getaffinity(0, sizeof menge, &menge) == 0) {
        const int anzahl = CPU_COUNT(&menge);
        if (anzahl > 0) {
            return static_cast<unsigned>(anzahl);
        }
    }
    // hardware_concurrency may give 0 for "not known", hence the floor of 1.
    return std::max(1U, std::thread::hardware_concurrency());
}

const char* const beschreibung =
    "From two Poisson counts k1 and k2 (background included), the probability that\n"
    "the second source's expected value is greater, both weighted flat, and its\n"
    "complement: what the Plenvokat window shows, with its texts and separators.";

// The exit statuses named at the end must stay in step with what beenden makes of each fault.
const char* const beispiele =
    "\nWhat the numbers are:\n"
    "  Berechnete Wahrscheinlichkeit P: the Bayesian probability, with flat priors\n"
    "    on both rates, that the second is the greater. It says how sure one may be\n"
    "    of that after these counts, not how often a test would be wrong.\n"
    "  Irrtumswahrscheinlichkeit 1 - P: for equal times it equals the one-sided\n"
    "    mid-p value of --test (greater, R0 = 1). For unequal times it does not.\n"
    "  Median and credible interval (--intervall): the ratio of the second rate to\n"
    "    the first is as likely above the median as below, and lies in the interval\n"
    "    with probability LEVEL. Both are Bayesian, with the same flat priors.\n"
    "  p-value (--test): how probable counts at least this far from R0 would be if\n"
    "    the ratio were R0. It is not the probability that there is no difference.\n"
    "  Confidence interval (--test): the ratios the test would not reject. Over\n"
    "    many measurements it holds the true ratio at least as often as LEVEL.\n"
    "\nExamples:\n"
    "  plenvokat-rechnen 12 30\n"
    "  plenvokat-rechnen --zeiten 60 10 120 35     # background 60 min, sample 10 min\n"
    "  plenvokat-rechnen --intervall --test 12 30\n"
    "  plenvokat-rechnen --test --alternative two-sided --verhaeltnis 2 12 30\n"
    "  printf '12,30\\n5,10\\n' | plenvokat-rechnen --tabelle\n"
    "  plenvokat-rechnen --tabelle messungen.csv --json -j 4\n"
    "  plenvokat-rechnen -t messungen.csv --k1 Hintergrund --k2 Probe\n"
    "  plenvokat-rechnen --nachweis --zeiten 7200 360 41782 2591  # DIN ISO 11929\n"
    "  plenvokat-rechnen --planen --raten 10 13   # how long to count\n"
    "\nExit status: 0 on success, 1 when a row or the input failed, 2 on a usage error,\n"
    "130 when Ctrl-C stopped a table.\n"
    "See plenvokat-rechnen(1).";

// GNU's way for an optional value: "--intervall[=LEVEL]", the value only after "=", so that
// "--intervall 12 30" keeps both counts.
class Hilfeform : public CLI::Formatter {
public:
    // CLI11 puts a separator before an option's text, which would tear "--intervall" from
    // "[=LEVEL]". Texts that begin with "[=" are therefore returned bare, to stand right after the
    // name; the rest keep the library's form.
    std::string make_option_opts(const CLI::Option* opt) const override
    {
        const std::string& text = opt->get_option_text();
        return text.rfind("[=", 0) == 0 ? text : CLI::Formatter::make_option_opts(opt);
    }
};

// A number with a point, read whole.
std::optional<double> zahllesen(std::string_view text)
{
    double wert = 0.0;
    // Both checks are needed: the error code catches text that does not start with a number, the
    // end pointer one with something after it, such as "0.95x". Whether the value is finite or in
    // range is left to the caller.
    const auto [ende, fehler] = gleitkommalesen(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        return std::nullopt;
    }
    return wert;
}

// A level strictly between 0 and 1.
std::optional<double> stufelesen(std::string_view text)
{
    const auto wert = zahllesen(text);
    // A NaN fails both comparisons and is turned away with the values out of range; 0 and 1
    // themselves are refused too.
    return wert && *wert > 0.0 && *wert < 1.0 ? wert : std::nullopt;
}

// A flag bound to a string receives "true" when it is given without "=", and that text marks a
// bare --intervall. It reads o.zusatz.intervall, so it gives a sound answer only once zusatzlesen
// has set that.
bool ohnestufe(const Optionen& o)
{
    return o.zusatz.intervall && o.intervalltext == "true";
}

// The options of --intervall and --test into o.zusatz. Error: Fehler, Art::bedienung.
void zusatzlesen(Optionen& o, const CLI::App& app)
{
    statistik::Vorgaben& v = o.zusatz;
    v.intervall = app.count("--intervall") > 0;
    v.test = o.test;
    // A bare --intervall leaves glaubwuerdigkeit at the default that Vorgaben gives it; the same
    // holds below for each option of the test that is not given.
    if (v.intervall && !ohnestufe(o)) {
        const auto stufe = stufelesen(o.intervalltext);
        if (!stufe) {
            throw Fehler{Art::bedienung, "--intervall needs a level above 0 and below 1, such as 0.95, not \"" +
                                             o.intervalltext + "\""};
        }
        v.glaubwuerdigkeit = *stufe;
    }
    constexpr std::array<const char*, 3> testoptionen{"--konfidenz", "--alternative", "--verhaeltnis"};
    // Reports the first of the three in this array's order, not in the order typed. Without this
    // check --konfidenz 0.9 alone would be accepted and have no effect.
    const auto* ohnetest = std::find_if(testoptionen.begin(), testoptionen.end(),
                                        [&](const char* name) { return app.count(name) > 0 && !v.test; });
    if (ohnetest != testoptionen.end()) {
        throw Fehler{Art::bedienung, std::string(*ohnetest) + " belongs to the test; use it with --test"};
    }
    if (app.count("--konfidenz") > 0) {
        const auto stufe = stufelesen(o.konfidenztext);
        if (!stufe) {
            throw Fehler{Art::bedienung, "--konfidenz needs a level above 0 and below 1, such as 0.95, not \"" +
                                             o.konfidenztext + "\""};
        }
        v.konfidenz = *stufe;
    }
    if (app.count("--alternative") > 0) {
        constexpr std::array<std::pair<std::string_view, statistik::Alternative>, 3> namen{{
            {"greater", statistik::Alternative::groesser},
            {"less", statistik::Alternative::kleiner},
            {"two-sided", statistik::Alternative::zweiseitig},
        }};
        const auto* gefunden = std::find_if(namen.begin(), namen.end(),
                                            [&o](const auto& n) { return n.first == o.alternativetext; });
        if (gefunden == namen.end()) {
            throw Fehler{Art::bedienung,
                         "--alternative needs greater, less or two-sided, not \"" + o.alternativetext + "\""};
        }
        v.alternative = gefunden->second;
    }
    if (app.count("--verhaeltnis") > 0) {
        const auto wert = zahllesen(o.verhaeltnistext);
        // The finiteness test stands on its own because an infinite ratio would pass the
        // comparison with 0.
        if (!wert || !std::isfinite(*wert) || *wert <= 0.0) {
            throw Fehler{Art::bedienung,
                         "--verhaeltnis needs a ratio above 0, such as 2, not \"" + o.verhaeltnistext + "\""};
        }
        v.verhaeltnis = *wert;
    }
}

// The table's options on app, bound to o.
void optionenanlegen(CLI::App& app, Optionen& o)
{
    // One table row makes one option. The type of the row's ziel, a tag or a pointer to a member
    // of Optionen, selects the branch at compile time, so a new kind of target needs its own
    // branch here. CLI11 keeps references to the members of o and fills them during parse, so o
    // must outlive app's parsing.
    for (const Option& eintrag : optionstabelle) {
        const std::string namen(eintrag.namen);
        const std::string hilfe(eintrag.hilfe);
        const std::string_view wert = eintrag.wert;
        std::visit(
            [&](auto ziel) {
                using Ziel = decltype(ziel);
                CLI::Option* option = nullptr;
                if constexpr (std::is_same_v<Ziel, Hilfeschalter>) {
                    // Help and version are created by the app itself and bind to no member; option
                    // stays null for them and the option text further down is skipped.
                    app.set_help_flag(namen, hilfe);
                } else if constexpr (std::is_same_v<Ziel, Versionsschalter>) {
                    app.set_version_flag(namen, std::string(programmname) + " " + PLENVOKAT_VERSION, hilfe);
                } else if constexpr (std::is_same_v<Ziel, bool Optionen::*>) {
                    option = app.add_flag(namen, o.*ziel, hilfe);
                } else if constexpr (std::is_same_v<Ziel, std::string Optionen::*>) {
                    if (wert.starts_with("[=")) {
                        option = app.add_flag(namen, o.*ziel, hilfe);  // the value only after "="
                    } else {
                        option = app.add_option(namen, o.*ziel, hilfe);
                        if (wert.starts_with('[')) {
                            // A text in plain brackets, such as "[FILE]", means the value may be
                            // left out, yet unlike "[=" it may follow after a space.
                            option->expected(0, 1);
                        }
                    }
                } else if constexpr (std::is_same_v<Ziel, std::vector<std::string> Optionen::*>) {
                    // The number of values is read off the text: "T1 T2" has one space, so two are
                    // expected. Without allow_extra_args(false) a vector option could go on
                    // collecting: in "--zeiten 60 10 120 35" the last two must remain for K1 K2.
                    const auto anzahl = static_cast<int>(std::count(wert.begin(), wert.end(), ' ') + 1);
                    option = app.add_option(namen, o.*ziel, hilfe)->expected(anzahl)->allow_extra_args(false);
                } else {
                    // What is left is a member that is an array of texts, where stelle picks the
                    // element this option fills.
                    option = app.add_option(namen, (o.*ziel)[eintrag.stelle], hilfe);
                }
                if (option != nullptr && !wert.empty()) {
                    option->option_text(std::string(wert));
                }
            },
            eintrag.ziel);
    }
}

// Reads the command line into o. Gives the exit status when the program ends here,
// after --help or --version. Error: Fehler, Art::bedienung.
std::optional<int> optionenlesen(int argc, char** argv, Optionen& o)
{
    CLI::App app{beschreibung, std::string(programmname)};
    app.footer(beispiele);
    auto form = std::make_shared<Hilfeform>();
    form->column_width(24);
    app.formatter(form);
    // Taken as texts, in any number, so that a wrong count of them gets this program's own message
    // further down and a bad value the reader's reason.
    app.add_option("K1 K2", o.zaehlwerte, "the two counts, whole numbers from 0 to " + std::to_string(hoechstzaehlwert))
        ->option_text(" ");
    optionenanlegen(app, o);

    try {
        // The two handlers for help and version must come before the one for ParseError, which is
        // their base class and would turn --help into a usage error. app.exit prints the text and
        // gives the status.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        throw Fehler{Art::bedienung, e.what()};
    }

    // Asked of the parser and not of o.datei, since --tabelle may come without a file name.
    o.tabelle = app.count("--tabelle") > 0;
    zusatzlesen(o, app);
    // Filled by position: the order must match the members of Nachweistexte exactly. Nearly all
    // are strings, so two swapped entries would still compile and silently exchange, say, alpha
    // and beta.
    Nachweistexte nt{{}, o.planentext, o.alphatext, o.betatext, o.ueberdeckungtext, o.kalibrierungtext,
                     o.kalibrierungsunsicherheittext, o.nullratetext, o.zeit2text, o.ratentexte, o.machttext,
                     o.zeit1text, o.richtwerttext};
    // An option missing from this list would have its text handed over but not count as given, so
    // hat could not find it.
    for (const char* name : {"--nachweis", "--alpha", "--beta", "--ueberdeckung", "--kalibrierung",
                             "--kalibrierung-unsicherheit", "--nullrate", "--zeit2", "--planen", "--raten", "--macht",
                             "--zeit1", "--richtwert"}) {
        if (app.count(name) > 0) {
            nt.gegeben.emplace_back(name);
        }
    }
    o.nachweis = nachweisoptionenlesen(nt, o.zaehlwerte.size(), o.tabelle, !o.zeitentexte.empty());
    if (o.nachweis.nullrate && app.count("--verhaeltnis") > 0) {
        // The test then compares the rate with R0 itself; a ratio left unused would be a silent no.
        throw Fehler{Art::bedienung, "--verhaeltnis compares two counts; with --nullrate the test compares the "
                                     "sample's rate with R0: give the rate to compare with as --nullrate"};
    }
    // --planen and --nullrate leave here, as the checks below concern a pair or a table. They
    // would fail --planen, for instance, for having no K1 K2.
    if (o.nachweis.eigenerlauf()) {
        return std::nullopt;
    }
    if (app.count("--jobs") > 0) {  // an empty -j "" too
        const std::string& t = o.arbeitertext;
        // Out of range and above the limit share a message: "5000" parses and exceeds 4096,
        // "99999999999" may not even fit, and both are told the limit. "5000x" parses too but
        // stops before the end, so it falls to the next check.
        const auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), o.arbeiter);
        if (fehler == std::errc::result_out_of_range || (fehler == std::errc() && ende == t.data() + t.size() && o.arbeiter > 4096)) {
            throw Fehler{Art::bedienung, "-j: at most 4096 threads, not " + t};
        }
        // Zero is refused because tabellenlauf takes arbeiter == 0 to mean that -j was not given.
        if (fehler != std::errc() || ende != t.data() + t.size() || o.arbeiter == 0) {
            throw Fehler{Art::bedienung, "-j needs a whole number of threads, 1 or more, not \"" + t + "\""};
        }
    }
    // The order here is also the index into spaltentexte, so it has to agree with stelle in the
    // option table; entries 2 and 3 are the times.
    constexpr std::array<const char*, 4> spaltenoptionen{"--k1", "--k2", "--t1", "--t2"};
    std::array<bool, 4> spaltegewaehlt{};
    for (std::size_t s = 0; s < spaltenoptionen.size(); ++s) {
        spaltegewaehlt[s] = app.count(spaltenoptionen[s]) > 0;
        if (spaltegewaehlt[s] && !o.tabelle) {
            throw Fehler{Art::bedienung, std::string(spaltenoptionen[s]) + " names a column of a table; use it with --tabelle"};
        }
        if (spaltegewaehlt[s] && o.spaltentexte[s].empty()) {
            throw Fehler{Art::bedienung, std::string(spaltenoptionen[s]) + " needs the name of a column"};
        }
    }
    o.spalten.namen = o.spaltentexte;
    if (spaltegewaehlt[2] != spaltegewaehlt[3]) {
        throw Fehler{Art::bedienung, "--t1 and --t2 go together"};
    }
    // Testing --t1 alone is enough: the check before has made sure that both are given or neither.
    if (spaltegewaehlt[2] && !o.zeitentexte.empty()) {
        throw Fehler{Art::bedienung, "--t1 and --t2 name the columns of the times, and --zeiten gives them; leave out one"};
    }
    if (o.tabelle && !o.zaehlwerte.empty()) {
        throw Fehler{Art::bedienung, "give K1 K2 or --tabelle, not both"};
    }
    if (!o.tabelle && o.zaehlwerte.size() != 2) {
        std::string text = o.zaehlwerte.empty()       ? "give K1 K2, or --tabelle [FILE]"
                           : o.zaehlwerte.size() == 1 ? "K2 is missing"
                                                      : "give two counts, not " + std::to_string(o.zaehlwerte.size());
        // For "--intervall 0.9 12 30" the bare flag leaves 0.9 among the counts, which makes three
        // of them; the hint names that likely cause.
        if (o.zaehlwerte.size() > 2 && ohnestufe(o)) {
            text += " (--intervall takes its level after \"=\": --intervall=0.9)";
        }
        throw Fehler{Art::bedienung, std::move(text)};
    }
    if (o.geschlossen && !o.zeitentexte.empty()) {
        throw Fehler{Art::bedienung, "--geschlossen compares the series with its closed form, which has no times; leave out --zeiten"};
    }
    // Empty means carry on: the options are read and their combination is accepted, while times
    // and counts are still unparsed texts.
    return std::nullopt;
}

// A value on the command line: a bad one is a usage error, with the reader's reason.
template <class Leser>
auto feldlesen(Leser leser, std::string_view text, std::string_view name)
{
    // leser takes the text and the field's name, and on failure gives an empty result with its
    // reason in grund. That reason becomes the whole message.
    std::string grund;
    const auto wert = leser(text, name, grund);
    if (!wert) {
        throw Fehler{Art::bedienung, std::move(grund)};
    }
    return *wert;
}

// No times is a case of its own, kept apart from a pair of equal times: the empty result also
// decides which column plan a JSON line uses.
std::optional<Zeiten> zeitenlesen(const Optionen& o)
{
    if (o.zeitentexte.empty()) {
        return std::nullopt;
    }
    // Both entries exist whenever the list is not empty, since the option was declared with two
    // expected values.
    const double t1 = feldlesen(zeitlesen, o.zeitentexte[0], "t1");
    const double t2 = feldlesen(zeitlesen, o.zeitentexte[1], "t2");
    return Zeiten{t1, t2};
}

// One pair, start to end: the texts become counts, berechnen fills e, and the output is built as
// one string before anything is written, so a failed computation leaves standard output empty.
void paarlauf(const Optionen& o, const std::optional<Zeiten>& zeiten, Trenner trenner)
{
    const std::int32_t k1 = feldlesen(zaehlwertlesen, o.zaehlwerte[0], "k1");
    const std::int32_t k2 = feldlesen(zaehlwertlesen, o.zaehlwerte[1], "k2");
    const Zeile zeile{k1, k2, zeiten};
    Rechenzustand z;
    Ergebnis e;
    try {
        // The null pointer switches the --nachweis part off. A failure in the computation is
        // reported as a fault of the row, not of usage, because the command line itself was well
        // formed.
        berechnen(zeile, o.geschlossen, trenner, z, e, o.zusatz, o.nachweis.nachweis ? &o.nachweis.vorgaben : nullptr);
    } catch (const std::exception& fehler) {
        throw Fehler{Art::zeile, fehler.what()};
    }
    std::string text;
    if (o.json) {
        // Uses the table's row writer, so a pair in JSON has the form of a table's row, here with
        // nothing carried over from other columns.
        zeileschreiben({Format::json, o.geschlossen, o.zusatz.intervall, o.zusatz.test, o.nachweis.nachweis},
                       standardplan(zeiten.has_value()), zeile, Durchreiche{}, e, text);
    } else {
        text = paartext(e, o.genau, trenner, o.zusatz);
    }
    // In JSON the form passed above already asks for these values; the German lines belong to the
    // text output alone.
    if (o.nachweis.nachweis && !o.json) {
        text += nachweistext(e.nachweis, e.exakt, o.nachweis.vorgaben, trenner);
    }
    if (auto fehler = allesschreiben(STDOUT_FILENO, text)) {
        throw std::move(*fehler);
    }
}

// Shared between the signal handler, which sets it, and tabellerechnen, which looks at it each
// time its wait ends, at the latest after one Fortschritt::takt.
std::atomic<bool> unterbrechung{false};
// A signal handler may touch an atomic only if it is lock-free; otherwise it could wait for a lock
// held by the very thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

// The first Ctrl-C ends the table after the rows written so far; a second one at once.
extern "C" void aufunterbrechung(int /*signal*/)
{
    // exchange gives the value before: false on the first Ctrl-C, which just sets the flag, true
    // on the second. The signal raised then stays pending while this handler runs, and ends the
    // process with the default action once it returns.
    if (unterbrechung.exchange(true)) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}

void unterbrechungfangen()
{
    struct sigaction alt {};
    // Asks for the present disposition before changing it, as installing the handler blindly would
    // undo an ignored SIGINT.
    if (::sigaction(SIGINT, nullptr, &alt) != 0 || alt.sa_handler == SIG_IGN) {
        return;  // started in the background by a shell, which keeps Ctrl-C away
    }
    struct sigaction neu {};
    neu.sa_handler = aufunterbrechung;
    sigemptyset(&neu.sa_mask);
    ::sigaction(SIGINT, &neu, nullptr);
}

// Gives the table's worst fault; its messages are written among its rows.
std::optional<Art> tabellenlauf(const Optionen& o, const std::optional<Zeiten>& zeiten, Trenner trenner)
{
    // Only a table catches Ctrl-C; for a pair the default action stays. It is set up before
    // tabellerechnen starts its threads.
    unterbrechungfangen();
    Tabellenauftrag auftrag;
    auftrag.spalten = o.spalten;
    // Points to a global, so it stays valid for a reading thread that outlives this function after
    // an interruption.
    auftrag.unterbrechung = &unterbrechung;
    auftrag.arbeiter = o.arbeiter > 0 ? o.arbeiter : kerne();
    auftrag.format = o.json ? Format::json : Format::csv;
    auftrag.geschlossen = o.geschlossen;
    auftrag.trenner = trenner;
    auftrag.zusatz = o.zusatz;
    // Left empty without --nachweis; ausgabeform goes by whether it holds a value.
    if (o.nachweis.nachweis) {
        auftrag.nachweis = o.nachweis.vorgaben;
    }
    auftrag.zeiten = zeiten;
    // With no name or "-" the input descriptor and the name stay at the defaults of
    // Tabellenauftrag.
    if (!o.datei.empty() && o.datei != "-") {
        auftrag.eingabe = eingabeoeffnen(o.datei);
        auftrag.name = o.datei;
    }
    // Rows typed on the terminal come one by one: no bar between them.
    auftrag.fortschritt = ::isatty(STDERR_FILENO) == 1 && ::isatty(auftrag.eingabe) != 1;
    return tabellerechnen(auftrag).fehler;
}

// The exit status: the one mapping of faults to it.
int beenden(std::optional<Art> fehler)
{
    if (!fehler) {
        return 0;
    }
    if (*fehler == Art::unterbrochen) {
        // Ended by the signal itself, so that a shell running a loop stops it too.
        std::signal(SIGINT, SIG_DFL);
        // A shell reports a death by SIGINT as 128 + 2 = 130, the status the help text names.
        std::raise(SIGINT);
        // cppcheck-suppress unreachableCode
        std::_Exit(status(*fehler));  // should the signal not end it
    }
    // Interruption and a closed pipe are the two cases in which tabellerechnen detaches its
    // reading thread. Both leave without running destructors of static objects, which that thread
    // might still be using; the other faults come after it was joined and may return normally.
    if (*fehler == Art::rohrzu) {
        std::_Exit(status(*fehler));  // a table's reading thread may still wait on its input
    }
    return status(*fehler);
}

}  // namespace

int main(int argc, char** argv)
{
    // Otherwise writing to a pipe whose reader has gone, as in "| head", would kill the process.
    // Ignored, the write fails with an error, which comes back as a Fehler and reaches beenden.
    std::signal(SIGPIPE, SIG_IGN);
    // Comes before the table's threads exist, as trennerausumgebung requires.
    const Trenner trenner = trennerausumgebung();
    std::optional<Art> fehler;
    try {
        Optionen o;
        if (const auto ende = optionenlesen(argc, argv, o)) {
            return *ende;  // --help, --version
        }
        // Read ahead of the choice of run, so a bad time is a usage error before any input is
        // opened or output written.
        const std::optional<Zeiten> zeiten = zeitenlesen(o);
        if (o.nachweis.eigenerlauf()) {
            if (auto f = allesschreiben(STDOUT_FILENO, eigenerlauf(o.nachweis, o.zaehlwerte, o.json, o.zusatz, trenner))) {
                throw std::move(*f);
            }
        } else if (o.tabelle) {
            // The fault is returned and not thrown: its messages are already out, and melden below
            // would write a second one.
            fehler = tabellenlauf(o, zeiten, trenner);
        } else {
            paarlauf(o, zeiten, trenner);
        }
    } catch (const Fehler& f) {
        melden(f);
        fehler = f.art;
    }
    // Reached with the fault of a table or of the handler above, or with none, which gives 0.
    return beenden(fehler);
}
