// The chart's two small windows: the task information window and the relationship dialog.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "gantt/GtChart.h"
#include "gantt/uLocalHintWindow.h"
#include "gantt/uRelationshipSet.h"
#include "model/GtModels.h"
#include "rtl/DateUtils.h"

namespace {

// Finds a child widget by type and object name. The check is an EXPECT because ASSERT macros
// cannot be used in a function that returns a value.
template <typename T> T* Part(QWidget& Form, const char* Name) {
    T* w = Form.findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

// Monday 2024-01-08 at a whole hour, plus whole days.
TDateTime Mon(int Hour, int Days = 0) { return kwg::EncodeDate(2024, 1, 8) + Days + Hour / 24.0; }

// Gives each test a chart on an empty model with a shared default calendar. Members are destroyed
// in reverse order, so the chart goes first, then the model, and the calendar both were given goes
// last.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Model.SetDefaultCalendar(&Calendar);
        Chart.SetModel(&Model);
        Chart.SetDefaultCalendar(&Calendar);
    }
    // Detaches the model while both objects are still alive, before member destruction begins.
    void TearDown() override { Chart.SetModel(nullptr); }

    TGtTask* Task(const std::string& Name, TDateTime Start, int Hours) {
        TGtTask* t = Model.AddTask();
        t->SetText(Name);
        // A new task already has a first segment, which is filled in here rather than added. The
        // hours come before the start in this call.
        t->Durations()->First()->SetStartAndHours(Hours, Start);
        return t;
    }

    TGtCalendar Calendar;
    TGtSimpleModel Model;
    TkwGantt Chart;
};

} // namespace

TEST_F(WindowsTest, InformationWindowShowsTheTaskWithoutTakingInput) {
    TGtTask* t = Model.AddTask();
    // No text is set, so the window has to build the name "Task3" from this ID.
    t->SetID(3);
    t->Durations()->First()->SetStartAndHours(8, Mon(8));
    t->Durations()->Add()->SetStartAndHours(4, Mon(8, 2));
    t->SetDescription("Pour the foundations");

    TfmGtHintWindow w;
    w.ShowFor(t);
    EXPECT_EQ(Part<QLabel>(w, "lbTaskName")->text(), QStringLiteral("Task3"));
    // The hours of both segments are added, 8 + 4 = 12, and the days between them do not count.
    EXPECT_EQ(Part<QLabel>(w, "lbDurations")->text(), QStringLiteral("12"));
    EXPECT_EQ(Part<QLabel>(w, "lbStartDatetime")->text(), DateTimeToDisplayText(Mon(8)));
    // The finish is that of the second segment: two days later, 08:00 plus 4 hours.
    EXPECT_EQ(Part<QLabel>(w, "lbFinishDatetime")->text(), DateTimeToDisplayText(Mon(12, 2)));
    EXPECT_EQ(Part<QPlainTextEdit>(w, "edtDescription")->toPlainText(), QStringLiteral("Pour the foundations"));
    EXPECT_TRUE(w.isVisible());
    // The window must not take the mouse or the focus from the chart beneath it.
    EXPECT_TRUE(w.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(w.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.size(), QSize(341, 221));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gantt Task's information..."));
}

TEST_F(WindowsTest, InformationWindowIgnoresWhatIsNotATask) {
    TfmGtHintWindow w;
    // An object of another class and a null pointer are both ignored: the window stays hidden and
    // its labels keep their design texts.
    TObject notATask;
    w.ShowFor(&notATask);
    w.ShowFor(nullptr);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Part<QLabel>(w, "lbTaskName")->text(), QStringLiteral("Task or Project Name"));
    EXPECT_EQ(Part<QLabel>(w, "lbDurations")->text(), QStringLiteral("Durations"));
}

TEST_F(WindowsTest, DateTextLeavesMidnightOut) {
    // A colon appears only in the time part, so its absence shows that a midnight date is written
    // without a time.
    EXPECT_EQ(DateTimeToDisplayText(Mon(0)).contains(QLatin1Char(':')), false);
    EXPECT_TRUE(DateTimeToDisplayText(Mon(10)).endsWith(QStringLiteral("10:00:00")));
}

TEST_F(WindowsTest, DialogLoadsTheLink) {
    TGtTask* a = Task("Dig", Mon(8), 8);
    TGtTask* b = Task("Pour", Mon(8, 3), 8);
    bool joined = false;
    TGtRelationShip* r = Model.JoinRelationship(a, b, joined, ndFS);
    // JoinRelationship() reports through this flag whether a link was made; the rest of the test
    // depends on it.
    ASSERT_TRUE(joined);
    r->SetInterval(24);

    TfmRelationshipSet d(&Chart);
    d.SetGantt(&Chart);
    d.LoadRelationship(r);
    QComboBox* kind = Part<QComboBox>(d, "cbxDependType");
    EXPECT_EQ(Part<QLabel>(d, "txFrom")->text(), QStringLiteral("Dig"));
    EXPECT_EQ(Part<QLabel>(d, "txTo")->text(), QStringLiteral("Pour"));
    EXPECT_EQ(kind->currentText(), QStringLiteral("FS { Finish to Start }"));
    EXPECT_EQ(d.UpDown1()->value(), 24);
    EXPECT_EQ(d.UpDown1()->minimum(), 0);
    EXPECT_EQ(d.UpDown1()->maximum(), 1000);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Relationship set ..."));
    ASSERT_EQ(kind->count(), 4);
    EXPECT_EQ(kind->itemText(0), QStringLiteral("SS { Start to Start }"));
    EXPECT_EQ(kind->itemText(3), QStringLiteral("FF { Finish to Finish}"));
}

