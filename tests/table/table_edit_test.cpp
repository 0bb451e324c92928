// What typing into a cell and the row commands do to the model, and that a refused text
// changes nothing and makes no step.
#include <gtest/gtest.h>

#include <functional>

#include "rtl/SysUtils.h"
#include "table/GtTableEdit.h"
#include "table/GtTablePainter.h"

namespace {

// Monday 2024-01-08 plus whole days at a time of day; the calendar works Monday to Friday,
// 8:00-12:00 and 13:00-17:00.
TDateTime Mon(int Hour, int Days = 0, int Minute = 0) {
    // TDateTime counts in days, so the time of day is added as a fraction: Mon(8, 1) adds 1 +
    // 480/1440, Tuesday 8:00. The divisor must stay a floating-point number, as integer division
    // would drop the hour and minute.
    return kwg::EncodeDate(2024, 1, 8) + Days + (Hour * 60 + Minute) / 1440.0;
}

// Four tasks that the tests name by ID in cell texts and step names: A is 1, B is 2, P is 3 and C,
// the child of P, is 4. The IDs follow the order of creation in SetUp, so a task added before or
// between them would break many expected texts.
class TableEditTest : public ::testing::Test {
protected:
    // The calendar goes in first because the tasks are laid out in working hours: eight hours from
    // Monday 8:00 end at 17:00, with the lunch hour left out.
    void SetUp() override {
        Model.SetDefaultCalendar(&Calendar);
        // Takes the place of the editor's default step runner and logs what it is handed. It has
        // to call Edit itself, or the model would stay unchanged.
        Editor.RunStep = [this](const std::string& Name, TGtTask* Task, const std::function<void()>& Edit) {
            // The name is put together before Edit runs, while a task about to be deleted can
            // still be asked for its ID. Task is null for "New Task", which therefore carries no
            // ID.
            Steps.push_back(Name + (Task ? " " + std::to_string(Task->ID()) : std::string()));
            Edit();
        };
        A = Task(Mon(8), 8, "Design");
        B = Task(Mon(8, 1), 16, "Build");
        P = Task(Mon(8, 2), 8, "Group");
        C = Model.AddChildTask(P);
        C->Durations()->First()->SetStartAndHours(8, Mon(8, 2));
        // Attached last, so that building the four tasks does not count as notes.
        Model.AddNotifier(TNotifyEvent::FromCallable([this](TObject*) { ++Notes; }));
    }

    TGtTask* Task(TDateTime Start, int Hours, const std::string& Name) {
        TGtTask* t = Model.AddTask();
        t->Durations()->First()->SetStartAndHours(Hours, Start);
        t->SetText(Name);
        return t;
    }

    std::string Cell(TGtTask* T, TGtTableColumn C) const { return GtTableCellText(Model, *T, C); }

    // The project as the table would show it, every task in pre-order.
    std::string Snapshot() {
        // An explicit stack stands in for recursion. Tasks are pushed in reverse so that they pop
        // in display order: P, B, A go in, A, B, P come out, and C follows P because it is pushed
        // when P is popped.
        std::string out;
        std::vector<TGtTask*> pending;
        for (int i = Model.Count(); i-- > 0;)
            pending.push_back(Model.Tasks(i));
        while (!pending.empty()) {
            TGtTask* t = pending.back();
            pending.pop_back();
            for (int c = 0; c < GtTableColumnCount; ++c)
                out += Cell(t, static_cast<TGtTableColumn>(c)) + "|";
            // The parent's ID shows a change of level that might leave the cell texts as they
            // were.
            out += std::to_string(t->ParentID()) + "\n";
            for (int i = t->ChildCount(); i-- > 0;)
                pending.push_back(t->Child(i));
        }
        return out;
    }

