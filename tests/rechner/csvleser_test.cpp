// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's bytes as records: delimiters, quotes, line ends, comments, the bound on
// a record's length, and the same records however the input is cut into pieces.
#include "csvleser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace plenvokat::rechner {
namespace {

// Each record as "line:field|field", or "line!reason".
class Sammler : public Datensatzziel {
public:
    void datensatz(const Datensatz& s) override
    {
        std::string t = std::to_string(s.zeile);
        if (!s.fehler.empty()) {
            t += "!";
            t += s.fehler;
        } else {
            t += ":";
            for (std::size_t i = 0; i < s.felder.size(); ++i) {
                t += (i == 0 ? "" : "|");
                t += s.felder[i];
            }
        }
        saetze.push_back(t);
    }
    std::vector<std::string> saetze;
};

// The piece size must not be 0, or the loop would not advance. ende() has to follow the last
// piece, because a last line without a line end is complete only then.
std::vector<std::string> lesen(const std::string& eingabe, std::size_t stueckgroesse)
{
    Sammler s;
    Csvleser leser(s);
    for (std::size_t p = 0; p < eingabe.size(); p += stueckgroesse) {
        leser.stueck(std::string_view(eingabe).substr(p, stueckgroesse));
    }
    leser.ende();
    return s.saetze;
}

// The expected records stand in input order. Blank and comment lines yield no record but still
// count in the line numbers.
struct Csvfall {
    std::string eingabe;
    std::vector<std::string> saetze;
};

// Shows the case in test output. It stops after 40 bytes because some inputs are longer than the
// longest allowed record, and it writes line ends as escapes to keep the output on one line.
std::ostream& operator<<(std::ostream& os, const Csvfall& f)
{
    for (const char c : f.eingabe.substr(0, 40)) {
        if (c == '\n') {
            os << "\\n";
        } else if (c == '\r') {
            os << "\\r";
        } else {
            os << c;
        }
    }
    return os;
}

class Csv : public ::testing::TestWithParam<Csvfall> {};

// Whole, and cut into pieces of one, two and seven bytes: the same records.
TEST_P(Csv, DieseSaetzeInJederStueckelung)
{
    const Csvfall& f = GetParam();
    // Pieces of one byte part every pair the reader must see as a unit: CR from LF, the two halves
    // of a doubled quote, the bytes of a byte order mark.
    for (const std::size_t stueck : {std::size_t{1} << 20, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        EXPECT_EQ(lesen(f.eingabe, stueck), f.saetze) << "pieces of " << stueck;
    }
}

// Built from the bound itself, so the expected text follows when the bound changes.
const std::string zulang = "row longer than " + std::to_string(hoechstzeilenlaenge) + " bytes";
constexpr std::size_t hoechst = hoechstzeilenlaenge;
const std::string raute = "\"#\" inside a field: put the field in double quotes, or a blank before a comment";

// The bound is met exactly by "1," and hoechst - 2 sevens, not counting the line end; one more
// seven is refused. A comment may run past it. A quoted line break advances the count, so the
// record after a two-line record is number 3, while LF followed by CR counts as two line ends.
INSTANTIATE_TEST_SUITE_P(Tabelle, Csv, ::testing::Values(
    Csvfall{"5,10\n7,8", {"1:5|10", "2:7|8"}},
    Csvfall{" 5 , 10 \n", {"1:5|10"}},
    Csvfall{"5,,10,\n", {"1:5||10|"}},
    Csvfall{"\"a,b\",\"c\"\"d\",\"\"\n", {"1:a,b|c\"d|"}},
    Csvfall{"\"x\ny\",1\n2,3\n", {"1:x\ny|1", "3:2|3"}},
    Csvfall{"\"x\r\ny\",1\r\n2,3\r\n", {"1:x\r\ny|1", "3:2|3"}},
    Csvfall{"3,4\r5,6\r", {"1:3|4", "2:5|6"}},
    Csvfall{"1,2\r\n\r\n\n3,4\n\r5,6", {"1:1|2", "4:3|4", "6:5|6"}},
    Csvfall{"k1;k2\n1;2,5\n", {"1:k1|k2", "2:1|2,5"}},
    Csvfall{"a,b;c;d\n", {"1:a,b|c|d"}},
    Csvfall{"k1\tk2\n1\t2\n", {"1:k1|k2", "2:1|2"}},
    Csvfall{"  5   10  \n7 8\n", {"1:5|10", "2:7|8"}},
    Csvfall{"\"a b\" c\n", {"1:a b|c"}},
    Csvfall{"# measured, 2026\n\n  \n5;6 # a; note\n\"#\";7\n", {"4:5|6", "5:#|7"}},
    Csvfall{"5,6#x\n#\n7,8\n", {"1!" + raute, "3:7|8"}},
    Csvfall{"5,#x\n\"a\" #x\n", {"1:5|", "2:a"}},
    Csvfall{"k1;k2;;\n1;2;;\n", {"1:k1|k2||", "2:1|2||"}},
    Csvfall{"\xEF\xBB\xBF" "5,6\n\xEF\xBB\xBF" "7,8\n", {"1:5|6", "2:\xEF\xBB\xBF" "7|8"}},
    Csvfall{"\xEF\xBB\xBF", {}},
    Csvfall{"", {}},
    Csvfall{"\n\n", {}},
    Csvfall{"\"", {"1!double quote not closed"}},
    Csvfall{"1,2\n\"3,4\n5,6\n", {"1:1|2", "2!double quote not closed"}},
    Csvfall{"5\"x,3\n6,7\n", {"1!double quote inside a field that does not begin with one", "2:6|7"}},
    Csvfall{"\"ab\"c,1\n6,7\n", {"1!text after a closing double quote", "2:6|7"}},
    Csvfall{"1," + std::string(hoechst - 2, '7') + "\n1,2\n", {"1:1|" + std::string(hoechst - 2, '7'), "2:1|2"}},
    Csvfall{"1," + std::string(hoechst - 1, '7') + "\r\n1,2\n", {"1!" + zulang, "2:1|2"}},
    Csvfall{"1," + std::string(hoechst, '7'), {"1!" + zulang}},
    Csvfall{"\"" + std::string(hoechst + 10, 'x') + "\n1,2\n", {"1!" + zulang + ": a double quote not closed?", "2:1|2"}},
    Csvfall{"1,2 # " + std::string(hoechst + 10, 'x') + "\n3,4\n", {"1:1|2", "2:3|4"}}));

// The more frequent candidate is expected to win, as the tab does with two against one semicolon.
// On equal counts the comma goes before the semicolon and the semicolon before the tab. Comment
// lines and quoted text do not count.
TEST(Csvleser, TrennerAusDerErstenZeile)
{
    for (const auto& [eingabe, trenner] : std::vector<std::pair<std::string, char>>{
             {"a,b\n", ','}, {"a;b\n", ';'}, {"a\tb\n", '\t'}, {"a b\n", ' '}, {"# x;y\na,b\n", ','},
             {"\"a;b\",c\n", ','}, {"a;b;c,d\n", ';'}, {"a,b;c\n", ','}, {"a;b\tc\n", ';'}, {"a\tb;c\n", ';'},
             {"a\t\tb;c\n", '\t'}}) {
        Sammler s;
        Csvleser leser(s);
        leser.stueck(eingabe);
        EXPECT_EQ(leser.trenner(), trenner) << eingabe;
    }
    Sammler s;
    Csvleser leser(s);
    leser.stueck("5,6");  // the line may go on
    // No choice before the line is complete: if ";7;8" followed, the semicolon would lead by two
    // to one.
    EXPECT_EQ(leser.trenner(), '\0');
    EXPECT_TRUE(s.saetze.empty());
}

}  // namespace
}  // namespace plenvokat::rechner
