/*
 * Paints the frame of a Gantt chart (background, two-row time header, rest-time shading, date
 * lines) and hands out the records kept for visible rows. Paint drives it all: under the lock it
 * refreshes the timeline, takes the geometry once, then draws background, header, today line,
 * tasks, links and project dates, so that later layers cover earlier ones. The header comes from
 * two walks over the time units, a lower row of small units and an upper row of large ones. Row
 * records are made on demand from the rows in FLayout and reused between passes, with FLinkedRows
 * naming those that hold links. A canvas with an allocated handle must be set before Paint, which
 * otherwise draws nothing.
 */
#include "chart/GtPainter.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

#include "chart/GtChartView.h"
#include "rtl/SysUtils.h"

// --- TGtTaskInfo -----------------------------------------------------------------------------

TGtRelationShip* TGtTaskInfo::Relationship(int Index) const {
    // An index outside the list yields null, so callers can probe without checking the count
    // first.
    return Index >= 0 && Index < static_cast<int>(Relationships.size()) ? Relationships[static_cast<size_t>(Index)]
                                                                        : nullptr;
}

TkwPolyLine* TGtTaskInfo::Link(int Index) const {
    return Index >= 0 && Index < LinkCount() ? Links[static_cast<size_t>(Index)].get() : nullptr;
}

// --- TGtPainter: frame -----------------------------------------------------------------------

TGtPainter::TGtPainter(IGtChartView* aGantt) : FGantt(aGantt) {
    if (aGantt)
        FTimeline = aGantt->Timeline();
}

TGtPainter::~TGtPainter() = default;

// Has the signature of TGtPainterClass, so it can be passed around as the factory for this
// painter.
std::unique_ptr<TGtPainter> TGtPainter::CreateInstance(IGtChartView* aGantt) {
    return std::make_unique<TGtPainter>(aGantt);
}

// The timeline pointer must change together with the chart, as it comes from that chart; passing
// null clears both.
void TGtPainter::SetGantt(IGtChartView* aGantt) {
    FGantt = aGantt;
    FTimeline = aGantt ? aGantt->Timeline() : nullptr;
}

// A canvas object alone is not enough: it counts only once its handle is allocated. The Draw and
// Restore helpers below test just the pointer.
bool TGtPainter::HasCanvas() const { return FCanvas != nullptr && FCanvas->HandleAllocated(); }

TGtCustomModel* TGtPainter::Model() const { return FGantt ? FGantt->Model() : nullptr; }

bool TGtPainter::ContainsTask(const TGtTask* aTask) const {
    TGtCustomModel* m = Model();
    return m != nullptr && aTask != nullptr && m->ContainsTask(aTask);
}

bool TGtPainter::IsRectVisible(const TRect& aRect) const {
    // The chart is tested first because ChartRect dereferences it whenever no paint is running.
    return FGantt != nullptr && aRect.Intersects(ChartRect());
}

// During a paint this is the copy taken at its start; at other times the chart is asked afresh.
TRect TGtPainter::ChartRect() const { return FPainting ? FPaintChart : FGantt->GetChartRect(); }

void TGtPainter::GetVisibleTasks(std::vector<TGtTask*>* aList) const {
    if (aList)
        *aList = FVisibleTasks;
}

std::unique_ptr<TGtTaskInfo> TGtPainter::CreateTaskInfo() { return TaskInfoClass()(); }

// A lambda without captures converts to the plain function pointer of TGtTaskInfoClass.
// CreateTaskInfo calls what this returns, so a descendant can change the record type by overriding
// either method.
TGtTaskInfoClass TGtPainter::TaskInfoClass() const {
    return [] { return std::make_unique<TGtTaskInfo>(); };
}

void TGtPainter::DoDrawTask(TGtTask* aTask, std::string& aText, TGtDrawTaskContexts& Contexts) {
    // Text and contexts are passed by reference, so the handler can replace both before the caller
    // goes on with them.
    if (OnDrawTask)
        OnDrawTask(this, aTask, aText, Contexts);
}

