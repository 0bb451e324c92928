// The main window's critical path and baseline commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <unistd.h>

#include "app/uMain.h"

namespace fs = std::filesystem;

namespace {

// Triggers the critical path and baseline commands as a user would, on a window started without a
// project file, and reads the effect back from the chart, the model and the action states. The
// critical path toggle acts on the chart, while setting and clearing a baseline change the model
// and can be undone. Questions are answered No and errors are collected in Errors.
class ScheduleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("kwg_schedule_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        W = std::make_unique<TfmMain>();
        W->Dialogs.MessageBox = [](const QString&, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
            return QMessageBox::No;
        };
        W->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        W->kwGantt1()->SetClock([] { return 39463.4375; });
        W->resize(1000, 600);
        W->FormCreate({}, false);
    }
    void TearDown() override {
        // The window goes before Errors, which its ShowError lambda writes to.
        W.reset();
        fs::remove_all(Dir);
    }
    QAction* A(const char* Name) { return W->Action(Name); }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<std::string> Errors;
};

TEST_F(ScheduleWindow, ViewTogglesReachTheChartAndStartOff) {
    ASSERT_NE(A("actCriticalPath"), nullptr);
    EXPECT_TRUE(A("actCriticalPath")->isCheckable());
    EXPECT_FALSE(A("actCriticalPath")->isChecked());
    EXPECT_FALSE(A("actShowBaseline")->isChecked());
    A("actCriticalPath")->trigger();
    EXPECT_TRUE(W->kwGantt1()->ShowCriticalPath());
    // The chart gives a path only while the toggle is on; the second trigger brings back null.
    EXPECT_NE(W->kwGantt1()->CriticalPath(), nullptr);
    A("actCriticalPath")->trigger();
    EXPECT_EQ(W->kwGantt1()->CriticalPath(), nullptr);
}

TEST_F(ScheduleWindow, SettingAndClearingTheBaselineAreUndoableStepsThatSurviveASave) {
    A("actCreateTask")->trigger();
    A("actCreateTask")->trigger();
    TGtSimpleModel* M = W->GtSimpleModel1();
    ASSERT_EQ(M->Count(), 2);
    // The menu's actions are enabled or disabled as it opens, so the signal is sent by hand before
    // their state is read.
    emit W->mnuProject->aboutToShow();
    EXPECT_FALSE(A("actClearBaseline")->isEnabled());
    EXPECT_TRUE(A("actSetBaseline")->isEnabled());
    A("actSetBaseline")->trigger();
    EXPECT_TRUE(M->HasBaselines());
    EXPECT_TRUE(A("actShowBaseline")->isChecked()) << "a baseline just set is shown";
    EXPECT_TRUE(W->kwGantt1()->ShowBaseline());
    emit W->mnuProject->aboutToShow();
    EXPECT_TRUE(A("actClearBaseline")->isEnabled());
    EXPECT_EQ(A("actUndo")->text().toStdString(), "Undo Set Baseline");
    A("actUndo")->trigger();
    EXPECT_FALSE(M->HasBaselines());
    A("actRedo")->trigger();
    EXPECT_TRUE(M->HasBaselines());

    const std::string File = (Dir / "base.xmlprj").string();
    // Saved while the baseline exists and cleared afterwards, so the one found after Open must
    // come from the file.
    W->Save(File, false);
    A("actClearBaseline")->trigger();
    EXPECT_FALSE(M->HasBaselines());
    EXPECT_EQ(A("actUndo")->text().toStdString(), "Undo Clear Baseline");
    // Switched off so that only Open can have switched it on again.
    A("actShowBaseline")->setChecked(false);
    W->Open(File);
    EXPECT_TRUE(W->GtSimpleModel1()->HasBaselines());
    EXPECT_TRUE(A("actShowBaseline")->isChecked()) << "a project with a baseline opens showing it";
    EXPECT_TRUE(Errors.empty());
}

} // namespace
