// The main window's Undo and Redo: their texts and states, the unsaved state that follows
// them, and the selection that comes back with a step.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "app/kwColorBox.h"
#include "app/kwRecovery.h"
#include "app/uMain.h"
#include "app/ui_uMain.h"

namespace fs = std::filesystem;

namespace {

// Drives the main window through its actions and checks the undo and redo texts, the unsaved
// state, the restored selection and the recovery of autosaved work. One fixture builds a window
// whose dialogs are replaced by lambdas: they record what was asked and answer from fixture
// fields, so a test sets the answer before the step that asks. The second fixture derives from it
// and starts further windows on a recovery folder that they share, one after another or side by
// side. Dialog hooks go in before the form is created, since creating it can already ask.
std::string ReadAll(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class UndoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the folders of parallel runs apart.
        Dir = fs::temp_directory_path() / ("kwg_undo_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Dir);
        W = std::make_unique<TfmMain>();
        W->Dialogs.MessageBox = [this](const QString& Title, const QString& Text, QMessageBox::Icon,
                                       QMessageBox::StandardButtons) {
            Asked.push_back(Title + QLatin1Char(':') + Text);
            return Answer;
        };
        // Accepts with the same name whatever text was offered, so a rename step has a predictable
        // caption.
        W->Dialogs.InputBox = [this](const QString&, const QString&, QString& Value) {
            Value = NameAnswer;
            return true;
        };
        W->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        // The fraction is the time of day: 0.4375 * 24 = 10.5, so the clock stands at 10:30.
        W->kwGantt1()->SetClock([] { return 39463.4375; });
        W->resize(1000, 600);
        W->FormCreate({}, false);
        W->Randomize(7);
    }
    void TearDown() override {
        // The window goes first, while the members its dialog lambdas write to still live. Left to
        // the destructor, Asked and Errors would be gone before W, as they are declared after it.
        W.reset();
        fs::remove_all(Dir);
    }

    QAction* Undo() { return W->Action("actUndo"); }
    QAction* Redo() { return W->Action("actRedo"); }
    // Relies on the command appending its task, which makes the last index the new one. The task
    // is then selected because rename, sub task and delete work on the selection; selecting adds
    // no step, so the undo text stays "New Task".
    TGtTask* NewTask() {
        W->Action("actCreateTask")->trigger();
        TGtSimpleModel* m = W->GtSimpleModel1();
        TGtTask* t = m->Tasks(m->Count() - 1);
        W->kwGantt1()->SetSelected(t);
        return t;
    }
    // The texts and enabled states of both commands, as one line.
    std::string Commands() {
        // Without a step the action's text ends in a space, so the line reads "Undo  (off)" with
        // two spaces.
        auto one = [](QAction* A) { return A->text().toStdString() + (A->isEnabled() ? " (on)" : " (off)"); };
        return one(Undo()) + " | " + one(Redo());
    }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<QString> Asked;
    QMessageBox::StandardButton Answer = QMessageBox::No;
    QString NameAnswer = QStringLiteral("Network cabling");
    std::vector<std::string> Errors;
};

TEST_F(UndoWindow, CommandsNameTheStepAndAreDisabledWhenThereIsNone) {
    ASSERT_TRUE(Undo() && Redo());
    EXPECT_EQ(Commands(), "Undo  (off) | Redo  (off)");
    EXPECT_EQ(Undo()->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))}));
    EXPECT_EQ(Redo()->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    EXPECT_TRUE(W->TaskToolBar()->actions().contains(Undo()));
    EXPECT_TRUE(W->TaskToolBar()->actions().contains(Redo()));
    auto* edit = W->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    ASSERT_TRUE(edit);
    ASSERT_GE(edit->actions().size(), 2);
    EXPECT_EQ(edit->actions()[0], Undo());
    EXPECT_EQ(edit->actions()[1], Redo());

    NewTask();
    EXPECT_EQ(Commands(), "Undo New Task (on) | Redo  (off)");
    W->Action("actReplaceTaskName")->trigger();
    EXPECT_EQ(Commands(), "Undo Rename \"Network cabling\" (on) | Redo  (off)");
    Undo()->trigger();
    EXPECT_EQ(Commands(), "Undo New Task (on) | Redo Rename \"Network cabling\" (on)");
    Undo()->trigger();
    EXPECT_EQ(Commands(), "Undo  (off) | Redo New Task (on)");
    EXPECT_EQ(W->GtSimpleModel1()->Count(), 0);
    // Redo replays in the original order: the first brings the task back, the second its new name.
    // Both are needed before the text can be checked.
    Redo()->trigger();
    Redo()->trigger();
    EXPECT_EQ(W->GtSimpleModel1()->Tasks(0)->Text(), "Network cabling");
    EXPECT_EQ(Commands(), "Undo Rename \"Network cabling\" (on) | Redo  (off)");
}

