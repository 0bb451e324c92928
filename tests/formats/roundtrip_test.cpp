// Projects written as MSPDI or CSV and read back, and what the written files look like.
#include <cstdlib>

#include "FormatsFixture.h"

using namespace formatstest;

namespace {

// A project with a tree, a split task, a milestone, every link kind with and without a lag,
// completion, awkward names and a calendar of four long days with a holiday and a special day.
TGtCalendarData ProjectCalendar() {
    // All seven week days are overwritten below, while the holiday and the special day are added
    // to whatever Workbench() already lists.
    TGtCalendarData C = TGtCalendarData::Workbench();
    // Days 0 to 3 are Monday to Thursday with 4 + 5 = 9 working hours; the others are marked as
    // not working. The CSV row of Phase confirms the count from 1 March 8:00 to 9 March 12:00: 36
    // hours, 4 on the special Saturday, 9 on Monday and 4 on Tuesday make 53.
    for (int d = 0; d < 7; ++d)
        C.WeekDays[static_cast<std::size_t>(d)] = {d < 4, {{8 * 60, 12 * 60}, {13 * 60, 18 * 60}}};
    C.Holidays.push_back({At(2027, 3, 10), "Founders"});
    C.SpecialDays.push_back({At(2027, 3, 6), {{9 * 60, 13 * 60}}});
    return C;
}

// Task IDs follow the order of the add calls, and the tests rely on them: Phase 1, A 2, Split 3,
// Deep 4, Sub 5, Done 6. A task added in between shifts the IDs in the expected CSV text.
void BuildProject(TGtProjectSession& S) {
    // Set before the tasks, so that their hours run over nine-hour days: 9 hours from 8:00 end at
    // 18:00, across the midday break.
    SetCalendarData(*S.Calendar(), ProjectCalendar());

    TGtCustomModel* M = S.Model();
    TGtTask* Phase = M->AddTask();
    // CSV has to double the quotes, XML has to escape the angle brackets and the ampersand, and
    // the last character takes three bytes in UTF-8.
    Phase->SetText("Phase \"one\", <all> & more \xE2\x9C\x93");
    Phase->Durations()->First()->SetStartAndHours(1, At(2027, 3, 1, 8));
    TGtTask* A = M->AddChildTask(Phase);
    A->SetText("A");
    A->Durations()->First()->SetStartAndHours(9, At(2027, 3, 1, 8));
    A->SetCompleteRate(40);
    TGtTask* Split = M->AddChildTask(Phase);
    Split->SetText("Split");
    Split->Durations()->First()->SetStartAndHours(9, At(2027, 3, 2, 8));
    Split->Durations()->Add()->SetStartAndHours(4, At(2027, 3, 8, 8));
    // Deep uses up ID 4 before it goes, so the written IDs have a gap.
    TGtTask* Deep = M->AddChildTask(Split);
    (void)Deep;
    M->DeleteTask(Deep); // a task whose only child went keeps its segments
    TGtTask* Sub = M->AddChildTask(A);
    Sub->SetText("Line\nbreak");
    Sub->Durations()->First()->SetStartAndHours(3, At(2027, 3, 1, 9));
    TGtTask* Done = M->AddTask();
    Done->SetText("Done");
    Done->Durations()->First()->SetStartAndHours(0, At(2027, 3, 11, 8));
    Done->SetMilestone(true);
    bool Joined = false;
    M->JoinRelationship(Sub, Split, Joined, ndSS)->SetInterval(2);
    M->JoinRelationship(Split, Done, Joined, ndFS);
    M->JoinRelationship(A, Done, Joined, ndFF)->SetInterval(1);
    M->JoinRelationship(Sub, Done, Joined, ndSF)->SetInterval(3);
    S.Adapter()->Project()->SetProjectName("Round trip");
    S.Adapter()->Project()->SetCompany("Q & A");
}

class RoundTrip : public ::testing::Test {
protected:
    RoundTrip() { BuildProject(S); }
    TTempFiles Files;
    TGtProjectSession S;
};

// Back is not given the project calendar, so equal calendars mean that the file carried it.
TEST_F(RoundTrip, MspdiKeepsTasksTreeSegmentsLinksAndCalendar) {
    const std::string File = Files.Path("plan.xml");
    TGtWarnings W;
    SaveAnyFile(S, File, W);
    EXPECT_TRUE(W.empty());
    TGtProjectSession Back;
    OpenAnyFile(Back, File);
    EXPECT_EQ(Snapshot(Back.Model()), Snapshot(S.Model()));
    EXPECT_EQ(CalendarSnapshot(Back.Calendar()), CalendarSnapshot(S.Calendar()));
    EXPECT_EQ(Back.Adapter()->Project()->ProjectName(), "Round trip");
    EXPECT_EQ(Back.Adapter()->Project()->Company(), "Q & A");
#ifdef KWG_XMLLINT
    EXPECT_EQ(std::system((std::string("'") + KWG_XMLLINT + "' --noout '" + File + "'").c_str()), 0);
#endif
}

// 36 and 40 hours end at the same moment, so a reader that worked out the hours of W's first part
// from start and finish could not tell which was meant.
TEST(MspdiSplits, ApartOverAWeekendAndAWholeWeekOfHoursComeBackAsWritten) {
    // On the workbench's week: two parts with only the weekend between them, and a part
    // of 40 hours from a Friday, which ends where 36 hours end (a whole week of hours ends on
    // the day before its start's weekday).
    TGtProjectSession S;
    TGtTask* T = S.Model()->AddTask();
    T->Durations()->First()->SetStartAndHours(4, At(2027, 2, 26, 13));
    T->Durations()->Add()->SetStartAndHours(4, At(2027, 3, 1, 7));
    TGtTask* W = S.Model()->AddTask();
    W->Durations()->First()->SetStartAndHours(40, At(2027, 2, 26, 11));
    W->Durations()->Add()->SetStartAndHours(5, At(2027, 3, 15, 7));
    // Had the model merged the two parts already, both snapshots would agree and the split would
    // go untested.
    ASSERT_EQ(T->Durations()->Count(), 2);
    TTempFiles Files;
    const std::string File = Files.Path("splits.xml");
    TGtWarnings Warnings;
    SaveAnyFile(S, File, Warnings);
    TGtProjectSession Back;
    OpenAnyFile(Back, File);
    EXPECT_EQ(Snapshot(Back.Model()), Snapshot(S.Model()));
}

TEST_F(RoundTrip, MspdiTaskElementsStandInTheSchemasOrder) {
    const std::string File = Files.Path("order.xml");
    TGtWarnings W;
    SaveAnyFile(S, File, W);
    const std::string Text = ReadFileBytes(File);
    // The search starts after the first UID of 0, so the element that opened before that UID is
    // passed over.
    const std::size_t Task = Text.find("<Task>", Text.find("<UID>0</UID>") + 1);
    const std::size_t End = Text.find("</Task>", Task);
    // Each search resumes at the previous hit, so an element out of order is found in a later task
    // or not at all, and either position fails the test against End. At hides the date helper of
    // that name here.
    std::size_t At = Task;
    for (const char* E : {"<UID>", "<ID>", "<Name>", "<OutlineNumber>", "<OutlineLevel>", "<Start>", "<Finish>",
                          "<Duration>", "<Milestone>", "<Summary>", "<PercentComplete>"}) {
        const std::size_t Next = Text.find(E, At);
        EXPECT_LT(Next, End) << E;
        At = Next;
    }
    // These searches start at the top of the file, so a tag's first appearance counts.
    std::size_t Last = 0;
    for (const char* E : {"<SaveVersion>", "<Name>", "<StartDate>", "<FinishDate>", "<CalendarUID>", "<Calendars>",
                          "<Tasks>", "<Assignments>"}) {
        const std::size_t Next = Text.find(E);
        EXPECT_GT(Next, Last) << E;
        Last = Next;
    }
}

// Rows follow the tree, not the IDs: Sub (5) comes straight after its parent A (2) and before
// Split (3). Rows end in CRLF, while the break in Sub's name stays a bare LF inside quotes.
TEST_F(RoundTrip, CsvKeepsEverythingButSegmentsAndSaysSo) {
    const std::string File = Files.Path("plan.csv");
    TGtWarnings W;
    SaveAnyFile(S, File, W);
    ASSERT_EQ(W.size(), 1u);
    EXPECT_EQ(W[0], "CSV keeps no segments: 1 split task keeps only its first start and total hours");
    EXPECT_EQ(ReadFileBytes(File),
              "ID,Name,Parent,Start,Finish,Hours,Complete,Milestone,Predecessors\r\n"
              "1,\"Phase \"\"one\"\", <all> & more \xE2\x9C\x93\",,2027-03-01 08:00,2027-03-09 12:00,53,0,0,\r\n"
              "2,A,1,2027-03-01 08:00,2027-03-01 18:00,9,40,0,\r\n"
              "5,\"Line\nbreak\",2,2027-03-01 09:00,2027-03-01 12:00,3,0,0,\r\n"
              "3,Split,1,2027-03-02 08:00,2027-03-08 12:00,13,0,0,5SS+2h\r\n"
              "6,Done,,2027-03-11 08:00,2027-03-11 08:00,0,0,1,3FS; 2FF+1h; 5SF+3h\r\n");
    TGtProjectSession Back;
    SetCalendarData(*Back.Calendar(), ProjectCalendar()); // CSV carries no calendar
    OpenAnyFile(Back, File);
    // Only the split task differs: its hours run on from its first start.
    std::string Expected = Snapshot(S.Model());
    const std::string Split = "[2027-03-02 08:00:00 - 2027-03-02 18:00:00 9h] [2027-03-08 08:00:00 - 2027-03-08 12:00:00 4h]";
    ASSERT_NE(Expected.find(Split), std::string::npos);
    // 13 hours from Tuesday 2 March 8:00 take 9 on that day and 4 on Wednesday. The start and the
    // hours place the task, not the Finish of 8 March in the file.
    Expected.replace(Expected.find(Split), Split.size(), "[2027-03-02 08:00:00 - 2027-03-03 12:00:00 13h]");
    EXPECT_EQ(Snapshot(Back.Model()), Expected);
}

} // namespace