TGtTaskInfo* TGtPainter::AddTaskInfo(TGtTask* aTask, int aRow) {
    TGtLockGuard guard(FLock);
    FLayout.AppendSubtree(aTask);
    // The record fetched is that of the last row after the append. RecordAt has just set Row to
    // that row's index, and the caller's number then replaces it.
    TGtTaskInfo* info = RecordAt(RowCount() - 1);
    info->Row = aRow;
    return info;
}

int TGtPainter::TaskInfoCount() {
    TGtLockGuard guard(FLock);
    return RowCount();
}

TGtTaskInfo* TGtPainter::TaskInfos(int aIndex) {
    TGtLockGuard guard(FLock);
    // The lock covers the lookup only. A later fetch may give the same record to another task, so
    // code sharing the painter between threads should hold Lock and Unlock around its use of the
    // result.
    return RecordAt(aIndex);
}

TGtTaskInfo* TGtPainter::TaskInfoOf(const TGtTask* aTask) {
    TGtLockGuard guard(FLock);
    // A task without a row gives -1 from RowOf, which RecordAt turns into null.
    return RecordAt(RowOf(aTask));
}

// Takes no lock itself; the callers here hold it. The record stays owned by FTaskInfos.
TGtTaskInfo* TGtPainter::RecordAt(int aRow) {
    if (aRow < 0 || aRow >= RowCount())
        return nullptr;
    const size_t r = static_cast<size_t>(aRow);
    // Grows to the full row count at once, leaving empty entries: asking for row 5 of 1000 makes
    // 1000 slots but only one record. The list is not shrunk here, so it can be longer than the
    // row count, which is why the range check above uses RowCount.
    if (r >= FTaskInfos.size())
        FTaskInfos.resize(static_cast<size_t>(RowCount()));
    std::unique_ptr<TGtTaskInfo>& info = FTaskInfos[r];
    if (!info)
        info = CreateTaskInfo();
    // A record kept from an earlier pass may have stood for another task.
    if (info->Task != RowTask(aRow)) {
        // Links and relationships belong to the former task, so they go as soon as the record
        // changes hands.
        info->Task = RowTask(aRow);
        info->Links.clear();
        info->Relationships.clear();
    }
    info->Row = aRow;
    return info.get();
}

// The records themselves stay in FTaskInfos for reuse; only links and rows go. ForgetLinks takes
// the same lock again, so the lock has to be re-entrant.
void TGtPainter::ClearTaskInfos() {
    TGtLockGuard guard(FLock);
    ForgetLinks();
    FLayout.Clear();
}

void TGtPainter::ResetRows() {
    ForgetLinks();
    FLayout.Begin(nullptr);
}

void TGtPainter::ForgetLinks() {
    TGtLockGuard guard(FLock);
    // Visits only the rows known to hold links, so the cost follows their number and not the size
    // of the project. Both the bound and the pointer are checked, as entries may be empty.
    for (int r : FLinkedRows)
        if (static_cast<size_t>(r) < FTaskInfos.size() && FTaskInfos[static_cast<size_t>(r)]) {
            // The two lists are paired by index and must be emptied together.
            FTaskInfos[static_cast<size_t>(r)]->Links.clear();
            FTaskInfos[static_cast<size_t>(r)]->Relationships.clear();
        }
    FLinkedRows.clear();
}

// --- drawing helpers -------------------------------------------------------------------------

int TGtPainter::TextWidth(const std::string& aText) { return FCanvas ? FCanvas->TextWidth(aText) : 0; }

// The sample has a capital and a descender, so the height does not depend on the text about to be
// drawn.
int TGtPainter::TextHeight() { return FCanvas ? FCanvas->TextHeight("Qq") : 0; }

void TGtPainter::DrawText(TPoint aPoint, const std::string& aText) {
    if (FCanvas)
        FCanvas->TextOut(aPoint.X, aPoint.Y, aText);
}

void TGtPainter::DrawLine(int X1, int Y1, int X2, int Y2) {
    if (!FCanvas)
        return;
    FCanvas->MoveTo(X1, Y1);
    FCanvas->LineTo(X2, Y2);
}

