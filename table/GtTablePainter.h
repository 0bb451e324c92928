#pragma once
// The task table's painting on Qt Gui alone: the header and the rows in view, for the table
// widget and for images the command line renders. Also the table's geometry (where a column,
// a row, a tree handle lies), so that painting and hit testing share one computation.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <array>
#include <unordered_map>

#include "table/GtTableRows.h"
#include "table/GtTableText.h"

class QPainter;
class TGtCustomModel;

struct TGtTableColumns {
    std::array<int, GtTableColumnCount> Width{};
    std::array<bool, GtTableColumnCount> Shown{};
    TGtTableColumns();
    int TotalWidth() const;
};

class TGtTablePainter {
public:
    TGtTablePainter();

    TGtTableColumns Columns;
    int HorizontalOffset = 0; // pixels the columns are scrolled left by
    QFont Font;
    QColor HeaderBackground{236, 233, 216};
    QColor Background{Qt::white};
    QColor GridLine{218, 218, 218};
    QColor Text{Qt::black};
    QColor Highlight{51, 153, 255};
    QColor HighlightText{Qt::white};
    // The current row's task and column; Focused draws the highlight strong.
    const TGtTask* Current = nullptr;
    int CurrentColumn = tlName;
    bool Focused = false;
    // Set while the header is drawn as filtered.
    bool Filtered = false;

    // Draws the header and every row meeting Area (the table's own coordinates, origin at the
    // top left of the table) from the rows and the model.
    void Paint(QPainter& P, const QRect& Area, IGtTableRows& Rows, const TGtCustomModel& Model) const;

    // --- geometry ---
    // Left edge of a column, or -1 when it is hidden (a shown column scrolled left can lie at
    // -1 too: ask Columns.Shown).
    int ColumnLeft(TGtTableColumn Column) const;
    // Every column's left edge at once, -1 for a hidden one.
    std::array<int, GtTableColumnCount> ColumnLefts() const;
    // The shown column under x, or -1.
    int ColumnAt(int X) const;
    // The column border near x (within a few pixels) whose column a drag resizes, or -1.
    int ResizeBorderAt(int X) const;
    static int RowTop(const IGtTableRows& Rows, int Row);
    // The row under y below the header, or -1.
    static int RowAt(IGtTableRows& Rows, int Y);
    // Null for a hidden column.
    QRect CellRect(const IGtTableRows& Rows, int Row, TGtTableColumn Column) const;
    // The tree handle of a parent's name cell; depth counts the ancestors.
    QRect HandleRect(const IGtTableRows& Rows, int Row, int Depth) const;
    // The same in a name cell already at hand.
    static QRect HandleIn(const QRect& Cell, int Depth);
    static int DepthOf(const TGtTask& Task);

    static constexpr int IndentWidth = 14;
    static constexpr int CellPadding = 4;
    static constexpr int HandleSize = 9;

private:
    // The text shaped for drawing, shortened with an ellipsis to Room pixels when wider.
    const QStaticText& Prepared(const QString& Text, bool Bold, int Room) const;
    mutable std::unordered_map<QString, QStaticText> FPrepared;
    mutable QFont FPreparedFont;
    mutable QFont FBold;
};
