/*
 * Computes with working time by hand: a finish, a start or the hours between two moments. A button
 * click passes through RunGuarded to its handler, which builds moments from the date and hour
 * fields, asks the week calendar and writes the answer with ShowResult. The calendar belongs to
 * someone else; SetCalendar registers FLink with it, so that its destruction clears FCalendar and
 * disables the compute buttons.
 */
#include "app/uComputeTesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>

#include "app/ui_uComputeTesting.h"

// Hears of the calendar's destruction so that the window never computes with a dead one.
class TfmComputeTesting::TCalendarLink : public TComponent {
public:
    explicit TCalendarLink(TfmComputeTesting* Form) : FForm(Form) {}

protected:
    // Only the removal of the calendar in use matters; notices about other components or other
    // operations leave the form alone.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FForm->FCalendar) {
            FForm->FCalendar = nullptr;
            FForm->UpdateButtons();
        }
    }

private:
    TfmComputeTesting* FForm;
};

TfmComputeTesting::TfmComputeTesting(QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfmComputeTesting>()), FLink(std::make_unique<TCalendarLink>(this)) {
    ui->setupUi(this);
    // The edit boxes of the number fields keep their designer names too.
    const std::pair<QSpinBox*, const char*> edits[] = {
        {ui->edtHours, "Edit1"},    {ui->edtDurations, "Edit2"}, {ui->edtHour, "Edit3"},
        {ui->cxSpinEdit2, "Edit4"}, {ui->cxSpinEdit1, "Edit5"},  {ui->cxSpinEdit3, "Edit6"},
    };
    // A spin box creates its line edit itself, so the edit can be named only after setupUi has
    // made the box.
    for (const auto& [spin, name] : edits)
        if (auto* edit = spin->findChild<QLineEdit*>())
            edit->setObjectName(QString::fromLatin1(name));

    connect(ui->btnFinishDatetime, &QPushButton::clicked, this,
            [this] { RunGuarded(&TfmComputeTesting::btnFinishDatetimeClick); });
    connect(ui->btnStartDatetime, &QPushButton::clicked, this,
            [this] { RunGuarded(&TfmComputeTesting::btnStartDatetimeClick); });
    connect(ui->btnGetDurations, &QPushButton::clicked, this,
            [this] { RunGuarded(&TfmComputeTesting::btnGetDurationsClick); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { RunGuarded(&TfmComputeTesting::btnCloseClick); });
    // No calendar is set yet, so this disables the three compute buttons until SetCalendar is
    // given one.
    UpdateButtons();
}

// Defined here and not in the header because the types behind the two unique_ptr members are
// complete only in this file.
TfmComputeTesting::~TfmComputeTesting() = default;

// Null is allowed and only detaches. The old calendar is unregistered while FCalendar still points
// to it. Setting the same calendar again returns early, so it is not registered twice.
void TfmComputeTesting::SetCalendar(TGtCustomCalendar* Value) {
    if (Value == FCalendar)
        return;
    if (FCalendar)
        FLink->RemoveFreeNotification(FCalendar);
    FCalendar = Value;
    if (FCalendar)
        FLink->FreeNotification(FCalendar);
    UpdateButtons();
}

void TfmComputeTesting::UpdateButtons() {
    const bool enabled = FCalendar != nullptr;
    ui->btnFinishDatetime->setEnabled(enabled);
    ui->btnStartDatetime->setEnabled(enabled);
    ui->btnGetDurations->setEnabled(enabled);
}

// Null without a calendar. The handlers are public and can be called while their buttons are
// disabled, so each tests this result before computing.
TGtWeekCalendar* TfmComputeTesting::WeekCalendar() const { return FCalendar ? FCalendar->WeekCalendar() : nullptr; }

TDateTime TfmComputeTesting::MomentOf(const QDateEdit* DateField, const QSpinBox* HourField) {
    const QDate d = DateField->date();
    return kwg::EncodeDateTime(d.year(), d.month(), d.day(), HourField->value(), 0, 0, 0);
}

QString TfmComputeTesting::FormatMoment(TDateTime Value) {
    const kwg::TDateParts p = kwg::DecodeDateTime(Value);
    const QString date = QLocale().toString(QDate(p.Year, p.Month, p.Day), QLocale::LongFormat);
    // Each part of the time is padded to two digits: 8 hours and 5 minutes give 08:05:00.
    return QStringLiteral("%1 - %2:%3:%4")
        .arg(date)
        .arg(p.Hour, 2, 10, QLatin1Char('0'))
        .arg(p.Minute, 2, 10, QLatin1Char('0'))
        .arg(p.Second, 2, 10, QLatin1Char('0'));
}

void TfmComputeTesting::ShowResult(QLineEdit* Field, const QString& Text) {
    Field->setText(Text);
    // Long dates of some locales are wider than the field: show their beginning.
    Field->setCursorPosition(0);
    // The tooltip gives the whole text where the field cuts it off.
    Field->setToolTip(Text);
}

void TfmComputeTesting::btnFinishDatetimeClick() {
    const TGtWeekCalendar* week = WeekCalendar();
    if (!week)
        return;
    const TDateTime start = MomentOf(ui->edtStartDate, ui->edtHours);
    // The result field is written only after the calculation has returned, so an exception leaves
    // the former result standing.
    const TDateTime finish = week->AddWorkHours(ui->edtDurations->value(), start);
    ShowResult(ui->edtFinishDatetime, FormatMoment(finish));
}

void TfmComputeTesting::btnStartDatetimeClick() {
    const TGtWeekCalendar* week = WeekCalendar();
    if (!week)
        return;
    const TDateTime finish = MomentOf(ui->edtFinishDate, ui->edtHour);
    const TDateTime start = week->SubtractWorkHours(ui->cxSpinEdit2->value(), finish);
    ShowResult(ui->edtStartDateTime, FormatMoment(start));
}

void TfmComputeTesting::btnGetDurationsClick() {
    const TGtWeekCalendar* week = WeekCalendar();
    if (!week)
        return;
    const TDateTime start = MomentOf(ui->cxDateEdit1, ui->cxSpinEdit1);
    const TDateTime finish = MomentOf(ui->cxDateEdit2, ui->cxSpinEdit3);
    // Gives whole hours; both moments are themselves on the full hour, as MomentOf sets no
    // minutes.
    const int hours = week->WorkHoursBetween(start, finish);
    ShowResult(ui->cxTextEdit1, QStringLiteral("%1 Hours").arg(hours));
}

void TfmComputeTesting::btnCloseClick() { close(); }

// The handler comes as a member pointer, so one try block serves the four buttons. A direct call
// of a handler bypasses it and lets the exception reach the caller.
void TfmComputeTesting::RunGuarded(void (TfmComputeTesting::*Handler)()) {
    // Exceptions must not unwind through Qt's signal delivery.
    try {
        (this->*Handler)();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TfmComputeTesting::ShowException(const std::exception& E) {
    QMessageBox::critical(this, QApplication::applicationDisplayName(), QString::fromUtf8(E.what()));
}