void TGtPainter::DrawPolyLine(const TkwPolyLine& aLine) {
    if (FCanvas)
        FCanvas->Polyline(aLine.Points());
}

// There is one slot per attribute, not a stack: a second SavePen before RestorePen overwrites the
// first pen. The brush and font pairs work the same way.
void TGtPainter::SavePen() {
    if (HasCanvas())
        FSavedAttributes.Pen = FCanvas->Pen();
}

void TGtPainter::RestorePen() {
    if (FCanvas)
        FCanvas->SetPen(FSavedAttributes.Pen);
}

void TGtPainter::SaveBrush() {
    if (HasCanvas())
        FSavedAttributes.Brush = FCanvas->Brush();
}

void TGtPainter::RestoreBrush() {
    if (FCanvas)
        FCanvas->SetBrush(FSavedAttributes.Brush);
}

void TGtPainter::SaveFont() {
    if (HasCanvas())
        FSavedAttributes.Font.AssignFont(FCanvas->Font());
}

void TGtPainter::RestoreFont() {
    if (FCanvas)
        FCanvas->SetFont(FSavedAttributes.Font);
}

// --- Paint -----------------------------------------------------------------------------------

bool TGtPainter::IsCritical(const TGtTask* aTask) const {
    // FCriticalPath is set only while tasks and links are painted; without it, or for a task it
    // has no entry for, the answer is false.
    const TGtTaskSlack* s = FCriticalPath ? FCriticalPath->Of(aTask) : nullptr;
    return s && s->Critical();
}

void TGtPainter::Paint() {
    if (!FGantt || !HasCanvas())
        return;
    // Held for the whole paint, so record lookups from other threads wait until the rows are
    // complete.
    TGtLockGuard guard(FLock);
    FTimeline = FGantt->Timeline();
    // Runs before the rectangles are read, so geometry changed by an override is already seen by
    // this paint.
    BeforePaint();
    FPaintClient = FGantt->ClientRectangle();
    FPaintChart = FGantt->GetChartRect();
    FPaintRowHeight = FGantt->Options()->DefaultRowHeight();
    // Screen height of row 0: with the chart's top at 40 and a scroll position of 100 it is -60,
    // that is 100 pixels above the chart's top.
    FPaintRowOffset = FPaintChart.Top - FGantt->VerticalOffset();
    // Set only after the copies above are filled, because ChartRect starts returning FPaintChart
    // from here on.
    FPainting = true;
    // Clears the flag on every way out, exceptions included; a flag left on would make ChartRect
    // answer with an old rectangle. It is destroyed before the lock guard, so the flag falls while
    // the lock is still held.
    struct TPaintingGuard {
        bool& Flag;
        ~TPaintingGuard() { Flag = false; }
    } painting{FPainting};
    // Background of the chart rectangle.
    FCanvas->Brush().Color = FGantt->Options()->Background();
    FCanvas->Brush().Style = bsSolid;
    FCanvas->FillRect(FGantt->GetChartRect());
    // Header, in the timeline's font; the canvas font is put back afterwards.
    {
        // A local copy is used instead of SaveFont, which leaves the single saved-font slot free
        // for whatever DrawTimeline runs.
        TGtFont remembered;
        remembered.AssignFont(FCanvas->Font());
        FCanvas->SetFont(*FTimeline->Font());
        DrawTimeline();
        FCanvas->SetFont(remembered);
    }
    // Drawn before the tasks, so bars and links lie over the line.
    DrawTodayLine();
    // Asked once a paint: the bars and the links both read it.
    FCriticalPath = FGantt->CriticalPath();
    DrawTasks();
    DrawLinks();
    // The analysis is borrowed from the chart for this paint, so the pointer is not kept beyond
    // it.
    FCriticalPath = nullptr;
    // Comes after the tasks because it reads the project span from the layout, which a full task
    // pass brings up to date.
    DrawProjectDateLines();
}

// --- timeline and date lines -----------------------------------------------------------------

