// The main window's undo and redo (the commands, their texts and states, and the unsaved
// state, which follows the model's undo stack), and the autosave of unsaved work with its
// recovery at the next start.
#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <string>

#include "app/kwRecovery.h"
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
                // The stack is looked up when the command runs, not when the action is made, so
                // the same two actions serve whichever model the window holds at that time.
                if (TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr)
                    (stack->*Run)();
            });
        });
        return action;
    };
    FUndoAction = make("actUndo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &TGtUndoStack::Undo);
    FRedoAction = make("actRedo", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
                       &TGtUndoStack::Redo);
    if (mnuEdit) {
        // Each insert goes directly before the old first entry, which gives Undo, Redo, separator,
        // old entries. In an empty menu the null pointer makes Qt append instead, with the same
        // order.
        QAction* first = mnuEdit->actions().isEmpty() ? nullptr : mnuEdit->actions().front();
        mnuEdit->insertAction(first, FUndoAction);
        mnuEdit->insertAction(first, FRedoAction);
        mnuEdit->insertSeparator(first);
    }
    if (FTaskToolBar) {
        QAction* first = FTaskToolBar->actions().isEmpty() ? nullptr : FTaskToolBar->actions().front();
        FTaskToolBar->insertAction(first, FUndoAction);
        FTaskToolBar->insertAction(first, FRedoAction);
        FTaskToolBar->insertSeparator(first);
    }
    UndoStateChanged();
}

// Joins a model's undo stack to the window. The stack reads and restores the chart's selection
// through two callbacks and reports changes through the third. All three hold this window, so the
// stack must not call them once the window is gone.
void TfmMain::BindUndo(TGtSimpleModel* Model) {
    if (!Model)
        return;
    TGtUndoStack* stack = Model->EnableUndo();
    stack->GetSelection = [this] { return FkwGantt1 ? FkwGantt1->Selected() : nullptr; };
    stack->SetSelection = [this](TGtTask* Task) {
        if (FkwGantt1)
            FkwGantt1->SetSelected(Task);
    };
    stack->OnChange = [this] {
        // Counts the stack's reports. Autosave compares the count with the one its last file was
        // made at.
        ++FEdits;
        UndoStateChanged();
    };
    UndoStateChanged();
}

void TfmMain::UndoStateChanged() {
    const TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr;
    // One test serves both actions, as CreateUndoActions makes them together before it calls this.
    if (FUndoAction) {
        FUndoAction->setEnabled(stack && stack->CanUndo());
        FUndoAction->setText(QStringLiteral("Undo ") + QString::fromStdString(stack ? stack->UndoName() : ""));
        FRedoAction->setEnabled(stack && stack->CanRedo());
        FRedoAction->setText(QStringLiteral("Redo ") + QString::fromStdString(stack ? stack->RedoName() : ""));
    }
    // The caption's unsaved marker follows the stack too.
    UpdateCaption();
}

bool TfmMain::Modified() const {
    const TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr;
    // With a stack, its clean mark decides, so undoing back to the saved state makes the project
    // unmodified again. The flag answers only when there is no stack.
    return stack ? !stack->IsClean() : FModified;
}

void TfmMain::SetModified(bool Value) {
    // The flag and the stack are set alike, so Modified gives the same answer whichever of them it
    // asks.
    FModified = Value;
    if (TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr) {
        if (Value)
            stack->SetDirty();
        else
            stack->SetClean();
    }
    UpdateCaption();
}

void TfmMain::StartHistory() {
    FModified = false;
    if (TGtUndoStack* stack = FGtSimpleModel1 ? FGtSimpleModel1->UndoStack() : nullptr)
        stack->Clear();
    UpdateCaption();
    ShowBaselinesOfProject();
}

// --- autosave and recovery -------------------------------------------------------------------

