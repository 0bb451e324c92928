#pragma once
// The working-time calculator: a tool window that tries the week calendar's arithmetic by
// hand (finish after some working hours, start before a finish, working hours between two
// moments).
#include <QDialog>
#include <exception>
#include <memory>

#include "calendar/GtCalendar.h"
#include "rtl/DateUtils.h"

class QDateEdit;
class QLineEdit;
class QSpinBox;

namespace Ui {
class TfmComputeTesting;
}

class TfmComputeTesting : public QDialog {
    Q_OBJECT
public:
    // Give the main window as Parent: the window is then centred on it.
    explicit TfmComputeTesting(QWidget* Parent = nullptr);
    ~TfmComputeTesting() override;

    // The calendar whose week calendar every computation uses. Not owned; it is forgotten
    // when the calendar is destroyed. Without one the three compute buttons are disabled.
    TGtCustomCalendar* Calendar() const { return FCalendar; }
    void SetCalendar(TGtCustomCalendar* Value);

    // The click handlers. They raise what the date routines and the week calendar raise
    // (an hour above 23, a week without working time) and then change no result field;
    // clicks through the buttons show that error instead.
    void btnFinishDatetimeClick();
    void btnStartDatetimeClick();
    void btnGetDurationsClick();
    void btnCloseClick();

    // "dddddd - hh:nn:ss": the locale's long date, then the time of day.
    static QString FormatMoment(TDateTime Value);

protected:
    // The application's standard error box; a test replaces it.
    virtual void ShowException(const std::exception& E);

private:
    class TCalendarLink;

    void RunGuarded(void (TfmComputeTesting::*Handler)());
    void UpdateButtons();
    TGtWeekCalendar* WeekCalendar() const;
    // The picker's date at the given o'clock (0 minutes, 0 seconds).
    static TDateTime MomentOf(const QDateEdit* DateField, const QSpinBox* HourField);
    static void ShowResult(QLineEdit* Field, const QString& Text);

    std::unique_ptr<Ui::TfmComputeTesting> ui;
    std::unique_ptr<TCalendarLink> FLink;
    TGtCustomCalendar* FCalendar = nullptr;
};
