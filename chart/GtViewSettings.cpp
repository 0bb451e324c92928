/*
 * Holds the state behind a chart view: its painting options, its time axis and its scroll bars.
 * Setters skip unchanged values, store new ones and then tell the host, which may be null, in
 * which case the objects simply hold values. The timeline also keeps a scale, FHoursPerPixel,
 * derived from the iterator's current unit and the unit width; DateToX and XToDate both depend on
 * it, so a change to either has to pass through UpdateScale. A scroll bar keeps a logical position
 * and mirrors it only where it meets the window.
 */
#include "chart/GtViewSettings.h"


#include <algorithm>
#include <cmath>

#include "rtl/SysUtils.h"

namespace {

// Length in hours of one unit when the unit that holds the start cannot be measured (its end
// would lie past the last calendar date).
double NominalUnitHours(TGtTimeUnitType Unit) {
    // One entry per time unit, indexed by its ordinal, in hours: 744 hours are 31 days and 8784
    // are 366. A new unit needs an entry at the matching place.
    static constexpr double hours[GtTimeUnitCount] = {1,   2,   4,   6,   24,   24,   72,  168,
                                                      168, 240, 744, 744, 2208, 4416, 8784};
    // An ordinal past the end takes the last entry instead of reading outside the table.
    return hours[std::min<int>(Unit, GtTimeUnitCount - 1)];
}

// Does not return. A paint style of 9 yields "Invalid task paint style: 9."
[[noreturn]] void RangeError(const char* What, int Value) {
    throw ERangeError(std::string("Invalid ") + What + ": " + kwg::IntToStr(Value) + ".");
}

} // namespace

// --- TGtOptions ------------------------------------------------------------------------------

TGtOptions::TGtOptions(IGtViewHost* aGantt)
    : FGantt(aGantt) {
    // Colour and visibility go in before OnChange is bound, so construction asks the host for no
    // repaint. From then on, changes made directly to the line or the font arrive through
    // SubChanged.
    FProjectDateLine.SetColor(clBlack);
    FProjectDateLine.SetVisible(false);
    FProjectDateLine.OnChange = TNotifyEvent::Bind<&TGtOptions::SubChanged>(this);
    FTaskFont.OnChange = TNotifyEvent::Bind<&TGtOptions::SubChanged>(this);
}

TGtOptions::~TGtOptions() = default;

void TGtOptions::Changed() {
    if (FGantt)
        FGantt->RepaintChart();
}

void TGtOptions::SubChanged(TObject*) { Changed(); }

void TGtOptions::NewTaskCreated(TGtTask*) {}

// Like the setters after it, returns early on an equal value, so assigning a setting again costs
// no repaint.
void TGtOptions::SetBackground(TColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    Changed();
}

void TGtOptions::SetCompleteRateColor(TColor Value) {
    if (Value == FCompleteRateColor)
        return;
    FCompleteRateColor = Value;
    Changed();
}

void TGtOptions::SetDefaultRowHeight(int Value) {
    if (Value == FDefaultRowHeight)
        return;
    FDefaultRowHeight = Value;
    Changed();
}

void TGtOptions::SetDrawTaskContexts(TGtDrawTaskContexts Value) {
    if (Value == FDrawTaskContexts)
        return;
    FDrawTaskContexts = Value;
    Changed();
}

void TGtOptions::SetLinkColor(TColor Value) {
    if (Value == FLinkColor)
        return;
    FLinkColor = Value;
    Changed();
}

void TGtOptions::SetParentTaskColor(TColor Value) {
    if (Value == FParentTaskColor)
        return;
    FParentTaskColor = Value;
    Changed();
}

// The caller's object is not kept: the own line takes over its content. Null and the own object
// are ignored.
void TGtOptions::SetProjectDateLine(TGtColorVisible* Value) {
    if (Value && Value != &FProjectDateLine) {
        FProjectDateLine.Assign(Value);
        Changed();
    }
}

void TGtOptions::SetTaskBarHeight(int Value) {
    if (Value == FTaskBarHeight)
        return;
    FTaskBarHeight = Value;
    Changed();
}

void TGtOptions::SetTaskDefaultColor(TColor Value) {
    if (Value == FTaskDefaultColor)
        return;
    FTaskDefaultColor = Value;
    Changed();
}

// Does not call Changed itself; the repaint comes from the font's OnChange, bound in the
// constructor.
void TGtOptions::SetTaskFont(const TGtFont* Value) {
    if (Value)
        FTaskFont.AssignFont(*Value);
}

// Goes through the integer overload, so that a value cast from an unchecked number meets the same
// range check.
void TGtOptions::SetTaskPaintStyle(TGtTaskPaintStyle Value) { SetTaskPaintStyle(static_cast<int>(Value)); }

