// Reading hand-written MSPDI documents: one fixture per mapping rule, then the errors.
#include "FormatsFixture.h"

using namespace formatstest;

namespace {

// The start of the working day in StandardCalendar, used as the default start in these tests.
const char* const D1 = "2027-03-01T08:00:00"; // a Monday

// Each test gets a new session, and several loads within a test go into that same session. Load
// returns the warnings and lets errors through, while Fails turns an error into its text.
class MspdiRead : public ::testing::Test {
protected:
    TGtWarnings Load(const std::string& Doc) {
        return OpenAnyFile(S, Files.Write("plan.xml", Doc)).Warnings;
    }
    // Returns "loaded" if nothing was thrown, so a document that is wrongly accepted shows up as a
    // text mismatch.
    std::string Fails(const std::string& Doc) {
        try {
            Load(Doc);
        } catch (const std::exception& E) {
            return E.what();
        }
        return "loaded";
    }
    // The ID here is the UID of the document, not its ID element, because the reader uses the UID
    // as the model's task ID.
    TGtTask* Task(int ID) { return S.Model()->FindTaskByID(ID); }
    // Ends each warning with a line break, so an empty result means that there were none.
    std::string Joined(const TGtWarnings& W) {
        std::string J;
        for (const auto& L : W)
            J += L + "\n";
        return J;
    }

