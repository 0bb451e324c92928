// The project calendar in the file: written only when it is not the workbench's, read before
// the tasks wherever it stands, refused whole when it is faulty.
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "AdapterFixture.h"

using namespace adaptertest;

namespace {

TDateTime Day(int Y, int M, int D) { return At(Y, M, D); }

// Four days a week, 08:00-12:00 and 12:30-16:30, a holiday and a shorter special day.
TGtCalendarData FourDayWeek() {
    TGtCalendarData C = TGtCalendarData::Workbench();
    for (int d = 0; d < 7; ++d)
        C.WeekDays[static_cast<size_t>(d)] = {d < 4, d < 4 ? TGtWorkSections{{480, 720}, {750, 990}}
                                                           : TGtWorkSections{{480, 720}, {780, 1020}}};
    C.Holidays = {{Day(2027, 3, 2), "Founders & <friends>"}};
    C.SpecialDays = {{Day(2027, 3, 5), {{540, 660}}}};
    return C;
}

const std::string kCalendarXml = MorningsCalendarXml();

// An 8-hour task from Monday 1 March 2027 8:00: on the file's calendar (mornings of Monday to
// Wednesday, Tuesday a holiday) it ends on Wednesday at noon.
const std::string kTask = TaskXml(1, "t", -1, "2027-03-01 08:00:00", 8);

} // namespace

TEST(CalendarFile, RoundTripsWithTheElementAfterTheView) {
    TGtProjectSession S;
    TGtTask* T = S.Model()->AddTask();
    T->Durations()->First()->SetStartAndHours(16, At(2027, 3, 1, 8));
    S.Model()->ApplyCalendar(FourDayWeek());
    // Monday and Wednesday; the finish's time of day is a whole hour.
    EXPECT_EQ(kwg::DateTimeToISO(T->FinishTime()), "2027-03-03T16:00:00.000");

    const std::string First = SaveText(S);
    const auto View = First.find("        </View>\r\n"), Calendar = First.find("        <Calendar>\r\n");
    ASSERT_NE(Calendar, std::string::npos);
    EXPECT_LT(View, Calendar);
    EXPECT_NE(First.find("                <WeekDay>\r\n"
                         "                        <Day>1</Day>\r\n"
                         "                        <Working>1</Working>\r\n"
                         "                        <Section>\r\n"
                         "                                <From>08:00</From>\r\n"
                         "                                <To>12:00</To>\r\n"
                         "                        </Section>\r\n"),
              std::string::npos);
    EXPECT_NE(First.find("                <WeekDay>\r\n"
                         "                        <Day>5</Day>\r\n"
                         "                        <Working>0</Working>\r\n"
                         "                </WeekDay>\r\n"),
              std::string::npos);
    EXPECT_NE(First.find("<Name>Founders &amp; &lt;friends&gt;</Name>"), std::string::npos);

    TGtProjectSession Copy;
    LoadText(Copy, First);
    EXPECT_EQ(GetCalendarData(*Copy.Calendar()), GetCalendarData(*S.Calendar()));
    EXPECT_EQ(Snapshot(Copy), Snapshot(S));
    EXPECT_EQ(SaveText(Copy), First);
}

