#pragma once
// The workbench's file side without its window: one calendar, a model bound to it, a chart
// bound to both, the XML document and the adapter, wired as the main window wires them.
// The command line, the benchmarks and the tests open and save projects through it.
#include <array>
#include <functional>
#include <memory>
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

// The setup as a calendar without dates: every weekday has the sections, as ApplyCalendarSetup
// gives them.
TGtCalendarData CalendarDataOf(const TGtCalendarSetup& Setup);

// Gives the calendar the setup's default work time and week: every weekday gets the sections,
// the weekdays not listed become rest days.
void ApplyCalendarSetup(TGtCustomCalendar* Calendar, const TGtCalendarSetup& Setup);

// Writes a file through Write(temporary path) beside the file FileName names and renames it
// over that file only when Write succeeded (links followed, mode kept; rtl/ReplaceFile.h).
using kwg::ReplaceFile;

class TGtProjectSession {
public:
    // The chart paints text: a QGuiApplication must exist.
    explicit TGtProjectSession(const TGtCalendarSetup& Setup = {});
    ~TGtProjectSession();
    TGtProjectSession(const TGtProjectSession&) = delete;
    TGtProjectSession& operator=(const TGtProjectSession&) = delete;

    TGtCalendar* Calendar() const { return FCalendar; }
    TGtSimpleModel* Model() const { return FModel; }
    TGtChartView* Gantt() const { return FGantt.get(); }
    TkwXMLDocument* Document() const { return FDocument; }
    TGtAdapter* Adapter() const { return FAdapter; }

    // The workbench's Open: the document reads and analyses the file, the adapter fills the
    // model and the chart.
    void Open(const std::string& FileName);
    // Rebuilds the document from the objects and writes it; FileName is replaced only by a
    // complete file.
    void Save(const std::string& FileName);

private:
    std::unique_ptr<TComponent> FOwner;
    TGtCalendar* FCalendar = nullptr;
    TGtSimpleModel* FModel = nullptr;
    TkwXMLDocument* FDocument = nullptr;
    TGtAdapter* FAdapter = nullptr;
    std::unique_ptr<TGtChartView> FGantt;
};
