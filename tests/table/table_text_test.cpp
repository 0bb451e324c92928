// The table's texts: the predecessor grammar, the date form, and the cell texts of a task.
#include <gtest/gtest.h>

#include "table/GtTableText.h"

namespace {

TEST(PredecessorGrammar, ReadsEveryFormOfAnEntry) {
    struct Case {
        const char* Text;
        std::vector<TGtPredecessorEntry> Expected;
    };
    // Separators may be semicolons or commas, and empty entries between them are skipped. Kind,
    // lag and the "h" can each be left out: "12+8" is FS with 8 hours. The last ID is the largest
    // a signed 32-bit int holds.
    const Case cases[] = {
        {"", {}},
        {"  ;, ", {}},
        {"3", {{3, ndFS, 0}}},
        {"3FS+2h; 5SS", {{3, ndFS, 2}, {5, ndSS, 0}}},
        {" 3 ff + 4 H , 7sf", {{3, ndFF, 4}, {7, ndSF, 0}}},
        {"12+8", {{12, ndFS, 8}}},
        {"4SS+0h;", {{4, ndSS, 0}}},
        {"2147483647", {{2147483647, ndFS, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<TGtPredecessorEntry> got;
        std::string error;
        EXPECT_TRUE(GtParsePredecessors(c.Text, got, error)) << c.Text << ": " << error;
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

TEST(PredecessorGrammar, RefusesWithAMessageNamingTheFault) {
    struct Case {
        const char* Text;
        const char* Says;
    };
    // Half a kind such as "3F" is not completed to FS, and a second entry for task 3 is refused
    // even with another kind. An ID too large for an int gets the message for an unknown task
    // instead of wrapping round to some other ID.
    const Case cases[] = {
        {"FS", "does not start with a task ID"},
        {"3XY", "Unknown dependency kind \"XY\""},
        {"3F", "Unknown dependency kind \"F\""},
        {"3FS-2h", "Negative lag"},
        {"3+-2", "Negative lag"},
        {"3-2", "Negative lag"},
        {"3FS+", "whole working hours"},
        {"3FS+2.5h", "Cannot read \"3FS+2.5h\""},
        {"3FS+100001", "from 0 to 100000"},
        {"3 4", "Cannot read \"3 4\""},
        {"3; 3SS", "Task 3 is listed twice"},
        {"99999999999", "No task has the ID"},
        {"1; x", "\"x\" does not start"},
    };
    for (const Case& c : cases) {
        // Starts out filled, so the check for empty below proves that a refusal clears the list.
        // For "1; x" it also shows that the good first entry is not handed back.
        std::vector<TGtPredecessorEntry> got{{1, ndSS, 1}};
        std::string error;
        EXPECT_FALSE(GtParsePredecessors(c.Text, got, error)) << c.Text;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Text << ": " << error;
        EXPECT_TRUE(got.empty()) << c.Text;
    }
}

TEST(PredecessorGrammar, FormatsWhatItReads) {
    const std::vector<TGtPredecessorEntry> entries{{3, ndFS, 2}, {5, ndSS, 0}, {8, ndFF, 0}, {9, ndSF, 16}};
    const std::string text = GtFormatPredecessors(entries);
    // FS is written out although reading would supply it, and the lag is dropped when it is zero.
    EXPECT_EQ(text, "3FS+2h; 5SS; 8FF; 9SF+16h");
    std::vector<TGtPredecessorEntry> back;
    std::string error;
    // Stops here on failure, since comparing the entries would then say nothing useful.
    ASSERT_TRUE(GtParsePredecessors(text, back, error));
    EXPECT_EQ(back, entries);
}

TEST(TableDate, ReadsTheShownFormAndRefusesOthers) {
    struct Case {
        const char* Text;
        const char* Shown; // nullptr: refused
    };
    // A date alone means midnight. The hour needs two digits and ends at 23, and the day must
    // exist in its year: 29 February passes for 2024 but not for 2023.
    const Case cases[] = {
        {"2024-03-04 08:30", "2024-03-04 08:30"},
        {" 2024-03-04   17:05 ", "2024-03-04 17:05"},
        {"2024-03-04", "2024-03-04 00:00"},
        {"2024-02-29 10:00", "2024-02-29 10:00"},
        {"2023-02-29 10:00", nullptr},
        {"2024-13-01 10:00", nullptr},
        {"2024-03-04 24:00", nullptr},
        {"2024-03-04 8:00", nullptr},
        {"04.03.2024", nullptr},
        {"1800-01-01 00:00", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        TDateTime v = 0;
        std::string error;
        const bool ok = GtParseTableDate(c.Text, v, error);
        // Either outcome is checked further: an accepted text must format back to the shown form,
        // a refused one must leave a message.
        EXPECT_EQ(ok, c.Shown != nullptr) << c.Text;
        if (ok)
            EXPECT_EQ(GtFormatTableDate(v), c.Shown) << c.Text;
        else
            EXPECT_FALSE(error.empty()) << c.Text;
    }
}

TEST(TableDate, ShowsTheMinuteAMomentLiesIn) {
    // 08:29:59.999 is still 08:29 in the table; the millisecond rounding decides nothing more.
    const TDateTime t = kwg::EncodeDateTime(2024, 3, 4, 8, 29, 59, 999);
    // Rounding to the nearest minute would give 08:30 here.
    EXPECT_EQ(GtFormatTableDate(t), "2024-03-04 08:29");
}

TEST(TableColumns, HeadersInOrder) {
    const char* expected[] = {"ID",          "Name",       "Start",          "Finish",
                              "Hours",       "Complete",   "Predecessors",   "Total Slack",
                              "Free Slack",  "Baseline Start", "Baseline Finish", "Finish Variance"};
    // A column added without a header in this list fails to compile, before the loop could read
    // past the array's end.
    static_assert(std::size(expected) == GtTableColumnCount);
    for (int c = 0; c < GtTableColumnCount; ++c)
        EXPECT_STREQ(GtTableHeaderText(static_cast<TGtTableColumn>(c)), expected[c]);
}

} // namespace
