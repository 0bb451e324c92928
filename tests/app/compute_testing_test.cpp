// The calculator window driven through its controls, with the week calendar's table of cases.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/uComputeTesting.h"
#include "calendar/GtCalendar.h"

namespace {

// Computes finish moments, start moments and counts of working hours through the calculator form,
// comparing the text in its result fields. The subclass gathers the errors a button click reports,
// so that tests can read them afterwards. The fixture owns both the calendar and the form, and the
// form works on whichever calendar it was last given. Finish, Start and Durations each fill one
// group of fields, click its button and return the result text, and the tables of cases run
// through them. The expected text depends on the default locale, which is therefore fixed before
// the form is built.
class TTestCalculator : public TfmComputeTesting {
public:
    using TfmComputeTesting::TfmComputeTesting;
    std::vector<std::string> Errors;

protected:
    void ShowException(const std::exception& E) override { Errors.emplace_back(E.what()); }
};

TTime At(int Hour) { return kwg::EncodeTime(Hour, 0, 0, 0); }

// The long date of the test locale, the separator and the time: what the result fields show.
QString Shown(int Year, int Month, int Day, int Hour) {
    // QLocale() takes the default locale set in SetUp, so the expected date is spelled as the form
    // spells it. The hour is padded to two digits: 8 gives " - 08:00:00".
    return QLocale().toString(QDate(Year, Month, Day), QLocale::LongFormat) +
           QStringLiteral(" - %1:00:00").arg(Hour, 2, 10, QLatin1Char('0'));
}

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Calendar = std::make_unique<TGtCalendar>();
        Form = std::make_unique<TTestCalculator>();
        Form->SetCalendar(Calendar.get());
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The main window's calendar: 7:00-11:00 and 13:00-17:00 on every working weekday.
    void UseMainWindowHours() {
        TGtDefaultWorkTime* wt = Calendar->DefaultWorkTime();
        wt->SetFrom1(At(7));
        wt->SetTo1(At(11));
        wt->SetFrom2(At(13));
        wt->SetTo2(At(17));
        Calendar->ApplyDefaultWorkTime();
    }

    template <typename T> T* Control(const char* Name) {
        T* c = Form->findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(c, nullptr) << Name;
        return c;
    }
    void SetDate(const char* Name, int Year, int Month, int Day) {
        Control<QDateEdit>(Name)->setDate(QDate(Year, Month, Day));
    }
    // Types the number into the spin field's edit box, as a user would.
    void Type(const char* Name, int Value) {
        // Selecting the old number first makes the keys replace it instead of adding digits to it,
        // and Enter commits the entry. The ASSERT leaves only this method: the caller goes on and
        // clicks its button with whatever value the field holds.
        QSpinBox* spin = Control<QSpinBox>(Name);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(Value));
        QTest::keyClick(spin, Qt::Key_Enter);
        ASSERT_EQ(spin->value(), Value) << Name;
    }
    void Click(const char* Name) { QTest::mouseClick(Control<QPushButton>(Name), Qt::LeftButton); }
    QString Text(const char* Name) { return Control<QLineEdit>(Name)->text(); }

    // Hour is the hour of the day at which work starts and goes into edtHours; Hours is the amount
    // of work and goes into edtDurations. Swapping the two still compiles, so mind the order.
    QString Finish(int Y, int M, int D, int Hour, int Hours) {
        SetDate("edtStartDate", Y, M, D);
        Type("edtHours", Hour);
        Type("edtDurations", Hours);
        Click("btnFinishDatetime");
        return Text("edtFinishDatetime");
    }
    // Mirrors Finish for the second group: edtHour takes the finishing hour and cxSpinEdit2 the
    // amount of work to count back.
    QString Start(int Y, int M, int D, int Hour, int Hours) {
        SetDate("edtFinishDate", Y, M, D);
        Type("edtHour", Hour);
        Type("cxSpinEdit2", Hours);
        Click("btnStartDatetime");
        return Text("edtStartDateTime");
    }
    // The two moments may come in either order; the hours go into cxSpinEdit1 for the first and
    // cxSpinEdit3 for the second.
    QString Durations(int Y1, int M1, int D1, int H1, int Y2, int M2, int D2, int H2) {
        SetDate("cxDateEdit1", Y1, M1, D1);
        Type("cxSpinEdit1", H1);
        SetDate("cxDateEdit2", Y2, M2, D2);
        Type("cxSpinEdit3", H2);
        Click("btnGetDurations");
        return Text("cxTextEdit1");
    }

    // Declared before Form, so the form is destroyed first and normally never outlives its
    // calendar; one test resets the calendar early to try the opposite order.
    std::unique_ptr<TGtCalendar> Calendar;
    std::unique_ptr<TTestCalculator> Form;
};

