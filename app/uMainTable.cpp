// The main window's task table beside the chart, the view commands that find the plan in
// time, and the name filter.
#include <QAction>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "app/uMain.h"
#include "app/ui_uMain.h"
#include "chart/GtViewCommands.h"
#include "table/GtTableFilter.h"
#include "table/GtChartRows.h"
#include "table/uTaskTable.h"

namespace {

// Pixels for the table until LoadViewSettings restores a stored splitter state.
constexpr int DefaultTableWidth = 440;

} // namespace

void TfmMain::CreateTaskTable() {
    FChartSplitter = new QSplitter(Qt::Horizontal, ui->centralwidget);
    FChartSplitter->setObjectName(QStringLiteral("ChartSplitter"));
    FChartSplitter->setChildrenCollapsible(false);
    // The row source reads the chart and is handed to the table as a plain pointer, so it has to
    // exist before SetRows and live as long as the table shows rows.
    FTableRows = std::make_unique<TGtChartTableRows>(FkwGantt1.get());
    // The table has two owners, this smart pointer and its Qt parent. The pointer must let go
    // first: a deleted child leaves its parent's list, whereas a splitter destroyed earlier would
    // delete the table a second time.
    FTaskTable = std::make_unique<TGtTaskTable>(FChartSplitter);
    FTaskTable->setObjectName(QStringLiteral("TaskTable"));
    FTaskTable->SetRows(FTableRows.get());
    FkwGantt1->setParent(FChartSplitter);
    FChartSplitter->addWidget(FTaskTable.get());
    FChartSplitter->addWidget(FkwGantt1.get());
    // Stretch 0 against 1 gives the width gained when the window grows to the chart, while the
    // table keeps its own.
    FChartSplitter->setStretchFactor(0, 0);
    FChartSplitter->setStretchFactor(1, 1);
    FChartSplitter->setSizes({DefaultTableWidth, 800});
    ui->MainLayout->addWidget(FChartSplitter, 1);
    // Called after the splitter has joined the layout, which puts the bar below it, and before the
    // connections further down, whose handlers use the bar and its field.
    CreateFilterBar();

    // Under the rows the table keeps the strip the chart's time scroll bar takes.
    if (QScrollBar* bar = FkwGantt1->WindowScrollBar(sbHorizontal))
        FTaskTable->SetBottomMargin(bar->sizeHint().height());
    // The chart is asked at the moment a default is needed, so the editor gets the start date of
    // that time and not the one at startup.
    FTaskTable->Editor().DefaultStart = [this] { return FkwGantt1->StartDate(); };
    connect(FTaskTable.get(), &TGtTaskTable::currentTaskChanged, this,
            [this](TGtTask* Task) { Guard([this, Task] { TableCurrentChanged(Task); }); });
    connect(FTaskTable.get(), &TGtTaskTable::errorShown, this, [this](const QString& Message) {
        if (FStatusNote)
            FStatusNote->setText(Message);
    });
    connect(FTaskTable.get(), &TGtTaskTable::filterRequested, this, [this] {
        FFilterBar->show();
        FFilterEdit->setFocus();
        FFilterEdit->selectAll();
    });
    connect(FTaskTable.get(), &TGtTaskTable::filterCleared, this, [this] { ClearFilter(); });
}

void TfmMain::CreateFilterBar() {
    FFilterBar = new QWidget(ui->centralwidget);
    FFilterBar->setObjectName(QStringLiteral("FilterBar"));
    auto* row = new QHBoxLayout(FFilterBar);
    row->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(tr("Filter names:"), FFilterBar);
    FFilterEdit = new QLineEdit(FFilterBar);
    FFilterEdit->setObjectName(QStringLiteral("edtFilter"));
    FFilterEdit->setClearButtonEnabled(true);
    label->setBuddy(FFilterEdit);
    FStatusNote = new QLabel(FFilterBar);
    FStatusNote->setObjectName(QStringLiteral("lblTableNote"));
    row->addWidget(label);
    row->addWidget(FFilterEdit, 1);
    row->addWidget(FStatusNote, 2);
    ui->MainLayout->addWidget(FFilterBar);
    FFilterBar->hide();
    // Clearing the field from code emits textChanged too, and ClearFilter uses that to reach
    // ApplyFilter.
    connect(FFilterEdit, &QLineEdit::textChanged, this, [this](const QString& Text) { Guard([&] { ApplyFilter(Text); }); });
    connect(FFilterEdit, &QLineEdit::returnPressed, this, [this] { FTaskTable->setFocus(); });
    // Escape in the field clears the filter and goes back to the table.
    auto* escape = new QAction(FFilterEdit);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // Limits the shortcut to the time the field itself has the focus, so Escape keeps its other
    // uses elsewhere in the window.
    escape->setShortcutContext(Qt::WidgetShortcut);
    FFilterEdit->addAction(escape);
    connect(escape, &QAction::triggered, this, [this] {
        ClearFilter();
        FTaskTable->setFocus();
    });
}

void TfmMain::ApplyFilter(const QString& Text) {
    FFilterText = Text.toStdString();
    // The set is about to be worked out afresh, so a run still queued by FilterModelChanged finds
    // the flag down and does nothing.
    FFilterPending = false;
    if (FFilterText.empty() || !FGtSimpleModel1) {
        FFilterText.clear();
        // The filter comes off the chart before the set is emptied. The other way round the chart
        // would for a moment filter by an empty set.
        FkwGantt1->SetRowFilter(nullptr);
        FFilterSet.clear();
    } else {
        FFilterSet = GtFilterTasks(*FGtSimpleModel1, FFilterText);
        // The chart receives the address of the member, not of a local, so the set outlasts this
        // call while the filter is on.
        FkwGantt1->SetRowFilter(&FFilterSet);
    }
    FTaskTable->Painter().Filtered = !FFilterText.empty();
    // A current task the filter hides hands its place to the row now there.
    FTaskTable->CurrentTask();
    FTaskTable->update();
}

