#pragma once
// Shared helpers of the foreign-format tests: hand-written MSPDI documents, files in a
// temporary folder, and a text snapshot of what a project holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/GtSessionFiles.h"
#include "rtl/SysUtils.h"

namespace formatstest {

inline TDateTime At(int Y, int M, int D, int H = 0, int N = 0) { return kwg::EncodeDateTime(Y, M, D, H, N, 0, 0); }
inline std::string Iso(TDateTime Value) { return kwg::DateTimeToISO(Value); }

// The planners' standard week: Monday to Friday, 08:00-12:00 and 13:00-17:00.
std::string StandardCalendar(const std::string& Exceptions = "");

// A document with CalendarUID 1, the given calendars (StandardCalendar() when empty), tasks
// and assignments.
std::string MspdiDoc(const std::string& Tasks, const std::string& Calendars = "", const std::string& Assignments = "");

// One Task element; Extra goes after OutlineLevel ... Finish (links, milestone, ...).
std::string MspdiTask(int UID, int ID, int Level, const std::string& Name, const std::string& Start,
                      const std::string& Finish, const std::string& Duration, const std::string& Extra = "");

// A link element inside a task.
std::string MspdiLink(int PredecessorUID, int Type, long Lag = 0, int LagFormat = 7);

// Writes Text to a fresh file in the temporary folder named Name and returns its path; the
// file is removed when the fixture ends.
class TTempFiles {
public:
    ~TTempFiles();
    std::string Write(const std::string& Name, const std::string& Text);
    std::string Path(const std::string& Name);

private:
    std::vector<std::string> FFiles;
};

// Tasks (pre-order: id, name, parent, segments, milestone, complete), then the links.
std::string Snapshot(TGtCustomModel* Model);
// Weekdays with their sections, holidays and special days.
std::string CalendarSnapshot(TGtCustomCalendar* Calendar);

} // namespace formatstest
