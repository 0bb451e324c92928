/*
 * Answers whether a moment is working time and how many working minutes of its day lie before or
 * after it. A work time holds three sections and a table of minute counts, refreshed whenever a
 * bound is written, so queries can look totals up. Each weekday owns a work time and changes
 * travel upwards: work time to weekday, weekday to calendar, which then recounts its kinds of day.
 * Assignments write fields without notifying, so derived counts are copied along.
 */
#include "calendar/GtWeekCalendar.h"

#include "calendar/GtDatedDays.h"

#include <cmath>

namespace {

// The time of day of a moment: the magnitude of its fraction, unrounded.
double TimeOfDay(TDateTime Moment) {
    // Before day zero the value is negative and its fraction counts away from zero, so -1.25 and
    // 1.25 both mean 06:00.
    return std::fabs(Moment - std::trunc(Moment));
}

// Halves to the even neighbour, as kwg::Round, inlined for the arithmetic's inner loops.
double RoundHalfEven(double Value) {
    return std::nearbyint(Value);
}

// Two times of day closer than a millisecond count as equal.
bool Earlier(double A, double B) {
    return B - A >= kwg::OneMillisecond;
}

} // namespace

// ---- TGtWorkTime ----

namespace {
// The defaults of every work time, 08:00-12:00 and 13:00-17:00, encoded once.
struct TDefaultBounds {
    TTime From1 = kwg::EncodeTime(8, 0, 0, 0);
    TTime From2 = kwg::EncodeTime(13, 0, 0, 0);
    TTime To1 = kwg::EncodeTime(12, 0, 0, 0);
    TTime To2 = kwg::EncodeTime(17, 0, 0, 0);
};
const TDefaultBounds& DefaultBounds() {
    static const TDefaultBounds Bounds;
    return Bounds;
}
} // namespace

TGtWorkTime::TGtWorkTime()
    : TGtNotifierImpl(this), FFrom1(DefaultBounds().From1), FFrom2(DefaultBounds().From2), FFrom3(0),
      FTo1(DefaultBounds().To1), FTo2(DefaultBounds().To2), FTo3(0) {
    // The counts of the defaults are the same for every work time: the first one made works
    // them out.
    static const std::array<int, 8> Minutes = [this] {
        // Runs only for the first object, whose bounds the initialisers have just set. Defaults
        // that differed between objects would make this shared table wrong.
        UpdateMinutes();
        return FMinutes;
    }();
    FMinutes = Minutes;
}

void TGtWorkTime::SetFrom(int Index, TTime Value) {
    if (Index == 1)
        FFrom1 = Value;
    else if (Index == 2)
        FFrom2 = Value;
    else
        FFrom3 = Value;
    UpdateMinutes();
    // Comes after the table is refreshed, so a listener that asks for minutes gets the new ones.
    Changed();
}

void TGtWorkTime::SetTo(int Index, TTime Value) {
    if (Index == 1)
        FTo1 = Value;
    else if (Index == 2)
        FTo2 = Value;
    else
        FTo3 = Value;
    UpdateMinutes();
    Changed();
}

void TGtWorkTime::AssignSections(const std::array<TTime, 3>& From, const std::array<TTime, 3>& To) {
    FFrom1 = From[0];
    FFrom2 = From[1];
    FFrom3 = From[2];
    FTo1 = To[0];
    FTo2 = To[1];
    FTo3 = To[2];
    UpdateMinutes();
}

void TGtWorkTime::Changed() {
    Notify();
}

// A section with both bounds 0 is unused, as the third one is by default. The order is not
// checked: From after To still passes.
bool TGtWorkTime::IsSectionValid(int Section) const {
    switch (Section) {
    case 1:
        return FFrom1 != FTo1 && FTo1 > 0;
    case 2:
        return FFrom2 != FTo2 && FTo2 > 0;
    case 3:
        return FFrom3 != FTo3 && FTo3 > 0;
    default:
        return false;
    }
}

double TGtWorkTime::SectionMinutes(int Section) const {
    switch (Section) {
    case 1:
        return std::fabs(FTo1 - FFrom1) * kwg::MinsPerDay;
    case 2:
        return std::fabs(FTo2 - FFrom2) * kwg::MinsPerDay;
    case 3:
        return std::fabs(FTo3 - FFrom3) * kwg::MinsPerDay;
    default:
        throw Exception("Error Time Section order value!");
    }
}

// In the table index, bit 0 stands for section 1, bit 1 for section 2 and bit 2 for section 3, so
// index 5 is sections 1 and 3. Rounding after the addition matters: two sections of 10.4 minutes
// give 21 together, though each alone gives 10.
void TGtWorkTime::UpdateMinutes() {
    const double a = std::fabs(FTo1 - FFrom1) * kwg::MinsPerDay;
    const double b = std::fabs(FTo2 - FFrom2) * kwg::MinsPerDay;
    const double c = std::fabs(FTo3 - FFrom3) * kwg::MinsPerDay;
    // Each combination summed in ascending section order, then rounded once.
    const double ab = a + b;
    FMinutes = {0,
                static_cast<int>(kwg::Round(a)),
                static_cast<int>(kwg::Round(b)),
                static_cast<int>(kwg::Round(ab)),
                static_cast<int>(kwg::Round(c)),
                static_cast<int>(kwg::Round(a + c)),
                static_cast<int>(kwg::Round(b + c)),
                static_cast<int>(kwg::Round(ab + c))};
}

