#pragma once
// The workbench's file side without its window: one calendar, a model bound to it, a chart
// bound to both, the XML document and the adapter, wired as the main window wires them.
// The command line, the benchmarks and the tests open and save projects through it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adapter/GtAdapter.h"
#include "rtl/ReplaceFile.h"

// The working week of a session: which weekdays work (Monday first) and the day's sections.
struct TGtCalendarSetup {
    std::array<bool, 7> WorkDays{true, true, true, true, true, false, false};
    // One to three sections, times of day; the workbench's are 07:00-11:00 and 13:00-17:00.
    std::vector<std::pair<TTime, TTime>> Sections{{7.0 / 24, 11.0 / 24}, {13.0 / 24, 17.0 / 24}};
    // Given by the user: the week replaces the one a project file carries.
    bool ReplacesFileWeek = false;
};

// The setup as a calendar without dates, as ApplyCalendarSetup gives it: the working weekdays
// have the sections, the others rest and keep the work time's defaults (08:00-12:00 and
// 13:00-17:00), so that the default setup is the workbench's calendar.
TGtCalendarData CalendarDataOf(const TGtCalendarSetup& Setup);

// Gives the calendar the setup's default work time and week: the listed weekdays work the
// sections, the others become rest days.
void ApplyCalendarSetup(TGtCustomCalendar* Calendar, const TGtCalendarSetup& Setup);

// Writes a file through Write(temporary path) beside the file FileName names and renames it
// over that file only when Write succeeded (links followed, mode kept; rtl/ReplaceFile.h).
using kwg::ReplaceFile;

// One open project: the command line holds one, the main window holds the one it shows and
// replaces it whole by another.
class TGtProjectSession {
public:
    // The chart paints text: a QGuiApplication must exist.
    TGtProjectSession();
    explicit TGtProjectSession(const TGtCalendarSetup& Setup);
    ~TGtProjectSession();
    TGtProjectSession(const TGtProjectSession&) = delete;
    TGtProjectSession& operator=(const TGtProjectSession&) = delete;

    TGtCalendar* Calendar() const { return FCalendar; }
    TGtSimpleModel* Model() const { return FModel; }
    // The chart whose view settings the project carries: the session's own until ShowIn
    // gives the project to another chart.
    TGtChartView* Gantt() const { return FGantt; }
    TkwXMLDocument* Document() const { return FDocument; }
    TGtAdapter* Adapter() const { return FAdapter; }

    // The workbench's Open: the document reads the file and analyses it (a file cut short or
    // holding a NUL byte is refused there), the adapter fills the calendar, the model and the
    // chart. What fails leaves a half-read project behind: a caller that must keep the
    // project it has opens into a fresh session.
    void Open(const std::string& FileName);
    // Rebuilds the document from the objects and writes it; FileName is replaced only by a
    // complete file. BeforeReplace runs once the new file is complete and before it takes
    // the name (the workbench makes its backup there); what it raises keeps the old file.
    void Save(const std::string& FileName, const std::function<void()>& BeforeReplace = {});

    // Shows the project in Chart (a window's chart, which outlives the session or is handed
    // to another session first): Chart takes the view settings and the selection the
    // session's chart holds, the model and the calendar; from then on the adapter reads and
    // writes Chart. The session's own chart goes.
    void ShowIn(TGtChartView& Chart);
    // The adapter lets go of the chart ShowIn gave it, before another session is shown there.
    void LeaveChart();

private:
    // The session's parts are held in place: one is made for every file opened.
    TComponent FOwner;
    TGtCalendar* FCalendar = nullptr;
    TGtSimpleModel* FModel = nullptr;
    TkwXMLDocument* FDocument = nullptr;
    TGtAdapter* FAdapter = nullptr;
    std::optional<TGtChartView> FOwnGantt;
    TGtChartView* FGantt = nullptr;
};