TEST_F(UndoWindow, TheTaskCommandsAreStepsAndUndoBringsBackTheSelection) {
    TGtTask* parent = NewTask();
    parent->SetText("Yard");
    // Drops the creation from the history, so a single named task is the state each case starts
    // from and returns to.
    W->GtSimpleModel1()->UndoStack()->Clear();
    const struct {
        const char* Action;
        const char* Step;
    } cases[] = {
        {"actCreateSubTask", "New Sub Task \"Yard\""},
        {"actDeleteTask", "Delete \"Yard\""},
        {"actClearAllTasks", "Clear All Tasks"},
    };
    // The cases share one task, so each must be undone completely before the next. The pointer is
    // used again after a delete and a clear, so undo has to bring back the same object and not an
    // equal copy.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        W->kwGantt1()->SetSelected(parent);
        W->Action(c.Action)->trigger();
        EXPECT_EQ(Undo()->text().toStdString(), std::string("Undo ") + c.Step);
        Undo()->trigger();
        EXPECT_EQ(W->GtSimpleModel1()->Count(), 1);
        EXPECT_EQ(parent->ChildCount(), 0);
        EXPECT_EQ(W->kwGantt1()->Selected(), parent);
    }
}

TEST_F(UndoWindow, TheUnsavedStateFollowsTheStack) {
    EXPECT_FALSE(W->Modified());
    const std::string file = (Dir / "yard.xmlprj").string();
    NewTask();
    EXPECT_TRUE(W->Modified());
    // Saving marks the current place in the history. Here one step is done, so place 1 is clean:
    // the rename goes to 2 (modified), undo to 1 (clean), another undo to 0 (modified), redo to 1
    // (clean).
    W->FileSaveAs1Accept(file);
    EXPECT_FALSE(W->Modified());
    W->Action("actReplaceTaskName")->trigger();
    EXPECT_TRUE(W->Modified());
    EXPECT_TRUE(W->windowTitle().endsWith(QStringLiteral("*") + QString::fromStdString(file)));
    Undo()->trigger();
    EXPECT_FALSE(W->Modified()) << "back at the saved state";
    EXPECT_TRUE(W->windowTitle().endsWith(QStringLiteral("-") + QString::fromStdString(file)));
    // Closing now asks the close question, not to save.
    W->CloseQuery();
    // Exactly one entry also shows that the edits, the save and the undo before it raised no
    // message box.
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_TRUE(Asked.front().startsWith(QStringLiteral("Alert:Are you sure"))) << Asked.front().toStdString();
    Undo()->trigger();
    EXPECT_TRUE(W->Modified()) << "before the saved state";
    Redo()->trigger();
    EXPECT_FALSE(W->Modified());

    // View settings are saved with the project but are no edit.
    W->Form()->cbxTaskColor->SetSelected(0x00FF00);
    W->kwGantt1()->ZoomIn();
    EXPECT_FALSE(W->Modified());

    // Opening a project starts a new history.
    W->Action("actReplaceTaskName")->trigger();
    W->FileOpen1Accept(file);
    EXPECT_EQ(Commands(), "Undo  (off) | Redo  (off)");
    EXPECT_FALSE(W->Modified());
    NewTask();
    // The new task is unsaved, and Discard lets the new project replace it.
    Answer = QMessageBox::Discard;
    W->actNewProjectExecute();
    EXPECT_EQ(Commands(), "Undo  (off) | Redo  (off)");
    EXPECT_FALSE(W->Modified());
    // The new project is a model of its own that the chart and the undo stack follow.
    EXPECT_EQ(W->kwGantt1()->Model(), W->GtSimpleModel1());
    NewTask();
    ASSERT_EQ(W->GtSimpleModel1()->Count(), 1);
    EXPECT_EQ(W->GtSimpleModel1()->Tasks(0)->ID(), 1) << "a new project hands out ids from 1";
    EXPECT_EQ(Commands(), "Undo New Task (on) | Redo  (off)");
    EXPECT_TRUE(Errors.empty());
}

} // namespace

namespace {

// A recovery folder of its own; the window writes to it every 20 ms.
class Autosave : public UndoWindow {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("kwg_recovery_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, and files left by an earlier run would raise a
        // recovery question.
        fs::remove_all(Folder);
        UndoWindow::SetUp();
    }
    void TearDown() override {
        UndoWindow::TearDown();
        fs::remove_all(Folder);
    }
    QString RecoveryFolder() const { return QString::fromStdString(Folder.string()); }
    // A window started on the recovery folder, answering the recovery question with Recover.
    std::unique_ptr<TfmMain> Start(bool Recover) {
        auto w = std::make_unique<TfmMain>();
        // Recover is captured by value because the window outlives this call. MessageBox is not
        // replaced here, so a test that closes such a window with unsaved work must set it first.
        w->Dialogs.AskRecover = [this, Recover](const QString& Text) {
            Questions.push_back(Text.toStdString());
            return Recover;
        };
        w->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        w->EnableAutosave(RecoveryFolder(), 20);
        w->FormCreate({}, false);
        return w;
    }
    // Waits until the window has autosaved what it holds.
    static bool AutosavedAll(TfmMain& Window) {
        // The wait runs the event loop, which lets the autosave timer fire, and gives false on
        // timeout. It looks at existence and not content, so the files must be absent before the
        // edit being waited for.
        return QTest::qWaitFor([&] {
            return !Window.AutosaveBusy() && fs::exists(Window.Recovery()->DataFile().toStdString()) &&
                   fs::exists(Window.Recovery()->InfoFile().toStdString());
        });
    }