void TfmMain::ClearFilter() {
    // Either branch applies the empty filter once. With text in the field, clear() does it through
    // textChanged; with an empty field but a filter still in force no signal would come, so
    // ApplyFilter is called directly.
    if (FFilterEdit && !FFilterEdit->text().isEmpty())
        FFilterEdit->clear(); // applies the empty filter
    else if (!FFilterText.empty())
        ApplyFilter(QString());
    if (FFilterBar)
        FFilterBar->hide();
}

void TfmMain::FilterModelChanged() {
    // Names and the tree may have changed: the set is worked out again once the edit is over.
    if (FFilterText.empty() || FFilterPending)
        return;
    // Marks a run as queued so that further changes return above. Three changes in one edit thus
    // cost one pass over the tasks, made when control is back in the event loop.
    FFilterPending = true;
    QTimer::singleShot(0, this, [this] {
        if (FFilterPending)
            Guard([this] { ApplyFilter(QString::fromStdString(FFilterText)); });
    });
}

void TfmMain::CreateViewActions() {
    struct TSpec {
        const char* Name;
        const char* Caption;
        QKeySequence Keys;
        void (TfmMain::*Handler)();
    };
    // The order here is the order in the menu.
    const TSpec specs[] = {
        {"actGoToToday", "Go to &Today", QKeySequence(Qt::CTRL | Qt::Key_T), &TfmMain::GoToToday},
        {"actGoToProjectStart", "Go to &Project Start", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Home),
         &TfmMain::GoToProjectStart},
        {"actZoomToFit", "&Zoom to Fit", QKeySequence(Qt::CTRL | Qt::Key_0), &TfmMain::ZoomToFit},
    };
    QMenu* view = mnuView;
    view->addSeparator();
    for (const TSpec& s : specs)
        view->addAction(MenuCommand(s.Name, QString::fromUtf8(s.Caption), s.Keys, s.Handler));
}

void TfmMain::kwGantt1VScroll(TObject*, TScrollCode, int) {
    if (FTaskTable)
        FTaskTable->update();
}

void TfmMain::TableCurrentChanged(TGtTask* aTask) {
    TkwGantt* chart = FkwGantt1.get();
    // The selection is passed on even when it is null, which clears the chart's; the rest needs a
    // task.
    chart->SetSelected(aTask);
    if (!aTask)
        return;
    // The bar comes into view when it lies outside the chart's width.
    const TRect area = chart->GetChartRect();
    const int left = chart->DateToX(aTask->StartTime());
    const int right = chart->DateToX(aTask->FinishTime());
    // A bar partly in view is left alone. With an area from 0 to 800, a bar from 750 to 900 does
    // not scroll, but one from 800 to 900 does, because the right edge counts as outside.
    if (right < area.Left || left >= area.Right)
        ScrollChartTo(aTask->StartTime());
}

void TfmMain::ScrollChartTo(TDateTime Moment) {
    GtScrollChartTo(*FkwGantt1, Moment);
    // The scroll handler is called by hand, as at the end of a drag of the scroll bar, so that
    // whatever follows a scroll also follows a jump made from code. ZoomToFit and
    // ShowTasksIfNoneInView do the same.
    kwGantt1HScroll(FkwGantt1.get(), scEndScroll, 0);
}

bool TfmMain::ProjectSpan(TDateTime& Start, TDateTime& Finish) { return GtProjectSpan(*FkwGantt1, Start, Finish); }

void TfmMain::GoToToday() { ScrollChartTo(FkwGantt1->Now()); }

void TfmMain::GoToProjectStart() {
    TDateTime start = 0, finish = 0;
    // With no span to go to, the chart stays where it is.
    if (ProjectSpan(start, finish))
        ScrollChartTo(start);
}

void TfmMain::ZoomToFit() {
    GtZoomToFit(*FkwGantt1);
    kwGantt1HScroll(FkwGantt1.get(), scEndScroll, 0);
}

void TfmMain::ShowTasksIfNoneInView() {
    // Once the window is laid out: before, the chart's width says nothing about what will show.
    QTimer::singleShot(0, this, [this] {
        Guard([this] {
            if (GtShowTasksIfNoneInView(*FkwGantt1))
                kwGantt1HScroll(FkwGantt1.get(), scEndScroll, 0);
        });
    });
}

void TfmMain::SaveViewSettings() {
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (!settings)
        return;
    settings->setValue(QStringLiteral("MainWindow/ChartSplitter"), FChartSplitter->saveState());
    FTaskTable->SaveSettings(*settings);
}

void TfmMain::LoadViewSettings() {
    // Needs CreateTaskTable to have run, since the splitter and the table are used untested. The
    // key must match the one in SaveViewSettings.
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (!settings)
        return;
    const QByteArray splitter = settings->value(QStringLiteral("MainWindow/ChartSplitter")).toByteArray();
    // Nothing is stored before the first save; the sizes set in CreateTaskTable then stand.
    if (!splitter.isEmpty())
        FChartSplitter->restoreState(splitter);
    FTaskTable->LoadSettings(*settings);
}
