#pragma once
// The texts of the task table: its columns, the cell text of a task in each of them, the date
// form the table shows and reads, and the predecessor list grammar ID[KIND][+LAG[h]].
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/GtModels.h"

enum TGtTableColumn : std::uint8_t {
    tlID,
    tlName,
    tlStart,
    tlFinish,
    tlHours,
    tlComplete,
    tlPredecessors,
    // Optional columns, hidden until the user shows them: slack and the baseline.
    tlTotalSlack,
    tlFreeSlack,
    tlBaselineStart,
    tlBaselineFinish,
    tlFinishVariance,
};
inline constexpr int GtTableColumnCount = 12;
// The columns shown at first (and drawn by the command line's table): the first seven.
inline constexpr int GtTableDefaultColumnCount = 7;

const char* GtTableHeaderText(TGtTableColumn Column);
// Wide enough for the texts a column usually holds at the default font.
int GtTableDefaultWidth(TGtTableColumn Column);

// yyyy-MM-dd hh:mm (the minute truncated, as the table shows it).
std::string GtFormatTableDate(TDateTime Value);
// Reads "yyyy-MM-dd hh:mm" or "yyyy-MM-dd" (midnight), blanks around allowed. False with a
// message for anything else or a date that does not exist.
bool GtParseTableDate(std::string_view Text, TDateTime& Value, std::string& Error);

// One entry of a predecessor list: the predecessor's ID, the kind, the lag in working hours.
struct TGtPredecessorEntry {
    int ID = 0;
    TGtTaskDependency Kind = ndFS;
    int Lag = 0;
    bool operator==(const TGtPredecessorEntry&) const = default;
};

// Lags and hours above this are refused: nobody plans a link over fifty working years.
inline constexpr int GtTableMaxHours = 100000;

// The run of digits at Pos as a number no larger than Max, Pos moved past it; false when there
// is none or it is larger. The one reading of the table's whole numbers.
bool GtReadTableNumber(std::string_view S, size_t& Pos, long long Max, long long& Value);

// Parses "3FS+2h; 5SS, 7": entries separated by ';' or ',', blanks allowed anywhere between
// the parts, the kind SS, SF, FS or FF (FS when left out, any letter case), the lag in whole
// working hours with an optional h. Empty entries are skipped. False with a message naming
// the entry at fault; Entries is then left empty.
bool GtParsePredecessors(std::string_view Text, std::vector<TGtPredecessorEntry>& Entries, std::string& Error);
// "3FS+2h; 5SS": the kind always, the lag only when it is not 0.
std::string GtFormatPredecessors(const std::vector<TGtPredecessorEntry>& Entries);
const char* GtDependencyLetters(TGtTaskDependency Kind);

// The predecessors of a task as entries, in the set's order.
std::vector<TGtPredecessorEntry> GtPredecessorsOf(const TGtCustomModel& Model, const TGtTask& Task);
// The text of a task in one column.
std::string GtTableCellText(const TGtCustomModel& Model, const TGtTask& Task, TGtTableColumn Column);
