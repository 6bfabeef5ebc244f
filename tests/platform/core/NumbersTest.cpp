// Strict decimal reading: the forms one standard library accepts and another refuses are all
// refused, so a value reads the same everywhere.
#include "platform/core/Numbers.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace sh::test {
namespace {

TEST(NumbersTest, ReadsPlainDecimalsOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    for (const Case& c :
         {Case{"0", true, 0},       Case{"2.5", true, 2.5},  Case{"-0.25", true, -0.25},
          Case{".5", true, 0.5},    Case{"5.", true, 5},     Case{"1e3", true, 1000},
          Case{"1E-2", true, 0.01}, Case{"2e+1", true, 20},  Case{"", false, 0},
          Case{"-", false, 0},      Case{".", false, 0},     Case{"+1", false, 0},
          Case{" 1", false, 0},     Case{"1 ", false, 0},    Case{"0x10", false, 0},
          Case{"inf", false, 0},    Case{"nan", false, 0},   Case{"1e", false, 0},
          Case{"1e999", false, 0},  Case{"1.2.3", false, 0}, Case{"e5", false, 0},
          Case{"--1", false, 0}}) {
        double v = -7;
        EXPECT_EQ(ParseDecimal(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -7) << '"' << c.text << '"';
    }
}

// The JVM sets the process's locale from the user's environment when the game starts it; a
// comma decimal mark there must not change what a number reads as.
TEST(NumbersTest, ReadsTheSameUnderACommaLocale) {
    CommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no de_DE.UTF-8 locale on this machine; scripts/setup makes it";
    double v = -7;
    EXPECT_TRUE(ParseDecimal("2.5", v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_TRUE(ParseDecimal("-1.25e2", v));
    EXPECT_DOUBLE_EQ(v, -125);
    v = -7;
    EXPECT_FALSE(ParseDecimal("2,5", v));
    EXPECT_DOUBLE_EQ(v, -7);
}

// The writers give what printf gives in the C locale, and keep giving it under a comma one.
TEST(NumbersTest, WritesLikeTheCLocaleUnderAnyLocale) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string (*write)(double, int);
        const char* format;
        int precision;
        double value;
    };
    const Case cases[] = {
        {FixedText, "%.*f", 6, 2.5},       {FixedText, "%.*f", 6, -0.1f},
        {FixedText, "%.*f", 2, 1e300},     {FixedText, "%.*f", 3, 0.0005},
        {FixedText, "%.*f", 0, 2.5},       {FixedText, "%.*f", 6, inf},
        {FixedText, "%.*f", 6, -inf},      {GeneralText, "%.*g", 6, 0.1f},
        {GeneralText, "%.*g", 7, 66.4f},   {GeneralText, "%.*g", 6, 1e-7},
        {GeneralText, "%.*g", 6, 1234567}, {GeneralText, "%.*g", 17, 0.1},
        {GeneralText, "%.*g", 6, -0.0},    {GeneralText, "%.*g", 6, std::nan("")},
    };
    std::vector<std::string> inC;
    for (const Case& c : cases) {
        char want[2048];
        std::snprintf(want, sizeof want, c.format, c.precision, c.value);
        EXPECT_EQ(c.write(c.value, c.precision), want) << c.format << " " << c.precision;
        inC.push_back(want);
    }
    EXPECT_EQ(ShortestText(0.1f), "0.1");
    EXPECT_EQ(ShortestText(double(0.1f)), "0.10000000149011612");
    EXPECT_EQ(FixedText(0.25), std::to_string(0.25)) << "six decimals by default";

    CommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no de_DE.UTF-8 locale on this machine; scripts/setup makes it";
    ASSERT_EQ(std::to_string(2.5), "2,500000") << "the locale does change the C library's text";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(c.write(c.value, c.precision), inC[i]) << c.format << " " << c.precision;
    }
    EXPECT_EQ(ShortestText(2.5f), "2.5");
    EXPECT_EQ(ShortestText(-1.25e-7), "-1.25e-07");
}

}  // namespace
}  // namespace sh::test