    TTempFiles Files;
    TGtProjectSession S;
};

// UID and ID differ on purpose here. The task with UID 14 stands first in the document, but its ID
// 5 puts it last in the model, where it is known as 14. Outline level 2 places 11 and 13 under 10,
// the nearest earlier row of level 1. The null row 12 and the summary row 0 from MspdiDoc do not
// appear.
TEST_F(MspdiRead, TasksInIdOrderFormTheOutlineTreeWithoutProjectSummaryAndNullRows) {
    // Rows stand out of ID order in the document; names use UTF-8, a character reference
    // and CDATA.
    const std::string Doc = MspdiDoc(
        MspdiTask(14, 5, 1, "Top", "2027-03-03T08:00:00", "2027-03-03T17:00:00", "PT8H0M0S") +
        MspdiTask(10, 1, 1, "Phase \xC3\x9C \xE2\x9C\x93", D1, "2027-03-02T17:00:00", "PT16H0M0S",
                  "<Summary>1</Summary>") +
        MspdiTask(11, 2, 2, "Design &amp; build", D1, "2027-03-01T17:00:00", "PT8H0M0S") +
        "<Task><UID>12</UID><ID>3</ID><IsNull>1</IsNull></Task>" +
        MspdiTask(13, 4, 2, "<![CDATA[Caf]]>&#xE9; &lt;x&gt;", "2027-03-02T08:00:00", "2027-03-02T17:00:00", "PT8H0M0S"),
        "", "");
    EXPECT_EQ(Joined(Load(Doc)), "");
    // The character reference &#xE9; arrives as the two UTF-8 bytes C3 A9, and the CDATA text
    // joins the text after it into one name.
    EXPECT_EQ(Snapshot(S.Model()),
              "10 'Phase \xC3\x9C \xE2\x9C\x93' parent -1 [2027-03-01 08:00:00 - 2027-03-02 17:00:00 16h] 0%\n"
              "11 'Design & build' parent 10 [2027-03-01 08:00:00 - 2027-03-01 17:00:00 8h] 0%\n"
              "13 'Caf\xC3\xA9 <x>' parent 10 [2027-03-02 08:00:00 - 2027-03-02 17:00:00 8h] 0%\n"
              "14 'Top' parent -1 [2027-03-03 08:00:00 - 2027-03-03 17:00:00 8h] 0%\n");
    EXPECT_EQ(S.Adapter()->Project()->ProjectName(), "Fixture");
}

// Type is the number in the document: 0 finish to finish, 1 finish to start, 2 start to finish, 3
// start to start. Each successor stands exactly at the earliest moment its link allows, so a lag
// counted too long would move it. For finish to start, Monday 17:00 plus 2 working hours is
// Tuesday 10:00, and 8 hours of work from there end on Wednesday at 10:00.
TEST_F(MspdiRead, EachLinkKindKeepsItsLagAndMovesNoTaskTheFileAlreadySatisfies) {
    struct TCase {
        int Type;
        TGtTaskDependency Kind;
        const char *Start, *Finish, *Duration;
    };
    // Predecessor: Monday 08:00-17:00; every lag is 2 working hours.
    const TCase Cases[] = {
        {1, ndFS, "2027-03-02T10:00:00", "2027-03-03T10:00:00", "PT8H0M0S"},
        {3, ndSS, "2027-03-01T10:00:00", "2027-03-02T10:00:00", "PT8H0M0S"},
        {0, ndFF, "2027-03-01T10:00:00", "2027-03-02T10:00:00", "PT8H0M0S"},
        {2, ndSF, "2027-03-01T08:00:00", "2027-03-01T10:00:00", "PT2H0M0S"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Type);
        // 1200 tenths of a minute are the 2 hours expected from Interval below.
        Load(MspdiDoc(MspdiTask(1, 1, 1, "A", D1, "2027-03-01T17:00:00", "PT8H0M0S") +
                      MspdiTask(2, 2, 1, "B", C.Start, C.Finish, C.Duration, MspdiLink(1, C.Type, 1200))));
        // A load replaces the project of the previous round, so the first link belongs to the
        // current case.
        TGtRelationShip* L = S.Model()->Relationships()->Items(0);
        EXPECT_EQ(L->DependType(), C.Kind);
        EXPECT_EQ(L->Interval(), 2);
        // Compared as ISO text, so a mismatch prints readable dates instead of numbers.
        EXPECT_EQ(Iso(Task(2)->StartTime()), Iso(kwg::StrToDateTime(C.Start)));
        EXPECT_EQ(Iso(Task(2)->FinishTime()), Iso(kwg::StrToDateTime(C.Finish)));
    }
}

// A period without work splits a task only if working time lies inside it. For task 2 it runs from
// Monday 17:00 to Thursday 08:00 and covers Tuesday and Wednesday, so two segments result. For
// task 3 just the night lies between the rows, so the work stays one segment of 16 hours.
TEST_F(MspdiRead, MilestoneAndSplitTask) {
    Load(MspdiDoc(MspdiTask(1, 1, 1, "Done", "2027-03-03T08:00:00", "2027-03-03T08:00:00", "PT0H0M0S",
                            "<Milestone>1</Milestone>") +
                      MspdiTask(2, 2, 1, "Split", D1, "2027-03-04T17:00:00", "PT16H0M0S") +
                      MspdiTask(3, 3, 1, "Daily rows", D1, "2027-03-02T17:00:00", "PT16H0M0S"),
                  "",
                  // The split as the planners write it: work, a period without work, work.
                  "<Assignment><UID>1</UID><TaskUID>2</TaskUID><ResourceUID>-65535</ResourceUID>"
                  "<TimephasedData><Type>1</Type><UID>1</UID><Start>2027-03-01T08:00:00</Start>"
                  "<Finish>2027-03-01T17:00:00</Finish><Unit>2</Unit><Value>PT8H0M0S</Value></TimephasedData>"
                  "<TimephasedData><Type>1</Type><UID>1</UID><Start>2027-03-01T17:00:00</Start>"
                  "<Finish>2027-03-04T08:00:00</Finish><Unit>2</Unit><Value>PT0H0M0S</Value></TimephasedData>"
                  "<TimephasedData><Type>1</Type><UID>1</UID><Start>2027-03-04T08:00:00</Start>"
                  "<Finish>2027-03-04T17:00:00</Finish><Unit>2</Unit><Value>PT8H0M0S</Value></TimephasedData>"
                  "</Assignment>"
                  // Work by the day without a gap is one segment.
                  "<Assignment><UID>2</UID><TaskUID>3</TaskUID><ResourceUID>4</ResourceUID>"
                  "<TimephasedData><Type>1</Type><UID>2</UID><Start>2027-03-01T08:00:00</Start>"
                  "<Finish>2027-03-01T17:00:00</Finish><Unit>2</Unit><Value>PT8H0M0S</Value></TimephasedData>"
                  "<TimephasedData><Type>1</Type><UID>2</UID><Start>2027-03-02T08:00:00</Start>"
                  "<Finish>2027-03-02T17:00:00</Finish><Unit>2</Unit><Value>PT8H0M0S</Value></TimephasedData>"
                  "</Assignment>"));
    EXPECT_EQ(Snapshot(S.Model()),
              "1 'Done' parent -1 [2027-03-03 08:00:00 - 2027-03-03 08:00:00 0h] milestone 0%\n"
              "2 'Split' parent -1 [2027-03-01 08:00:00 - 2027-03-01 17:00:00 8h] "
              "[2027-03-04 08:00:00 - 2027-03-04 17:00:00 8h] 0%\n"
              "3 'Daily rows' parent -1 [2027-03-01 08:00:00 - 2027-03-02 17:00:00 16h] 0%\n");
}

// A working day has 4 + 5 = 9 hours here, so dates computed with the session's default week or
// with StandardCalendar would not match the expected ones.
TEST_F(MspdiRead, TheProjectCalendarWithItsExceptionsDrivesTheDates) {
    // Monday to Thursday, 08:00-12:00 and 13:00-18:00; a holiday and a working Saturday.
    std::string Days;
    for (int Type = 1; Type <= 7; ++Type) {
        // DayType 2 to 5 is Monday to Thursday. The afternoon is written before the morning below,
        // and the calendar snapshot expects the sections in order of time.
        const bool Working = Type >= 2 && Type <= 5;
        Days += "<WeekDay><DayType>" + std::to_string(Type) + "</DayType><DayWorking>" + (Working ? "1" : "0") +
                "</DayWorking>" +
                (Working ? "<WorkingTimes><WorkingTime><FromTime>13:00:00</FromTime><ToTime>18:00:00</ToTime>"
                           "</WorkingTime><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime>"
                           "</WorkingTime></WorkingTimes>"
                         : "") +
                "</WeekDay>";
    }
    // Calendar 3 stands first, so the reader has to choose by the project's CalendarUID, which is
    // 1, and not by position.
    const std::string Calendars =
        "<Calendar><UID>3</UID><Name>Other</Name><IsBaseCalendar>1</IsBaseCalendar></Calendar>"
        "<Calendar><UID>1</UID><Name>Four days</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>" +
        Days +
        "</WeekDays><Exceptions>"
        "<Exception><EnteredByOccurrences>0</EnteredByOccurrences><TimePeriod><FromDate>2027-03-10T00:00:00</FromDate>"
        "<ToDate>2027-03-10T23:59:00</ToDate></TimePeriod><Occurrences>1</Occurrences><Name>Founders</Name>"
        "<Type>1</Type><DayWorking>0</DayWorking></Exception>"
        "<Exception><TimePeriod><FromDate>2027-03-06T00:00:00</FromDate><ToDate>2027-03-06T23:59:00</ToDate>"
        "</TimePeriod><Name>Saturday shift</Name><Type>1</Type><DayWorking>1</DayWorking><WorkingTimes>"
        "<WorkingTime><FromTime>09:00:00</FromTime><ToTime>13:00:00</ToTime></WorkingTime></WorkingTimes>"
        "</Exception></Exceptions></Calendar>";
    // 18 working hours from Monday 08:00 end on Tuesday 18:00; Friday does not work, the
    // Saturday does (4 hours), the holiday does not. A start at 13:00 is the same working
    // moment as 12:00, where the model puts it.
    Load(MspdiDoc(MspdiTask(1, 1, 1, "Two days", D1, "2027-03-02T18:00:00", "PT18H0M0S") +
                      MspdiTask(2, 2, 1, "Over the weekend", "2027-03-04T13:00:00", "2027-03-08T12:00:00", "PT13H0M0S") +
                      MspdiTask(3, 3, 1, "Over the holiday", "2027-03-09T08:00:00", "2027-03-11T18:00:00", "PT18H0M0S"),
                  Calendars));
    // Saturday stays a rest day in the weekly pattern, and its shift appears as a special day with
    // its own hours.
    EXPECT_EQ(CalendarSnapshot(S.Calendar()), "1 work 08:00-12:00 13:00-18:00\n2 work 08:00-12:00 13:00-18:00\n"
                                              "3 work 08:00-12:00 13:00-18:00\n4 work 08:00-12:00 13:00-18:00\n"
                                              "5 rest\n6 rest\n7 rest\nholiday 2027-03-10 Founders\nspecial 2027-03-06 09:00-13:00\n");
    // Over the weekend: 5 hours on Thursday afternoon, 4 on Saturday and 4 on Monday morning make
    // 13. Over the holiday: 9 hours on Tuesday, none on Wednesday and 9 on Thursday make 18.
    EXPECT_EQ(Snapshot(S.Model()), "1 'Two days' parent -1 [2027-03-01 08:00:00 - 2027-03-02 18:00:00 18h] 0%\n"
                                   "2 'Over the weekend' parent -1 [2027-03-04 12:00:00 - 2027-03-08 12:00:00 13h] 0%\n"
                                   "3 'Over the holiday' parent -1 [2027-03-09 08:00:00 - 2027-03-11 18:00:00 18h] 0%\n");
}

// The model takes at most three sections a day, so a longer list in the file is accepted only if
// joining periods that touch brings it down to that number.
TEST_F(MspdiRead, CalendarWorkingTimesBeyondThreeAreMergedWhereTheyTouchOrRefused) {
    // Times holds four digits per period, the start hour and the end hour: "0809" is 08:00 to
    // 09:00. An empty text gives a Monday that is marked as working but has no times.
    auto Doc = [](const std::string& Times) {
        std::string Days = "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes>";
        for (std::size_t i = 0; i + 1 < Times.size(); i += 4)
            Days += "<WorkingTime><FromTime>" + Times.substr(i, 2) + ":00:00</FromTime><ToTime>" + Times.substr(i + 2, 2) +
                    ":00:00</ToTime></WorkingTime>";
        Days += "</WorkingTimes></WeekDay>";
        // The other six days rest, so the messages can concern Monday alone.
        for (int Type : {1, 3, 4, 5, 6, 7})
            Days += "<WeekDay><DayType>" + std::to_string(Type) + "</DayType><DayWorking>0</DayWorking></WeekDay>";
        return MspdiDoc(MspdiTask(1, 1, 1, "A", D1, "2027-03-01T10:00:00", "PT1H0M0S"),
                        "<Calendar><UID>1</UID><Name>Odd</Name><WeekDays>" + Days + "</WeekDays></Calendar>");
    };
    // Four periods: 08-09 and 09-11 touch and become 08-11, while 13-15 and 15-17 become 13-17.
    Load(Doc("0809091113151517"));
    // 31 characters are the whole first line with its line break, so an additional section on
    // Monday would fail the comparison.
    EXPECT_EQ(CalendarSnapshot(S.Calendar()).substr(0, 31), "1 work 08:00-11:00 13:00-17:00\n");
    struct TCase {
        const char *Times, *Message;
    };
    // The first text has four periods with a gap after each, so nothing can be joined. The second
    // has two, of which 10-12 lies inside 08-12.
    const TCase Bad[] = {
        {"0809101112131516", "calendar 'Odd', Monday: more than three working times a day that do not touch"},
        {"08121012", "calendar 'Odd', Monday: working times overlap"},
        {"1208", "calendar 'Odd', Monday: a working time ends before it starts"},
        {"", "calendar 'Odd': Monday: no working time (add a section)."},
    };
    // The whole message is compared here, not just its beginning.
    for (const TCase& C : Bad)
        EXPECT_EQ(Fails(Doc(C.Times)), std::string("MSPDI: ") + C.Message);
}

// The finish decides when the duration is in elapsed time or disagrees with it. PT24H in format 6
// ends on Tuesday at 08:00, which leaves the 8 working hours of Monday. PT4H with a finish on
// Tuesday at 17:00 becomes 8 + 8 = 16 hours.
TEST_F(MspdiRead, DurationsAreWorkingHoursOrTheHoursBetweenStartAndFinish) {
    struct TCase {
        const char *Duration, *Finish;
        int Format, Hours;
        bool Warned;
    };
    // 8 hours 36 minutes are 8.6 hours and become 9, the one case that warns; a duration that
    // disagrees with the finish is replaced without a warning.
    const TCase Cases[] = {
        {"PT8H0M0S", "2027-03-01T17:00:00", 7, 8, false},
        {"PT24H0M0S", "2027-03-02T08:00:00", 6, 8, false},  // elapsed hours: from the finish
        {"PT4H0M0S", "2027-03-02T17:00:00", 7, 16, false},  // disagrees with the finish
        {"PT8H36M0S", "2027-03-02T08:36:00", 5, 9, true},   // a fraction: rounded
        {"PT10H0M0S", "2027-03-02T10:00:00", 53, 10, false}, // a finish at the end of the day
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Duration);
        // The format travels in the Extra argument, so it follows Duration in the task element.
        TGtWarnings W = Load(MspdiDoc(MspdiTask(1, 1, 1, "A", D1, C.Finish, C.Duration,
                                                "<DurationFormat>" + std::to_string(C.Format) + "</DurationFormat>")));
        EXPECT_EQ(Task(1)->TotalHours(), C.Hours);
        EXPECT_EQ(W.size(), C.Warned ? 1u : 0u) << Joined(W);
    }
}

