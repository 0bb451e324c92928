#include "calendar/GtCalendarDays.h"

#include <cmath>
#include <string>

// ---- TGtCalendarDay ----------------------------------------------------------------------

void TGtCalendarDay::SetDate(TDateTime Value) {
    if (Value == FDate)
        return;
    const TGtWeekDay day = static_cast<TGtWeekDay>(kwg::DayOfTheWeek(Value) - 1); // EConvertError first
    FDate = Value;
    if (FList)
        FList->DatesChanged();
    TGtWeekCalendarDay::SetWeekDay(day);
}

void TGtCalendarDay::SetWeekDay(TGtWeekDay) {
    throw EGtError("In here you can not set value,you can use Date property");
}

bool TGtCalendarDay::IsOnDate(TDateTime Moment) const {
    const double day = std::trunc(FDate);
    return Moment >= day && Moment < day + 1.0;
}

void TGtCalendarDay::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TGtCalendarDay*>(Dest)) {
        d->FDate = FDate;
        d->FName = FName;
    }
    TGtWeekCalendarDay::AssignTo(Dest);
}

// ---- TGtCalendarDays ---------------------------------------------------------------------

TGtCalendarDays::TGtCalendarDays() : TGtNotifierImpl(this) {}

TGtCalendarDays::~TGtCalendarDays() {
    // The items go without notifying: the listeners may already be half destroyed.
    FItems.clear();
}

TGtCalendarDay* TGtCalendarDays::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)].get();
}

TGtCalendarDay* TGtCalendarDays::Add() {
    FItems.push_back(std::make_unique<TGtCalendarDay>());
    TGtCalendarDay* day = FItems.back().get();
    day->FList = this;
    day->AddNotifier(TNotifyEvent::Bind<&TGtCalendarDays::ItemChanged>(this));
    DatesChanged();
    Changed();
    return day;
}

void TGtCalendarDays::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        return;
    FItems.erase(FItems.begin() + Index);
    DatesChanged();
    Changed();
}

void TGtCalendarDays::Remove(TGtCalendarDay* Day) {
    const int i = IndexOf(Day);
    if (i >= 0)
        Delete(i);
}

int TGtCalendarDays::IndexOf(const TGtCalendarDay* Day) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Day)
            return static_cast<int>(i);
    return -1;
}

void TGtCalendarDays::Clear() {
    while (Count() > 0)
        Delete(0);
}

TGtCalendarDay* TGtCalendarDays::FindDay(TDateTime Moment) const {
    for (const auto& item : FItems)
        if (item->IsOnDate(Moment))
            return item.get();
    return nullptr;
}

bool TGtCalendarDays::ContainsDate(TDateTime Moment) const {
    return FindDay(Moment) != nullptr;
}

void TGtCalendarDays::Changed() {
    Notify();
}

void TGtCalendarDays::DatesChanged() {
    if (OnDatesChanged)
        OnDatesChanged(this);
}

void TGtCalendarDays::ItemChanged(TObject*) {
    DatesChanged();
    if (OnChange)
        OnChange(this);
    Changed();
}

void TGtCalendarDays::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TGtCalendarDays*>(Dest);
    if (!d || d == this)
        return;
    d->Clear();
    for (const auto& item : FItems)
        d->Add()->Assign(item.get());
    d->DatesChanged(); // the copied data came in silently
}

// ---- TGtCustomCalendar -------------------------------------------------------------------

TGtCustomCalendar::TGtCustomCalendar(TComponent* AOwner) : TComponent(AOwner), TGtNotifierImpl(this) {
    const TNotifyEvent listener = TNotifyEvent::Bind<&TGtCustomCalendar::CalendarPartChanged>(this);
    FWeekCalendar.AddNotifier(listener);
    const TNotifyEvent dates = TNotifyEvent::Bind<&TGtCustomCalendar::DatesChanged>(this);
    FHolidays.AddNotifier(listener);
    FHolidays.OnDatesChanged = dates;
    FSpecialDays.AddNotifier(listener);
    FSpecialDays.OnDatesChanged = dates;
    FDefaultWorkTime.AddNotifier(listener);
}

TGtCustomCalendar::~TGtCustomCalendar() {
    BeginDestroy();
    FHolidays.OnDatesChanged = {};
    FSpecialDays.OnDatesChanged = {};
}

void TGtCustomCalendar::SetDefaultWorkTime(TGtDefaultWorkTime* Value) {
    if (Value != &FDefaultWorkTime)
        FDefaultWorkTime.Assign(Value);
    Changed();
}

void TGtCustomCalendar::CalendarPartChanged(TObject*) {
    Changed();
}

void TGtCustomCalendar::DatesChanged(TObject*) {
    if (FUpdateCount > 0) {
        FDatesChangedInUpdate = true;
        return;
    }
    FWeekCalendar.SetDates(&FHolidays, &FSpecialDays);
}

void TGtCustomCalendar::Changed() {
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    Notify();
}

void TGtCustomCalendar::BeginUpdate() {
    ++FUpdateCount;
}

void TGtCustomCalendar::EndUpdate() {
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (FDatesChangedInUpdate) {
        FDatesChangedInUpdate = false;
        DatesChanged(this);
    }
    if (FChangedInUpdate) {
        FChangedInUpdate = false;
        Notify();
    }
}

void TGtCustomCalendar::Loaded() {
    TComponent::Loaded();
    ApplyDefaultWorkTime();
}

void TGtCustomCalendar::ApplyDefaultWorkTime() {
    for (int i = wdMonday; i <= wdSunday; ++i) {
        TGtWeekCalendarDay* day = FWeekCalendar.Days(static_cast<TGtWeekDay>(i));
        if (day->DayKind() == dkWorkDay)
            day->WorkTime()->Assign(&FDefaultWorkTime);
    }
}

void TGtCustomCalendar::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
}

// The same rule as the arithmetic's, so that the shaded chart and the dates agree: a holiday
// rests, a special day works its own sections (also on a rest weekday), any other date its
// weekday's.
bool TGtCustomCalendar::IsRestDay(TDateTime Moment) const {
    return FWeekCalendar.IsRestDay(Moment);
}

bool TGtCustomCalendar::IsRestTime(TDateTime Moment) const {
    return FWeekCalendar.IsRestTime(Moment);
}

bool TGtCustomCalendar::IsRestTimeUnit(const IGtTimeIterate& Iterate) const {
    return IsRestTime((Iterate.UnitStart() + Iterate.UnitEnd()) / 2);
}

bool TGtCustomCalendar::IsRestDayUnit(const IGtTimeIterate& Iterate) const {
    return IsRestDay(Iterate.UnitStart());
}

void TGtCustomCalendar::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TGtCustomCalendar*>(Dest);
    if (!d) {
        TComponent::AssignTo(Dest);
        return;
    }
    if (d == this)
        return;
    d->FHolidays.Assign(&FHolidays);
    d->FSpecialDays.Assign(&FSpecialDays);
    d->FDefaultWorkTime.Assign(&FDefaultWorkTime);
    d->FWeekCalendar.Assign(&FWeekCalendar);
    d->DatesChanged(d);
}
