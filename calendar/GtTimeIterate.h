#pragma once
// Iteration over time units: an iterator stands on a moment, knows its unit (granularity),
// tells where that unit begins and ends, steps by whole units counting the steps, and exposes
// the calendar fields of its moment for header labels.
#include <cstdint>
#include <string>

#include "notify/GtNotify.h"
#include "rtl/Classes.h"
#include "rtl/DateUtils.h"

// The literal names are part of the streamed form format; do not rename or reorder them.
enum TGtTimeUnitType : std::uint8_t {
    vzDayHour,
    vzDayTwoHour,
    vzDayFourHour,
    vzDaySixHour,
    vzWeekDay,
    vzMonthDay,
    vzThreeDay,
    vzSevenDay,
    vzYearWeek,
    vzTenDay,
    vzYearMonth,
    vzSeasonMonth,
    vzYearSeason,
    vzHalfYear,
    vzYear
};

constexpr int GtTimeUnitCount = 15;

// The chart's zoom level: the subrange vzDayHour..vzHalfYear of the time units.
using TGtViewZoomType = TGtTimeUnitType;
constexpr TGtViewZoomType GtMinViewZoom = vzDayHour;
constexpr TGtViewZoomType GtMaxViewZoom = vzHalfYear;

constexpr bool IsValidTimeUnit(int Value) {
    return Value >= vzDayHour && Value <= vzYear;
}
constexpr bool IsValidViewZoom(int Value) {
    return Value >= GtMinViewZoom && Value <= GtMaxViewZoom;
}
// Range-checked conversions for values that come from outside (files, forms, the command
// line); ERangeError when the value lies outside the type.
TGtTimeUnitType ToTimeUnit(int Value);
TGtViewZoomType ToViewZoom(int Value);
// The literal's name ("vzDayHour"), and back (EConvertError for an unknown name).
std::string TimeUnitName(TGtTimeUnitType Value);
TGtTimeUnitType TimeUnitFromName(const std::string& Name);

class IGtTimeIterate {
public:
    virtual ~IGtTimeIterate() = default;
    virtual bool IsSameUnit(const IGtTimeIterate& Other) const = 0;
    virtual bool IsInCurrentUnit(TDateTime Moment) const = 0;
    virtual TDate GetCurrentDate() const = 0;
    virtual TTime GetCurrentTime() const = 0;
    virtual TDateTime GetCurrentValue() const = 0;
    virtual TGtTimeUnitType GetGranularity() const = 0;
    virtual TDateTime UnitEnd() const = 0;
    virtual TDateTime UnitStart() const = 0;
    virtual int DaysInMonth() const = 0;
    virtual int Season() const = 0;
    virtual int Week() const = 0;
    virtual int Year() const = 0;
    virtual int HalfYearOf(TDateTime Moment) const = 0;
    virtual void MoveBy(int Count) = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Reset() = 0;
    virtual void SetCurrentDate(TDate Value) = 0;
    virtual void SetCurrentTime(TTime Value) = 0;
    virtual void SetCurrentValue(TDateTime Value) = 0;
    virtual void SetGranularity(TGtTimeUnitType Value) = 0;
    virtual int UnitsBetweenIterate(const IGtTimeIterate& Other) const = 0;
    virtual int UnitsBetween(TDateTime Moment) const = 0;
};

class TGtTimeIterate : public TPersistent, public TGtNotifierImpl, public IGtTimeIterate {
public:
    // Stands on today's date at 0:00.
    explicit TGtTimeIterate(TGtTimeUnitType Granularity);
    // Stands on Value reduced to its whole hour (as SetCurrentValue does).
    TGtTimeIterate(TGtTimeUnitType Granularity, TDateTime Value);

    TDateTime GetCurrentValue() const override { return FValue; }
    void SetCurrentValue(TDateTime Value) override;
    TDate GetCurrentDate() const override;
    void SetCurrentDate(TDate Value) override;
    TTime GetCurrentTime() const override;
    void SetCurrentTime(TTime Value) override;
    // Property-style names for the three setters' values.
    TDateTime CurrentValue() const { return GetCurrentValue(); }
    TDate CurrentDate() const { return GetCurrentDate(); }
    TTime CurrentTime() const { return GetCurrentTime(); }

    TGtTimeUnitType GetGranularity() const override;
    void SetGranularity(TGtTimeUnitType Value) override;
    TGtTimeUnitType Granularity() const { return GetGranularity(); }

    int Position() const { return FPosition; }
    virtual void SetPosition(int Value);
    void Reset() override;

    void MoveBy(int Count) override;
    void Next() override;
    void Prior() override;

    TDateTime UnitStart() const override;
    TDateTime UnitEnd() const override;
    bool IsSameUnit(const IGtTimeIterate& Other) const override;
    bool IsInCurrentUnit(TDateTime Moment) const override;
    int UnitsBetween(TDateTime Moment) const override;
    int UnitsBetweenIterate(const IGtTimeIterate& Other) const override;

    // Calendar fields of the current value.
    int Day() const;
    int DayOfWeek() const; // 1 Monday .. 7 Sunday
    int DayOfYear() const;
    int Hour() const;
    int Month() const;
    int Year() const override;
    int Week() const override;   // ISO 8601
    int Season() const override; // quarter 1..4
    int HalfYear() const;
    int DaysInMonth() const override;
    int HalfYearOf(TDateTime Moment) const override;
    int SeasonOf(TDateTime Moment) const;

    // Fixed English texts, independent of the locale; index 1 is Monday / January.
    // ERangeError outside 1..7 / 1..12.
    static std::string WeekDayShortName(int Index);
    static std::string MonthShortName(int Index);

    // The unit start of any moment for a given unit, without an iterator.
    static TDateTime UnitStartOf(TDateTime Moment, TGtTimeUnitType Unit);

    void AssignTo(TPersistent* Dest) override;

protected:
    // The stored unit, whatever GetGranularity answers.
    TGtTimeUnitType StoredGranularity() const { return FGranularity; }

private:
    TDateTime FValue = 0;
    TGtTimeUnitType FGranularity = vzDayHour;
    int FPosition = 0;
};

// What a time iterator needs of the chart it follows; the chart control implements it.
class IGtZoomSource {
public:
    virtual ~IGtZoomSource() = default;
    virtual TGtTimeUnitType GetViewZoom() const = 0;
};

// Follows the zoom of a chart: its unit is the chart's zoom at every call.
class TGtSimpleTimeIterate : public TGtTimeIterate {
public:
    // Without a chart the iterator keeps the unit it was created with.
    explicit TGtSimpleTimeIterate(IGtZoomSource* Gantt);

    IGtZoomSource* Gantt() const { return FGantt; }
    void SetGantt(IGtZoomSource* Value) { FGantt = Value; }

    TGtTimeUnitType GetGranularity() const override;
    // Always raises "You can not set granularity value!".
    void SetGranularity(TGtTimeUnitType Value) override;

    void AssignTo(TPersistent* Dest) override;

private:
    IGtZoomSource* FGantt = nullptr;
};