// The model holds a lag as a whole number of working hours and has no leads, so a fraction is
// rounded and a negative lag becomes 0, each with a warning. 900 tenths of a minute are 1.5 hours
// and become 2.
TEST_F(MspdiRead, LagsBecomeWholeWorkingHours) {
    struct TCase {
        long LinkLag;
        int Format, Interval;
        const char* Warning;
    };
    // 14400 tenths of a minute are 24 hours. From Monday 17:00 they reach Tuesday 17:00, and that
    // span holds 8 working hours. In format 19 the number is a percentage in tenths, so 500 is 50
    // percent and gives 4 hours.
    const TCase Cases[] = {
        {1200, 7, 2, ""},
        {-1200, 7, 0, "link from task 1 to task 2: a lead of 2 hours becomes no lag\n"},
        {900, 5, 2, "link from task 1 to task 2: a lag of 1.5 working hours rounded to 2\n"},
        {14400, 6, 8, ""}, // 24 elapsed hours from Monday 17:00
        {500, 19, 4, ""},  // 50 percent of the predecessor's 8 hours
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.LinkLag);
        // B starts two weeks after A ends, so none of these lags can move it and the dates play no
        // part in the result.
        TGtWarnings W = Load(MspdiDoc(MspdiTask(1, 1, 1, "A", D1, "2027-03-01T17:00:00", "PT8H0M0S") +
                                      MspdiTask(2, 2, 1, "B", "2027-03-15T08:00:00", "2027-03-15T17:00:00", "PT8H0M0S",
                                                MspdiLink(1, 1, C.LinkLag, C.Format))));
        EXPECT_EQ(S.Model()->Relationships()->Items(0)->Interval(), C.Interval);
        EXPECT_EQ(Joined(W), C.Warning);
    }
}