namespace {

// The unit of the upper header row for a zoom level.
TGtTimeUnitType MajorUnitOf(TGtTimeUnitType Zoom) {
    switch (Zoom) {
    case vzDayHour:
    case vzDayTwoHour:
    case vzDayFourHour:
    case vzDaySixHour:
        return vzMonthDay;
    case vzWeekDay:
        return vzYearWeek;
    case vzMonthDay:
    case vzThreeDay:
    case vzSevenDay:
    case vzTenDay:
        return vzYearMonth;
    case vzSeasonMonth:
        return vzYearSeason;
    // Weeks, months, quarters and half-years in the lower row all stand under whole years.
    default:
        return vzYear;
    }
}

QDate ToQDate(TDateTime Value) {
    int y = 0, m = 0, d = 0;
    kwg::DecodeDate(Value, y, m, d);
    return QDate(y, m, d);
}

// The end of the iterator's unit; the last unit of the calendar ends at its last moment, as the
// next unit's start cannot be represented.
TDateTime UnitEndOf(const TGtTimeIterate& aIterator, bool& Last) {
    Last = false;
    try {
        return aIterator.UnitEnd();
    } catch (const EConvertError&) {
        Last = true;
        return kwg::MaxDateTime;
    }
}

// The date a unit's label is taken from: a unit that begins before the first day of the
// calendar (three- and ten-day units counted from a fixed day) is labelled by that day.
TDateTime LabelDate(TDateTime UnitStart) { return std::max(UnitStart, kwg::MinDateTime); }

std::string LongDateText(TDateTime Value) {
    return FromQString(QLocale::system().toString(ToQDate(Value), QLocale::LongFormat));
}

// The text follows the system locale, so its width is not fixed and has to be measured before
// aligning it.
std::string ShortDateText(TDateTime Value) {
    return FromQString(QLocale::system().toString(ToQDate(Value), QLocale::ShortFormat));
}

} // namespace

void TGtPainter::DrawTimeline() {
    const TRect r = FTimeline->GetHeaderRect();
    FCanvas->Brush().Color = FTimeline->Background();
    FCanvas->Brush().Style = bsSolid;
    FCanvas->FillRect(r);
    // Set once for the header: the separators of both rows are drawn with this pen, so code that
    // changes it in between must put it back.
    FCanvas->Pen().Color = FTimeline->LineColor();
    const int h = FTimeline->Height();
    DrawLine(r.Left, r.Top, r.Right, r.Top);
    // Splits the header into two equal rows: with its top at 0 and a height of 40 the three lines
    // lie at 0, 20 and 40.
    DrawLine(r.Left, r.Top + h / 2, r.Right, r.Top + h / 2);
    DrawLine(r.Left, r.Top + h, r.Right, r.Top + h);

    const TGtViewZoomType zoom = FGantt->ViewZoom();
    const int width = FGantt->ViewWidth();
    // Every unit is at least about one pixel wide; the bound only guards the loops against a
    // scale that a caller broke.
    const int maxCells = 2 * std::max(width, 1) + 16;
    TGtTimeIterate it(zoom);
    auto walk = [&](auto drawCell) {
        // The usual end is the first unit that starts right of the view. The bound for a view 800
        // pixels wide is 2 * 800 + 16 = 1616 cells. Drawing comes before stepping, so at least one
        // cell is drawn.
        for (int n = 0; n < maxCells; ++n) {
            drawCell(it);
            try {
                it.Next();
                if (FTimeline->DateToX(it.UnitStart()) > width)
                    break;
            } catch (const EConvertError&) {
                break; // past the last calendar date
            }
        }
    };
    // The walk runs on a copy, which leaves the timeline's own iterator where it was.
    it.Assign(FTimeline->Iterator());
    it.SetPosition(0);
    walk([this](TGtTimeIterate& i) { DrawMinorUnit(i); });

    // The first walk has moved the iterator to the right edge, so it is copied and positioned
    // again before the larger unit is set.
    it.Assign(FTimeline->Iterator());
    it.SetPosition(0);
    it.SetGranularity(MajorUnitOf(zoom));
    walk([this](TGtTimeIterate& i) { DrawMajorUnit(i); });
}

