// Task rows and bars read from painted pixels: fills, gradient, completion strips, selection,
// brackets, milestones, texts and the rows of collapsed trees.
#include "ChartFixture.h"

namespace {

class BarsTest : public ChartTest {};

} // namespace

TEST_F(BarsTest, ASolidBarCoversItsDatesAndTheLowerPartOfItsRow) {
    TGtTask* t = Task(Jan(2, 8), 8); // 8:00 .. 17:00 with the lunch hour
    Paint();
    const int l = X(Jan(2, 8)), r = X(Jan(2, 17));
    const int top = RowTop(0);
    EXPECT_EQ(Bar(t), (TRect{l, top + 15, r, top + 23}));
    for (int y = top + 15; y < top + 23; ++y) {
        EXPECT_EQ(At(l, y), Rgb(clBlue)) << y;
        EXPECT_EQ(At(r - 1, y), Rgb(clBlue)) << y;
        EXPECT_NE(At(r, y), Rgb(clBlue)) << y;
        EXPECT_NE(At(l - 1, y), Rgb(clBlue)) << y;
    }
    // Nothing of the bar above it within its row, nor in the header.
    EXPECT_EQ(CountColour({l, 0, r, top + 15}, Rgb(clBlue)), 0);
    EXPECT_EQ(CountColour({l, top + 23, r, 300}, Rgb(clBlue)), 0);
}

TEST_F(BarsTest, RowsFollowTheTreeAndCollapsedParentsHideTheirSubtrees) {
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* b = Task(Jan(3, 8), 8);
    TGtTask* b1 = Task(Jan(3, 8), 4, b);
    TGtTask* b2 = Task(Jan(3, 8), 8, b);
    TGtTask* c = Task(Jan(8, 8), 8);
    Paint();
    TGtPainter* p = Chart->Painter();
    ASSERT_EQ(p->TaskInfoCount(), 5);
    const TGtTask* order[] = {a, b, b1, b2, c};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p->TaskInfos(i)->Task, order[i]);
        EXPECT_EQ(p->TaskInfos(i)->Row, i);
    }
    EXPECT_EQ(p->TaskInfos(5), nullptr);
    EXPECT_EQ(p->TaskInfoOf(b2), p->TaskInfos(3));
    b->SetExpanded(false);
    Paint();
    ASSERT_EQ(p->TaskInfoCount(), 3);
    EXPECT_EQ(p->TaskInfos(2)->Task, c);
    EXPECT_EQ(p->TaskInfoOf(b1), nullptr);
    TRect r;
    p->TaskRowRect(b1, r);
    EXPECT_EQ(r, TRect{});
    // c moved up into row 2: its bar pixels are there.
    EXPECT_EQ(At(X(Jan(8, 9)), RowTop(2) + 18), Rgb(clBlue));
}

TEST_F(BarsTest, ProjectDatesCountScrolledRowsButNotCollapsedChildren) {
    TGtTask* p = Task(Jan(2, 8), 8);
    for (int i = 0; i < 30; ++i)
        Task(Jan(2, 8), 8);
    TGtTask* late = Task(Jan(20, 8), 8); // row 31: far below a 300-pixel chart
    TGtTask* child = Task(Jan(2, 8), 8, p);
    child->Durations()->First()->SetStartAndHours(8, Jan(2, 8));
    Paint();
    EXPECT_DOUBLE_EQ(Chart->ProjectFinishDate(), late->FinishTime());
    EXPECT_LT(Chart->Painter()->VisibleTaskCount(), 33);
    std::vector<TGtTask*> drawn;
    Chart->Painter()->GetVisibleTasks(&drawn);
    EXPECT_EQ(static_cast<int>(drawn.size()), Chart->Painter()->VisibleTaskCount());
    Chart->Painter()->GetVisibleTasks(nullptr);
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 33);
}

