/*
 * Fills and shows a small window with the details of one task. ShowFor copies the task's values
 * into the form as text and keeps no pointer to the task, so later changes appear only after
 * another call. DateTimeToDisplayText supplies the text for both dates.
 */
#include "gantt/uLocalHintWindow.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTime>

#include "chart/GtCanvas.h"
#include "model/GtModels.h"
#include "rtl/SysUtils.h"
#include "ui_uLocalHintWindow.h"

namespace {

// A small picture of two bars and a link for the title band.
QPixmap TaskPicture() {
    QPixmap pm(19, 17);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(1, 3, 10, 4, QColor(0, 0, 128));
    p.fillRect(8, 11, 10, 4, QColor(0, 0, 255));
    // The link leaves the upper bar at its right end and drops to just above the lower one; the
    // short line across it at 9 forms the arrow head.
    p.setPen(Qt::black);
    p.drawLine(11, 5, 13, 5);
    p.drawLine(13, 5, 13, 10);
    p.drawLine(12, 9, 14, 9);
    return pm;
}

} // namespace

QString DateTimeToDisplayText(TDateTime Value) {
    // A value outside the valid date range is shown as its plain number rather than decoded.
    if (!kwg::IsValidDateTimeValue(Value))
        return ToQString(kwg::FloatToStr(Value));
    const kwg::TDateParts d = kwg::DecodeDateTime(Value);
    QString text = QLocale::system().toString(QDate(d.Year, d.Month, d.Day), QLocale::ShortFormat);
    // The date follows the user's locale but the time is always 24-hour: half past nine adds
    // "09:30:00". Half a second past midnight still counts as a time and adds "00:00:00".
    if (d.Hour != 0 || d.Minute != 0 || d.Second != 0 || d.MilliSecond != 0)
        text += QLatin1Char(' ') + QTime(d.Hour, d.Minute, d.Second).toString(QStringLiteral("hh:mm:ss"));
    return text;
}

TfmGtHintWindow::TfmGtHintWindow(QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      FUi(std::make_unique<Ui::fmGtHintWindow>()) {
    FUi->setupUi(this);
    // The designed place on the screen; the window stays there.
    move(344, 275);
    // Clicks fall through to whatever lies beneath, and showing it never steals the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    FUi->Image1->setPixmap(TaskPicture());
}

// Defined here because the header only forward-declares the form class, and the unique_ptr needs
// the complete type to delete it.
TfmGtHintWindow::~TfmGtHintWindow() = default;

void TfmGtHintWindow::ShowFor(TObject* aTask) {
    // The cast yields null for a null pointer as well as for another kind of object; the window
    // then keeps its text and its visibility.
    auto* task = dynamic_cast<TGtTask*>(aTask);
    if (!task)
        return;
    FUi->lbTaskName->setText(ToQString(task->Text()));
    FUi->lbStartDatetime->setText(DateTimeToDisplayText(task->StartTime()));
    FUi->lbFinishDatetime->setText(DateTimeToDisplayText(task->FinishTime()));
    FUi->lbDurations->setText(QString::number(task->TotalHours()));
    FUi->edtDescription->setPlainText(ToQString(task->Description()));
    show();
}
