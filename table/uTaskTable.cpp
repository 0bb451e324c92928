/*
 * Shows tasks as an editable grid: input moves a current row and column, the painter draws them,
 * and one reused line edit is laid over the cell being changed. Rows and the vertical offset come
 * from FRows, the horizontal offset from the scroll bar, and changes to the task data go through
 * FEditor. The current task is a remembered pointer that may outlive its task, so it is checked
 * against the model before use, and ResolveCurrent replaces it when it is gone or has no row.
 * Model notifications merely schedule that check for the next pass of the event loop. An open edit
 * has to be committed or cancelled before a command changes the tasks.
 */
#include "table/uTaskTable.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "chart/GtCanvas.h"

namespace {

// The lower limit in SetColumnWidth, so a drag cannot shrink a column to nothing.
constexpr int MinColumnWidth = 16;
constexpr int WheelRows = 3;

// The rows the table shows without a source: none.
class TNoRows : public IGtTableRows {
public:
    int RowCount() override { return 0; }
    TGtTask* RowTask(int) override { return nullptr; }
    int RowOf(const TGtTask*) override { return -1; }
    int RowHeight() const override { return 25; }
    int HeaderHeight() const override { return 34; }
    int VerticalOffset() const override { return 0; }
    void SetVerticalOffset(int) override {}
};
// Holds no state, so several tables can share this one object. With it FRows is not null and the
// other methods use it unchecked.
TNoRows NoRows;

} // namespace

TGtTaskTable::TGtTaskTable(QWidget* Parent) : QWidget(Parent), FRows(&NoRows) {
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the background, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is down, and the resize cursor over
    // a column border would not appear.
    setMouseTracking(true);
    FPainter.Font = font();
    FPainter.Font.setPixelSize(12);
    FHBar = std::make_unique<QScrollBar>(Qt::Horizontal, this);
    // The painter's offset is written here alone, so sideways scrolling has to go through the
    // bar's value. An open editor is moved along with its cell.
    connect(FHBar.get(), &QScrollBar::valueChanged, this, [this](int V) {
        FPainter.HorizontalOffset = V;
        PlaceEditor();
        update();
    });
    FCellEditor = std::make_unique<QLineEdit>(this);
    FCellEditor->setFrame(false);
    FCellEditor->hide();
    // The filter lets the table see Return, Escape, the arrows and the loss of focus before the
    // line edit handles them.
    FCellEditor->installEventFilter(this);
    FBottomMargin = FHBar->sizeHint().height();
    LayoutBars();
}

// Takes the notifier off the model, which would otherwise keep a callback into a destroyed widget.
// A model still set here must therefore be alive.
TGtTaskTable::~TGtTaskTable() { SetModel(nullptr); }

void TGtTaskTable::SetModel(TGtCustomModel* Model) {
    if (Model == FModel)
        return;
    // Comes before the swap because the open edit belongs to a task of the old model.
    CancelEdit();
    if (FModel)
        FModel->RemoveNotifier(TNotifyEvent::Bind<&TGtTaskTable::ModelNotify>(this));
    FModel = Model;
    FEditor.SetModel(Model);
    // No signal is sent here. The next ResolveCurrent picks the first row of the new model and
    // announces it.
    FCurrent = nullptr;
    FCurrentRow = 0;
    if (FModel)
        FModel->AddNotifier(TNotifyEvent::Bind<&TGtTaskTable::ModelNotify>(this));
    update();
}

// The table keeps the bare pointer and does not delete it, so Rows must stay alive until it is
// replaced.
void TGtTaskTable::SetRows(IGtTableRows* Rows) {
    FRows = Rows ? Rows : &NoRows;
    update();
}

void TGtTaskTable::SetBottomMargin(int Pixels) {
    FBottomMargin = std::max(0, Pixels);
    LayoutBars();
    update();
}

