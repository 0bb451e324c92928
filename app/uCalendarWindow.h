#pragma once
// The project calendar window: the working weekdays with up to three sections each, the
// holidays (added one by one or pasted as "YYYY-MM-DD name" lines) and the special days with
// their sections. OK accepts only a calendar without faults; the caller applies it.
#include <QDialog>
#include <array>
#include <functional>

#include "calendar/GtCalendar.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class QTimeEdit;

class TfmCalendar : public QDialog {
    Q_OBJECT

public:
    explicit TfmCalendar(QWidget* Parent = nullptr);

    void SetData(const TGtCalendarData& Data);
    // The date the Add fields offer first (the project's view starts there).
    void SetAddDate(TDateTime Date);
    // The calendar as the window shows it, once OK accepted it.
    const TGtCalendarData& Data() const { return FData; }
    // The calendar the controls describe, or the first fault as a sentence.
    bool ReadControls(TGtCalendarData& Data, QString& Fault) const;

    // Adds the holidays of "YYYY-MM-DD name" lines (empty lines skipped); a bad line adds
    // none of them and tells which it is.
    bool PasteHolidays(const QString& Text);

    // Where the window tells of a refused entry (a message box unless replaced).
    std::function<void(const QString& Message)> ShowMessage;

public slots:
    void accept() override;

private:
    void AddHoliday();
    void AddSpecialDay();
    void RemoveRows(QTableWidget* Table);
    void PasteFromClipboard();
    static void AppendRow(QTableWidget* Table, const QString& First, const QString& Second);

    struct TDayControls {
        QCheckBox* Working = nullptr;
        std::array<QTimeEdit*, 3> From{};
        std::array<QTimeEdit*, 3> To{};
    };
    std::array<TDayControls, 7> FDays;
    QTableWidget* FHolidays = nullptr;
    QTableWidget* FSpecialDays = nullptr;
    QDateEdit* FHolidayDate = nullptr;
    QLineEdit* FHolidayName = nullptr;
    QDateEdit* FSpecialDate = nullptr;
    QLineEdit* FSpecialSections = nullptr;
    TGtCalendarData FData;
};

// "HH:MM-HH:MM[, HH:MM-HH:MM[, ...]]" as sections; false for any other text.
bool ParseSectionsText(const QString& Text, TGtWorkSections& Sections);
QString SectionsText(const TGtWorkSections& Sections);
