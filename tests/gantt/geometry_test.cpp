// Geometry queries after a paint: rectangles, hit tests by point, by row and by date.
#include "ChartFixture.h"

namespace {

class GeometryTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        A = Task(Jan(2, 8), 8);   // row 0: 2 Jan 8:00 .. 17:00
        B = Task(Jan(3, 8), 8);   // row 1
        Ms = Task(Jan(4, 13), 0); // row 2
        Ms->SetMilestone(true);
        C = Task(Jan(2, 8), 10); // row 3: 2 Jan 8:00 .. 3 Jan 10:00
        Paint();
    }
    TGtTask *A = nullptr, *B = nullptr, *Ms = nullptr, *C = nullptr;
};

} // namespace

TEST_F(GeometryTest, RowBarAndRateRectangles) {
    TGtPainter* p = Chart->Painter();
    TRect r;
    p->TaskRowRect(B, r);
    EXPECT_EQ(r, (TRect{X(Jan(3, 8)), RowTop(1), X(Jan(3, 17)), RowTop(2)}));
    p->TaskBarRect(B, r);
    EXPECT_EQ(r, (TRect{X(Jan(3, 8)), RowTop(1) + 15, X(Jan(3, 17)), RowTop(1) + 23}));
    p->TaskRateRect(B, r);
    EXPECT_EQ(r, (TRect{X(Jan(3, 8)), RowTop(1) + 12, X(Jan(3, 17)), RowTop(1) + 15}));
    // A milestone's row is not widened for the queries: it has no width.
    p->TaskRowRect(Ms, r);
    EXPECT_EQ(r.Left, r.Right);
    EXPECT_EQ(r.Left, X(Ms->StartTime()));
    // A bar taller than its row fills the row less the two margins.
    Chart->Options()->SetTaskBarHeight(40);
    p->TaskBarRect(B, r);
    EXPECT_EQ(r.Top, RowTop(1) + 2);
    EXPECT_EQ(r.Bottom, RowTop(2) - 2);
    TRect seg;
    p->DurationRect(C->Durations()->First(), seg);
    EXPECT_EQ(seg, (TRect{X(Jan(2, 8)), RowTop(3), X(Jan(3, 10)), RowTop(4)}));
}

TEST_F(GeometryTest, DurationAtTheLastPixelColumnHitsAndTheNextDoesNot) {
    TGtPainter* p = Chart->Painter();
    const int right = X(Jan(2, 17));
    const int y = RowTop(0) + 18;
    EXPECT_EQ(p->DurationAt({right - 1, y}), A->Durations()->First());
    EXPECT_EQ(p->DurationAt({right, y}), nullptr);
    EXPECT_EQ(p->DurationAt({X(Jan(2, 8)), y}), A->Durations()->First());
    EXPECT_EQ(p->TaskAt({right - 1, y}), A);
    // Above the bar, inside the row: nothing.
    EXPECT_EQ(p->DurationAt({right - 5, RowTop(0) + 14}), nullptr);
    // In the header: nothing, even where a scrolled row would lie.
    EXPECT_EQ(p->DurationAt({right - 5, 10}), nullptr);
    EXPECT_EQ(p->TaskAt({right - 5, 10}), nullptr);
    // A milestone is never under the point.
    EXPECT_EQ(p->TaskAt({X(Ms->StartTime()), RowTop(2) + 18}), nullptr);
}

TEST_F(GeometryTest, DurationAtFindsTheSegmentOfASplitTask) {
    TGtDuration* second = B->Durations()->Add();
    second->SetStartAndHours(8, Jan(5, 8));
    Paint();
    TGtPainter* p = Chart->Painter();
    const int y = RowTop(1) + 18;
    EXPECT_EQ(p->DurationAt({X(Jan(5, 9)), y}), B->Durations()->Items(1));
    EXPECT_EQ(p->DurationAt({X(Jan(4, 9)), y}), nullptr); // in the gap, on the bar
    EXPECT_EQ(p->TaskAt({X(Jan(3, 9)), y}), B);
}