void TGtTaskTable::ModelNotify(TObject*) {
    // A deleted task is still in the tree while the model tells of its deletion: the current row
    // is looked at again once the change is over, once for a whole burst of notifications.
    update();
    if (FResolvePending)
        return;
    FResolvePending = true;
    // Passing this as the context drops the call if the table is destroyed first. The flag is
    // cleared before resolving, so a notification raised by a listener of currentTaskChanged can
    // schedule another pass.
    QTimer::singleShot(0, this, [this] {
        FResolvePending = false;
        ResolveCurrent();
        if (IsEditing() && (!FModel || !FModel->ContainsTask(FEditTask)))
            CancelEdit();
        update();
    });
}

// --- current row -------------------------------------------------------------------------------

void TGtTaskTable::ResolveCurrent() {
    // A task that is still in the model and has a row stays current, with its row number
    // refreshed. In the other cases the task now at the remembered row takes over.
    if (FCurrent && (!FModel || !FModel->ContainsTask(FCurrent)))
        FCurrent = nullptr;
    if (FCurrent) {
        const int row = FRows->RowOf(FCurrent);
        if (row >= 0) {
            FCurrentRow = row;
            return;
        }
    }
    const int count = FRows->RowCount();
    // The remembered row is clamped to what is left: when row 5 was the last of six and goes away,
    // the count is 5 and row 4 becomes current. Clamping needs a count above 0, hence the test.
    TGtTask* next = count > 0 ? FRows->RowTask(std::clamp(FCurrentRow, 0, count - 1)) : nullptr;
    if (next != FCurrent) {
        FCurrent = next;
        FCurrentRow = count > 0 ? std::clamp(FCurrentRow, 0, count - 1) : 0;
        emit currentTaskChanged(FCurrent);
    }
}

// More than a getter: it may move the current row and emit currentTaskChanged when the old task is
// gone or hidden.
TGtTask* TGtTaskTable::CurrentTask() {
    ResolveCurrent();
    return FCurrent;
}

// Gives -1 when there is no current task, which keyPressEvent counts on when it adds or subtracts
// rows.
int TGtTaskTable::CurrentRow() {
    ResolveCurrent();
    return FCurrent ? FCurrentRow : -1;
}

// For selections made elsewhere: a valid task becomes current without currentTaskChanged being
// emitted from here. A task the model does not contain is treated as null.
void TGtTaskTable::SetCurrentTask(TGtTask* Task) {
    if (Task && (!FModel || !FModel->ContainsTask(Task)))
        Task = nullptr;
    if (Task == FCurrent && Task)
        return;
    if (!Task) {
        // The selection went away (deleted, cleared): the row at the same place becomes current.
        FCurrent = nullptr;
        update();
        // The replacement is chosen from the event loop, outside the caller's own change. Until
        // then there is no current task, unless CurrentTask or CurrentRow is asked earlier and
        // resolves it at once.
        QTimer::singleShot(0, this, [this] {
            ResolveCurrent();
            update();
        });
        return;
    }
    if (IsEditing())
        CommitEdit();
    FCurrent = Task;
    // A task without a row leaves FCurrentRow as it was, so ResolveCurrent still has a place to
    // fall back to.
    const int row = FRows->RowOf(Task);
    if (row >= 0) {
        FCurrentRow = row;
        EnsureRowVisible(row);
    }
    update();
}

// Any row number is accepted and clamped, so callers can pass row - 1 or a whole page further
// without checking. An empty table returns first, because std::clamp needs a valid range.
void TGtTaskTable::MakeCurrent(int Row, bool Notify) {
    const int count = FRows->RowCount();
    if (count == 0)
        return;
    Row = std::clamp(Row, 0, count - 1);
    TGtTask* task = FRows->RowTask(Row);
    if (!task)
        return;
    if (IsEditing())
        CommitEdit();
    // Tasks are compared, not row numbers: the same task at a new row is no change of selection.
    const bool changed = task != FCurrent;
    FCurrent = task;
    FCurrentRow = Row;
    // Told before the rows scroll: the chart then paints the new selection and the new rows
    // in one picture instead of two.
    if (changed && Notify)
        emit currentTaskChanged(task);
    EnsureRowVisible(Row);
    update();
}

