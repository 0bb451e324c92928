/*
 * Turns task data into the strings a table cell shows, and reads typed dates and predecessor lists
 * back into values. The two parsers return false on bad input and fill Error with a message
 * quoting the text. A predecessor list is split at its separators, ParseEntry reads one piece at a
 * time with GtReadTableNumber doing the whole numbers, and the caller gets the entries once the
 * whole list is good. In the other direction GtTableCellText picks a value by column and sends
 * dates and links through the formatters. Nothing is remembered between calls; the column table is
 * constant.
 */
#include "table/GtTableText.h"

#include "model/GtSlack.h"

#include <cctype>
#include <cstdio>

// Digits beyond Max are still consumed but no longer added, so Pos ends after the whole run and a
// long run cannot overflow Value, provided Max leaves room for one more digit. With Max 100000,
// "1000000" passes the limit at its seventh digit and the result is false.
bool GtReadTableNumber(std::string_view S, size_t& Pos, long long Max, long long& Value) {
    const size_t start = Pos;
    Value = 0;
    while (Pos < S.size() && std::isdigit(static_cast<unsigned char>(S[Pos]))) {
        if (Value <= Max)
            Value = Value * 10 + (S[Pos] - '0');
        ++Pos;
    }
    return Pos > start && Value <= Max;
}

