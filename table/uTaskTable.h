#pragma once
// The task table beside the chart: a view of its own over the shared rows (only the rows in
// view are ever asked for), with in-place editing, keyboard commands and resizable columns.
#include <QString>
#include <QWidget>
#include <memory>

#include "table/GtTableEdit.h"
#include "table/GtTablePainter.h"
#include "table/GtTableRows.h"

class QLineEdit;
class QScrollBar;
class QSettings;

class TGtTaskTable : public QWidget {
    Q_OBJECT
public:
    explicit TGtTaskTable(QWidget* Parent = nullptr);
    ~TGtTaskTable() override;

    void SetModel(TGtCustomModel* Model);
    TGtCustomModel* Model() const { return FModel; }
    void SetRows(IGtTableRows* Rows);
    IGtTableRows* Rows() const { return FRows; }
    TGtTableEditor& Editor() { return FEditor; }
    TGtTablePainter& Painter() { return FPainter; }
    // Height kept free under the rows, as the chart keeps it for its time scroll bar, so that
    // both sides show the same rows.
    void SetBottomMargin(int Pixels);

    // --- the current row (the chart's selection) and column ---
    TGtTask* CurrentTask();
    // Makes the task's row current and scrolls it into view; no signal.
    void SetCurrentTask(TGtTask* Task);
    int CurrentColumn() const { return FPainter.CurrentColumn; }
    void SetCurrentColumn(int Column);
    void EnsureRowVisible(int Row);
    // The rectangle of a task's row, empty when it has none.
    QRect RowRect(const TGtTask* Task);
    QRect CellRect(const TGtTask* Task, TGtTableColumn Column);

    // --- editing ---
    // Starts editing the current cell, with Text in place of the cell's text when given.
    bool StartEdit(const QString* Text = nullptr);
    // False when the text was refused: the editor stays open and the message is shown.
    bool CommitEdit();
    void CancelEdit();
    bool IsEditing() const;
    QLineEdit* CellEditor() const { return FCellEditor.get(); }
    QString LastError() const { return FLastError; }

    // --- commands (also bound to keys) ---
    void InsertTask();
    void DeleteTask();
    void IndentTask();
    void OutdentTask();

    // --- columns ---
    void SetColumnWidth(TGtTableColumn Column, int Width);
    void SetColumnShown(TGtTableColumn Column, bool Shown);
    void SaveSettings(QSettings& Settings) const;
    void LoadSettings(const QSettings& Settings);

signals:
    // The user made another row current (the window selects its task in the chart).
    void currentTaskChanged(TGtTask* Task);
    void errorShown(const QString& Message);
    void filterRequested();
    void filterCleared();

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ModelNotify(TObject* Sender);
    // Brings a current task that left the rows back to a row: the one at its old place.
    void ResolveCurrent();
    void MakeCurrent(int Row, bool Notify);
    int CurrentRow();
    int RowsPerPage() const;
    int ViewBottom() const;
    void ShowError(const QString& Message, const QRect& At);
    void LayoutBars();
    void ShowColumnMenu(const QPoint& At);
    void PlaceEditor();

    TGtCustomModel* FModel = nullptr;
    IGtTableRows* FRows = nullptr;
    TGtTableEditor FEditor;
    TGtTablePainter FPainter;
    TGtTask* FCurrent = nullptr;
    int FCurrentRow = 0; // where the current task last was
    std::unique_ptr<QLineEdit> FCellEditor;
    TGtTask* FEditTask = nullptr;
    TGtTableColumn FEditColumn = tlName;
    QString FLastError;
    std::unique_ptr<QScrollBar> FHBar;
    int FBottomMargin = 0;
    int FResizing = -1; // the column a header drag resizes
    int FResizeStartX = 0;
    int FResizeStartWidth = 0;
    bool FCommitting = false;
    bool FResolvePending = false; // a look at the current row is queued after model changes
};