    fs::path Folder;
    std::vector<std::string> Questions;
};

TEST_F(Autosave, UnsavedWorkIsWrittenAndASaveOrACleanCloseRemovesIt) {
    auto w = Start(true);
    // Three autosave intervals of 20 ms, enough for a needless write to show.
    QTest::qWait(60);
    EXPECT_FALSE(fs::exists(w->Recovery()->DataFile().toStdString())) << "nothing unsaved, nothing written";
    w->actCreateTaskExecute();
    ASSERT_TRUE(AutosavedAll(*w));
    const std::string data = w->Recovery()->DataFile().toStdString();
    EXPECT_NE(ReadAll(data).find("#AHTS80T"), std::string::npos);
    // A save takes the recovery file away, a new edit brings it back, a clean close removes it.
    w->FileSaveAs1Accept((Dir / "site.xmlprj").string());
    // Checked without waiting, so the save itself must remove the file, not a later timer tick.
    EXPECT_FALSE(fs::exists(data));
    w->actCreateTaskExecute();
    ASSERT_TRUE(AutosavedAll(*w));
    // Discarding at the prompt counts as a clean close: the work was given up on purpose, so
    // nothing is left to recover.
    w->Dialogs.MessageBox = [](const QString&, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
        return QMessageBox::Discard;
    };
    w->close();
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(Autosave, ARunThatEndedWithoutClosingIsOfferedAndRecoveredAsUnsaved) {
    const std::string original = (Dir / "site.xmlprj").string();
    {
        auto crashed = Start(true);
        crashed->actCreateTaskExecute();
        crashed->GtSimpleModel1()->Tasks(0)->SetText("Network cabling");
        crashed->FileSaveAs1Accept(original);
        {
            // The inner braces end the undo step before the wait. The edit comes after the save,
            // so this longer name is in the recovery data while the project file keeps the shorter
            // one.
            TGtUndoStep step(crashed->GtSimpleModel1(), "Rename");
            crashed->GtSimpleModel1()->Tasks(0)->SetText("Network cabling, second floor");
        }
        ASSERT_TRUE(AutosavedAll(*crashed));
        // While it runs, another workbench is not offered its file.
        auto other = Start(true);
        EXPECT_TRUE(Questions.empty());
        other.reset();
        // Gone without closing: its lock goes with it, its files stay.
    }
    auto w = Start(true);
    ASSERT_EQ(Questions.size(), 1u);
    // The text after "from" varies between runs, so the pattern asks for at least one character
    // there; the rest must match in full.
    EXPECT_TRUE(std::regex_match(Questions.front(), std::regex("Recover unsaved changes to site\\.xmlprj from .+\\?")))
        << Questions.front();
    ASSERT_EQ(w->GtSimpleModel1()->Count(), 1);
    // This name was not saved to the project file, so it proves the recovery data was loaded. The
    // window still carries the original path and counts as modified, because the file on disk is
    // older.
    EXPECT_EQ(w->GtSimpleModel1()->Tasks(0)->Text(), "Network cabling, second floor");
    EXPECT_EQ(w->FileName(), original);
    EXPECT_TRUE(w->Modified());
    EXPECT_TRUE(Errors.empty());
    w.reset();
    // Discarding removes what was left; nothing is asked again.
    Questions.clear();
    // Declines whatever is still on offer. Its questions are cleared unchecked; the window after
    // it is the one that must ask nothing.
    Start(false).reset();
    Questions.clear();
    Start(true).reset();
    EXPECT_TRUE(Questions.empty());
}

TEST_F(Autosave, AFailedAutosaveShowsANoteAndKeepsTheWork) {
    auto w = Start(true);
    // The recovery file's place is taken by a folder: it cannot be written.
    fs::create_directories(w->Recovery()->DataFile().toStdString() + "/blocked");
    w->actCreateTaskExecute();
    // Waits for the message because AutosavedAll would not do here: its existence check on the
    // data file is also true for a folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->statusBar()->currentMessage().startsWith(QStringLiteral("Autosave failed")); }));
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->GtSimpleModel1()->Count(), 1);
}

} // namespace
