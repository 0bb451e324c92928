// The time header, the non-working shading and the date lines, read from painted pixels.
#include "ChartFixture.h"

namespace {

constexpr TColor HeaderBack = 0xC8D0D4;

class HeaderTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        Chart->Timeline()->SetBackground(HeaderBack);
        Chart->Timeline()->SetLineColor(clGray);
    }
    // The text labels drawn in a cell, as the count of pixels that are neither background nor
    // grid.
    int InkIn(const TRect& R) const {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += At(x, y) != Rgb(HeaderBack) && At(x, y) != Rgb(clGray);
        return n;
    }
};

} // namespace

TEST_F(HeaderTest, TwoRowsWithGridLinesAndCellSeparators) {
    Paint();
    const int h = HeaderHeight;
    for (int x : {3, 100, 500}) {
        EXPECT_EQ(At(x, 0), Rgb(clGray)) << x;
        EXPECT_EQ(At(x, h), Rgb(clGray)) << x;
    }
    // The middle line shows where no upper label's opaque cell covers it.
    EXPECT_EQ(At(500, h / 2), Rgb(clGray));
    // A day's cell ends at its last millisecond, which lies on the next day's left edge: the
    // separator runs from the label's top to the header's bottom, not into the upper row.
    EXPECT_EQ(X(Jan(2) - kwg::OneMillisecond), 28);
    EXPECT_EQ(At(28, h - 3), Rgb(clGray));
    EXPECT_EQ(At(28, h / 2 + 1), Rgb(clGray));
    EXPECT_NE(At(28, h / 2 - 3), Rgb(clGray));
    // Below the header the chart background begins.
    EXPECT_EQ(At(200, h + 1), Rgb(Back));
    // Labels: the first day's number sits in the lower half, the date in the upper half.
    EXPECT_GT(InkIn({1, h / 2 + 1, 27, h}), 0);
    EXPECT_GT(InkIn({1, 1, 200, h / 2}), 0);
}

TEST_F(HeaderTest, HeaderHeightFollowsTheSetting) {
    Chart->Timeline()->SetHeight(50);
    Paint();
    EXPECT_EQ(At(300, 50), Rgb(clGray));
    EXPECT_EQ(At(300, 25), Rgb(clGray));
    EXPECT_EQ(At(300, 49), Rgb(HeaderBack));
    EXPECT_EQ(At(300, 51), Rgb(Back));
    EXPECT_EQ(Chart->GetChartRect().Top, 50);
}

TEST_F(HeaderTest, RestDaysAreShadedBelowTheHeaderOnlyWhenVisible) {
    constexpr TColor shade = 0xE0E0E0;
    Chart->Timeline()->Timeout()->SetColor(shade);
    Chart->Timeline()->Timeout()->SetVisible(true);
    Paint();
    const int sat = (X(Jan(6)) + X(Jan(7))) / 2, mon = (X(Jan(8)) + X(Jan(9))) / 2;
    EXPECT_EQ(At(sat, HeaderHeight + 1), Rgb(shade));
    EXPECT_EQ(At(sat, 290), Rgb(shade));
    EXPECT_EQ(At(sat, HeaderHeight - 1), Rgb(HeaderBack)); // the header is not shaded
    EXPECT_EQ(At(mon, 200), Rgb(Back));
    Chart->Timeline()->Timeout()->SetVisible(false);
    Paint();
    EXPECT_EQ(At(sat, 200), Rgb(Back));
    // Without a calendar nothing is shaded.
    Chart->Timeline()->Timeout()->SetVisible(true);
    Chart->SetDefaultCalendar(nullptr);
    Paint();
    EXPECT_EQ(At(sat, 200), Rgb(Back));
}

TEST_F(HeaderTest, ShadingByZoomLevel) {
    constexpr TColor shade = 0xE0E0E0;
    Chart->Timeline()->Timeout()->SetColor(shade);
    Chart->Timeline()->Timeout()->SetVisible(true);
    Chart->Timeline()->SetStartDate(Jan(2)); // a Tuesday, from midnight
    // Hour cells: 3:00 is rest time, 9:00 working time.
    Chart->ChangeViewZoom(vzDayHour);
    Paint();
    const int at3 = X(Jan(2, 3)) + 14, at9 = X(Jan(2, 9)) + 14;
    EXPECT_EQ(At(at3, 200), Rgb(shade));
    EXPECT_EQ(At(at9, 200), Rgb(Back));
    // Two-hour cells are never shaded.
    Chart->ChangeViewZoom(vzDayTwoHour);
    Paint();
    EXPECT_EQ(CountColour({0, HeaderHeight + 1, 800, 300}, Rgb(shade)), 0);
}

