#pragma once
// Special days and the calendar component: the object that models and charts are bound to.
// It owns the week calendar, the default work time and two date lists (holidays, and special
// days that carry a work time of their own), and answers the rest-day and rest-time questions
// by moment and for the current unit of a time iterator.
#include <memory>
#include <string>
#include <vector>

#include "calendar/GtTimeIterate.h"
#include "calendar/GtWeekCalendar.h"
#include "notify/GtNotify.h"
#include "rtl/Classes.h"

// One calendar date. Its weekday follows the date and cannot be set on its own.
class TGtCalendarDay : public TGtWeekCalendarDay {
public:
    TGtCalendarDay() = default;

    TDateTime Date() const { return FDate; }
    // A new date on the same weekday as the old one raises no notification.
    virtual void SetDate(TDateTime Value);
    // Raises EGtError "In here you can not set value,you can use Date property".
    void SetWeekDay(TGtWeekDay Value) override;
    // Whether Moment lies on this item's calendar date.
    bool IsOnDate(TDateTime Moment) const;
    // What the date is called ("New Year"); no computation reads it.
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TGtCalendarDays;

    TDateTime FDate = 0;
    std::string FName;
    TGtCalendarDays* FList = nullptr; // the list that owns this item, told of every new date
};

// An ordered list of calendar dates, owned. Dates may repeat; the first in list order wins.
class TGtCalendarDays : public TPersistent, public TGtNotifierImpl {
public:
    TGtCalendarDays();
    ~TGtCalendarDays() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError outside 0 .. Count-1.
    TGtCalendarDay* Items(int Index) const;

    // Appends a new item (date 0, default work time) and notifies.
    virtual TGtCalendarDay* Add();
    // Outside the list: nothing happens.
    virtual void Delete(int Index);
    virtual void Remove(TGtCalendarDay* Day);
    int IndexOf(const TGtCalendarDay* Day) const;
    // Deletes item 0 until the list is empty; every deletion notifies.
    void Clear();

    TGtCalendarDay* FindDay(TDateTime Moment) const;
    bool ContainsDate(TDateTime Moment) const;

    void Changed();

    // Raised first when an item changes; the list is the sender.
    TNotifyEvent OnChange;
    // Raised, without any notification, whenever a date or a work time of the list may have
    // changed, also where listeners hear nothing (a new date on the same weekday, a copy):
    // the calendar keeps its arithmetic's dates in step through it.
    TNotifyEvent OnDatesChanged;
    void DatesChanged();

protected:
    // Only another date list takes a copy; any other destination is ignored.
    void AssignTo(TPersistent* Dest) override;
    virtual void ItemChanged(TObject* Sender);

private:
    std::vector<std::unique_ptr<TGtCalendarDay>> FItems;
};

class TGtCustomCalendar : public TComponent, public TGtNotifierImpl {
public:
    explicit TGtCustomCalendar(TComponent* AOwner = nullptr);
    ~TGtCustomCalendar() override;

    TGtDefaultWorkTime* DefaultWorkTime() const { return &FDefaultWorkTime; }
    // Copies Value into the owned default work time (silently) and notifies once; the
    // weekdays keep their sections.
    void SetDefaultWorkTime(TGtDefaultWorkTime* Value);
    TGtCalendarDays* Holidays() const { return &FHolidays; }
    TGtCalendarDays* SpecialDays() const { return &FSpecialDays; }
    TGtWeekCalendar* WeekCalendar() const { return &FWeekCalendar; }

    virtual void Changed();
    // Rest time at the middle of the iterator's current unit.
    virtual bool IsRestTimeUnit(const IGtTimeIterate& Iterate) const;
    // A rest day, or outside both the special day's own sections and the default work time.
    virtual bool IsRestTime(TDateTime Moment) const;
    // Rest day at the start of the iterator's current unit.
    virtual bool IsRestDayUnit(const IGtTimeIterate& Iterate) const;
    // A non-working weekday of the week calendar, or a holiday.
    virtual bool IsRestDay(TDateTime Moment) const;
    // Copies the default sections into every working weekday.
    virtual void ApplyDefaultWorkTime();

    // Changes between the two reach the listeners once, at EndUpdate (when something
    // changed); the arithmetic's dates are brought up to date there too. Nested brackets count.
    void BeginUpdate();
    void EndUpdate();

protected:
    // Only another calendar takes a copy; anything else is an assignment error.
    void AssignTo(TPersistent* Dest) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CalendarPartChanged(TObject* Sender);
    void DatesChanged(TObject* Sender);

private:
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
    bool FDatesChangedInUpdate = false;
    // In place, as parts of the calendar for its whole life; they go in reverse order: the
    // date lists first, the week last.
    mutable TGtWeekCalendar FWeekCalendar;
    mutable TGtDefaultWorkTime FDefaultWorkTime;
    mutable TGtCalendarDays FSpecialDays;
    mutable TGtCalendarDays FHolidays;
};

// The calendar as the form designer sees it: DefaultWorkTime is its stored property.
class TGtCalendar : public TGtCustomCalendar {
public:
    using TGtCustomCalendar::TGtCustomCalendar;
};
