// The table widget beside a real chart: typing into cells, the keyboard commands, the rows
// lying where the chart's rows lie, and expansion from either side.
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "gantt/GtChart.h"
#include "table/GtChartRows.h"
#include "table/uTaskTable.h"

namespace {

TDateTime Mon(int Hour, int Days = 0) { return kwg::EncodeDate(2024, 1, 8) + Days + Hour / 24.0; }

class TaskTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Model.SetDefaultCalendar(&Calendar);
        Chart.SetClock([] { return Mon(0); });
        Chart.SetModel(&Model);
        Chart.SetDefaultCalendar(&Calendar);
        Chart.Options()->SetDefaultRowHeight(25);
        Chart.Timeline()->SetStartDate(Mon(0));
        A = Task(Mon(8), 8, "Design");
        B = Task(Mon(8, 1), 16, "Build");
        P = Task(Mon(8, 2), 8, "Group");
        C = Model.AddChildTask(P);
        C->SetText("Inside");
        Table.SetModel(&Model);
        Table.SetRows(&Rows);
        Table.resize(500, 300);
        Chart.resize(600, 300);
        Chart.show();
        Table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Table));
        Table.setFocus();
        Table.SetCurrentTask(A);
    }
    void TearDown() override {
        Table.SetModel(nullptr);
        Chart.SetModel(nullptr);
    }

    TGtTask* Task(TDateTime Start, int Hours, const std::string& Name) {
        TGtTask* t = Model.AddTask();
        t->SetText(Name);
        t->Durations()->First()->SetStartAndHours(Hours, Start);
        return t;
    }
    std::string Cell(TGtTask* T, TGtTableColumn C) const { return GtTableCellText(Model, *T, C); }
    void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Table, static_cast<Qt::Key>(K), M);
        QApplication::processEvents();
    }
    // F2 on the cell, the text typed over the selected old one, and Enter.
    void Type(TGtTask* T, TGtTableColumn Column, const QString& Text) {
        Table.SetCurrentTask(T);
        Table.SetCurrentColumn(Column);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Table.IsEditing());
        QTest::keyClicks(Table.CellEditor(), Text);
        Key(Qt::Key_Return);
    }
    std::vector<int> RowIds() {
        std::vector<int> ids;
        for (int r = 0; r < Rows.RowCount(); ++r)
            ids.push_back(Rows.RowTask(r)->ID());
        return ids;
    }

    TGtCalendar Calendar;
    TGtSimpleModel Model;
    TkwGantt Chart;
    TGtChartTableRows Rows{&Chart};
    TGtTaskTable Table;
    TGtTask *A, *B, *P, *C;
};

TEST_F(TaskTableTest, TypingIntoEachColumnEditsTheTask) {
    struct Case {
        TGtTask* Task;
        TGtTableColumn Column;
        const char* Text;
        TGtTableColumn Shows;
        const char* Expected;
    };
    const Case cases[] = {
        {A, tlName, "Draft", tlName, "Draft"},
        {A, tlStart, "2024-01-09 10:00", tlStart, "2024-01-09 10:00"},
        {B, tlFinish, "2024-01-10 12:00", tlHours, "12"},
        {B, tlHours, "4", tlFinish, "2024-01-09 12:00"},
        {A, tlComplete, "40", tlComplete, "40%"},
        {B, tlPredecessors, "1FS+2h", tlPredecessors, "1FS+2h"},
    };
    for (const Case& c : cases) {
        Type(c.Task, c.Column, QString::fromLatin1(c.Text));
        EXPECT_FALSE(Table.IsEditing()) << c.Text << ": " << Table.LastError().toStdString();
        EXPECT_EQ(Cell(c.Task, c.Shows), c.Expected) << c.Text;
    }
    // Typing a character starts editing with it; Escape leaves the task as it was.
    Table.SetCurrentTask(A);
    Table.SetCurrentColumn(tlName);
    QTest::keyClicks(&Table, QStringLiteral("Z"));
    ASSERT_TRUE(Table.IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), Table.CellEditor()) << "the next keys go to the cell";
    QTest::keyClicks(Table.CellEditor(), QStringLiteral("ed"));
    EXPECT_EQ(Table.CellEditor()->text(), QStringLiteral("Zed"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Table.IsEditing());
    EXPECT_EQ(A->Text(), "Draft");
}

