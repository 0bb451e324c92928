// The main window as a first-time user meets it: its picture next to the command line's, the
// menu bar, the caption and status bar, and the chart's mouse and wheel habits.
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "adapter/GtProjectSession.h"
#include "app/uMain.h"
#include "chart/GtWorkbenchSettings.h"

namespace fs = std::filesystem;

namespace {

// 2008-01-16 10:30, a Wednesday.
constexpr TDateTime FixedNow = 39463.4375;

const std::string Demo = std::string(KWG_SOURCE_DIR) + "/examples/demo.xmlprj";

class WorkbenchUi : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("kwg_ui_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        W = std::make_unique<TfmMain>();
        W->Dialogs.MessageBox = [this](const QString& Title, const QString& Text, QMessageBox::Icon,
                                       QMessageBox::StandardButtons) {
            Shown.push_back(Title + QLatin1Char('|') + Text);
            return Answer;
        };
        W->Dialogs.OpenFileName = [this] { return OpenAnswer; };
        W->Dialogs.SaveFileName = [this] { return SaveAnswer; };
        W->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        W->kwGantt1()->SetClock([] { return FixedNow; });
        W->resize(1000, 600);
        W->FormCreate({}, false);
    }
    void TearDown() override {
        W.reset();
        fs::remove_all(Dir);
    }
    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
    TkwGantt* Chart() { return W->kwGantt1(); }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<QString> Shown;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    QString OpenAnswer, SaveAnswer;
    std::vector<std::string> Errors;
};

} // namespace

// The command line paints a file through a session given the workbench's stored settings; the
// window through its own chart. The pictures are the same pixel for pixel.
TEST_F(WorkbenchUi, TheWindowsChartIsTheRenderOfItsFile) {
    W->FileOpen1Accept(Demo);
    ASSERT_TRUE(Errors.empty());
    const QImage window = RenderGantt(*Chart(), 900, 420);

    TGtProjectSession session;
    ApplyWorkbenchSettings(*session.Gantt());
    session.Gantt()->SetClock([] { return FixedNow; });
    session.Open(Demo);
    const QImage render = RenderGantt(*session.Gantt(), 900, 420);
    ASSERT_EQ(window.size(), render.size());
    int differing = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            differing += window.pixel(x, y) != render.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(session.Gantt()->Timeline()->Height(), Chart()->Timeline()->Height());
    EXPECT_EQ(session.Gantt()->Options()->DefaultRowHeight(), 25);
    EXPECT_EQ(session.Gantt()->Options()->LinkColor(), clBlue);
}