    // The order of these members matters: the model holds the calendar's address and the editor
    // the model's. Members are destroyed in reverse, so the editor goes before the model and the
    // model before the calendar.
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    TGtTableEditor Editor{&Model};
    std::vector<std::string> Steps;
    int Notes = 0;
    TGtTask *A, *B, *P, *C;
};

TEST_F(TableEditTest, CellTexts) {
    bool joined = false;
    Model.JoinRelationship(A, B, joined, ndFS)->SetInterval(2);
    Model.JoinRelationship(C, B, joined, ndSS);
    A->SetCompleteRate(40);
    EXPECT_EQ(Cell(A, tlID), "1");
    EXPECT_EQ(Cell(A, tlName), "Design");
    EXPECT_EQ(Cell(A, tlStart), "2024-01-08 08:00");
    EXPECT_EQ(Cell(A, tlFinish), "2024-01-08 17:00");
    EXPECT_EQ(Cell(A, tlHours), "8");
    EXPECT_EQ(Cell(A, tlComplete), "40%");
    // The kind is written out even for the default FS, while a lag of zero is left out.
    EXPECT_EQ(Cell(B, tlPredecessors), "1FS+2h; 4SS");
    EXPECT_EQ(Cell(P, tlHours), std::to_string(P->TotalHours()));
}

TEST_F(TableEditTest, EachColumnEditsThroughOneNamedStep) {
    // Check runs after the edit and looks at its effect, which may show in another column or
    // another task than the one typed into.
    struct Case {
        TGtTask* Task;
        TGtTableColumn Column;
        const char* Text;
        const char* Step;
        std::function<void()> Check;
    };
    // The cases run in order on one model and build on each other. B starts Tuesday 8:00, so a
    // finish of Wednesday 12:00 makes 8 + 4 = 12 hours, and typing 4 then brings the finish back
    // to Tuesday 12:00. The predecessor case relies on the Saturday case having moved A to Monday
    // 15th; reordering them changes the expected dates.
    const Case cases[] = {
        {A, tlName, "Draft", "Rename 1", [&] { EXPECT_EQ(A->Text(), "Draft"); }},
        {A, tlStart, "2024-01-09 10:00", "Edit Start 1",
         [&] {
             EXPECT_EQ(Cell(A, tlStart), "2024-01-09 10:00");
             EXPECT_EQ(A->TotalHours(), 8) << "a move keeps the hours";
         }},
        // Saturday: snapped to Monday's first working hour.
        {A, tlStart, "2024-01-13 10:00", "Edit Start 1", [&] { EXPECT_EQ(Cell(A, tlStart), "2024-01-15 08:00"); }},
        {B, tlFinish, "2024-01-10 12:00", "Edit Finish 2", [&] { EXPECT_EQ(B->TotalHours(), 12); }},
        {B, tlHours, "4", "Edit Hours 2", [&] { EXPECT_EQ(Cell(B, tlFinish), "2024-01-09 12:00"); }},
        {B, tlHours, "20h", "Edit Hours 2", [&] { EXPECT_EQ(B->TotalHours(), 20); }},
        {A, tlComplete, "75%", "Edit Completion 1", [&] { EXPECT_EQ(A->CompleteRate(), 75); }},
        {A, tlComplete, " 0 ", "Edit Completion 1", [&] { EXPECT_EQ(A->CompleteRate(), 0); }},
        {B, tlPredecessors, "1FS+4h", "Edit Predecessors 2",
         [&] {
             EXPECT_EQ(Cell(B, tlPredecessors), "1FS+4h");
             // A now finishes Monday 15th 17:00; four working hours later is Tuesday 12:00.
             EXPECT_EQ(Cell(B, tlStart), "2024-01-16 12:00") << "the new link pushes its successor";
         }},
        // A parent's start moves its whole subtree.
        {P, tlStart, "2024-01-17 08:00", "Edit Start 3", [&] { EXPECT_EQ(Cell(C, tlStart), "2024-01-17 08:00"); }},
    };
    for (const Case& c : cases) {
        Steps.clear();
        std::string error;
        EXPECT_TRUE(Editor.SetCellText(c.Task, c.Column, c.Text, error)) << c.Text << ": " << error;
        // Comparing with a list of one catches a missing step as well as a second one.
        EXPECT_EQ(Steps, std::vector<std::string>{c.Step}) << c.Text;
        c.Check();
    }
}

TEST_F(TableEditTest, PredecessorEditsReplaceKindLagAndSet) {
    std::string error;
    // The text states the whole set of links wanted, not an addition to it. A bare "1" is read as
    // 1FS with no lag.
    ASSERT_TRUE(Editor.SetCellText(B, tlPredecessors, "1; 4SS", error)) << error;
    EXPECT_EQ(Cell(B, tlPredecessors), "1FS; 4SS");
    // The link from task 1 changes kind and lag while the one from task 4 is repeated unchanged
    // and must survive.
    ASSERT_TRUE(Editor.SetCellText(B, tlPredecessors, "1SS+3h; 4SS", error)) << error;
    EXPECT_EQ(Cell(B, tlPredecessors), "1SS+3h; 4SS");
    ASSERT_TRUE(Editor.SetCellText(B, tlPredecessors, "4SS", error)) << error;
    EXPECT_EQ(Cell(B, tlPredecessors), "4SS");
    // Counted in the model, since B's cell could not show a stray link left between other tasks.
    EXPECT_EQ(Model.Relationships()->Count(), 1);
    ASSERT_TRUE(Editor.SetCellText(B, tlPredecessors, "", error)) << error;
    EXPECT_EQ(Model.Relationships()->Count(), 0);
}

TEST_F(TableEditTest, TextsThatChangeNothingMakeNoStep) {
    // These are accepted texts whose value equals what the task already has, judged after reading
    // and snapping: "0%" matches a fresh task's completion, and " ; " reads as an empty list,
    // which A has.
    const struct {
        TGtTask* Task;
        TGtTableColumn Column;
        const char* Text;
    } cases[] = {
        {A, tlName, "Design"}, {A, tlStart, "2024-01-08 08:00"}, {A, tlStart, "2024-01-07 10:00"},
        {A, tlHours, "8"},     {A, tlComplete, "0%"},           {A, tlPredecessors, " ; "},
    };
    // Sunday 10:00 snaps to Monday 8:00, where A already starts.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(Editor.SetCellText(c.Task, c.Column, c.Text, error)) << c.Text << error;
    }
    // Steps is not cleared between the cases, so one look at the end covers the whole loop.
    EXPECT_TRUE(Steps.empty());
}

