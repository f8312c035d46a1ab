/*
 * Checks two text helpers against tables of inputs and expected results: FormatTime, which turns
 * seconds into hours, minutes and seconds, and comma_value, which groups digits in threes and
 * takes either text or a number.
 */
#include <gtest/gtest.h>

#include "app/format.hpp"

namespace wf {
namespace {

TEST(FormatTime, WritesTwoDigitsPerPartAndWrapsHoursAtAHundred) {
    struct Case {
        std::int64_t seconds;
        const char* expect;
    };
    // The largest unwrapped value is 359999, or 99:59:59. 363725 is 360000 + 3725, so it reads
    // like 3725, and a negative count gives zero.
    const Case cases[] = {
        {0, "00:00:00"},      {59, "00:00:59"},     {60, "00:01:00"},    {3599, "00:59:59"},
        {3600, "01:00:00"},   {3725, "01:02:05"},   {86399, "23:59:59"}, {359999, "99:59:59"},
        {360000, "00:00:00"}, {363725, "01:02:05"}, {-5, "00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatTime(c.seconds), c.expect);
    }
}

TEST(CommaValue, GroupsTheWholePartOnly) {
    struct Case {
        const char* input;
        const char* expect;
    };
    // The sign is not counted as a digit, so -999 gets no comma. Empty, non-numeric or already
    // grouped text comes back unchanged.
    const Case cases[] = {
        {"0", "0"},
        {"999", "999"},
        {"1000", "1,000"},
        {"100000", "100,000"},
        {"1234567", "1,234,567"},
        {"-1000", "-1,000"},
        {"-999", "-999"},
        {"1234.5", "1,234.5"},
        {"1234.56789", "1,234.56789"},
        {"12345678901234", "12,345,678,901,234"},
        {"", ""},
        {"abc", "abc"},
        {"1,234", "1,234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(comma_value(std::string_view(c.input)), c.expect);
    }
}

// A whole double such as 100000.0 is written without a fraction before grouping.
TEST(CommaValue, NumbersAreWrittenInDecimalFirst) {
    EXPECT_EQ(comma_value(1234567), "1,234,567");
    EXPECT_EQ(comma_value(std::int64_t{-1000}), "-1,000");
    EXPECT_EQ(comma_value(0), "0");
    EXPECT_EQ(comma_value(1234.5), "1,234.5");
    EXPECT_EQ(comma_value(100000.0), "100,000");
}

}  // namespace
}  // namespace wf