TEST_F(TaskTableTest, ABadPredecessorTextIsShownAtTheCellAndChangesNothing) {
    Type(B, tlPredecessors, QStringLiteral("1; 99"));
    EXPECT_TRUE(Table.IsEditing()) << "the text stays for mending";
    EXPECT_EQ(Table.LastError(), QStringLiteral("No task has ID 99."));
    EXPECT_EQ(Model.Relationships()->Count(), 0);
    EXPECT_EQ(Table.CellEditor()->text(), QStringLiteral("1; 99"));
    // Mended, it goes in.
    Table.CellEditor()->setText(QStringLiteral("1"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(Table.IsEditing());
    EXPECT_EQ(Cell(B, tlPredecessors), "1FS");
    // A parent's finish takes no typing.
    Table.SetCurrentTask(P);
    Table.SetCurrentColumn(tlFinish);
    Key(Qt::Key_F2);
    EXPECT_FALSE(Table.IsEditing());
    EXPECT_NE(Table.LastError().indexOf(QStringLiteral("follow its children")), -1);
}

TEST_F(TaskTableTest, KeyboardMovesTheCurrentRowAndRunsTheRowCommands) {
    QSignalSpy current(&Table, &TGtTaskTable::currentTaskChanged);
    Key(Qt::Key_Down);
    EXPECT_EQ(Table.CurrentTask(), B);
    Key(Qt::Key_End);
    EXPECT_EQ(Table.CurrentTask(), C);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Table.CurrentTask(), A);
    Key(Qt::Key_Up);
    EXPECT_EQ(Table.CurrentTask(), A) << "the first row stays current";
    EXPECT_EQ(current.count(), 3);

    // Insert: a new task after the current row at its level, its name being edited.
    Table.SetCurrentTask(B);
    Key(Qt::Key_Insert);
    ASSERT_TRUE(Table.IsEditing());
    QTest::keyClicks(Table.CellEditor(), QStringLiteral("Test"));
    Key(Qt::Key_Return);
    TGtTask* created = Table.CurrentTask();
    EXPECT_EQ(created->Text(), "Test");
    EXPECT_EQ(RowIds(), (std::vector<int>{1, 2, 5, 3, 4}));
    EXPECT_EQ(created->StartTime(), B->StartTime());
    EXPECT_EQ(created->TotalHours(), 8);

    // Indent and outdent.
    Key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(created->Parent(), B);
    Key(Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(created->Parent(), nullptr);
    EXPECT_EQ(RowIds(), (std::vector<int>{1, 2, 5, 3, 4}));
    Table.SetCurrentTask(A);
    Key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(A->Parent(), nullptr);
    EXPECT_NE(Table.LastError().indexOf(QStringLiteral("first of its level")), -1);

    // Delete: the row that takes its place becomes current.
    Table.SetCurrentTask(created);
    Key(Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_FALSE(Model.ContainsTask(created));
    EXPECT_EQ(Table.CurrentTask(), P);
}

// Changes made past the table (undo, the chart, another window) are caught up once each burst
// of notifications is over, and again after every later burst: an edit of a deleted task ends
// and the row now in its place becomes current.
TEST_F(TaskTableTest, ChangesMadeElsewhereAreCaughtUpAfterEveryBurst) {
    QSignalSpy current(&Table, &TGtTaskTable::currentTaskChanged);
    for (TGtTask* gone : {A, B}) {
        SCOPED_TRACE(gone->Text());
        Table.SetCurrentTask(gone);
        Table.SetCurrentColumn(tlName);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Table.IsEditing());
        current.clear();
        for (int i = 0; i < 3; ++i)
            Task(Mon(8), 8, "Extra");
        Model.DeleteTask(gone);
        QApplication::processEvents();
        EXPECT_FALSE(Table.IsEditing());
        ASSERT_EQ(current.count(), 1);
        EXPECT_EQ(current.at(0).at(0).value<TGtTask*>(), Model.Tasks(0));
    }
}

TEST_F(TaskTableTest, RowsLieWhereTheChartsRowsLie) {
    for (int i = 0; i < 40; ++i)
        Task(Mon(8, i % 5), 8, "More");
    auto aligned = [&] {
        Chart.RepaintChart();
        for (TGtTask* t : {A, B, P, C}) {
            TRect chartRow;
            Chart.Painter()->TaskRowRect(t, chartRow);
            EXPECT_EQ(Table.RowRect(t).top(), chartRow.Top) << t->Text();
            EXPECT_EQ(Table.RowRect(t).height(), chartRow.Bottom - chartRow.Top) << t->Text();
        }
    };
    aligned();
    EXPECT_EQ(Rows.HeaderHeight(), Chart.Timeline()->Height());
    // The wheel over the table scrolls both sides.
    QWheelEvent wheel(QPointF(50, 100), Table.mapToGlobal(QPointF(50, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Table, &wheel);
    EXPECT_EQ(Chart.VScrollBar()->Position(), 75);
    aligned();
    // Moving the current row past the bottom scrolls both sides as well.
    Table.SetCurrentTask(A);
    for (int i = 0; i < 20; ++i)
        Key(Qt::Key_Down);
    EXPECT_GT(Chart.VScrollBar()->Position(), 75);
    aligned();
}

TEST_F(TaskTableTest, ExpandingInEitherPlaceShowsInBoth) {
    EXPECT_EQ(Rows.RowCount(), 4);
    // The handle of the parent's name cell.
    const QRect handle = Table.Painter().HandleRect(Rows, Rows.RowOf(P), 0);
    QTest::mouseClick(&Table, Qt::LeftButton, Qt::NoModifier, handle.center());
    EXPECT_FALSE(P->Expanded());
    EXPECT_EQ(Rows.RowCount(), 3);
    EXPECT_EQ(Chart.GetVisibleTaskCount(), 3);
    // From the model's side (a file, the chart): the table follows at once.
    P->SetExpanded(true);
    EXPECT_EQ(Rows.RowOf(C), 3);
    Table.SetCurrentTask(P);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(P->Expanded());
}

// The table reads the chart's kept rows, which an expansion or collapse splices rather than lays
// out again: the table sees the rows a fresh layout gives, at the chart's heights.
TEST_F(TaskTableTest, RowsFollowACollapseOfKeptRows) {
    std::vector<TGtTask*> groups;
    for (int g = 0; g < 3; ++g) {
        groups.push_back(Task(Mon(8, g), 8, "Group"));
        for (int c = 0; c < 3; ++c)
            Model.AddChildTask(groups.back())->SetText("Child");
    }
    bool joined = false;
    Model.JoinRelationship(groups[0]->Children()[2], groups[2]->Children()[0], joined, ndFS);
    Chart.RepaintChart();
    ASSERT_EQ(Rows.RowCount(), 16);
    for (TGtTask* collapsed : {groups[1], groups[0], P}) {
        collapsed->SetExpanded(false);
        TGtRowLayout fresh;
        fresh.Rebuild(&Model);
        std::vector<int> ids;
        for (TGtTask* t : fresh.Rows())
            ids.push_back(t->ID());
        EXPECT_EQ(RowIds(), ids);
        Chart.RepaintChart();
        for (TGtTask* t : {groups[2], groups[2]->Children()[2], P}) {
            TRect chartRow;
            Chart.Painter()->TaskRowRect(t, chartRow);
            EXPECT_EQ(Table.RowRect(t).top(), chartRow.Top);
            EXPECT_EQ(Rows.RowOf(t), fresh.RowOf(&Model, t));
        }
    }
}

} // namespace