TEST_F(TableEditTest, RefusedTextsChangeNothing) {
    bool joined = false;
    // With B already following A, typing "2" as A's predecessor would close a cycle, which one of
    // the cases below needs.
    Model.JoinRelationship(A, B, joined, ndFS);
    // A veto for one pair: the model refuses every link from B to the group's child.
    Model.OnRelationshipChanging = TGtRelationShipEvent::FromCallable(
        [this](TObject*, TGtTask* Pred, TGtTask* Succ, TGtRelationOperation, TGtTaskDependency, bool& Apply) {
            // Apply is touched for this pair alone; for other links it keeps the value it came
            // with.
            if (Pred == B && Succ == C)
                Apply = false;
        });
    struct Case {
        TGtTask* Task;
        TGtTableColumn Column;
        const char* Text;
        const char* Says;
    };
    // Says is a fragment of the expected message, so the wording around it may change. The hours
    // cases mark both ends of the range and show that "1e3" is not read as a number. The two
    // parent cases are refused because a parent's finish and hours come from its children.
    const Case cases[] = {
        {A, tlID, "7", "cannot be typed"},
        {A, tlTotalSlack, "3", "follow from the schedule"},
        {A, tlFreeSlack, "3", "follow from the schedule"},
        {A, tlFinishVariance, "3", "follow from the schedule"},
        {A, tlBaselineStart, "2024-01-02 08:00", "Set Baseline"},
        {A, tlBaselineFinish, "2024-01-02 08:00", "Set Baseline"},
        {A, tlName, "two\nlines", "one line"},
        {A, tlStart, "2024-02-30 08:00", "no date"},
        {A, tlStart, "tomorrow", "Cannot read the date"},
        {A, tlFinish, "2024-01-05 08:00", "lies before the start"},
        {A, tlHours, "-3", "whole number from 0"},
        {A, tlHours, "1e3", "whole number from 0"},
        {A, tlHours, "100001", "whole number from 0"},
        {A, tlComplete, "101", "from 0 to 100"},
        {A, tlComplete, "-5%", "from 0 to 100"},
        {P, tlFinish, "2024-01-20 08:00", "follow its children"},
        {P, tlHours, "3", "follow its children"},
        {B, tlPredecessors, "1; 9", "No task has ID 9"},
        {B, tlPredecessors, "2", "its own predecessor"},
        {C, tlPredecessors, "3", "contains task 4"},
        {P, tlPredecessors, "4SS", "lies inside task 3"},
        {A, tlPredecessors, "2", "would close a cycle"},
        {B, tlPredecessors, "1FS-1h", "Negative lag"},
        {B, tlPredecessors, "1XX", "Unknown dependency kind"},
        // The first entry is good, the second refused by the model: the first is not made either.
        {C, tlPredecessors, "1; 2", "refused the link from task 2"},
    };
    for (const Case& c : cases) {
        // Taken afresh for each case, so a change is reported against the text that caused it.
        const std::string before = Snapshot();
        const int rels = Model.Relationships()->Count();
        Steps.clear();
        Notes = 0;
        std::string error;
        EXPECT_FALSE(Editor.SetCellText(c.Task, c.Column, c.Text, error)) << c.Text;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Text << ": " << error;
        EXPECT_EQ(Snapshot(), before) << c.Text;
        EXPECT_EQ(Model.Relationships()->Count(), rels) << c.Text;
        EXPECT_TRUE(Steps.empty()) << c.Text;
        // No notification may go out either: a change made and then taken back would pass the
        // snapshot but show here.
        EXPECT_EQ(Notes, 0) << c.Text;
    }
}