void TGtOptions::SetTaskPaintStyle(int Value) {
    // Accepts 0 to 7 and throws before anything is changed, so the old style survives a bad value.
    if (Value < 0 || Value >= GtTaskPaintStyleCount)
        RangeError("task paint style", Value);
    if (Value == FTaskPaintStyle)
        return;
    FTaskPaintStyle = static_cast<TGtTaskPaintStyle>(Value);
    Changed();
}

void TGtOptions::SetTaskTextAlign(TGtTextAlign Value) { SetTaskTextAlign(static_cast<int>(Value)); }

void TGtOptions::SetTaskTextAlign(int Value) {
    // Accepts 0 to 2, again before any change.
    if (Value < 0 || Value >= GtTextAlignCount)
        RangeError("text alignment", Value);
    if (Value == FTaskTextAlign)
        return;
    FTaskTextAlign = static_cast<TGtTextAlign>(Value);
    Changed();
}

void TGtOptions::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TGtOptions*>(Dest);
    if (!d) {
        // Other kinds of destination are left to the base class.
        TPersistent::AssignTo(Dest);
        return;
    }
    // Direct field writes: only the font copy repaints the destination's chart.
    d->FTaskFont.AssignFont(FTaskFont);
    d->FBackground = FBackground;
    d->FDefaultRowHeight = FDefaultRowHeight;
    d->FTaskDefaultColor = FTaskDefaultColor;
    d->FTaskPaintStyle = FTaskPaintStyle;
    d->FTaskBarHeight = FTaskBarHeight;
    d->FTaskStartColor = FTaskStartColor;
    d->FTaskEndColor = FTaskEndColor;
    d->FProjectDateLine.Assign(&FProjectDateLine);
    d->FAutoShowTaskInfo = FAutoShowTaskInfo;
    d->FCompleteRateColor = FCompleteRateColor;
    d->FLinkColor = FLinkColor;
}

// --- TGtTimeline -----------------------------------------------------------------------------

TGtTimeline::TGtTimeline(IGtViewHost* aGantt)
    : FGantt(aGantt), FIterator(aGantt) {
    // Lines and font get their values before the handlers are bound, so none of this reaches the
    // host, and setting the font height does not run FontChanged.
    FBoundaryLine.SetColor(clGray);
    FBoundaryLine.SetVisible(true);
    FTimeout.SetColor(14737632);
    FTimeout.SetVisible(true);
    FTodayLine.SetColor(clRed);
    FTodayLine.SetVisible(true);
    FFont.SetCharset(0);
    FFont.SetColor(clBlack);
    FFont.SetHeight(-12);
    FFont.SetName("Courier New");
    FFont.SetStyle(0);
    FBoundaryLine.OnChange = TNotifyEvent::Bind<&TGtTimeline::SubChanged>(this);
    FTimeout.OnChange = TNotifyEvent::Bind<&TGtTimeline::SubChanged>(this);
    FTodayLine.OnChange = TNotifyEvent::Bind<&TGtTimeline::SubChanged>(this);
    FFont.OnChange = TNotifyEvent::Bind<&TGtTimeline::FontChanged>(this);
    FIterator.SetCurrentValue(kwg::Date());
    FIterator.AddNotifier(TNotifyEvent::Bind<&TGtTimeline::IteratorChanged>(this));
    // The notifier was added after the start value was set, so the first scale has to be computed
    // here; DateToX divides by it.
    UpdateScale();
}

TGtTimeline::~TGtTimeline() {
    // Must name the same method and object as the registration in the constructor.
    FIterator.RemoveNotifier(TNotifyEvent::Bind<&TGtTimeline::IteratorChanged>(this));
}

void TGtTimeline::Changed() {
    if (FGantt)
        FGantt->InvalidateChart();
}

void TGtTimeline::SubChanged(TObject*) { Changed(); }

// Replaces any height given through SetHeight. The sign of the font height is dropped: -12 gives 2
// * 12 + 3 = 27.
void TGtTimeline::FontChanged(TObject*) {
    // The font's character height, doubled for the two rows, plus the three grid lines.
    FHeight = 2 * std::abs(FFont.Height()) + 3;
    Changed();
}

void TGtTimeline::IteratorChanged(TObject*) { UpdateScale(); }

void TGtTimeline::SetBackground(TColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    Changed();
}

void TGtTimeline::SetBoundaryLine(TGtColorVisible* Value) {
    if (Value && Value != &FBoundaryLine) {
        FBoundaryLine.Assign(Value);
        Changed();
    }
}

void TGtTimeline::SetFont(const TGtFont* Value) {
    if (!Value)
        return;
    FFont.AssignFont(*Value);
    Changed();
}