TEST_F(BarsTest, GradientRunsFromStartColourAtTheBottomToEndColourAtTheTop) {
    Chart->Options()->SetTaskPaintStyle(tsGradient);
    Chart->Options()->SetTaskStartColor(0x000000);
    Chart->Options()->SetTaskEndColor(0x00FF80); // red 0x80, green 0xFF
    TGtTask* t = Task(Jan(2, 8), 8);
    Paint();
    const TRect b = Bar(t);
    ASSERT_EQ(b.Height(), 8);
    const int x = b.Left + 3;
    EXPECT_EQ(At(x, b.Top), Rgb(0x00FF80));
    // Bottom row: one step of eight from the start colour, truncated per byte.
    EXPECT_EQ(At(x, b.Bottom - 1), Rgb((0xFF * 1 / 8) << 8 | (0x80 * 1 / 8)));
    EXPECT_EQ(At(x, b.Bottom - 4), Rgb((0xFF * 4 / 8) << 8 | (0x80 * 4 / 8)));
}

TEST_F(BarsTest, HatchesLeaveTheBackgroundBetweenTheirLines) {
    TGtTask* t = Task(Jan(2, 8), 40);
    for (int style = tsHorizontal; style <= tsDiagCross; ++style) {
        Chart->Options()->SetTaskPaintStyle(style);
        Paint();
        TRect b = Bar(t);
        b.Bottom -= 1; // the dotted guide line under plain tasks
        const int ink = CountColour(b, Rgb(clBlue));
        const int back = CountColour(b, Rgb(Back));
        EXPECT_GT(ink, 0) << style;
        EXPECT_GT(back, 0) << style;
        EXPECT_EQ(ink + back, b.Width() * b.Height()) << style;
    }
}

TEST_F(BarsTest, CompletionStripsCoverTheCompletedHoursFromTheFirstSegment) {
    TGtTask* t = Task(Jan(2, 8), 8);
    TGtDuration* second = t->Durations()->Add();
    second->SetStartAndHours(8, Jan(4, 8));
    ASSERT_EQ(t->Durations()->Count(), 2);
    struct Case {
        int rate;
        bool firstFull;
        int secondWidthNumerator; // of the second segment's width, in quarters
    };
    for (const Case& c : {Case{50, true, 0}, Case{75, true, 2}, Case{100, true, 4}, Case{25, false, 0}}) {
        t->SetCompleteRate(c.rate);
        Paint();
        const TRect b = Bar(t);
        const int l1 = X(Jan(2, 8)), r1 = X(Jan(2, 17)), l2 = X(Jan(4, 8)), r2 = X(Jan(4, 17));
        const int stripY = b.Top - 1;
        EXPECT_EQ(At(l1, stripY), Rgb(clBlack)) << c.rate;
        EXPECT_EQ(At(l1, b.Top - 2), Rgb(clBlack)) << c.rate;
        EXPECT_EQ(At(l1, b.Top - 3), Rgb(Back)) << c.rate;
        EXPECT_EQ(At(r1 - 1, stripY) == Rgb(clBlack), c.firstFull) << c.rate;
        const int secondBlack = CountColour({l2, stripY, r2, stripY + 1}, Rgb(clBlack));
        EXPECT_EQ(secondBlack, (r2 - l2) * c.secondWidthNumerator / 4) << c.rate;
    }
    // No calendar on the chart: no strips.
    Chart->SetDefaultCalendar(nullptr);
    Paint();
    EXPECT_EQ(CountColour({0, RowTop(0), 800, Bar(t).Top}, Rgb(clBlack)), 0);
}

TEST_F(BarsTest, ASelectedBarIsDrawnOnePixelInsideItsRedFrame) {
    TGtTask* t = Task(Jan(2, 8), 8);
    Chart->SetSelected(t);
    Paint();
    const TRect b = Bar(t);
    EXPECT_EQ(At(b.Left, b.Top + 3), Rgb(clRed));
    EXPECT_EQ(At(b.Right - 1, b.Top + 3), Rgb(clRed));
    EXPECT_EQ(At(b.Left + 3, b.Bottom - 1), Rgb(clRed));
    EXPECT_EQ(At(b.Left + 1, b.Top + 3), Rgb(clBlue));
    EXPECT_EQ(At(b.Right - 2, b.Top + 3), Rgb(clBlue));
}