// Section n is bit n of the set, so shifting by one gives the table index: {1, 3} is 0x0A and
// becomes 5. SectionMinutes is called here just for its exception.
int TGtWorkTime::GetSectionMinutes(TGtTimeSections Sections) const {
    const unsigned bits = Sections.ToBits();
    if ((bits & ~0x0Eu) != 0)
        for (int i = 0; i < 8; ++i)
            if (bits & (1u << i))
                SectionMinutes(i); // raises for the first member outside 1..3
    return FMinutes[(bits >> 1) & 7u];
}

int TGtWorkTime::WorkMinutesPerDay() const {
    // All three sections, as GetSectionMinutes({1, 2, 3}) gives them: asked for by every
    // segment's arithmetic, so without building the set.
    return FMinutes[7];
}

int TGtWorkTime::WorkMinutesBefore(TDateTime Moment) const {
    // Every valid section that ended at or before t counts whole, the one that holds t counts
    // its elapsed part; each part is rounded on its own. Sections are taken one by one rather
    // than relative to each other, so a day whose later sections are empty or out of order
    // still gets a finite count.
    const double t = TimeOfDay(Moment);
    const TTime from[3] = {FFrom1, FFrom2, FFrom3};
    const TTime to[3] = {FTo1, FTo2, FTo3};
    std::int64_t c = 0;
    for (int i = 0; i < 3; ++i) {
        if (!IsSectionValid(i + 1))
            continue;
        // With the default bounds, 14:30 gives 240 minutes for the first section and 90 for the
        // second, 330 in all. The entry at 1u << i is section i + 1 alone.
        if (to[i] <= t)
            c += FMinutes[1u << i]; // the whole section, rounded on its own
        else if (from[i] <= t)
            c += static_cast<std::int64_t>(RoundHalfEven(std::fabs(t - from[i]) * kwg::MinsPerDay));
    }
    return static_cast<int>(c);
}

int TGtWorkTime::WorkMinutesAfter(TDateTime Moment) const {
    return WorkMinutesPerDay() - WorkMinutesBefore(Moment);
}

bool TGtWorkTime::IsWorkTime(TDateTime Moment) const {
    const double t = TimeOfDay(Moment);
    const TTime from[3] = {FFrom1, FFrom2, FFrom3};
    const TTime to[3] = {FTo1, FTo2, FTo3};
    // Validity is asked as well, since an unused section with both bounds 0 would otherwise make
    // midnight working time.
    for (int i = 0; i < 3; ++i)
        if (!Earlier(t, from[i]) && !Earlier(to[i], t) && IsSectionValid(i + 1))
            return true;
    return false;
}

void TGtWorkTime::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TGtWorkTime*>(Dest)) {
        d->FFrom1 = FFrom1;
        d->FFrom2 = FFrom2;
        d->FFrom3 = FFrom3;
        d->FTo1 = FTo1;
        d->FTo2 = FTo2;
        d->FTo3 = FTo3;
        d->FMinutes = FMinutes;
        return;
    }
    TPersistent::AssignTo(Dest);
}

// ---- TGtDefaultWorkTime ----

TGtDefaultWorkTime::TGtDefaultWorkTime() = default;

void TGtDefaultWorkTime::SetWorktimePer(int Index, int Value) {
    switch (Index) {
    case 0:
        FWorktimePerDay = Value;
        break;
    case 1:
        FWorktimePerWeek = Value;
        break;
    case 2:
        FWorktimePerMonth = Value;
        break;
    case 3:
        FWorktimePerYear = Value;
        break;
    default:
        break;
    }
    Changed();
}

// The inherited call follows in either case: it copies the sections, which a plain TGtWorkTime
// destination receives without the totals.
void TGtDefaultWorkTime::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TGtDefaultWorkTime*>(Dest)) {
        d->FWorktimePerDay = FWorktimePerDay;
        d->FWorktimePerWeek = FWorktimePerWeek;
        d->FWorktimePerMonth = FWorktimePerMonth;
        d->FWorktimePerYear = FWorktimePerYear;
    }
    TGtWorkTime::AssignTo(Dest);
}

// ---- TGtWeekCalendarDay ----

TGtWeekCalendarDay::TGtWeekCalendarDay() : TGtNotifierImpl(this) {
    // The binding holds this object's address, so a weekday must stay where it was built; the
    // calendar keeps its seven in a fixed array.
    FWorkTime.AddNotifier(TNotifyEvent::Bind<&TGtWeekCalendarDay::WorkTimeChanged>(this));
}

TGtWeekCalendarDay::~TGtWeekCalendarDay() = default;

void TGtWeekCalendarDay::WorkTimeChanged(TObject*) {
    Notify();
}

void TGtWeekCalendarDay::SetDayKind(TGtDayKind Value) {
    if (Value == FDayKind)
        return;
    FDayKind = Value;
    Notify();
}

