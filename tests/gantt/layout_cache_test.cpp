// The rows kept between paints: scrolling reuses them, model changes rebuild them, and a model
// edited without notifications never makes the painter touch what is gone.
#include "ChartFixture.h"

namespace {

class LayoutTest : public ChartTest {
protected:
    void ScrollToRow(int Row) {
        Chart->VScrollBar()->SetFieldsDirect(10, 10, RowHeight, 100000);
        Chart->VScrollBar()->SetPosition(Row * RowHeight);
    }
};

} // namespace

TEST_F(LayoutTest, ScrollingDrawsTheRowsNowInView) {
    std::vector<TGtTask*> tasks;
    for (int i = 0; i < 40; ++i)
        tasks.push_back(Task(Jan(2 + i % 5, 8), 8));
    Paint();
    ScrollToRow(20);
    Paint();
    EXPECT_EQ(Bar(tasks[20]).Top, HeaderHeight + 15);
    EXPECT_EQ(At(X(tasks[20]->StartTime()) + 1, HeaderHeight + 18), Rgb(clBlue));
    std::vector<TGtTask*> drawn;
    Chart->Painter()->GetVisibleTasks(&drawn);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), tasks[20]);
}

TEST_F(LayoutTest, ModelChangesRebuildTheRows) {
    TGtTask* a = Task(Jan(2, 8), 8);
    Paint();
    ASSERT_EQ(Chart->Painter()->TaskInfoCount(), 1);
    TGtTask* child = Task(Jan(3, 8), 8, a);
    Paint();
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 2);
    EXPECT_EQ(At(X(Jan(3, 9)), RowTop(1) + 18), Rgb(clBlue));
    a->SetExpanded(false);
    Paint();
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 1);
    EXPECT_EQ(Chart->Painter()->TaskInfoOf(child), nullptr);
    EXPECT_DOUBLE_EQ(Chart->ProjectFinishDate(), a->FinishTime());
}

TEST_F(LayoutTest, TasksDeletedBetweenBeginAndEndUpdateAreNotTouched) {
    TGtTask* a = Task(Jan(2, 8), 8);
    Task(Jan(3, 8), 8);
    Link(a, Model.Tasks(1), ndFS);
    Paint();
    Model.BeginUpdate();
    Model.DeleteTask(a); // no notification reaches the chart
    Paint();
    Model.EndUpdate();
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 1);
    EXPECT_EQ(Chart->Painter()->TaskInfos(0)->Task, Model.Tasks(0));
}

TEST_F(LayoutTest, DependenciesRemovedBetweenBeginAndEndUpdateAreNotTouched) {
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* b = Task(Jan(3, 8), 8);
    TGtRelationShip* r = Link(a, b, ndFS);
    Paint();
    const TRect r1 = Bar(a);
    const TPoint onLink{r1.Right + 2, (r1.Top + r1.Bottom) / 2};
    ASSERT_EQ(Chart->Painter()->RelationshipAt(onLink), r);
    Model.BeginUpdate();
    Model.DeleteRelationship(r);
    EXPECT_EQ(Chart->Painter()->RelationshipAt(onLink), nullptr);
    Paint();
    Model.EndUpdate();
    EXPECT_EQ(Chart->Painter()->TaskInfoOf(a)->LinkCount(), 0);
}

TEST_F(LayoutTest, RowsWithoutHeightPaintWithoutFailing) {
    Task(Jan(2, 8), 8);
    Task(Jan(3, 8), 8);
    for (int h : {0, -25}) {
        Chart->Options()->SetDefaultRowHeight(h);
        EXPECT_NO_THROW(Paint()) << h;
        EXPECT_NO_THROW(Chart->Painter()->TaskAtRow(HeaderHeight)) << h;
        EXPECT_EQ(Chart->Painter()->DurationAt({X(Jan(2, 9)), HeaderHeight + 3}), nullptr) << h;
    }
}

