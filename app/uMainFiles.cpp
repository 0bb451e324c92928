// The project-file commands of the main window: new, open, save, save as, and the backup of
// the previous file.
#include <QMessageBox>
#include <QStatusBar>
#include <QTime>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "adapter/GtProjectSession.h"
#include "app/kwCommFuncs.h"
#include "app/uMain.h"
#include "chart/GtViewFields.h"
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
    FkwXMLDoc->LoadFromFile(Name, true);

    // The file is read into a model and a chart view of its own (no widget); the window's
    // project is replaced only when all of it loaded, so a bad file leaves what was open as it was.
    // The file's calendar too goes to a calendar of its own until the whole file has loaded.
    TGtCalendar calendar;
    calendar.Assign(FGtCalendar1);
    auto* model = new TGtSimpleModel(FComponents.get());
    std::unique_ptr<TGtSimpleModel> pending(model);
    model->SetDefaultCalendar(&calendar);
    {
        TGtChartView chart;
        chart.SetViewSize(FkwGantt1->width(), FkwGantt1->height());
        chart.SetDefaultCalendar(&calendar);
        CopyViewFields(*FkwGantt1, chart);
        chart.SetModel(model);
        TGtAdapter adapter;
        adapter.SetGantt(&chart);
        adapter.SetModel(model);
        adapter.SetxmlDocument(FkwXMLDoc);
        adapter.LoadFromXML();

        TGtTask* selected = chart.Selected();
        chart.SetSelected(nullptr);
        adapter.SetGantt(nullptr);
        chart.SetModel(nullptr);

        AdoptModel(std::move(pending), GetCalendarData(calendar));

        FGtAdapter1->SetProject(adapter.Project());
        CopyViewFields(chart, *FkwGantt1);
        FkwGantt1->SetSelected(selected);
    }
    FkwGantt1->UpdateScrollBars();
    SettingsToControls();
    ShowTasksIfNoneInView();
    BindUndo(FGtSimpleModel1);
    StartHistory();
}

void TfmMain::AdoptModel(std::unique_ptr<TGtSimpleModel> Pending, const TGtCalendarData& Calendar) {
    TGtSimpleModel* model = Pending.get();
    // The whole model is swapped: the chart, the table, the filter and the undo actions leave
    // the old one before it goes, so that it is freed at once instead of telling them of each
    // of its tasks' deletions.
    std::unique_ptr<TGtSimpleModel> old(FGtSimpleModel1);
    BindModel(model);
    FGtSimpleModel1 = model;
    Pending.release();
    FkwGantt1->SetModel(model);
    FGtAdapter1->SetModel(model);
    if (FTaskTable)
        FTaskTable->SetModel(model);
    ClearFilter();
    old.reset();
    // Only now the window's calendar takes the new contents (the old model would have been
    // rescheduled on them); the new model was scheduled on them already.
    SetCalendarData(*FGtCalendar1, Calendar);
    model->SetDefaultCalendar(FGtCalendar1);
    model->SetName("GtSimpleModel1");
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
    FGtAdapter1->SaveToXML();

    // The new file is complete before the backup is made, and takes the project's name only
    // after it: a failure anywhere leaves the old file under that name.
    ReplaceFile(Name, [&](const std::string& Temp) {
        FkwXMLDoc->SaveToFile(Temp);
        if (WithBackup)
            Backup(Name);
    });
    SetModified(false);
    const kwg::TDateParts now = kwg::DecodeDateTime(FkwGantt1->Now());
    const QString time = QTime(now.Hour, now.Minute).toString(QStringLiteral("HH:mm"));
    statusBar()->showMessage(QStringLiteral("Saved %1 at %2").arg(QString::fromStdString(BaseNameOf(Name)), time));
    DiscardRecovery();
}

void TfmMain::actNewProjectExecute() {
    if (!QuerySaveChanges())
        return;
    // An empty model takes the old one's place, as Open does: clearing a large project task
    // by task would tell the chart, the table and the filter of every deletion.
    auto model = std::make_unique<TGtSimpleModel>(FComponents.get());
    model->SetDefaultCalendar(FGtCalendar1);
    AdoptModel(std::move(model), TGtCalendarData::Workbench());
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
        if (OpenForeign(Name))
            return;
        Open(Name);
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