void TGtWeekCalendarDay::SetWeekDay(TGtWeekDay Value) {
    if (Value == FWeekDay)
        return;
    FWeekDay = Value;
    Notify();
}

void TGtWeekCalendarDay::SetWorkTime(TGtWorkTime* Value) {
    if (Value != nullptr && Value != &FWorkTime)
        FWorkTime.Assign(Value);
}

void TGtWeekCalendarDay::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TGtWeekCalendarDay*>(Dest)) {
        d->FDayKind = FDayKind;
        d->FWeekDay = FWeekDay;
        d->FWorkTime.Assign(&FWorkTime);
        return;
    }
    TPersistent::AssignTo(Dest);
}

// ---- TGtWeekCalendar ----

TGtWeekCalendar::TGtWeekCalendar() : TGtNotifierImpl(this) {
    CreateDays();
}

// Defined here because FDates is a unique_ptr to a type the header only declares, and destroying
// it needs the full type.
TGtWeekCalendar::~TGtWeekCalendar() = default;

void TGtWeekCalendar::CreateDays() {
    if (FUpdating)
        return;
    // The weekend changes below notify the calendar; with the flag set, RecountDays returns at
    // once and the guard sets the counts itself, 7 - 2 = 5 working days.
    FUpdating = true;
    struct Finally {
        TGtWeekCalendar* Self;
        ~Finally() {
            Self->FRestDayCount = 2;
            Self->FWorkDayCount = 5;
            Self->FHolidayCount = 0;
            Self->FUpdating = false;
        }
    } finally{this};
    for (int i = 0; i < 7; ++i) {
        TGtWeekCalendarDay& day = FDays[static_cast<size_t>(i)];
        day.SetWeekDay(static_cast<TGtWeekDay>(i));
        day.AddNotifier(TNotifyEvent::Bind<&TGtWeekCalendar::DayChanged>(this));
    }
    FDays[wdSaturday].SetDayKind(dkRestDay);
    FDays[wdSunday].SetDayKind(dkRestDay);
}

void TGtWeekCalendar::DayChanged(TObject*) {
    RecountDays();
}

// Counts the kinds anew and puts back a weekday number that no longer matches its slot. It does
// nothing while the flag is set, so changes between BeginUpdate and EndUpdate wait for the next
// recount after them.
void TGtWeekCalendar::RecountDays() {
    if (FUpdating)
        return;
    // Needed because SetWeekDay below notifies, which leads through DayChanged back into this
    // method.
    FUpdating = true;
    struct Finally {
        bool& Flag;
        ~Finally() { Flag = false; }
    } finally{FUpdating};
    FWorkDayCount = 0;
    FRestDayCount = 0;
    FHolidayCount = 0;
    for (int i = 0; i < 7; ++i) {
        TGtWeekCalendarDay* day = &FDays[static_cast<size_t>(i)];
        if (day->WeekDay() != i)
            day->SetWeekDay(static_cast<TGtWeekDay>(i));
        switch (day->DayKind()) {
        case dkWorkDay:
            ++FWorkDayCount;
            break;
        case dkRestDay:
            ++FRestDayCount;
            break;
        case dkHoliday:
            ++FHolidayCount;
            break;
        default:
            break;
        }
    }
}

// The enum's byte can hold numbers past Sunday, hence the check. The pointer refers to the
// calendar's own element, lives as long as the calendar and must not be deleted.
TGtWeekCalendarDay* TGtWeekCalendar::Days(TGtWeekDay Index) const {
    if (static_cast<unsigned>(Index) >= FDays.size())
        throw ERangeError("Week day index out of range");
    return &FDays[Index];
}

bool TGtWeekCalendar::IsRestDay(TDateTime Moment) const {
    bool working = false;
    WorkTimeOn(Moment, working);
    return !working;
}

// A date that does not work is rest all day, whatever its sections say. On a working date the time
// of day decides, so the gap between two sections is rest.
bool TGtWeekCalendar::IsRestTime(TDateTime Moment) const {
    bool working = false;
    const TGtWorkTime* wt = WorkTimeOn(Moment, working);
    return !working || !wt->IsWorkTime(Moment);
}

// Counts the ordinary week only; dates given to SetDates do not enter. Five working days with the
// default bounds give 5 * 480 = 2400.
int TGtWeekCalendar::WeekWorkMinutes() const {
    int sum = 0;
    for (const auto& day : FDays)
        if (day.DayKind() == dkWorkDay)
            sum += day.WorkTime()->WorkMinutesPerDay();
    return sum;
}

void TGtWeekCalendar::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TGtWeekCalendar*>(Dest)) {
        for (size_t i = 0; i < FDays.size(); ++i)
            d->FDays[i].Assign(&FDays[i]);
        // The weekday copies above bypass the setters and so trigger no recount; without these
        // lines the old counts would remain.
        d->FWorkDayCount = FWorkDayCount;
        d->FRestDayCount = FRestDayCount;
        d->FHolidayCount = FHolidayCount;
        return;
    }
    TPersistent::AssignTo(Dest);
}