TEST_F(CalculatorTest, FormHasItsDesignedControls) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Other Compute testing"));
    EXPECT_EQ(Form->size(), QSize(370, 458));
    const char* groups[][2] = {{"GroupBox1", "Compute Finish Datetime (by weekcalendar)"},
                               {"GroupBox2", "Compute Start Datetime (by weekcalendar)"},
                               {"GroupBox3", "Compute Durations (by weekcalendar)"}};
    for (const auto& [name, title] : groups)
        EXPECT_EQ(Control<QGroupBox>(name)->title(), QString::fromLatin1(title));
    const char* buttons[][2] = {{"btnFinishDatetime", "Get &Finish Datetime:"},
                                {"btnStartDatetime", "Get &Start Datetime:"},
                                {"btnGetDurations", "Get &Durations:"},
                                {"btnClose", "Close"}};
    for (const auto& [name, caption] : buttons) {
        EXPECT_EQ(Control<QPushButton>(name)->text(), QString::fromLatin1(caption));
        EXPECT_TRUE(Control<QPushButton>(name)->isFlat());
    }
    const char* spins[][2] = {{"edtHours", "Edit1"},    {"edtDurations", "Edit2"}, {"edtHour", "Edit3"},
                              {"cxSpinEdit2", "Edit4"}, {"cxSpinEdit1", "Edit5"},  {"cxSpinEdit3", "Edit6"}};
    // The range of 0 to 100 also holds for the hour fields, so values such as 24 can be typed
    // although they are no hour of a day.
    for (const auto& [name, edit] : spins) {
        QSpinBox* s = Control<QSpinBox>(name);
        EXPECT_EQ(s->value(), 0);
        EXPECT_EQ(s->minimum(), 0);
        EXPECT_EQ(s->maximum(), 100);
        // The search starts at the spin field, so the named edit box must lie inside that very
        // field.
        EXPECT_NE(s->findChild<QLineEdit*>(QString::fromLatin1(edit)), nullptr) << edit;
    }
    for (const char* name : {"edtStartDate", "edtFinishDate", "cxDateEdit1", "cxDateEdit2"})
        EXPECT_EQ(Control<QDateEdit>(name)->date(), QDate(2007, 1, 2));
    for (const char* name : {"edtFinishDatetime", "edtStartDateTime", "cxTextEdit1"})
        EXPECT_TRUE(Control<QLineEdit>(name)->isReadOnly());
}

TEST_F(CalculatorTest, MainWindowCalendarExamples) {
    UseMainWindowHours();
    // From 10:00 one hour is left until 11:00; the second runs from 13:00 to 14:00 after the
    // break.
    EXPECT_EQ(Finish(2007, 1, 2, 10, 2), QStringLiteral("Tuesday, January 2, 2007 - 14:00:00"));
    // The same two hours counted back: 14:00 to 13:00, then 11:00 to 10:00.
    EXPECT_EQ(Start(2007, 1, 2, 14, 2), QStringLiteral("Tuesday, January 2, 2007 - 10:00:00"));
    // No duration: the start moved into working time; the finish itself.
    EXPECT_EQ(Finish(2007, 1, 2, 12, 0), Shown(2007, 1, 2, 11));
    // 10:00 already lies in working time and stays, while noon, in the break, went back to 11:00
    // above.
    EXPECT_EQ(Finish(2007, 1, 2, 10, 0), Shown(2007, 1, 2, 10));
    // Start does not move a moment when there are no hours to count: noon stays noon although it
    // falls in the break.
    EXPECT_EQ(Start(2007, 1, 2, 12, 0), Shown(2007, 1, 2, 12));
    // Saturday: the first working hour of Monday is 7:00 to 8:00.
    EXPECT_EQ(Finish(2007, 1, 6, 10, 1), Shown(2007, 1, 8, 8));
    // Either order gives the same count.
    EXPECT_EQ(Durations(2007, 1, 2, 10, 2007, 1, 3, 10), QStringLiteral("8 Hours"));
    // Tuesday gives 10:00-11:00 and 13:00-17:00, 5 hours, and Wednesday 7:00-10:00, 3 hours: 8 in
    // all.
    EXPECT_EQ(Durations(2007, 1, 3, 10, 2007, 1, 2, 10), QStringLiteral("8 Hours"));
}