TEST_F(BarsTest, SummaryBracketAndMilestoneDiamondAreBlack) {
    TGtTask* parent = Task(Jan(2, 8), 8);
    Task(Jan(3, 8), 16, parent);
    TGtTask* ms = Task(Jan(4, 13), 0);
    ms->SetMilestone(true);
    Paint();
    // The parent grew to cover its child; its bar is the bracket.
    const TRect b = Bar(parent);
    EXPECT_EQ(b.Left, X(Jan(2, 8)));
    EXPECT_EQ(b.Right, X(Jan(4, 17)));
    EXPECT_EQ(At(b.Left + 1, b.Top + 1), Rgb(clBlack));
    EXPECT_EQ(At((b.Left + b.Right) / 2, b.Bottom - 5), Rgb(clBlack));
    // Below the bar only the two points reach the bottom.
    EXPECT_EQ(At((b.Left + b.Right) / 2, b.Bottom - 2), Rgb(Back));
    EXPECT_EQ(At(b.Left + 2, b.Bottom - 1), Rgb(clBlack));
    EXPECT_EQ(At(b.Right - 2, b.Bottom - 1), Rgb(clBlack));
    // The diamond is centred on the milestone's date, as wide as the bar is high.
    const int x = X(ms->StartTime());
    const int cy = RowTop(2) + 19;
    EXPECT_EQ(At(x, cy), Rgb(clBlack));
    EXPECT_EQ(At(x - 3, cy), Rgb(clBlack));
    EXPECT_EQ(At(x + 3, cy), Rgb(clBlack));
    EXPECT_NE(At(x - 6, cy), Rgb(clBlack));
    EXPECT_NE(At(x - 3, cy - 3), Rgb(clBlack));
}

namespace {

// Ink of task texts: pixels in the task font's colour (black) outside any bar.
int TextInk(const QImage& img, const TRect& r) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < r.Bottom; ++y)
        for (int x = std::max(0, r.Left); x < r.Right; ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == 0;
    return n;
}

} // namespace

TEST_F(BarsTest, TextAlignmentPlacesTheTextBesideOrAboveTheBar) {
    Chart->Options()->SetDrawTaskContexts({tsLineBar, tsText, tsDepend});
    Chart->Options()->TaskFont()->SetColor(clBlack);
    TGtTask* t = Task(Jan(10, 8), 8);
    t->SetText("Wide text WWW");
    const TRect row{X(Jan(10, 8)), RowTop(0), X(Jan(10, 17)), RowTop(1)};
    const TRect b{row.Left, row.Top + 15, row.Right, row.Top + 23};

    Chart->Options()->SetTaskTextAlign(taLeft);
    Paint();
    EXPECT_GT(TextInk(Img, {row.Left - 200, row.Top, row.Left, row.Bottom}), 0);
    EXPECT_EQ(TextInk(Img, {row.Right, row.Top, row.Right + 200, row.Bottom}), 0);

    Chart->Options()->SetTaskTextAlign(taRight);
    Paint();
    EXPECT_EQ(TextInk(Img, {row.Left - 200, row.Top, row.Left, row.Bottom}), 0);
    EXPECT_GT(TextInk(Img, {row.Right, row.Top, row.Right + 200, row.Bottom}), 0);

    // Above the bar: its bottom edge touches the bar's top edge, nothing inside the bar.
    Chart->Options()->SetTaskTextAlign(taTop);
    Paint();
    EXPECT_EQ(TextInk(Img, {0, b.Top, 800, b.Bottom}), 0);
    EXPECT_GT(TextInk(Img, {0, row.Top, 800, b.Top}), 0);

    // A handler may drop the text, or change it (and so where it is centred).
    Chart->SetOnDrawTask(TGtDrawTaskEvent::FromCallable(
        [&](TObject* sender, TGtTask*, std::string&, TGtDrawTaskContexts& ctx) {
            EXPECT_EQ(sender, Chart->Painter());
            ctx.Exclude(tsText);
        }));
    Paint();
    EXPECT_EQ(TextInk(Img, {0, row.Top, 800, b.Top}), 0);
    EXPECT_EQ(At(b.Left + 2, b.Top + 2), Rgb(clBlue)); // the bar is drawn regardless
    Chart->SetOnDrawTask(TGtDrawTaskEvent::FromCallable(
        [](TObject*, TGtTask*, std::string& text, TGtDrawTaskContexts&) { text.assign(1, 'i'); }));
    Paint();
    const int narrow = TextInk(Img, {0, row.Top, 800, b.Top});
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow, 30);
}