// Child has level 2 and so lies under Sum, which makes the link from 1 a link between a task and
// its own summary. UID 0 is in the document, but that row does not become a task, so it is
// reported like the absent 99.
TEST_F(MspdiRead, LinksTheModelRefusesOrToMissingTasksAreSkippedWithAWarning) {
    TGtWarnings W = Load(MspdiDoc(MspdiTask(1, 1, 1, "Sum", D1, "2027-03-01T17:00:00", "PT8H0M0S") +
                                  MspdiTask(2, 2, 2, "Child", D1, "2027-03-01T17:00:00", "PT8H0M0S",
                                            MspdiLink(1, 1) + MspdiLink(99, 1) + MspdiLink(0, 1))));
    EXPECT_EQ(S.Model()->Relationships()->Count(), 0);
    // The links without a task are reported first, although the refused link stands before them in
    // the document: the model can refuse a link only once its two tasks are known.
    EXPECT_EQ(Joined(W), "task 2 'Child': its link from task UID 99 names no task and is skipped\n"
                         "task 2 'Child': its link from task UID 0 names no task and is skipped\n"
                         "link from task 1 to task 2 skipped: it links a task and its summary task\n");
}

// A load either succeeds as a whole or changes nothing. The task and the calendar text recorded
// here are compared again after each refused document.
TEST_F(MspdiRead, BadDocumentsAreRefusedAndLeaveTheSessionAsItWas) {
    TGtTask* Old = S.Model()->AddTask();
    Old->SetText("kept");
    const std::string Calendar = CalendarSnapshot(S.Calendar());
    const std::string A = MspdiTask(1, 1, 1, "A", D1, "2027-03-01T17:00:00", "PT8H0M0S");
    struct TCase {
        std::string Doc;
        const char* Message;
    };
    // Cutting the text at 300 characters leaves elements open. The task without a UID is number 2
    // because the summary row from MspdiDoc is number 1. A + A repeats the same valid task, so the
    // repeated UID is its one fault.
    const TCase Cases[] = {
        {MspdiDoc(A).substr(0, 300), "MSPDI: the document is not well-formed XML"},
        {"<Plan xmlns=\"http://schemas.microsoft.com/project\"/>", "MSPDI: the root element is not Project in the namespace"},
        {MspdiDoc("<Task><ID>1</ID><Name>x</Name></Task>"), "MSPDI: task number 2: it has no UID"},
        {MspdiDoc(A + A), "MSPDI: task UID 1 appears twice"},
        {MspdiDoc(MspdiTask(-3, 1, 1, "A", D1, "2027-03-01T17:00:00", "PT8H0M0S")),
         "MSPDI: task UID -3: a UID is never negative"},
        {MspdiDoc(MspdiTask(1, 1, 1, "A", "2027-02-30T08:00:00", "2027-03-01T17:00:00", "PT8H0M0S")),
         "MSPDI: task UID 1: Start '2027-02-30T08:00:00' is not a valid date"},
        {MspdiDoc(MspdiTask(1, 1, 1, "A", D1, "2027-03-01T17:00:00", "PT8H0M0S", MspdiLink(2, 1)) +
                  MspdiTask(2, 2, 1, "B", D1, "2027-03-01T17:00:00", "PT8H0M0S", MspdiLink(1, 1))),
         "MSPDI: the links form a cycle through task"},
        {MspdiDoc(MspdiTask(1, 1, 1, "A", D1, "2027-03-01T17:00:00", "8 hours")),
         "MSPDI: task UID 1: Duration '8 hours' is not a duration"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        const std::string Message = Fails(C.Doc);
        // Compares the beginning of the message, since the text for a link cycle continues with
        // the task.
        EXPECT_EQ(Message.substr(0, std::string(C.Message).size()), C.Message) << Message;
        EXPECT_EQ(S.Model()->Count(), 1);
        // The same pointer shows that the old task was kept and not rebuilt.
        EXPECT_EQ(S.Model()->First(), Old);
        // Most of these documents carry a valid calendar and fail on a task or link, so a calendar
        // applied before the tasks were checked would show here.
        EXPECT_EQ(CalendarSnapshot(S.Calendar()), Calendar);
    }
}

// Covers the duration parser on its own, without a document or a session.
TEST(MspdiDuration, TextsOfDurations) {
    struct TCase {
        const char* Text;
        bool Ok;
        double Hours;
    };
    // A day counts as 24 hours, not as a working day, so P1DT2H is 26. A text is refused if it has
    // no part after PT, lacks the leading P, uses an unknown unit or counts months, which have no
    // fixed number of hours.
    const TCase Cases[] = {{"PT8H30M0S", true, 8.5}, {"PT0H0M0S", true, 0},  {"P1DT2H", true, 26},
                           {"-PT2H", true, -2},      {"PT1.5H", true, 1.5},  {"PT", false, 0},
                           {"P1M", false, 0},        {"8H", false, 0},       {"PT8X", false, 0}};
    for (const TCase& C : Cases) {
        double H = -1;
        EXPECT_EQ(ParseXmlDuration(C.Text, H), C.Ok) << C.Text;
        // The hours have a meaning only after a successful parse, so refused texts are checked by
        // the return value alone.
        if (C.Ok) {
            EXPECT_DOUBLE_EQ(H, C.Hours) << C.Text;
        }
    }
}

} // namespace