void TGtTaskTable::SetCurrentColumn(int Column) {
    Column = std::clamp(Column, 0, GtTableColumnCount - 1);
    // Hidden columns are stepped over in the direction of travel.
    const int step = Column >= FPainter.CurrentColumn ? 1 : -1;
    // If no column is shown in that direction, the current one stays. With the first seven columns
    // shown, Right from Predecessors runs through the hidden ones to the end and changes nothing.
    for (int c = Column; c >= 0 && c < GtTableColumnCount; c += step)
        if (FPainter.Columns.Shown[static_cast<size_t>(c)]) {
            FPainter.CurrentColumn = c;
            break;
        }
    // Keep the current cell in view sideways.
    const int left = FPainter.ColumnLeft(static_cast<TGtTableColumn>(FPainter.CurrentColumn)) + FPainter.HorizontalOffset;
    const int right = left + FPainter.Columns.Width[static_cast<size_t>(FPainter.CurrentColumn)];
    // Scrolls no further than needed. A column from 340 to 456 in a table 400 wide at offset 0
    // moves the bar to 56. For a column wider than the table the minimum keeps its left edge in
    // view.
    if (left < FHBar->value())
        FHBar->setValue(left);
    else if (right > FHBar->value() + width())
        FHBar->setValue(std::min(left, right - width()));
    update();
}

int TGtTaskTable::ViewBottom() const { return height() - FBottomMargin; }

// Counts whole rows: at height 400 with a margin of 20, a header of 34 and rows of 25, 346 / 25
// gives 13. At least 1 is returned, so the page keys still move in a tiny window.
int TGtTaskTable::RowsPerPage() const {
    const int h = FRows->RowHeight();
    return h > 0 ? std::max(1, (ViewBottom() - FRows->HeaderHeight()) / h) : 1;
}

void TGtTaskTable::EnsureRowVisible(int Row) {
    const int h = FRows->RowHeight();
    // Before the window is shown its size says nothing about what will be in view.
    if (Row < 0 || h <= 0 || !isVisible())
        return;
    const int top = FRows->HeaderHeight();
    // At least one row high, so a window shorter than its header still gives a usable offset.
    const int viewHeight = std::max(h, ViewBottom() - top);
    // Widened before multiplying, since the row number times the height could exceed an int. Row
    // 20 at height 25 ends at 525; in a view of 346 pixels the offset becomes 179.
    const long long rowTop = static_cast<long long>(Row) * h;
    const int off = FRows->VerticalOffset();
    if (rowTop < off)
        FRows->SetVerticalOffset(static_cast<int>(rowTop));
    else if (rowTop + h > off + viewHeight)
        FRows->SetVerticalOffset(static_cast<int>(rowTop + h - viewHeight));
    update();
}

// A task without a row gives a null rectangle, which ShowError takes to mean the whole table.
QRect TGtTaskTable::RowRect(const TGtTask* Task) {
    const int row = FRows->RowOf(Task);
    if (row < 0)
        return {};
    return {0, TGtTablePainter::RowTop(*FRows, row), width(), FRows->RowHeight()};
}

QRect TGtTaskTable::CellRect(const TGtTask* Task, TGtTableColumn Column) {
    const int row = FRows->RowOf(Task);
    return row < 0 ? QRect() : FPainter.CellRect(*FRows, row, Column);
}

// --- editing -----------------------------------------------------------------------------------

bool TGtTaskTable::IsEditing() const { return FCellEditor->isVisible(); }

