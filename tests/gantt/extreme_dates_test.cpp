// Charts at the ends of the calendar (year 1 and the last hour of 9999) paint at every zoom
// level: no unit, label or line may be computed past the last representable date.
#include "ChartFixture.h"

namespace {

struct TCalendarEnd {
    const char* Name;
    TDateTime Start;   // the timeline's start, on a whole hour
    TDateTime TaskDay; // the day the tasks lie on
};

const TCalendarEnd Ends[] = {
    {"year 1", kwg::EncodeDate(1, 1, 1), kwg::EncodeDate(1, 1, 1)},
    {"end of 9999", kwg::EncodeDate(9999, 12, 31) + 23.0 / 24, kwg::EncodeDate(9999, 12, 31)},
    {"day before the end of 9999", kwg::EncodeDate(9999, 12, 30), kwg::EncodeDate(9999, 12, 31)},
};

class ExtremeDatesTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        // Everything that draws a date on: shading, unit boundaries, today, the project dates.
        Chart->Timeline()->SetLineColor(clGray);
        Chart->Timeline()->Timeout()->SetVisible(true);
        Chart->Timeline()->BoundaryLine()->SetVisible(true);
        Chart->Timeline()->TodayLine()->SetVisible(true);
        Chart->Options()->ProjectDateLine()->SetVisible(true);
        TGtDrawTaskContexts all{tsText, tsLineBar, tsDepend};
        Chart->Options()->SetDrawTaskContexts(all);
    }

    // A plain task, a milestone and a summary over a child on that day, linked.
    void TasksOn(TDateTime Day) {
        TGtTask* plain = Model.AddTask();
        plain->Durations()->First()->SetPeriod(Day + 8.0 / 24, Day + 17.0 / 24);
        plain->SetCompleteRate(50);
        TGtTask* milestone = Model.AddTask();
        milestone->Durations()->First()->SetPeriod(Day + 12.0 / 24, Day + 12.0 / 24);
        milestone->SetMilestone(true);
        TGtTask* parent = Model.AddTask();
        TGtTask* child = Model.AddChildTask(parent);
        child->Durations()->First()->SetPeriod(Day + 9.0 / 24, Day + 20.0 / 24);
        parent->Durations()->First()->SetPeriod(Day + 9.0 / 24, Day + 20.0 / 24);
        Model.Relationships()->Add(plain, child, ndSS);
        Model.Relationships()->Add(child, plain, ndFF);
        Chart->SetSelected(plain);
        Earliest = plain->StartTime();
        Latest = plain->FinishTime();
        for (TGtTask* t : {milestone, parent, child}) {
            Earliest = std::min(Earliest, t->StartTime());
            Latest = std::max(Latest, t->FinishTime());
        }
    }
    TDateTime Earliest = 0;
    TDateTime Latest = 0;
};

} // namespace

TEST_F(ExtremeDatesTest, EveryZoomLevelPaintsAtBothEndsOfTheCalendar) {
    for (const TCalendarEnd& end : Ends) {
        Model.Clear();
        TasksOn(end.TaskDay);
        NowValue = end.TaskDay + 10.0 / 24;
        for (int z = GtMinViewZoom; z <= GtMaxViewZoom; ++z) {
            SCOPED_TRACE(std::string(end.Name) + ", zoom " + std::to_string(z));
            Chart->ChangeViewZoom(static_cast<TGtViewZoomType>(z));
            Chart->Timeline()->SetStartDate(end.Start);
            Chart->Timeline()->UpdateScale();
            EXPECT_NO_THROW(Paint());
            // The header was drawn to its end, and the tasks got their rows.
            EXPECT_EQ(At(5, 0), Rgb(clGray));
            EXPECT_EQ(At(795, 0), Rgb(clGray));
            EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 4);
            EXPECT_DOUBLE_EQ(Chart->ProjectStartDate(), Earliest);
            EXPECT_DOUBLE_EQ(Chart->ProjectFinishDate(), Latest);
        }
    }
}