namespace {

// A baseline travels as the file's baseline number 0; other numbers are left out.
TEST(MspdiBaseline, WrittenAsNumberZeroAndReadBack) {
    TTempFiles Files;
    TGtProjectSession S;
    BuildProject(S);
    S.Model()->SetBaselines();
    TGtTask* A = S.Model()->FindTaskByID(2);
    // The plan has to differ from the baseline, or a reader that filled the baseline from the
    // task's own values would pass.
    A->Durations()->First()->SetStartAndHours(12, At(2027, 3, 2, 8)); // slipped since
    const std::string File = Files.Path("base.xml");
    TGtWarnings W;
    SaveAnyFile(S, File, W);
    const std::string Text = ReadFileBytes(File);
    const std::size_t Base = Text.find("<Baseline>");
    ASSERT_NE(Base, std::string::npos);
    EXPECT_NE(Text.rfind("<PercentComplete>", Base), std::string::npos) << "after the task's own values";
    EXPECT_NE(Text.find("<Number>0</Number>", Base), std::string::npos);
    TGtProjectSession Back;
    OpenAnyFile(Back, File);
    const TGtBaseline* B = Back.Model()->FindTaskByID(2)->Baseline();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(*B, *S.Model()->FindTaskByID(2)->Baseline());
    EXPECT_EQ(Iso(B->Start), "2027-03-01T08:00:00.000");
    EXPECT_EQ(B->Hours, 9);
}

// Number 1 stands first in the file, so taking the first baseline found would give February and 4
// hours. The task's own start, 2 March, differs from both baselines.
TEST(MspdiBaseline, OnlyNumberZeroIsTaken) {
    TTempFiles Files;
    const std::string Base =
        "<Baseline><Number>1</Number><Start>2027-02-01T08:00:00</Start><Finish>2027-02-01T12:00:00</Finish>"
        "<Duration>PT4H0M0S</Duration></Baseline>"
        "<Baseline><Number>0</Number><Start>2027-03-01T08:00:00</Start><Finish>2027-03-01T17:00:00</Finish>"
        "<Duration>PT8H0M0S</Duration></Baseline>";
    const std::string File = Files.Write(
        "one.xml", MspdiDoc(MspdiTask(1, 1, 1, "t", "2027-03-02T08:00:00", "2027-03-02T17:00:00", "PT8H0M0S", Base)));
    TGtProjectSession S;
    OpenAnyFile(S, File);
    const TGtBaseline* B = S.Model()->FindTaskByID(1)->Baseline();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(Iso(B->Start), "2027-03-01T08:00:00.000");
    EXPECT_EQ(B->Hours, 8);
    // A baseline 0 that finishes a day before it starts makes opening the file fail.
    const std::string Bad = Files.Write(
        "bad.xml", MspdiDoc(MspdiTask(1, 1, 1, "t", "2027-03-02T08:00:00", "2027-03-02T17:00:00", "PT8H0M0S",
                                      "<Baseline><Number>0</Number><Start>2027-03-02T08:00:00</Start>"
                                      "<Finish>2027-03-01T08:00:00</Finish></Baseline>")));
    TGtProjectSession Other;
    EXPECT_THROW(OpenAnyFile(Other, Bad), std::exception);
}

} // namespace
