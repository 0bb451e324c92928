// Other planners' files in the main window: an MSPDI document or a CSV task list opens as an
// untitled project, and File > Export writes the project in either form.
#include <QMenu>

#include <cstdio>

#include "app/uMain.h"
#include "formats/GtSessionFiles.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

bool EndsWith(const std::string& Text, const std::string& Tail) {
    return Text.size() >= Tail.size() && kwg::SameText(Text.substr(Text.size() - Tail.size()), Tail);
}

} // namespace

std::string TfmMain::WithProjectExtension(const std::string& Name) {
    return EndsWith(Name, ".xmlprj") ? Name : Name + ".xmlprj";
}

void TfmMain::ShowImported(std::unique_ptr<TGtProjectSession> Next, const std::string& Name,
                           const std::vector<std::string>& Warnings) {
    // Next was read on its own, as the command line reads a file, so a failure left the window's
    // project and calendar alone; a file without a calendar has the workbench's, as a new
    // project does.
    ShowSession(std::move(Next));
    FkwGantt1->UpdateScrollBars();
    SettingsToControls();
    BindUndo(FGtSimpleModel1);
    StartHistory();
    // Untitled, so that Save asks for a project file name and never writes into this file.
    SetCurrentFile(NoName);
    FImportedName = BaseNameOf(Name);
    UpdateCaption();
    ShowWarnings(QStringLiteral("Import"), Warnings);
}

void TfmMain::ExportExecute(bool Mspdi) {
    if (!Dialogs.ExportFileName)
        return;
    const QString Name = Mspdi ? Dialogs.ExportFileName(QStringLiteral("MSPDI (*.xml)"), QStringLiteral("xml"))
                               : Dialogs.ExportFileName(QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (!Name.isEmpty())
        ExportFile(Name.toStdString(), Mspdi);
}

void TfmMain::ExportFile(const std::string& Name, bool Mspdi) {
    const std::string Extension = Mspdi ? ".xml" : ".csv";
    const std::string Target = EndsWith(Name, Extension) ? Name : Name + Extension;
    TGtProject Header;
    Header.Assign(FGtAdapter1->Project());
    if (Header.ProjectName().empty()) {
        const std::string Base = BaseNameOf(FFileName == NoName ? Target : FFileName);
        Header.SetProjectName(Base.substr(0, Base.rfind('.')));
    }
    TGtWarnings Warnings;
    WriteForeignFile(Target, Mspdi ? TGtFileFormat::ffMspdi : TGtFileFormat::ffCsv, FGtSimpleModel1, FGtCalendar1,
                     &Header, Warnings);
    ShowWarnings(QStringLiteral("Export"), Warnings);
}

void TfmMain::ShowWarnings(const QString& What, const std::vector<std::string>& Warnings) {
    if (Warnings.empty())
        return;
    for (const std::string& W : Warnings)
        std::fprintf(stderr, "kwGanttTesting: warning: %s\n", W.c_str());
    // One message for all of them; the full list is on stderr.
    QString Text = What + QStringLiteral(": %1 warning(s)").arg(Warnings.size());
    const std::size_t Shown = std::min<std::size_t>(Warnings.size(), 10);
    for (std::size_t i = 0; i < Shown; ++i)
        Text += QStringLiteral("\r") + QString::fromStdString(Warnings[i]);
    if (Warnings.size() > Shown)
        Text += QStringLiteral("\r... and %1 more").arg(Warnings.size() - Shown);
    if (Dialogs.MessageBox)
        Dialogs.MessageBox(What, Text, QMessageBox::Warning, QMessageBox::Ok);
}

void TfmMain::CreateExportActions() {
    FExportMenu = new QMenu(tr("&Export"), this);
    FExportMenu->setObjectName(QStringLiteral("mnuExport"));
    QAction* Mspdi = FExportMenu->addAction(tr("&MSPDI (.xml)..."));
    Mspdi->setObjectName(QStringLiteral("actExportMspdi"));
    QAction* Csv = FExportMenu->addAction(tr("&CSV (.csv)..."));
    Csv->setObjectName(QStringLiteral("actExportCsv"));
    connect(Mspdi, &QAction::triggered, this, [this] { Guard([this] { ExportExecute(true); }); });
    connect(Csv, &QAction::triggered, this, [this] { Guard([this] { ExportExecute(false); }); });
    // File > Export sits above Exit, after the save commands.
    mnuFile->insertMenu(actExit, FExportMenu);
    mnuFile->insertSeparator(actExit);
}
