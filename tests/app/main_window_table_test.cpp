// The task table in the main window: one selection with the chart, the focus at start, the
// name filter in both, the View commands and what the window remembers between runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/uComputeTesting.h"
#include "app/uMain.h"
#include "rtl/DateUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr TDateTime FixedNow = 39463.4375; // 2008-01-16 10:30
const std::string Demo = std::string(KWG_SOURCE_DIR) + "/examples/demo.xmlprj";

class MainWindowTable : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("kwg_table_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        W = Make();
    }
    void TearDown() override {
        W.reset();
        fs::remove_all(Dir);
    }
    std::unique_ptr<TfmMain> Make(std::vector<std::string> Arguments = {}) {
        auto w = std::make_unique<TfmMain>();
        w->Dialogs.MessageBox = [](const QString&, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
            return QMessageBox::Yes;
        };
        w->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        const QString ini = QString::fromStdString((Dir / "settings.ini").string());
        w->Dialogs.Settings = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        w->kwGantt1()->SetClock([] { return FixedNow; });
        w->resize(1200, 600);
        w->FormCreate(Arguments, false);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::processEvents();
        return w;
    }
    TGtTaskTable* Table() { return W->TaskTable(); }
    TkwGantt* Chart() { return W->kwGantt1(); }
    TGtSimpleModel* Model() { return W->GtSimpleModel1(); }
    void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(K), M);
        QApplication::processEvents();
    }
    void Trigger(const char* Action) {
        QAction* a = W->findChild<QAction*>(QString::fromLatin1(Action));
        ASSERT_TRUE(a) << Action;
        a->trigger();
        QApplication::processEvents();
    }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<std::string> Errors;
};

TEST_F(MainWindowTable, OneSelectionForTableAndChart) {
    W = Make({Demo});
    ASSERT_TRUE(Errors.empty());
    EXPECT_EQ(QApplication::focusWidget(), Table()) << "the table has the keys from the start";
    // The file's selected task is current in the table.
    ASSERT_TRUE(Chart()->Selected());
    EXPECT_EQ(Table()->CurrentTask(), Chart()->Selected());
    // A row made current selects its task in the chart...
    Key(Qt::Key_Home);
    EXPECT_EQ(Chart()->Selected(), Model()->Tasks(0));
    Key(Qt::Key_Down);
    EXPECT_EQ(Chart()->Selected()->ID(), 2);
    // ... and a bar clicked selects its row.
    TGtTask* t = Model()->FindTaskByID(7);
    TRect bar;
    Chart()->Painter()->TaskBarRect(t, bar);
    ASSERT_LT(bar.Left, bar.Right);
    QTest::mouseClick(Chart(), Qt::LeftButton, Qt::NoModifier, QPoint(bar.Left + 2, (bar.Top + bar.Bottom) / 2));
    QApplication::processEvents();
    EXPECT_EQ(Chart()->Selected(), t);
    EXPECT_EQ(Table()->CurrentTask(), t);
    // A deleted current task hands the selection to the row now in its place.
    Table()->setFocus();
    Key(Qt::Key_Delete);
    EXPECT_FALSE(Model()->ContainsTask(t));
    ASSERT_TRUE(Table()->CurrentTask());
    EXPECT_EQ(Table()->CurrentTask()->ID(), 8);
    EXPECT_EQ(Chart()->Selected(), Table()->CurrentTask());
}

// A page of rows in the table selects the task there and scrolls both sides: the chart paints
// that in one picture, not once for the rows and again for the selection.
TEST_F(MainWindowTable, APageDownInTheTablePaintsTheChartOnce) {
    for (int i = 0; i < 200; ++i) {
        TGtTask* t = Model()->AddTask();
        t->Durations()->First()->SetStartAndHours(8, FixedNow + i % 5);
    }
    Table()->setFocus();
    Key(Qt::Key_Home);
    for (int page = 0; page < 3; ++page) {
        const int offset = Chart()->VScrollBar()->Position();
        const unsigned painted = Chart()->BufferGeneration();
        Key(Qt::Key_PageDown);
        ASSERT_GT(Chart()->VScrollBar()->Position(), offset);
        EXPECT_EQ(Chart()->BufferGeneration(), painted + 1);
        EXPECT_EQ(Chart()->Selected(), Table()->CurrentTask());
        EXPECT_TRUE(Table()->rect().contains(Table()->RowRect(Table()->CurrentTask())));
    }
}

TEST_F(MainWindowTable, AnEmptyProjectStartsWithTheFirstTaskCurrentOnceThereIsOne) {
    EXPECT_EQ(Table()->CurrentTask(), nullptr);
    Key(Qt::Key_Insert);
    ASSERT_TRUE(Table()->IsEditing());
    QTest::keyClicks(Table()->CellEditor(), QStringLiteral("First"));
    Key(Qt::Key_Return);
    ASSERT_EQ(Model()->Count(), 1);
    EXPECT_EQ(Model()->Tasks(0)->Text(), "First");
    EXPECT_EQ(Chart()->Selected(), Model()->Tasks(0));
    // A new task of an empty project starts where the chart's view starts.
    EXPECT_EQ(kwg::DateOf(Model()->Tasks(0)->StartTime()), kwg::DateOf(Chart()->StartDate()));
}

