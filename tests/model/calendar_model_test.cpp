// Tasks and dependencies scheduled on a calendar with holidays, and a calendar applied to a
// whole model in one operation.
#include "ModelFixture.h"

namespace {

// Schedules tasks around a closed Tuesday, 2 January 2007, and then changes the calendar under
// tasks that already have dates. The fixture puts the holiday into the calendar after the base
// class has bound it to the model, so every test starts with it in force. Expected dates follow
// from counting working hours only, 8 a day on open weekdays.
TGtCalendarData HolidayOnTuesday() {
    TGtCalendarData data = GetCalendarData(TGtCalendar());
    data.Holidays.push_back({Jan(2), "Closed"});
    return data;
}

class CalendarModelTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        SetCalendarData(Calendar, HolidayOnTuesday());
    }
};

} // namespace

// The predecessor works Monday 1 January 8:00-17:00; Tuesday is a holiday.
TEST_F(CalendarModelTest, EachKindOfDependencyWithALagAcrossAHoliday) {
    // The lag counts working hours and skips Tuesday. For ndFS, 8 hours after Monday 17:00 use up
    // Wednesday, so the successor starts on Thursday. For ndSS, 8 hours after Monday 8:00 end at
    // Monday 17:00, and the next working time is Wednesday 8:00. For ndSF, 16 hours after Monday
    // 8:00 put the finish at Wednesday 17:00.
    const struct {
        TGtTaskDependency Kind;
        int Lag;
        TDateTime Start, Finish; // of the successor
    } cases[] = {
        {ndFS, 8, Jan(4, 8), Jan(4, 17)},
        {ndSS, 8, Jan(3, 8), Jan(3, 17)},
        {ndFF, 8, Jan(3, 8), Jan(3, 17)},
        {ndSF, 16, Jan(3, 8), Jan(3, 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        Model.Clear();
        TGtTask* p = Task(Jan(1, 8), 8);
        // Starts before every expected date, so only the link can bring it there.
        TGtTask* s = Task(Jan(-2, 8), 8); // Friday 29 December
        Link(p, s, c.Kind, c.Lag);
        EXPECT_EQ(Stamp(s->StartTime()), Stamp(c.Start));
        EXPECT_EQ(Stamp(s->FinishTime()), Stamp(c.Finish));
    }
}

TEST_F(CalendarModelTest, ASixteenHourTaskSkipsTheHoliday) {
    TGtTask* t = Task(Jan(1, 8), 16);
    EXPECT_EQ(Stamp(t->FinishTime()), Stamp(Jan(3, 17)));
    EXPECT_EQ(t->Durations()->First()->Hours(), 16);
}

TEST_F(CalendarModelTest, ApplyingACalendarReschedulesEveryTaskInOneOperation) {
    TGtTask* a = Task(Jan(3, 8), 8);   // Wednesday
    TGtTask* b = Task(Jan(4, 8), 16);  // Thursday and Friday
    Link(a, b, ndFS, 0);
    TGtCalendarData data = HolidayOnTuesday();
    data.Holidays.push_back({Jan(3), "Inventory"});
    Log.clear();
    const TGtChange change = Model.ApplyCalendar(data);
    EXPECT_TRUE(change.Dates);
    // Two tasks move, but the observers may hear of the whole operation just once.
    EXPECT_EQ(Count("kind4") + Count("kind5"), 1) << ::testing::PrintToString(Log);
    EXPECT_EQ(Stamp(a->StartTime()), Stamp(Jan(4, 8))); // out of the new holiday
    EXPECT_EQ(Stamp(b->StartTime()), Stamp(Jan(5, 8))); // pushed by its predecessor
    // The 16 hours take Friday 5 and, after the weekend, Monday 8 January.
    EXPECT_EQ(Stamp(b->FinishTime()), Stamp(Jan(8, 17)));
    EXPECT_EQ(GetCalendarData(Calendar), data);

    Log.clear();
    Model.ApplyCalendar(data); // the same calendar again
    EXPECT_TRUE(Log.empty());

    TGtCalendarData bad = data;
    // The section's second value is below its first. The refused calendar must leave the current
    // one as it is and notify nobody.
    bad.WeekDays[0].Sections = {{600, 540}};
    EXPECT_THROW(Model.ApplyCalendar(bad), ECalendarError);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(GetCalendarData(Calendar), data);
}

TEST_F(CalendarModelTest, ChangingTheCalendarIsOneUndoStep) {
    TGtUndoStack* undo = Model.EnableUndo();
    TGtTask* a = Task(Jan(3, 8), 8);
    const TGtCalendarData before = GetCalendarData(Calendar);
    TGtCalendarData after = before;
    after.Holidays.push_back({Jan(3), "Inventory"});
    Model.ApplyCalendar(after);
    EXPECT_EQ(undo->UndoName(), "Change Calendar");
    EXPECT_EQ(Stamp(a->StartTime()), Stamp(Jan(4, 8)));
    undo->Undo();
    EXPECT_EQ(GetCalendarData(Calendar), before);
    EXPECT_EQ(Stamp(a->StartTime()), Stamp(Jan(3, 8)));
    EXPECT_EQ(Stamp(a->FinishTime()), Stamp(Jan(3, 17)));
    undo->Redo();
    EXPECT_EQ(GetCalendarData(Calendar), after);
    EXPECT_EQ(Stamp(a->StartTime()), Stamp(Jan(4, 8)));

    // An empty model still records the calendar.
    Model.Clear();
    // With the history emptied, the step found below can only come from the next call. That call
    // is a real change, because the redo left the calendar at the other value.
    undo->Clear();
    Model.ApplyCalendar(before);
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    EXPECT_EQ(GetCalendarData(Calendar), after);
}
