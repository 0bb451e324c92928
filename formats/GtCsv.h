#pragma once
// Task lists as comma-separated values (RFC 4180, UTF-8): the columns
// ID,Name,Parent,Start,Finish,Hours,Complete,Milestone,Predecessors.
#include <string>

#include "formats/GtPlan.h"

// Reads the columns by header name in any order (a byte-order mark is allowed); only Name is
// required. Tasks without Start begin at the earliest start the file gives, else at
// DefaultStart. A bad row raises EGtFormatError naming its line and column.
TGtPlan ReadCsv(const std::string& Bytes, TDateTime DefaultStart);

// One row per task in pre-order, CR LF line ends, no byte-order mark. A split task's row
// carries its first start and its total hours; a warning says how many lose their segments.
std::string WriteCsv(TGtCustomModel* Model, TGtWarnings& Warnings);

// A dependency as the task table shows it: "3FS", "5SS+2h".
std::string LinkText(int PredecessorID, TGtTaskDependency Kind, int Lag);
