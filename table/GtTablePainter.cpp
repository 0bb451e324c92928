/*
 * Draws the task table and maps between pixels and its rows and columns. Horizontal positions come
 * from walking the shown columns from minus HorizontalOffset; vertical ones come from the row
 * source's header height, row height and offset. Painting and hit testing use the same arithmetic,
 * so a change to one side must be made to the other. Paint draws the rows in view first, then the
 * column rules, then the header, and keeps shaped texts between paints until the font changes or
 * they grow too many.
 */
#include "table/GtTablePainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStaticText>
#include <algorithm>
#include <array>

#include "chart/GtCanvas.h"
#include "model/GtModels.h"

namespace {

bool RightAligned(TGtTableColumn C) { return C == tlID || C == tlHours || C == tlComplete; }

constexpr int ResizeGrip = 3;

} // namespace

// The columns shown at first are the leading values of the enum, so the enum's order decides which
// they are.
TGtTableColumns::TGtTableColumns() {
    for (int c = 0; c < GtTableColumnCount; ++c) {
        Width[static_cast<size_t>(c)] = GtTableDefaultWidth(static_cast<TGtTableColumn>(c));
        Shown[static_cast<size_t>(c)] = c < GtTableDefaultColumnCount;
    }
}

int TGtTableColumns::TotalWidth() const {
    int w = 0;
    for (int c = 0; c < GtTableColumnCount; ++c)
        if (Shown[static_cast<size_t>(c)])
            w += Width[static_cast<size_t>(c)];
    return w;
}

TGtTablePainter::TGtTablePainter() { Font.setPixelSize(12); }

int TGtTablePainter::ColumnLeft(TGtTableColumn Column) const { return ColumnLefts()[Column]; }

// A hidden column gets -1, but a shown one can also lie at -1 when scrolled, so callers must test
// Shown and not the value. With widths 40, hidden and 200 and an offset of 10, the result is -10,
// -1 and 30.
std::array<int, GtTableColumnCount> TGtTablePainter::ColumnLefts() const {
    std::array<int, GtTableColumnCount> lefts{};
    for (int c = 0, x = -HorizontalOffset; c < GtTableColumnCount; ++c) {
        const auto i = static_cast<size_t>(c);
        lefts[i] = Columns.Shown[i] ? x : -1;
        if (Columns.Shown[i])
            x += Columns.Width[i];
    }
    return lefts;
}

// Returns the column's enum value, not its position among the shown ones, or -1 outside them. The
// right edge is exclusive, so a pixel on a border belongs to the next column.
int TGtTablePainter::ColumnAt(int X) const {
    int x = -HorizontalOffset;
    for (int c = 0; c < GtTableColumnCount; ++c) {
        if (!Columns.Shown[static_cast<size_t>(c)])
            continue;
        const int w = Columns.Width[static_cast<size_t>(c)];
        if (X >= x && X < x + w)
            return c;
        x += w;
    }
    return -1;
}

// Returns the column whose right border lies within the grip on either side, seven pixels in all.
// Where two borders are close the left one wins: with borders at 40 and 44, X 42 resizes the
// column ending at 40.
int TGtTablePainter::ResizeBorderAt(int X) const {
    int x = -HorizontalOffset;
    for (int c = 0; c < GtTableColumnCount; ++c) {
        if (!Columns.Shown[static_cast<size_t>(c)])
            continue;
        x += Columns.Width[static_cast<size_t>(c)];
        if (std::abs(X - x) <= ResizeGrip)
            return c;
    }
    return -1;
}

// With a header of 30, rows of 20 and an offset of 50, row 3 starts at 30 + 60 - 50 = 40. The
// result can lie under the header or above the window.
int TGtTablePainter::RowTop(const IGtTableRows& Rows, int Row) {
    return Rows.HeaderHeight() + Row * Rows.RowHeight() - Rows.VerticalOffset();
}

// The inverse of RowTop: with the same numbers, Y 45 gives (45 - 30 + 50) / 20 = 3. Points in the
// header are refused first, since a scrolled row may lie beneath it, and a height of zero would
// divide by zero.
int TGtTablePainter::RowAt(IGtTableRows& Rows, int Y) {
    const int h = Rows.RowHeight();
    if (Y < Rows.HeaderHeight() || h <= 0)
        return -1;
    const long long row = (static_cast<long long>(Y) - Rows.HeaderHeight() + Rows.VerticalOffset()) / h;
    return row < Rows.RowCount() ? static_cast<int>(row) : -1;
}

// A hidden column gives a null rectangle, which HandleRect relies on to return none of its own.
QRect TGtTablePainter::CellRect(const IGtTableRows& Rows, int Row, TGtTableColumn Column) const {
    if (!Columns.Shown[Column])
        return {};
    return {ColumnLeft(Column), RowTop(Rows, Row), Columns.Width[Column], Rows.RowHeight()};
}

