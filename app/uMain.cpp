/*
 * Drives the main window: it turns actions, menus and panel controls into changes of the Gantt
 * chart, its options and the current project's model. The constructor builds chart, dialogs and
 * commands, loads the stored values and connects the panels after that; FormCreate then performs
 * the start steps. The buttons and commands set up here run inside Guard, which sends exceptions
 * to Dialogs.ShowError. Commands that edit tasks directly open a TGtUndoStep first. Chart events
 * flow back into the controls with signals blocked, so that showing a value is not mistaken for
 * user input.
 */
#include "app/uMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <chrono>
#include <system_error>

#include "app/kwAssociatedExec.h"
#include "app/kwColorBox.h"
#include "app/kwRecovery.h"
#include "app/uComputeTesting.h"
#include "app/ui_uMain.h"
#include "gantt/uLocalHintWindow.h"
#include "chart/GtWorkbenchSettings.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

// Placeholder until the project has a home page of its own.
const char* const SMakerPage = "https://example.org/kwgantt/";

// Enumeration names, in ordinal order, as the lists show them.
const char* const PaintStyleNames[] = {"tsHorizontal", "tsVertical", "tsFDiagonal", "tsBDiagonal",
                                       "tsCross",      "tsDiagCross", "tsSolid",    "tsGradient"};
const char* const TextAlignNames[] = {"taLeft", "taTop", "taRight"};

QString Q(const std::string& S) { return QString::fromStdString(S); }
QString Q(const char* S) { return QString::fromUtf8(S); }

// The default date-time text, as the task information window shows it: no time at midnight.
QString DateTimeText(TDateTime Value) { return DateTimeToDisplayText(Value); }

// Message texts end their lines with "\r"; the toolkit's boxes break lines at "\n".
QString DisplayText(QString Text) {
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Text;
}

QIcon StdIcon(QStyle::StandardPixmap Which) { return QApplication::style()->standardIcon(Which); }

// The actions in order; nullptr stands for a separator.
void AddMenuActions(QMenu* Menu, std::initializer_list<QAction*> Actions) {
    for (QAction* action : Actions) {
        if (action)
            Menu->addAction(action);
        else
            Menu->addSeparator();
    }
}

} // namespace

