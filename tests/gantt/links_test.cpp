// Link routing, the point-on-line test, and the drawn links of a painted chart.
#include "ChartFixture.h"

namespace {

TRect BarAt(int left, int right, int top) { return {left, top, right, top + 8}; }

} // namespace

TEST(RouteLink, ShapesByKindWithTheArrowhead) {
    struct Case {
        const char* name;
        TRect r1, r2;
        TGtTaskDependency kind;
        TPointDynArray expected;
    };
    // Bars: the first's middle height is 40 (36..44), the second spans 65..73 (middle 69).
    const TRect p = BarAt(50, 100, 36);
    const Case cases[] = {
        {"FS, successor to the right and below", p, BarAt(200, 260, 65), ndFS,
         {{100, 40}, {200, 40}, {200, 65}, {200, 65}, {198, 63}, {202, 63}, {200, 65}}},
        {"FS, successor above", BarAt(50, 100, 86), BarAt(200, 260, 36), ndFS,
         {{100, 90}, {200, 90}, {200, 44}, {200, 44}, {198, 46}, {202, 46}, {200, 44}}},
        {"FS, successor starts before the end, lower", p, BarAt(80, 120, 65), ndFS,
         {{100, 40}, {105, 40}, {105, 48}, {75, 48}, {75, 69}, {80, 69}, {80, 69}, {78, 67}, {78, 71}, {80, 69}}},
        {"SS, vertical part left of both starts", p, BarAt(30, 90, 65), ndSS,
         {{50, 40}, {25, 40}, {25, 69}, {30, 69}, {30, 69}, {28, 67}, {28, 71}, {30, 69}}},
        {"FF, vertical part right of both ends", p, BarAt(30, 90, 65), ndFF,
         {{100, 40}, {105, 40}, {105, 69}, {90, 69}, {90, 69}, {92, 67}, {92, 71}, {90, 69}}},
        {"SF, successor ends left of the start", p, BarAt(10, 40, 65), ndSF,
         {{50, 40}, {40, 40}, {40, 65}, {40, 65}, {38, 63}, {42, 63}, {40, 65}}},
        {"SF, successor ends right of the start", p, BarAt(60, 120, 65), ndSF,
         {{50, 40}, {45, 40}, {45, 48}, {125, 48}, {125, 69}, {120, 69}, {120, 69}, {122, 67}, {122, 71}, {120, 69}}},
        // Kinds a file may hold beyond the four: no route at all.
        {"kind 4", p, BarAt(200, 260, 65), static_cast<TGtTaskDependency>(4), {}},
        {"kind -1", p, BarAt(200, 260, 65), static_cast<TGtTaskDependency>(-1), {}},
        {"kind 258", p, BarAt(200, 260, 65), static_cast<TGtTaskDependency>(258), {}},
    };
    for (const Case& c : cases) {
        TPointDynArray pts;
        TGtPainter::RouteLink(c.r1, c.r2, pts, c.kind);
        EXPECT_EQ(pts, c.expected) << c.name;
    }
}

TEST(PtOnLine, DistancesToSegmentsAndPolylines) {
    EXPECT_DOUBLE_EQ(PointDistance({0, 0}, {3, 4}), 5);
    EXPECT_DOUBLE_EQ(SegmentDistance({0, 0}, {10, 0}, {5, 3}), 3);
    EXPECT_DOUBLE_EQ(SegmentDistance({0, 0}, {10, 0}, {13, 4}), 5); // beyond B
    EXPECT_DOUBLE_EQ(SegmentDistance({0, 0}, {10, 0}, {-3, -4}), 5); // before A
    EXPECT_DOUBLE_EQ(SegmentDistance({2, 2}, {2, 2}, {5, 6}), 5);   // degenerate
    TkwPolyLine line;
    EXPECT_DOUBLE_EQ(line.DistanceTo({1, 1}), -1);
    EXPECT_FALSE(line.PointOnLine({1, 1}));
    line.AddXY(0, 0);
    EXPECT_DOUBLE_EQ(line.DistanceTo({3, 4}), 5);
    TPointDynArray pts{{0, 10}, {10, 10}, {10, 30}, {99, 99}};
    line.AddPoints(pts, 2); // the last index, not a count
    EXPECT_EQ(line.Count(), 4);
    EXPECT_EQ(line.GetPoint(3), (TPoint{10, 30}));
    EXPECT_THROW(line.GetPoint(4), ERangeError);
    // Capped at Tolerance + 1 far away.
    EXPECT_DOUBLE_EQ(line.DistanceTo({500, 500}), 1);
    EXPECT_TRUE(line.PointOnLine({5, 10}));
    EXPECT_TRUE(line.PointOnLine({10, 20}));
    EXPECT_FALSE(line.PointOnLine({5, 11}));
    EXPECT_FALSE(line.PointOnLine({11, 20}));
    TPointDynArray copy;
    line.ToArray(copy);
    EXPECT_EQ(copy.size(), 4u);
}

namespace {

class LinksTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        P = Task(Jan(2, 8), 8);
        S = Task(Jan(4, 8), 8);
        Rel = Link(P, S, ndFS);
        Paint();
    }
    TGtTask *P = nullptr, *S = nullptr;
    TGtRelationShip* Rel = nullptr;
};

} // namespace