QRect TGtTablePainter::HandleRect(const IGtTableRows& Rows, int Row, int Depth) const {
    const QRect cell = CellRect(Rows, Row, tlName);
    return cell.isNull() ? QRect() : HandleIn(cell, Depth);
}

// Both HandleRect and Paint take the box from here, so the drawn box and the one reported to
// callers coincide.
QRect TGtTablePainter::HandleIn(const QRect& Cell, int Depth) {
    const int x = Cell.left() + CellPadding + Depth * IndentWidth;
    return {x, Cell.top() + (Cell.height() - HandleSize) / 2, HandleSize, HandleSize};
}

int TGtTablePainter::DepthOf(const TGtTask& Task) {
    int depth = 0;
    for (const TGtTask* p = Task.Parent(); p; p = p->Parent())
        ++depth;
    return depth;
}

// The returned reference lasts until the kept texts are cleared, which the next call may do, so it
// must be used before another text is requested.
const QStaticText& TGtTablePainter::Prepared(const QString& Text, bool Bold, int Room) const {
    // Shaping a text costs far more than drawing it: the texts of the rows in view are shaped
    // once and kept, so that a scroll step only draws. Kept texts are dropped once they are many.
    if (FPrepared.size() > 4096)
        FPrepared.clear();
    // Room is part of the key because it decides where the text is cut. The first bar ends the
    // number, so a bar inside the text cannot make two keys collide.
    const QString key = (Bold ? QStringLiteral("b") : QStringLiteral("p")) + QString::number(Room) + QLatin1Char('|') + Text;
    auto found = FPrepared.find(key);
    if (found != FPrepared.end())
        return found->second;
    const QFont& font = Bold ? FBold : Font;
    const QFontMetrics metrics(font);
    const QString shown = metrics.horizontalAdvance(Text) <= Room ? Text : metrics.elidedText(Text, Qt::ElideRight, std::max(0, Room));
    QStaticText st(shown);
    // Without this, QStaticText would guess the format, and a name that looks like markup would be
    // drawn as rich text.
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), font);
    return FPrepared.emplace(key, std::move(st)).first->second;
}

