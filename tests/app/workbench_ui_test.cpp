// The main window as a first-time user meets it: its picture next to the command line's, the
// menu bar, the caption and status bar, and the chart's mouse and wheel habits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <set>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "adapter/GtProjectSession.h"
#include "app/kwColorBox.h"
#include "app/uComputeTesting.h"
#include "app/uMain.h"
#include "app/ui_uMain.h"
#include "gantt/uLocalHintWindow.h"
#include "rtl/DateUtils.h"
#include "chart/GtWorkbenchSettings.h"

namespace fs = std::filesystem;

namespace {

// 2008-01-16 10:30, a Wednesday.
constexpr TDateTime FixedNow = 39463.4375;

const std::string Demo = std::string(KWG_SOURCE_DIR) + "/examples/demo.xmlprj";

class WorkbenchUi : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("kwg_ui_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        W = std::make_unique<TfmMain>();
        W->Dialogs.MessageBox = [this](const QString& Title, const QString& Text, QMessageBox::Icon,
                                       QMessageBox::StandardButtons) {
            Shown.push_back(Title + QLatin1Char('|') + Text);
            return Answer;
        };
        W->Dialogs.OpenFileName = [this] { return OpenAnswer; };
        W->Dialogs.SaveFileName = [this] { return SaveAnswer; };
        W->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        W->kwGantt1()->SetClock([] { return FixedNow; });
        W->resize(1000, 600);
        W->FormCreate({}, false);
    }
    void TearDown() override {
        W.reset();
        fs::remove_all(Dir);
    }
    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
    TkwGantt* Chart() { return W->kwGantt1(); }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<QString> Shown;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    QString OpenAnswer, SaveAnswer;
    std::vector<std::string> Errors;
};

} // namespace

// The command line paints a file through a session given the workbench's stored settings; the
// window through its own chart. The pictures are the same pixel for pixel.
TEST_F(WorkbenchUi, TheWindowsChartIsTheRenderOfItsFile) {
    W->FileOpen1Accept(Demo);
    ASSERT_TRUE(Errors.empty());
    const QImage window = RenderGantt(*Chart(), 900, 420);

    TGtProjectSession session;
    ApplyWorkbenchSettings(*session.Gantt());
    session.Gantt()->SetClock([] { return FixedNow; });
    session.Open(Demo);
    const QImage render = RenderGantt(*session.Gantt(), 900, 420);
    ASSERT_EQ(window.size(), render.size());
    int differing = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            differing += window.pixel(x, y) != render.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(session.Gantt()->Timeline()->Height(), Chart()->Timeline()->Height());
    EXPECT_EQ(session.Gantt()->Options()->DefaultRowHeight(), 25);
    EXPECT_EQ(session.Gantt()->Options()->LinkColor(), clBlue);
}

namespace {

// The letter after "&" in a caption, upper case; none for a caption without one.
QChar Mnemonic(const QString& Caption) {
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&'))
            continue;
        if (Caption[i + 1] != QLatin1Char('&'))
            return Caption[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

std::vector<QToolButton*> ToolButtons(TfmMain& W) {
    std::vector<QToolButton*> buttons;
    for (QToolBar* bar : {W.ProjectToolBar(), W.TaskToolBar()})
        for (QAction* a : bar->actions())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                buttons.push_back(b);
    return buttons;
}

} // namespace

// Every toolbar command is in the menu bar, the usual shortcuts are there, and no menu title
// takes a letter that a toolbar caption already answers to with Alt.
TEST_F(WorkbenchUi, TheMenuBarHoldsEveryToolbarCommand) {
    const std::pair<QMenu*, const char*> menus[] = {{W->mnuFile, "&File"},       {W->mnuEdit, "Ed&it"},
                                                    {W->mnuView, "&View"},       {W->mnuProject, "&Project"},
                                                    {W->mnuHelp, "&Help"}};
    std::set<QAction*> inMenus;
    std::set<QChar> titleLetters;
    ASSERT_EQ(W->menuBar()->actions().size(), 5);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(menus[i].first, nullptr);
        EXPECT_EQ(W->menuBar()->actions()[i], menus[i].first->menuAction());
        EXPECT_EQ(menus[i].first->title(), QString::fromLatin1(menus[i].second));
        titleLetters.insert(Mnemonic(menus[i].first->title()));
        for (QAction* a : menus[i].first->actions())
            inMenus.insert(a);
    }
    for (QToolBar* bar : {W->ProjectToolBar(), W->TaskToolBar()})
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            // A caption of its own stands in for the action of the same name.
            QAction* source = W->Action(a->objectName().remove(QStringLiteral("Item")).toLatin1().constData());
            EXPECT_TRUE(inMenus.count(source)) << a->text().toStdString();
        }
    for (QToolButton* b : ToolButtons(*W))
        EXPECT_FALSE(titleLetters.count(Mnemonic(b->text()))) << b->text().toStdString();