TEST_F(TableEditTest, SplitTaskFinishAndHoursChangeTheLastSegment) {
    B->Durations()->First()->SetStartAndHours(4, Mon(8, 1)); // [Tue 8-12] [Thu 8-17]
    B->Durations()->Add()->SetPeriod(Mon(8, 3), Mon(17, 3));
    // Guards the rest of the test, which needs two separate segments with Wednesday as the gap.
    ASSERT_EQ(B->Durations()->Count(), 2);
    const TDateTime firstFinish = B->Durations()->First()->FinishTime();
    const int firstHours = B->Durations()->First()->Hours();
    std::string error;
    // The first segment holds 4 hours, so a total of 6 leaves 2 for the last one.
    ASSERT_TRUE(Editor.SetCellText(B, tlHours, std::to_string(firstHours + 2), error)) << error;
    EXPECT_EQ(B->Durations()->Last()->Hours(), 2);
    ASSERT_TRUE(Editor.SetCellText(B, tlFinish, "2024-01-12 12:00", error)) << error;
    EXPECT_EQ(Cell(B, tlFinish), "2024-01-12 12:00");
    // From Thursday 8:00 to Friday 12:00 is 8 + 4 working hours.
    EXPECT_EQ(B->Durations()->Last()->Hours(), 12);
    EXPECT_EQ(B->Durations()->First()->FinishTime(), firstFinish) << "the first segment stays";
    // A total of 3 is less than the first segment's 4 hours, so shortening the last segment cannot
    // reach it and the text is refused.
    EXPECT_FALSE(Editor.SetCellText(B, tlHours, std::to_string(firstHours - 1), error));
    EXPECT_NE(error.find("earlier segments"), std::string::npos);
}

