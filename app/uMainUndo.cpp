// The main window's undo and redo: the commands, their texts and states, and the unsaved
// state, which follows the model's undo stack.
#include <QAction>
#include <QKeySequence>
#include <QToolBar>

#include "app/uMain.h"

void TfmMain::CreateUndoActions() {
    auto make = [this](const char* Name, const QList<QKeySequence>& Keys, void (TGtUndoStack::*Run)()) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(Name));
        action->setShortcuts(Keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, Run] {
            Guard([this, Run] {
                if (TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr)
                    (stack->*Run)();
            });
        });
        return action;
    };
    FUndoAction = make("actUndo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &TGtUndoStack::Undo);
    FRedoAction = make("actRedo", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
                       &TGtUndoStack::Redo);
    if (FTaskToolBar) {
        QAction* first = FTaskToolBar->actions().isEmpty() ? nullptr : FTaskToolBar->actions().front();
        FTaskToolBar->insertAction(first, FUndoAction);
        FTaskToolBar->insertAction(first, FRedoAction);
        FTaskToolBar->insertSeparator(first);
    }
    UndoStateChanged();
}

void TfmMain::BindUndo(TGtSimpleModel* Model) {
    if (!Model)
        return;
    TGtUndoStack* stack = Model->EnableUndo();
    stack->GetSelection = [this] { return FkwGantt1 ? FkwGantt1->Selected() : nullptr; };
    stack->SetSelection = [this](TGtTask* Task) {
        if (FkwGantt1)
            FkwGantt1->SetSelected(Task);
    };
    stack->OnChange = [this] { UndoStateChanged(); };
    UndoStateChanged();
}

void TfmMain::UndoStateChanged() {
    const TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr;
    if (FUndoAction) {
        FUndoAction->setEnabled(stack && stack->CanUndo());
        FUndoAction->setText(QStringLiteral("Undo ") + QString::fromStdString(stack ? stack->UndoName() : ""));
        FRedoAction->setEnabled(stack && stack->CanRedo());
        FRedoAction->setText(QStringLiteral("Redo ") + QString::fromStdString(stack ? stack->RedoName() : ""));
    }
}

bool TfmMain::Modified() const {
    const TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr;
    return stack ? !stack->IsClean() : FModified;
}

void TfmMain::SetModified(bool Value) {
    FModified = Value;
    if (TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr) {
        if (Value)
            stack->SetDirty();
        else
            stack->SetClean();
    }
}

void TfmMain::StartHistory() {
    FModified = false;
    if (TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr)
        stack->Clear();
}