namespace {

struct TColumnInfo {
    const char* Header;
    int Width;
};

// Indexed directly by TGtTableColumn, so the rows must stay in the enum's order. One row too few
// would still compile and leave the last column with a null header and no width.
constexpr TColumnInfo Columns[GtTableColumnCount] = {
    {"ID", 44},     {"Name", 180},    {"Start", 116},        {"Finish", 116},
    {"Hours", 56},  {"Complete", 70}, {"Predecessors", 110}, {"Total Slack", 80},
    {"Free Slack", 76}, {"Baseline Start", 116}, {"Baseline Finish", 116}, {"Finish Variance", 100},
};

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// The result is a view into the caller's text, which must outlive it. Text made of blanks gives an
// empty view.
std::string_view Trim(std::string_view S) {
    while (!S.empty() && IsBlank(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsBlank(S.back()))
        S.remove_suffix(1);
    return S;
}

void SkipBlanks(std::string_view S, size_t& Pos) {
    while (Pos < S.size() && IsBlank(S[Pos]))
        ++Pos;
}

std::string Quoted(std::string_view S) { return "\"" + std::string(S) + "\""; }

// Reads one trimmed entry from left to right; pos stands after what has been understood so far.
// For 3FS+2h it is 1 after the ID, 3 after the kind, 5 after the lag and 6 after the h, which is
// the length. On failure Result may be half filled, and the caller drops it.
bool ParseEntry(std::string_view Entry, TGtPredecessorEntry& Result, std::string& Error) {
    size_t pos = 0;
    long long id = 0;
    // Tested apart from the number, so that a false from GtReadTableNumber below can mean one
    // thing: the ID is larger than an int holds.
    if (pos >= Entry.size() || !std::isdigit(static_cast<unsigned char>(Entry[pos]))) {
        Error = "Predecessor " + Quoted(Entry) + " does not start with a task ID.";
        return false;
    }
    if (!GtReadTableNumber(Entry, pos, 2147483647LL, id)) {
        Error = "No task has the ID in " + Quoted(Entry) + ".";
        return false;
    }
    // Both later parts may be absent, so their defaults are set here: a bare 7 becomes FS with lag
    // 0.
    Result = {static_cast<int>(id), ndFS, 0};
    SkipBlanks(Entry, pos);
    // The whole run of letters counts as the kind, so 3FSX is refused as the unknown kind FSX and
    // not read as FS with something left over.
    if (pos < Entry.size() && std::isalpha(static_cast<unsigned char>(Entry[pos]))) {
        size_t end = pos;
        while (end < Entry.size() && std::isalpha(static_cast<unsigned char>(Entry[end])))
            ++end;
        std::string kind(Entry.substr(pos, end - pos));
        for (char& c : kind)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        static constexpr std::pair<const char*, TGtTaskDependency> Kinds[] = {
            {"SS", ndSS}, {"SF", ndSF}, {"FS", ndFS}, {"FF", ndFF}};
        bool known = false;
        for (const auto& [letters, value] : Kinds)
            if (kind == letters) {
                Result.Kind = value;
                known = true;
            }
        if (!known) {
            Error = "Unknown dependency kind " + Quoted(Entry.substr(pos, end - pos)) + " in " + Quoted(Entry) +
                    ": use SS, SF, FS or FF.";
            return false;
        }
        pos = end;
        SkipBlanks(Entry, pos);
    }
    if (pos < Entry.size() && Entry[pos] == '-') {
        Error = "Negative lag in " + Quoted(Entry) + ": the lag is 0 or more working hours.";
        return false;
    }
    if (pos < Entry.size() && Entry[pos] == '+') {
        ++pos;
        SkipBlanks(Entry, pos);
        if (pos < Entry.size() && Entry[pos] == '-') {
            Error = "Negative lag in " + Quoted(Entry) + ": the lag is 0 or more working hours.";
            return false;
        }
        long long lag = 0;
        if (!GtReadTableNumber(Entry, pos, GtTableMaxHours, lag)) {
            Error = "The lag in " + Quoted(Entry) + " must be whole working hours from 0 to " +
                    std::to_string(GtTableMaxHours) + ".";
            return false;
        }
        Result.Lag = static_cast<int>(lag);
        SkipBlanks(Entry, pos);
        if (pos < Entry.size() && (Entry[pos] == 'h' || Entry[pos] == 'H'))
            ++pos;
        SkipBlanks(Entry, pos);
    }
    // Catches what no step above consumed, such as the second number in "3 5" or the lag in
    // "3FS2h", which lacks its plus sign.
    if (pos != Entry.size()) {
        Error = "Cannot read " + Quoted(Entry) + ": write ID[KIND][+LAG[h]], for example 3FS+2h.";
        return false;
    }
    return true;
}

} // namespace

const char* GtTableHeaderText(TGtTableColumn Column) { return Columns[Column].Header; }

int GtTableDefaultWidth(TGtTableColumn Column) { return Columns[Column].Width; }

std::string GtFormatTableDate(TDateTime Value) {
    if (!kwg::IsValidDateTimeValue(Value))
        return {};
    const kwg::TDateParts p = kwg::DecodeDateTime(Value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute);
    return buf;
}

// The form is checked before the calendar: 2024-3-4 gets the message about the form, 2024-02-30
// the one about a date that does not exist. Value is written on success alone.
bool GtParseTableDate(std::string_view Text, TDateTime& Value, std::string& Error) {
    const std::string_view s = Trim(Text);
    auto fail = [&] {
        Error = "Cannot read the date " + Quoted(s) + ": write yyyy-MM-dd hh:mm, for example 2024-03-04 08:00.";
        return false;
    };
    auto digits = [&](size_t At, size_t Count, int& Out) {
        if (At + Count > s.size())
            return false;
        Out = 0;
        for (size_t i = At; i < At + Count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(s[i])))
                return false;
            Out = Out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    // The order of these tests matters: the length is known to be at least 10 before s[4] and s[7]
    // are read.
    if (!digits(0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d))
        return fail();
    size_t pos = 10;
    if (pos < s.size()) {
        if (!IsBlank(s[pos]))
            return fail();
        SkipBlanks(s, pos);
        // Exactly five characters must remain, so seconds are refused. In 2024-03-04 08:00 pos is
        // 11 and the length 16; the length is compared before s[pos + 2] is read.
        if (!digits(pos, 2, h) || pos + 5 != s.size() || s[pos + 2] != ':' || !digits(pos + 3, 2, mi))
            return fail();
    }
    if (!kwg::IsValidDate(y, mo, d) || y < 1900 || !kwg::IsValidTime(h, mi, 0, 0)) {
        Error = "There is no date " + Quoted(s) + ".";
        return false;
    }
    Value = kwg::EncodeDateTime(y, mo, d, h, mi, 0, 0);
    return true;
}

const char* GtDependencyLetters(TGtTaskDependency Kind) {
    switch (Kind) {
    case ndSS:
        return "SS";
    case ndSF:
        return "SF";
    case ndFS:
        return "FS";
    case ndFF:
        return "FF";
    }
    return "";
}

bool GtParsePredecessors(std::string_view Text, std::vector<TGtPredecessorEntry>& Entries, std::string& Error) {
    Entries.clear();
    std::vector<TGtPredecessorEntry> parsed;
    size_t start = 0;
    // The bound includes Text.size(), so empty text or a trailing separator yields one last empty
    // entry, which is skipped. After the final entry start is one past the length and the loop
    // ends.
    while (start <= Text.size()) {
        size_t end = Text.find_first_of(";,", start);
        if (end == std::string_view::npos)
            end = Text.size();
        const std::string_view entry = Trim(Text.substr(start, end - start));
        if (!entry.empty()) {
            TGtPredecessorEntry e;
            if (!ParseEntry(entry, e, Error))
                return false;
            // The kind plays no part here: "3FS; 3SS" is refused although the two links differ.
            for (const TGtPredecessorEntry& earlier : parsed)
                if (earlier.ID == e.ID) {
                    Error = "Task " + std::to_string(e.ID) + " is listed twice: a task links to another once.";
                    return false;
                }
            parsed.push_back(e);
        }
        start = end + 1;
    }
    Entries = std::move(parsed);
    return true;
}

std::string GtFormatPredecessors(const std::vector<TGtPredecessorEntry>& Entries) {
    std::string out;
    for (const TGtPredecessorEntry& e : Entries) {
        if (!out.empty())
            out += "; ";
        out += std::to_string(e.ID);
        out += GtDependencyLetters(e.Kind);
        if (e.Lag != 0)
            out += "+" + std::to_string(e.Lag) + "h";
    }
    return out;
}

std::vector<TGtPredecessorEntry> GtPredecessorsOf(const TGtCustomModel& Model, const TGtTask& Task) {
    std::vector<TGtPredecessorEntry> out;
    for (const TGtRelationShip* r : Model.GetRelationshipsTo(&Task))
        if (r && r->Predecessor())
            out.push_back({r->Predecessor()->ID(), r->DependType(), r->Interval()});
    return out;
}

std::string GtTableCellText(const TGtCustomModel& Model, const TGtTask& Task, TGtTableColumn Column) {
    switch (Column) {
    case tlID:
        return std::to_string(Task.ID());
    case tlName:
        return Task.Text();
    case tlStart:
        return GtFormatTableDate(Task.StartTime());
    case tlFinish:
        return GtFormatTableDate(Task.FinishTime());
    case tlHours:
        return std::to_string(Task.TotalHours());
    case tlComplete:
        return std::to_string(Task.CompleteRate()) + "%";
    case tlPredecessors:
        return GtFormatPredecessors(GtPredecessorsOf(Model, Task));
    case tlTotalSlack:
    case tlFreeSlack: {
        // A task the analysis has no result for shows an empty cell, since a 0 would read as no
        // slack.
        const TGtTaskSlack* S = Model.SlackAnalysis().Of(&Task);
        return S ? std::to_string(Column == tlTotalSlack ? S->Total : S->Free) : std::string();
    }
    case tlBaselineStart:
        return Task.Baseline() ? GtFormatTableDate(Task.Baseline()->Start) : std::string();
    case tlBaselineFinish:
        return Task.Baseline() ? GtFormatTableDate(Task.Baseline()->Finish) : std::string();
    case tlFinishVariance: {
        const TGtBaseline* B = Task.Baseline();
        const TGtWeekCalendar* Cal = Model.WeekCalendar();
        if (!B || !Cal)
            return {};
        // Working hours from the agreed finish to the present one; positive when late.
        const TDateTime F = Task.FinishTime();
        // Both branches pass the earlier time first and the sign is added afterwards: four working
        // hours late shows 4, four hours early shows -4.
        return std::to_string(F >= B->Finish ? Cal->WorkHoursBetween(B->Finish, F) : -Cal->WorkHoursBetween(F, B->Finish));
    }
    }
    return {};
}
