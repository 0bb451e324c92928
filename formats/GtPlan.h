#pragma once
// A plan read from another planner's file, checked as a whole before anything in the model or
// the calendar is touched; building it is the second step. So a file with an error never
// leaves a half-built project behind.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/GtCalendarData.h"
#include "model/GtModels.h"
#include "rtl/DateUtils.h"

// A file that cannot be read: the message names the place (line and column, a task, a day).
class EGtFormatError : public EGtError {
public:
    using EGtError::EGtError;
};

using TGtWarnings = std::vector<std::string>;
struct TGtPlanSegment {
    TDateTime Start = 0, Finish = 0;
    double Hours = -1; // the work the file gives for the period; negative when it gives none
};

struct TGtPlanTask {
    int ID = 0;
    std::string Name;
    int Parent = -1; // index into TGtPlan::Tasks of an earlier task, -1 at the top level
    std::optional<TDateTime> Start, Finish;
    // Working hours as the file gives them; none when absent.
    std::optional<double> Hours;
    // The hours are elapsed time, not working time: they are taken from Start and Finish.
    bool Elapsed = false;
    bool Milestone = false;
    int Complete = 0;
    // Two or more working periods with gaps (a split task), and the periods the file marks as
    // without work: a marked gap keeps two periods apart even where no working time lies
    // between them.
    std::vector<TGtPlanSegment> Segments;
    std::vector<TGtPlanSegment> Gaps;
    // The agreed plan (the file's baseline number 0), hours in working time.
    std::optional<TGtBaseline> Baseline;
};

struct TGtPlanLink {
    enum TLag : std::uint8_t { lgWorking, lgElapsed, lgPercent };
    int Predecessor = 0, Successor = 0; // task IDs
    TGtTaskDependency Kind = ndFS;
    double Lag = 0; // hours (working or elapsed) or percent of the predecessor's hours
    TLag LagKind = lgWorking;
};

struct TGtPlanHeader {
    std::string Name, Author, Company;
    std::optional<TDateTime> CreationDate, LastSaved, StartDate, FinishDate;
};

struct TGtPlan {
    TGtPlanHeader Header;
    std::optional<TGtCalendarData> Calendar; // none: the calendar stays as it is
    std::vector<TGtPlanTask> Tasks;          // parents before their children
    std::vector<TGtPlanLink> Links;
    TGtWarnings Warnings;                    // what reading already had to bend
};

// Refuses links that form a cycle, naming a task on it.
void CheckLinkCycles(const TGtPlan& Plan, const std::string& What);

// Fills the (cleared) model from the plan on the model's calendar. Hours and lags that are
// not whole working hours are rounded, leads become no lag, and links the model refuses are
// skipped, each with a warning.
void BuildPlan(const TGtPlan& Plan, TGtCustomModel* Model, TGtWarnings& Warnings);
