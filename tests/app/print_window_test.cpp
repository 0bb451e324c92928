// The main window's printing and picture exports.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QSettings>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "app/uMain.h"

namespace fs = std::filesystem;

namespace {

// Drives the main window's PDF, SVG, PNG and printer output on the demo project, with its dialogs
// replaced by lambdas so that nothing waits for a user. The lambdas record what they were asked in
// the fixture's vectors and answer from Choose and Accept. A test therefore sets those two before
// it triggers an action and reads the vectors afterwards. The records belong to the fixture, not
// to the window, so they carry on when a test destroys the window and calls MakeWindow again to
// play a second run of the program.
class PrintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        Dir = fs::temp_directory_path() / ("kwg_print_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        W = MakeWindow();
    }
    // The window as the program starts it, with the dialogs answered here.
    std::unique_ptr<TfmMain> MakeWindow() {
        auto W = std::make_unique<TfmMain>();
        W->Dialogs.MessageBox = [](const QString&, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
            return QMessageBox::No;
        };
        W->Dialogs.ShowError = [this](const QString& M) { Errors.push_back(M.toStdString()); };
        // The suffix comes without its point, so "pdf" gives plan.pdf in Dir.
        W->Dialogs.ExportFileName = [this](const QString&, const QString& Suffix) {
            Asked.push_back(Suffix.toStdString());
            return QString::fromStdString((Dir / ("plan." + Suffix.toStdString())).string());
        };
        // The choice is copied into Offered before Choose may change it, so Offered holds what the
        // dialog opened with, not what the user picked. Returning false plays Cancel.
        W->Dialogs.PrintOptions = [this](TGtPrintChoice& Choice, bool Pages) {
            PagesAsked.push_back(Pages);
            Offered.push_back(Choice);
            if (Choose)
                Choose(Choice);
            else
                Choice.Options.Table = true;
            return Accept;
        };
        W->kwGantt1()->SetClock([] { return 39463.4375; });
        W->resize(1000, 600);
        // The hooks are set before this call, so an error shown through them while the project
        // loads lands in Errors.
        W->FormCreate({std::string(KWG_SOURCE_DIR) + "/examples/demo.xmlprj"}, false);
        return W;
    }
    void TearDown() override {
        // The window has to go first. Members are destroyed in reverse order, so without this
        // reset Errors, Asked and the others would die before the window whose lambdas write to
        // them.
        W.reset();
        fs::remove_all(Dir);
    }
    // A file shorter than N leaves the rest of the string as zero bytes, and a missing file gives
    // only zeros, so a comparison fails instead of throwing.
    std::string Head(const fs::path& P, std::size_t N) {
        std::ifstream in(P, std::ios::binary);
        std::string s(N, '\0');
        in.read(s.data(), static_cast<std::streamsize>(N));
        return s;
    }

    fs::path Dir;
    std::unique_ptr<TfmMain> W;
    std::vector<std::string> Errors, Asked;
    std::vector<bool> PagesAsked;
    std::vector<TGtPrintChoice> Offered; // what the page setup dialog was shown
    std::function<void(TGtPrintChoice&)> Choose; // what the user picks there
    bool Accept = true;
};

TEST_F(PrintWindow, ExportsWriteThePlanInEachForm) {
    ASSERT_GT(W->GtSimpleModel1()->Count(), 0);
    TGtTask* Selected = W->GtSimpleModel1()->Tasks(0);
    W->kwGantt1()->SetSelected(Selected);
    W->Action("actExportPdf")->trigger();
    W->Action("actExportSvg")->trigger();
    W->Action("actExportPng")->trigger();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Asked, (std::vector<std::string>{"pdf", "svg", "png"}));
    EXPECT_EQ(PagesAsked, (std::vector<bool>{true, false, false})) << "only the PDF asks for paper";
    EXPECT_EQ(Head(Dir / "plan.pdf", 5), "%PDF-");
    EXPECT_NE(Head(Dir / "plan.svg", 200).find("<svg"), std::string::npos);
    QImage Png(QString::fromStdString((Dir / "plan.png").string()));
    ASSERT_FALSE(Png.isNull());
    EXPECT_GT(Png.width(), 692) << "the table and the chart";
    // The task's own flag and the chart's pointer both tell of the selection, so both are
    // compared.
    EXPECT_TRUE(Selected->Selected()) << "the window's selection is given back after each drawing";
    EXPECT_EQ(W->kwGantt1()->Selected(), Selected);
}

