// The main window through its real controls and commands, with scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/kwColorBox.h"
#include "app/kwCommFuncs.h"
#include "app/uComputeTesting.h"
#include "app/uMain.h"
#include "app/ui_uMain.h"
#include "rtl/DateUtils.h"

namespace fs = std::filesystem;

namespace {

// 2008-01-16 10:30, a Wednesday.
constexpr TDateTime FixedNow = 39463.4375;

// Reads the whole file in binary, so that two results compare byte for byte. A file that cannot be
// opened gives an empty string and no error; checks that look for some content therefore also
// prove that the file is there.
std::string ReadText(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next line of a test reads or opens it. An existing file is replaced, and bytes such
// as NUL are written as they are because the length comes from the string.
void WriteText(const fs::path& P, const std::string& S) { std::ofstream(P, std::ios::binary) << S; }

// One call of the message box hook. The icon is not kept, so no test can check it.
struct TShownMessage {
    QString Title;
    QString Text;
    QMessageBox::StandardButtons Buttons;
};

// One task as a project file keeps it.
struct TTaskPrint {
    std::string Text;
    int ID;
    int Depth;
    // Start time and hours of each duration, in the order the task holds them.
    std::vector<std::pair<TDateTime, int>> Segments;
    // Memberwise and exact: start times are compared without a tolerance, so a round trip through
    // a file has to give back the very same values.
    bool operator==(const TTaskPrint&) const = default;
};

// Walks the tree depth first and writes a parent before its children. Depth keeps the nesting
// visible in the flat list: a task with one child gives entries of depth 0 and 1, while two
// sibling tasks give 0 and 0, so a lost indent makes the lists differ.
void PrintTasks(TGtCustomModel* Model, TGtTask* Task, int Depth, std::vector<TTaskPrint>& Out) {
    TTaskPrint p{Task->Text(), Task->ID(), Depth, {}};
    for (int i = 0; i < Task->Durations()->Count(); ++i)
        p.Segments.emplace_back(Task->Durations()->Items(i)->StartTime(), Task->Durations()->Items(i)->Hours());
    Out.push_back(p);
    for (TGtTask* c = Model->FirstChild(Task); c; c = Model->NextChild(Task, c))
        PrintTasks(Model, c, Depth + 1, Out);
}

// Snapshot of a model as plain values. It holds no pointers into the model, so it can still be
// compared after a project was opened and the tasks it was taken from are gone.
std::vector<TTaskPrint> PrintModel(TGtCustomModel* Model) {
    std::vector<TTaskPrint> out;
    for (int i = 0; i < Model->Count(); ++i)
        PrintTasks(Model, Model->Tasks(i), 0, out);
    return out;
}

// Each dialog hook of the window is replaced by a lambda that records the call in a member and
// answers from another member. A test first sets the answers, then triggers a command and reads
// the records. The window is built in SetUp and must go in TearDown, because the lambdas write
// into members of this fixture.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs that go on side by side out of each other's files.
        Dir = fs::temp_directory_path() / ("kwg_main_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Also matters when a test calls SetUp a second time: whatever the test had put into the
        // directory by then is gone.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        W = std::make_unique<TfmMain>();
        // The hooks have to be in place before FormCreate, which may open a project named in the
        // arguments and report a failure through them.
        W->Dialogs.MessageBox = [this](const QString& Title, const QString& Text, QMessageBox::Icon,
                                       QMessageBox::StandardButtons Buttons) {
            Shown.push_back({Title, Text, Buttons});
            // With nothing queued the box is still recorded and answered with Ok. A test that
            // depends on a choice has to queue it before the command runs.
            if (Answers.empty())
                return QMessageBox::Ok;
            QMessageBox::StandardButton a = Answers.front();
            Answers.pop_front();
            return a;
        };
        W->Dialogs.InputBox = [this](const QString&, const QString& Prompt, QString& Value) {
            // Records the prompt together with the value offered, before that value is
            // overwritten: a prompt "Task Name:" offering "Survey" is kept as "Task Name:=Survey".
            Prompts.push_back(Prompt + QLatin1Char('=') + Value);
            // No answer set stands for a cancelled box: it returns false and leaves the value as
            // it was.
            if (!InputAnswer)
                return false;
            Value = *InputAnswer;
            return true;
        };
        W->Dialogs.OpenFileName = [this] { return OpenAnswer; };
        W->Dialogs.SaveFileName = [this] {
            ++SaveDialogs;
            return SaveAnswer;
        };
        W->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        W->Dialogs.OpenUrl = [this](const QUrl& U) { Urls.push_back(U); };
        // Only notes which form would be shown. Running it modally would block the test.
        W->Dialogs.ShowModal = [this](TfmComputeTesting& C) { Modal = &C; };
        // Set before FormCreate because the chart's first start date is worked out from today's
        // date; otherwise the expected dates would change with the day of the run.
        W->kwGantt1()->SetClock([] { return FixedNow; });
        W->resize(1000, 600);
        // The second argument switches on the registration of the project file type. It stays
        // false here so that ordinary tests leave the user's desktop data alone.
        W->FormCreate(Arguments(), false);
        // A fixed seed, so that the random demonstration tasks come out the same in each run.
        W->Randomize(7);
    }
    void TearDown() override {
        // The window has to go before the fixture's members do. Members are destroyed in reverse
        // order of declaration, so without this line the records the hooks write to would be gone
        // while the window still lived.
        W.reset();
        fs::remove_all(Dir);
    }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual std::vector<std::string> Arguments() { return {}; }

    Ui::TfmMain& F() { return *W->Form(); }
    TkwGantt* Chart() { return W->kwGantt1(); }
    TGtSimpleModel* Model() { return W->GtSimpleModel1(); }
    // Runs the command's handler and returns the last top-level task, which relies on the command
    // appending at the end. Tests that need the task selected select it themselves.
    TGtTask* NewTask() {
        W->actCreateTaskExecute();
        return Model()->Tasks(Model()->Count() - 1);
    }
    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
    // A small project on disk, written by the window itself.
    std::string SavedProject(const std::string& Name, int Tasks) {
        // Adds to the tasks already in the model. Afterwards the window stays on the written file:
        // it has its name and counts as unmodified.
        for (int i = 0; i < Tasks; ++i)
            NewTask();
        W->FileSaveAs1Accept(Path(Name));
        return Path(Name);
    }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<TShownMessage> Shown;
    // Taken from the front, one for each message box. Answers left over would go to the next
    // question, so tests assign the whole queue instead of appending to it.
    std::deque<QMessageBox::StandardButton> Answers;
    std::vector<QString> Prompts;
    // Unset means the input box is cancelled, which differs from an answer that is an empty text.
    std::optional<QString> InputAnswer;
    QString OpenAnswer, SaveAnswer;
    int SaveDialogs = 0;
    std::vector<std::string> Errors;
    std::vector<QUrl> Urls;
    // Not owned; stays null until the window asks for a modal form.
    TfmComputeTesting* Modal = nullptr;
};

} // namespace