TEST_F(GeometryTest, TaskAtRowIncludesBothEdgesAndTheUpperRowWins) {
    TGtPainter* p = Chart->Painter();
    EXPECT_EQ(p->TaskAtRow(RowTop(0)), A);
    EXPECT_EQ(p->TaskAtRow(RowTop(0) + 24), A);
    EXPECT_EQ(p->TaskAtRow(RowTop(3)), Ms); // bottom of row 2 is the top of row 3
    EXPECT_EQ(p->TaskAtRow(RowTop(3) + 1), C);
    EXPECT_EQ(p->TaskAtRow(RowTop(4)), C);
    EXPECT_EQ(p->TaskAtRow(RowTop(4) + 1), nullptr);
    EXPECT_EQ(p->TaskAtRow(RowTop(0) - 1), nullptr);
    // Scrolled by one row: the rows move up with the position.
    Chart->VScrollBar()->SetFieldsDirect(10, 10, 25, 1000);
    Chart->VScrollBar()->SetPosition(25);
    EXPECT_EQ(p->TaskAtRow(HeaderHeight + 1), B);
}

TEST_F(GeometryTest, DurationAtDateSelectsByDateAnywhereInTheRow) {
    TGtPainter* p = Chart->Painter();
    EXPECT_EQ(p->DurationAtDate({X(Jan(3, 9)), RowTop(3) + 2}), C->Durations()->First());
    EXPECT_EQ(p->DurationAtDate({X(Jan(3, 12)), RowTop(3) + 2}), nullptr);
    // The milestone's row and date find its segment.
    EXPECT_EQ(p->DurationAtDate({X(Ms->StartTime()), RowTop(2) + 5}), Ms->Durations()->First());
}

TEST_F(GeometryTest, CompleteRateRectEndsAtTheCompletedWorkingHours) {
    TGtPainter* p = Chart->Painter();
    C->SetCompleteRate(40); // 4 of 10 hours: 8:00 + 4 working hours = 12:00
    TRect r;
    p->CompleteRateRect(C->Durations()->First(), r);
    EXPECT_EQ(r.Left, X(Jan(2, 8)));
    EXPECT_EQ(r.Right, X(Jan(2, 12)));
    EXPECT_EQ(r.Bottom, RowTop(3) + 15);
    EXPECT_EQ(r.Top, RowTop(3) + 12);
    C->SetCompleteRate(0);
    p->CompleteRateRect(C->Durations()->First(), r);
    EXPECT_EQ(r.Right, r.Left);
    C->SetCompleteRate(100);
    p->CompleteRateRect(C->Durations()->First(), r);
    EXPECT_EQ(r.Right, X(Jan(3, 10)));
}

TEST_F(GeometryTest, DeletedTasksAreSkippedUntilTheNextPaint) {
    TGtPainter* p = Chart->Painter();
    Model.DeleteTask(A);
    EXPECT_EQ(p->TaskAtRow(RowTop(0) + 5), nullptr);
    EXPECT_EQ(p->DurationAt({X(Jan(2, 9)), RowTop(0) + 18}), nullptr);
    EXPECT_EQ(p->TaskAtRow(RowTop(1) + 5), B);
    Paint();
    EXPECT_EQ(p->TaskAtRow(RowTop(0) + 5), B);
}

TEST_F(GeometryTest, QueriesFindNothingWithoutAModel) {
    Chart->SetModel(nullptr);
    TGtPainter* p = Chart->Painter();
    EXPECT_EQ(p->TaskAtRow(RowTop(0) + 5), nullptr);
    Paint();
    EXPECT_EQ(p->TaskInfoCount(), 0);
    EXPECT_EQ(p->DurationAt({X(Jan(2, 9)), RowTop(0) + 18}), nullptr);
    EXPECT_EQ(p->RelationshipAt({X(Jan(2, 9)), RowTop(0) + 18}), nullptr);
    EXPECT_DOUBLE_EQ(Chart->ProjectStartDate(), 0);
}
