// Strict decimal reading: the forms one standard library accepts and another refuses are all
// refused, so a value reads the same everywhere.
#include "platform/core/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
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
    struct Restore {
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ~Restore() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } restore;
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        << "no de_DE.UTF-8 locale on this machine; scripts/setup generates it";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    double v = -7;
    EXPECT_TRUE(ParseDecimal("2.5", v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_TRUE(ParseDecimal("-1.25e2", v));
    EXPECT_DOUBLE_EQ(v, -125);
    v = -7;
    EXPECT_FALSE(ParseDecimal("2,5", v));
    EXPECT_DOUBLE_EQ(v, -7);
}

}  // namespace
}  // namespace sh::test