// --- start -----------------------------------------------------------------------------------

TEST_F(MainWindow, StartsWithTheStoredSettingsAndNoName) {
    EXPECT_EQ(W->windowTitle(), QStringLiteral("kwGantt component demo by morvane-NoName"));
    EXPECT_EQ(W->FileName(), "NoName");
    EXPECT_FALSE(W->Modified());
    EXPECT_EQ(F().PageControl1->currentWidget(), F().TabSheet7);
    EXPECT_EQ(F().PageControl1->count(), 7);

    // The index in the list is the numeric value of the zoom type, and the tests use it that way
    // in both directions. A type added or moved in the enum has to move in the list too.
    ASSERT_EQ(F().cbViewTypes->count(), 14);
    EXPECT_EQ(F().cbViewTypes->itemText(0), QStringLiteral("vzDayHour"));
    EXPECT_EQ(F().cbViewTypes->itemText(13), QStringLiteral("vzHalfYear"));
    EXPECT_EQ(F().cbViewTypes->currentIndex(), static_cast<int>(vzMonthDay));
    ASSERT_EQ(F().cbxTaskStyle->count(), 8);
    EXPECT_EQ(F().cbxTaskStyle->currentText(), QStringLiteral("tsSolid"));
    ASSERT_EQ(F().cbxTaskTextAlign->count(), 3);
    EXPECT_EQ(F().cbxTaskTextAlign->currentText(), QStringLiteral("taTop"));

    EXPECT_EQ(F().cbxWorkareaColor->Selected(), clInfoBk);
    EXPECT_EQ(F().cbxStartColor->Selected(), clNavy);
    EXPECT_EQ(F().cbxEndColor->Selected(), clLime);
    EXPECT_EQ(F().cbxTaskColor->Selected(), clBlue);
    EXPECT_EQ(F().cbxProjectLine->Selected(), clBlue);
    EXPECT_TRUE(F().cbProjectLine->isChecked());
    EXPECT_TRUE(F().RadioButton3->isChecked());
    EXPECT_EQ(F().edtUnitWidth->value(), 28);

    TGtTimeline* t = Chart()->Timeline();
    // The view starts the day before today: the date part of 39463.4375 is 39463, less one is
    // 39462, which the date field shows as 2008-01-15.
    EXPECT_DOUBLE_EQ(t->StartDate(), kwg::DateOf(FixedNow) - 1);
    EXPECT_EQ(F().edtDate->date(), QDate(2008, 1, 15));
    EXPECT_EQ(t->Height(), 34);
    EXPECT_EQ(t->UnitWidth(), 28);
    EXPECT_EQ(t->Background(), 14215660);
    EXPECT_EQ(Chart()->Options()->DefaultRowHeight(), 25);
    EXPECT_EQ(Chart()->Options()->TaskBarHeight(), 8);
    EXPECT_EQ(Chart()->TaskDependency(), ndFS);
    EXPECT_EQ(Chart()->Model(), Model());
    EXPECT_EQ(Chart()->DefaultCalendar(), W->GtCalendar1());
    EXPECT_EQ(W->GtAdapter1()->Model(), Model());
    EXPECT_EQ(W->GtAdapter1()->xmlDocument(), W->kwXMLDoc());
    EXPECT_EQ(W->kwXMLDoc()->Indent(), 8);
    // The calendar's loaded hook gave every weekday the stored work time: 8 hours a day.
    TGtWeekCalendar* week = W->GtCalendar1()->WeekCalendar();
    EXPECT_EQ(week->Days(wdMonday)->WorkTime()->From1(), W->GtCalendar1()->DefaultWorkTime()->From1());
}