TEST_F(CalculatorTest, HourFieldsOfTheGroupsAreIndependent) {
    UseMainWindowHours();
    EXPECT_EQ(Start(2007, 1, 2, 14, 2), Shown(2007, 1, 2, 10));
    // edtHours belongs to the finish group; if the start computation read it, the result would
    // change with the 16.
    Type("edtHours", 16);
    Click("btnStartDatetime");
    EXPECT_EQ(Text("edtStartDateTime"), Shown(2007, 1, 2, 10));
    EXPECT_EQ(Control<QSpinBox>("edtHour")->value(), 14);
}

// The week calendar's own cases (8:00-12:00 and 13:00-17:00, Monday to Friday; 1 January 2007
// is a Monday), entered through the fields. Moments with minutes cannot be entered here.
struct MomentCase {
    int Hours;
    int Day, Hour;             // January 2007
    // The year comes last, after the hour, unlike the argument order of Shown, so the rows must be
    // read with care.
    int ExpMonth, ExpDay, ExpHour, ExpYear;
};

// The fixture's calendar is used as constructed here, without UseMainWindowHours. Example: 6 hours
// from Friday the 5th at 14:00 take 3 hours until 17:00, then 3 on Monday the 8th, ending at
// 11:00.
TEST_F(CalculatorTest, FinishTableOfTheWeekCalendar) {
    const MomentCase cases[] = {
        {2, 1, 10, 1, 1, 12, 2007}, {1, 1, 12, 1, 1, 14, 2007}, {3, 1, 16, 1, 2, 10, 2007},
        {8, 1, 8, 1, 1, 17, 2007},  {8, 1, 17, 1, 2, 17, 2007}, {1, 5, 17, 1, 8, 9, 2007},
        {2, 6, 10, 1, 8, 10, 2007}, {6, 5, 14, 1, 8, 11, 2007}, {40, 1, 8, 1, 5, 17, 2007},
        {40, 1, 10, 1, 5, 17, 2007}, {41, 1, 10, 1, 8, 11, 2007},
        // No duration: moved into working time.
        {0, 1, 7, 1, 1, 8, 2007},   {0, 1, 12, 1, 1, 12, 2007}, {0, 1, 13, 1, 1, 12, 2007},
        {0, 1, 14, 1, 1, 14, 2007}, {0, 1, 17, 1, 2, 8, 2007},  {0, 6, 10, 1, 8, 8, 2007},
    };
    for (const MomentCase& c : cases)
        EXPECT_EQ(Finish(2007, 1, c.Day, c.Hour, c.Hours), Shown(c.ExpYear, c.ExpMonth, c.ExpDay, c.ExpHour))
            << c.Hours << " h from 2007-01-" << c.Day << " " << c.Hour << ":00";
}

// Counting back can leave the year: of 9 hours before Monday 1 January 17:00, 8 fill that Monday
// and the ninth is Friday 29 December 2006 from 16:00 to 17:00.
TEST_F(CalculatorTest, StartTableOfTheWeekCalendar) {
    const MomentCase cases[] = {
        {2, 1, 17, 1, 1, 15, 2007},   {2, 1, 10, 1, 1, 8, 2007},    {4, 1, 17, 1, 1, 12, 2007},
        {8, 1, 17, 1, 1, 8, 2007},    {9, 1, 17, 12, 29, 16, 2006}, {1, 1, 8, 12, 29, 16, 2006},
        {40, 5, 17, 1, 1, 8, 2007},   {0, 6, 10, 1, 6, 10, 2007},
    };
    for (const MomentCase& c : cases)
        EXPECT_EQ(Start(2007, 1, c.Day, c.Hour, c.Hours), Shown(c.ExpYear, c.ExpMonth, c.ExpDay, c.ExpHour))
            << c.Hours << " h before 2007-01-" << c.Day << " " << c.Hour << ":00";
}

