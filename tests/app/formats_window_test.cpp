// Other planners' files in the main window: an imported file opens untitled and is never
// written to, its warnings come in one message, and File > Export writes MSPDI and CSV.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/uMain.h"

namespace fs = std::filesystem;

namespace {

// Opens files of other planners in the main window and checks the tasks, the title, the messages
// and what is written back to disk. The fixture gives each test its own folder and a main window
// whose dialogs are replaced by hooks: message boxes are recorded as "title|text", and file
// dialogs answer with a prepared path. Tests write their input with Write, open it through
// FileOpen1Accept and then look at the model or at the files.
std::string ReadAll(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Two tasks on the planners' standard week, the second linked to the first with a lead.
const char* const Plan =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">"
    "<Name>Imported</Name><Tasks>"
    "<Task><UID>0</UID><ID>0</ID><Name>Imported</Name><OutlineLevel>0</OutlineLevel></Task>"
    "<Task><UID>5</UID><ID>1</ID><Name>First</Name><OutlineLevel>1</OutlineLevel>"
    "<Start>2027-03-01T07:00:00</Start><Finish>2027-03-01T17:00:00</Finish><Duration>PT8H0M0S</Duration></Task>"
    "<Task><UID>9</UID><ID>2</ID><Name>Second</Name><OutlineLevel>1</OutlineLevel>"
    "<Start>2027-03-02T07:00:00</Start><Finish>2027-03-02T17:00:00</Finish><Duration>PT8H0M0S</Duration>"
    "<PredecessorLink><PredecessorUID>5</PredecessorUID><Type>1</Type><LinkLag>-600</LinkLag></PredecessorLink>"
    "</Task></Tasks></Project>\n";

class FormatsWindow : public ::testing::Test {
protected:
    // The folder name holds the process id and the test's name, so tests running side by side do
    // not share files. The hooks are in place before FormCreate, so no real dialog of theirs can
    // wait for a user.
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("kwg_formatswin_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Dir);
        W = std::make_unique<TfmMain>();
        W->Dialogs.MessageBox = [this](const QString& Title, const QString& Text, QMessageBox::Icon,
                                       QMessageBox::StandardButtons) {
            Shown.push_back((Title + QLatin1Char('|') + Text).toStdString());
            return QMessageBox::Ok;
        };
        // The answer has no extension on purpose: the test of saving expects the window to add
        // .xmlprj.
        W->Dialogs.SaveFileName = [this] {
            ++SaveDialogs;
            return QString::fromStdString((Dir / "saved").string());
        };
        W->Dialogs.ExportFileName = [this](const QString& Filter, const QString&) {
            Filters.push_back(Filter.toStdString());
            return QString::fromStdString(ExportAnswer);
        };
        W->resize(1000, 600);
        W->FormCreate({}, false);
    }
    // The window is destroyed before its folder is deleted.
    void TearDown() override {
        W.reset();
        fs::remove_all(Dir);
    }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned.
    std::string Write(const std::string& Name, const std::string& Text) {
        std::ofstream(Dir / Name, std::ios::binary) << Text;
        return (Dir / Name).string();
    }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<std::string> Shown, Filters;
    // Set by a test before it triggers an export; the hook reads it at that moment.
    std::string ExportAnswer;
    int SaveDialogs = 0;
};

TEST_F(FormatsWindow, AForeignFileOpensUntitledAndSaveAsksForAProjectFile) {
    const std::string File = Write("plan.xml", Plan);
    W->FileOpen1Accept(File);
    TGtSimpleModel* M = W->GtSimpleModel1();
    // The plan lists three tasks, but the one with UID 0 stands for the project itself and is not
    // counted.
    ASSERT_EQ(M->Count(), 2);
    EXPECT_EQ(M->Tasks(1)->Text(), "Second");
    EXPECT_EQ(W->FileName(), TfmMain::NoName);
    EXPECT_TRUE(W->windowTitle().endsWith(QStringLiteral("plan.xml (imported)"))) << W->windowTitle().toStdString();
    // The lead became no lag: one summary message.
    ASSERT_EQ(Shown.size(), 1u);
    // LinkLag counts tenths of a minute: -600 is -60 minutes, a lead of one hour.
    EXPECT_EQ(Shown[0], "Import|Import: 1 warning(s)\rlink from task 5 to task 9: a lead of 1 hour becomes no lag");

    W->actSaveProjectExecute();
    EXPECT_EQ(SaveDialogs, 1);
    EXPECT_EQ(W->FileName(), (Dir / "saved.xmlprj").string());
    EXPECT_TRUE(fs::exists(Dir / "saved.xmlprj"));
    // Saving went to the new project file; the imported one must still match its original text
    // byte for byte.
    EXPECT_EQ(ReadAll(File), Plan);
    EXPECT_FALSE(W->windowTitle().contains(QStringLiteral("(imported)")));
}

TEST_F(FormatsWindow, ABadForeignFileLeavesTheOpenProjectAlone) {
    W->FileOpen1Accept(Write("plan.xml", Plan));
    const std::string Bad = Write("bad.csv", "ID,Name,Start\r\n1,A,2027-13-01\r\n");
    // A try block is used because the exact wording is compared, including the path and the place
    // of the error; month 13 makes the date invalid.
    try {
        W->FileOpen1Accept(Bad);
        ADD_FAILURE() << "opened";
    } catch (const std::exception& E) {
        EXPECT_EQ(std::string(E.what()), "Could not open " + Bad +
                                             ": CSV: line 2, column 3: Start '2027-13-01' is not a date and time "
                                             "YYYY-MM-DD HH:MM");
    }
    // The two tasks and the title still come from the first file, so the failed import replaced
    // nothing.
    EXPECT_EQ(W->GtSimpleModel1()->Count(), 2);
    EXPECT_TRUE(W->windowTitle().endsWith(QStringLiteral("plan.xml (imported)")));
}

TEST_F(FormatsWindow, FileExportWritesMspdiAndCsvThatReadBack) {
    W->FileOpen1Accept(Write("plan.xml", Plan));
    QMenu* Export = W->ExportMenu();
    ASSERT_NE(Export, nullptr);
    // The project formats first; the pictures (PDF, SVG, PNG) follow after a separator.
    ASSERT_GE(Export->actions().size(), 2);
    EXPECT_EQ(Export->actions()[0]->objectName(), QStringLiteral("actExportMspdi"));
    EXPECT_EQ(Export->actions()[1]->objectName(), QStringLiteral("actExportCsv"));
    for (bool Mspdi : {true, false}) {
        // The first answer lacks an extension and has to become out.xml; the second already ends
        // in .csv and is kept as it is.
        ExportAnswer = (Dir / (Mspdi ? "out" : "out.csv")).string();
        Export->actions()[Mspdi ? 0 : 1]->trigger();
        const fs::path Written = Dir / (Mspdi ? "out.xml" : "out.csv");
        ASSERT_TRUE(fs::exists(Written)) << Written;
        // A second window reads the exported file, so the comparison is between the written data
        // and the first window's model, which stays open.
        TfmMain Other;
        Other.Dialogs.MessageBox = W->Dialogs.MessageBox;
        Other.FormCreate({}, false);
        Other.FileOpen1Accept(Written.string());
        ASSERT_EQ(Other.GtSimpleModel1()->Count(), 2);
        EXPECT_EQ(Other.GtSimpleModel1()->Tasks(1)->StartTime(), W->GtSimpleModel1()->Tasks(1)->StartTime());
    }
    // Each export asks for a file name exactly once and offers only its own format.
    EXPECT_EQ(Filters, (std::vector<std::string>{"MSPDI (*.xml)", "CSV (*.csv)"}));
}

} // namespace
