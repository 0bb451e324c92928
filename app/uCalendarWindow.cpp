/*
 * Shows a calendar in a dialog and reads it back: weekdays as check boxes with time fields,
 * holidays and special days as table rows of plain text. The constructor builds the controls and
 * fills them through SetData, which also keeps a copy in FData. The add, remove and paste buttons
 * change table rows only. On OK, accept has ReadControls build a new calendar from the controls,
 * parsing each row's text again however it got there. FData is replaced, and the dialog closed,
 * when that calendar has no fault.
 */
#include "app/uCalendarWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

QString Text(const std::string& S) { return QString::fromStdString(S); }
// Trimming here keeps blanks around typed or pasted text out of the parsers and the stored names.
std::string Std(const QString& S) { return S.trimmed().toStdString(); }

// Minutes since midnight, the unit of a section's bounds: 08:30 gives 8 * 60 + 30 = 510. Seconds
// are dropped.
int MinutesOf(const QTimeEdit* Edit) { return Edit->time().hour() * 60 + Edit->time().minute(); }
// The reverse of MinutesOf: 510 gives 510 / 60 = 8 and 510 % 60 = 30, so 08:30. Minutes must lie
// between 0 and 1439 for a valid time.
QTime TimeOf(int Minutes) { return QTime(Minutes / 60, Minutes % 60); }

TDateTime DateOf(const QDate& Date) { return kwg::EncodeDate(Date.year(), Date.month(), Date.day()); }

QTableWidget* MakeTable(QWidget* Parent, const char* Name, const QString& First, const QString& Second) {
    auto* t = new QTableWidget(0, 2, Parent);
    t->setObjectName(QString::fromLatin1(Name));
    t->setHorizontalHeaderLabels({First, Second});
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setVisible(false);
    // A click on one cell selects its whole row. RemoveRows needs that, because selectedRows
    // reports a row only when all its cells are selected.
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Caption) {
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    // Push buttons in a dialog are auto-default, so Enter in a line edit could press one of these.
    // Turning that off leaves Enter to the button box.
    b->setAutoDefault(false);
    return b;
}