// The order of the steps matters. The chart must exist before the popup menu and the controls
// connect to it, LoadFormComponents runs before ConnectControls so that loading the stored values
// triggers no panel handler, and the calculator window comes last because it is handed
// FGtCalendar1, which has to be set by then.
TfmMain::TfmMain(QWidget* Parent)
    : QMainWindow(Parent), ui(std::make_unique<Ui::TfmMain>()) {
    ui->setupUi(this);
    // The edit boxes of the number fields keep their designer names.
    const std::pair<QSpinBox*, const char*> edits[] = {{ui->edtHour, "Edit1"},
                                                       {ui->edtUnitWidth, "edtUnitWidth1"},
                                                       {ui->udTaskHeight, "edtTaskHeight"},
                                                       {ui->edtCompleteRate, "edtCompleteRate1"}};
    // A spin box makes its line edit itself, so the edit is looked up by type once the form is set
    // up.
    for (const auto& [spin, name] : edits)
        if (auto* edit = spin->findChild<QLineEdit*>())
            edit->setObjectName(QString::fromLatin1(name));
    ui->PageControl1->tabBar()->setExpanding(false);
    // The captions' "&" marks the key that jumps to the control.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {ui->Label1, ui->edtDate},          {ui->Label2, ui->cbViewTypes},   {ui->Label3, ui->cbxWorkareaColor},
        {ui->Label4, ui->cbxProjectLine},   {ui->Label5, ui->edtUnitWidth},  {ui->Label6, ui->cbxTaskStyle},
        {ui->Label7, ui->cbxTaskColor},     {ui->Label8, ui->cbxStartColor}, {ui->Label9, ui->cbxEndColor},
        {ui->Label10, ui->cbxTaskTextAlign}, {ui->Label11, ui->udTaskHeight}, {ui->Label12, ui->edtCompleteRate}};
    for (const auto& [label, buddy] : buddies)
        label->setBuddy(buddy);

    // This pointer owns the chart, although the chart is placed in the central widget. The
    // destructor therefore resets it before the base class takes down the window's widgets.
    FkwGantt1 = std::make_unique<TkwGantt>(nullptr, ui->centralwidget);
    FkwGantt1->setObjectName(QStringLiteral("kwGantt1"));
    FkwGantt1->SetName("kwGantt1");
    CreateTaskTable();

    // Dialogs the handlers need are opened through these functions, so each can be replaced
    // without touching the handler. MessageBox and InputBox are called without a test for being
    // empty, so a replacement must be callable.
    Dialogs.MessageBox = [this](const QString& Title, const QString& Text, QMessageBox::Icon Icon,
                                QMessageBox::StandardButtons Buttons) {
        QMessageBox box(Icon, Title, DisplayText(Text), Buttons, this);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    // Value is both the text offered and the result. On Cancel it stays as it was and the function
    // returns false.
    Dialogs.InputBox = [this](const QString& Title, const QString& Prompt, QString& Value) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, Title, Prompt, QLineEdit::Normal, Value, &ok);
        if (ok)
            Value = text;
        return ok;
    };
    // Cancel gives an empty name. The folder is asked for at each call, so it follows the current
    // file.
    Dialogs.OpenFileName = [this] {
        return QFileDialog::getOpenFileName(
            this, tr("Open"), DialogFolder(),
            QStringLiteral("vaZoruder (*.xmlprj);;MSPDI (*.xml);;CSV (*.csv);;All files (*)"));
    };
    // A dialog object is used because the default suffix must be set on it: a typed "plan" comes
    // back as "plan.xmlprj". Cancel gives an empty name.
    Dialogs.SaveFileName = [this] {
        QFileDialog dialog(this, tr("Save As"), DialogFolder(), QStringLiteral("vaZoruder (*.xmlprj)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xmlprj"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    };
    // As for SaveFileName, but the caller chooses the filter and the suffix to match the export
    // format.
    Dialogs.ExportFileName = [this](const QString& Filter, const QString& Suffix) {
        QFileDialog dialog(this, tr("Export"), DialogFolder(), Filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(Suffix);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    };
    Dialogs.ShowError = [this](const QString& Message) { QMessageBox::critical(this, windowTitle(), Message); };
    Dialogs.OpenUrl = [](const QUrl& Address) { QDesktopServices::openUrl(Address); };
    Dialogs.ShowModal = [](TfmComputeTesting& Window) { Window.exec(); };
    Dialogs.EditCalendar = [](TfmCalendar& Window) { return Window.exec() == QDialog::Accepted; };
    // Each call makes a new QSettings object that the caller owns; values still pending are
    // written out when it is destroyed.
    Dialogs.Settings = [] { return std::make_unique<QSettings>(QStringLiteral("kwgantt"), QStringLiteral("kwGanttTesting")); };

    // Being single shot, each start leads to one call of FreeReplacedProject. The call comes from
    // the event loop and not from inside the code that starts the timer.
    FFreeReplacedTimer = new QTimer(this);
    FFreeReplacedTimer->setSingleShot(true);
    connect(FFreeReplacedTimer, &QTimer::timeout, this, [this] { FreeReplacedProject(); });

    CreateActions();
    CreateToolBars();
    CreatePopupMenu();
    CreateMenus();
    CreateCalendarAction();
    LoadFormComponents();
    ConnectControls();
    CreateUndoActions();
    BindUndo(FGtSimpleModel1);
    CreateViewActions();

    FComputeTesting = std::make_unique<TfmComputeTesting>(this);
    FComputeTesting->SetCalendar(FGtCalendar1);
}

TfmMain::~TfmMain() {
    // A std::thread destroyed while still joinable ends the program, so a registration that is
    // still running is waited for here.
    if (FRegistration.joinable())
        FRegistration.join();
    JoinAutosave();
    FComputeTesting.reset();
    FReplaced.reset();
    // Takes the window's listener off the model, so that no change made during the rest of the
    // teardown calls ModelChanged on a half destroyed window.
    BindModel(nullptr);
    // The table reads the chart's rows and watches the model; the chart watches the model and
    // the calendar: both go before them.
    FTaskTable.reset();
    FTableRows.reset();
    FSession->LeaveChart();
    FkwGantt1.reset();
    FSession.reset();
}

// Searches the window's whole object tree by object name and gives null when no action has that
// name.
QAction* TfmMain::Action(const char* Name) const { return findChild<QAction*>(QString::fromLatin1(Name)); }

// The stored property values of the form: the chart's, then the first (empty) project's, whose
// calendar, document and adapter are the session's.
void TfmMain::LoadFormComponents() {
    // While this flag is set, kwGantt1ZoomChanged leaves the controls alone. It is cleared only
    // after EndLoad, so changes announced at the end of the load are covered too.
    FFormLoading = true;
    FkwGantt1->BeginLoad();

    TkwGantt* chart = FkwGantt1.get();
    ApplyWorkbenchSettings(*chart);
    // The form's stored start; the start steps replace it with yesterday.
    chart->Timeline()->SetStartDate(39356.125);

    // The session has to be shown first: the adapter read on the next line must be the one that
    // belongs to the new project.
    ShowSession(NewSession());
    TGtProject* project = FGtAdapter1->Project();
    project->SetCreationDate(39115.8768836227);
    project->SetAuthor("morvane");
    project->SetCompany("vaZoruder");

    FkwGantt1->EndLoad();
    FFormLoading = false;
}

// Sorts the actions into two lists while setting them up. The choice has an effect later:
// kwGantt1SelectedChange goes through FActionList1 only, so an action in FActionManager1, such as
// actBlastDuration, is not switched by the selection.
void TfmMain::CreateActions() {
    struct TSpec {
        QAction* Action;
        bool InActionList1;
        QStyle::StandardPixmap Glyph;
    };
    const TSpec specs[] = {
        {ui->actNewProject, false, QStyle::SP_FileIcon},
        {ui->actSaveProject, false, QStyle::SP_DialogSaveButton},
        {ui->Action1, false, QStyle::SP_ComputerIcon},
        {ui->actBlastDuration, false, QStyle::SP_MediaSeekForward},
        {ui->FileOpen1, true, QStyle::SP_DialogOpenButton},
        {ui->FileSaveAs1, true, QStyle::SP_DriveFDIcon},
        {ui->actTaskInfo, true, QStyle::SP_MessageBoxInformation},
        {ui->actReplaceTaskName, true, QStyle::SP_FileDialogContentsView},
        {ui->actCreateSubTask, true, QStyle::SP_FileDialogNewFolder},
        {ui->actDeleteTask, true, QStyle::SP_TrashIcon},
        {ui->actCreateTask, true, QStyle::SP_FileDialogStart},
        {ui->actClearAllTasks, true, QStyle::SP_DialogResetButton},
    };
    for (const TSpec& s : specs) {
        s.Action->setIcon(StdIcon(s.Glyph));
        (s.InActionList1 ? FActionList1 : FActionManager1).push_back(s.Action);
        // Shortcuts work wherever the focus is in the window.
        addAction(s.Action);
    }
    // Connecting from a table gives each action the same wrapper: the trigger goes to Guard and
    // from there to the member function. A new action needs an entry here as well as in the list
    // above, or it will have an icon and do nothing.
    const std::pair<QAction*, void (TfmMain::*)()> handlers[] = {
        {ui->actNewProject, &TfmMain::actNewProjectExecute},
        {ui->actSaveProject, &TfmMain::actSaveProjectExecute},
        {ui->Action1, &TfmMain::Action1Execute},
        {ui->actBlastDuration, &TfmMain::actBlastDurationExecute},
        {ui->FileOpen1, &TfmMain::FileOpen1Execute},
        {ui->FileSaveAs1, &TfmMain::FileSaveAs1Execute},
        {ui->actTaskInfo, &TfmMain::actTaskInfoExecute},
        {ui->actReplaceTaskName, &TfmMain::actReplaceTaskNameExecute},
        {ui->actCreateSubTask, &TfmMain::actCreateSubTaskExecute},
        {ui->actDeleteTask, &TfmMain::actDeleteTaskExecute},
        {ui->actCreateTask, &TfmMain::actCreateTaskExecute},
        {ui->actClearAllTasks, &TfmMain::actClearAllTasksExecute},
    };
    // The handler is copied into h because older compilers cannot capture a structured binding
    // directly.
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, [this, h = handler] { Guard([this, h] { (this->*h)(); }); });
}

void TfmMain::CreateToolBars() {
    // A toolbar item with a caption of its own is a stand-in that follows its action.
    // The buttons show their captions with the "&" letter, which Alt+letter presses (a caption
    // given as icon text keeps its "&"; one taken from the action's text would lose it).
    auto add = [this](QToolBar* Bar, QAction* Source, const char* Caption) {
        // Without a caption of its own the action itself goes on the bar, so its state and text
        // need no copying.
        if (!Caption) {
            Source->setIconText(Source->text());
            Bar->addAction(Source);
            return;
        }
        auto* item = new QAction(Source->icon(), QString::fromUtf8(Caption), Bar);
        item->setIconText(item->text());
        item->setObjectName(Source->objectName() + QStringLiteral("Item"));
        item->setEnabled(Source->isEnabled());
        connect(item, &QAction::triggered, Source, &QAction::trigger);
        connect(Source, &QAction::changed, item, [item, Source] { item->setEnabled(Source->isEnabled()); });
        Bar->addAction(item);
    };
    auto make = [this](QWidget* Page, const char* Name) {
        auto* bar = new QToolBar(Page);
        bar->setObjectName(QString::fromLatin1(Name));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setIconSize(QSize(16, 16));
        Page->layout()->addWidget(bar);
        // The layout's closing spacer goes after the toolbar.
        auto* box = static_cast<QBoxLayout*>(Page->layout());
        // The cast is not checked at run time, so each page given to make must have a box layout.
        box->insertWidget(0, bar);
        return bar;
    };
    FProjectToolBar = make(ui->TabSheet6, "ActionToolBar1");
    add(FProjectToolBar, ui->actNewProject, nullptr);
    add(FProjectToolBar, ui->actSaveProject, "&Save Current Project");
    FProjectToolBar->addSeparator();
    add(FProjectToolBar, ui->FileOpen1, nullptr);
    add(FProjectToolBar, ui->FileSaveAs1, nullptr);
    FProjectToolBar->addSeparator();
    add(FProjectToolBar, ui->Action1, "&Calc test");

    FTaskToolBar = make(ui->TabSheet7, "ActionToolBar2");
    add(FTaskToolBar, ui->actTaskInfo, "&Task Information");
    add(FTaskToolBar, ui->actReplaceTaskName, nullptr);
    add(FTaskToolBar, ui->actBlastDuration, "&Blast Duration");
    add(FTaskToolBar, ui->actCreateTask, "Cr&eate Task");
    add(FTaskToolBar, ui->actCreateSubTask, "&Create sub task");
    add(FTaskToolBar, ui->actDeleteTask, "&Delete Task");
    add(FTaskToolBar, ui->actClearAllTasks, "C&lear all tasks");

    ui->btnExit->setIcon(StdIcon(QStyle::SP_DialogCloseButton));
    ui->btnWeb->setIcon(StdIcon(QStyle::SP_DirHomeIcon));
    ui->btnZoomIn->setIcon(StdIcon(QStyle::SP_ArrowUp));
    ui->btnZoomIn->setText(QStringLiteral("+"));
    ui->btnZoomOut->setIcon(StdIcon(QStyle::SP_ArrowDown));
    ui->btnZoomOut->setText(QStringLiteral("-"));
}

void TfmMain::CreatePopupMenu() {
    FPopupMenu1 = new QMenu(this);
    FPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AddMenuActions(FPopupMenu1, {ui->actCreateTask, nullptr, ui->actReplaceTaskName, ui->actDeleteTask,
                                 ui->actCreateSubTask, nullptr, ui->actTaskInfo, nullptr, ui->actClearAllTasks});
    // With this policy Qt opens no menu by itself but emits customContextMenuRequested, which lets
    // the selection be set before the menu appears.
    FkwGantt1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FkwGantt1.get(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) {
                // The menu's task commands act on the bar that was clicked.
                const QPoint p = At - FkwGantt1->ChartOrigin();
                // TaskAt expects chart coordinates, so the origin was taken off the clicked point:
                // with the origin at (200, 40) a click at (250, 60) becomes (50, 20). A click
                // beside the bars finds no task and leaves the selection as it was.
                if (TGtTask* task = FkwGantt1->Painter()->TaskAt(TPoint{p.x(), p.y()}))
                    FkwGantt1->SetSelected(task);
                FPopupMenu1->popup(FkwGantt1->mapToGlobal(At));
            });
}