void TfmMain::EnableAutosave(const QString& Folder, int IntervalMs) {
    // A write still running from an earlier call ends before its store is replaced.
    JoinAutosave();
    FRecovery = std::make_unique<TkwRecoveryStore>(Folder);
    const QString error = FRecovery->Open();
    if (!error.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("Autosave is off: ") + error);
        // A null store is the off switch: Autosave, DiscardRecovery and OfferRecovery return at
        // once, even if a timer from an earlier call goes on ticking.
        FRecovery.reset();
        return;
    }
    if (!FAutosaveTimer) {
        FAutosaveTimer = new QTimer(this);
        connect(FAutosaveTimer, &QTimer::timeout, this, [this] { Guard([this] { Autosave(); }); });
    }
    // At least one millisecond, since an interval of 0 would fire on each pass of the event loop.
    // Starting a running timer restarts it with the new interval.
    FAutosaveTimer->start(std::max(IntervalMs, 1));
    // A question handler set beforehand is kept. False from the handler makes OfferRecovery
    // discard the copy.
    if (!Dialogs.AskRecover)
        Dialogs.AskRecover = [this](const QString& Text) {
            QMessageBox box(QMessageBox::Question, windowTitle(), Text, QMessageBox::NoButton, this);
            QPushButton* recover = box.addButton(QStringLiteral("Recover"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
            box.setDefaultButton(recover);
            box.exec();
            return box.clickedButton() == recover;
        };
}

void TfmMain::Autosave() {
    // The busy flag stays up from the start of a write until AutosaveDone has run, so there is one
    // write at a time and a tick in between is skipped, not queued.
    if (!FRecovery || FAutosaveBusy)
        return;
    if (!Modified()) {
        // Undone back to the saved state: nothing is left to recover.
        if (FRecoveryWritten)
            DiscardRecovery();
        return;
    }
    // If the last file was made at edit count 12 and the count is still 12, the file is current;
    // at 13 a new one is written.
    if (FRecoveryWritten && FAutosavedEdits == FEdits)
        return;
    // The snapshot is taken here, where the model lives; only the disk sees the worker.
    // The file's bytes made once, straight from the tree, and handed to the worker as they are.
    FSession->Adapter()->SaveToXML();
    std::string bytes;
    FSession->Document()->Parser()->WriteDocumentLines(bytes);
    // The last worker has reported by now, but its thread object is still joinable, and assigning
    // a new thread to a joinable one ends the program.
    JoinAutosave();
    FAutosaveBusy = true;
    // Taken before the worker starts. An edit made during the write raises FEdits from 12 to 13,
    // while AutosaveDone records 12, so the next round writes again.
    const std::uint64_t edits = FEdits;
    // A project without a file is stored with an empty original, which OfferRecovery turns back
    // into NoName. The absolute path still holds when the next start has another working
    // directory.
    const QString original = FFileName == NoName ? QString() : QFileInfo(QString::fromStdString(FFileName)).absoluteFilePath();
    // The worker gets its own copies of the text and the paths and uses the window just to post
    // the result. The window must therefore outlive it, which JoinAutosave sees to when called
    // first.
    FAutosaveWorker = std::thread([this, bytes = std::move(bytes), data = FRecovery->DataFile(), info = FRecovery->InfoFile(),
                                   original, edits] {
        const QString error = TkwRecoveryStore::Write(data, info, bytes, original, QDateTime::currentDateTime());
        QMetaObject::invokeMethod(this, [this, error, edits] { AutosaveDone(error, edits); }, Qt::QueuedConnection);
    });
}

void TfmMain::AutosaveDone(const QString& Error, std::uint64_t Edits) {
    // Lowered on failure too, or no later round could run. The other two fields then keep their
    // values, so the edits still count as not written.
    FAutosaveBusy = false;
    if (!Error.isEmpty()) {
        // The work stays in the window; the next round tries again.
        statusBar()->showMessage(QStringLiteral("Autosave failed: ") + Error);
        return;
    }
    // Autosave may have been turned off while this result waited in the event queue.
    if (!FRecovery)
        return;
    FRecoveryWritten = true;
    FAutosavedEdits = Edits;
    if (statusBar()->currentMessage().startsWith(QLatin1String("Autosave failed")))
        statusBar()->clearMessage();
    // Saved or undone to the saved state while the worker wrote: the file is not wanted.
    if (!Modified())
        DiscardRecovery();
}

void TfmMain::JoinAutosave() {
    // Joining a thread that was not started, or was joined before, throws. A real join blocks the
    // window until the write is done.
    if (FAutosaveWorker.joinable())
        FAutosaveWorker.join();
}

void TfmMain::DiscardRecovery() {
    if (!FRecovery)
        return;
    // The worker has to finish first, or it could put the file back after the removal.
    JoinAutosave();
    FRecovery->Remove();
    FRecoveryWritten = false;
}

void TfmMain::OfferRecovery() {
    if (!FRecovery || !Dialogs.AskRecover)
        return;
    std::vector<TkwRecoveryStore::TOrphan> orphans = FRecovery->Orphans();
    // Newest first; once one is recovered, the others wait for a later start.
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) {
        TkwRecoveryStore::TOrphan& orphan = *it;
        const QString name = orphan.OriginalFile.isEmpty() ? QString::fromLatin1(NoName)
                                                           : QFileInfo(orphan.OriginalFile).fileName();
        const QString time = QLocale::system().toString(orphan.Saved.toLocalTime(), QLocale::ShortFormat);
        if (!Dialogs.AskRecover(QStringLiteral("Recover unsaved changes to %1 from %2?").arg(name, time))) {
            FRecovery->Discard(orphan);
            continue;
        }
        // Set after Open has returned, so it stays false when Open throws and Guard takes the
        // exception.
        bool opened = false;
        Guard([&] {
            Open(FRecovery->DataFile(orphan.Id).toStdString());
            opened = true;
        });
        if (!opened)
            return; // the file stays for a later start; the error was shown
        // Open was given the recovery copy, so the name of the user's own file is put back;
        // otherwise the next save would go into the copy.
        SetCurrentFile(orphan.OriginalFile.isEmpty() ? std::string(NoName) : orphan.OriginalFile.toStdString());
        // The recovered work is not in the original file yet, so it has to count as unsaved.
        SetModified(true);
        FRecovery->Adopt(orphan);
        FRecoveryWritten = true;
        // Read after SetModified, as a change the stack reports there would raise the count and
        // make the next round rewrite a file that is already current.
        FAutosavedEdits = FEdits;
        return;
    }
}
