// kwgantt convert, and dump reading the foreign kinds, run as a user's script runs them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "RunKwgantt.h"

namespace {

using clitest::ReadFile;
using clitest::TRun;

// Each test works in a directory of its own and runs the real kwgantt binary through Kwgantt(),
// then judges it by exit status, stderr and the files left behind. Plans in different formats are
// compared through the JSON that dump prints, so no test here parses MSPDI.
class ConvertCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run in parallel out of each
        // other's directory.
        Dir = ::testing::TempDir() + "kwg_convert_cli_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("rm -rf '" + Dir + "' && mkdir -p '" + Dir + "'").c_str());
        // The slash is added only after the shell command, so that tests can append a bare file
        // name.
        Dir += "/";
    }
    void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }
    TRun Kwgantt(const std::string& Args) { return clitest::RunKwgantt(Args, "/dev/null", Dir + "run"); }
    void WriteFile(const std::string& Name, const std::string& Text) { std::ofstream(Name, std::ios::binary) << Text; }
    // What dump prints of the plan itself: tasks and dependencies.
    std::string Plan(const std::string& File) {
        // EXPECT is used because a fatal assertion cannot return from a function that yields a
        // value. A failed dump is therefore reported here, but the caller still gets a string.
        TRun R = Kwgantt("dump '" + File + "'");
        EXPECT_EQ(R.Status, 0) << R.Err;
        QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
        // Calendar, view and project header are left out of the comparison. QJsonObject sorts its
        // keys, so equal content gives equal text.
        return QJsonDocument(QJsonObject{{QStringLiteral("tasks"), O.value(QStringLiteral("tasks"))},
                                         {QStringLiteral("relationships"), O.value(QStringLiteral("relationships"))}})
            .toJson()
            .toStdString();
    }

    std::string Dir;
    const std::string Demo = std::string(KWG_EXAMPLES_DIR) + "/demo.xmlprj";
};

TEST_F(ConvertCli, ThroughMspdiAndBackThePlanStaysTheSame) {
    TRun A = Kwgantt("convert '" + Demo + "' -o '" + Dir + "demo.xml'");
    ASSERT_EQ(A.Status, 0) << A.Err;
    EXPECT_EQ(A.Out, "");
    TRun B = Kwgantt("convert '" + Dir + "demo.xml' -o '" + Dir + "back.xmlprj'");
    ASSERT_EQ(B.Status, 0) << B.Err;
    const std::string Original = Plan(Demo);
    EXPECT_EQ(Plan(Dir + "demo.xml"), Original);
    EXPECT_EQ(Plan(Dir + "back.xmlprj"), Original);
    // CSV keeps no segments, and says so.
    TRun C = Kwgantt("convert '" + Dir + "demo.xml' -o '" + Dir + "demo.csv'");
    ASSERT_EQ(C.Status, 0) << C.Err;
    // The text is compared exactly, so the count of 2 is tied to the split tasks in the example
    // project.
    EXPECT_EQ(C.Err, "kwgantt: warning: CSV keeps no segments: 2 split tasks keep only their first start and total "
                     "hours\n");
    // 67 is the length of the header row: 65 characters of column names and commas, plus CR and
    // LF.
    EXPECT_EQ(ReadFile(Dir + "demo.csv").substr(0, 67), "ID,Name,Parent,Start,Finish,Hours,Complete,Milestone,Predecessors\r\n");
}

TEST_F(ConvertCli, AWeekGivenOnTheCommandLineReplacesTheImportedOne) {
    ASSERT_EQ(Kwgantt("convert '" + Demo + "' -o '" + Dir + "demo.xml'").Status, 0);
    // The week is listed from Monday, so index 5 is Saturday.
    auto Saturday = [&](const std::string& Options) {
        TRun R = Kwgantt("dump '" + Dir + "demo.xml' " + Options);
        EXPECT_EQ(R.Status, 0) << R.Err;
        QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
        return O.value(QStringLiteral("calendar"))
            .toObject()
            .value(QStringLiteral("weekDays"))
            .toArray()
            .at(5)
            .toObject()
            .value(QStringLiteral("working"))
            .toBool();
    };
    EXPECT_FALSE(Saturday(""));
    EXPECT_TRUE(Saturday("--workdays mon,tue,wed,thu,fri,sat"));
}

TEST_F(ConvertCli, ErrorsWriteNothing) {
    WriteFile(Dir + "bad.csv", "ID,Name,Start\r\n1,A,2027-13-01\r\n");
    WriteFile(Dir + "plan.csv", "Name,Notes\r\nA,x\r\n");
    WriteFile(Dir + "keep.xml", "keep");
    struct TCase {
        std::string Args;
        int Status;
        // Empty means that only the status is compared, not the wording.
        std::string Err;
    };
    const TCase Cases[] = {
        {"convert '" + Dir + "bad.csv' -o '" + Dir + "keep.xml'", 1,
         Dir + "bad.csv: CSV: line 2, column 3: Start '2027-13-01' is not a date and time YYYY-MM-DD HH:MM\n"},
        {"convert '" + Dir + "plan.csv' -o '" + Dir + "out.txt'", 1,
         "\"" + Dir + "out.txt\": the name must end in .xmlprj (project), .xml (MSPDI) or .csv\n"},
        {"convert '" + Dir + "missing.xml' -o '" + Dir + "keep.xml'", 1, ""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Args);
        TRun R = Kwgantt(C.Args);
        EXPECT_EQ(R.Status, C.Status);
        if (!C.Err.empty()) {
            EXPECT_EQ(R.Err, C.Err);
        }
        // Checked after every case: a failed convert must leave an existing target untouched, not
        // truncated.
        EXPECT_EQ(ReadFile(Dir + "keep.xml"), "keep");
        EXPECT_FALSE(std::ifstream(Dir + "out.txt").good());
    }
    TRun Usage = Kwgantt("convert '" + Dir + "plan.csv'");
    // A missing -o is a usage error with status 2, unlike status 1 for a conversion that fails.
    EXPECT_EQ(Usage.Status, 2);
    // Warnings go to stderr and the command succeeds.
    TRun W = Kwgantt("convert '" + Dir + "plan.csv' -o '" + Dir + "plan.xmlprj'");
    EXPECT_EQ(W.Status, 0);
    EXPECT_EQ(W.Err, "kwgantt: warning: CSV: the column 'Notes' is not imported\n");
}

} // namespace