// Creates a command that the window owns. Adding it to the window makes its shortcut work wherever
// the focus is, and the object name lets Action find it. An empty key sequence simply gives a
// command without a shortcut. The handler runs inside Guard.
QAction* TfmMain::MenuCommand(const char* Name, const QString& Text, const QKeySequence& Key,
                              void (TfmMain::*Handler)()) {
    auto* action = new QAction(Text, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setShortcut(Key);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, Handler] { Guard([this, Handler] { (this->*Handler)(); }); });
    return action;
}

void TfmMain::CreateMenus() {
    actExit = MenuCommand("actExit", tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &TfmMain::btnExitClick);
    actZoomIn = MenuCommand("actZoomIn", tr("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), &TfmMain::btnZoomInClick);
    // On many keyboards the plus sign needs Shift while the equals sign is on the same key, so
    // both are accepted. setShortcuts replaces the key given above, which is why Ctrl and plus is
    // listed again.
    actZoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    actZoomOut = MenuCommand("actZoomOut", tr("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), &TfmMain::btnZoomOutClick);
    actWeb = MenuCommand("actWeb", tr("&Web Page"), QKeySequence(), &TfmMain::btnWebClick);
    actAbout = MenuCommand("actAbout", tr("&About..."), QKeySequence(), &TfmMain::ShowAbout);

    ui->actNewProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ui->actSaveProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ui->FileSaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    // No title takes a letter that a toolbar caption or a panel label already uses for Alt.
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(tr("&File"));
    mnuEdit = bar->addMenu(tr("Ed&it"));
    mnuView = bar->addMenu(tr("&View"));
    mnuProject = bar->addMenu(tr("&Project"));
    mnuHelp = bar->addMenu(tr("&Help"));
    const std::pair<QMenu*, const char*> names[] = {{mnuFile, "mnuFile"},       {mnuEdit, "mnuEdit"},
                                                    {mnuView, "mnuView"},       {mnuProject, "mnuProject"},
                                                    {mnuHelp, "mnuHelp"}};
    for (const auto& [menu, name] : names)
        menu->setObjectName(QString::fromLatin1(name));

    AddMenuActions(mnuFile, {ui->actNewProject, ui->FileOpen1, nullptr, ui->actSaveProject, ui->FileSaveAs1, nullptr,
                             actExit});
    AddMenuActions(mnuEdit, {ui->actCreateTask, ui->actCreateSubTask, ui->actReplaceTaskName, ui->actDeleteTask, nullptr,
                             ui->actBlastDuration, nullptr, ui->actClearAllTasks});
    AddMenuActions(mnuView, {ui->actTaskInfo, nullptr, actZoomIn, actZoomOut});
    AddMenuActions(mnuProject, {ui->Action1});
    AddMenuActions(mnuHelp, {actWeb, actAbout});
    CreateScheduleCommands();
    CreateExportActions();
    CreatePrintCommands();
}

void TfmMain::ShowAbout() {
    // The default MessageBox turns the "\r" into a line break through DisplayText; a replacement
    // receives the text as written here.
    Dialogs.MessageBox(tr("About"),
                       tr("kwGantt component demo\rA Gantt chart workbench: tasks, working time, dependencies and "
                          "project files."),
                       QMessageBox::Information, QMessageBox::Ok);
}

void TfmMain::ConnectControls() {
    // The inner lambda accepts whatever arguments the signal carries and drops them, so the
    // handlers can be written without parameters.
    auto guarded = [this](auto Handler) { return [this, Handler](auto&&...) { Guard(Handler); }; };
    connect(ui->btnZoomIn, &QToolButton::clicked, this, guarded([this] { btnZoomInClick(); }));
    connect(ui->btnZoomOut, &QToolButton::clicked, this, guarded([this] { btnZoomOutClick(); }));
    connect(ui->btnExit, &QToolButton::clicked, this, guarded([this] { btnExitClick(); }));
    connect(ui->btnWeb, &QToolButton::clicked, this, guarded([this] { btnWebClick(); }));
    // The box reports -1 when it loses its entries, which is no zoom. Any other index is used as
    // the zoom value itself, so entry 0 has to stand for zoom 0.
    connect(ui->cbViewTypes, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (Index >= 0)
            Guard([this, Index] { FkwGantt1->ChangeViewZoom(static_cast<TGtViewZoomType>(Index)); });
    });

    // Settings panels: each change is a change of the project.
    auto setting = [this](auto Apply) {
        // The arguments can be taken by reference in the inner lambda because Guard calls it
        // before returning.
        return [this, Apply](auto... Value) {
            Guard([&] { Apply(Value...); });
        };
    };
    // The connections below keep these pointers, so the chart must keep the same options and
    // timeline objects for as long as the controls can send signals.
    TGtOptions* options = FkwGantt1->Options();
    TGtTimeline* timeline = FkwGantt1->Timeline();
    // The start and end colours are stored without repainting: the next paint shows them.
    const std::pair<TColorBox*, std::function<void(TColor)>> colours[] = {
        {ui->cbxWorkareaColor, [options](TColor C) { options->SetBackground(C); }},
        {ui->cbxTaskColor, [options](TColor C) { options->SetTaskDefaultColor(C); }},
        {ui->cbxStartColor, [options](TColor C) { options->SetTaskStartColor(C); }},
        {ui->cbxEndColor, [options](TColor C) { options->SetTaskEndColor(C); }},
        {ui->cbxProjectLine, [options](TColor C) { options->ProjectDateLine()->SetColor(C); }},
    };
    for (const auto& [box, apply] : colours)
        connect(box, &TColorBox::ColorChanged, this, setting(apply));
    connect(ui->cbxTaskStyle, &QComboBox::currentIndexChanged, this,
            setting([options](int Index) { options->SetTaskPaintStyle(Index); }));
    connect(ui->cbxTaskTextAlign, &QComboBox::currentIndexChanged, this,
            setting([options](int Index) { options->SetTaskTextAlign(Index); }));
    const std::pair<QCheckBox*, TGtColorVisible*> lines[] = {
        {ui->cbProjectLine, options->ProjectDateLine()},
        {ui->cbYearBoundaryVisible, timeline->BoundaryLine()},
        {ui->cbTodayline, timeline->TodayLine()},
        {ui->cbTimeout, timeline->Timeout()},
    };
    for (const auto& entry : lines) {
        TGtColorVisible* line = entry.second; // a plain variable: older compilers cannot capture a binding
        // The clicked signal comes from the user and not from setChecked, so SettingsToControls
        // can set these boxes without blocking their signals.
        connect(entry.first, &QCheckBox::clicked, this, setting([line](bool On) { line->SetVisible(On); }));
    }
    connect(ui->edtUnitWidth, &QSpinBox::valueChanged, this, [this](int Position) {
        Guard([this, Position] { edtUnitWidthChanging(Position); });
    });
    // Takes the text where the unit width takes the number, because the handler does its own
    // conversion.
    connect(ui->udTaskHeight, &QSpinBox::textChanged, this,
            [this](const QString& Text) { Guard([this, &Text] { edtTaskHeightChange(Text); }); });
    connect(ui->edtCompleteRate, &QSpinBox::valueChanged, this, [this] { Guard([this] { edtCompleteRate1Change(); }); });
    // The buttons share one handler, which tells them apart by name. Like the check boxes they
    // listen to clicked, so setting one from code changes nothing in the chart.
    for (QRadioButton* button : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4})
        connect(button, &QRadioButton::clicked, this, [this, button] { Guard([this, button] { RadioButtonClick(button); }); });

    TkwGantt* chart = FkwGantt1.get();
    // These events come from the chart and not through the guarded connections above; the two
    // double click handlers therefore call Guard themselves.
    chart->OnSelectedChange = TGtTaskNotify::Bind<&TfmMain::kwGantt1SelectedChange>(this);
    chart->OnZoomChanged = TNotifyEvent::Bind<&TfmMain::kwGantt1ZoomChanged>(this);
    chart->OnHScroll = TGtScrollEvent::Bind<&TfmMain::kwGantt1HScroll>(this);
    chart->OnVScroll = TGtScrollEvent::Bind<&TfmMain::kwGantt1VScroll>(this);
    chart->OnDblClickTask = TOnDblClickTask::Bind<&TfmMain::kwGantt1DblClickTask>(this);
    chart->OnDblClickLink = TOnDblClickLink::Bind<&TfmMain::kwGantt1DblClickLink>(this);
    chart->SetOnDrawTask(TGtDrawTaskEvent::Bind<&TfmMain::DrawTask>(this));
}

// Moves the change listener from the model in use to Model; null only detaches. FGtSimpleModel1 is
// read but not assigned here, so this must be called while the member still holds the old model,
// or the listener would stay on it.
void TfmMain::BindModel(TGtSimpleModel* Model) {
    const TNotifyEvent listener = TNotifyEvent::Bind<&TfmMain::ModelChanged>(this);
    if (FGtSimpleModel1 && FGtSimpleModel1 != Model)
        FGtSimpleModel1->RemoveNotifier(listener);
    if (Model)
        Model->AddNotifier(listener);
}

void TfmMain::ModelChanged(TObject*) { FilterModelChanged(); }

void TfmMain::DrawTask(TObject*, TGtTask*, std::string&, TGtDrawTaskContexts&) {}

// Runs the handler at once, before returning, so callers may capture local variables by reference.
// Only exceptions derived from std::exception are caught. Code after a Guard call runs even when
// the handler failed, which is why closeEvent keeps its decision in a variable of its own.
void TfmMain::Guard(const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (const std::exception& E) {
        ReportError(E);
    }
}

void TfmMain::ReportError(const std::exception& E) {
    if (Dialogs.ShowError)
        Dialogs.ShowError(QString::fromUtf8(E.what()));
}

// --- start -----------------------------------------------------------------------------------

void TfmMain::FormCreate(const std::vector<std::string>& Arguments, bool RegisterAssociation) {
    // The defaults come first and the file named in the arguments later, so that what an opened
    // project sets is not overwritten by the start date and the NoName title. The lists are filled
    // before SettingsToControls has to choose entries in them.
    TkwGantt* chart = FkwGantt1.get();
    {
        // Clearing and filling a combo box changes its current index. With the signals blocked,
        // these passing values do not reach the handlers and so cannot alter the chart.
        const QSignalBlocker b1(ui->cbViewTypes), b2(ui->cbxTaskStyle), b3(ui->cbxTaskTextAlign);
        ui->cbViewTypes->clear();
        // An entry's position serves as its zoom value, both in the next call and in the handler
        // that changes the zoom, so the entries must stay in the order of the values.
        for (int zoom = GtMinViewZoom; zoom <= GtMaxViewZoom; ++zoom)
            ui->cbViewTypes->addItem(Q(TimeUnitName(static_cast<TGtTimeUnitType>(zoom))));
        ui->cbViewTypes->setCurrentIndex(chart->ViewZoom());
        ui->cbxTaskStyle->clear();
        for (const char* name : PaintStyleNames)
            ui->cbxTaskStyle->addItem(QString::fromLatin1(name));
        // The stored style is a plain number used as the index, so PaintStyleNames has to keep its
        // order. The same holds for TextAlignNames below.
        ui->cbxTaskStyle->setCurrentIndex(chart->Options()->TaskPaintStyle());
        ui->cbxTaskTextAlign->clear();
        for (const char* name : TextAlignNames)
            ui->cbxTaskTextAlign->addItem(QString::fromLatin1(name));
        ui->cbxTaskTextAlign->setCurrentIndex(chart->Options()->TaskTextAlign());
    }
    SettingsToControls();

    // Seeded from the clock, so the sample tasks differ from one run to the next.
    FRandom.seed(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    // DateOf cuts off the time, so the chart starts at midnight yesterday: 39400.75 becomes 39400
    // and then 39399.
    const TDateTime start = kwg::DateOf(chart->Now()) - 1;
    chart->Timeline()->SetStartDate(start);
    // Called directly to bring the date and hour fields in line with the new start; the handler
    // ignores its arguments.
    kwGantt1HScroll(chart, scEndScroll, 0);
    SetCurrentFile(NoName);
    // Nothing is selected yet, so this disables the commands and the completion field that need a
    // task.
    kwGantt1SelectedChange(chart, nullptr);

    // The project-file start-up steps.
    if (RegisterAssociation) {
        // The path is read here and copied into the thread, which therefore uses nothing of the
        // window. The destructor joins the thread.
        const std::string exe = QCoreApplication::applicationFilePath().toStdString();
        try {
            FRegistration = std::thread(
                [exe] { RegisterFileAssociation(".xmlprj", "vaZoruder database", "vaZoruder database", exe, ""); });
        } catch (const std::system_error&) {
            // No thread to be had: the type is registered at a later start.
        }
    }
    // A first argument that names no existing file is passed over without a message, and the
    // window keeps its empty project. Further arguments are not looked at here.
    if (!Arguments.empty() && QFileInfo(Q(Arguments.front())).isFile()) {
        // A file that cannot be opened is reported by Guard, and the start steps below still run.
        Guard([&] { FileOpen1Accept(Arguments.front()); });
    }
    StartHistory();
    UpdateCaption();
    OfferRecovery();
    // Guarded on its own, so that view settings that cannot be loaded do not keep the table from
    // getting the focus.
    Guard([this] { LoadViewSettings(); });
    // The table takes the keys from the start, its first row current.
    FTaskTable->setFocus(Qt::OtherFocusReason);
    FTaskTable->CurrentTask();
}

// Copies the chart's settings into the panels, the opposite direction to the handlers made in
// ConnectControls. Call it after anything that changes the settings behind the controls' back.
void TfmMain::SettingsToControls() {
    TkwGantt* chart = FkwGantt1.get();
    TGtOptions* options = chart->Options();
    TGtTimeline* timeline = chart->Timeline();
    // Setting a value makes these controls emit their change signals, and the handlers would write
    // it back to the chart as if the user had chosen it. The check boxes and radio buttons need no
    // blocker because their handlers wait for clicks.
    const QSignalBlocker b1(ui->cbxWorkareaColor), b2(ui->cbxStartColor), b3(ui->cbxEndColor),
        b4(ui->cbxTaskColor), b5(ui->cbxProjectLine), b6(ui->edtUnitWidth), b7(ui->cbViewTypes),
        b8(ui->cbxTaskStyle), b9(ui->cbxTaskTextAlign), b10(ui->udTaskHeight);
    ui->cbxWorkareaColor->SetSelected(options->Background());
    ui->cbxStartColor->SetSelected(options->TaskStartColor());
    ui->cbxEndColor->SetSelected(options->TaskEndColor());
    ui->cbxTaskColor->SetSelected(options->TaskDefaultColor());
    ui->cbxProjectLine->SetSelected(options->ProjectDateLine()->Color());
    ui->cbProjectLine->setChecked(options->ProjectDateLine()->Visible());
    QRadioButton* radios[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4};
    // The dependency is used as an index, so it must lie between 0 and 3: 0 marks RadioButton1 and
    // 3 marks RadioButton4. RadioButtonClick makes the reverse step.
    radios[chart->TaskDependency()]->setChecked(true);

    // What a project file carries beyond the step's list shows in its controls too, so that
    // the panels never contradict the chart after an open.
    ui->cbYearBoundaryVisible->setChecked(timeline->BoundaryLine()->Visible());
    ui->cbTodayline->setChecked(timeline->TodayLine()->Visible());
    ui->cbTimeout->setChecked(timeline->Timeout()->Visible());
    ui->edtUnitWidth->setValue(timeline->UnitWidth());
    // The blocked signal would otherwise have updated this. edtUnitWidthChanging falls back on it,
    // so without this line a refused entry could bring back the width of an earlier project.
    FLastUnitWidth = timeline->UnitWidth();
    ui->cbViewTypes->setCurrentIndex(chart->ViewZoom());
    // A list without entries has nothing to choose, so it is left until it has been filled.
    if (ui->cbxTaskStyle->count() > 0)
        ui->cbxTaskStyle->setCurrentIndex(options->TaskPaintStyle());
    if (ui->cbxTaskTextAlign->count() > 0)
        ui->cbxTaskTextAlign->setCurrentIndex(options->TaskTextAlign());
    ui->udTaskHeight->setValue(options->TaskBarHeight());
    // The start fields show where the chart begins, as after a scroll.
    kwGantt1HScroll(chart, scEndScroll, 0);
}

// Also forgets the name of an imported file. Code that wants an imported name in the title has to
// set it after this call.
void TfmMain::SetCurrentFile(const std::string& Name) {
    FFileName = Name;
    FImportedName.clear();
    UpdateCaption();
}

void TfmMain::UpdateCaption() {
    // The imported name shows only while the project has no file of its own. With NoName, an
    // import called plan.csv and unsaved changes, the title is the prefix, a star and "plan.csv
    // (imported)"; once the project has a file, that file's name appears.
    const std::string Shown = FFileName == NoName && !FImportedName.empty() ? FImportedName + " (imported)" : FFileName;
    setWindowTitle(Q(CaptionPrefix) + (Modified() ? QStringLiteral("*") : QString()) + Q(Shown));
}

// An empty folder leaves the choice to the file dialog; otherwise the dialogs open beside the
// current file.
QString TfmMain::DialogFolder() const {
    if (FFileName == NoName)
        return QString();
    return QFileInfo(Q(FFileName)).absolutePath();
}

// --- control handlers ------------------------------------------------------------------------

// The user's zoom commands keep the date under the middle of the chart where it is.
void TfmMain::btnZoomInClick() { FkwGantt1->ZoomIn(); }

void TfmMain::btnZoomOutClick() { FkwGantt1->ZoomOut(); }

// close sends a close event, so Exit asks the same questions as the window's own close button.
void TfmMain::btnExitClick() { close(); }

void TfmMain::btnWebClick() {
    if (Dialogs.OpenUrl)
        Dialogs.OpenUrl(QUrl(QString::fromLatin1(SMakerPage)));
}

void TfmMain::edtUnitWidthChanging(int Position) {
    // With a width of 30 in force, an entry of 0 puts the field back to 30, leaves the chart alone
    // and raises the error, which Guard shows. The signals are blocked for the reset so that it
    // does not call this handler again.
    if (Position <= 0) {
        // The change is refused: the up-down goes back to the width in force.
        const QSignalBlocker block(ui->edtUnitWidth);
        ui->edtUnitWidth->setValue(FLastUnitWidth);
        throw EGtError("Error unit width.");
    }
    FkwGantt1->Timeline()->SetUnitWidth(Position);
    // Remembered only after the timeline has taken the width, so a width that raises an exception
    // never becomes the one to fall back on.
    FLastUnitWidth = Position;
}

void TfmMain::edtTaskHeightChange(const QString& Text) {
    // Receives the text of the spin box, so a prefix or suffix set on it would reach StrToInt as
    // well.
    FkwGantt1->Options()->SetTaskBarHeight(kwg::StrToInt(Text.toStdString()));
}

void TfmMain::edtCompleteRate1Change() {
    // Without a selected task there is nothing to change, and no undo step is opened.
    if (TGtTask* task = FkwGantt1->Selected()) {
        // The step must exist before the change and stay alive around it; it ends with this block.
        TGtUndoStep step(FGtSimpleModel1, GtStepName("Set Completion", task));
        task->SetCompleteRate(ui->edtCompleteRate->value());
    }
}

void TfmMain::RadioButtonClick(QObject* Sender) {
    auto* button = qobject_cast<QRadioButton*>(Sender);
    if (!button)
        return;
    const QString name = button->objectName();
    // The choice is read from the last character of the object name: RadioButton3 gives the digit
    // 3 and so dependency 2. The four names must therefore keep their endings 1 to 4, in the order
    // used by SettingsToControls.
    const int digit = name.isEmpty() ? -1 : name.back().digitValue();
    FkwGantt1->SetTaskDependency(static_cast<TGtTaskDependency>(digit - 1));
}

// Brings the table, the completion field and the task commands in line with the selection. aTask
// is null when nothing is selected, and FormCreate passes null itself to set the starting state.
void TfmMain::kwGantt1SelectedChange(TObject*, TGtTask* aTask) {
    // The destructor removes the table before the chart, so a selection change during the teardown
    // finds no table.
    if (FTaskTable)
        FTaskTable->SetCurrentTask(aTask);
    if (aTask) {
        // Without the blocker, merely selecting a task would run edtCompleteRate1Change, which
        // opens an undo step and writes the rate back.
        const QSignalBlocker block(ui->edtCompleteRate);
        ui->edtCompleteRate->setValue(aTask->CompleteRate());
    }
    ui->edtCompleteRate->setEnabled(aTask != nullptr);
    // The category property decides which actions need a task. Actions in the list with another
    // category, or none, keep their state.
    for (QAction* action : FActionList1)
        if (action->property("category").toString() == QLatin1String("taskOperator"))
            action->setEnabled(aTask != nullptr);
}

void TfmMain::kwGantt1ZoomChanged(TObject*) {
    if (FFormLoading)
        return;
    // The chart already has the new zoom; an unblocked index change would ask it to change the
    // zoom once more.
    const QSignalBlocker block(ui->cbViewTypes);
    ui->cbViewTypes->setCurrentIndex(FkwGantt1->ViewZoom());
    // Zooming around the middle moves the start: the start fields follow it.
    kwGantt1HScroll(FkwGantt1.get(), scEndScroll, 0);
}

// Shows the chart's first visible moment in the start fields. The arguments are not used, so other
// methods call this with made up ones whenever the start may have moved.
void TfmMain::kwGantt1HScroll(TObject*, TScrollCode, int) {
    TGtSimpleTimeIterate* it = FkwGantt1->Timeline()->Iterator();
    const kwg::TDateParts p = kwg::DecodeDateTime(it->CurrentDate());
    // These fields only follow the chart here, so their signals stay blocked while they are set.
    const QSignalBlocker b1(ui->edtDate), b2(ui->edtHour);
    ui->edtDate->setDate(QDate(p.Year, p.Month, p.Day));
    ui->edtHour->setValue(it->Hour());
}

void TfmMain::kwGantt1DblClickTask(TObject*, TGtTask* aTask) {
    // The event arrives straight from the chart, so the exception guard has to be placed here.
    Guard([&] { ShowTaskInformation(aTask); });
}

void TfmMain::kwGantt1DblClickLink(TObject*, TGtRelationShip* aRelationship) {
    Guard([&] { FkwGantt1->EditRelationship(aRelationship); });
}

void TfmMain::closeEvent(QCloseEvent* Event) {
    // Starts as false, so if CloseQuery raises an exception, Guard reports it and the window stays
    // open.
    bool close = false;
    Guard([&] { close = CloseQuery(); });
    if (close) {
        // Guarded separately: view settings that cannot be saved are reported but do not stop the
        // window from closing.
        Guard([this] { SaveViewSettings(); });
        // A clean close: nothing is left to recover.
        DiscardRecovery();
        Event->accept();
    }
    else
        Event->ignore();
}

// Asks one question at most. With unsaved changes the answer of QuerySaveChanges decides; without
// any, a plain confirmation does, and only Yes closes the window.
bool TfmMain::CloseQuery() {
    if (Modified())
        return QuerySaveChanges();
    return Dialogs.MessageBox(QStringLiteral("Alert"),
                              QStringLiteral("Are you sure to close the gantt chart demo?\rIf you find bug or request "
                                             "you can send mail to me!"),
                              QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// --- task commands ---------------------------------------------------------------------------

int TfmMain::RandomInt(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

// Places a segment at random after the date in the start field and gives it a random length. The
// start is up to 19 days and 0.99 of a day later: draws of 5 and 25 give the date plus 5.25, which
// is 06:00 on the fifth day after it.
void TfmMain::RandomPlacement(TGtTask* aTask, TGtDuration* aSegment) {
    const QDate day = ui->edtDate->date();
    TDateTime d = kwg::EncodeDate(day.year(), day.month(), day.day()) + RandomInt(0, 19) + RandomInt(0, 99) / 100.0;
    // Sets a first period of one day; the hours drawn below replace that length.
    aSegment->SetPeriod(d, d + 1);
    // Normalising may have merged the segment into another one.
    TGtDurations* list = aTask->Durations();
    // The segment may no longer exist, so its address is only compared with those in the list and
    // not followed until it has been found.
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i) == aSegment) {
            aSegment->SetHours(RandomInt(1, 49));
            // Setting the hours may change the list again, so the search must not go on with it.
            break;
        }
}

// Fills a new task with random sample data. The undo step is opened first and lives to the end, so
// the whole creation belongs to one step.
void TfmMain::actCreateTaskExecute() {
    TGtUndoStep step(FGtSimpleModel1, "New Task");
    TGtTask* task = FGtSimpleModel1->AddTask();
    // Called before the random values are set, so those are what the task ends up with where both
    // touch the same property.
    FkwGantt1->Options()->NewTaskCreated(task);
    RandomPlacement(task, task->Durations()->First());
    // The count is drawn once, before the loop: one to three segments are added to the first one.
    // Merging can leave the task with fewer.
    for (int n = RandomInt(1, 3); n > 0; --n)
        RandomPlacement(task, task->Durations()->Add());
    task->SetText(std::to_string(RandomInt(0, 29)) + "#AHTS80T");
    const int total = task->TotalHours();
    // The upper bound must not fall below the lower one, so a task without hours gets 0. Otherwise
    // the draw stays below the total: 40 hours allow 0 to 39, and the new task is never fully
    // completed.
    task->SetCompletedHours(total > 0 ? RandomInt(0, total - 1) : 0);
}

void TfmMain::actCreateSubTaskExecute() {
    TGtTask* selected = FkwGantt1->Selected();
    if (!selected)
        return;
    TGtTask* child = nullptr;
    {
        // The inner block ends the undo step before the information box opens, so it is not held
        // open while the user reads.
        TGtUndoStep step(FGtSimpleModel1, GtStepName("New Sub Task", selected));
        child = FGtSimpleModel1->AddChildTask(selected);
    }
    ShowTaskInformation(child);
}

void TfmMain::actDeleteTaskExecute() {
    if (TGtTask* selected = FkwGantt1->Selected()) {
        // The step's name is built from the task, so it has to be made while the task still
        // exists.
        TGtUndoStep step(FGtSimpleModel1, GtStepName("Delete", selected));
        FGtSimpleModel1->DeleteTask(selected);
    }
}

void TfmMain::actReplaceTaskNameExecute() {
    TGtTask* selected = FkwGantt1->Selected();
    if (!selected)
        return;
    QString name = Q(selected->Text());
    Dialogs.InputBox(QStringLiteral("Replace Task Name"), QStringLiteral("Task Name:"), name);
    // The step takes the name the task is given: that is the name the user sees.
    const std::string text = name.isEmpty() ? "Task" + std::to_string(selected->ID()) : name.toStdString();
    // For an empty entry and a task with ID 7 the step is called Rename "Task7", while the task
    // itself is handed the empty text.
    TGtUndoStep step(FGtSimpleModel1, "Rename \"" + text + "\"");
    selected->SetText(name.toStdString());
}

void TfmMain::actTaskInfoExecute() {
    if (TGtTask* selected = FkwGantt1->Selected())
        ShowTaskInformation(selected);
}

void TfmMain::actClearAllTasksExecute() {
    TGtUndoStep step(FGtSimpleModel1, "Clear All Tasks");
    FGtSimpleModel1->Clear();
}

void TfmMain::actBlastDurationExecute() { FkwGantt1->StartBlast(); }

void TfmMain::Action1Execute() {
    // The same calculator window is shown each time, so its fields keep their values from one
    // opening to the next.
    if (Dialogs.ShowModal)
        Dialogs.ShowModal(*FComputeTesting);
}

// Builds the text for the information box: the task as a whole, a rule of 80 dashes, then one line
// for each segment. Lines end in "\r", which the default MessageBox turns into line breaks.
QString TfmMain::TaskInformationText(TGtTask* aTask) {
    QString text = QStringLiteral("Task Text := %1\rTask StartTime := %2 \rTask FinishTime := %3\rInterval := %4 "
                                  "Hours\rCompleteRate := %5\r")
                       .arg(Q(aTask->Text()), DateTimeText(aTask->StartTime()), DateTimeText(aTask->FinishTime()))
                       .arg(aTask->TotalHours())
                       .arg(aTask->CompleteRate());
    text += QString(80, QLatin1Char('-')) + QLatin1Char('\r');
    TGtDurations* list = aTask->Durations();
    for (int i = 0; i < list->Count(); ++i) {
        TGtDuration* d = list->Items(i);
        // Segments are numbered from 1. The two times are padded on the left to 20 characters, so
        // that shorter texts, such as a date without a time at midnight, take up the same number
        // of characters.
        text += QStringLiteral("Duration%1 S => %2 F => %3 Interval := %4 H\r")
                    .arg(i + 1)
                    .arg(DateTimeText(d->StartTime()), 20)
                    .arg(DateTimeText(d->FinishTime()), 20)
                    .arg(d->Hours());
    }
    return text;
}

// Does nothing for null, so callers can pass on a task without testing it first.
void TfmMain::ShowTaskInformation(TGtTask* aTask) {
    if (!aTask)
        return;
    Dialogs.MessageBox(QStringLiteral("Selected Task Infomation.."), TaskInformationText(aTask),
                       QMessageBox::Information, QMessageBox::Ok);
}