void TGtTablePainter::Paint(QPainter& P, const QRect& Area, IGtTableRows& Rows, const TGtCustomModel& Model) const {
    // Paired with the restore at the end, which gives the caller back its clip, pen, brush and
    // font. An early return added between them would have to restore too.
    P.save();
    P.setClipRect(Area);
    const int headerHeight = Rows.HeaderHeight();
    const int rowHeight = Rows.RowHeight();
    const int total = Columns.TotalWidth();
    // QRect's bottom is the last row of pixels inside, hence the + 1 to get a height.
    P.fillRect(QRect(Area.left(), headerHeight, Area.width(), std::max(0, Area.bottom() + 1 - headerHeight)), Background);
    // The bold copy is made once per font, not per paint (it is never bold before it is made).
    if (FPreparedFont != Font || !FBold.bold()) {
        // The keys do not hold the font, so texts shaped in the old one would otherwise still be
        // found.
        FPrepared.clear();
        FPreparedFont = Font;
        FBold = Font;
        FBold.setBold(true);
    }
    // The columns' left edges, once a paint rather than once a cell.
    const std::array<int, GtTableColumnCount> lefts = ColumnLefts();
    const QFontMetrics plainMetrics(Font);
    P.setFont(Font);
    // Tracks which font the painter holds, so that it is set only when a cell needs the other one.
    bool boldSet = false;
    const int count = Rows.RowCount();
    if (rowHeight > 0 && count > 0) {
        const int top = std::max(Area.top(), headerHeight);
        const long long off = Rows.VerticalOffset();
        // Rows in view are computed, not searched for. With a header of 30, rows of 20, an offset
        // of 50 and an area from 0 to 229, lo is 50 / 20 = 2 and hi is 249 / 20 = 12.
        const long long lo = (top - headerHeight + off) / rowHeight;
        const long long hi = (static_cast<long long>(Area.bottom()) - headerHeight + off) / rowHeight;
        // The clamps keep the loop within the rows and let it be empty: scrolled past the end,
        // first becomes count and last count - 1.
        const int first = static_cast<int>(std::clamp<long long>(lo, 0, count));
        const int last = static_cast<int>(std::clamp<long long>(hi, -1, count - 1));
        for (int r = first; r <= last; ++r) {
            const TGtTask* task = Rows.RowTask(r);
            if (!task)
                continue;
            const int y = RowTop(Rows, r);
            const bool current = task == Current;
            if (current)
                P.fillRect(QRect(-HorizontalOffset, y, total, rowHeight), Focused ? Highlight : QColor(205, 220, 240));
            const QColor ink = current && Focused ? HighlightText : Text;
            for (int c = 0; c < GtTableColumnCount; ++c) {
                const auto column = static_cast<TGtTableColumn>(c);
                if (!Columns.Shown[column])
                    continue;
                const QRect cell(lefts[column], y, Columns.Width[column], rowHeight);
                if (cell.right() < Area.left() || cell.left() > Area.right())
                    continue;
                QRect text = cell.adjusted(CellPadding, 0, -CellPadding, 0);
                const bool parent = task->HasChildren();
                const bool boldCell = column == tlName && parent;
                if (boldCell != boldSet) {
                    P.setFont(boldCell ? FBold : Font);
                    boldSet = boldCell;
                }
                if (column == tlName) {
                    const int depth = DepthOf(*task);
                    // The box is worked out for tasks without children too, so that names at the
                    // same depth line up whether or not a box is drawn.
                    const QRect handle = HandleIn(cell, depth);
                    if (parent) {
                        P.setPen(ink);
                        P.setBrush(Qt::NoBrush);
                        // A one-pixel outline covers one pixel more than the rectangle's width and
                        // height, so it is shrunk to stay within the box.
                        P.drawRect(handle.adjusted(0, 0, -1, -1));
                        const int midY = handle.top() + handle.height() / 2;
                        const int midX = handle.left() + handle.width() / 2;
                        P.drawLine(handle.left() + 2, midY, handle.right() - 2, midY);
                        // The upright stroke turns the minus of an expanded parent into the plus
                        // of a collapsed one.
                        if (!task->Expanded())
                            P.drawLine(midX, handle.top() + 2, midX, handle.bottom() - 2);
                    }
                    text.setLeft(handle.right() + 1 + CellPadding);
                    if (task->Milestone()) {
                        const int s = HandleSize / 2 + 1;
                        const QPoint c0(text.left() + s, cell.top() + cell.height() / 2);
                        const QPolygon diamond({QPoint(c0.x(), c0.y() - s), QPoint(c0.x() + s, c0.y()),
                                                QPoint(c0.x(), c0.y() + s), QPoint(c0.x() - s, c0.y())});
                        P.setPen(Qt::NoPen);
                        P.setBrush(ink);
                        P.drawPolygon(diamond);
                        // The name moves right past the diamond, which also narrows the room it is
                        // cut to below.
                        text.setLeft(text.left() + 2 * s + CellPadding);
                    }
                }
                P.setPen(ink);
                const QStaticText& st = Prepared(ToQString(GtTableCellText(Model, *task, column)), boldCell, text.width());
                const QSizeF size = st.size();
                // QRect's right is the last pixel inside, hence the + 1; adding 0.5 rounds the
                // fractional text width to whole pixels.
                const int x = RightAligned(column) ? text.right() + 1 - static_cast<int>(size.width() + 0.5) : text.left();
                P.drawStaticText(QPointF(x, cell.top() + (cell.height() - size.height()) / 2), st);
            }
            P.setPen(GridLine);
            P.drawLine(-HorizontalOffset, y + rowHeight - 1, -HorizontalOffset + total - 1, y + rowHeight - 1);
        }
    }
    // Column rules over the rows, then the header on top of a row scrolled half under it.
    P.setPen(GridLine);
    for (int c = 0; c < GtTableColumnCount; ++c) {
        const auto column = static_cast<TGtTableColumn>(c);
        if (!Columns.Shown[column])
            continue;
        const int right = lefts[column] + Columns.Width[column] - 1;
        P.drawLine(right, headerHeight, right, Area.bottom());
    }
    const QRect header(Area.left(), 0, Area.width(), headerHeight);
    if (header.intersects(Area) && headerHeight > 0) {
        P.fillRect(header, HeaderBackground);
        // The last row drawn may have left the bold font set, while the titles are measured with
        // the plain one.
        P.setFont(Font);
        for (int c = 0; c < GtTableColumnCount; ++c) {
            const auto column = static_cast<TGtTableColumn>(c);
            if (!Columns.Shown[column])
                continue;
            const QRect cell(lefts[column], 0, Columns.Width[column], headerHeight);
            P.setPen(Text);
            QString title = QString::fromLatin1(GtTableHeaderText(column));
            if (column == tlName && Filtered)
                title += QStringLiteral(" (filtered)");
            P.drawText(cell.adjusted(CellPadding, 0, -CellPadding, 0), static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
                       plainMetrics.elidedText(title, Qt::ElideRight, std::max(0, cell.width() - 2 * CellPadding)));
            P.setPen(QColor(160, 160, 160));
            P.drawLine(cell.right(), 2, cell.right(), headerHeight - 3);
        }
        P.setPen(QColor(128, 128, 128));
        P.drawLine(Area.left(), headerHeight - 1, Area.right(), headerHeight - 1);
    }
    P.restore();
}