TEST_F(LinksTest, ALinkIsDrawnWithItsArrowheadAndRecorded) {
    const TRect r1 = Bar(P), r2 = Bar(S);
    TGtTaskInfo* info = Chart->Painter()->TaskInfoOf(P);
    ASSERT_EQ(info->LinkCount(), 1);
    EXPECT_EQ(info->Relationship(0), Rel);
    EXPECT_EQ(info->Link(0)->Count(), 7);
    // Along the predecessor's middle, down onto the successor's top edge.
    const int my = (r1.Top + r1.Bottom) / 2;
    EXPECT_EQ(At(r1.Right + 3, my), Rgb(clNavy));
    EXPECT_EQ(At(r2.Left, my + 5), Rgb(clNavy));
    EXPECT_EQ(At(r2.Left - 2, r2.Top - 2), Rgb(clNavy)); // a barb
    EXPECT_EQ(At(r2.Left + 2, r2.Top - 2), Rgb(clNavy));
    EXPECT_EQ(At(r2.Left + 4, r2.Top - 2), Rgb(Back));
    // Hit test: on the line and up to three pixels beside it, not four.
    for (int d : {0, 1, 3, -3})
        EXPECT_EQ(Chart->Painter()->RelationshipAt({r1.Right + 20, my + d}), Rel) << d;
    for (int d : {4, -4})
        EXPECT_EQ(Chart->Painter()->RelationshipAt({r1.Right + 20, my + d}), nullptr) << d;
    EXPECT_EQ(Chart->Painter()->RelationshipAt({r2.Left, my + 5}), Rel);
}

TEST_F(LinksTest, ALinkOfAnUnknownKindIsNeitherDrawnNorPicked) {
    const TRect r1 = Bar(P), r2 = Bar(S);
    const int my = (r1.Top + r1.Bottom) / 2;
    for (int kind : {4, -1, 256, 2147483647}) {
        SCOPED_TRACE(kind);
        Rel->SetDependType(static_cast<TGtTaskDependency>(kind));
        Chart->SetSelected(S); // the highlight pass walks the selected task's links too
        Paint();
        EXPECT_EQ(Chart->Painter()->TaskInfoOf(P)->LinkCount(), 0);
        EXPECT_EQ(At(r1.Right + 3, my), Rgb(Back));
        EXPECT_EQ(At(r2.Left, my + 5), Rgb(Back));
        EXPECT_EQ(Chart->Painter()->RelationshipAt({r1.Right + 20, my}), nullptr);
        EXPECT_EQ(Chart->Painter()->RelationshipAt({r2.Left, my + 5}), nullptr);
    }
}

TEST_F(LinksTest, TheSelectedTasksLinksShowInTheHighlightColours) {
    TGtTask* T = Task(Jan(8, 8), 8);
    Link(S, T, ndSS);
    Chart->SetSelected(S);
    Paint();
    const TRect r1 = Bar(P);
    const int my = (r1.Top + r1.Bottom) / 2;
    EXPECT_EQ(At(r1.Right + 3, my), Rgb(clLime)); // incoming
    const TRect rs = Bar(S);
    EXPECT_EQ(At(rs.Left - 5, (rs.Top + rs.Bottom) / 2 + 10), Rgb(clRed)); // outgoing, leaving to the left
}

TEST_F(LinksTest, LinksToCollapsedChildrenAndMilestonesAreNotDrawn) {
    TGtTask* child = Task(Jan(8, 8), 8, S);
    TGtTask* ms = Task(Jan(9, 8), 0);
    ms->SetMilestone(true);
    TGtRelationShip* toChild = Link(P, child, ndSS);
    Link(P, ms, ndSS);
    Paint();
    TGtTaskInfo* info = Chart->Painter()->TaskInfoOf(P);
    ASSERT_EQ(info->LinkCount(), 2); // the milestone's bar has no width
    EXPECT_EQ(info->Relationship(1), toChild);
    S->SetExpanded(false);
    Paint();
    info = Chart->Painter()->TaskInfoOf(P);
    ASSERT_EQ(info->LinkCount(), 1);
    EXPECT_EQ(info->Relationship(0), Rel);
}

TEST_F(LinksTest, WhereTwoLinksCrossTheLowerRecordWins) {
    // Q in row 2 links to R in row 3 with its vertical part through P's link line.
    TGtTask* Q = Task(Jan(3, 8), 8);
    TGtTask* R = Task(Jan(1, 8), 8);
    TGtRelationShip* up = Link(Q, R, ndSS);
    Paint();
    const TRect rq = Bar(Q), rp = Bar(P);
    const int x = std::min(rq.Left, Bar(R).Left) - 5;
    (void)rp;
    // Both pass at (x, middle of Q)? Use a point on the SS link's vertical part and check it
    // answers the link of the lower record.
    EXPECT_EQ(Chart->Painter()->RelationshipAt({x, (rq.Top + rq.Bottom) / 2 + 5}), up);
    // A crossing: the FS link of P runs along row 0's middle; a new SS link from the last row
    // to P rises through that height at the same x.
    TGtTask* low = Task(Jan(10, 8), 8);
    Link(low, P, ndSS); // vertical at P.Left - 5, from low's row up to P's middle
    TGtTask* low2 = Task(Jan(10, 8), 8);
    TGtRelationShip* lower = Link(low2, P, ndSS);
    Paint();
    const TRect p = Bar(P);
    EXPECT_EQ(Chart->Painter()->RelationshipAt({p.Left - 5, (p.Top + p.Bottom) / 2}), lower);
}

TEST_F(LinksTest, RemovedDependenciesAreForgottenAtOnce) {
    const TRect r1 = Bar(P);
    const int my = (r1.Top + r1.Bottom) / 2;
    ASSERT_EQ(Chart->Painter()->RelationshipAt({r1.Right + 20, my}), Rel);
    Model.DeleteRelationship(Rel);
    EXPECT_EQ(Chart->Painter()->RelationshipAt({r1.Right + 20, my}), nullptr);
}
