// The main window's schedule analysis: the critical path and baselines.
#include <QAction>
#include <QMenu>

#include "app/uMain.h"
#include "model/GtUndo.h"

void TfmMain::CreateScheduleCommands() {
    // The handler hangs on toggled, not on triggered, so a setChecked from code reaches the chart
    // just as a click does. SetBaseline and ShowBaselinesOfProject rely on this. Setting the state
    // the action already has emits nothing.
    auto toggle = [this](const char* Name, const QString& Text, void (TfmMain::*Handler)(bool)) {
        auto* action = new QAction(Text, this);
        action->setObjectName(QString::fromLatin1(Name));
        action->setCheckable(true);
        addAction(action);
        connect(action, &QAction::toggled, this, [this, Handler](bool On) { Guard([&] { (this->*Handler)(On); }); });
        return action;
    };
    actCriticalPath = toggle("actCriticalPath", tr("C&ritical Path"), &TfmMain::ShowCriticalPath);
    actShowBaseline = toggle("actShowBaseline", tr("&Baseline"), &TfmMain::ShowBaseline);
    mnuView->addSeparator();
    mnuView->addAction(actCriticalPath);
    mnuView->addAction(actShowBaseline);

    auto command = [this](const char* Name, const QString& Text, void (TfmMain::*Handler)()) {
        return MenuCommand(Name, Text, QKeySequence(), Handler);
    };
    actSetBaseline = command("actSetBaseline", tr("Set &Baseline"), &TfmMain::SetBaseline);
    actClearBaseline = command("actClearBaseline", tr("Clea&r Baseline"), &TfmMain::ClearBaseline);
    mnuProject->addSeparator();
    mnuProject->addAction(actSetBaseline);
    mnuProject->addAction(actClearBaseline);
    // Whether there is anything to set or clear is asked when the menu opens, not at every
    // change of a large project.
    connect(mnuProject, &QMenu::aboutToShow, this, [this] { UpdateScheduleCommands(); });
}

void TfmMain::UpdateScheduleCommands() {
    TGtSimpleModel* model = FGtSimpleModel1;
    // Without a model both commands are disabled. SetBaseline and ClearBaseline use the model
    // without a test of their own, so they need one on entry.
    actSetBaseline->setEnabled(model && model->Count() > 0);
    actClearBaseline->setEnabled(model && model->HasBaselines());
}

void TfmMain::ShowCriticalPath(bool On) { FkwGantt1->SetShowCriticalPath(On); }

void TfmMain::ShowBaseline(bool On) { FkwGantt1->SetShowBaseline(On); }

void TfmMain::SetBaseline() {
    {
        // The inner block ends the undo step before the action below is checked, so the step
        // covers the change of the model and not the switch of the view.
        TGtUndoStep step(FGtSimpleModel1, "Set Baseline");
        FGtSimpleModel1->SetBaselines();
    }
    actShowBaseline->setChecked(true);
}

void TfmMain::ClearBaseline() {
    {
        TGtUndoStep step(FGtSimpleModel1, "Clear Baseline");
        FGtSimpleModel1->ClearBaselines();
    }
}

void TfmMain::ShowBaselinesOfProject() {
    // StartHistory comes through here for a project with or without baselines, so the check mark
    // is also taken off when the new one has none. The test skips the call while the action is
    // unset.
    if (actShowBaseline)
        actShowBaseline->setChecked(FGtSimpleModel1 && FGtSimpleModel1->HasBaselines());
}