// Without Text the cell's present text is offered, selected so that typing replaces it. With Text,
// the first typed character, that text replaces the old one and stays unselected so that typing
// continues after it.
bool TGtTaskTable::StartEdit(const QString* Text) {
    TGtTask* task = CurrentTask();
    const auto column = static_cast<TGtTableColumn>(FPainter.CurrentColumn);
    if (!task || !FModel)
        return false;
    if (!TGtTableEditor::IsEditable(*task, column)) {
        ShowError(QString::fromUtf8(TGtTableEditor::NotEditableText(*task, column)), CellRect(task, column));
        return false;
    }
    FEditTask = task;
    FEditColumn = column;
    FLastError.clear();
    // Scrolling comes before PlaceEditor, which computes the editor's position from the current
    // offset.
    EnsureRowVisible(FRows->RowOf(task));
    FCellEditor->setFont(FPainter.Font);
    if (Text) {
        FCellEditor->setText(*Text);
        FCellEditor->deselect();
    } else {
        std::string s = GtTableCellText(*FModel, *task, column);
        // Hours are typed as a number; the percent sign is optional.
        FCellEditor->setText(ToQString(s));
        FCellEditor->selectAll();
    }
    PlaceEditor();
    // From here on IsEditing is true, as it goes by the editor's visibility.
    FCellEditor->show();
    FCellEditor->setFocus();
    return true;
}

// Has to run after whatever moves the cell: scrolling, resizing or a new column width. Without a
// task being edited it does nothing.
void TGtTaskTable::PlaceEditor() {
    if (!FEditTask || !FCellEditor)
        return;
    QRect cell = CellRect(FEditTask, FEditColumn);
    if (FEditColumn == tlName) // the name is edited right of the tree handle
        cell.setLeft(TGtTablePainter::HandleIn(cell, TGtTablePainter::DepthOf(*FEditTask)).right() + 1);
    FCellEditor->setGeometry(cell.adjusted(1, 1, -1, -1));
}

// True means the caller may go on: the text was stored, nothing was being edited, or the edited
// task no longer exists. False leaves the editor open with the refused text and the reason shown.
bool TGtTaskTable::CommitEdit() {
    if (!IsEditing() || FCommitting)
        return true;
    FCommitting = true;
    // Clears the flag on every way out, exceptions included. While it is set, a focus change
    // caused by hiding the editor or showing an error cannot start a second commit.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FCommitting};
    TGtTask* task = FEditTask;
    if (!FModel || !FModel->ContainsTask(task)) {
        CancelEdit();
        return true;
    }
    std::string error;
    // Kept in a variable because the string view below points into its bytes.
    const QByteArray text = FCellEditor->text().toUtf8();
    bool ok = false;
    // An exception from the model is handled like a refused value, so it does not escape into Qt's
    // event handling.
    try {
        ok = FEditor.SetCellText(task, FEditColumn, std::string_view(text.constData(), static_cast<size_t>(text.size())), error);
    } catch (const std::exception& E) {
        error = E.what();
        ok = false;
    }
    if (!ok) {
        ShowError(ToQString(error), CellRect(task, FEditColumn));
        FCellEditor->setFocus();
        return false;
    }
    FLastError.clear();
    FCellEditor->hide();
    FEditTask = nullptr;
    setFocus();
    update();
    return true;
}

void TGtTaskTable::CancelEdit() {
    if (!FCellEditor)
        return;
    // Read before hiding, because a hidden widget loses the focus. The table takes the focus back
    // only if the editor had it.
    const bool had = FCellEditor->hasFocus();
    FCellEditor->hide();
    FEditTask = nullptr;
    QToolTip::hideText();
    if (had)
        setFocus();
    update();
}

void TGtTaskTable::ShowError(const QString& Message, const QRect& At) {
    FLastError = Message;
    const QPoint where = mapToGlobal(At.isNull() ? QPoint(0, 0) : At.bottomLeft());
    // The tooltip goes away when the mouse leaves the given rectangle, or after 6 seconds.
    QToolTip::showText(where, Message, this, At.isNull() ? rect() : At, 6000);
    emit errorShown(Message);
}