TEST_F(BarsTest, ScrollingShiftsRowsUpAndRowsOutOfViewAreNotDrawn) {
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    Chart->VScrollBar()->SetFieldsDirect(10, 10, 25, 1000);
    Chart->VScrollBar()->SetPosition(25);
    Paint();
    EXPECT_EQ(Bar(b).Top, HeaderHeight + 15);
    EXPECT_EQ(Chart->Painter()->VisibleTaskCount(), 1); // a's row lies under the header
    // Nothing of a's bar shows in the header: the task pass is clipped to the chart.
    const TRect ab = Bar(a);
    EXPECT_LT(ab.Bottom, HeaderHeight);
    EXPECT_EQ(CountColour({0, 0, 800, HeaderHeight}, Rgb(clBlue)), 0);
}

TEST_F(BarsTest, APainterWithoutAnActiveCanvasLeavesTheLastRecords) {
    Task(Jan(2, 8), 8);
    Paint();
    ASSERT_EQ(Chart->Painter()->TaskInfoCount(), 1);
    Task(Jan(3, 8), 8);
    Chart->Painter()->Paint(); // the chart's canvas is not bound to any painter now
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 1);
}

TEST_F(BarsTest, FarOffTaskDatesAreClippedNotOverflowed) {
    TGtTask* t = Task(Jan(2, 8), 8);
    t->Durations()->First()->SetPeriod(kwg::EncodeDate(1, 1, 2), kwg::EncodeDate(9999, 12, 30));
    Chart->ChangeViewZoom(vzDayHour);
    Chart->Timeline()->SetUnitWidth(2000);
    Paint();
    const TRect b = Bar(t);
    EXPECT_EQ(b.Left, -TGtTimeline::MaxPixel);
    EXPECT_EQ(b.Right, TGtTimeline::MaxPixel);
    EXPECT_EQ(At(0, b.Top + 3), Rgb(clBlue));
    EXPECT_EQ(At(799, b.Top + 3), Rgb(clBlue));
}

// The critical path and baselines are drawn only when asked for.
TEST_F(BarsTest, CriticalBarsAndLinksAreRedAndBaselinesGreyBelowTheBar) {
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    TGtTask* loose = Task(Jan(2, 8), 4);
    Link(a, b, ndFS); // b on 3 January: a and b decide the finish
    Model.SetBaselines();
    loose->Durations()->First()->SetStartAndHours(4, Jan(3, 8)); // slips a day, still has slack
    const int top2 = RowTop(2);
    const int oldX = X(Jan(2, 9)), newX = X(Jan(3, 9));
    Paint();
    EXPECT_EQ(At(oldX, RowTop(0) + 18), Rgb(clBlue));
    EXPECT_NE(At(oldX, top2 + 23), Rgb(clGray));

    Chart->SetShowBaseline(true);
    Chart->SetShowCriticalPath(true);
    Paint();
    EXPECT_EQ(At(oldX, RowTop(0) + 18), Rgb(clRed));
    EXPECT_EQ(At(X(Jan(3, 9)), RowTop(1) + 18), Rgb(clRed));
    EXPECT_EQ(At(newX, top2 + 18), Rgb(clBlue)) << "a task with slack keeps its colour";
    // loose's baseline: its old day, in the two pixel rows under the bar's 15 to 22.
    for (int y = top2 + 13; y < top2 + 25; ++y)
        EXPECT_EQ(At(oldX, y) == Rgb(clGray), y >= top2 + 23) << "y " << y;
    EXPECT_NE(At(newX, top2 + 24), Rgb(clGray)) << "nothing after the baseline's finish";
    // The link from a to b runs between two critical tasks.
    const TRect between{X(Jan(2, 17)), RowTop(0), X(Jan(3, 8)) + 1, RowTop(2)};
    EXPECT_GT(CountColour(between, Rgb(clRed)), 0);
    EXPECT_EQ(CountColour(between, Rgb(clNavy)), 0);
}