QString Cell(const QTableWidget* Table, int Row, int Column) {
    // The table returns null for a cell that was never given an item; such a cell reads as empty
    // text.
    const QTableWidgetItem* item = Table->item(Row, Column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

// Splits at the commas, then each part at its dash: "08:00-12:00, 13:00-17:00" gives the sections
// 480 to 720 and 780 to 1020. Empty text, or a comma with nothing behind it, is no error and adds
// no section. On false, Sections still holds the parts read before the bad one, so use it only
// after true. The order of the bounds and the number of sections are not checked here.
bool ParseSectionsText(const QString& Text, TGtWorkSections& Sections) {
    Sections.clear();
    for (const QString& part : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bounds = part.trimmed().split(QLatin1Char('-'));
        TGtWorkSection s;
        // The size is tested first because a part without a dash has no second bound to read. A
        // part with two dashes is refused too.
        if (bounds.size() != 2 || !ParseClock(Std(bounds[0]), s.From) || !ParseClock(Std(bounds[1]), s.To))
            return false;
        Sections.push_back(s);
    }
    return true;
}

// The result goes into a table cell that ParseSectionsText reads back on OK, so both must keep to
// the same separator. The blank after the comma is trimmed away there.
QString SectionsText(const TGtWorkSections& Sections) {
    QStringList parts;
    for (const TGtWorkSection& s : Sections)
        parts << Text(SectionText(s));
    return parts.join(QStringLiteral(", "));
}

TfmCalendar::TfmCalendar(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("fmCalendar"));
    setWindowTitle(tr("Project Calendar"));
    // Called without a test for being empty, so whatever replaces it must be callable.
    ShowMessage = [this](const QString& Message) { QMessageBox::warning(this, windowTitle(), Message); };

    auto* layout = new QVBoxLayout(this);
    auto* week = new QGroupBox(tr("Working week"), this);
    auto* grid = new QGridLayout(week);
    for (int i = 0; i < 3; ++i) {
        auto* head = new QLabel(tr("Section %1").arg(i + 1), week);
        // Row 0 holds the headings and column 0 the check boxes. Each section takes two columns,
        // so the headings start at columns 1, 3 and 5.
        grid->addWidget(head, 0, 1 + 2 * i, 1, 2, Qt::AlignCenter);
    }
    for (int d = 0; d < 7; ++d) {
        TDayControls& c = FDays[static_cast<size_t>(d)];
        const QString day = QString::fromLatin1(WeekDayName(d));
        c.Working = new QCheckBox(day, week);
        c.Working->setObjectName(QStringLiteral("chk") + day);
        grid->addWidget(c.Working, d + 1, 0);
        for (int i = 0; i < 3; ++i) {
            for (auto [edits, tag] : {std::pair{&c.From, "From"}, std::pair{&c.To, "To"}}) {
                auto* e = new QTimeEdit(week);
                e->setDisplayFormat(QStringLiteral("HH:mm"));
                e->setObjectName(QStringLiteral("ted") + day + QString::fromLatin1(tag) + QString::number(i + 1));
                e->setToolTip(tr("00:00 to 00:00: no section"));
                (*edits)[static_cast<size_t>(i)] = e;
                // A To field stands one column right of its From field: for the second section (i
                // = 1) From is in column 3 and To in column 4.
                grid->addWidget(e, d + 1, 1 + 2 * i + (edits == &c.To ? 1 : 0));
            }
        }
        // The lambda copies the pointers in c, so it must be connected after the loop above has
        // filled them. Switching a day off only disables its fields; the times stay, and come back
        // into use when the day is switched on again.
        connect(c.Working, &QCheckBox::toggled, this, [c](bool On) {
            for (int i = 0; i < 3; ++i) {
                c.From[static_cast<size_t>(i)]->setEnabled(On);
                c.To[static_cast<size_t>(i)]->setEnabled(On);
            }
        });
    }
    layout->addWidget(week);

    auto* dates = new QHBoxLayout;
    auto* holidays = new QGroupBox(tr("Holidays"), this);
    auto* hl = new QVBoxLayout(holidays);
    FHolidays = MakeTable(holidays, "tblHolidays", tr("Date"), tr("Name"));
    hl->addWidget(FHolidays);
    auto* hAdd = new QHBoxLayout;
    FHolidayDate = new QDateEdit(QDate(2007, 1, 1), holidays);
    FHolidayDate->setObjectName(QStringLiteral("dtpHoliday"));
    FHolidayDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FHolidayName = new QLineEdit(holidays);
    FHolidayName->setObjectName(QStringLiteral("edtHolidayName"));
    FHolidayName->setPlaceholderText(tr("Name"));
    hAdd->addWidget(FHolidayDate);
    hAdd->addWidget(FHolidayName, 1);
    hl->addLayout(hAdd);
    auto* hButtons = new QHBoxLayout;
    QPushButton* addHoliday = MakeButton(holidays, "btnAddHoliday", tr("&Add"));
    QPushButton* removeHoliday = MakeButton(holidays, "btnRemoveHoliday", tr("&Remove"));
    QPushButton* pasteHolidays = MakeButton(holidays, "btnPasteHolidays", tr("&Paste"));
    pasteHolidays->setToolTip(tr("Adds the clipboard's lines of the form YYYY-MM-DD name"));
    for (QPushButton* b : {addHoliday, removeHoliday, pasteHolidays})
        hButtons->addWidget(b);
    hl->addLayout(hButtons);
    dates->addWidget(holidays);

    auto* specials = new QGroupBox(tr("Special days"), this);
    auto* sl = new QVBoxLayout(specials);
    FSpecialDays = MakeTable(specials, "tblSpecialDays", tr("Date"), tr("Sections"));
    sl->addWidget(FSpecialDays);
    auto* sAdd = new QHBoxLayout;
    FSpecialDate = new QDateEdit(QDate(2007, 1, 6), specials);
    FSpecialDate->setObjectName(QStringLiteral("dtpSpecialDay"));
    FSpecialDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FSpecialSections = new QLineEdit(QStringLiteral("08:00-12:00"), specials);
    FSpecialSections->setObjectName(QStringLiteral("edtSpecialSections"));
    FSpecialSections->setToolTip(tr("Up to three sections: HH:MM-HH:MM, HH:MM-HH:MM"));
    sAdd->addWidget(FSpecialDate);
    sAdd->addWidget(FSpecialSections, 1);
    sl->addLayout(sAdd);
    auto* sButtons = new QHBoxLayout;
    QPushButton* addSpecial = MakeButton(specials, "btnAddSpecialDay", tr("A&dd"));
    QPushButton* removeSpecial = MakeButton(specials, "btnRemoveSpecialDay", tr("R&emove"));
    sButtons->addWidget(addSpecial);
    sButtons->addWidget(removeSpecial);
    sButtons->addStretch();
    sl->addLayout(sButtons);
    dates->addWidget(specials);
    layout->addLayout(dates, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbxCalendar"));
    layout->addWidget(buttons);

    connect(addHoliday, &QPushButton::clicked, this, &TfmCalendar::AddHoliday);
    connect(removeHoliday, &QPushButton::clicked, this, [this] { RemoveRows(FHolidays); });
    connect(pasteHolidays, &QPushButton::clicked, this, &TfmCalendar::PasteFromClipboard);
    connect(addSpecial, &QPushButton::clicked, this, &TfmCalendar::AddSpecialDay);
    connect(removeSpecial, &QPushButton::clicked, this, [this] { RemoveRows(FSpecialDays); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmCalendar::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfmCalendar::reject);

    // Runs last because it writes into the controls made above and relies on the toggled
    // connections. From here on FData and the controls agree, even if the caller sets no data.
    SetData(TGtCalendarData::Workbench());
}

// Replaces all that the window shows. Section fields a weekday does not use are set to 00:00 to
// 00:00, which ReadControls takes as no section.
void TfmCalendar::SetData(const TGtCalendarData& Data) {
    FData = Data;
    for (int d = 0; d < 7; ++d) {
        const TGtWeekDaySetting& w = Data.WeekDays[static_cast<size_t>(d)];
        TDayControls& c = FDays[static_cast<size_t>(d)];
        for (int i = 0; i < 3; ++i) {
            const bool used = static_cast<size_t>(i) < w.Sections.size();
            c.From[static_cast<size_t>(i)]->setTime(TimeOf(used ? w.Sections[static_cast<size_t>(i)].From : 0));
            c.To[static_cast<size_t>(i)]->setTime(TimeOf(used ? w.Sections[static_cast<size_t>(i)].To : 0));
        }
        c.Working->setChecked(!w.Working); // both states pass through the toggle, which sets the edits
        c.Working->setChecked(w.Working);
    }
    // The old rows go first, so that a second call replaces the list and does not add to it.
    FHolidays->setRowCount(0);
    for (const TGtHolidaySetting& h : Data.Holidays)
        AppendRow(FHolidays, Text(CalendarDateText(h.Date)), Text(h.Name));
    FSpecialDays->setRowCount(0);
    for (const TGtSpecialDaySetting& s : Data.SpecialDays)
        AppendRow(FSpecialDays, Text(CalendarDateText(s.Date)), SectionsText(s.Sections));
}

// Moves only the two date fields beside the add buttons; the rows and FData stay. A time of day in
// Date is dropped.
void TfmCalendar::SetAddDate(TDateTime Date) {
    int y = 0, m = 0, d = 0;
    kwg::DecodeDate(Date, y, m, d);
    FHolidayDate->setDate(QDate(y, m, d));
    FSpecialDate->setDate(QDate(y, m, d));
}

// Starts from an empty calendar and stops at the first fault, in the order weekdays, holidays,
// special days, then the calendar as a whole. After false, Data is only partly filled and must not
// be used. The weekday sections are read even when the day is not a working day.
bool TfmCalendar::ReadControls(TGtCalendarData& Data, QString& Fault) const {
    Data = {};
    for (int d = 0; d < 7; ++d) {
        const TDayControls& c = FDays[static_cast<size_t>(d)];
        TGtWeekDaySetting& w = Data.WeekDays[static_cast<size_t>(d)];
        w.Working = c.Working->isChecked();
        for (int i = 0; i < 3; ++i) {
            const TGtWorkSection s{MinutesOf(c.From[static_cast<size_t>(i)]), MinutesOf(c.To[static_cast<size_t>(i)])};
            // Unused fields are skipped, not stored as gaps: with the first section at 00:00 to
            // 00:00 and the second at 13:00 to 17:00 the list holds one section, 780 to 1020,
            // which SetData would show as the first.
            if (s.From != 0 || s.To != 0)
                w.Sections.push_back(s);
        }
    }
    for (int r = 0; r < FHolidays->rowCount(); ++r) {
        TGtHolidaySetting h;
        // The cells can be edited in place, so a date that was valid when its row was added has to
        // be parsed again. The message counts rows from 1.
        if (!ParseCalendarDate(Std(Cell(FHolidays, r, 0)), h.Date)) {
            Fault = tr("Holiday in row %1: '%2' is not a date (YYYY-MM-DD).").arg(r + 1).arg(Cell(FHolidays, r, 0));
            return false;
        }
        h.Name = Std(Cell(FHolidays, r, 1));
        Data.Holidays.push_back(h);
    }
    for (int r = 0; r < FSpecialDays->rowCount(); ++r) {
        TGtSpecialDaySetting s;
        if (!ParseCalendarDate(Std(Cell(FSpecialDays, r, 0)), s.Date)) {
            Fault = tr("Special day in row %1: '%2' is not a date (YYYY-MM-DD).").arg(r + 1).arg(Cell(FSpecialDays, r, 0));
            return false;
        }
        // An empty cell passes as a day without sections, although AddSpecialDay refuses to add
        // one.
        if (!ParseSectionsText(Cell(FSpecialDays, r, 1), s.Sections)) {
            Fault = tr("Special day in row %1: '%2' is not a list of sections HH:MM-HH:MM.")
                        .arg(r + 1)
                        .arg(Cell(FSpecialDays, r, 1));
            return false;
        }
        Data.SpecialDays.push_back(s);
    }
    // This check needs the complete calendar, so it comes after each cell has been parsed. An
    // empty text means no fault and thus also decides the result.
    Fault = Text(CalendarDataError(Data));
    return Fault.isEmpty();
}

// On a fault the base class is not called, so the dialog stays open with the entries as they are
// and FData keeps its former value.
void TfmCalendar::accept() {
    TGtCalendarData data;
    QString fault;
    if (!ReadControls(data, fault)) {
        ShowMessage(fault);
        return;
    }
    // Stored before QDialog::accept, because that ends exec and emits the signals after which a
    // caller reads Data().
    FData = data;
    QDialog::accept();
}

void TfmCalendar::AppendRow(QTableWidget* Table, const QString& First, const QString& Second) {
    // The count before the insertion is the index of the new last row. The table takes ownership
    // of the two items.
    const int row = Table->rowCount();
    Table->insertRow(row);
    Table->setItem(row, 0, new QTableWidgetItem(First));
    Table->setItem(row, 1, new QTableWidgetItem(Second));
}

// The date is stored as text in the form ReadControls parses later. An empty name is allowed and a
// repeated date is not looked for here. The name field is cleared for the next entry; the date
// stays.
void TfmCalendar::AddHoliday() {
    AppendRow(FHolidays, Text(CalendarDateText(DateOf(FHolidayDate->date()))), FHolidayName->text().trimmed());
    FHolidayName->clear();
}

void TfmCalendar::AddSpecialDay() {
    TGtWorkSections sections;
    // Empty text parses without error, so the empty list has to be refused separately.
    if (!ParseSectionsText(FSpecialSections->text(), sections) || sections.empty()) {
        ShowMessage(tr("'%1' is not a list of sections HH:MM-HH:MM.").arg(FSpecialSections->text()));
        return;
    }
    // The row shows the parsed sections written out again, not the text as typed.
    AppendRow(FSpecialDays, Text(CalendarDateText(DateOf(FSpecialDate->date()))), SectionsText(sections));
}

void TfmCalendar::RemoveRows(QTableWidget* Table) {
    QList<int> rows;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        rows << index.row();
    // Without a selected row the one holding the current cell is removed; an empty table has
    // neither, so nothing happens.
    if (rows.isEmpty() && Table->currentRow() >= 0)
        rows << Table->currentRow();
    // Rows are removed from the bottom up, since each removal shifts the rows below it: removing
    // row 1 before row 3 would turn the old row 3 into row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        Table->removeRow(r);
}

// Works in two passes: the lines are first collected in rows, and the table is touched only after
// the last of them has parsed. That is what keeps a bad line from leaving half of the holidays
// behind.
bool TfmCalendar::PasteHolidays(const QString& Text) {
    std::vector<std::pair<QString, QString>> rows;
    const QStringList lines = Text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the "\r" that Windows line ends leave after the split. Empty lines
        // still count in i, so the number in the message matches the pasted text.
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // Only the first space separates: "2007-12-25 Christmas Day" gives the date and the name
        // "Christmas Day". A line with a date alone gets an empty name.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString date = space < 0 ? line : line.left(space);
        TDateTime d = 0;
        if (!ParseCalendarDate(Std(date), d)) {
            ShowMessage(tr("Line %1 of the pasted text, '%2', is not of the form YYYY-MM-DD name; nothing was added.")
                            .arg(i + 1)
                            .arg(line));
            return false;
        }
        rows.emplace_back(date, space < 0 ? QString() : line.mid(space + 1).trimmed());
    }
    for (const auto& [date, name] : rows)
        AppendRow(FHolidays, date, name);
    return true;
}

void TfmCalendar::PasteFromClipboard() {
    // The result can be ignored because PasteHolidays has already told of a bad line. A clipboard
    // without text adds nothing.
    PasteHolidays(QApplication::clipboard()->text());
}