    const std::pair<const char*, QKeySequence> keys[] = {
        {"actNewProject", QKeySequence(QStringLiteral("Ctrl+N"))},
        {"FileOpen1", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"actSaveProject", QKeySequence(QStringLiteral("Ctrl+S"))},
        {"FileSaveAs1", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        {"actExit", QKeySequence(QStringLiteral("Ctrl+Q"))},
    };
    for (const auto& [name, key] : keys) {
        ASSERT_NE(W->Action(name), nullptr) << name;
        EXPECT_EQ(W->Action(name)->shortcut(), key) << name;
        EXPECT_TRUE(inMenus.count(W->Action(name))) << name;
    }
}

class ShownWorkbench : public WorkbenchUi {
protected:
    void SetUp() override {
        WorkbenchUi::SetUp();
        // Wide enough for every toolbar button to stand in its bar.
        W->resize(1600, 700);
        W->show();
        QApplication::setActiveWindow(W.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
    }
    int Tasks() { return W->GtSimpleModel1()->Count(); }
    // A button pressed by its letter clicks a moment later, as it shows itself pressed.
    void Alt(Qt::Key Key) {
        QTest::keyClick(W.get(), Key, Qt::AltModifier);
        QTest::qWait(250);
    }
};

// The toolbar buttons show their captions with the "&" letter, and Alt+letter presses the
// button of the sheet in view.
TEST_F(ShownWorkbench, ToolbarCaptionsAnswerToAltAndTheirLetter) {
    std::set<QString> captions;
    for (QToolButton* b : ToolButtons(*W))
        captions.insert(b->text());
    for (const char* c : {"&Save Current Project", "&Calc test", "&Task Information", "&Blast Duration", "Cr&eate Task",
                          "&Create sub task", "&Delete Task", "C&lear all tasks", "&Open...", "Save &As..."})
        EXPECT_TRUE(captions.count(QString::fromLatin1(c))) << c;

    W->Form()->PageControl1->setCurrentWidget(W->Form()->TabSheet7);
    Alt(Qt::Key_E);
    Alt(Qt::Key_E);
    EXPECT_EQ(Tasks(), 2) << "Alt+E: Create Task";
    Alt(Qt::Key_L);
    EXPECT_EQ(Tasks(), 0) << "Alt+L: Clear all tasks";

    bool calculator = false;
    W->Dialogs.ShowModal = [&](TfmComputeTesting&) { calculator = true; };
    Alt(Qt::Key_C);
    EXPECT_FALSE(calculator) << "Alt+C on the task sheet is Create sub task, disabled without a selection";
    W->Form()->PageControl1->setCurrentWidget(W->Form()->TabSheet6);
    Alt(Qt::Key_C);
    EXPECT_TRUE(calculator) << "Alt+C on the project sheet: Calc test";
}

// Ctrl+Q goes the one way a window closes: the unsaved-changes prompt when there are changes,
// else the close question.
TEST_F(ShownWorkbench, CtrlQTakesTheWindowsClosePath) {
    W->actCreateTaskExecute();
    Answer = QMessageBox::Cancel;
    QTest::keyClick(W.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("unsaved changes"))) << Shown[0].toStdString();
    EXPECT_TRUE(W->isVisible());