TEST_F(HeaderTest, LabelsByZoomLevelFillTheirCells) {
    // Every zoom level paints some label ink into the first lower cell and the upper row, and
    // the header loops stop at the chart's width.
    for (int z = vzDayHour; z <= vzHalfYear; ++z) {
        Chart->ChangeViewZoom(static_cast<TGtViewZoomType>(z));
        Chart->Timeline()->SetUnitWidth(40);
        Chart->Timeline()->UpdateScale();
        Paint();
        EXPECT_GT(InkIn({0, HeaderHeight / 2 + 1, 800, HeaderHeight}), 0) << z;
        EXPECT_GT(InkIn({0, 1, 800, HeaderHeight / 2}), 0) << z;
    }
}

TEST_F(HeaderTest, TodayLineIsADottedColumnAtTheClock) {
    Chart->Timeline()->TodayLine()->SetVisible(true);
    NowValue = Jan(3, 12);
    Paint();
    const int x = X(NowValue);
    EXPECT_EQ(x, 2 * 28 + 14);
    const int red = CountColour({x, HeaderHeight, x + 1, 300}, Rgb(clRed));
    EXPECT_GT(red, 100);
    EXPECT_LT(red, 300 - HeaderHeight); // dotted: gaps between the dots
    EXPECT_EQ(CountColour({x - 1, HeaderHeight, x, 300}, Rgb(clRed)), 0);
    EXPECT_EQ(CountColour({x, 0, x + 1, HeaderHeight}, Rgb(clRed)), 0);
}

TEST_F(HeaderTest, ProjectDateLinesNeedAVisibleFlagAndTasks) {
    Chart->Options()->ProjectDateLine()->SetColor(clBlue);
    Chart->Options()->ProjectDateLine()->SetVisible(true);
    Paint(); // empty model: nothing
    EXPECT_EQ(CountColour({0, 0, 800, 300}, Rgb(clBlue)), 0);
    Task(Jan(2, 8), 8);
    Task(Jan(4, 8), 16);
    Chart->Options()->SetTaskDefaultColor(clRed);
    Paint();
    EXPECT_DOUBLE_EQ(Chart->ProjectStartDate(), Jan(2, 8));
    EXPECT_DOUBLE_EQ(Chart->ProjectFinishDate(), Jan(5, 17));
    const int xs = X(Jan(2, 8)), xf = X(Jan(5, 17));
    EXPECT_GT(CountColour({xs, 150, xs + 1, 300}, Rgb(clBlue)), 40);
    EXPECT_GT(CountColour({xf, 150, xf + 1, 300}, Rgb(clBlue)), 40);
    // The labels: the start's ends left of its line, the finish's begins at its line.
    EXPECT_GT(CountColour({xs - 80, HeaderHeight + 3, xs - 1, HeaderHeight + 20}, Rgb(clBlue)), 0);
    EXPECT_GT(CountColour({xf + 1, HeaderHeight + 3, xf + 80, HeaderHeight + 20}, Rgb(clBlue)), 0);
}

TEST_F(HeaderTest, FarOffStartDatesPaintWithoutFailing) {
    for (TDateTime start : {kwg::EncodeDate(1, 1, 2), kwg::EncodeDate(9999, 12, 31)}) {
        for (TGtViewZoomType z : {vzDayHour, vzYearMonth, vzHalfYear}) {
            Chart->ChangeViewZoom(z);
            Chart->Timeline()->SetStartDate(start);
            Chart->Timeline()->UpdateScale();
            Task(Jan(2, 8), 8);
            EXPECT_NO_THROW(Paint()) << start << " " << int(z);
            EXPECT_EQ(At(5, 0), Rgb(clGray));
        }
    }
}