TEST_F(WindowsTest, SetChangesKindAndLagAndApplies) {
    TGtTask* a = Task("Dig", Mon(8), 8);
    TGtTask* b = Task("Pour", Mon(8, 3), 8);
    bool joined = false;
    TGtRelationShip* r = Model.JoinRelationship(a, b, joined, ndFS);
    r->SetInterval(24);

    TfmRelationshipSet d(&Chart);
    d.SetGantt(&Chart);
    d.LoadRelationship(r);
    // The dependency kind serves directly as the item index, so the order of the items in the box
    // must match the values of the kinds.
    Part<QComboBox>(d, "cbxDependType")->setCurrentIndex(ndSS);
    // The largest lag the spin box accepts, so it must arrive without being cut down.
    d.UpDown1()->setValue(1000);
    Part<QPushButton>(d, "btnSet")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(r->DependType(), ndSS);
    EXPECT_EQ(r->Interval(), 1000);
    // Start to start with a 1000-hour lag: the successor starts 1000 working hours after Dig.
    const TGtWeekCalendar* week = Calendar.WeekCalendar();
    // The expected date comes from the calendar's own arithmetic, so the test does not depend on
    // which hours the default week works.
    EXPECT_EQ(b->StartTime(), week->ToWorkTime(week->AddWorkHours(1000, a->StartTime())));
}

TEST_F(WindowsTest, TypedKindThatNamesNoItemKeepsTheStoredKind) {
    TGtTask* a = Task("Dig", Mon(8), 8);
    TGtTask* b = Task("Pour", Mon(8, 3), 8);
    bool joined = false;
    // The stored kind is the last item in the box. Falling back to the first item on unknown text
    // would turn it into SS and be noticed.
    TGtRelationShip* r = Model.JoinRelationship(a, b, joined, ndFF);

    TfmRelationshipSet d(&Chart);
    d.SetGantt(&Chart);
    d.LoadRelationship(r);
    Part<QComboBox>(d, "cbxDependType")->setEditText(QStringLiteral("whatever"));
    d.UpDown1()->setValue(5);
    Part<QPushButton>(d, "btnSet")->click();
    EXPECT_EQ(r->DependType(), ndFF);
    // Unknown text in the kind box does not hold back the lag, which is still applied.
    EXPECT_EQ(r->Interval(), 5);
}

TEST_F(WindowsTest, DeleteRemovesTheLinkAndCancelChangesNothing) {
    TGtTask* a = Task("Dig", Mon(8), 8);
    TGtTask* b = Task("Pour", Mon(8, 3), 8);
    bool joined = false;
    TGtRelationShip* r = Model.JoinRelationship(a, b, joined, ndFS);
    {
        TfmRelationshipSet d(&Chart);
        d.SetGantt(&Chart);
        d.LoadRelationship(r);
        // The new choice lives in the dialog until Set is pressed, so Cancel must leave the link
        // as FS.
        Part<QComboBox>(d, "cbxDependType")->setCurrentIndex(ndSF);
        Part<QPushButton>(d, "btnCancel")->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(r->DependType(), ndFS);
        EXPECT_EQ(Model.Relationships()->Count(), 1);
    }
    TfmRelationshipSet d(&Chart);
    d.SetGantt(&Chart);
    d.LoadRelationship(r);
    Part<QPushButton>(d, "btnDelete")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // From here on just the count is checked; r is not read again once its link is deleted.
    EXPECT_EQ(Model.Relationships()->Count(), 0);
}

TEST_F(WindowsTest, DialogForNoLinkShowsDesignTextsAndOnlyCloses) {
    TGtTask* a = Task("Dig", Mon(8), 8);
    TGtTask* b = Task("Pour", Mon(8, 3), 8);
    bool joined = false;
    // The model does hold a link, so a button that acted on some link of its own choosing would
    // change the count checked at the end.
    Model.JoinRelationship(a, b, joined, ndFS);
    // One pass presses Set, the other Delete. Each needs a new dialog because the click closes it.
    for (int button = 0; button < 2; ++button) {
        TfmRelationshipSet d(&Chart);
        d.SetGantt(&Chart);
        d.LoadRelationship(nullptr);
        EXPECT_EQ(Part<QLabel>(d, "txFrom")->text(), QStringLiteral("txFrom"));
        EXPECT_EQ(d.UpDown1()->value(), 0);
        Part<QPushButton>(d, button == 0 ? "btnSet" : "btnDelete")->click();
        // Nothing was acted on, so the dialog does not report success.
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Model.Relationships()->Count(), 1);
}

TEST_F(WindowsTest, EditRelationshipRunsTheDialogModally) {
    TGtTask* a = Task("Dig", Mon(8), 8);
    TGtTask* b = Task("Pour", Mon(8, 3), 8);
    bool joined = false;
    TGtRelationShip* r = Model.JoinRelationship(a, b, joined, ndFS);
    // The modal loop runs; press Set on the dialog from inside it.
    QTimer::singleShot(0, &Chart, [] {
        // EditRelationship() creates its dialog itself and blocks until it closes. The timer is
        // therefore started beforehand and fires inside the modal loop, where the dialog is found
        // among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TfmRelationshipSet*>(w); d && d->isVisible()) {
                d->UpDown1()->setValue(16);
                Part<QPushButton>(*d, "btnSet")->click();
            }
    });
    // The result tells whether the edit was accepted: true after Set, false after the Cancel in
    // the second run.
    EXPECT_TRUE(Chart.EditRelationship(r));
    EXPECT_EQ(r->Interval(), 16);
    QTimer::singleShot(0, &Chart, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TfmRelationshipSet*>(w); d && d->isVisible())
                Part<QPushButton>(*d, "btnCancel")->click();
    });
    EXPECT_FALSE(Chart.EditRelationship(r));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TfmRelationshipSet*>(w), nullptr) << "the dialog is freed after use";
}