bool TGtTaskTable::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FCellEditor.get()) {
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                CommitEdit();
                return true;
            case Qt::Key_Escape:
                CancelEdit();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                // The row changes only when the text was accepted; otherwise the editor stays on
                // its cell. MakeCurrent clamps at the first and last row.
                if (CommitEdit())
                    MakeCurrent(FCurrentRow + (key->key() == Qt::Key_Up ? -1 : 1), true);
                return true;
            default:
                break;
            }
        } else if (Event->type() == QEvent::ShortcutOverride) {
            // Keys the editor needs beat the window's shortcuts while a cell is edited.
            Event->accept();
            // Returning false lets the line edit receive the event as well; accepting it is what
            // holds back the shortcut.
            return false;
        } else if (Event->type() == QEvent::FocusOut) {
            // A popup such as the editor's context menu takes the focus for a moment, and that
            // must not end the edit. CommitEdit stands last in the condition, so it runs only when
            // the other tests pass.
            auto* focus = static_cast<QFocusEvent*>(Event);
            // Leaving the cell keeps the text when it is good and drops it when it is not.
            if (focus->reason() != Qt::PopupFocusReason && IsEditing() && !FCommitting && !CommitEdit())
                CancelEdit();
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// --- commands ----------------------------------------------------------------------------------

void TGtTaskTable::InsertTask() {
    if (!FModel)
        return;
    // Text that cannot be stored stops the command, leaving the user in the cell to correct it.
    if (IsEditing() && !CommitEdit())
        return;
    TGtTask* created = nullptr;
    try {
        created = FEditor.InsertAfter(CurrentTask());
    } catch (const std::exception& E) {
        ShowError(ToQString(E.what()), {});
        return;
    }
    if (!created)
        return;
    const int row = FRows->RowOf(created);
    if (row >= 0)
        MakeCurrent(row, true);
    // StartEdit works on the current cell, so row and column are set before it.
    SetCurrentColumn(tlName);
    StartEdit();
}

void TGtTaskTable::DeleteTask() {
    TGtTask* task = CurrentTask();
    if (!task)
        return;
    // The edit is dropped, not committed.
    CancelEdit();
    const int row = FCurrentRow;
    FEditor.Delete(task);
    // Notifications during the deletion may have moved the selection, so the saved row is put back
    // before resolving. After deleting row 3 the task that moved up to row 3 becomes current, or
    // the last row if there is none.
    FCurrent = nullptr;
    FCurrentRow = row;
    ResolveCurrent();
    update();
}

void TGtTaskTable::IndentTask() {
    TGtTask* task = CurrentTask();
    if (!task || (IsEditing() && !CommitEdit()))
        return;
    std::string error;
    // On success SetCurrentTask returns at once if the task is still current; it matters when the
    // move shifted the selection elsewhere.
    if (!FEditor.Indent(task, error))
        ShowError(ToQString(error), RowRect(task));
    else
        SetCurrentTask(task);
}

void TGtTaskTable::OutdentTask() {
    TGtTask* task = CurrentTask();
    if (!task || (IsEditing() && !CommitEdit()))
        return;
    std::string error;
    if (!FEditor.Outdent(task, error))
        ShowError(ToQString(error), RowRect(task));
    else
        SetCurrentTask(task);
}

// --- columns -----------------------------------------------------------------------------------

void TGtTaskTable::SetColumnWidth(TGtTableColumn Column, int Width) {
    // The scroll range depends on the total width and the editor on its column, so both are
    // updated after the change.
    FPainter.Columns.Width[Column] = std::clamp(Width, MinColumnWidth, 2000);
    LayoutBars();
    PlaceEditor();
    update();
}

void TGtTaskTable::SetColumnShown(TGtTableColumn Column, bool Shown) {
    // The name always shows: a table without it says nothing.
    if (Column == tlName)
        Shown = true;
    // Set before SetCurrentColumn, which skips hidden columns. Since the name is shown in any
    // case, that call finds a column to land on.
    FPainter.Columns.Shown[Column] = Shown;
    if (!Shown && FPainter.CurrentColumn == Column)
        SetCurrentColumn(tlName);
    LayoutBars();
    update();
}

// Both lists are stored by column position, so reordering TGtTableColumn would assign saved values
// to the wrong columns. New columns at the end do no harm, as loading checks the list lengths.
void TGtTaskTable::SaveSettings(QSettings& Settings) const {
    QList<QVariant> widths, shown;
    for (int c = 0; c < GtTableColumnCount; ++c) {
        widths.append(FPainter.Columns.Width[static_cast<size_t>(c)]);
        shown.append(FPainter.Columns.Shown[static_cast<size_t>(c)]);
    }
    Settings.setValue(QStringLiteral("TaskTable/ColumnWidths"), widths);
    Settings.setValue(QStringLiteral("TaskTable/ColumnsShown"), shown);
}

void TGtTaskTable::LoadSettings(const QSettings& Settings) {
    // Values a damaged or older settings file holds are taken only where they make sense.
    const QList<QVariant> widths = Settings.value(QStringLiteral("TaskTable/ColumnWidths")).toList();
    const QList<QVariant> shown = Settings.value(QStringLiteral("TaskTable/ColumnsShown")).toList();
    for (int c = 0; c < GtTableColumnCount; ++c) {
        const auto column = static_cast<TGtTableColumn>(c);
        if (c < widths.size()) {
            bool ok = false;
            // Text that is no number clears ok and the column keeps its present width. Accepted
            // values still go through the setters, which clamp the width and keep the name shown.
            const int w = widths[c].toInt(&ok);
            if (ok && w > 0)
                SetColumnWidth(column, w);
        }
        if (c < shown.size())
            SetColumnShown(column, shown[c].toBool());
    }
}

void TGtTaskTable::ShowColumnMenu(const QPoint& At) {
    QMenu menu(this);
    for (int c = 0; c < GtTableColumnCount; ++c) {
        const auto column = static_cast<TGtTableColumn>(c);
        QAction* a = menu.addAction(QString::fromLatin1(GtTableHeaderText(column)));
        a->setCheckable(true);
        a->setChecked(FPainter.Columns.Shown[column]);
        a->setEnabled(column != tlName);
        // Connected after setChecked, so that setting the initial tick does not count as a user's
        // choice. exec blocks until the menu closes, which allows the menu to live on the stack.
        connect(a, &QAction::toggled, this, [this, column](bool On) { SetColumnShown(column, On); });
    }
    menu.exec(mapToGlobal(At));
}

void TGtTaskTable::LayoutBars() {
    const int h = FHBar->sizeHint().height();
    // The bar lies at the top of the margin and is no taller than it, even when the margin is
    // larger than the bar needs.
    FHBar->setGeometry(0, height() - FBottomMargin, width(), std::min(h, FBottomMargin));
    FHBar->setVisible(FBottomMargin > 0);
    const int total = FPainter.Columns.TotalWidth();
    // With 692 pixels of columns in a table 500 wide the range is 0 to 192. When the range shrinks
    // below the present value, Qt lowers the value and valueChanged carries the new offset to the
    // painter.
    FHBar->setRange(0, std::max(0, total - width()));
    FHBar->setPageStep(std::max(1, width()));
    FHBar->setSingleStep(20);
}

// --- events ------------------------------------------------------------------------------------

bool TGtTaskTable::event(QEvent* Event) {
    // The table's own keys beat the window's shortcuts while it has the focus.
    if (Event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // The keypad flag is removed so that keys on the numeric pad count like the others.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const int k = key->key();
        const bool own = (mods == Qt::NoModifier &&
                          (k == Qt::Key_Insert || k == Qt::Key_Delete || k == Qt::Key_F2 || k == Qt::Key_Escape ||
                           k == Qt::Key_Home || k == Qt::Key_End)) ||
                         (mods == (Qt::AltModifier | Qt::ShiftModifier) && (k == Qt::Key_Left || k == Qt::Key_Right));
        // An accepted override makes Qt deliver the key as an ordinary key press, which
        // keyPressEvent then handles.
        if (own) {
            Event->accept();
            return true;
        }
    }
    return QWidget::event(Event);
}

void TGtTaskTable::paintEvent(QPaintEvent* Event) {
    QPainter p(this);
    // During an edit the line edit holds the focus, yet the table should still look active.
    FPainter.Focused = hasFocus() || IsEditing();
    // Checked here without ResolveCurrent, because painting must not change the selection or emit
    // signals.
    FPainter.Current = FCurrent && FModel && FModel->ContainsTask(FCurrent) ? FCurrent : nullptr;
    const QRect area = Event->rect().intersected(QRect(0, 0, width(), ViewBottom()));
    // Right of the last column and below the rows: the plain background.
    p.fillRect(Event->rect(), FPainter.Background);
    if (FModel)
        FPainter.Paint(p, area, *FRows, *FModel);
}

void TGtTaskTable::resizeEvent(QResizeEvent*) {
    LayoutBars();
    PlaceEditor();
}

void TGtTaskTable::mousePressEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    // Taking the focus from an open editor triggers the filter's focus handling, so the text is
    // stored or dropped before the click is evaluated.
    setFocus(Qt::MouseFocusReason);
    if (pos.y() < FRows->HeaderHeight()) {
        if (Event->button() == Qt::RightButton) {
            ShowColumnMenu(pos);
            return;
        }
        const int border = FPainter.ResizeBorderAt(pos.x());
        if (Event->button() == Qt::LeftButton && border >= 0) {
            FResizing = border;
            FResizeStartX = pos.x();
            FResizeStartWidth = FPainter.Columns.Width[static_cast<size_t>(border)];
        }
        return;
    }
    const int row = TGtTablePainter::RowAt(*FRows, pos.y());
    if (row < 0 || pos.y() >= ViewBottom())
        return;
    if (IsEditing() && !CommitEdit())
        return;
    TGtTask* task = FRows->RowTask(row);
    // The handle accepts clicks up to 2 pixels outside its drawn square, with the same margin in
    // mouseDoubleClickEvent. Children lie below their parent, so the row number still fits after
    // the toggle.
    if (task && task->HasChildren() &&
        FPainter.HandleRect(*FRows, row, TGtTablePainter::DepthOf(*task)).adjusted(-2, -2, 2, 2).contains(pos)) {
        // Expanding and collapsing is view state: no step.
        task->SetExpanded(!task->Expanded());
        MakeCurrent(row, true);
        return;
    }
    // Right of the last column there is none: the row becomes current and the column stays.
    const int column = FPainter.ColumnAt(pos.x());
    if (column >= 0)
        SetCurrentColumn(column);
    MakeCurrent(row, true);
}

