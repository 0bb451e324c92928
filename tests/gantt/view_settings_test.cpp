/*
 * Checks the display options, the timeline and the scroll bar, each built on a FakeHost in place
 * of a chart. The host's counters tell which setters report a change, and its Zoom and RightToLeft
 * fields steer what the objects compute. Timeline tests set a zoom, start date and unit width,
 * then convert dates to pixels and back. Refused values are checked twice over: the exception is
 * raised, and the old setting is still there. The last test uses two real chart views, because it
 * is about what a copied timeline still shares with its source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeHost.h"
#include "rtl/DateUtils.h"

using kwg::EncodeDate;
using kwg::EncodeDateTime;

namespace {

// The host is declared first because opt takes its address; members are destroyed in reverse
// order, so it also outlives opt.
struct OptionsFixture : ::testing::Test {
    FakeHost host;
    TGtOptions opt{&host};
};

struct TimelineFixture : ::testing::Test {
    FakeHost host;
    std::unique_ptr<TGtTimeline> tl;
    void SetUp() override { Make(vzMonthDay, 28, EncodeDate(2007, 1, 15)); }
    // Replaces the timeline, so a test can change zoom halfway. The zoom is set on the host before
    // the timeline is built on it, UpdateScale() runs once start and width are known, and the
    // counter is cleared last so that a test counts just its own changes.
    void Make(TGtTimeUnitType zoom, int unitWidth, TDateTime start) {
        host.Zoom = zoom;
        tl = std::make_unique<TGtTimeline>(&host);
        tl->SetStartDate(start);
        tl->SetUnitWidth(unitWidth);
        tl->UpdateScale();
        host.Invalidates = 0;
    }
};

} // namespace

TEST_F(OptionsFixture, DrawingSettingsRepaintOnlyWhenChanged) {
    opt.SetDefaultRowHeight(10); // the default: no repaint
    opt.SetTaskPaintStyle(tsHorizontal);
    opt.SetBackground(0xFFFFFF);
    EXPECT_EQ(host.Repaints, 0);
    opt.SetDefaultRowHeight(25);
    opt.SetLinkColor(clBlue);
    opt.SetTaskPaintStyle(tsGradient);
    EXPECT_EQ(host.Repaints, 3);
    // Gradient colours and the info flag are plain stores.
    opt.SetTaskStartColor(clNavy + 1);
    opt.SetTaskEndColor(clLime);
    opt.SetAutoShowTaskInfo(true);
    EXPECT_EQ(host.Repaints, 3);
    // The owned font and project line repaint whoever changes them.
    opt.TaskFont()->SetHeight(-20);
    opt.ProjectDateLine()->SetVisible(true);
    // The 3 from before, plus one for the font and one for the project line.
    EXPECT_EQ(host.Repaints, 5);
}

TEST_F(OptionsFixture, AssignCopiesAllButContextsParentColourAndAlignment) {
    FakeHost other;
    TGtOptions src(&other);
    src.SetBackground(clRed);
    src.SetDefaultRowHeight(25);
    src.SetTaskBarHeight(8);
    src.SetTaskPaintStyle(tsSolid);
    src.SetTaskTextAlign(taTop);
    src.SetParentTaskColor(clBlue);
    src.SetDrawTaskContexts({tsText});
    src.SetLinkColor(clLime);
    src.ProjectDateLine()->SetColor(clBlue);
    src.ProjectDateLine()->SetVisible(true);
    opt.Assign(&src);
    EXPECT_EQ(opt.Background(), clRed);
    EXPECT_EQ(opt.DefaultRowHeight(), 25);
    EXPECT_EQ(opt.TaskBarHeight(), 8);
    EXPECT_EQ(opt.TaskPaintStyle(), tsSolid);
    EXPECT_EQ(opt.LinkColor(), clLime);
    EXPECT_EQ(opt.ProjectDateLine()->Color(), clBlue);
    EXPECT_TRUE(opt.ProjectDateLine()->Visible());
    // These three keep the values opt had before, although src was given taTop, clBlue and a set
    // of tsText alone.
    EXPECT_EQ(opt.TaskTextAlign(), taRight);
    EXPECT_EQ(opt.ParentTaskColor(), clBlack);
    EXPECT_EQ(opt.DrawTaskContexts(), (TGtDrawTaskContexts{tsLineBar, tsText, tsDepend}));
    // Direct field writes: nothing repainted (the fonts are equal).
    EXPECT_EQ(host.Repaints, 0);

    TGtTimeline tl(&host);
    EXPECT_THROW(opt.Assign(&tl), EAssignError);
}

TEST_F(OptionsFixture, EnumerationsOutOfRangeAreRefusedAndTheOldValueStays) {
    // Neither value is the default, so a refused call that fell back to the default would be
    // noticed below.
    opt.SetTaskPaintStyle(tsCross);
    opt.SetTaskTextAlign(taLeft);
    host.Repaints = 0;
    for (int bad : {-1, 8, 255}) {
        EXPECT_THROW(opt.SetTaskPaintStyle(bad), ERangeError) << bad;
        // A bad number already cast to the enumeration must be refused just like a plain int.
        EXPECT_THROW(opt.SetTaskPaintStyle(static_cast<TGtTaskPaintStyle>(bad)), ERangeError) << bad;
    }
    for (int bad : {-1, 3, 200})
        EXPECT_THROW(opt.SetTaskTextAlign(bad), ERangeError) << bad;
    EXPECT_EQ(opt.TaskPaintStyle(), tsCross);
    EXPECT_EQ(opt.TaskTextAlign(), taLeft);
    EXPECT_EQ(host.Repaints, 0);
    try {
        opt.SetTaskPaintStyle(9);
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Invalid task paint style: 9.");
    }
}

TEST_F(TimelineFixture, DefaultsAndHeaderHeightFollowTheFont) {
    TGtTimeline t(&host);
    EXPECT_EQ(t.Height(), 45);
    EXPECT_EQ(t.UnitWidth(), 27);
    EXPECT_EQ(t.Background(), 13160660);
    EXPECT_EQ(t.Font()->Name(), "Courier New");
    EXPECT_TRUE(t.TodayLine()->Visible());
    EXPECT_EQ(t.TodayLine()->Color(), clRed);
    EXPECT_EQ(t.Timeout()->Color(), 14737632);
    EXPECT_EQ(t.BoundaryLine()->Color(), clGray);
    t.Font()->SetHeight(-12);
    // The height is set away from -12 and back, so that each step is a real change. Two units of
    // font height move the header by four pixels: 23 at 10, 27 at 12.
    t.Font()->SetHeight(-10);
    EXPECT_EQ(t.Height(), 23);
    t.Font()->SetHeight(-12);
    EXPECT_EQ(t.Height(), 27);
    EXPECT_EQ(t.GetHeaderRect(), (TRect{0, 0, 800, 27}));
}

TEST_F(TimelineFixture, StartDateKeepsTheWholeHourAndInvalidates) {
    // Minutes are cut off, not rounded: 10:45 becomes 10:00, where rounding would give 11:00.
    tl->SetStartDate(EncodeDateTime(2007, 1, 1, 10, 45, 0, 0));
    EXPECT_DOUBLE_EQ(tl->StartDate(), EncodeDateTime(2007, 1, 1, 10, 0, 0, 0));
    EXPECT_EQ(host.Invalidates, 1);
    const double scale = tl->HoursPerPixel();
    tl->SetStartDate(EncodeDate(2007, 2, 1)); // a shorter month: the scale stays until rescaled
    EXPECT_DOUBLE_EQ(tl->HoursPerPixel(), scale);
    // Not a number, then too far ahead and too far back. After each, the last good date, 1
    // February, must still be in place.
    for (double bad : {std::nan(""), 1e12, -1e9}) {
        EXPECT_THROW(tl->SetStartDate(bad), EConvertError);
        EXPECT_DOUBLE_EQ(tl->StartDate(), EncodeDate(2007, 2, 1));
    }
}

TEST_F(TimelineFixture, UnitWidthBelowOneIsRefusedAndTheScaleStays) {
    const double scale = tl->HoursPerPixel();
    for (int bad : {0, -1, -1000}) {
        try {
            tl->SetUnitWidth(bad);
            ADD_FAILURE() << bad;
        } catch (const EGtError& e) {
            EXPECT_STREQ(e.what(), "Error unit width.");
        }
    }
    EXPECT_EQ(tl->UnitWidth(), 28);
    EXPECT_DOUBLE_EQ(tl->HoursPerPixel(), scale);
    EXPECT_EQ(host.Invalidates, 0);
    // The caller need not call UpdateScale() here: a new width rescales at once, to 24 hours over
    // 14 pixels, unlike a new start date, which leaves the scale as it was.
    tl->SetUnitWidth(14);
    EXPECT_NEAR(tl->HoursPerPixel(), 24.0 / 14, 1e-6);
    EXPECT_EQ(host.Invalidates, 1);
}

TEST_F(TimelineFixture, DateToXAndBackOnADayScale) {
    const TDateTime s = tl->StartDate();
    EXPECT_EQ(tl->DateToX(s), 0);
    EXPECT_DOUBLE_EQ(tl->XToDate(0), s);
    EXPECT_EQ(tl->DateToX(s + 1), 28);
    EXPECT_EQ(tl->DateToX(s - 1), -28);
    // At 28 pixels a day, 14 pixels are half a day, on either side of the start.
    EXPECT_DOUBLE_EQ(tl->XToDate(14), s + 0.5);
    EXPECT_DOUBLE_EQ(tl->XToDate(-14), s - 0.5);
}

TEST_F(TimelineFixture, HourScaleTruncatesTowardZeroOnBothSides) {
    Make(vzDayHour, 1, EncodeDate(2007, 1, 15));
    const TDateTime s = tl->StartDate();
    // One pixel stands for slightly less than an hour. Five hours then come to a little over 5
    // pixels and truncate to 5; a scale slightly above one hour would give 4.
    EXPECT_LT(tl->HoursPerPixel(), 1.0);
    EXPECT_EQ(tl->DateToX(s - 5.0 / 24), -5);
    // Half an hour before the start gives pixel 0; rounding down would give -1.
    EXPECT_EQ(tl->DateToX(s - 0.5 / 24), 0);
    EXPECT_EQ(tl->DateToX(s + 0.5 / 24), 0);
    EXPECT_EQ(tl->DateToX(s + 5.0 / 24), 5);
}

// One scale unit is UnitWidth pixels at every zoom level, starting on a unit start.
TEST_F(TimelineFixture, OneUnitIsUnitWidthPixelsAtEveryZoom) {
    struct Case {
        TGtTimeUnitType zoom;
        TDateTime start, nextUnit;
    };
    // 1 January 2007 is a Monday. The three-, seven- and ten-day units do not begin on it, so
    // their cases start one or two days earlier.
    const TDateTime jan1 = EncodeDate(2007, 1, 1);
    const Case cases[] = {
        {vzDayHour, jan1, jan1 + 1.0 / 24},        {vzDayTwoHour, jan1, jan1 + 2.0 / 24},
        {vzDayFourHour, jan1, jan1 + 4.0 / 24},    {vzDaySixHour, jan1, jan1 + 6.0 / 24},
        {vzWeekDay, jan1, jan1 + 1},               {vzMonthDay, jan1, jan1 + 1},
        {vzThreeDay, jan1 - 1, jan1 + 2},          {vzSevenDay, jan1 - 1, jan1 + 6},
        {vzYearWeek, jan1, jan1 + 7},              {vzTenDay, jan1 - 2, jan1 + 8},
        {vzYearMonth, jan1, EncodeDate(2007, 2, 1)}, {vzSeasonMonth, jan1, EncodeDate(2007, 2, 1)},
        {vzYearSeason, jan1, EncodeDate(2007, 4, 1)}, {vzHalfYear, jan1, EncodeDate(2007, 7, 1)},
    };
    for (const Case& c : cases) {
        Make(c.zoom, 30, c.start);
        // Confirms that the start date really is a unit start; from the middle of a unit, the next
        // one would be less than 30 pixels away.
        EXPECT_DOUBLE_EQ(tl->Iterator()->UnitStart(), c.start) << TimeUnitName(c.zoom);
        EXPECT_EQ(tl->DateToX(c.nextUnit), 30) << TimeUnitName(c.zoom);
        EXPECT_EQ(tl->XToDate(30), c.nextUnit) << TimeUnitName(c.zoom);
    }
}

TEST_F(TimelineFixture, FarOffDatesDoNotOverflow) {
    // At 100000 pixels an hour a 32-bit pixel count runs out after about 21475 hours, roughly two
    // and a half years, so these dates must be clamped to MaxPixel.
    Make(vzDayHour, 100000, EncodeDate(2007, 1, 15));
    EXPECT_EQ(tl->DateToX(kwg::MaxDateTime), TGtTimeline::MaxPixel);
    EXPECT_EQ(tl->DateToX(kwg::MinDateTime), -TGtTimeline::MaxPixel);
    EXPECT_EQ(tl->DateToX(std::numeric_limits<double>::infinity()), TGtTimeline::MaxPixel);
    // Converting NaN to an integer is undefined in C++, so it needs an answer of its own, the
    // positive limit.
    EXPECT_EQ(tl->DateToX(std::nan("")), TGtTimeline::MaxPixel);
    // The opposite extreme: at one pixel per half year, the largest int would lie about a billion
    // years ahead, so the date is what gets clamped.
    Make(vzHalfYear, 1, EncodeDate(9999, 1, 1));
    EXPECT_LE(tl->XToDate(std::numeric_limits<int>::max()), kwg::MaxDateTime);
    EXPECT_GE(tl->XToDate(std::numeric_limits<int>::min()), kwg::MinDateTime);
    EXPECT_GT(tl->HoursPerPixel(), 0);
}

TEST(ScrollBarSettings, SetParamsChecksTheRangeAndClamps) {
    FakeHost host;
    TGtScrollBar sb(&host, sbVertical);
    sb.SetPageSize(50);
    EXPECT_THROW(sb.SetMax(40), EInvalidOperation); // Max >= Min but below the page
    EXPECT_THROW(sb.SetParams(0, 10, 5), EInvalidOperation);
    try {
        sb.SetMax(40);
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "error min or max value!");
    }
    EXPECT_EQ(sb.Max(), 100);
    sb.SetPosition(500);
    EXPECT_EQ(sb.Position(), 100);
    // The arguments are position, minimum and maximum. A maximum of 60 still holds the page of 50,
    // so the call is accepted and the position of -5 is raised to 0.
    sb.SetParams(-5, 0, 60);
    EXPECT_EQ(sb.Position(), 0);
}

TEST(ScrollBarSettings, ScrollActionsMoveThePositionThroughTheHandler) {
    FakeHost host;
    TGtScrollBar sb(&host, sbHorizontal);
    sb.SetFieldsDirect(10, 10, 3, 100);
    std::vector<std::pair<TScrollCode, int>> seen;
    sb.OnScroll = TGtScrollBarEvent::FromCallable([&](TObject*, TScrollCode code, int& pos) {
        seen.emplace_back(code, pos);
    });
    struct Case {
        TScrollCode code;
        int track;
        int expected;
    };
    // The cases run in sequence, each from the position the last one left: 0 + 3 = 3, 3 + 10 = 13,
    // 13 - 3 = 10, then the tracked 42. At either end a further step stays put.
    const Case cases[] = {{scLineDown, 0, 3},   {scPageDown, 0, 13}, {scLineUp, 0, 10}, {scTrack, 42, 42},
                          {scEndScroll, 0, 42}, {scBottom, 0, 100},  {scPageDown, 0, 100}, {scTop, 0, 0},
                          {scLineUp, 0, 0}};
    for (const Case& c : cases) {
        sb.HandleScrollMessage(c.code, c.track);
        EXPECT_EQ(sb.Position(), c.expected) << int(c.code);
        // The handler is given the position already clamped: a page down at the end reports 100,
        // not 110.
        EXPECT_EQ(seen.back(), std::make_pair(c.code, c.expected));
    }
    // A handler may change the position.
    sb.OnScroll = TGtScrollBarEvent::FromCallable([](TObject*, TScrollCode, int& pos) { pos = 7; });
    sb.HandleScrollMessage(scLineDown, 0);
    EXPECT_EQ(sb.Position(), 7);
    // Right to left: the thumb position counts from the other end.
    host.RightToLeft = true;
    sb.OnScroll = nullptr;
    // With no handler set the position still moves. The tracked 30 is taken from the maximum: 100
    // - 30 = 70.
    sb.HandleScrollMessage(scTrack, 30);
    EXPECT_EQ(sb.Position(), 70);
}

TEST(ScrollBarSettings, AssignCopiesAndIgnoresOtherClasses) {
    FakeHost host;
    TGtScrollBar a(&host, sbHorizontal), b(&host, sbVertical);
    a.SetFieldsDirect(5, 6, 7, 80);
    a.SetPosition(9);
    a.SetVisible(false);
    b.Assign(&a);
    EXPECT_EQ(b.Max(), 80);
    EXPECT_EQ(b.Position(), 9);
    EXPECT_EQ(b.PageSize(), 5);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.Kind(), sbHorizontal);
    TGtOptions opt(&host);
    EXPECT_NO_THROW(opt.Assign(&a)); // a scroll bar leaves an unrelated destination alone
    // All the calls above, on both bars, add up to a single scroll bar notice to the host.
    EXPECT_EQ(host.ScrollBarChanges, 1);
}

#include "chart/GtChartView.h"

// Copying a timeline between two charts copies its settings and start, not its bond: each
// chart's iterator follows its own zoom, and the copy outlives the chart it came from.
TEST(TimelineCopy, EachChartKeepsFollowingItsOwnZoom) {
    TGtChartView Target;
    Target.SetViewZoom(vzDayHour);
    {
        TGtChartView Source;
        Source.SetViewZoom(vzMonthDay);
        Source.Timeline()->SetUnitWidth(30);
        Source.Timeline()->SetStartDate(kwg::EncodeDate(2027, 3, 1));
        Target.SetTimeline(Source.Timeline());
        EXPECT_EQ(Target.Timeline()->Iterator()->GetGranularity(), vzDayHour);
        // The width of 30 comes from the source but the hour unit from the target's own zoom,
        // hence 1/30 of an hour per pixel.
        EXPECT_NEAR(Target.Timeline()->HoursPerPixel(), 1.0 / 30, 1e-6);
        EXPECT_DOUBLE_EQ(Target.StartDate(), kwg::EncodeDate(2027, 3, 1));
        Source.SetViewZoom(vzHalfYear);
        EXPECT_EQ(Target.Timeline()->Iterator()->GetGranularity(), vzDayHour);
    }
    // The source is gone; the target's iterator asks only the target.
    EXPECT_EQ(Target.Timeline()->DateToX(kwg::EncodeDate(2027, 3, 2)), 24 * 30);
}
