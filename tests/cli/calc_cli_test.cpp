/*
 * Runs the built kwgantt program as a separate process and checks its calc command from outside,
 * by standard output, error output and exit status. Queries go in as lines on standard input, and
 * a query is answered by one line in the same order. Tables of queries and answers are sent as one
 * batch, while other tests send a few lines or wrong options. A failing query is part of the
 * normal output and leaves the status at 0; unusable options stop the run before any answer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "RunKwgantt.h"

namespace {

using Result = clitest::TRun;

// Runs "kwgantt ARGS" with Input on stdin.
Result Kwgantt(const std::string& Args, const std::string& Input) {
    // The process id and the test name keep test programs running side by side from sharing files.
    // current_test_info is null outside a running test, so call this from within one. Repeated
    // calls in one test reuse the names, which works because they run one after another.
    const std::string base = testing::TempDir() + "kwg_cli_" + std::to_string(getpid()) + "_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    {
        // The inner block closes the stream, so the input is fully written before the program
        // opens it. Binary mode keeps line ends such as \r\n exactly as the test gives them.
        std::ofstream in(base + ".in", std::ios::binary);
        in << Input;
    }
    Result r = clitest::RunKwgantt(Args, base + ".in", base);
    std::remove((base + ".in").c_str());
    return r;
}

// One query and its expected answer, both without the line end, which ExpectRows adds.
struct Row {
    const char* Query;
    const char* Answer;
};

// The week here is spelled out because calc's own default starts at 07:00. With it, "add 3" from
// Monday 16:00 uses one hour up to 17:00 and two from Tuesday 08:00, which gives 10:00.
const char* const kEightToFive = "calc --sections 08:00-12:00,13:00-17:00";

// Monday to Friday, 8:00-12:00 and 13:00-17:00; 2007-01-01 is a Monday.
const Row kArithmetic[] = {
    {"add 2 2007-01-01T10:00", "2007-01-01T12:00:00.000"},
    {"add 1 2007-01-01T12:00", "2007-01-01T14:00:00.000"},
    {"add 1 2007-01-01T12:30", "2007-01-01T14:00:00.000"},
    {"add 3 2007-01-01T16:00", "2007-01-02T10:00:00.000"},
    {"add 8 2007-01-01T08:00", "2007-01-01T17:00:00.000"},
    {"add 8 2007-01-01T17:00", "2007-01-02T17:00:00.000"},
    {"add 1 2007-01-05T17:00", "2007-01-08T09:00:00.000"},
    {"add 2 2007-01-06T10:00", "2007-01-08T10:00:00.000"},
    {"add 6 2007-01-05T14:00", "2007-01-08T11:00:00.000"},
    {"add 40 2007-01-01T08:00", "2007-01-05T17:00:00.000"},
    {"add 40 2007-01-01T10:00", "2007-01-05T17:00:00.000"},
    {"add 41 2007-01-01T10:00", "2007-01-08T11:00:00.000"},
    {"towork 2007-01-01T07:00", "2007-01-01T08:00:00.000"},
    {"towork 2007-01-01T12:00", "2007-01-01T12:00:00.000"},
    {"towork 2007-01-01T13:00", "2007-01-01T12:00:00.000"},
    {"towork 2007-01-01T14:00", "2007-01-01T14:00:00.000"},
    {"towork 2007-01-01T17:00", "2007-01-02T08:00:00.000"},
    {"towork 2007-01-06T10:00", "2007-01-08T08:00:00.000"},
    {"sub 2 2007-01-01T17:00", "2007-01-01T15:00:00.000"},
    {"sub 2 2007-01-01T10:00", "2007-01-01T08:00:00.000"},
    {"sub 4 2007-01-01T17:00", "2007-01-01T12:00:00.000"},
    {"sub 8 2007-01-01T17:00", "2007-01-01T08:00:00.000"},
    {"sub 9 2007-01-01T17:00", "2006-12-29T16:00:00.000"},
    {"sub 1 2007-01-01T08:00", "2006-12-29T16:00:00.000"},
    {"sub 40 2007-01-05T17:00", "2007-01-01T08:00:00.000"},
    {"sub 0 2007-01-06T10:30", "2007-01-06T10:30:00.000"},
    {"between 2007-01-01T10:00 2007-01-01T15:00", "4"},
    {"between 2007-01-01T17:00 2007-01-01T08:00", "8"},
    {"between 2007-01-01T08:00 2007-01-02T08:00", "8"},
    {"between 2007-01-05T10:00 2007-01-09T10:00", "16"},
    {"between 2007-01-05T16:30 2007-01-08T09:45", "2"},
    {"between 2007-01-01T10:00 2007-01-08T09:00", "39"},
    {"between 2007-01-01T10:00 2007-01-08T11:00", "49"},
    {"between 2007-01-06T09:00 2007-01-06T15:00", "0"},
};

// A unit ends one millisecond before the next begins. The blocks of three, seven and ten days do
// not start at the date asked for but fit a grid from 1899-12-31: 2006-12-31 is 39081 days later,
// a multiple of 3 and of 7. vzYearWeek runs Monday to Sunday instead. "units" gives the distance
// in either direction, so an earlier second date still answers 3.
const Row kUnits[] = {
    {"unit vzDayTwoHour 2007-01-01T11:00", "2007-01-01T10:00:00.000 2007-01-01T11:59:59.999"},
    {"unit vzDaySixHour 2007-01-01T05:00", "2007-01-01T00:00:00.000 2007-01-01T05:59:59.999"},
    {"unit vzThreeDay 2007-01-01T00:00", "2006-12-31T00:00:00.000 2007-01-02T23:59:59.999"},
    {"unit vzThreeDay 2007-01-02T00:00", "2006-12-31T00:00:00.000 2007-01-02T23:59:59.999"},
    {"unit vzThreeDay 2007-01-03T00:00", "2007-01-03T00:00:00.000 2007-01-05T23:59:59.999"},
    {"unit vzSevenDay 2007-01-03T00:00", "2006-12-31T00:00:00.000 2007-01-06T23:59:59.999"},
    {"unit vzTenDay 2007-01-01T00:00", "2006-12-30T00:00:00.000 2007-01-08T23:59:59.999"},
    {"unit vzTenDay 2000-01-01T00:00", "1999-12-27T00:00:00.000 2000-01-05T23:59:59.999"},
    {"unit vzYearWeek 2007-01-07T00:00", "2007-01-01T00:00:00.000 2007-01-07T23:59:59.999"},
    {"unit vzYearSeason 2007-05-15T00:00", "2007-04-01T00:00:00.000 2007-06-30T23:59:59.999"},
    {"unit vzHalfYear 2007-05-15T00:00", "2007-01-01T00:00:00.000 2007-06-30T23:59:59.999"},
    {"unit vzHalfYear 2007-07-15T00:00", "2007-07-01T00:00:00.000 2007-12-31T23:59:59.999"},
    {"unit vzDayHour 2007-01-01T10:45", "2007-01-01T10:00:00.000 2007-01-01T10:59:59.999"},
    {"units vzMonthDay 2007-01-01T10:00 2007-01-04T15:00", "3"},
    {"units vzMonthDay 2007-01-01T10:00 2006-12-29T09:00", "3"},
    {"units vzMonthDay 2007-01-01T10:00 2007-01-01T23:00", "0"},
};

// Sends the whole table in one run, with N taken from the array so that rows can be added freely.
// Answers are matched by position, so a skipped or doubled line shifts the later ones and shows up
// as well.
template <size_t N> void ExpectRows(const char* Args, const Row (&Rows)[N]) {
    std::string input, expected;
    for (const Row& r : Rows) {
        input += std::string(r.Query) + "\n";
        expected += std::string(r.Answer) + "\n";
    }
    const Result r = Kwgantt(Args, input);
    // Does not stop the test on a bad status, so the answers that did arrive are still compared.
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Line by line, so that a failure names its query.
    std::istringstream got(r.Out);
    std::string line;
    for (const Row& row : Rows) {
        // Stops at the first missing line, as the rows after it would have nothing to compare. It
        // leaves just this helper, not the calling test.
        ASSERT_TRUE(std::getline(got, line)) << "no answer for " << row.Query;
        EXPECT_EQ(line, row.Answer) << row.Query;
    }
    // The program must print nothing beyond the last row's answer.
    EXPECT_FALSE(std::getline(got, line)) << "extra output: " << line;
}

} // namespace

TEST(CalcCli, TheExampleOfTheReadme) {
    // Monday from 10:00 has 6 working hours, Tuesday to Friday 32, which makes 38. The remaining 3
    // run from 08:00 to 11:00 on the next Monday.
    const Result r = Kwgantt(kEightToFive, "add 41 2007-01-01T10:00\n");
    EXPECT_EQ(r.Out, "2007-01-08T11:00:00.000\n");
    EXPECT_EQ(r.Status, 0);
}

TEST(CalcCli, ArithmeticTable) {
    ExpectRows(kEightToFive, kArithmetic);
}

TEST(CalcCli, TimeUnitTable) {
    ExpectRows("calc", kUnits);
}

TEST(CalcCli, DefaultCalendarIsSevenToElevenAndOneToFive) {
    // From 10:00 one hour fits before 11:00 and the second runs from 13:00 to 14:00. Monday to
    // Friday at 8 hours give 40, and Saturday moves on to Monday 07:00.
    const Result r =
        Kwgantt("calc", "add 2 2007-01-01T10:00\ntowork 2007-01-01T06:00\nbetween 2007-01-01T00:00 "
                        "2007-01-06T00:00\ntowork 2007-01-06T10:00\n");
    EXPECT_EQ(r.Out, "2007-01-01T14:00:00.000\n2007-01-01T07:00:00.000\n40\n2007-01-08T07:00:00.000\n");
}

TEST(CalcCli, WorkdaysAndThreeSections) {
    // Saturday works, Monday rests; 6:00-8:00, 9:00-12:00 and 14:00-16:00 make a seven-hour day.
    const char* args = "calc --workdays=tue,wed,thu,fri,sat --sections 06:00-08:00,09:00-12:00,14:00-16:00";
    // 2007-01-05 is a Friday and its day ends at 16:00, so one more hour lands on Saturday at
    // 07:00. From Saturday to Tuesday midnight just Saturday counts, 7 hours. Three hours from
    // Tuesday 10:00 are two up to 12:00 and one from 14:00.
    const Result r = Kwgantt(args, "add 1 2007-01-05T16:00\nadd 7 2007-01-06T06:00\nbetween 2007-01-06T00:00 "
                                   "2007-01-09T00:00\nadd 3 2007-01-02T10:00\n");
    EXPECT_EQ(r.Out, "2007-01-06T07:00:00.000\n2007-01-06T16:00:00.000\n7\n2007-01-02T15:00:00.000\n");
    EXPECT_EQ(r.Status, 0) << r.Err;
}

TEST(CalcCli, FailingQueriesAnswerAnErrorAndTheBatchGoesOn) {
    // Twelve lines give ten answers, because the empty line and the one with blanks are passed
    // over without output. 2147483647 still reads as an integer and fails later, at the date
    // range. Blanks and a carriage return around a query are dropped, and the last line needs no
    // line end.
    const std::string input = "add x 2007-01-01T10:00\n"
                              "\n"
                              "   \t \n"
                              "add 1 2007-13-01T10:00\n"
                              "bogus 1 2\n"
                              "add 1\n"
                              "add -3 2007-01-01T10:00\n"
                              "add 2147483647 2007-01-01T10:00\n"
                              "unit vzCentury 2007-01-01T10:00\n"
                              "towork 2007-01-01\n"
                              "  add 1 2007-01-01T10:00  \r\n"
                              "add 1 2007-01-01T10:00";
    const Result r = Kwgantt(kEightToFive, input);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "error: 'x' is not a valid integer value\n"
                     "error: '2007-13-01T10:00' is not a valid date and time\n"
                     "error: unknown query 'bogus'\n"
                     "error: expected: add H T\n"
                     "error: Working hours must not be negative\n"
                     "error: Result out of the date range 0001-01-01 to 9999-12-31\n"
                     "error: 'vzCentury' is not a valid time unit\n"
                     "error: '2007-01-01' is not a valid date and time\n"
                     "2007-01-01T11:00:00.000\n"
                     "2007-01-01T11:00:00.000\n");
}

// The last year's unit end lies on the edge of the date range: whether it fails or not, the
// answer is whole, never a start followed by an error.
TEST(CalcCli, AFailingAnswerHasNoFirstHalf) {
    const Result r = Kwgantt("calc", "unit vzYear 9999-06-01T00:00\n");
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_TRUE(r.Out == "9999-01-01T00:00:00.000 9999-12-31T23:59:59.999\n" || r.Out.rfind("error: ", 0) == 0)
        << r.Out;
}

// calc reads and checks its week options as the project commands do: a week that cannot be
// worked is refused before any query with the calendar's own sentence (status 1), a malformed
// option with the usage (status 2). dump, given the same option, must say the same.
TEST(CalcCli, AWeekThatCannotBeUsedIsRefusedAsTheProjectCommandsRefuseIt) {
    struct Case {
        const char* Options;
        int Status;
        const char* Message;
    };
    // Equal ends, as in 08:00-08:00, pass the option reader and are refused by the week check,
    // which names the first working weekday and gives status 1. An end before the start is already
    // refused by the reader with status 2. An empty day list is well formed but leaves no working
    // time, while an empty section is malformed.
    const Case cases[] = {
        {"--workdays ''", 1, "The week has no working time: make at least one weekday a working day."},
        {"--workdays=", 1, "The week has no working time: make at least one weekday a working day."},
        {"--sections 00:00-00:00", 1, "Monday: section 00:00-00:00 ends before it starts."},
        {"--sections 08:00-08:00,09:00-10:00", 1, "Monday: section 08:00-08:00 ends before it starts."},
        {"--workdays sat --sections 09:00-12:00,14:00-14:00", 1, "Saturday: section 14:00-14:00 ends before it starts."},
        {"--workdays mon,,tue", 2, "--workdays: unknown day '' (use mon tue wed thu fri sat sun)"},
        {"--workdays mon,funday", 2, "--workdays: unknown day 'funday' (use mon tue wed thu fri sat sun)"},
        {"--sections ''", 2, "--sections: '' is not HH:MM-HH:MM"},
        {"--sections 08:00-12:00,", 2, "--sections: '' is not HH:MM-HH:MM"},
        {"--sections 8-12", 2, "--sections: '8-12' is not HH:MM-HH:MM"},
        {"--sections 24:00-24:30", 2, "--sections: '24:00-24:30' is not HH:MM-HH:MM"},
        {"--sections 12:00-08:00", 2, "--sections: '12:00-08:00' ends before it starts"},
        {"--sections 08:00-12:00,11:00-13:00", 2, "--sections: '11:00-13:00' overlaps or precedes the section before it"},
        {"--sections 1:00-2:00,3:00-4:00,5:00-6:00,7:00-8:00", 2, "--sections: at most three sections"},
    };
    // The quotes are for the shell, which would otherwise split a path containing blanks.
    const std::string demo = std::string("'") + KWG_EXAMPLES_DIR + "/demo.xmlprj'";
    // Compares just the message, since usage text may follow it. Text without a line end is taken
    // whole.
    auto firstLine = [](const std::string& Text) { return Text.substr(0, Text.find('\n')); };
    for (const Case& c : cases) {
        // With a project file the options replace its week, and are checked the same way.
        for (const std::string& project : {std::string(), " --project " + demo}) {
            // The query itself is valid, so empty output shows that the options were refused
            // before it was read.
            const Result r = Kwgantt("calc" + project + " " + c.Options, "add 1 2007-01-01T10:00\n");
            EXPECT_EQ(r.Status, c.Status) << c.Options << project;
            EXPECT_EQ(r.Out, "") << c.Options << project;
            EXPECT_EQ(firstLine(r.Err), std::string("kwgantt calc: ") + c.Message) << c.Options << project;
        }
        const Result dump = Kwgantt("dump " + demo + " " + c.Options, "");
        EXPECT_EQ(dump.Status, c.Status) << c.Options;
        // dump puts "kwgantt: " before a malformed option and nothing before a week it cannot use,
        // whereas calc puts "kwgantt calc: " before both.
        EXPECT_EQ(firstLine(dump.Err), (c.Status == 2 ? "kwgantt: " : "") + std::string(c.Message)) << c.Options;
    }
}

TEST(CalcCli, ResultAtHourTwentyFourIsAnInvalidTime) {
    const Result r = Kwgantt("calc --sections 08:00-12:00,13:00-23:30",
                             "add 145 2007-01-01T10:00\nadd 1 2007-01-01T10:00\n");
    EXPECT_EQ(r.Out.substr(0, 7), "error: ");
    // The text after the first line must be exactly the second answer, so a failing result does
    // not disturb the query after it.
    EXPECT_EQ(r.Out.substr(r.Out.find('\n') + 1), "2007-01-01T11:00:00.000\n");
}

TEST(CalcCli, BadOptionsGiveUsageAndStatusTwo) {
    // Besides malformed values, the list covers an option without its value, an unknown option, a
    // stray argument, no command at all and an unknown command.
    for (const char* args :
         {"calc --workdays mon,funday", "calc --workdays mon,,tue", "calc --sections 8-12",
          "calc --sections 25:00-26:00", "calc --sections 12:00-08:00",
          "calc --sections 13:00-17:00,08:00-12:00", "calc --sections 08:00-12:00,11:00-13:00",
          "calc --sections 1:00-2:00,3:00-4:00,5:00-6:00,7:00-8:00", "calc --sections", "calc --colour red",
          "calc extra", "", "nosuchcommand"}) {
        const Result r = Kwgantt(args, "add 1 2007-01-01T10:00\n");
        EXPECT_EQ(r.Status, 2) << args;
        EXPECT_EQ(r.Out, "") << args;
        EXPECT_NE(r.Err.find("usage"), std::string::npos) << args;
    }
}

TEST(CalcCli, ManyQueriesInOneBatch) {
    // More than one read buffer of input, answered in order.
    std::string input, expected;
    // Two kinds of query alternate and have different answers, so a lost, doubled or swapped line
    // changes the output. The input comes to nearly two million bytes.
    for (int i = 0; i < 60000; ++i) {
        input += i % 2 ? "add 41 2007-01-01T10:00\n" : "between 2007-01-01T10:00 2007-01-01T15:00\n";
        expected += i % 2 ? "2007-01-08T11:00:00.000\n" : "4\n";
    }
    const Result r = Kwgantt(kEightToFive, input);
    EXPECT_EQ(r.Status, 0);
    // Compared as a plain truth value, so a mismatch does not print both texts of several hundred
    // thousand bytes.
    EXPECT_TRUE(r.Out == expected);
}