// Example over a weekend: Friday the 5th from 10:00 gives 6 hours, Monday 8 and Tuesday until
// 10:00 another 2, so 16; Saturday and Sunday add nothing.
TEST_F(CalculatorTest, DurationsTableOfTheWeekCalendar) {
    struct Case {
        int Day1, Hour1, Day2, Hour2;
        const char* Expected;
    } cases[] = {
        {1, 10, 1, 15, "4 Hours"},  {1, 17, 1, 8, "8 Hours"},   {1, 8, 2, 8, "8 Hours"},
        {5, 10, 9, 10, "16 Hours"}, {1, 10, 8, 9, "39 Hours"},  {1, 10, 8, 11, "49 Hours"},
        {6, 9, 6, 15, "0 Hours"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Durations(2007, 1, c.Day1, c.Hour1, 2007, 1, c.Day2, c.Hour2), QString::fromLatin1(c.Expected))
            << c.Day1 << " " << c.Hour1 << " .. " << c.Day2 << " " << c.Hour2;
}

// The spin fields accept 24, 99 and 30, but the time encoding refuses them. Each refused click
// adds one error and leaves the previous result in its field.
TEST_F(CalculatorTest, HourAbove23ReportsTheErrorAndKeepsTheResult) {
    EXPECT_EQ(Finish(2007, 1, 1, 10, 2), Shown(2007, 1, 1, 12));
    EXPECT_EQ(Finish(2007, 1, 1, 24, 2), Shown(2007, 1, 1, 12));
    EXPECT_EQ(Start(2007, 1, 1, 17, 2), Shown(2007, 1, 1, 15));
    EXPECT_EQ(Start(2007, 1, 1, 99, 2), Shown(2007, 1, 1, 15));
    EXPECT_EQ(Durations(2007, 1, 1, 10, 2007, 1, 1, 15), QStringLiteral("4 Hours"));
    EXPECT_EQ(Durations(2007, 1, 1, 10, 2007, 1, 1, 30), QStringLiteral("4 Hours"));
    EXPECT_EQ(Form->Errors, std::vector<std::string>(3, "Invalid argument to time encode"));
    // Called directly, the method lets the exception out; only the click hands it to
    // ShowException. The hour field still holds the 24 typed above.
    EXPECT_THROW(Form->btnFinishDatetimeClick(), EConvertError);
}

TEST_F(CalculatorTest, WeekWithoutWorkingTimeReportsDivisionByZero) {
    // The loop needs the weekday values to run without gaps from wdMonday to wdSunday.
    for (int d = wdMonday; d <= wdSunday; ++d)
        Calendar->WeekCalendar()->Days(static_cast<TGtWeekDay>(d))->SetDayKind(dkRestDay);
    const QString before = Text("edtFinishDatetime");
    EXPECT_EQ(Finish(2007, 1, 1, 10, 1), before);
    EXPECT_EQ(Start(2007, 1, 1, 10, 1), Text("edtStartDateTime"));
    // One error for each of the two clicks; the direct call below throws past ShowException and
    // would not add a third.
    EXPECT_EQ(Form->Errors.size(), 2u);
    EXPECT_THROW(Form->btnStartDatetimeClick(), EDivByZero);
    // Counting needs no division: no working hours at all.
    EXPECT_EQ(Durations(2007, 1, 1, 8, 2007, 1, 12, 17), QStringLiteral("0 Hours"));
}

// Type cannot be used here, because it demands that the field takes the typed number as it is.
// Which value remains after 150 is left open; it only has to lie between 0 and 100.
TEST_F(CalculatorTest, TypedNumbersStayWithinTheSpinRange) {
    QSpinBox* spin = Control<QSpinBox>("edtDurations");
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("150"));
    QTest::keyClick(spin, Qt::Key_Enter);
    EXPECT_LE(spin->value(), 100);
    EXPECT_GE(spin->value(), 0);
}

TEST_F(CalculatorTest, ComputeButtonsNeedACalendarAndForgetADestroyedOne) {
    // The calendar goes while the form still refers to it; the form has to notice this, drop its
    // pointer and disable the three compute buttons.
    Calendar.reset();
    EXPECT_EQ(Form->Calendar(), nullptr);
    for (const char* name : {"btnFinishDatetime", "btnStartDatetime", "btnGetDurations"})
        EXPECT_FALSE(Control<QPushButton>(name)->isEnabled()) << name;
    // A direct call gets past the disabled button, so the method itself must cope with having no
    // calendar.
    Form->btnFinishDatetimeClick(); // nothing to compute with: nothing happens
    EXPECT_TRUE(Text("edtFinishDatetime").isEmpty());
    EXPECT_TRUE(Control<QPushButton>("btnClose")->isEnabled());

    TGtCalendar other;
    Form->SetCalendar(&other);
    EXPECT_TRUE(Control<QPushButton>("btnGetDurations")->isEnabled());
    // Taking the calendar away by hand must disable the buttons just as its destruction does.
    Form->SetCalendar(nullptr);
    EXPECT_FALSE(Control<QPushButton>("btnGetDurations")->isEnabled());
}

TEST_F(CalculatorTest, CloseEndsTheModalShowing) {
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop starts. Should Close fail to end the loop, the test would hang here.
    QTimer::singleShot(0, Form.get(), [this] { Click("btnClose"); });
    Form->exec();
    EXPECT_FALSE(Form->isVisible());
}

} // namespace