void TGtPainter::DrawMinorUnit(TGtTimeIterate& aIterator) {
    const TRect header = FTimeline->GetHeaderRect();
    const int h = FTimeline->Height();
    bool lastUnit = false;
    const TDateTime unitEnd = UnitEndOf(aIterator, lastUnit);
    const TDateTime unitStart = aIterator.UnitStart();
    // The cell takes the whole header height, but only its lower half is used below; the upper
    // half belongs to the major units.
    TRect cell{FTimeline->DateToX(unitStart), header.Top, FTimeline->DateToX(unitEnd), header.Top + h};
    const TDateTime labelStart = LabelDate(unitStart);

    const TDateTime cur = aIterator.GetCurrentValue();
    std::string label;
    // Hour units and units of several days are labelled from their start, the others from the
    // iterator's current value. Week 12 gives 12w, the second quarter Q2 and the first half-year
    // H1.
    switch (FGantt->ViewZoom()) {
    case vzDayHour:
    case vzDayTwoHour:
    case vzDayFourHour:
    case vzDaySixHour:
        label = kwg::IntToStr(kwg::HourOf(labelStart));
        break;
    case vzWeekDay:
        label = TGtTimeIterate::WeekDayShortName(kwg::DayOfTheWeek(cur));
        break;
    case vzMonthDay:
        label = kwg::IntToStr(kwg::DayOf(cur));
        break;
    case vzThreeDay:
    case vzSevenDay:
    case vzTenDay:
        label = kwg::IntToStr(kwg::DayOf(labelStart));
        break;
    case vzYearWeek:
        label = kwg::IntToStr(kwg::WeekOfTheYear(cur));
        label += 'w';
        break;
    case vzYearMonth:
    case vzSeasonMonth:
        label = TGtTimeIterate::MonthShortName(kwg::MonthOf(cur));
        break;
    case vzYearSeason:
        label = 'Q';
        label += kwg::IntToStr(aIterator.SeasonOf(cur));
        break;
    default:
        label = 'H';
        label += kwg::IntToStr(aIterator.HalfYearOf(cur));
        break;
    }
    const int y = cell.Top + h / 2 + 1;
    // Centres the label: a cell from 100 to 140 with a label 20 wide starts it at (100 + 140 - 20)
    // / 2 = 110. A label wider than its cell overhangs equally on both sides.
    DrawText({(cell.Left + cell.Right - TextWidth(label)) / 2, y}, label);
    DrawLine(cell.Right, y, cell.Right, cell.Bottom);

    if (!FTimeline->Timeout()->Visible() || !FGantt->DefaultCalendar())
        return;
    // Runs from just below the header to the bottom of the client area. FPaintClient is filled by
    // Paint, so the shading relies on being called from there.
    const TRect column{cell.Left, cell.Bottom + 1, cell.Right, FPaintClient.Bottom};
    bool shade = false;
    // Only units of one hour or one day are shaded; longer ones, two hours included, may mix work
    // and rest and stay plain.
    const TGtTimeUnitType unit = aIterator.GetGranularity();
    // The calendar finds an hour's middle from the unit's end, which the last hour of the
    // calendar lacks: take the middle up to its last moment instead.
    if (unit == vzDayHour)
        shade = lastUnit ? FGantt->DefaultCalendar()->IsRestTime((unitStart + unitEnd) / 2)
                         : FGantt->DefaultCalendar()->IsRestTimeUnit(aIterator);
    else if (unit == vzWeekDay || unit == vzMonthDay)
        shade = FGantt->DefaultCalendar()->IsRestDayUnit(aIterator);
    if (shade) {
        SaveBrush();
        FCanvas->Brush().Style = bsSolid;
        FCanvas->Brush().Color = FTimeline->Timeout()->Color();
        FCanvas->FillRect(column);
        RestoreBrush();
    }
}