TEST_F(MainWindowTable, FilterShowsMatchesWithTheirAncestorsInBoth) {
    W = Make({Demo});
    const int all = Chart()->GetVisibleTaskCount();
    Key(Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = W->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("NET"));
    QApplication::processEvents();
    // Network layout (under Design), Network cabling (under Build-out / Technical rooms).
    std::vector<std::string> shown;
    for (int r = 0; r < Table()->Rows()->RowCount(); ++r)
        shown.push_back(Table()->Rows()->RowTask(r)->Text());
    EXPECT_EQ(shown, (std::vector<std::string>{"Design", "Network layout", "Build-out", "Technical rooms", "Network cabling"}));
    EXPECT_EQ(Chart()->GetVisibleTaskCount(), 5);
    // A rename that stops matching takes the task out once the edit is over.
    Model()->FindTaskByID(7)->SetText("Wiring plan");
    QApplication::processEvents();
    EXPECT_EQ(Chart()->GetVisibleTaskCount(), 3);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(Chart()->GetVisibleTaskCount(), all);
}

TEST_F(MainWindowTable, ViewCommandsFindThePlanInTime) {
    W = Make({Demo});
    TDateTime start = 0, finish = 0;
    ASSERT_TRUE(W->ProjectSpan(start, finish));
    auto inView = [&](TDateTime Moment) {
        const TRect area = Chart()->GetChartRect();
        const int x = Chart()->DateToX(Moment);
        return x >= area.Left && x < area.Right;
    };
    Trigger("actGoToToday");
    EXPECT_TRUE(inView(FixedNow));
    EXPECT_FALSE(inView(start));
    Trigger("actGoToProjectStart");
    EXPECT_TRUE(inView(start));
    Trigger("actZoomToFit");
    EXPECT_TRUE(inView(start));
    EXPECT_TRUE(inView(finish));
    const TGtViewZoomType fitted = Chart()->ViewZoom();
    ASSERT_GT(fitted, GtMinViewZoom);
    // One level finer no longer fits.
    Chart()->SetViewZoom(static_cast<TGtViewZoomType>(fitted - 1));
    Chart()->Timeline()->SetStartDate(start);
    EXPECT_GT(Chart()->DateToX(finish) - Chart()->DateToX(start), Chart()->GetChartRect().Right - Chart()->GetChartRect().Left);
    // A row made current brings its bar into view.
    Trigger("actGoToToday");
    Table()->setFocus();
    Key(Qt::Key_Home);
    EXPECT_TRUE(inView(Model()->Tasks(0)->StartTime()));
}

TEST_F(MainWindowTable, OpeningAFileWhoseViewShowsNoTaskScrollsToThem) {
    // The demo with its stored view start a year before its tasks.
    std::ifstream in(Demo, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "<StartDate>2027-02-26</StartDate>";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "<StartDate>2026-02-26</StartDate>");
    const std::string file = (Dir / "far.xmlprj").string();
    std::ofstream(file, std::ios::binary) << text;
    W->FileOpen1Accept(file);
    QApplication::processEvents();
    ASSERT_TRUE(Errors.empty());
    TDateTime start = 0, finish = 0;
    ASSERT_TRUE(W->ProjectSpan(start, finish));
    const int x = Chart()->DateToX(start);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, Chart()->GetChartRect().Right);
}