// Holds until the next font change, which computes the height anew.
void TGtTimeline::SetHeight(int Value) {
    if (Value == FHeight)
        return;
    FHeight = Value;
    Changed();
}

void TGtTimeline::SetLineColor(TColor Value) {
    if (Value == FLineColor)
        return;
    FLineColor = Value;
    Changed();
}

void TGtTimeline::SetStartDate(TDateTime Value) {
    // Checked before the iterator is touched, so a bad date leaves the old start in place. The
    // finite test keeps NaN and infinities away from the calendar check.
    if (!std::isfinite(Value) || !kwg::IsValidDateTimeValue(Value))
        throw EConvertError("Invalid start date.");
    // The scale is not recomputed here; that is the task of IteratorChanged, which the constructor
    // registered with the iterator.
    FIterator.SetCurrentValue(Value);
    Changed();
}

void TGtTimeline::SetTimeout(TGtColorVisible* Value) {
    if (Value && Value != &FTimeout) {
        FTimeout.Assign(Value);
        Changed();
    }
}

void TGtTimeline::SetTodayLine(TGtColorVisible* Value) {
    if (Value && Value != &FTodayLine) {
        FTodayLine.Assign(Value);
        Changed();
    }
}

void TGtTimeline::SetUnitWidth(int Value) {
    // Keeps the divisor in UpdateScale positive.
    if (Value < 1)
        throw EGtError("Error unit width.");
    if (Value == FUnitWidth)
        return;
    FUnitWidth = Value;
    // The scale comes before Changed, so that a repaint it causes already measures with the new
    // width.
    UpdateScale();
    Changed();
}

TRect TGtTimeline::GetHeaderRect() const {
    const int w = FGantt ? FGantt->ClientRectangle().Width() : 0;
    return {0, 0, w, FHeight};
}

// Spreads the length of the unit holding the start over its width in pixels: a 24-hour unit 20
// wide gives 1.2 hours per pixel. Where units differ in length, as months do, the scale therefore
// depends on the start date.
void TGtTimeline::UpdateScale() {
    double hours = 0;
    try {
        hours = std::abs(FIterator.UnitEnd() - FIterator.UnitStart()) * kwg::HoursPerDay;
    } catch (const EConvertError&) {
        // Without this length the scale would be 0 and DateToX would divide by it.
        hours = NominalUnitHours(FIterator.GetGranularity());
    }
    FHoursPerPixel = hours / FUnitWidth;
}

void TGtTimeline::UpdateScale(int) { UpdateScale(); }

// Works on the distance and restores the sign at the end, so fractions are cut toward the start on
// both sides. At 1.2 hours per pixel, 30 hours after the start give 25 and 30 hours before give
// -25.
int TGtTimeline::DateToX(TDateTime aDate) const {
    const TDateTime start = StartDate();
    const double h = std::abs(aDate - start) * kwg::HoursPerDay;
    // Clip in floating point: far-off dates (or NaN) must not overflow the conversion.
    double x = h / FHoursPerPixel;
    // Written as a negation because every comparison with NaN is false: x >= MaxPixel would let it
    // through.
    if (!(x < MaxPixel))
        x = MaxPixel;
    const int ix = static_cast<int>(x);
    return aDate < start ? -ix : ix;
}

// Rounds to whole hours, so it does not exactly undo DateToX: at 1.2 hours per pixel, X = 1 gives
// one hour past the start, which DateToX puts at 0 again.
TDateTime TGtTimeline::XToDate(int X) const {
    const TDateTime start = StartDate();
    double hours = static_cast<double>(kwg::Round(static_cast<double>(X) * FHoursPerPixel));
    // Stay inside the calendar's dates, whatever the offset.
    const double lo = std::ceil((kwg::MinDateTime - start) * kwg::HoursPerDay);
    const double hi = std::floor((kwg::MaxDateTime - start) * kwg::HoursPerDay);
    hours = std::clamp(hours, lo, hi);
    return kwg::IncHour(start, static_cast<std::int64_t>(hours));
}

void TGtTimeline::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TGtTimeline*>(Dest);
    if (!d) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // The fields are written directly, past the setters, so these lines notify nobody.
    d->FHoursPerPixel = FHoursPerPixel;
    d->FBackground = FBackground;
    d->FLineColor = FLineColor;
    d->FUnitWidth = FUnitWidth;
    // The copy carries the start date; the destination's iterator keeps following its own
    // chart's zoom (following the source's would outlive the source and show its zoom).
    IGtZoomSource* own = d->FIterator.Gantt();
    d->FIterator.Assign(&FIterator);
    d->FIterator.SetGantt(own);
    d->FFont.AssignFont(FFont);
    d->FHeight = FHeight;
    d->FWidth = FWidth;
    d->FHiddenDays = FHiddenDays;
    d->FHiddenHours = FHiddenHours;
    d->FBoundaryLine.Assign(&FBoundaryLine);
    d->FTodayLine.Assign(&FTodayLine);
    d->FTimeout.Assign(&FTimeout);
    // The scale copied above fits the source's zoom. With a different zoom source it has to be
    // worked out again; with the same one the copy holds.
    if (own != FIterator.Gantt())
        d->UpdateScale();
}

