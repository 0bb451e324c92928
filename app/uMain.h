#pragma once
// The workbench's main window: one chart bound to one task model and one calendar, the
// settings panels, the task commands, the calculator and the project-file commands.
#include <QMainWindow>
#include <QPageSize>
#include <QMessageBox>

class QPrinter;

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "adapter/GtProjectSession.h"
#include "app/uCalendarWindow.h"
#include "calendar/GtCalendar.h"
#include "gantt/kwGantt.h"
#include "model/GtModels.h"
#include "print/GtExport.h"
#include "table/GtChartRows.h"
#include "table/uTaskTable.h"
#include "xml/kwXMLDoc.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSettings;
class QSplitter;
class QTimer;
class TkwRecoveryStore;
class QToolBar;
class QUrl;
class TfmComputeTesting;

namespace Ui {
class TfmMain;
}

// Everything the window asks of the user or of the desktop. The defaults show the toolkit's
// dialogs; tests replace them with scripted answers.
// What the user chose for printing or exporting: the paper and its orientation (pages only)
// and what is drawn.
struct TGtPrintChoice {
    int Paper = QPageSize::A4;
    bool Landscape = true;
    TGtExportOptions Options;
};

struct TfmMainDialogs {
    // Title, text (lines end with "\r"), icon and buttons; answers the button pressed.
    std::function<QMessageBox::StandardButton(const QString& Title, const QString& Text, QMessageBox::Icon Icon,
                                              QMessageBox::StandardButtons Buttons)>
        MessageBox;
    // Title, prompt and the text to edit; false when cancelled.
    std::function<bool(const QString& Title, const QString& Prompt, QString& Value)> InputBox;
    // The chosen file, or empty when cancelled.
    std::function<QString()> OpenFileName;
    std::function<QString()> SaveFileName;
    // The file to export to, for a filter such as "MSPDI (*.xml)" and its extension.
    std::function<QString(const QString& Filter, const QString& Suffix)> ExportFileName;
    // The application's error box for a failed command.
    std::function<void(const QString& Message)> ShowError;
    std::function<void(const QUrl& Address)> OpenUrl;
    // Shows the calculator modally.
    std::function<void(TfmComputeTesting& Window)> ShowModal;
    // Shows the calendar window modally; true when it was closed with OK.
    std::function<bool(TfmCalendar& Window)> EditCalendar;
    // Where the window keeps what it remembers between runs (splitter, table columns, page
    // setup): the user's settings of the workbench unless replaced; empty remembers nothing.
    std::function<std::unique_ptr<QSettings>()> Settings;
    // Asks whether to recover a project left unsaved; true for Recover, false for Discard.
    std::function<bool(const QString& Text)> AskRecover;
    // Page setup and range for printing (Pages) or a picture; false when cancelled.
    std::function<bool(TGtPrintChoice& Choice, bool Pages)> PrintOptions;
};

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* NoName = "NoName";
    static constexpr const char* CaptionPrefix = "kwGantt component demo by morvane-";

    // Builds the form: its controls, its components with their stored values (then their
    // loaded hooks), actions, toolbars and context menu. FormCreate runs the start steps.
    explicit TfmMain(QWidget* Parent = nullptr);
    ~TfmMain() override;

    // The start steps: lists and controls from the settings, the start date, "NoName",
    // the task commands disabled, the file type registered (RegisterAssociation), and the
    // project named by Arguments.front() opened when that file exists.
    void FormCreate(const std::vector<std::string>& Arguments, bool RegisterAssociation = true);

    TfmMainDialogs Dialogs;

    // The menu bar. Every toolbar command is in it; later features add their own commands to
    // these menus (undo to Edit, a calendar window to Project, export to File, ...).
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuProject = nullptr;
    QMenu* mnuHelp = nullptr;
    // Commands of the menu bar that have no toolbar item.
    QAction* actExit = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actWeb = nullptr;
    QAction* actAbout = nullptr;
    // View > Critical Path and View > Baseline (checkable); Project > Set / Clear Baseline.
    QAction* actCriticalPath = nullptr;
    QAction* actShowBaseline = nullptr;
    QAction* actSetBaseline = nullptr;
    QAction* actClearBaseline = nullptr;
    // File > Print..., Print Preview... and the picture exports.
    QAction* actPrint = nullptr;
    QAction* actPrintPreview = nullptr;
    QAction* actExportPdf = nullptr;
    QAction* actExportSvg = nullptr;
    QAction* actExportPng = nullptr;
    // Draws the plan on a printer's pages (also what the preview shows); the page count.
    int PrintOn(QPrinter& Printer, const TGtExportOptions& Options);
    // Exports the plan as "pdf", "svg" or "png" after asking for options and a file.
    void ExportPicture(const char* Kind);

    // --- components of the form: those of the open project's session ---
    TGtProjectSession* Session() const { return FSession.get(); }
    TGtCalendar* GtCalendar1() const { return FGtCalendar1; }
    TGtSimpleModel* GtSimpleModel1() const { return FGtSimpleModel1; }
    TkwGantt* kwGantt1() const { return FkwGantt1.get(); }
    // --- the task table beside the chart ---
    TGtTaskTable* TaskTable() const { return FTaskTable.get(); }
    QSplitter* ChartSplitter() const { return FChartSplitter; }
    // View commands: today, the project's start, the whole project in the chart's width.
    void GoToToday();
    void GoToProjectStart();
    void ZoomToFit();
    // The project's earliest start and latest finish; false without tasks.
    bool ProjectSpan(TDateTime& Start, TDateTime& Finish);
    void SaveViewSettings();
    void LoadViewSettings();
    TkwXMLDocument* kwXMLDoc() const { return FkwXMLDoc; }
    TGtAdapter* GtAdapter1() const { return FGtAdapter1; }
    QMenu* PopupMenu1() const { return FPopupMenu1; }
    TfmComputeTesting* ComputeTesting() const { return FComputeTesting.get(); }
    Ui::TfmMain* Form() const { return ui.get(); }
    QToolBar* ProjectToolBar() const { return FProjectToolBar; }
    QToolBar* TaskToolBar() const { return FTaskToolBar; }
    // The actions feeding the context menu, and those feeding the toolbars only.
    const std::vector<QAction*>& ActionList1() const { return FActionList1; }
    const std::vector<QAction*>& ActionManager1() const { return FActionManager1; }
    QAction* Action(const char* Name) const;

    // --- the current file ---
    const std::string& FileName() const { return FFileName; }
    void SetCurrentFile(const std::string& Name);
    // Edits since the last save, open or new project: the undo stack away from the saved
    // state. Settings and view changes alone leave the project clean.
    bool Modified() const;
    void SetModified(bool Value);
    // The folder the Open and Save As dialogs start in: the current file's, when it has one.
    QString DialogFolder() const;

    // Writes unsaved work to a recovery file in Folder every IntervalMs, and makes FormCreate
    // offer what a run that ended without closing left there. Off until called.
    void EnableAutosave(const QString& Folder, int IntervalMs);
    // One autosave now, as the timer does it: the project is taken here, written on a worker.
    void Autosave();
    // Whether an autosave is being written.
    bool AutosaveBusy() const { return FAutosaveBusy; }
    TkwRecoveryStore* Recovery() const { return FRecovery.get(); }

    // The settings-to-controls step.
    void SettingsToControls();
    // Reseeds the generator behind Create Task (reproducible demonstration tasks).
    void Randomize(unsigned Seed) { FRandom.seed(Seed); }

    // --- handlers (exceptions propagate; the controls route them to ShowError) ---
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnExitClick();
    void btnWebClick();
    void edtUnitWidthChanging(int Position);
    void edtTaskHeightChange(const QString& Text);
    void edtCompleteRate1Change();
    void RadioButtonClick(QObject* Sender);
    void kwGantt1SelectedChange(TObject* Sender, TGtTask* aTask);
    void kwGantt1ZoomChanged(TObject* Sender);
    void kwGantt1HScroll(TObject* Sender, TScrollCode ScrollCode, int ScrollPos);
    void kwGantt1DblClickTask(TObject* Sender, TGtTask* aTask);
    void kwGantt1DblClickLink(TObject* Sender, TGtRelationShip* aRelationship);

    // --- task commands ---
    void actCreateTaskExecute();
    void actCreateSubTaskExecute();
    void actDeleteTaskExecute();
    void actReplaceTaskNameExecute();
    void actTaskInfoExecute();
    void actClearAllTasksExecute();
    void actBlastDurationExecute();
    void Action1Execute();
    void ShowAbout();
    void ShowTaskInformation(TGtTask* aTask);
    // The text of the task information box.
    static QString TaskInformationText(TGtTask* aTask);

    // --- project-file commands ---
    void actNewProjectExecute();
    void actSaveProjectExecute();
    void FileOpen1Execute();
    void FileSaveAs1Execute();
    void FileOpen1Accept(const std::string& Name);
    void FileSaveAs1Accept(const std::string& Name);
    // Reads the file into a session of its own first: the open project changes only when the
    // whole file loaded, and is then replaced whole.
    void Open(const std::string& Name);
    // A project replaced by Open, New Project or an import is freed once the one that took its
    // place has been painted (or at the next turn of the event loop while the window is
    // hidden), so that the user sees the new project first; the text and tree of the file
    // read go then too.
    bool ReplacedProjectPending() const { return FReplaced != nullptr; }
    // Frees the replaced project and the file read now.
    void FreeReplacedProject();

