// Reading CSV task lists: columns by header name, the defaults, the link texts and the errors.
#include "FormatsFixture.h"

using namespace formatstest;

namespace {

// Load opens the text into the fixture's own session, so a test can still inspect the session
// after a load that threw. Repeated loads in one test reuse both the session and the file name.
class CsvRead : public ::testing::Test {
protected:
    TGtWarnings Load(const std::string& Text) { return OpenAnyFile(S, Files.Write("plan.csv", Text)).Warnings; }
    TTempFiles Files;
    TGtProjectSession S; // the workbench's week: Monday to Friday, 07:00-11:00 and 13:00-17:00
};

// Late has to wait for task 2, which ends on Tuesday at 11:00. Two working hours of lag lead to
// 15:00, and the default 8 hours then take 2 on Tuesday and 6 on Wednesday, ending at 15:00. Sum
// gets 4 hours on Monday and 8 on Tuesday, so 12.
TEST_F(CsvRead, ColumnsInAnyOrderWithAByteOrderMarkAndTheDefaults) {
    // No ID column: rows are numbered. Start falls back to the earliest start, Hours to the
    // hours up to Finish, else 8. A quoted name spans two lines; a parent may come later.
    TGtWarnings W = Load("\xEF\xBB\xBFPredecessors, name ,Start,Hours,Finish,Parent,Notes,Milestone,Complete\n"
                         "2FS+2h; 3 ss,Late,,,,,x,0,50%\n"
                         ",\"Two\nlines\",2027-03-02 07:00,4,,3,,,\n"
                         ",Sum,2027-03-01 13:00,,2027-03-02 17:00,,,,\n"
                         "1FF,Gate,2027-03-09,,,,,1,\n");
    // One warning in total also shows that the byte order mark did not become part of the first
    // column's name and that the blanks around "name" were ignored.
    EXPECT_EQ(W, TGtWarnings{"CSV: the column 'Notes' is not imported"});
    // 13:00 is the working moment of 11:00 on this week, and Late follows its links.
    EXPECT_EQ(Snapshot(S.Model()),
              "1 'Late' parent -1 [2027-03-02 15:00:00 - 2027-03-03 15:00:00 8h] 50%\n"
              "3 'Sum' parent -1 [2027-03-01 11:00:00 - 2027-03-02 17:00:00 12h] 0%\n"
              "2 'Two\nlines' parent 3 [2027-03-02 07:00:00 - 2027-03-02 11:00:00 4h] 0%\n"
              "4 'Gate' parent -1 [2027-03-09 07:00:00 - 2027-03-09 07:00:00 0h] milestone 0%\n"
              "link 2 -> 1 kind 2 lag 2\n"
              "link 3 -> 1 kind 0 lag 0\n"
              "link 1 -> 4 kind 3 lag 0\n");
}

TEST_F(CsvRead, ABadRowNamesItsLineAndColumnAndNothingIsImported) {
    // A task that exists before the loads, so that a failed import which cleared or replaced the
    // model is noticed.
    TGtTask* Old = S.Model()->AddTask();
    const std::string Header = "ID,Name,Parent,Start,Finish,Hours,Complete,Milestone,Predecessors\r\n";
    const std::string Good = "1,A,,2027-03-01 07:00,,8,0,0,\r\n";
    struct TCase {
        std::string Text;
        const char* Message;
    };
    // Most messages give the line and the column, both counted from 1: Start is the fourth name in
    // the header, so its error says column 4. The two cycle cases leave out Good, because their
    // own rows start with ID 1.
    const TCase Cases[] = {
        {"", "CSV: line 1: there is no header row"},
        {"ID,Title\r\n1,x\r\n", "CSV: line 1: the header has no Name column"},
        {"Name,name\r\n", "CSV: line 1, column 2: the column name appears twice"},
        {Header + Good + "2,B,,2027-02-30 07:00,,,,,\r\n", "CSV: line 3, column 4: Start '2027-02-30 07:00' is not a date"},
        {Header + Good + "2,B,,,,-1,,,\r\n", "CSV: line 3, column 6: Hours '-1' is not a number of working hours"},
        {Header + Good + "2,B,,,,,101,,\r\n", "CSV: line 3, column 7: Complete '101' is not a completion from 0 to 100"},
        {Header + Good + "2,B,,,,,,2,\r\n", "CSV: line 3, column 8: Milestone '2' is not 0 or 1"},
        {Header + Good + "x,B,,,,,,,\r\n", "CSV: line 3, column 1: ID 'x' is not an ID"},
        {Header + Good + "1,B,,,,,,,\r\n", "CSV: line 3, column 1: the ID 1 is given twice"},
        {Header + Good + "2,B,7,,,,,,\r\n", "CSV: line 3, column 3: no task has the parent ID 7"},
        {Header + "1,A,2,,,,,,\r\n2,B,1,,,,,,\r\n", "CSV: line 2, column 3: the parents form a cycle"},
        {Header + Good + "2,B,,,,,,,1XX\r\n", "CSV: line 3, column 9: '1XX' is not a predecessor such as 3FS or 5SS+2h"},
        {Header + Good + "2,B,,,,,,,9FS\r\n", "CSV: line 3, column 9: no task has the predecessor ID 9"},
        {Header + "1,A,,,,,,,2\r\n2,B,,,,,,,1\r\n", "CSV: the links form a cycle through task"},
        {Header + Good + "2,\"B,,,,,,,\r\n", "CSV: line 3, column 2: a quoted field is not closed"},
        {Header + Good + "2,\"B\"x,,,,,,,\r\n", "CSV: line 3, column 2: text after the closing quote of a field"},
        {Header + Good + "2,B\"x,,,,,,,\r\n", "CSV: line 3, column 2: a quote inside a field that is not quoted"},
        {Header + Good + "2,B,,,,,,,,extra\r\n", "CSV: line 3, column 10: the row has 10 fields, the header 9"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        // Remains in place when Load does not throw, so the comparison below fails and shows
        // "loaded".
        std::string Message = "loaded";
        try {
            Load(C.Text);
        } catch (const EGtFormatError& E) {
            Message = E.what();
        }
        // Compares just the beginning, since some messages go on with details that the table
        // omits, such as the task in a link cycle. The full text is printed on a mismatch.
        EXPECT_EQ(Message.substr(0, std::string(C.Message).size()), C.Message) << Message;
        EXPECT_EQ(S.Model()->Count(), 1);
        // Compares the pointer, so a new task with equal contents would not pass. The cases share
        // one session, so anything left by one case also shows in the next.
        EXPECT_EQ(S.Model()->First(), Old);
    }
}

} // namespace