TEST_F(PrintWindow, PicturesAreInTheExportMenuAndPrintingInFile) {
    QStringList Names;
    for (QAction* A : W->ExportMenu()->actions())
        Names << A->objectName();
    EXPECT_TRUE(Names.contains(QStringLiteral("actExportPdf")));
    EXPECT_TRUE(Names.contains(QStringLiteral("actExportPng")));
    EXPECT_TRUE(W->mnuFile->actions().contains(W->Action("actPrintPreview")));
    EXPECT_TRUE(W->mnuFile->actions().contains(W->Action("actPrint")));
}

TEST_F(PrintWindow, CancellingWritesNothing) {
    Accept = false;
    W->Action("actExportPdf")->trigger();
    // The page setup comes before the file name, so cancelling it means that no name is asked for.
    EXPECT_TRUE(Asked.empty());
    EXPECT_FALSE(fs::exists(Dir / "plan.pdf"));
}

// The page setup chosen once is offered again by the next run of the program, which reads the
// workbench's own settings; values it cannot use give the defaults.
TEST_F(PrintWindow, ThePageSetupIsKeptBetweenRuns) {
    // Clears the whole store, so that values left by earlier tests or runs cannot appear in the
    // first offer.
    QSettings(QStringLiteral("kwgantt"), QStringLiteral("kwGanttTesting")).clear();
    Choose = [](TGtPrintChoice& C) {
        C.Paper = QPageSize::A3;
        C.Landscape = false;
        C.Options.PagesWide = 2;
        C.Options.Table = false;
    };
    W->Action("actExportPdf")->trigger();
    ASSERT_EQ(Offered.size(), 1u);
    EXPECT_EQ(Offered[0].Paper, QPageSize::A4) << "nothing stored yet";
    W.reset();

    // Without Choose the hook turns Table on, but only after the copy into Offered, so the stored
    // false can still be checked below.
    Choose = nullptr;
    W = MakeWindow();
    W->Action("actExportPdf")->trigger();
    ASSERT_EQ(Offered.size(), 2u);
    EXPECT_EQ(Offered[1].Paper, QPageSize::A3);
    EXPECT_FALSE(Offered[1].Landscape);
    EXPECT_EQ(Offered[1].Options.PagesWide, 2);
    EXPECT_FALSE(Offered[1].Options.Table);

    // QVariant lets a row store text where a number is expected.
    struct TCase {
        const char* Name;
        QVariant Paper, PagesWide;
        int ExpectedPaper, ExpectedWide;
    };
    // Paper and page count are judged separately: A5 falls back to A4 while its 1 page is kept.
    // Counts are clamped, so -4 becomes 0 and 5000 becomes 1000, and text that is no number gives
    // 0.
    const TCase cases[] = {
        {"a paper of the list", int(QPageSize::Letter), 3, QPageSize::Letter, 3},
        {"a paper the dialog does not offer", int(QPageSize::A5), 1, QPageSize::A4, 1},
        {"no paper at all", 99999, -4, QPageSize::A4, 0},
        {"not numbers", QStringLiteral("A3"), QStringLiteral("many"), QPageSize::A4, 0},
        {"too many pages", int(QPageSize::Legal), 5000, QPageSize::Legal, 1000},
    };
    Accept = false; // only what the dialog is shown counts here
    for (const TCase& c : cases) {
        {
            // The same window stays open for all rows, so the export has to read the settings each
            // time it runs, not once at the start.
            QSettings s(QStringLiteral("kwgantt"), QStringLiteral("kwGanttTesting"));
            s.setValue(QStringLiteral("Print/Paper"), c.Paper);
            s.setValue(QStringLiteral("Print/PagesWide"), c.PagesWide);
        }
        // Emptied for each row, so that index 0 is this row's offer.
        Offered.clear();
        W->Action("actExportPdf")->trigger();
        ASSERT_EQ(Offered.size(), 1u) << c.Name;
        EXPECT_EQ(Offered[0].Paper, c.ExpectedPaper) << c.Name;
        EXPECT_EQ(Offered[0].Options.PagesWide, c.ExpectedWide) << c.Name;
    }
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(PrintWindow, PrintingDrawsPagesOnThePrinter) {
    QPrinter Printer(QPrinter::HighResolution);
    // PDF output needs no real printer and leaves a file that can be checked.
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(QString::fromStdString((Dir / "printed.pdf").string()));
    Printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    TGtExportOptions Options;
    Options.Table = true;
    // The printer's resolution is not the PDF export's: the pages come out the same.
    EXPECT_EQ(W->PrintOn(Printer, Options), 3);
    EXPECT_EQ(Head(Dir / "printed.pdf", 5), "%PDF-");
    EXPECT_EQ(W->Action("actPrint")->shortcut(), QKeySequence(QKeySequence::Print));
}

} // namespace