signals:
    // The project that replaced another is on screen; the replaced one is freed next.
    void projectShown();

public:
    // Writes the whole file beside Name and renames it over Name; with WithBackup the old
    // file becomes the backup once the new one is complete.
    void Save(const std::string& Name, bool WithBackup = false);
    // File > Export: the project as MSPDI or CSV in a file the user names.
    void ExportExecute(bool Mspdi);
    void ExportFile(const std::string& Name, bool Mspdi);
    QMenu* ExportMenu() const { return FExportMenu; }
    // Name with ".xmlprj" appended unless it ends so.
    static std::string WithProjectExtension(const std::string& Name);
    // Name without its folder.
    static std::string BaseNameOf(const std::string& Name);
    // "Name.BAK" in Name's folder.
    static std::string BackupFileName(const std::string& Name);
    // Asks to save unsaved changes; false when the user cancelled (or the save failed).
    bool QuerySaveChanges();
    // The close question; true when the window may close.
    bool CloseQuery();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void LoadFormComponents();
    void CreateActions();
    void CreateToolBars();
    void CreatePopupMenu();
    void CreateMenus();
    void UpdateCaption();
    void ConnectControls();
    void BindModel(TGtSimpleModel* Model);
    // Undo and redo (uMainUndo.cpp).
    void CreateUndoActions();
    // The project calendar (uMainCalendar.cpp).
    void CreateCalendarAction();
    // Opens the calendar window; OK reschedules the project on the new calendar.
    void EditCalendar();
    void BindUndo(TGtSimpleModel* Model);
    void UndoStateChanged();
    // A project opened or created: no steps, and the present state is the saved one.
    void StartHistory();
    // A command of the menu bar with its object name and shortcut, run under the error guard.
    QAction* MenuCommand(const char* Name, const QString& Text, const QKeySequence& Key, void (TfmMain::*Handler)());
    // The critical path and baselines (uMainSchedule.cpp).
    void CreateScheduleCommands();
    void UpdateScheduleCommands();
    void ShowCriticalPath(bool On);
    void ShowBaseline(bool On);
    void SetBaseline();
    void ClearBaseline();
    // A project opened or made: its baselines are shown when it has any.
    void ShowBaselinesOfProject();
    // Printing and picture exports (uMainPrint.cpp).
    void CreatePrintCommands();
    // The settings of Dialogs.Settings, or none.
    std::unique_ptr<QSettings> OpenSettings() const;
    TGtPrintChoice StoredPrintChoice() const;
    void StorePrintChoice(const TGtPrintChoice& Choice) const;
    bool AskPrintOptions(TGtPrintChoice& Choice, bool Pages);
    bool ChoosePrintOptions(TGtPrintChoice& Choice, bool Pages);
    void PreparePrinter(QPrinter& Printer, const TGtPrintChoice& Choice);
    void PrintExecute();
    void PrintPreviewExecute();
    void ExportPdfExecute();
    void ExportSvgExecute();
    void ExportPngExecute();
    void OfferRecovery();
    void AutosaveDone(const QString& Error, std::uint64_t Edits);
    // Waits for the autosave being written, then removes the recovery file.
    void DiscardRecovery();
    void JoinAutosave();
    void ModelChanged(TObject* Sender);
    void DrawTask(TObject* Sender, TGtTask* aTask, std::string& Text, TGtDrawTaskContexts& Contexts);
    // Runs a handler; a raised error goes to the error box.
    void Guard(const std::function<void()>& Handler);
    void CreateTaskTable();
    void CreateViewActions();
    void CreateFilterBar();
    void ApplyFilter(const QString& Text);
    void ClearFilter();
    void FilterModelChanged();
    // The table made another row current: the chart selects it and shows its bar.
    void TableCurrentChanged(TGtTask* aTask);
    void ScrollChartTo(TDateTime Moment);
    // After a file opened: a stored view start that shows none of the tasks moves to them.
    void ShowTasksIfNoneInView();
    void kwGantt1VScroll(TObject* Sender, TScrollCode ScrollCode, int ScrollPos);
    void RandomPlacement(TGtTask* aTask, TGtDuration* aSegment);
    int RandomInt(int Low, int High);
    void ReportError(const std::exception& E);
    // A session wired as the command line's, with the chart's view settings as they are now,
    // so that what a file does not set stays as the window shows it.
    std::unique_ptr<TGtProjectSession> NewSession() const;
    // Makes Next the window's project: the chart, the table, the filter, the undo actions and
    // the calculator move to it; the old session waits whole to be freed (FreeReplacedProject).
    void ShowSession(std::unique_ptr<TGtProjectSession> Next);
    // Shows Next, which holds the project file just read.
    void ShowOpened(std::unique_ptr<TGtProjectSession> Next);
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Foreign files (uMainFormats.cpp).
    void CreateExportActions();
    void ShowWarnings(const QString& What, const std::vector<std::string>& Warnings);
    // Shows Next, which holds the file of another planner (MSPDI or CSV) named Name, as an
    // untitled project captioned "NAME (imported)", and the warnings of reading it.
    void ShowImported(std::unique_ptr<TGtProjectSession> Next, const std::string& Name,
                      const std::vector<std::string>& Warnings);
    // Moves Name to its backup name; raises "Unable to create backup file.".
    void Backup(const std::string& Name);

    std::unique_ptr<Ui::TfmMain> ui;
    // The open project. The four below are its pieces, as the handlers name them.
    std::unique_ptr<TGtProjectSession> FSession;
    TGtCalendar* FGtCalendar1 = nullptr;
    TGtSimpleModel* FGtSimpleModel1 = nullptr;
    TkwXMLDocument* FkwXMLDoc = nullptr;
    TGtAdapter* FGtAdapter1 = nullptr;
    std::unique_ptr<TkwGantt> FkwGantt1;
    // What a replaced project leaves: its session and the name filter's set of its tasks.
    struct TReplacedProject {
        std::unique_ptr<TGtProjectSession> Session;
        std::unordered_set<const TGtTask*> Filter;
    };
    std::unique_ptr<TReplacedProject> FReplaced;
    QTimer* FFreeReplacedTimer = nullptr;

    std::unique_ptr<TfmComputeTesting> FComputeTesting;
    QMenu* FPopupMenu1 = nullptr;
    QMenu* FExportMenu = nullptr;
    QToolBar* FProjectToolBar = nullptr;
    QToolBar* FTaskToolBar = nullptr;
    std::vector<QAction*> FActionList1;
    std::vector<QAction*> FActionManager1;
    std::string FFileName = NoName;
    // The name of the foreign file the untitled project was imported from, for the caption.
    std::string FImportedName;
    bool FModified = false;
    QAction* FCalendarAction = nullptr;
    QAction* FUndoAction = nullptr;
    QAction* FRedoAction = nullptr;
    std::unique_ptr<TkwRecoveryStore> FRecovery;
    QTimer* FAutosaveTimer = nullptr;
    std::thread FAutosaveWorker;
    // Registers the project file type beside the start, so that a slow desktop database
    // never holds the window back; joined when the window goes.
    std::thread FRegistration;
    std::atomic<bool> FAutosaveBusy{false};
    bool FRecoveryWritten = false;
    // Counts the changes of the undo stack, to autosave only what is new.
    std::uint64_t FEdits = 0;
    std::uint64_t FAutosavedEdits = 0;
    bool FFormLoading = false;
    int FLastUnitWidth = 28;
    std::mt19937 FRandom;
    QSplitter* FChartSplitter = nullptr;
    std::unique_ptr<TGtChartTableRows> FTableRows;
    std::unique_ptr<TGtTaskTable> FTaskTable;
    QWidget* FFilterBar = nullptr;
    QLineEdit* FFilterEdit = nullptr;
    QLabel* FStatusNote = nullptr;
    // The name filter: its text and the tasks it shows, worked out again after model changes.
    std::string FFilterText;
    std::unordered_set<const TGtTask*> FFilterSet;
    bool FFilterPending = false;
};
