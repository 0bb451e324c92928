// The project calendar window through its controls, alone and from the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "app/uCalendarWindow.h"
#include "app/uMain.h"
#include "rtl/SysUtils.h"

namespace {

// Works the project calendar window by clicking, typing and setting its controls, found by object
// name, and then compares the window's data, its messages or the schedule that follows. The
// fixture shows a new window for each test and gathers its messages in a list, so a refusal can be
// checked word for word. The last test reaches the window from the main window's command instead,
// through a replaced dialog hook, and follows one added holiday through undo, redo, save, New and
// open. A control that is not found is reported as a failure, yet null is still returned, so the
// caller's next use of it would crash.
template <typename T> T* Child(QWidget* W, const char* Name) {
    T* c = W->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(c, nullptr) << Name;
    return c;
}

void Click(QWidget* W, const char* Name) { QTest::mouseClick(Child<QPushButton>(W, Name), Qt::LeftButton); }

// The OK button is reached through its button box by its standard role, not by an object name of
// its own.
void ClickOk(QWidget* W) {
    QTest::mouseClick(Child<QDialogButtonBox>(W, "bbxCalendar")->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void SetTime(QWidget* W, const char* Name, int H, int M = 0) { Child<QTimeEdit>(W, Name)->setTime(QTime(H, M)); }

class CalendarWindow : public ::testing::Test {
protected:
    // The hook is replaced before anything is entered, so no test can miss a message.
    void SetUp() override {
        Window.ShowMessage = [this](const QString& M) { Messages.push_back(M.toStdString()); };
        Window.show();
    }
    TfmCalendar Window;
    std::vector<std::string> Messages;
};

} // namespace

TEST_F(CalendarWindow, ShowsAndAcceptsAWholeCalendar) {
    // A four-day week from 08:00 to 16:00 in one section.
    QTest::mouseClick(Child<QCheckBox>(&Window, "chkFriday"), Qt::LeftButton);
    for (const char* Day : {"Monday", "Tuesday", "Wednesday", "Thursday"}) {
        const std::string d = Day;
        SetTime(&Window, ("ted" + d + "From1").c_str(), 8);
        SetTime(&Window, ("ted" + d + "To1").c_str(), 16);
        // Both ends at 00:00 mean that the day has no second section: Monday's data below holds
        // one section only.
        SetTime(&Window, ("ted" + d + "From2").c_str(), 0);
        SetTime(&Window, ("ted" + d + "To2").c_str(), 0);
    }
    EXPECT_FALSE(Child<QTimeEdit>(&Window, "tedFridayFrom1")->isEnabled());
    Child<QDateEdit>(&Window, "dtpHoliday")->setDate(QDate(2007, 12, 25));
    QTest::keyClicks(Child<QLineEdit>(&Window, "edtHolidayName"), QStringLiteral("Christmas"));
    Click(&Window, "btnAddHoliday");
    // The pasted text has an empty line, several spaces before a name and a CR LF ending; it still
    // gives exactly two holidays, which with Christmas makes three.
    EXPECT_TRUE(Window.PasteHolidays(QStringLiteral("2007-01-01 New Year\n\n2007-05-01   Labour Day\r\n")));
    Child<QDateEdit>(&Window, "dtpSpecialDay")->setDate(QDate(2007, 1, 6));
    Child<QLineEdit>(&Window, "edtSpecialSections")->setText(QStringLiteral("09:00-12:00, 13:00-14:30"));
    Click(&Window, "btnAddSpecialDay");
    ClickOk(&Window);

    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Window.result(), QDialog::Accepted);
    const TGtCalendarData& D = Window.Data();
    EXPECT_FALSE(D.WeekDays[4].Working);
    // Sections count minutes from midnight: 08:00 is 8 * 60 = 480 and 16:00 is 16 * 60 = 960.
    EXPECT_EQ(D.WeekDays[0].Sections, (TGtWorkSections{{480, 960}}));
    ASSERT_EQ(D.Holidays.size(), 3u);
    // Holidays keep the order of entry and are not sorted by date: Christmas was entered first and
    // stays ahead of the two earlier days.
    EXPECT_EQ(D.Holidays[0].Name, "Christmas");
    EXPECT_EQ(CalendarDateText(D.Holidays[2].Date), "2007-05-01");
    EXPECT_EQ(D.Holidays[2].Name, "Labour Day");
    ASSERT_EQ(D.SpecialDays.size(), 1u);
    // 09:00-12:00 gives 540 to 720, and 13:00-14:30 gives 780 to 14 * 60 + 30 = 870.
    EXPECT_EQ(D.SpecialDays[0].Sections, (TGtWorkSections{{540, 720}, {780, 870}}));

    // Removing the selected holiday.
    Window.SetData(D);
    auto* Table = Child<QTableWidget>(&Window, "tblHolidays");
    // Rows count from 0, so this selects New Year; once it is gone, Labour Day moves up from row 2
    // to row 1.
    Table->selectRow(1);
    Click(&Window, "btnRemoveHoliday");
    EXPECT_EQ(Table->rowCount(), 2);
    EXPECT_EQ(Table->item(1, 1)->text().toStdString(), "Labour Day");
}

// Each case spoils one thing in the workbench calendar, so one message is expected, and OK must
// neither close the window nor change its data.
TEST_F(CalendarWindow, RefusesBadEntriesWithAMessage) {
    const struct {
        const char* Expected;
        std::function<void(QWidget*)> Enter;
    } Cases[] = {
        {"Tuesday: section 07:00-06:00 ends before it starts.", [](QWidget* W) { SetTime(W, "tedTuesdayTo1", 6); }},
        {"Wednesday: section 10:00-17:00 overlaps or precedes the section before it.",
         [](QWidget* W) { SetTime(W, "tedWednesdayFrom2", 10); }},
        {"Holiday in row 1: '2007-02-30' is not a date (YYYY-MM-DD).",
         [](QWidget* W) {
             // The date is written straight into the table cell, because a date field cannot hold
             // 30 February.
             Click(W, "btnAddHoliday");
             Child<QTableWidget>(W, "tblHolidays")->item(0, 0)->setText(QStringLiteral("2007-02-30"));
         }},
        {"Special day in row 1: '9-12' is not a list of sections HH:MM-HH:MM.",
         [](QWidget* W) {
             Click(W, "btnAddSpecialDay");
             Child<QTableWidget>(W, "tblSpecialDays")->item(0, 1)->setText(QStringLiteral("9-12"));
         }},
        {"The week has no working time: make at least one weekday a working day.",
         [](QWidget* W) {
             // A click toggles the box, so this relies on the five days starting as working days;
             // Saturday and Sunday need no click for the week to be empty.
             for (const char* Day : {"chkMonday", "chkTuesday", "chkWednesday", "chkThursday", "chkFriday"})
                 QTest::mouseClick(Child<QCheckBox>(W, Day), Qt::LeftButton);
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Expected);
        Messages.clear();
        // Loading the workbench calendar again clears the previous case's bad entry, and resetting
        // the result lets a wrongly accepted OK show up.
        Window.SetData(TGtCalendarData::Workbench());
        Window.setResult(QDialog::Rejected);
        C.Enter(&Window);
        ClickOk(&Window);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0], C.Expected);
        EXPECT_EQ(Window.result(), QDialog::Rejected);
        EXPECT_TRUE(Window.isVisible());
        EXPECT_EQ(Window.Data(), TGtCalendarData::Workbench()); // nothing taken
    }