// Files of the workbench's calendar carry no element and come back byte for byte.
TEST(CalendarFile, TheWorkbenchCalendarIsNotWritten) {
    std::ifstream In(std::string(KWG_EXAMPLES_DIR) + "/demo.xmlprj", std::ios::binary);
    const std::string Original((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    TGtProjectSession S;
    LoadText(S, Original);
    EXPECT_EQ(SaveText(S), Original);
    EXPECT_EQ(Original.find("<Calendar>"), std::string::npos);
}

TEST(CalendarFile, ReadBeforeTheTasksWhereverItStands) {
    for (bool Before : {true, false}) {
        SCOPED_TRACE(Before);
        std::string Doc = ProjectDoc(kTask, "", Before ? "" : kCalendarXml);
        if (Before)
            Doc.insert(Doc.find("<Tasks>"), kCalendarXml);
        TGtProjectSession S;
        LoadText(S, Doc);
        EXPECT_EQ(kwg::DateTimeToISO(S.Model()->Tasks(0)->FinishTime()), "2027-03-03T12:00:00.000");
    }
}

TEST(CalendarFile, AFileWithoutOneBringsBackTheBaseCalendar) {
    TGtProjectSession S;
    LoadText(S, ProjectDoc(kTask, "", kCalendarXml));
    LoadText(S, ProjectDoc(kTask));
    EXPECT_EQ(GetCalendarData(*S.Calendar()), CalendarDataOf(TGtCalendarSetup{}));
    EXPECT_EQ(kwg::DateTimeToISO(S.Model()->Tasks(0)->FinishTime()), "2027-03-02T08:00:00.000");
}

// A project read without calendar options is on the workbench's calendar, in the command line
// as in the window, down to the hours a rest day would get if it were made a working day.
TEST(CalendarFile, TheDefaultSetupIsTheWorkbenchsCalendar) {
    EXPECT_EQ(CalendarDataOf(TGtCalendarSetup{}), TGtCalendarData::Workbench());
    TGtProjectSession S;
    EXPECT_EQ(GetCalendarData(*S.Calendar()), TGtCalendarData::Workbench());
}

// A new session sets its calendar up without a notification per bound: the outcome is the
// calendar the public ApplyCalendarSetup makes, down to the default work time's counts.
TEST(CalendarFile, ASessionsCalendarIsTheOneApplyCalendarSetupMakes) {
    std::vector<TGtCalendarSetup> Setups(4);
    Setups[1].Sections = {{6.0 / 24, 9.0 / 24}, {9.5 / 24, 12.25 / 24}, {13.0 / 24, 18.5 / 24}};
    Setups[2].WorkDays = {true, true, true, false, false, false, false};
    Setups[2].Sections = {{8.0 / 24, 12.0 / 24}};
    Setups[3].WorkDays[5] = true;
    for (std::size_t i = 0; i < Setups.size(); ++i) {
        TGtProjectSession S(Setups[i]);
        TGtCalendar Expected;
        ApplyCalendarSetup(&Expected, Setups[i]);
        EXPECT_EQ(GetCalendarData(*S.Calendar()), GetCalendarData(Expected)) << i;
        const TGtWorkTime* Got = S.Calendar()->DefaultWorkTime();
        const TGtWorkTime* Want = Expected.DefaultWorkTime();
        EXPECT_EQ(std::vector<TTime>({Got->From1(), Got->To1(), Got->From2(), Got->To2(), Got->From3(), Got->To3()}),
                  std::vector<TTime>({Want->From1(), Want->To1(), Want->From2(), Want->To2(), Want->From3(), Want->To3()}))
            << i;
        for (std::uint8_t Bits = 0; Bits < 16; Bits += 2)
            EXPECT_EQ(Got->GetSectionMinutes(TGtTimeSections::FromBits(Bits)),
                      Want->GetSectionMinutes(TGtTimeSections::FromBits(Bits)))
                << i << " " << int(Bits);
    }
}

TEST(CalendarFile, FaultyCalendarsAreClearLoadErrors) {
    auto Swap = [](const std::string& From, const std::string& To) {
        std::string C = kCalendarXml;
        C.replace(C.find(From), From.size(), To);
        return C;
    };
    const struct {
        std::string Calendar;
        const char* Message;
    } Cases[] = {
        {Swap("<To>12:00</To>", "<To>07:00</To>"), "Monday: section 08:00-07:00 ends before it starts."},
        {Swap("<Section><From>08:00</From><To>12:00</To></Section></WeekDay><WeekDay><Day>2</Day>",
              "<Section><From>08:00</From><To>12:00</To></Section><Section><From>11:00</From><To>13:00</To>"
              "</Section></WeekDay><WeekDay><Day>2</Day>"),
         "Monday: section 11:00-13:00 overlaps or precedes the section before it."},
        {Swap("2027-03-02", "2027-02-30"), "Holiday: '2027-02-30' is not a date (YYYY-MM-DD)."},
        {Swap("<Day>3</Day>", "<Day>4</Day>"), "WeekDay '4': the seven weekdays go in order, 1 (Monday) to 7 (Sunday)."},
        {Swap("<WeekDay><Day>7</Day><Working>0</Working></WeekDay>", ""),
         "the calendar needs all seven weekdays, 1 (Monday) to 7 (Sunday)."},
        {Swap("<From>08:00</From>", "<From>8 am</From>"),
         "Monday: section From '8 am' is not a time of day (HH:MM)."},
        {Swap("<Working>1</Working>", "<Working>yes</Working>"), "Monday: Working must be 1 or 0, not 'yes'."},
        {"<Calendar><WeekDay><Day>1</Day><Working>0</Working></WeekDay><WeekDay><Day>2</Day><Working>0</Working>"
         "</WeekDay><WeekDay><Day>3</Day><Working>0</Working></WeekDay><WeekDay><Day>4</Day><Working>0</Working>"
         "</WeekDay><WeekDay><Day>5</Day><Working>0</Working></WeekDay><WeekDay><Day>6</Day><Working>0</Working>"
         "</WeekDay><WeekDay><Day>7</Day><Working>0</Working></WeekDay></Calendar>",
         "The week has no working time: make at least one weekday a working day."},
        {Swap("<Holiday>", "<SpecialDay><Date>2027-03-06</Date></SpecialDay><Holiday>"),
         "Special day 2027-03-06: no working time (add a section)."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Message);
        TGtProjectSession S;
        const TGtCalendarData Before = GetCalendarData(*S.Calendar());
        try {
            LoadText(S, ProjectDoc(kTask, "", C.Calendar));
            ADD_FAILURE() << "loaded";
        } catch (const EAdapter& E) {
            EXPECT_EQ(std::string(E.what()), std::string("Error calendar in project file: ") + C.Message);
        }
        EXPECT_EQ(GetCalendarData(*S.Calendar()), Before); // never half read
    }
}

// Elements a later version may add are skipped.
TEST(CalendarFile, UnknownChildrenAreSkipped) {
    std::string C = kCalendarXml;
    C.insert(C.find("<Holiday>"), "<Season><Name>x</Name></Season>");
    TGtProjectSession S;
    LoadText(S, ProjectDoc(kTask, "", C));
    EXPECT_EQ(GetCalendarData(*S.Calendar()).Holidays.size(), 1u);
}

// The command line's week replaces the file's; its dates stay.
TEST(CalendarFile, AGivenWeekReplacesTheFilesWeek) {
    TGtCalendarSetup Setup;
    Setup.WorkDays = {true, true, true, true, true, true, false};
    Setup.ReplacesFileWeek = true;
    TGtProjectSession S(Setup);
    LoadText(S, ProjectDoc(kTask, "", kCalendarXml));
    const TGtCalendarData C = GetCalendarData(*S.Calendar());
    EXPECT_TRUE(C.WeekDays[5].Working);
    ASSERT_EQ(C.Holidays.size(), 1u);
    // Monday from 8:00 gives 7 hours on the given week, Tuesday is the file's holiday.
    EXPECT_EQ(kwg::DateTimeToISO(S.Model()->Tasks(0)->FinishTime()), "2027-03-03T08:00:00.000");
}

// The calendar is judged as it is used: a fault in the file's week, which the given week
// replaces, does not stop the load; a fault in the file's dates still does.
TEST(CalendarFile, AGivenWeekIsJudgedInPlaceOfTheFilesWeek) {
    TGtCalendarSetup Setup;
    Setup.ReplacesFileWeek = true;
    std::string BadWeek = kCalendarXml;
    BadWeek.replace(BadWeek.find("<To>12:00</To>"), 14, "<To>07:00</To>");
    TGtProjectSession S(Setup);
    LoadText(S, ProjectDoc(kTask, "", BadWeek));
    EXPECT_EQ(GetCalendarData(*S.Calendar()).WeekDays, CalendarDataOf(Setup).WeekDays);

    std::string BadDate = kCalendarXml;
    BadDate.insert(BadDate.find("<Holiday>"), "<SpecialDay><Date>2027-03-06</Date></SpecialDay>");
    TGtProjectSession T(Setup);
    try {
        LoadText(T, ProjectDoc(kTask, "", BadDate));
        ADD_FAILURE() << "loaded";
    } catch (const EAdapter& E) {
        EXPECT_STREQ(E.what(), "Error calendar in project file: Special day 2027-03-06: no working time (add a section).");
    }
}
