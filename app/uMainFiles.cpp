// The project-file commands of the main window: new, open, save, save as, and the backup of
// the previous file.
#include <QEvent>
#include <QMessageBox>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include <functional>
#include <sys/stat.h>

#include "adapter/GtProjectSession.h"
#include "app/kwCommFuncs.h"
#include "app/uComputeTesting.h"
#include "app/uMain.h"
#include "chart/GtViewFields.h"
#include "formats/GtSessionFiles.h"
#include "rtl/DateUtils.h"

namespace {

const char* const SBackupError = "Unable to create backup file.";

bool FileExists(const std::string& Name) {
    struct stat st {};
    return ::stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name without folder and extension.
std::string ProjectNameOf(const std::string& Name) {
    std::string base = TfmMain::BaseNameOf(Name);
    const auto dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base;
}


} // namespace

std::string TfmMain::BaseNameOf(const std::string& Name) {
    const auto slash = Name.rfind('/');
    return slash == std::string::npos ? Name : Name.substr(slash + 1);
}

std::string TfmMain::BackupFileName(const std::string& Name) {
    const auto slash = Name.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : Name.substr(0, slash + 1);
    return dir + ProjectNameOf(Name) + ".BAK";
}

void TfmMain::Backup(const std::string& Name) {
    if (!FileExists(Name))
        return;
    const std::string backup = BackupFileName(Name);
    // A project called "x.BAK" is its own backup name: it is replaced, not backed up.
    if (backup == Name)
        return;
    // A hard link or a copy: the project's own name keeps the old file until the new one
    // takes its place.
    if (!kwg::MakeBackup(Name, backup))
        throw EGtError(SBackupError);
}

void TfmMain::Open(const std::string& Name) {
    // The file is read into a session of its own, the way the command line reads it; the
    // window's project is replaced only when all of it loaded, so a bad file leaves what was
    // open as it was.
    std::unique_ptr<TGtProjectSession> next = NewSession();
    next->Open(Name);
    ShowOpened(std::move(next));
}

void TfmMain::ShowOpened(std::unique_ptr<TGtProjectSession> Next) {
    ShowSession(std::move(Next));
    FkwGantt1->UpdateScrollBars();
    SettingsToControls();
    ShowTasksIfNoneInView();
    BindUndo(FGtSimpleModel1);
    StartHistory();
}

std::unique_ptr<TGtProjectSession> TfmMain::NewSession() const {
    auto session = std::make_unique<TGtProjectSession>();
    TGtChartView* chart = session->Gantt();
    chart->SetViewSize(FkwGantt1->width(), FkwGantt1->height());
    CopyViewFields(*FkwGantt1, *chart);
    return session;
}

void TfmMain::ShowSession(std::unique_ptr<TGtProjectSession> Next) {
    // Never three projects at once: one still waiting to be freed goes before the swap.
    FreeReplacedProject();
    auto replaced = std::make_unique<TReplacedProject>();
    // The filter's set of the old tasks goes with them, instead of being emptied task by task.
    replaced->Filter = std::move(FFilterSet);
    FFilterSet.clear();
    TGtSimpleModel* model = Next->Model();
    BindModel(model);
    // The table first: it takes the chart's selection of the new project as its current row.
    if (FTaskTable)
        FTaskTable->SetModel(model);
    if (FSession)
        FSession->LeaveChart();
    Next->ShowIn(*FkwGantt1);
    if (FComputeTesting)
        FComputeTesting->SetCalendar(Next->Calendar());
    replaced->Session = std::move(FSession);
    FSession = std::move(Next);
    FGtCalendar1 = FSession->Calendar();
    FGtSimpleModel1 = model;
    FkwXMLDoc = FSession->Document();
    FGtAdapter1 = FSession->Adapter();
    ClearFilter();
    if (!replaced->Session)
        return;
    // The old project is freed whole once the new one is on screen. Until then nothing of it
    // is watched: chart, table, filter and undo actions left it above.
    FReplaced = std::move(replaced);
    if (FkwGantt1->isVisible()) {
        FkwGantt1->installEventFilter(this);
        // A window that is never painted (minimised, say) does not keep the old project long.
        FFreeReplacedTimer->start(5000);
    } else {
        FFreeReplacedTimer->start(0);
    }
}

bool TfmMain::eventFilter(QObject* Watched, QEvent* Event) {
    // The chart's paint of the new project: the old one is freed after it, once the window's
    // picture is on screen.
    if (Watched == FkwGantt1.get() && Event->type() == QEvent::Paint && FReplaced)
        FFreeReplacedTimer->start(0);
    return QMainWindow::eventFilter(Watched, Event);
}

void TfmMain::FreeReplacedProject() {
    if (FFreeReplacedTimer)
        FFreeReplacedTimer->stop();
    if (!FReplaced)
        return;
    FkwGantt1->removeEventFilter(this);
    emit projectShown();
    FReplaced.reset();
    // The file's text and tree are not needed once its project is read (a save builds them
    // again from the objects): a large file is not held beside its project.
    FkwXMLDoc->Clear();
}

void TfmMain::Save(const std::string& Name, bool WithBackup) {
    TGtProject* project = FGtAdapter1->Project();
    project->SetProjectName(ProjectNameOf(Name));
    project->SetLastSaved(kwg::Now());
    project->SetStartDate(FkwGantt1->ProjectStartDate());
    project->SetFinishDate(FkwGantt1->ProjectFinishDate());
    std::string user;
    GetCurrentUserName(user);
    project->SetAuthor(user);
    // The new file is complete before the backup is made, and takes the project's name only
    // after it: a failure anywhere leaves the old file under that name.
    std::function<void()> backup;
    if (WithBackup)
        backup = [&] { Backup(Name); };
    FSession->Save(Name, backup);
    SetModified(false);
    const kwg::TDateParts now = kwg::DecodeDateTime(FkwGantt1->Now());
    const QString time = QTime(now.Hour, now.Minute).toString(QStringLiteral("HH:mm"));
    statusBar()->showMessage(QStringLiteral("Saved %1 at %2").arg(QString::fromStdString(BaseNameOf(Name)), time));
    DiscardRecovery();
}

void TfmMain::actNewProjectExecute() {
    if (!QuerySaveChanges())
        return;
    // An empty session takes the open one's place, as Open does: clearing a large project task
    // by task would tell the chart, the table and the filter of every deletion.
    std::unique_ptr<TGtProjectSession> next = NewSession();
    // The project header stays as it was.
    next->Adapter()->SetProject(FGtAdapter1->Project());
    ShowSession(std::move(next));
    FkwGantt1->UpdateScrollBars();
    BindUndo(FGtSimpleModel1);
    SetCurrentFile(NoName);
    StartHistory();
}

void TfmMain::actSaveProjectExecute() {
    if (FFileName == NoName) {
        FileSaveAs1Execute();
        return;
    }
    Save(FFileName, true);
}

void TfmMain::FileOpen1Execute() {
    if (!QuerySaveChanges())
        return;
    const QString name = Dialogs.OpenFileName ? Dialogs.OpenFileName() : QString();
    if (!name.isEmpty())
        FileOpen1Accept(name.toStdString());
}

void TfmMain::FileSaveAs1Execute() {
    const QString name = Dialogs.SaveFileName ? Dialogs.SaveFileName() : QString();
    if (!name.isEmpty())
        FileSaveAs1Accept(name.toStdString());
}

void TfmMain::FileOpen1Accept(const std::string& Name) {
    try {
        // Any file kwgantt reads, in a session of its own as Open reads a project file.
        std::unique_ptr<TGtProjectSession> next = NewSession();
        const TGtOpenedFile opened = OpenAnyFile(*next, Name);
        if (opened.Format != TGtFileFormat::ffXmlprj)
            return ShowImported(std::move(next), Name, opened.Warnings);
        ShowOpened(std::move(next));
    } catch (const std::exception& E) {
        // The box names the file: an open from the command line or a recent list is not
        // otherwise visible.
        throw Exception("Could not open " + Name + ": " + E.what());
    }
    SetCurrentFile(Name);
}

void TfmMain::FileSaveAs1Accept(const std::string& Name) {
    // Project bytes go only into a project file, never into an imported one.
    const std::string Target = WithProjectExtension(Name);
    Save(Target);
    SetCurrentFile(Target);
}

bool TfmMain::QuerySaveChanges() {
    if (!Modified())
        return true;
    const QMessageBox::StandardButton answer = Dialogs.MessageBox(
        QStringLiteral("Alert"), QStringLiteral("The project has unsaved changes.\rSave them first?"),
        QMessageBox::Warning, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer != QMessageBox::Save)
        return false;
    // A cancelled Save As dialog or a failed save keeps the changes and the project open.
    try {
        actSaveProjectExecute();
    } catch (const std::exception& E) {
        ReportError(E);
        return false;
    }
    return !Modified();
}
