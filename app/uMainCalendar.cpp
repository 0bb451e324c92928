// The main window's project calendar: the command that opens the calendar window and applies
// what it accepts.
#include <QAction>
#include <QMenu>

#include "app/uMain.h"

void TfmMain::CreateCalendarAction() {
    FCalendarAction = new QAction(tr("Ca&lendar..."), this);
    FCalendarAction->setObjectName(QStringLiteral("actCalendar"));
    FCalendarAction->setToolTip(tr("Working week, holidays and special days of the project"));
    connect(FCalendarAction, &QAction::triggered, this, [this] { Guard([this] { EditCalendar(); }); });
    if (mnuProject)
        mnuProject->addAction(FCalendarAction);
}

void TfmMain::EditCalendar() {
    TfmCalendar window(this);
    const TGtCalendarData before = GetCalendarData(*FGtCalendar1);
    window.SetData(before);
    window.SetAddDate(FkwGantt1->Timeline()->StartDate());
    if (!Dialogs.EditCalendar || !Dialogs.EditCalendar(window) || window.Data() == before)
        return;
    FGtSimpleModel1->ApplyCalendar(window.Data());
    // With an undo stack the "Change Calendar" step marks the project unsaved.
    if (!FGtSimpleModel1->UndoStack())
        SetModified(true);
    // The shading follows the calendar even when no task moved.
    FkwGantt1->InvalidateChart();
}