void TGtTaskTable::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    if (FResizing >= 0) {
        // Computed from where the drag began, not from the last move, so clamping at the minimum
        // leaves no drift. Started at x 224 with width 180, a pointer at 254 gives 210.
        SetColumnWidth(static_cast<TGtTableColumn>(FResizing), FResizeStartWidth + pos.x() - FResizeStartX);
        return;
    }
    const bool onBorder = pos.y() < FRows->HeaderHeight() && FPainter.ResizeBorderAt(pos.x()) >= 0;
    setCursor(onBorder ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TGtTaskTable::mouseReleaseEvent(QMouseEvent*) { FResizing = -1; }

void TGtTaskTable::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    const int row = TGtTablePainter::RowAt(*FRows, pos.y());
    if (row < 0 || Event->button() != Qt::LeftButton)
        return;
    TGtTask* task = FRows->RowTask(row);
    // The first press already toggled the handle, so the double click must neither toggle it again
    // nor open the editor.
    if (task && task->HasChildren() &&
        FPainter.HandleRect(*FRows, row, TGtTablePainter::DepthOf(*task)).adjusted(-2, -2, 2, 2).contains(pos))
        return;
    // The press before the double click has already made this cell current.
    StartEdit();
}

void TGtTaskTable::keyPressEvent(QKeyEvent* Event) {
    const auto mods = Event->modifiers() & ~Qt::KeypadModifier;
    const int key = Event->key();
    // Resolved before the key is handled, so the steps below start from a row that exists, or from
    // -1.
    const int row = CurrentRow();
    if (mods == (Qt::AltModifier | Qt::ShiftModifier) && (key == Qt::Key_Right || key == Qt::Key_Left)) {
        key == Qt::Key_Right ? IndentTask() : OutdentTask();
        return;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_F) {
        emit filterRequested();
        return;
    }
    if (mods == Qt::ControlModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        if (TGtTask* t = CurrentTask(); t && t->HasChildren())
            t->SetExpanded(key == Qt::Key_Right);
        return;
    }
    // Shift is let through so that capital letters can start an edit; the navigation keys then act
    // the same with or without it.
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        switch (key) {
        case Qt::Key_Up:
            MakeCurrent(row - 1, true);
            return;
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            MakeCurrent(row + 1, true);
            return;
        case Qt::Key_PageUp:
            MakeCurrent(row - RowsPerPage(), true);
            return;
        case Qt::Key_PageDown:
            MakeCurrent(row + RowsPerPage(), true);
            return;
        case Qt::Key_Home:
            MakeCurrent(0, true);
            return;
        case Qt::Key_End:
            MakeCurrent(FRows->RowCount() - 1, true);
            return;
        case Qt::Key_Left:
            SetCurrentColumn(FPainter.CurrentColumn - 1);
            return;
        case Qt::Key_Right:
            SetCurrentColumn(FPainter.CurrentColumn + 1);
            return;
        case Qt::Key_F2:
            StartEdit();
            return;
        case Qt::Key_Insert:
            InsertTask();
            return;
        case Qt::Key_Delete:
            DeleteTask();
            return;
        case Qt::Key_Escape:
            emit filterCleared();
            return;
        default:
            break;
        }
        const QString text = Event->text();
        // A printable character opens the editor with itself as the new text; anything else goes
        // on to the base class.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            StartEdit(&text);
            return;
        }
    }
    QWidget::keyPressEvent(Event);
}

void TGtTaskTable::wheelEvent(QWheelEvent* Event) {
    // One notch of a usual wheel is 120. Positive steps turn away from the user and scroll towards
    // the first row, hence the subtractions below.
    const int steps = Event->angleDelta().y() / 120;
    if (Event->modifiers().testFlag(Qt::ShiftModifier)) {
        FHBar->setValue(FHBar->value() - steps * FHBar->singleStep() * WheelRows);
    } else if (steps != 0) {
        // One notch moves three rows, 75 pixels at a row height of 25. The row source clamps the
        // result, so no limits are checked here.
        FRows->SetVerticalOffset(FRows->VerticalOffset() - steps * WheelRows * FRows->RowHeight());
        PlaceEditor();
        update();
    }
    Event->accept();
}

// The strength of the highlight depends on the focus, which paintEvent reads, so gaining or losing
// it needs a repaint.
void TGtTaskTable::focusInEvent(QFocusEvent* Event) {
    QWidget::focusInEvent(Event);
    update();
}

void TGtTaskTable::focusOutEvent(QFocusEvent* Event) {
    QWidget::focusOutEvent(Event);
    update();
}
