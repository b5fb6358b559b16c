// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fehler.h"
#include "zahlentext.h"
#include "ziffern_intern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace plenvokat {
namespace {

// Checks the conversions between numbers and text in both directions, along with the separators
// they use and the digit count of an integer. Most tests are tables: each entry becomes its own
// test, which makes one call and compares the result exactly. The separators are passed with each
// call, so no test depends on the process locale or on a test before it. Text that cannot be read
// must raise Umwandlungsfehler, whose message quotes the input unchanged.
class MitTrennern : public ::testing::Test {};

// The decimal separator comes first, then the thousands separator. The two constants are mirror
// images, so what is a decimal separator in one is the thousands separator in the other.
constexpr Trenner komma{',', '.'};
constexpr Trenner punkt{'.', ','};

// The digits in stellen are significant digits, not decimal places: 90.25 with 3 gives 90,3 and
// 99.95 with 5 gives 99,95.
struct Textfall {
    double wert;
    int stellen;
    const char* komma;  // with ',' as decimal separator; '.' gives the same text with '.'
};

// GoogleTest prints the parameter of a failed test through this operator; without it the message
// would show only the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Textfall& f)
{
    return os << f.wert << " / " << f.stellen;
}

class Zahlentext : public MitTrennern, public ::testing::WithParamInterface<Textfall> {};

TEST_P(Zahlentext, SchreibtMitBeidenTrennern)
{
    const Textfall& f = GetParam();
    EXPECT_EQ(zahlentext(f.wert, f.stellen, komma), f.komma);
    // The expected texts hold at most one comma and no point, because no thousands separators are
    // written. Swapping the comma is therefore enough to get the text for the other separators.
    std::string mitpunkt = f.komma;
    for (char& c : mitpunkt) {
        c = c == ',' ? '.' : c;
    }
    EXPECT_EQ(zahlentext(f.wert, f.stellen, punkt), mitpunkt);
}

// The decimal exponent picks the notation: fixed from -5 up to one below the digit count, exponent
// notation outside that. So 100 has exponent 2 and becomes 1E2 with 2 digits but 100 with 3.
// Trailing zeros after the separator are dropped, which is why 0.5 with 14 digits is just 0,5.
INSTANTIATE_TEST_SUITE_P(Tabelle, Zahlentext, ::testing::Values(
    Textfall{0.5, 14, "0,5"},
    Textfall{95, 3, "95"},
    Textfall{99.95, 5, "99,95"},
    Textfall{0.00001, 14, "0,00001"},  // exponent -5: still fixed
    Textfall{0.0000095, 14, "9,5E-6"},
    Textfall{0.00003, 2, "0,00003"},
    Textfall{0.000012, 2, "0,000012"},
    Textfall{0.0000012, 2, "1,2E-6"},
    Textfall{1.25, 2, "1,3"},  // ties go up, not to even
    Textfall{12.5, 2, "13"},
    Textfall{62.49999999999999, 2, "63"},  // one unit of the 17th digit below a tie
    Textfall{0.00000000001, 2, "1E-11"},
    Textfall{0.9999999999999999, 14, "1"},  // carry out of the first digit
    Textfall{99.99999999999999, 13, "100"},  // zeros before the separator stay
    Textfall{99.999999999994, 13, "99,99999999999"},
    Textfall{90.25, 3, "90,3"},
    Textfall{12345678.9, 5, "1,2346E7"},
    Textfall{0, 2, "0"},
    Textfall{8.349999999999999e-09, 2, "8,4E-9"},  // 17 digits 83499999999999987: the 8 before the last decides
    Textfall{1.0495e-07, 2, "1E-7"},  // digits 10495 after the carry: too short for the second rule
    Textfall{100, 2, "1E2"},  // exponent equal to the digit count: exponent notation
    Textfall{1e15, 2, "1E15"},  // positive exponent has no sign
    Textfall{100, 3, "100"},
    Textfall{0.1, 20, "0,1"},  // above 15 digits counts as 15
    Textfall{std::numeric_limits<double>::max(), 15, "1,79769313486232E308"},
    Textfall{std::numeric_limits<double>::denorm_min(), 2, "4,9E-324"}));

struct Wertfall {
    const char* text;
    double wert;
};

class ZahlenwertKomma : public MitTrennern, public ::testing::WithParamInterface<Wertfall> {};

TEST_P(ZahlenwertKomma, LiestMitKommaUndPunkt)
{
    // The comparison is exact, with no tolerance: reading must give the very double that the
    // compiler makes of the literal in the table.
    EXPECT_EQ(zahlenwert(GetParam().text, komma), GetParam().wert);
}

// Overflow stops at the largest double with the sign kept, not at infinity. This lets written text
// be read back: the largest double, about 1.798E308, rounds to 1,8E308 with two digits, which lies
// above the range and must come back as the largest double.
INSTANTIATE_TEST_SUITE_P(Tabelle, ZahlenwertKomma, ::testing::Values(
    Wertfall{"  99,95", 99.95},
    Wertfall{"100", 100},
    Wertfall{"    1E-11", 0.00000000001},
    Wertfall{"    1,2E-6", 0.0000012},
    Wertfall{"\t-0,5\n", -0.5},  // control characters at both ends go
    Wertfall{"+2e3", 2000},
    Wertfall{"5,", 5},
    Wertfall{",25", 0.25},
    Wertfall{"1E-400", 0.0},  // below the smallest double: zero
    Wertfall{"1,8E308", std::numeric_limits<double>::max()},  // what zahlentext writes for the largest double
    Wertfall{"-1E400", -std::numeric_limits<double>::max()},
    Wertfall{"0,1", 0.1}));

// The text is an owning std::string because one entry is built at run time from 256 digits; a
// plain pointer to that temporary would dangle before the tests run.
struct Fehlerfall {
    const char* name;
    char dezimal;
    char tausender;
    std::string text;
};

class ZahlenwertFehler : public MitTrennern, public ::testing::WithParamInterface<Fehlerfall> {};

TEST_P(ZahlenwertFehler, MeldetDenTextWieUebergeben)
{
    const Fehlerfall& f = GetParam();
    try {
        zahlenwert(f.text, {f.dezimal, f.tausender});
        FAIL() << "no error for " << f.text;
    } catch (const Umwandlungsfehler& e) {
        // The quoted text is the one passed in, before blanks are stripped: three blanks appear as
        // three blanks between the quotes.
        EXPECT_EQ(std::string(e.what()), "\"" + f.text + "\" is an invalid float");
    }
}

// A thousands separator is refused and not skipped, so 99.95 with a comma as decimal separator is
// an error instead of 9995. A point is also refused when it is neither of the two separators.
// Special forms such as inf and 0x10 are no numbers here.
INSTANTIATE_TEST_SUITE_P(Tabelle, ZahlenwertFehler, ::testing::Values(
    Fehlerfall{"TausenderPunkt", ',', '.', "99.95"},
    Fehlerfall{"TausenderKomma", '.', ',', "99,95"},
    Fehlerfall{"PunktNebenKomma", ',', ';', "1.5"},
    Fehlerfall{"BlankAlsTausender", ',', ' ', "  50"},  // leading blanks count as separators
    Fehlerfall{"Leer", '.', ',', ""},
    Fehlerfall{"NurBlanks", '.', ',', "   "},
    Fehlerfall{"NurPunkt", '.', ',', "."},
    Fehlerfall{"NurVorzeichen", '.', ',', "-"},
    Fehlerfall{"ExponentOhneZiffern", '.', ',', "1E"},
    Fehlerfall{"ZweiPunkte", '.', ',', "1.2.3"},
    Fehlerfall{"Unendlich", '.', ',', "inf"},
    Fehlerfall{"Hexadezimal", '.', ',', "0x10"},
    Fehlerfall{"ZuLang", '.', ',', std::string(256, '1')},
    Fehlerfall{"BlankImInneren", '.', ',', "1 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart to the BlankAlsTausender entry above: a blank as thousands separator only rules out
// texts that contain one, and the same separators read other texts as usual.
TEST_F(MitTrennern, BlankAlsTausenderLiestTexteOhneBlanks)
{
    constexpr Trenner blank{',', ' '};
    EXPECT_EQ(zahlenwert("100", blank), 100.0);
    EXPECT_EQ(zahlenwert("99,95", blank), 99.95);
}

// When both separators are the same character, its role as decimal separator wins; otherwise no
// text with decimals could be read.
TEST_F(MitTrennern, GleicheTrennerSperrenNichts)
{
    EXPECT_EQ(zahlenwert("  99,95", {',', ','}), 99.95);
}

// The limit of 255 characters applies after the blanks at both ends are gone: the second text is
// 259 characters long and still passes, while 256 digits fail in the table above.
TEST_F(MitTrennern, LaengsterErlaubterText)
{
    EXPECT_EQ(zahlenwert(std::string(255, '0'), punkt), 0.0);
    EXPECT_EQ(zahlenwert("  " + std::string(255, '1') + "  ", punkt), std::stod(std::string(255, '1')));
}

// The default in vorgabe is the result when the setting is empty, too long or has no 8-bit
// counterpart.
struct Einstellung {
    const char* name;
    std::u16string einstellung;
    char vorgabe;
    char trenner;
};

class Trennerabbildung : public ::testing::TestWithParam<Einstellung> {};

TEST_P(Trennerabbildung, GibtDasAchtBitZeichen)
{
    const Einstellung& f = GetParam();
    EXPECT_EQ(trennerauseinstellung(f.einstellung, f.vorgabe), f.trenner);
}

// Settings of up to three characters are used, four give the default. The first character that is
// not space-like is taken, and only then mapped. NullZeichen needs the constructor with a length,
// since a literal holding just a zero character would turn into an empty string and give the
// default.
INSTANTIATE_TEST_SUITE_P(Tabelle, Trennerabbildung, ::testing::Values(
    Einstellung{"Komma", u",", '.', ','},
    Einstellung{"Punkt", u".", ',', '.'},
    Einstellung{"Apostroph", u"'", ',', '\''},
    Einstellung{"Leer", u"", '.', '.'},
    Einstellung{"ZuLang", u"....", ',', ','},
    Einstellung{"DreiZeichen", u"ab.", ',', 'a'},
    Einstellung{"KommaBlank", u", ", '.', ','},  // two characters: the first that is not space-like
    Einstellung{"NoBreakSpace", u"\u00A0", ',', ' '},
    Einstellung{"EnSpace", u"\u2002", ',', ' '},
    Einstellung{"EmSpace", u"\u2003", ',', ' '},
    Einstellung{"ThinSpace", u"\u2009", ',', ' '},
    Einstellung{"NarrowNoBreakSpace", u"\u202F", ',', ' '},
    Einstellung{"Mittelpunkt", u"\u00B7", ',', '.'},
    Einstellung{"PunktDarueber", u"\u02D9", ',', '\''},
    Einstellung{"ArabischTausender", u"\u066C", ',', '\''},
    Einstellung{"Apl", u"\u2396", ',', '\''},
    Einstellung{"ArabischDezimal", u"\u066B", '.', ','},
    Einstellung{"Geviertstrich", u"\u2014", ',', '-'},
    Einstellung{"Euro", u"\u20AC", '.', '.'},  // anything else: the default
    Einstellung{"ErstesNichtLeeres", u" \u066C ", ',', '\''},
    Einstellung{"AlleLeer", u" \u00A0\u202F", ',', ' '},  // the last one, mapped
    Einstellung{"NullZeichen", std::u16string(1, u'\0'), ',', '\0'}),
    [](const auto& info) { return std::string(info.param.name); });

struct Ganzzahlfall {
    const char* name;
    const char* text;
    std::int32_t wert;
};

class Ganzzahlwert : public ::testing::TestWithParam<Ganzzahlfall> {};

TEST_P(Ganzzahlwert, LiestAlleFormen)
{
    EXPECT_EQ(ganzzahlwert(GetParam().text), GetParam().wert);
}

// A sign comes before the prefix that sets the base: $, x and 0x for 16, % for 2, & for 8. So %101
// is 4 + 1 = 5 and &17 is 8 + 7 = 15. Prefixed numbers may fill all 32 bits and wrap to negative,
// while decimal ones must fit the signed range.
INSTANTIATE_TEST_SUITE_P(Tabelle, Ganzzahlwert, ::testing::Values(
    Ganzzahlfall{"Dezimal", "42", 42},
    Ganzzahlfall{"BlankDavor", " 42", 42},
    Ganzzahlfall{"TabsDavor", "\t \t42", 42},
    Ganzzahlfall{"Plus", "+7", 7},
    Ganzzahlfall{"FuehrendeNullen", "007", 7},
    Ganzzahlfall{"Negativ", "-5", -5},
    Ganzzahlfall{"Dollar", "$1F", 31},
    Ganzzahlfall{"KleinesX", "x1f", 31},
    Ganzzahlfall{"GrossesX", "X1F", 31},
    Ganzzahlfall{"NullX", "0x10", 16},
    Ganzzahlfall{"NullGrossX", "0X10", 16},
    Ganzzahlfall{"Binaer", "%101", 5},
    Ganzzahlfall{"Oktal", "&17", 15},
    Ganzzahlfall{"NiedrigeBits", "$FFFFFFFF", -1},  // low 32 bits as a signed value
    Ganzzahlfall{"Vorzeichenbit", "$80000000", std::numeric_limits<std::int32_t>::min()},
    Ganzzahlfall{"NegativHex", "-$10", -16},
    Ganzzahlfall{"NeunZiffern", "999999999", 999999999},
    Ganzzahlfall{"Kleinste", "-2147483648", std::numeric_limits<std::int32_t>::min()},
    Ganzzahlfall{"Null", "0", 0}),
    [](const auto& info) { return std::string(info.param.name); });

class GanzzahlFehler : public ::testing::TestWithParam<const char*> {};

TEST_P(GanzzahlFehler, MeldetDenText)
{
    const std::string text = GetParam();
    try {
        ganzzahlwert(text);
        FAIL() << "no error for " << text;
    } catch (const Umwandlungsfehler& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + text + "\" is an invalid integer");
    }
}

// Blanks are allowed in front but not behind, and a prefix or sign needs at least one digit that
// is valid in its base. The last two entries lie just past the ranges: 2147483648 is one above the
// largest signed value, $100000000 needs a 33rd bit.
INSTANTIATE_TEST_SUITE_P(Tabelle, GanzzahlFehler, ::testing::Values(
    "", "42 ", "-", "+", "$", "0x", " ", "1e3", "12a", "%102", "&8", "$G", "--1", "1.5",
    "2147483648", "$100000000"));

TEST(Ganzzahltext, SchreibtOhneBlanksUndNullen)
{
    EXPECT_EQ(ganzzahltext(0), "0");
    EXPECT_EQ(ganzzahltext(-5), "-5");
    EXPECT_EQ(ganzzahltext(10'000'000), "10000000");
    // The smallest value has no positive counterpart in 32 bits, so negating it in its own type
    // before writing the digits would overflow.
    EXPECT_EQ(ganzzahltext(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

// Both sides of every power of ten, where the estimate from the bit count is one short.
TEST(Ziffernzahl, AnJederZehnerpotenz)
{
    EXPECT_EQ(ziffernzahl(1), 1);
    std::uint64_t zehnhoch = 1;
    // 19 is the last safe step: 10^19 still fits in 64 unsigned bits, 10^20 would wrap. Each step
    // checks both sides, for k = 1 that 9 has one digit and 10 has two.
    for (int k = 1; k <= 19; ++k) {
        zehnhoch *= 10;
        EXPECT_EQ(ziffernzahl(zehnhoch - 1), k) << k;
        EXPECT_EQ(ziffernzahl(zehnhoch), k + 1) << k;
    }
    EXPECT_EQ(ziffernzahl(std::numeric_limits<std::uint64_t>::max()), 20);
}

}  // namespace
}  // namespace plenvokat