// Opening a project over another one, in the middle of everything the window holds of the
// old one (a filter, a current row, a cell being edited, an edit to undo, painted rows): all
// of it goes with the old project, and the window works on the new one.
TEST_F(MainWindowTable, OpeningOverAProjectInUseLeavesNothingOfIt) {
    W = Make({Demo});
    const int all = Chart()->GetVisibleTaskCount();
    const TGtSimpleModel* before = Model();
    Table()->setFocus();
    Key(Qt::Key_Home);
    const std::string first = Model()->Tasks(0)->Text();
    ASSERT_TRUE(Table()->StartEdit());
    QTest::keyClicks(Table()->CellEditor(), QStringLiteral("Renamed"));
    Key(Qt::Key_Return);
    ASSERT_NE(Model()->Tasks(0)->Text(), first);
    Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(W->findChild<QLineEdit*>(QStringLiteral("edtFilter")), QStringLiteral("NET"));
    QApplication::processEvents();
    ASSERT_LT(Chart()->GetVisibleTaskCount(), all);
    Table()->setFocus();
    Key(Qt::Key_End);
    ASSERT_TRUE(Table()->StartEdit());
    ASSERT_TRUE(W->findChild<QAction*>(QStringLiteral("actUndo"))->isEnabled());
    const unsigned painted = Chart()->BufferGeneration();

    W->FileOpen1Accept(Demo);
    QApplication::processEvents();
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_NE(Model(), before);
    EXPECT_EQ(Chart()->Model(), Model());
    EXPECT_EQ(Model()->Tasks(0)->Text(), first);
    EXPECT_FALSE(Table()->IsEditing());
    EXPECT_FALSE(W->findChild<QAction*>(QStringLiteral("actUndo"))->isEnabled());
    EXPECT_FALSE(W->Modified());
    EXPECT_EQ(Chart()->GetVisibleTaskCount(), all) << "the filter went with the old project";
    ASSERT_EQ(Table()->Rows()->RowCount(), all);
    for (int r = 0; r < all; ++r)
        EXPECT_TRUE(Model()->ContainsTask(Table()->Rows()->RowTask(r))) << r;
    ASSERT_TRUE(Chart()->Selected());
    EXPECT_TRUE(Model()->ContainsTask(Chart()->Selected()));
    EXPECT_EQ(Table()->CurrentTask(), Chart()->Selected());
    Chart()->repaint();
    EXPECT_GT(Chart()->BufferGeneration(), painted);
    // Keys and commands act on the new project.
    Table()->setFocus();
    Key(Qt::Key_Home);
    EXPECT_EQ(Chart()->Selected(), Model()->Tasks(0));
    Key(Qt::Key_Delete);
    EXPECT_TRUE(W->findChild<QAction*>(QStringLiteral("actUndo"))->isEnabled());
    Trigger("actUndo");
    EXPECT_EQ(Model()->Tasks(0)->ID(), 1);
}

namespace {

// Learns when the component it watches is destroyed.
class TFreeWatch : public TComponent {
public:
    explicit TFreeWatch(TComponent* Watched) { FreeNotification(Watched); }
    bool Freed = false;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            Freed = true;
    }
};

} // namespace

// The user sees the opened project before the one it replaced is freed, and the replaced one
// is freed whole, with nothing of the window left on it.
TEST_F(MainWindowTable, AReplacedProjectIsFreedOnlyOnceTheNewOneIsPainted) {
    W = Make({Demo});
    TFreeWatch first(Model());
    unsigned paintedWhenShown = 0;
    bool freedWhenShown = true;
    QObject::connect(W.get(), &TfmMain::projectShown, [&] {
        paintedWhenShown = Chart()->BufferGeneration();
        freedWhenShown = first.Freed;
    });
    const unsigned painted = Chart()->BufferGeneration();
    W->FileOpen1Accept(Demo);
    EXPECT_TRUE(W->ReplacedProjectPending());
    EXPECT_FALSE(first.Freed);
    for (int i = 0; i < 500 && W->ReplacedProjectPending(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(W->ReplacedProjectPending());
    EXPECT_TRUE(first.Freed);
    EXPECT_GT(paintedWhenShown, painted) << "painted before the old project went";
    EXPECT_FALSE(freedWhenShown);
    // The calculator and the chart work on the new project's calendar.
    EXPECT_EQ(W->ComputeTesting()->Calendar(), W->GtCalendar1());
    EXPECT_EQ(Chart()->DefaultCalendar(), W->GtCalendar1());
    EXPECT_EQ(W->GtAdapter1()->Gantt(), Chart());
    // The file's text went too; a save writes the whole project from the objects.
    EXPECT_TRUE(W->kwXMLDoc()->XMLText()->Text().empty());
    const std::string saved = (Dir / "saved.xmlprj").string();
    W->FileSaveAs1Accept(saved);
    TGtProjectSession reread;
    reread.Open(saved);
    ASSERT_EQ(reread.Model()->Count(), Model()->Count());
    EXPECT_EQ(reread.Model()->Relationships()->Count(), Model()->Relationships()->Count());
    EXPECT_EQ(reread.Model()->Tasks(0)->Text(), Model()->Tasks(0)->Text());

    // Opened again before anything was painted: never three projects at once.
    TFreeWatch second(Model());
    W->FileOpen1Accept(Demo);
    W->Action("actNewProject")->trigger();
    EXPECT_TRUE(second.Freed);
    EXPECT_TRUE(W->ReplacedProjectPending());
    EXPECT_EQ(Model()->Count(), 0);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(MainWindowTable, SplitterAndColumnsAreRememberedBetweenRuns) {
    Table()->SetColumnWidth(tlName, 250);
    Table()->SetColumnShown(tlPredecessors, false);
    W->ChartSplitter()->setSizes({300, 900});
    const int tableWidth = W->ChartSplitter()->sizes().front();
    W->SaveViewSettings();
    W = Make();
    EXPECT_EQ(Table()->Painter().Columns.Width[tlName], 250);
    EXPECT_FALSE(Table()->Painter().Columns.Shown[tlPredecessors]);
    EXPECT_TRUE(Table()->Painter().Columns.Shown[tlHours]);
    EXPECT_EQ(W->ChartSplitter()->sizes().front(), tableWidth);
}

} // namespace
