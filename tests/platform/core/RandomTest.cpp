// The random source: its output depends on the seed alone, so seeded runs play the same on every
// standard library.
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace sh::test {
namespace {

// Pinned from this implementation; a change here changes every seeded run and scenario.
TEST(RandomTest, FirstDrawsForASeedArePinned) {
    Random raw(42);
    std::vector<uint32_t> words;
    for (int i = 0; i < 6; ++i) words.push_back(raw.Next());
    EXPECT_EQ(words, (std::vector<uint32_t>{3270867926u, 1795671209u, 1924641435u, 1143034755u,
                                            4121910957u, 1757328946u}));

    Random ints(42);
    std::vector<int> digits;
    for (int i = 0; i < 10; ++i) digits.push_back(ints.Range(0, 10));
    EXPECT_EQ(digits, (std::vector<int>{6, 9, 5, 5, 7, 6, 0, 1, 4, 3}));

    Random offset(5489);
    std::vector<int> shifted;
    for (int i = 0; i < 8; ++i) shifted.push_back(offset.Range(3, 8));
    EXPECT_EQ(shifted, (std::vector<int>{6, 4, 3, 7, 4, 4, 5, 7}));

    Random reals(42);
    for (float expected : {0.523116469f, -0.163825512f, -0.103769064f, -0.467733026f})
        EXPECT_FLOAT_EQ(reals.Range(-1.f, 1.f), expected);
}

TEST(RandomTest, ReseedingRepeatsTheSequence) {
    Random r(7);
    const uint32_t first = r.Next();
    r.Next();
    r.Seed(7);
    EXPECT_EQ(r.Next(), first);
}

TEST(RandomTest, DrawsStayInTheirRangesAndEmptyRangesGiveTheLowerEnd) {
    Random r(1);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 5000; ++i) {
        const int k = r.Range(-2, 3);
        ASSERT_GE(k, -2);
        ASSERT_LT(k, 3);
        ++seen[k + 2];
        const float f = r.Range(2.f, 2.5f);
        ASSERT_GE(f, 2.f);
        ASSERT_LT(f, 2.5f);
    }
    for (int count : seen) EXPECT_GT(count, 800) << "every value of a small range is drawn";
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 1), 4);
    EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
    EXPECT_EQ(r.Below(0), 0u);
    // The widest range an int allows must neither overflow nor leave it.
    const int wide = r.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

}  // namespace
}  // namespace sh::test