TEST_F(MainWindow, TaskCommandsFollowTheSelection) {
    auto enabled = [this](const char* Name) { return W->Action(Name)->isEnabled(); };
    // These commands need a selected task. The second list below holds commands that must work
    // with no selection, so they are enabled from the start.
    for (const char* name : {"actTaskInfo", "actReplaceTaskName", "actCreateSubTask", "actDeleteTask"})
        EXPECT_FALSE(enabled(name)) << name;
    for (const char* name : {"actCreateTask", "actClearAllTasks", "actBlastDuration", "FileOpen1", "Action1"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_FALSE(F().edtCompleteRate->isEnabled());

    TGtTask* task = NewTask();
    Chart()->SetSelected(task);
    for (const char* name : {"actTaskInfo", "actReplaceTaskName", "actCreateSubTask", "actDeleteTask"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_TRUE(F().edtCompleteRate->isEnabled());
    // Selecting a task also loads its rate into the field, so that a later edit starts from the
    // task's own value.
    EXPECT_EQ(F().edtCompleteRate->value(), task->CompleteRate());

    // The toolbar items with captions of their own follow their actions.
    QAction* item = W->findChild<QAction*>(QStringLiteral("actDeleteTaskItem"));
    ASSERT_NE(item, nullptr);
    // The item keeps its own caption with the mnemonic while the context menu shows the action's
    // plain "Delete Task"; only the enabled state is shared.
    EXPECT_EQ(item->text(), QStringLiteral("&Delete Task"));
    EXPECT_TRUE(item->isEnabled());
    Chart()->SetSelected(nullptr);
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MainWindow, ContextMenuAndToolbarsHoldTheirActions) {
    // Separators become "-", so one comparison of the joined text covers the captions, their order
    // and their grouping.
    QStringList menu;
    for (QAction* a : W->PopupMenu1()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu.join(QLatin1Char('|')),
              QStringLiteral("Create Task|-|&Replace Task Name|Delete Task|Create sub task|-|Task Information|-|Clear all tasks"));
    QStringList project;
    for (QAction* a : W->ProjectToolBar()->actions())
        project << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(project.join(QLatin1Char('|')),
              QStringLiteral("&New Project|&Save Current Project|-|&Open...|Save &As...|-|&Calc test"));
    EXPECT_EQ(W->Action("FileOpen1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(W->Action("actBlastDuration")->property("category").toString(), QStringLiteral("taskOperator"));
}

// --- settings panels -------------------------------------------------------------------------

TEST_F(MainWindow, SettingsPanelsChangeTheChart) {
    // Fetched once and captured by the checks below, which therefore look at the same two objects
    // through all the cases.
    TGtOptions* o = Chart()->Options();
    TGtTimeline* t = Chart()->Timeline();
    struct TCase {
        const char* Name;
        std::function<void(Ui::TfmMain&)> Act;
        std::function<bool()> Holds;
    };
    // All cases run on one window, one after the other, and each uses a setting of its own. The
    // check box cases click once and expect the line to be hidden, so they depend on those lines
    // being visible at the start. New values must differ from the starting ones or the check
    // proves nothing.
    const TCase cases[] = {
        {"work area colour", [](Ui::TfmMain& f) { f.cbxWorkareaColor->SetSelected(clRed); },
         [o] { return o->Background() == clRed; }},
        {"task colour", [](Ui::TfmMain& f) { f.cbxTaskColor->SetSelected(clGreen); },
         [o] { return o->TaskDefaultColor() == clGreen; }},
        {"start colour", [](Ui::TfmMain& f) { f.cbxStartColor->SetSelected(clYellow); },
         [o] { return o->TaskStartColor() == clYellow; }},
        {"end colour", [](Ui::TfmMain& f) { f.cbxEndColor->SetSelected(0x123456); },
         [o] { return o->TaskEndColor() == 0x123456; }},
        {"project line colour", [](Ui::TfmMain& f) { f.cbxProjectLine->SetSelected(clMaroon); },
         [o] { return o->ProjectDateLine()->Color() == clMaroon; }},
        {"project line", [](Ui::TfmMain& f) { f.cbProjectLine->click(); },
         [o] { return !o->ProjectDateLine()->Visible(); }},
        {"boundary", [](Ui::TfmMain& f) { f.cbYearBoundaryVisible->click(); },
         [t] { return !t->BoundaryLine()->Visible(); }},
        {"today line", [](Ui::TfmMain& f) { f.cbTodayline->click(); }, [t] { return !t->TodayLine()->Visible(); }},
        {"timeout", [](Ui::TfmMain& f) { f.cbTimeout->click(); }, [t] { return !t->Timeout()->Visible(); }},
        {"unit width", [](Ui::TfmMain& f) { f.edtUnitWidth->setValue(40); }, [t] { return t->UnitWidth() == 40; }},
        {"paint style", [](Ui::TfmMain& f) { f.cbxTaskStyle->setCurrentIndex(7); },
         [o] { return o->TaskPaintStyle() == tsGradient; }},
        {"text align", [](Ui::TfmMain& f) { f.cbxTaskTextAlign->setCurrentIndex(2); },
         [o] { return o->TaskTextAlign() == taRight; }},
        {"task height", [](Ui::TfmMain& f) { f.udTaskHeight->setValue(12); }, [o] { return o->TaskBarHeight() == 12; }},
        {"view type", [](Ui::TfmMain& f) { f.cbViewTypes->setCurrentIndex(vzYearWeek); },
         [this] { return Chart()->ViewZoom() == vzYearWeek; }},
    };
    for (const TCase& c : cases) {
        W->SetModified(false);
        c.Act(F());
        EXPECT_TRUE(c.Holds()) << c.Name;
        EXPECT_TRUE(Errors.empty()) << c.Name << ": " << (Errors.empty() ? "" : Errors.front());
    }
}

TEST_F(MainWindow, PanelChangesShowInThePaintedChart) {
    NewTask();
    const QImage before = RenderGantt(*Chart(), 600, 300);
    F().cbxWorkareaColor->SetSelected(clRed);
    F().cbTodayline->click();
    const QImage after = RenderGantt(*Chart(), 600, 300);
    EXPECT_NE(before, after);
    // Somewhere below the header the work area is now red.
    int red = 0;
    // Row 280 of 300 lies well below the 34 pixel header. Every third pixel of 600 makes 200
    // samples; asking for more than 10 pure red ones leaves room for grid lines, bars and shaded
    // days crossing that row.
    for (int x = 0; x < after.width(); x += 3)
        red += after.pixelColor(x, 280) == QColor(255, 0, 0);
    EXPECT_GT(red, 10);
}

TEST_F(MainWindow, RadioButtonsMapByTheLastDigitOfTheirName) {
    // RadioButton3 comes last on purpose: it is checked at the start, so clicking it after
    // RadioButton4 is a real change from ndFF back to ndFS. It also leaves ndFS in force for the
    // check that follows the loop.
    const std::pair<QRadioButton*, TGtTaskDependency> cases[] = {
        {F().RadioButton1, ndSS}, {F().RadioButton2, ndSF}, {F().RadioButton4, ndFF}, {F().RadioButton3, ndFS}};
    for (auto [button, kind] : cases) {
        button->click();
        EXPECT_EQ(Chart()->TaskDependency(), kind) << button->objectName().toStdString();
    }
    W->RadioButtonClick(F().cbTimeout); // not a radio button: ignored
    EXPECT_EQ(Chart()->TaskDependency(), ndFS);
}

TEST_F(MainWindow, UnitWidthOfZeroIsRefused) {
    // Moves away from the initial 28 first, so that the checks can tell "back to the last accepted
    // width" from "back to the default". The single error also shows that putting 35 back into the
    // field raises no second one.
    F().edtUnitWidth->setValue(35);
    F().edtUnitWidth->setValue(0);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors.front(), "Error unit width.");
    EXPECT_EQ(Chart()->Timeline()->UnitWidth(), 35);
    EXPECT_EQ(F().edtUnitWidth->value(), 35);
}

TEST_F(MainWindow, ZoomButtonsStopAtTheEnds) {
    Chart()->ChangeViewZoom(vzDayHour);
    EXPECT_EQ(F().cbViewTypes->currentIndex(), 0) << "the list follows the chart";
    W->btnZoomInClick();
    EXPECT_EQ(Chart()->ViewZoom(), vzDayHour);
    W->btnZoomOutClick();
    EXPECT_EQ(Chart()->ViewZoom(), vzDayTwoHour);
    // The coarsest type, as vzDayHour above is the finest. At either end the step is dropped
    // without wrapping round, and one step the other way still works.
    Chart()->ChangeViewZoom(vzHalfYear);
    W->btnZoomOutClick();
    EXPECT_EQ(Chart()->ViewZoom(), vzHalfYear);
    W->btnZoomInClick();
    EXPECT_EQ(Chart()->ViewZoom(), vzYearSeason);
    EXPECT_EQ(F().cbViewTypes->currentIndex(), static_cast<int>(vzYearSeason));
}

// The zoom buttons keep the date under the middle of the chart; the view type list, like
// ChangeViewZoom, keeps the start date.
TEST_F(MainWindow, ZoomControlsKeepTheDateUnderTheMiddleOfTheChart) {
    struct TCase {
        const char* Name;
        std::function<void(Ui::TfmMain&)> Act;
        TGtViewZoomType Expected;
        bool KeepsStart;
    };
    // The order matters, since each expected type is one step from where the case before it ended.
    // From the initial vzMonthDay two steps in pass vzWeekDay to vzDaySixHour; the list then jumps
    // to vzYearMonth, from which one step out is vzSeasonMonth.
    const TCase cases[] = {
        {"zoom in", [](Ui::TfmMain& f) { f.btnZoomIn->click(); }, vzWeekDay, false},
        {"zoom in again", [](Ui::TfmMain& f) { f.btnZoomIn->click(); }, vzDaySixHour, false},
        {"view type list", [](Ui::TfmMain& f) { f.cbViewTypes->setCurrentIndex(vzYearMonth); }, vzYearMonth, true},
        {"zoom out", [](Ui::TfmMain& f) { f.btnZoomOut->click(); }, vzSeasonMonth, false},
        {"back by the list", [](Ui::TfmMain& f) { f.cbViewTypes->setCurrentIndex(vzDayHour); }, vzDayHour, true},
    };
    const TRect chart = Chart()->GetChartRect();
    const int middle = (chart.Left + chart.Right) / 2;
    for (const TCase& c : cases) {
        // Taken before the zoom: the date now under the middle pixel is the one that must be found
        // there again afterwards.
        const TDateTime centre = Chart()->XToDate(middle);
        const TDateTime before = Chart()->StartDate();
        c.Act(F());
        EXPECT_EQ(Chart()->ViewZoom(), c.Expected) << c.Name;
        // The tolerance turns half an hour into pixels and adds one for rounding. At 0.25 hours
        // per pixel it is 0.5 / 0.25 + 1 = 3 pixels; at coarse zooms it comes close to a single
        // pixel.
        if (c.KeepsStart)
            EXPECT_EQ(Chart()->StartDate(), before) << c.Name;
        else // start dates are whole hours: the middle is kept to within half an hour
            EXPECT_NEAR(Chart()->DateToX(centre), middle, 0.5 / Chart()->Timeline()->HoursPerPixel() + 1) << c.Name;
        const kwg::TDateParts start = kwg::DecodeDateTime(Chart()->StartDate());
        EXPECT_EQ(F().edtDate->date(), QDate(start.Year, start.Month, start.Day)) << c.Name << ": start fields follow";
        EXPECT_EQ(F().edtHour->value(), start.Hour) << c.Name;
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(MainWindow, WebButtonAndCalculator) {
    W->btnWebClick();
    ASSERT_EQ(Urls.size(), 1u);
    EXPECT_TRUE(Urls.front().isValid());
    W->Action("Action1")->trigger();
    // Stops the test if no form was shown, because the next line goes through the pointer.
    ASSERT_EQ(Modal, W->ComputeTesting());
    EXPECT_EQ(Modal->Calendar(), W->GtCalendar1());
}

// --- task commands ---------------------------------------------------------------------------

TEST_F(MainWindow, CreateTaskMakesARandomDemonstrationTask) {
    // Together with the upper bound below, starts must lie in 39462 up to but not including 39483,
    // which is 2008-01-15 through 2008-02-04. Twenty tasks are drawn so that the limits are tried
    // with more than one random value.
    const TDateTime base = kwg::DateOf(FixedNow) - 1;
    for (int n = 0; n < 20; ++n) {
        TGtTask* task = NewTask();
        EXPECT_TRUE(std::regex_match(task->Text(), std::regex("([0-9]|[12][0-9])#AHTS80T"))) << task->Text();
        EXPECT_GE(task->Durations()->Count(), 1);
        EXPECT_LE(task->Durations()->Count(), 4);
        EXPECT_GE(task->StartTime(), base);
        EXPECT_LT(task->StartTime(), base + 21);
        EXPECT_GE(task->CompleteRate(), 0);
        EXPECT_LT(task->CompleteRate(), 100);
    }
    EXPECT_EQ(Model()->Count(), 20);
    EXPECT_TRUE(W->Modified());
}

TEST_F(MainWindow, TaskCommandsWorkOnTheSelectedTask) {
    TGtTask* task = NewTask();
    Chart()->SetSelected(task);

    InputAnswer = QStringLiteral("Survey");
    W->Action("actReplaceTaskName")->trigger();
    EXPECT_EQ(task->Text(), "Survey");
    ASSERT_EQ(Prompts.size(), 1u);
    // Only the beginning is compared, as the rest is the task's random old name.
    EXPECT_TRUE(Prompts.front().startsWith(QStringLiteral("Task Name:=")));
    InputAnswer.reset();
    W->Action("actReplaceTaskName")->trigger();
    EXPECT_EQ(task->Text(), "Survey") << "cancel keeps the name";

    F().edtCompleteRate->setValue(40);
    EXPECT_EQ(task->CompleteRate(), 40);

    W->Action("actCreateSubTask")->trigger();
    // The command also shows the new task's information box. Its text starts with the child's
    // name, "Task...", and not with "Survey", which tells that the box describes the child and not
    // the selected parent.
    ASSERT_EQ(task->ChildCount(), 1);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown.back().Title, QStringLiteral("Selected Task Infomation.."));
    EXPECT_TRUE(Shown.back().Text.startsWith(QStringLiteral("Task Text := Task"))) << Shown.back().Text.toStdString();

    W->Action("actTaskInfo")->trigger();
    EXPECT_TRUE(Shown.back().Text.startsWith(QStringLiteral("Task Text := Survey\rTask StartTime := ")));

    // The selection must be dropped together with the task. If the chart kept pointing at the
    // deleted task, the commands that follow the selection would stay enabled and act on it.
    W->Action("actDeleteTask")->trigger();
    EXPECT_EQ(Model()->Count(), 0);
    EXPECT_EQ(Chart()->Selected(), nullptr);
    EXPECT_FALSE(W->Action("actDeleteTask")->isEnabled());

    NewTask();
    NewTask();
    W->Action("actClearAllTasks")->trigger();
    EXPECT_EQ(Model()->Count(), 0);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(MainWindow, TaskInformationListsEverySegment) {
    TGtTask* task = Model()->AddTask();
    task->SetText("Pour");
    task->Durations()->First()->SetPeriod(39462 + 7.0 / 24, 39462 + 11.0 / 24); // Tue 07:00-11:00
    TGtDuration* second = task->Durations()->Add();
    // Ten hours by the clock, but the segment line below counts 8, as only working time is
    // included. With the 4 hours of Tuesday morning this gives the interval of 12 for the whole
    // task.
    second->SetPeriod(39464 + 7.0 / 24, 39464 + 17.0 / 24); // Thu 07:00-17:00
    const QString text = TfmMain::TaskInformationText(task);
    const QStringList lines = text.split(QLatin1Char('\r'));
    // Seven lines of content before and including the first segment, one for the second segment,
    // and an empty ninth one, because the text ends with a separator and the split keeps what
    // follows it.
    ASSERT_EQ(lines.size(), 9) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Task Text := Pour"));
    EXPECT_TRUE(lines[1].endsWith(QLatin1Char(' ')));
    EXPECT_EQ(lines[3], QStringLiteral("Interval := 12 Hours"));
    EXPECT_EQ(lines[4], QStringLiteral("CompleteRate := 0"));
    EXPECT_EQ(lines[5], QString(80, QLatin1Char('-')));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Duration1 S => ")));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral(" Interval := 4 H")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Duration2 S => ")));
    EXPECT_TRUE(lines[7].endsWith(QStringLiteral(" Interval := 8 H")));
    EXPECT_EQ(lines[8], QString());
}

// --- project files ---------------------------------------------------------------------------

TEST_F(MainWindow, SaveAsAndOpenRoundTripTheProject) {
    const std::string file = SavedProject("plan.xmlprj", 3);
    EXPECT_EQ(W->FileName(), file);
    EXPECT_EQ(W->windowTitle(), QStringLiteral("kwGantt component demo by morvane-") + QString::fromStdString(file));
    EXPECT_FALSE(W->Modified());
    EXPECT_FALSE(fs::exists(Path("plan.BAK"))) << "save as makes no backup";
    const std::vector<TTaskPrint> saved = PrintModel(Model());
    std::string user;
    GetCurrentUserName(user);
    EXPECT_EQ(W->GtAdapter1()->Project()->Author(), user);
    EXPECT_NE(ReadText(file).find("<Author>" + user + "</Author>"), std::string::npos);
    // The project's name is the file name without folder and extension: plan.xmlprj becomes
    // "plan".
    EXPECT_NE(ReadText(file).find("<Name>plan</Name>"), std::string::npos);

    F().cbxWorkareaColor->SetSelected(clAqua);
    W->Save(file);
    Answers = {QMessageBox::Discard};
    W->actNewProjectExecute();
    EXPECT_EQ(Model()->Count(), 0);
    // A new project keeps the chart's settings, so the colour has to be changed to something else
    // here. Otherwise clAqua would still be there after opening, whether or not the file's
    // settings were read.
    F().cbxWorkareaColor->SetSelected(clWhite);

    W->FileOpen1Accept(file);
    EXPECT_EQ(PrintModel(Model()), saved);
    EXPECT_EQ(Chart()->Options()->Background(), clAqua);
    EXPECT_EQ(F().cbxWorkareaColor->Selected(), clAqua) << "the controls follow the opened settings";
    EXPECT_EQ(W->FileName(), file);
    EXPECT_FALSE(W->Modified());
    // Opening puts a new model in place of the old one. The chart and the adapter each hold their
    // own reference, and both have to follow.
    EXPECT_EQ(Chart()->Model(), Model());
    EXPECT_EQ(W->GtAdapter1()->Model(), Model());
    EXPECT_EQ(Chart()->Model()->Name(), "GtSimpleModel1");
    // The streamed part is evaluated only when the check fails, and then there is at least one
    // error, so taking the front never meets an empty list.
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(MainWindow, SaveCurrentProjectOnNoNameAsksForAName) {
    NewTask();
    SaveAnswer = QString();
    W->Action("actSaveProject")->trigger();
    EXPECT_EQ(SaveDialogs, 1);
    EXPECT_EQ(W->FileName(), "NoName") << "a cancelled dialog saves nothing";
    SaveAnswer = QString::fromStdString(Path("named.xmlprj"));
    W->Action("actSaveProject")->trigger();
    EXPECT_EQ(W->FileName(), Path("named.xmlprj"));
    EXPECT_TRUE(fs::exists(Path("named.xmlprj")));
    EXPECT_FALSE(fs::exists(Path("named.BAK")));
}

TEST_F(MainWindow, SaveCurrentProjectBacksUpBesideTheFile) {
    const std::string file = SavedProject("site.xmlprj", 2);
    const std::string first = ReadText(file);
    // Another working directory holding a file of the backup's name: it must stay.
    const fs::path elsewhere = Dir / "cwd";
    fs::create_directories(elsewhere);
    WriteText(elsewhere / "site.BAK", "unrelated");
    const fs::path oldCwd = fs::current_path();
    // A backup written under a bare file name would land in this directory and replace the
    // unrelated file.
    fs::current_path(elsewhere);
    NewTask();
    W->Action("actSaveProject")->trigger();
    // The working directory belongs to the whole process, so it is put back before anything is
    // checked and before TearDown removes the directory. No fatal assertion may stand between the
    // two changes, or this line would be skipped.
    fs::current_path(oldCwd);

    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(ReadText(elsewhere / "site.BAK"), "unrelated");
    EXPECT_EQ(ReadText(Path("site.BAK")), first);
    EXPECT_NE(ReadText(file), first);
    W->FileOpen1Accept(file);
    EXPECT_EQ(Model()->Count(), 3);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(Dir))
        files += e.is_regular_file();
    // The project and its backup. The listing does not descend, and the "cwd" folder is not a
    // regular file, so the unrelated backup in there is not counted.
    EXPECT_EQ(files, 2);
}

// A project opened through a symbolic link, kept private (0600): Save Current Project writes
// the file the link names with its mode, and the backup is a file of the old bytes.
TEST_F(MainWindow, SaveCurrentProjectWritesThroughALinkAndKeepsTheMode) {
    const std::string file = SavedProject("real.xmlprj", 1);
    const std::string first = ReadText(file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // The target is relative and is resolved from the link's own folder, not from the working
    // directory.
    fs::create_symlink("real.xmlprj", Dir / "link.xmlprj");
    W->FileOpen1Accept(Path("link.xmlprj"));
    NewTask();
    W->Action("actSaveProject")->trigger();
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_TRUE(fs::is_symlink(Dir / "link.xmlprj"));
    EXPECT_NE(ReadText(file), first);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::is_symlink(Path("link.BAK")));
    // The backup takes its name from the link that was opened, not from the file behind it.
    // Comparing the content also proves that it exists, which the check above would not, as it
    // holds for a missing file too.
    EXPECT_EQ(ReadText(Path("link.BAK")), first);
}

TEST_F(MainWindow, AFailedBackupWritesNothing) {
    const std::string file = SavedProject("yard.xmlprj", 1);
    const std::string before = ReadText(file);
    // A folder that is not empty stands where the backup should go, so no file can be moved over
    // it.
    fs::create_directories(Path("yard.BAK") + "/full");
    NewTask();
    W->Action("actSaveProject")->trigger();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors.front(), "Unable to create backup file.");
    EXPECT_EQ(ReadText(file), before);
    EXPECT_TRUE(W->Modified());
}

TEST_F(MainWindow, AFailedSaveAsKeepsTheNameAndTheOldFile) {
    const std::string file = SavedProject("keep.xmlprj", 1);
    const std::string before = ReadText(file);
    NewTask();
    // The parent folders do not exist, so the file cannot be created there.
    SaveAnswer = QString::fromStdString(Path("missing/dir/new.xmlprj"));
    W->Action("FileSaveAs1")->trigger();
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(W->FileName(), file);
    EXPECT_EQ(ReadText(file), before);
    EXPECT_TRUE(W->Modified());
}

TEST_F(MainWindow, AFailedOpenLeavesTheOpenProjectAlone) {
    const std::string file = SavedProject("mine.xmlprj", 3);
    // Changed after saving, so colour and dependency differ from what is stored in the files
    // derived from this one. If a failing open had already applied the file's settings, these two
    // would show it.
    F().cbxWorkareaColor->SetSelected(clTeal);
    F().RadioButton1->click();
    const std::vector<TTaskPrint> before = PrintModel(Model());

    // A file that is not XML, one whose task data cannot be read, and a folder.
    std::string broken = ReadText(file);
    const auto at = broken.rfind("<StartTime>");
    ASSERT_NE(at, std::string::npos);
    // Skips the 11 characters of the tag and overwrites 19 with a text that is also 19 long, so
    // the rest of the file keeps its position.
    broken.replace(at + 11, 19, "the day after never");
    WriteText(Path("broken.xmlprj"), broken);
    WriteText(Path("junk.xmlprj"), "<Project><Tasks><Task>");
    fs::create_directories(Path("folder.xmlprj"));
    // The project cut in the middle of an element, and with a NUL byte in its first task.
    const std::string whole = ReadText(file);
    // Searching from one past the first tag finds the second; the cut falls four characters after
    // that six-character tag, so one task is complete and the next has barely begun.
    WriteText(Path("cut.xmlprj"), whole.substr(0, whole.find("<Task>", whole.find("<Task>") + 1) + 10));
    std::string nul = whole;
    nul[nul.find("<Task>") + 2] = '\0';
    WriteText(Path("nul.xmlprj"), nul);
    for (const char* name : {"broken.xmlprj", "junk.xmlprj", "folder.xmlprj", "cut.xmlprj", "nul.xmlprj"}) {
        Errors.clear();
        // The project has unsaved changes, so each round asks first. Discard lets the open go
        // ahead to the point where it fails, and must not cost the user the open project when it
        // does.
        Answers = {QMessageBox::Discard};
        OpenAnswer = QString::fromStdString(Path(name));
        W->Action("FileOpen1")->trigger();
        ASSERT_EQ(Errors.size(), 1u) << name;
        if (std::string(name) == "broken.xmlprj") {
            EXPECT_EQ(Errors.front(), "Could not open " + Path(name) +
                                          ": Anlyse xml format error,please input vaZoruder format file.");
        }
        if (std::string(name) == "cut.xmlprj" || std::string(name) == "nul.xmlprj") {
            EXPECT_NE(Errors.front().find("Anlyse xml format error,please input vaZoruder format file."),
                      std::string::npos) << name;
        }
        EXPECT_EQ(PrintModel(Model()), before) << name;
        EXPECT_EQ(Chart()->Options()->Background(), clTeal) << name;
        EXPECT_EQ(Chart()->TaskDependency(), ndSS) << name;
        EXPECT_EQ(W->FileName(), file) << name;
        EXPECT_EQ(Chart()->Model(), Model());
    }
    // Saving after the failures writes the project that stayed open.
    Errors.clear();
    W->Action("actSaveProject")->trigger();
    EXPECT_TRUE(Errors.empty());
    W->FileOpen1Accept(file);
    // The file on disk was written by the save after the failures, so this also shows that no
    // failed attempt left the window saving something else.
    EXPECT_EQ(PrintModel(Model()), before);
}

TEST_F(MainWindow, NewProjectKeepsTheChartSettings) {
    NewTask();
    Chart()->ChangeViewZoom(vzYearMonth);
    F().cbxTaskColor->SetSelected(clPurple);
    // Clears the flag the task and the settings have set, so that the command has no reason to
    // ask.
    W->SetModified(false);
    W->Action("actNewProject")->trigger();
    EXPECT_TRUE(Shown.empty()) << "nothing to save, nothing asked";
    EXPECT_EQ(Model()->Count(), 0);
    EXPECT_EQ(W->FileName(), "NoName");
    EXPECT_EQ(Chart()->ViewZoom(), vzYearMonth);
    EXPECT_EQ(Chart()->Options()->TaskDefaultColor(), clPurple);
}

TEST_F(MainWindow, UnsavedChangesAreOfferedForSaving) {
    const std::string file = SavedProject("work.xmlprj", 1);
    NewTask();
    ASSERT_TRUE(W->Modified());

    Answers = {QMessageBox::Cancel};
    W->Action("actNewProject")->trigger();
    EXPECT_EQ(Model()->Count(), 2) << "cancel keeps the project";
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown.back().Buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);

    Answers = {QMessageBox::Cancel};
    OpenAnswer = QString::fromStdString(file);
    W->Action("FileOpen1")->trigger();
    EXPECT_EQ(Model()->Count(), 2) << "cancel opens nothing";

    // The project already has a file name, so saving needs no dialog. Reopening the file
    // afterwards finds two tasks: the one saved at the start and the one added since.
    Answers = {QMessageBox::Save};
    W->Action("actNewProject")->trigger();
    EXPECT_EQ(Model()->Count(), 0);
    W->FileOpen1Accept(file);
    EXPECT_EQ(Model()->Count(), 2) << "the changes were saved first";

    NewTask();
    Answers = {QMessageBox::Discard};
    W->Action("FileOpen1")->trigger();
    // The third task was discarded and the file read again, which brings back the two stored ones.
    EXPECT_EQ(Model()->Count(), 2);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(MainWindow, ClosingAsks) {
    // Without changes: the Yes/No question.
    W->show();
    Answers = {QMessageBox::No};
    // The call returns false when the window refuses the close event, which is how the answer No
    // shows from outside.
    EXPECT_FALSE(W->close());
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown.back().Title, QStringLiteral("Alert"));
    EXPECT_EQ(Shown.back().Text, QStringLiteral("Are you sure to close the gantt chart demo?\rIf you find bug or "
                                                "request you can send mail to me!"));
    EXPECT_EQ(Shown.back().Buttons, QMessageBox::Yes | QMessageBox::No);
    // With changes: Save / Discard / Cancel.
    NewTask();
    Answers = {QMessageBox::Cancel};
    EXPECT_FALSE(W->close());
    EXPECT_EQ(Shown.back().Buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // The project has no name yet, so Save leads on to the Save As dialog. An empty name there is
    // a cancel, and the close has to be given up with it or the changes would be lost.
    SaveAnswer = QString();
    Answers = {QMessageBox::Save};
    EXPECT_FALSE(W->close()) << "a cancelled Save As keeps the window";
    Answers = {QMessageBox::Discard};
    EXPECT_TRUE(W->close());
}

// --- command line ----------------------------------------------------------------------------

class MainWindowArgument : public MainWindow {
protected:
    std::vector<std::string> Arguments() override { return {Argument}; }
    // Static, so it outlives the fixture object of a single test. The framework's own SetUp runs
    // before the test body with whatever the previous test left here; a test then drops the
    // window, sets its argument and calls SetUp again. The records in the fixture are not cleared
    // by that second call.
    static inline std::string Argument;
};

TEST_F(MainWindowArgument, OpensAnExistingProject) {
    // The first window has to go before SetUp runs again and empties the directory it works with.
    W.reset();
    const fs::path example = fs::path(KWG_SOURCE_DIR) / "examples" / "demo.xmlprj";
    Argument = example.string();
    SetUp();
    EXPECT_EQ(W->FileName(), Argument);
    EXPECT_TRUE(W->windowTitle().endsWith(QStringLiteral("demo.xmlprj")));
    EXPECT_GT(Model()->Count(), 0);
    EXPECT_FALSE(W->Modified());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(MainWindowArgument, IgnoresAMissingFileAndReportsABadOne) {
    W.reset();
    Argument = Path("absent.xmlprj");
    SetUp();
    EXPECT_EQ(W->FileName(), "NoName");
    EXPECT_TRUE(Errors.empty());

    W.reset();
    // Placed outside the test directory, since the second SetUp would delete a file in there
    // before the window could open it.
    const fs::path bad = fs::temp_directory_path() / ("kwg_bad_" + std::to_string(::getpid()) + ".xmlprj");
    WriteText(bad, "not a project");
    Argument = bad.string();
    SetUp();
    fs::remove(bad);
    EXPECT_EQ(W->FileName(), "NoName");
    // The records carry over from the first half of the test, so exactly one error means that the
    // missing file added none.
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(MainWindow, StartRegistersTheProjectFileType) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, as the pointer from getenv may no longer be valid after the variable is set.
    const std::string saved = old ? old : "";
    // Sends the registration into the test directory, where it can be inspected and TearDown
    // removes it.
    setenv("XDG_DATA_HOME", Dir.c_str(), 1);
    W.reset();
    W = std::make_unique<TfmMain>();
    W->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
    W->FormCreate({}, true);
    W.reset(); // waits for the registration, which runs beside the start
    // Must come after the window is gone, or the registration still running could see the user's
    // real data folder. A variable that was not set is removed again instead of being left empty.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(Errors.empty());
    bool mime = false;
    // Searches the whole tree so that the test does not depend on the folder layout or the file
    // name, only on some .xml file that mentions the pattern.
    for (const auto& e : fs::recursive_directory_iterator(Dir))
        mime = mime || (e.path().extension() == ".xml" && ReadText(e.path()).find("*.xmlprj") != std::string::npos);
    EXPECT_TRUE(mime);
}