    Messages.clear();
    Window.SetData(TGtCalendarData::Workbench());
    // One bad line refuses the whole paste: the first line is valid, yet the table stays empty.
    // Lines are counted from 1 in the message.
    EXPECT_FALSE(Window.PasteHolidays(QStringLiteral("2007-01-01 New Year\n01/05/2007 Labour Day\n")));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0],
              "Line 2 of the pasted text, '01/05/2007 Labour Day', is not of the form YYYY-MM-DD name; nothing was added.");
    EXPECT_EQ(Child<QTableWidget>(&Window, "tblHolidays")->rowCount(), 0);

    // The paste button reads the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("2008-01-01 New Year"));
    Click(&Window, "btnPasteHolidays");
    EXPECT_EQ(Child<QTableWidget>(&Window, "tblHolidays")->rowCount(), 1);
}

namespace fs = std::filesystem;

// OK in the main window's calendar window reschedules the project; the calendar is saved with
// it, comes back with it, and New brings back the workbench's.
TEST(CalendarCommand, ReschedulesSavesAndResets) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path Dir = fs::temp_directory_path() / ("kwg_calendar_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    TfmMain W;
    W.Dialogs.ShowError = [](const QString& M) { ADD_FAILURE() << M.toStdString(); };
    W.Dialogs.MessageBox = [](const QString&, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
        return QMessageBox::No;
    };
    W.FormCreate({}, false);
    TGtSimpleModel* M = W.GtSimpleModel1();
    TGtTask* T = M->AddTask();
    // 16 hours at 8 a day from Monday 07:00 end on Tuesday 2 January at 17:00. Closing that
    // Tuesday moves the second day's work to Wednesday, so the finish becomes 3 January at 17:00.
    T->Durations()->First()->SetStartAndHours(16, kwg::EncodeDateTime(2007, 1, 1, 7, 0, 0, 0));
    // Clears the flag that adding the task may have set, so that Modified() below tells about the
    // calendar command alone.
    W.SetModified(false);

    int Shown = 0;
    // Stands in for the modal showing: it enters the holiday, presses OK and returns whether the
    // window accepted, which the command takes as the user's answer.
    W.Dialogs.EditCalendar = [&](TfmCalendar& Window) {
        ++Shown;
        Window.ShowMessage = [](const QString& Msg) { ADD_FAILURE() << Msg.toStdString(); };
        Window.PasteHolidays(QStringLiteral("2007-01-02 Closed"));
        ClickOk(&Window);
        return Window.result() == QDialog::Accepted;
    };
    QAction* Command = W.Action("actCalendar");
    ASSERT_NE(Command, nullptr);
    Command->trigger();
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(kwg::DateTimeToISO(M->Tasks(0)->FinishTime()), "2007-01-03T17:00:00.000");
    EXPECT_TRUE(W.Modified());
    // Undo takes the calendar back with the dates, Redo brings both again.
    W.Action("actUndo")->trigger();
    EXPECT_TRUE(GetCalendarData(*W.GtCalendar1()).Holidays.empty());
    EXPECT_EQ(kwg::DateTimeToISO(M->Tasks(0)->FinishTime()), "2007-01-02T17:00:00.000");
    EXPECT_FALSE(W.Modified());
    W.Action("actRedo")->trigger();
    EXPECT_EQ(kwg::DateTimeToISO(M->Tasks(0)->FinishTime()), "2007-01-03T17:00:00.000");
    EXPECT_TRUE(W.Modified());

    const std::string File = (Dir / "cal.xmlprj").string();
    W.Dialogs.SaveFileName = [&] { return QString::fromStdString(File); };
    W.FileSaveAs1Execute();
    W.actNewProjectExecute();
    EXPECT_TRUE(GetCalendarData(*W.GtCalendar1()).SameScheduleAs(TGtCalendarData::Workbench()));
    W.Open(File);
    EXPECT_EQ(GetCalendarData(*W.GtCalendar1()).Holidays.size(), 1u);
    EXPECT_EQ(kwg::DateTimeToISO(W.GtSimpleModel1()->Tasks(0)->FinishTime()), "2007-01-03T17:00:00.000");

    // Cancel changes nothing.
    W.Dialogs.EditCalendar = [](TfmCalendar&) { return false; };
    // The project was just opened and is unmodified, so a flag set here could only come from the
    // cancelled command.
    Command->trigger();
    EXPECT_FALSE(W.Modified());
    fs::remove_all(Dir);
}