TEST_F(TableEditTest, RowCommands) {
    // New task after the current row at its level, starting there, 8 hours.
    TGtTask* t = Editor.InsertAfter(C);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Parent(), P);
    // The index counts among siblings: C is 0 inside P, and the new task comes right after it.
    EXPECT_EQ(Model.IndexOfTask(t), 1);
    EXPECT_EQ(t->StartTime(), C->StartTime());
    EXPECT_EQ(t->TotalHours(), 8);
    TGtTask* top = Editor.InsertAfter(A);
    EXPECT_EQ(Model.IndexOfTask(top), 1);
    // Gives the start when there is no current row to take it from, as in the call with nullptr,
    // which appends at the top level.
    Editor.DefaultStart = [] { return Mon(10, 3); };
    TGtTask* alone = Editor.InsertAfter(nullptr);
    EXPECT_EQ(Model.IndexOfTask(alone), Model.Count() - 1);
    EXPECT_EQ(alone->StartTime(), Mon(10, 3));
    std::string error;
    EXPECT_TRUE(Editor.Outdent(t, error)) << error;
    EXPECT_EQ(t->Parent(), nullptr);
    // Going back under P shows that Outdent had placed the task directly after its former parent,
    // since Indent moves a task under the sibling above it.
    EXPECT_TRUE(Editor.Indent(t, error)) << error;
    EXPECT_EQ(t->Parent(), P);
    // A has no sibling above to go under and no parent to leave, so both commands are refused.
    EXPECT_FALSE(Editor.Indent(A, error));
    EXPECT_FALSE(Editor.Outdent(A, error));
    Editor.Delete(top);
    EXPECT_FALSE(Model.ContainsTask(top));
    // The refused Indent and Outdent of A leave no entry. New tasks took IDs 5, 6 and 7 in order,
    // so "Delete 6" is the one inserted after A.
    EXPECT_EQ(Steps, (std::vector<std::string>{"New Task", "New Task", "New Task", "Outdent 5", "Indent 5", "Delete 6"}));
}

} // namespace

namespace {

// Without a step runner of its own, every edit is one step of the model's undo stack, and
// undoing it gives back exactly the table as it was.
TEST_F(TableEditTest, EveryEditIsOneUndoableStep) {
    // The quoted names come from this default runner and hold the task's text from before the
    // edit, hence "Design" and not "Draft".
    TGtUndoStack* stack = Model.EnableUndo();
    TGtTableEditor plain(&Model);
    TGtTask* created = nullptr;
    std::string error;
    struct Case {
        const char* Step;
        std::function<void()> Edit;
    };
    // Each edit stays in place for the next. B is indented under the task just inserted after A,
    // and C, outdented under its default name "Task4", is no longer inside Group when that is
    // deleted.
    const Case cases[] = {
        {"Rename \"Design\"", [&] { plain.SetCellText(A, tlName, "Draft", error); }},
        {"Edit Start \"Group\"", [&] { plain.SetCellText(P, tlStart, "2024-01-15 09:00", error); }},
        {"Edit Hours \"Build\"", [&] { plain.SetCellText(B, tlHours, "3", error); }},
        {"Edit Predecessors \"Build\"", [&] { plain.SetCellText(B, tlPredecessors, "1SS+2h; 4", error); }},
        {"New Task", [&] { created = plain.InsertAfter(A); }},
        {"Indent \"Build\"", [&] { plain.Indent(B, error); }},
        {"Outdent \"Task4\"", [&] { plain.Outdent(C, error); }},
        {"Delete \"Group\"", [&] { plain.Delete(P); }},
    };
    for (const Case& c : cases) {
        const std::string before = Snapshot();
        c.Edit();
        const std::string after = Snapshot();
        // The lambdas ignore the editor's result, so a refused edit would be noticed here.
        EXPECT_NE(after, before) << c.Step;
        EXPECT_EQ(stack->UndoName(), c.Step);
        stack->Undo();
        EXPECT_EQ(Snapshot(), before) << c.Step;
        // Redo is both checked and needed, as the following case starts from the edited table.
        stack->Redo();
        EXPECT_EQ(Snapshot(), after) << c.Step;
    }
    EXPECT_TRUE(created);
}

} // namespace