    W->SetModified(false);
    Shown.clear();
    Answer = QMessageBox::No;
    QTest::keyClick(W.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Alert|Are you sure to close"))) << Shown[0].toStdString();
    EXPECT_TRUE(W->isVisible());
    Answer = QMessageBox::Yes;
    QTest::keyClick(W.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(W->isVisible());
}

// "*" before the file name while there are unsaved changes; a save says so in the status bar;
// Open and Save As start in the current file's folder.
TEST_F(WorkbenchUi, CaptionStatusBarAndDialogFolder) {
    const QString prefix = QString::fromLatin1(TfmMain::CaptionPrefix);
    EXPECT_EQ(W->windowTitle(), prefix + QStringLiteral("NoName"));
    EXPECT_EQ(W->DialogFolder(), QString());
    W->actCreateTaskExecute();
    EXPECT_EQ(W->windowTitle(), prefix + QStringLiteral("*NoName"));

    const std::string file = Path("plan.xmlprj");
    W->FileSaveAs1Accept(file);
    EXPECT_EQ(W->windowTitle(), prefix + QString::fromStdString(file));
    EXPECT_EQ(W->statusBar()->currentMessage(), QStringLiteral("Saved plan.xmlprj at 10:30"));
    EXPECT_EQ(W->DialogFolder(), QString::fromStdString(Dir.string()));

    W->actCreateTaskExecute();
    EXPECT_EQ(W->windowTitle(), prefix + QStringLiteral("*") + QString::fromStdString(file));
    W->Action("actUndo")->trigger();
    EXPECT_EQ(W->windowTitle(), prefix + QString::fromStdString(file)) << "undone back to the saved state";
    W->actCreateTaskExecute();
    W->actSaveProjectExecute();
    EXPECT_EQ(W->windowTitle(), prefix + QString::fromStdString(file));
    W->FileOpen1Accept(file);
    EXPECT_EQ(W->windowTitle(), prefix + QString::fromStdString(file));
}

// A right click on a bar selects its task first, so the menu's task commands are enabled.
TEST_F(WorkbenchUi, RightClickOnABarSelectsItsTaskBeforeTheMenu) {
    W->FileOpen1Accept(Demo);
    Chart()->resize(900, 400);
    RenderGantt(*Chart(), 900, 400);
    Chart()->SetSelected(nullptr);
    TGtTask* task = W->GtSimpleModel1()->Tasks(0);
    TRect bar;
    Chart()->Painter()->TaskBarRect(task, bar);
    ASSERT_FALSE(bar.IsEmpty());
    // The menu request comes in widget pixels, the border around the chart's own.
    emit Chart()->customContextMenuRequested(QPoint(bar.Left + 1, bar.Top + 1) + Chart()->ChartOrigin());
    EXPECT_EQ(Chart()->Selected(), task);
    EXPECT_TRUE(W->Action("actDeleteTask")->isEnabled());
    W->PopupMenu1()->close();
    // On empty space the selection stays as it was.
    emit Chart()->customContextMenuRequested(QPoint(bar.Left + 1, Chart()->GetChartRect().Bottom - 2) +
                                             Chart()->ChartOrigin());
    EXPECT_EQ(Chart()->Selected(), task);
    W->PopupMenu1()->close();
}

TEST_F(WorkbenchUi, AFailedOpenNamesTheFile) {
    const std::string bad = Path("bad.xmlprj");
    std::ofstream(bad) << "<Project><Tasks><Task>";
    W->Dialogs.OpenFileName = [&] { return QString::fromStdString(bad); };
    W->Action("FileOpen1")->trigger();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].rfind("Could not open " + bad + ": ", 0), 0u) << Errors[0];
    EXPECT_EQ(W->FileName(), "NoName");
}

// The information box writes date-times as the task information window does: no time at
// midnight.
TEST(TaskInformationText, LeavesTheTimeOutAtMidnight) {
    TGtSimpleModel model;
    TGtTask* task = model.AddTask();
    task->SetText("Night");
    const TDateTime day = kwg::EncodeDate(2027, 3, 1);
    task->Durations()->First()->SetPeriod(day, day + 1.5);
    const QStringList lines = TfmMain::TaskInformationText(task).split(QLatin1Char('\r'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("Task StartTime := ") + DateTimeToDisplayText(day) + QLatin1Char(' '));
    EXPECT_EQ(lines[1], QStringLiteral("Task StartTime := ") +
                            QLocale::system().toString(QDate(2027, 3, 1), QLocale::ShortFormat) + QLatin1Char(' '));
    EXPECT_EQ(lines[2], QStringLiteral("Task FinishTime := ") + DateTimeToDisplayText(day + 1.5));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("12:00:00"))) << lines[2].toStdString();
}