TEST_F(LayoutTest, ALinkWhoseEndsAreBothOutOfViewIsStillDrawnAcrossIt) {
    std::vector<TGtTask*> tasks;
    for (int i = 0; i < 200; ++i)
        tasks.push_back(Task(Jan(2, 8), 8));
    TGtTask* late = Task(Jan(4, 8), 8); // row 200
    Link(tasks[0], late, ndFS);
    Paint();
    ScrollToRow(100);
    Paint();
    // Finish to start, later and lower: down the successor's start column through every row.
    const int x = X(Jan(4, 8));
    EXPECT_GT(CountColour({x, HeaderHeight, x + 1, 300}, Rgb(clNavy)), 200);
    EXPECT_EQ(Chart->Painter()->TaskInfoOf(tasks[0])->LinkCount(), 1);
}

// After a model change the link index of the last paint is kept only while it still describes
// every dependency and every row. A parent of 38 children fills the view; a link between its
// first two children is in view, one between the two tasks below it is not.
TEST_F(LayoutTest, LinksFollowEveryEditAfterAChange) {
    struct TTasks {
        TGtTask* Parent;
        std::vector<TGtTask*> C;
        TGtTask *A, *B;
        TGtRelationShip *Near, *Far;
    };
    struct TCase {
        const char* Name;
        // The edit, and the tasks that then have a link drawn from them.
        std::vector<TGtTask*> (*Edit)(TGtSimpleModel& M, TTasks& T);
    };
    const TCase cases[] = {
        {"nothing", [](TGtSimpleModel&, TTasks& T) { return std::vector<TGtTask*>{T.C[0]}; }},
        {"removed",
         [](TGtSimpleModel& M, TTasks& T) {
             M.DeleteRelationship(T.Near);
             return std::vector<TGtTask*>{};
         }},
        {"added",
         [](TGtSimpleModel& M, TTasks& T) {
             M.Relationships()->Add(T.C[2], T.C[3], ndFS);
             return std::vector<TGtTask*>{T.C[0], T.C[2]};
         }},
        {"moved into view by taking over another's tasks", // a change that tells nobody
         [](TGtSimpleModel& M, TTasks& T) {
             TGtRelationShip* other = M.Relationships()->Add(T.C[4], T.C[5], ndSS);
             T.Far->Assign(other);
             M.Relationships()->Remove(other);
             return std::vector<TGtTask*>{T.C[0], T.C[4]};
         }},
        {"rows moved up into view",
         [](TGtSimpleModel&, TTasks& T) {
             T.Parent->SetExpanded(false);
             return std::vector<TGtTask*>{T.A};
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Model.Clear();
        TTasks t;
        t.Parent = Task(Jan(2, 8), 8);
        for (int i = 0; i < 38; ++i)
            t.C.push_back(Task(Jan(2 + i % 3, 8), 8, t.Parent));
        t.A = Task(Jan(2, 8), 8);
        t.B = Task(Jan(3, 8), 8);
        t.Near = Link(t.C[0], t.C[1], ndFS);
        t.Far = Link(t.A, t.B, ndFS);
        Paint();
        const std::vector<TGtTask*> from = c.Edit(Model, t);
        Model.NotifyObservers();
        Paint();
        TGtPainter* p = Chart->Painter();
        int drawn = 0;
        for (int r = 0; r < p->TaskInfoCount(); ++r)
            drawn += p->TaskInfos(r)->LinkCount();
        EXPECT_EQ(drawn, static_cast<int>(from.size()));
        for (TGtTask* task : from)
            EXPECT_EQ(p->TaskInfoOf(task)->LinkCount(), 1);
    }
}

TEST_F(LayoutTest, ALinkFromOutOfViewComesIntoViewWithItsRows) {
    TGtTask* parent = Task(Jan(2, 8), 8);
    for (int i = 0; i < 38; ++i)
        Task(Jan(2, 8), 8, parent);
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* b = Task(Jan(3, 8), 8);
    Link(a, b, ndFS);
    Paint();
    ASSERT_EQ(Chart->Painter()->TaskInfoOf(a)->LinkCount(), 0); // rows 39 and 40: out of view
    parent->SetExpanded(false);
    Paint();
    EXPECT_EQ(Chart->Painter()->TaskInfoOf(a)->LinkCount(), 1);
    EXPECT_EQ(At(X(Jan(3, 8)), RowTop(2) + 14), Rgb(clNavy));
}

TEST_F(LayoutTest, APaintThatFailsHalfWayKeepsNoHalfLayout) {
    for (int i = 0; i < 3; ++i) {
        TGtTask* parent = Task(Jan(2, 8), 8);
        for (int c = 0; c < 5; ++c)
            Task(Jan(2 + c, 8), 8, parent);
    }
    bool fail = true;
    Chart->SetOnDrawTask(TGtDrawTaskEvent::FromCallable([&](TObject*, TGtTask*, std::string&, TGtDrawTaskContexts&) {
        if (fail)
            throw EGtError("drawing failed");
    }));
    EXPECT_THROW(Paint(), EGtError);
    fail = false;
    Paint();
    ASSERT_EQ(Chart->Painter()->TaskInfoCount(), 18);
    EXPECT_EQ(Chart->Painter()->TaskInfos(17)->Task, Model.Tasks(2)->Children().back());
}

TEST_F(LayoutTest, AnEditOfDatesKeepsTheRowsAndRetakesTheProjectDates) {
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* b = Task(Jan(3, 8), 8);
    Link(a, b, ndFS);
    Paint();
    ASSERT_TRUE(Chart->Painter()->LayoutValidFor(&Model));
    // Moving a pushes b past the old project finish: the rows hold, the dates follow.
    Model.MoveSegment(a->Durations()->First(), Jan(9, 8));
    EXPECT_TRUE(Chart->Painter()->LayoutValidFor(&Model));
    Paint();
    EXPECT_DOUBLE_EQ(Chart->ProjectStartDate(), b->StartTime() < a->StartTime() ? b->StartTime() : a->StartTime());
    EXPECT_DOUBLE_EQ(Chart->ProjectFinishDate(), b->FinishTime());
    EXPECT_EQ(At(X(b->StartTime()) + 1, RowTop(1) + 18), Rgb(clBlue));
    // Moving it back brings the project dates in again.
    Model.MoveSegment(a->Durations()->First(), Jan(2, 8));
    Paint();
    EXPECT_DOUBLE_EQ(Chart->ProjectStartDate(), a->StartTime());
    EXPECT_DOUBLE_EQ(Chart->ProjectFinishDate(), b->FinishTime());
    // A change of structure drops them.
    a->SetExpanded(false);
    Model.AddChildTask(a);
    EXPECT_FALSE(Chart->Painter()->LayoutValidFor(&Model));
}

// Expansions and collapses with the rows kept: each paint must show what a full pass over the
// model shows, links and the project date lines included.
TEST_F(LayoutTest, ExpandingAndCollapsingPaintsWhatAFullPassPaints) {
    Chart->Options()->ProjectDateLine()->SetVisible(true);
    std::vector<TGtTask*> groups, firsts;
    for (int g = 0; g < 6; ++g) {
        TGtTask* group = Task(Jan(2 + g, 8), 8);
        groups.push_back(group);
        TGtTask* prev = nullptr;
        for (int c = 0; c < 5; ++c) {
            TGtTask* t = Task(Jan(2 + g + c, 8), 8, group);
            if (prev)
                Link(prev, t, ndFS);
            if (c == 0)
                firsts.push_back(t);
            prev = t;
        }
    }
    Link(firsts[0], firsts[5], ndSS);  // from above the view to its bottom
    Link(groups[1]->Children()[4], groups[3]->Children()[0], ndFS);
    TGtTask* last = Task(Jan(20, 8), 8); // the project's finish, below everything
    Link(groups[2]->Children()[3], last, ndFF);
    ScrollToRow(4);
    Paint();
    const std::vector<TGtTask*> toggles = {groups[1], groups[0], groups[1], groups[4], groups[0], groups[4]};
    for (size_t i = 0; i < toggles.size(); ++i) {
        SCOPED_TRACE(i);
        toggles[i]->SetExpanded(!toggles[i]->Expanded());
        Paint();
        const QImage kept = Img;
        const TDateTime finish = Chart->ProjectFinishDate();
        Chart->Painter()->ClearTaskInfos(); // the link index too
        Paint();
        EXPECT_TRUE(kept == Img);
        EXPECT_DOUBLE_EQ(finish, Chart->ProjectFinishDate());
    }
}