namespace {

// The optional columns: slack on the schedule as it stands, the baseline and how far the
// finish moved from it.
TEST_F(TableEditTest, SlackAndBaselineColumnsAreReadOnlyTexts) {
    // Design (Monday) and Build (Tuesday-Wednesday) are independent; Group ends on Wednesday.
    EXPECT_EQ(Cell(A, tlTotalSlack), "16");
    // Build ends on Wednesday 17:00 with the project, so it has no room. Design ends on Monday
    // 17:00, which leaves Tuesday and Wednesday, 16 working hours.
    EXPECT_EQ(Cell(B, tlTotalSlack), "0");
    EXPECT_EQ(Cell(A, tlFreeSlack), "16");
    EXPECT_EQ(Cell(A, tlBaselineStart), "");
    EXPECT_EQ(Cell(A, tlFinishVariance), "");
    Model.SetBaselines();
    EXPECT_EQ(Cell(A, tlBaselineStart), "2024-01-08 08:00");
    EXPECT_EQ(Cell(A, tlBaselineFinish), "2024-01-08 17:00");
    // An unmoved finish reads "0", distinct from the empty text shown while there is no baseline.
    EXPECT_EQ(Cell(A, tlFinishVariance), "0");
    // Twelve hours end on Tuesday 12:00, four working hours past the baseline's Monday 17:00, and
    // cut the slack from 16 to 12.
    A->Durations()->First()->SetStartAndHours(12, Mon(8)); // four hours late
    EXPECT_EQ(Cell(A, tlFinishVariance), "4");
    EXPECT_EQ(Cell(A, tlTotalSlack), "12") << "the slack follows the edit";
    A->Durations()->First()->SetStartAndHours(6, Mon(8)); // two hours early
    EXPECT_EQ(Cell(A, tlFinishVariance), "-2");
    for (TGtTableColumn c : {tlTotalSlack, tlFreeSlack, tlBaselineStart, tlBaselineFinish, tlFinishVariance}) {
        // Asks the query and then the edit itself, so the two cannot disagree unnoticed.
        EXPECT_FALSE(TGtTableEditor::IsEditable(*A, c)) << GtTableHeaderText(c);
        std::string Error;
        EXPECT_FALSE(Editor.SetCellText(A, c, "5", Error)) << GtTableHeaderText(c);
    }
    EXPECT_STREQ(GtTableHeaderText(tlTotalSlack), "Total Slack");
    EXPECT_STREQ(GtTableHeaderText(tlFinishVariance), "Finish Variance");
}

TEST(TableColumns, OnlyTheFirstSevenShowAtFirst) {
    TGtTableColumns Columns;
    for (int c = 0; c < GtTableColumnCount; ++c)
        EXPECT_EQ(Columns.Shown[static_cast<size_t>(c)], c < 7) << c;
}

// The cell an edit or an error is placed at comes from the same geometry as hit testing: at
// any horizontal scroll a hidden column has no cell, and a shown column's cell is where the
// column is found.
TEST(TableColumns, AHiddenColumnHasNoCellAtAnyScroll) {
    // Fixed geometry without a chart: three rows of 20 under a header of 24. RowTask may return
    // null because CellRect and ColumnAt are tested here on positions, not on tasks.
    struct TRows : IGtTableRows {
        int RowCount() override { return 3; }
        TGtTask* RowTask(int) override { return nullptr; }
        int RowOf(const TGtTask*) override { return -1; }
        int RowHeight() const override { return 20; }
        int HeaderHeight() const override { return 24; }
        int VerticalOffset() const override { return 0; }
        void SetVerticalOffset(int) override {}
    } Rows;
    TGtTablePainter Painter;
    Painter.Columns.Shown[tlStart] = false; // one hidden among the shown, the optional ones after
    for (int Offset : {0, 1, 2, 60}) {
        Painter.HorizontalOffset = Offset;
        for (int c = 0; c < GtTableColumnCount; ++c) {
            const auto Column = static_cast<TGtTableColumn>(c);
            const QRect Cell = Painter.CellRect(Rows, 1, Column);
            if (!Painter.Columns.Shown[Column]) {
                EXPECT_TRUE(Cell.isNull()) << GtTableHeaderText(Column) << " scrolled by " << Offset;
                continue;
            }
            EXPECT_EQ(Painter.ColumnAt(Cell.left()), c) << "scrolled by " << Offset;
            // QRect's right() is the last pixel inside the rectangle, so both edges must be found
            // in the same column.
            EXPECT_EQ(Painter.ColumnAt(Cell.right()), c) << "scrolled by " << Offset;
            // The header's 24 plus one row of 20, with no vertical scroll.
            EXPECT_EQ(Cell.top(), 44);
        }
    }
}

} // namespace