void TGtPainter::DrawMajorUnit(TGtTimeIterate& aIterator) {
    // Works on a copy, since moving the caller's iterator to the unit's start would disturb the
    // walk in DrawTimeline.
    TGtTimeIterate it(aIterator.GetGranularity());
    it.Assign(&aIterator);
    it.Reset();
    const TDateTime unitStart = it.UnitStart();
    it.SetCurrentValue(unitStart);
    bool lastUnit = false;
    const TDateTime unitEnd = UnitEndOf(it, lastUnit);
    const TDateTime labelStart = LabelDate(unitStart);
    const TRect header = FTimeline->GetHeaderRect();
    const int h = FTimeline->Height();
    const TRect cell{FTimeline->DateToX(unitStart), header.Top, FTimeline->DateToX(unitEnd), header.Top + h};

    std::string label;
    // Days, weeks and months show the long date of their first day, weeks adding their number, as
    // in -12W. A quarter reads like 2024 Q2, and anything else is just the year.
    switch (it.GetGranularity()) {
    case vzMonthDay:
        label = LongDateText(labelStart);
        break;
    case vzYearWeek:
        label = LongDateText(labelStart);
        label += '-';
        label += kwg::IntToStr(kwg::WeekOfTheYear(labelStart));
        label += 'W';
        break;
    case vzYearMonth:
        label = LongDateText(labelStart);
        break;
    case vzYearSeason:
        label = kwg::IntToStr(kwg::YearOf(labelStart));
        label += " Q";
        label += kwg::IntToStr(it.SeasonOf(labelStart));
        break;
    default:
        label = kwg::IntToStr(kwg::YearOf(labelStart));
        break;
    }
    DrawText({cell.Left + 2, cell.Top + 2}, label);
    // The separator stands at the unit's left edge in the upper row, whereas minor units draw
    // theirs on the right in the lower row.
    DrawLine(cell.Left, cell.Top + 1, cell.Left, cell.Top + 1 + h / 2);
    if (FTimeline->BoundaryLine()->Visible()) {
        // Without saving and restoring, the header separators drawn next would take on the
        // boundary colour.
        SavePen();
        FCanvas->Pen().Style = psSolid;
        FCanvas->Pen().Color = FTimeline->BoundaryLine()->Color();
        DrawDateLine(unitStart);
        RestorePen();
    }
}

// Uses whatever pen is current, so callers set style and colour first. The line starts below the
// header and runs to the view's height.
void TGtPainter::DrawDateLine(TDateTime aDate) {
    const int x = FTimeline->DateToX(aDate);
    const TRect header = FTimeline->GetHeaderRect();
    DrawLine(x, header.Top + FTimeline->Height(), x, FGantt->ViewHeight());
}

void TGtPainter::DrawTodayLine() {
    if (!FTimeline->TodayLine()->Visible())
        return;
    SavePen();
    FCanvas->Pen().Style = psDot;
    FCanvas->Pen().Color = FTimeline->TodayLine()->Color();
    DrawDateLine(FGantt->Now());
    RestorePen();
}

void TGtPainter::DrawProjectDateLines() {
    TGtColorVisible* line = FGantt->Options()->ProjectDateLine();
    TGtCustomModel* model = Model();
    // An empty model has no project span to mark.
    if (!line->Visible() || !model || model->Count() == 0)
        return;
    SavePen();
    SaveBrush();
    FCanvas->Pen().Style = psDot;
    FCanvas->Pen().Color = line->Color();
    FCanvas->Brush().Style = bsClear;
    FCanvas->Font().SetColor(line->Color());
    const TDateTime projectStart = FLayout.ProjectStart();
    const TDateTime projectFinish = FLayout.ProjectFinish();
    DrawDateLine(projectStart);
    DrawDateLine(projectFinish);
    const int y = FGantt->GetChartRect().Top + 3;
    const std::string start = ShortDateText(projectStart);
    // The start date ends 2 pixels left of its line: with the line at 200 and a text 60 wide it
    // begins at 138. The finish date begins at its own line, so both texts lie outside the span.
    DrawText({FTimeline->DateToX(projectStart) - TextWidth(start) - 2, y}, start);
    DrawText({FTimeline->DateToX(projectFinish), y}, ShortDateText(projectFinish));
    RestorePen();
    RestoreBrush();
}