// --- TGtScrollBar ----------------------------------------------------------------------------

TGtScrollBar::TGtScrollBar(IGtViewHost* aGantt, TScrollBarKind aKind) : FGantt(aGantt), FKind(aKind) {}

// Only a horizontal bar in a right-to-left chart is mirrored; without a host there is no
// mirroring.
bool TGtScrollBar::Mirrored() const { return FKind == sbHorizontal && FGantt && FGantt->IsRightToLeft(); }

// The position as the window shows it, while FPosition stays logical: with a maximum of 100,
// position 30 is shown at 70 when mirrored.
int TGtScrollBar::WindowPosition() const { return Mirrored() ? FMax - FPosition : FPosition; }

void TGtScrollBar::SetParams(int aPosition, int aMin, int aMax) {
    // Throws before anything changes. To bring the maximum below the current page size, lower the
    // page size first.
    if (aMax < aMin || aMax < FPageSize)
        throw EInvalidOperation("error min or max value!");
    aPosition = std::clamp(aPosition, aMin, aMax);
    // The range is stored and reported before the position, so the host never gets a position
    // outside the range it knows. Each report is sent only for a real change.
    if (aMin != FMin || aMax != FMax) {
        FMin = aMin;
        FMax = aMax;
        if (FGantt)
            FGantt->ScrollBarChanged(FKind, spRange);
    }
    if (aPosition != FPosition) {
        FPosition = aPosition;
        if (FGantt)
            FGantt->ScrollBarChanged(FKind, spPosition);
    }
}

void TGtScrollBar::SetPageSize(int Value) {
    if (Value == FPageSize)
        return;
    FPageSize = Value;
    if (FGantt)
        FGantt->ScrollBarChanged(FKind, spPageSize);
}

// Reports through ScrollBarsChanged, which names no single bar, unlike the other setters.
void TGtScrollBar::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    if (FGantt)
        FGantt->ScrollBarsChanged();
}

// Sends the whole state again although nothing has changed, for instance after AssignTo, which
// tells the host nothing.
void TGtScrollBar::Apply() {
    if (FGantt)
        FGantt->ScrollBarChanged(FKind, spAll);
}

void TGtScrollBar::HandleScrollMessage(TScrollCode ScrollCode, int TrackPos) {
    int pos = FPosition;
    switch (ScrollCode) {
    case scLineUp:
        pos -= FSmallChange;
        break;
    case scLineDown:
        pos += FSmallChange;
        break;
    case scPageUp:
        pos -= FLargeChange;
        break;
    case scPageDown:
        pos += FLargeChange;
        break;
    case scPosition:
    case scTrack:
        // The window reports its own, possibly mirrored position; this turns it back into the
        // logical one, 70 of 100 into 30. The line and page steps above are logical already.
        pos = Mirrored() ? FMax - TrackPos : TrackPos;
        break;
    case scTop:
        pos = FMin;
        break;
    case scBottom:
        pos = FMax;
        break;
    // The position stays as it is, but OnScroll is still called, so a handler learns that
    // scrolling has ended.
    case scEndScroll:
        break;
    }
    // The inner max keeps the upper limit from falling below the lower one, which clamp does not
    // allow.
    pos = std::clamp(pos, FMin, std::max(FMin, FMax));
    // Runs before the new position is stored, so a handler that looks at the bar still finds the
    // old one. The position goes by reference, and SetParams clamps whatever comes back.
    DoScroll(ScrollCode, pos);
    SetParams(pos, FMin, FMax);
}

void TGtScrollBar::DoScroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll)
        OnScroll(this, ScrollCode, ScrollPos);
}

void TGtScrollBar::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TGtScrollBar*>(Dest);
    if (!d)
        return; // unrelated destinations are left alone
    // Fields only: the destination keeps its own host and OnScroll handler, and its window shows
    // the new values after Apply.
    d->FMin = FMin;
    d->FMax = FMax;
    d->FKind = FKind;
    d->FPosition = FPosition;
    d->FPageSize = FPageSize;
    d->FLargeChange = FLargeChange;
    d->FSmallChange = FSmallChange;
    d->FVisible = FVisible;
}
