/*
 * Turns CSV text into a plan, and a model's tasks back into CSV text. Reading goes in passes: the
 * bytes are split into fields that remember their lines, the header fixes where each known column
 * stands, and each later record becomes a checked row. Only then are parent IDs resolved, tasks
 * put into the plan with parents first, and predecessor IDs checked. Bad input ends in an
 * exception, so a caller gets a whole plan or none. Writing makes one pass over the model's rows
 * and quotes a field only when its content needs it.
 */
#include "formats/GtCsv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "formats/GtTaskWalk.h"
#include "rtl/SysUtils.h"

namespace {

using kwg::IntToStr;

// Line is where the field begins. It can lie below the record's own line when an earlier quoted
// field holds line breaks.
struct TField {
    std::string Text;
    int Line = 0;
};

struct TRecord {
    std::vector<TField> Fields;
    int Line = 0;
};

// Column is the number of the field counted from 1, not a character position; 0 leaves it out of
// the message.
[[noreturn]] void Fail(int Line, int Column, const std::string& What) {
    throw EGtFormatError("CSV: line " + IntToStr(Line) + (Column > 0 ? ", column " + IntToStr(Column) : "") + ": " +
                         What);
}

// Splits the text into records; a quoted field may span lines.
std::vector<TRecord> Records(const std::string& Text) {
    std::vector<TRecord> Out;
    std::size_t i = 0;
    // Left in place, the byte-order mark would become part of the first header name, which would
    // then match no column.
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    int Line = 1;
    const std::size_t N = Text.size();
    while (i < N) {
        TRecord R;
        R.Line = Line;
        // One pass per field. A comma always starts another one, so "a," gives two fields, the
        // second empty, even at the end of the text.
        while (true) {
            TField F;
            F.Line = Line;
            const int Column = static_cast<int>(R.Fields.size()) + 1;
            if (i < N && Text[i] == '"') {
                ++i;
                while (true) {
                    // Reports the line where the quote was opened, since by now Line may have run
                    // to the end of the file.
                    if (i >= N)
                        Fail(F.Line, Column, "a quoted field is not closed");
                    char c = Text[i++];
                    if (c == '"') {
                        // A doubled quote stands for one quote character: "a""b" in quotes reads
                        // as a"b. A single one closes the field.
                        if (i < N && Text[i] == '"') {
                            F.Text += '"';
                            ++i;
                        } else {
                            break;
                        }
                    } else {
                        // Line breaks inside quotes are kept in the text but still counted, so
                        // later messages name the right line.
                        if (c == '\n')
                            ++Line;
                        F.Text += c;
                    }
                }
                if (i < N && Text[i] != ',' && Text[i] != '\r' && Text[i] != '\n')
                    Fail(Line, Column, "text after the closing quote of a field");
            } else {
                while (i < N && Text[i] != ',' && Text[i] != '\r' && Text[i] != '\n') {
                    if (Text[i] == '"')
                        Fail(Line, Column, "a quote inside a field that is not quoted");
                    F.Text += Text[i++];
                }
            }
            R.Fields.push_back(std::move(F));
            if (i < N && Text[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        // Takes CR LF, a lone LF or a lone CR as one line end.
        if (i < N && Text[i] == '\r')
            ++i;
        if (i < N && Text[i] == '\n')
            ++i;
        // Counted before empty records are dropped, so the records after them keep their true line
        // numbers.
        ++Line;
        // Empty lines carry no row.
        if (!(R.Fields.size() == 1 && R.Fields[0].Text.empty()))
            Out.push_back(std::move(R));
    }
    return Out;
}

// The enumerators index both ColumnNames and the Columns array in ReadCsv, so names and
// enumerators must stay in the same order, with coCount last.
enum TColumn { coID, coName, coParent, coStart, coFinish, coHours, coComplete, coMilestone, coPredecessors, coCount };
const char* const ColumnNames[coCount] = {"ID",    "Name",     "Parent",    "Start",       "Finish",
                                          "Hours", "Complete", "Milestone", "Predecessors"};

// Parent is the ID as written in the file, since the parent's row may come later. Task.Parent is a
// different number, an index into the plan, and is set only when the tasks are put in order.
struct TRow {
    int Line = 0;
    int ID = 0;
    std::optional<int> Parent;
    TGtPlanTask Task;
    std::vector<std::pair<TGtPlanLink, int>> Links; // with the line of the field
};

bool WholeNumber(const std::string& Text, int& Value) { return kwg::TryStrToInt(Text, Value); }

// A missing kind means finish-to-start, so "3" and "3FS" are the same link. When Ok comes back
// false the returned kind means nothing.
TGtTaskDependency KindOf(const std::string& Text, bool& Ok) {
    Ok = true;
    const std::string K = kwg::UpperCase(Text);
    if (K == "FS" || K.empty())
        return ndFS;
    if (K == "SS")
        return ndSS;
    if (K == "FF")
        return ndFF;
    if (K == "SF")
        return ndSF;
    Ok = false;
    return ndFS;
}

// "3", "3FS", "3 SS + 2h", "5FF-1h" (a lead), separated by ';' or ','.
std::vector<TGtPlanLink> ParseLinks(const std::string& Text, int Line, int Column) {
    std::vector<TGtPlanLink> Out;
    std::string Item;
    // Parses one item after removing its blanks: digits, then letters, then a signed lag. For
    // "5FF-1h" i stops at 1 and KindEnd at 3, leaving "-1h", which becomes a lag of -1. In "3h"
    // the letter is taken for the kind, so the item is refused.
    auto Flush = [&]() {
        std::string S;
        for (char c : Item)
            if (c != ' ' && c != '\t')
                S += c;
        Item.clear();
        // Empty items are skipped, which allows "3;;4" and a separator at the end.
        if (S.empty())
            return;
        std::size_t i = 0;
        while (i < S.size() && std::isdigit(static_cast<unsigned char>(S[i])))
            ++i;
        std::size_t KindEnd = i;
        while (KindEnd < S.size() && std::isalpha(static_cast<unsigned char>(S[KindEnd])))
            ++KindEnd;
        TGtPlanLink L;
        bool Ok = i > 0 && WholeNumber(S.substr(0, i), L.Predecessor);
        if (Ok)
            L.Kind = KindOf(S.substr(i, KindEnd - i), Ok);
        if (Ok && KindEnd < S.size()) {
            // The rest starts with a character that is not a letter, so dropping a final h cannot
            // empty it and Lag[0] below stays valid.
            std::string Lag = S.substr(KindEnd);
            if (Lag.back() == 'h' || Lag.back() == 'H')
                Lag.pop_back();
            char* End = nullptr;
            // The sign is demanded here because strtod would also accept a number without one. A
            // sign with nothing after it is refused too.
            Ok = (Lag[0] == '+' || Lag[0] == '-') && Lag.size() > 1;
            if (Ok) {
                L.Lag = std::strtod(Lag.c_str(), &End);
                // strtod must have used up the whole text, and since it also accepts words such as
                // "inf" and "nan", the result must be finite.
                Ok = *End == '\0' && std::isfinite(L.Lag);
            }
        }
        if (!Ok)
            Fail(Line, Column, "'" + S + "' is not a predecessor such as 3FS or 5SS+2h");
        Out.push_back(L);
    };
    for (char c : Text) {
        if (c == ';' || c == ',')
            Flush();
        else
            Item += c;
    }
    // The last item has no separator after it to trigger this.
    Flush();
    return Out;
}

// Written to the minute, in the form that ReadCsv asks for in its messages.
std::string CsvDate(TDateTime Value) {
    const kwg::TDateParts P = kwg::DecodeDateTime(Value);
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d", P.Year, P.Month, P.Day, P.Hour, P.Minute);
    return Buf;
}

// Spaces at either end are quoted too, so that programs which trim bare fields keep them. Quotes
// inside the text are doubled, as Records expects.
void AppendField(std::string& Out, const std::string& Text) {
    bool Quote = Text.find_first_of(",\"\r\n") != std::string::npos ||
                 (!Text.empty() && (Text.front() == ' ' || Text.back() == ' '));
    if (!Quote) {
        Out += Text;
        return;
    }
    Out += '"';
    for (char c : Text) {
        if (c == '"')
            Out += '"';
        Out += c;
    }
    Out += '"';
}

} // namespace

std::string LinkText(int PredecessorID, TGtTaskDependency Kind, int Lag) {
    // Kind's numeric value picks the name, so this order must match the enum's.
    static const char* const Names[4] = {"SS", "SF", "FS", "FF"};
    std::string S = IntToStr(PredecessorID) + (Kind < 4 ? Names[Kind] : "FS");
    if (Lag > 0)
        S += "+" + IntToStr(Lag) + "h";
    return S;
}

TGtPlan ReadCsv(const std::string& Bytes, TDateTime DefaultStart) {
    std::vector<TRecord> Recs = Records(Bytes);
    if (Recs.empty())
        Fail(1, 0, "there is no header row");
    TGtPlan Plan;
    int Columns[coCount];
    // Each entry is the field position of a known column, or -1 when the header lacks it. That
    // also reveals a column given twice.
    std::fill(std::begin(Columns), std::end(Columns), -1);
    const TRecord& Header = Recs.front();
    for (std::size_t c = 0; c < Header.Fields.size(); ++c) {
        const std::string Name = kwg::Trim(Header.Fields[c].Text);
        int K = 0;
        while (K < coCount && !kwg::SameText(Name, ColumnNames[K]))
            ++K;
        if (K == coCount) {
            Plan.Warnings.push_back("CSV: the column '" + Name + "' is not imported");
            continue;
        }
        if (Columns[K] >= 0)
            Fail(Header.Line, static_cast<int>(c) + 1, "the column " + Name + " appears twice");
        Columns[K] = static_cast<int>(c);
    }
    if (Columns[coName] < 0)
        Fail(Header.Line, 0, "the header has no Name column");

    std::vector<TRow> Rows;
    std::unordered_map<int, std::size_t> ByID;
    std::optional<TDateTime> Earliest;
    for (std::size_t r = 1; r < Recs.size(); ++r) {
        const TRecord& Rec = Recs[r];
        if (Rec.Fields.size() > Header.Fields.size())
            Fail(Rec.Line, static_cast<int>(Header.Fields.size()) + 1,
                 "the row has " + IntToStr(static_cast<std::int64_t>(Rec.Fields.size())) + " fields, the header " +
                     IntToStr(static_cast<std::int64_t>(Header.Fields.size())));
        // A spreadsheet may leave out the empty cells at the end of a row.
        auto Cell = [&](TColumn K, int& Line, int& Column) -> std::string {
            // Sets the position even when the cell is missing, so an error can still point at it.
            // For a column the header lacks, Column becomes 0 and Fail leaves it out.
            Column = Columns[K] + 1;
            Line = Rec.Line;
            if (Columns[K] < 0 || static_cast<std::size_t>(Columns[K]) >= Rec.Fields.size())
                return {};
            Line = Rec.Fields[static_cast<std::size_t>(Columns[K])].Line;
            return Rec.Fields[static_cast<std::size_t>(Columns[K])].Text;
        };
        TRow Row;
        Row.Line = Rec.Line;
        // Cell writes the position here and Bad reads it, so each value must be checked before the
        // next cell is fetched, or the message would name the wrong place.
        int L = 0, C = 0;
        auto Bad = [&](TColumn K, const std::string& Text, const char* Want) {
            Fail(L, C, std::string(ColumnNames[K]) + " '" + Text + "' is not " + Want);
        };
        std::string V = kwg::Trim(Cell(coID, L, C));
        // Without an ID column the tasks are numbered from 1 in file order. Empty lines do not
        // count, as Records has already dropped them.
        if (Columns[coID] < 0)
            Row.ID = static_cast<int>(r);
        else if (!WholeNumber(V, Row.ID) || Row.ID < 0)
            Bad(coID, V, "an ID (a whole number, 0 or more)");
        // Rows.size() is the index this row will get, because it is appended at the end of the
        // loop body.
        if (!ByID.emplace(Row.ID, Rows.size()).second)
            Fail(L, C, "the ID " + IntToStr(Row.ID) + " is given twice");
        Row.Task.ID = Row.ID;
        Row.Task.Name = Cell(coName, L, C);
        V = kwg::Trim(Cell(coParent, L, C));
        if (!V.empty()) {
            int P = 0;
            if (!WholeNumber(V, P))
                Bad(coParent, V, "the ID of a parent task");
            Row.Parent = P;
        }
        V = kwg::Trim(Cell(coStart, L, C));
        if (!V.empty()) {
            TDateTime D = 0;
            if (!kwg::TryStrToDateTime(V, D))
                Bad(coStart, V, "a date and time YYYY-MM-DD HH:MM");
            Row.Task.Start = D;
            Earliest = Earliest ? std::min(*Earliest, D) : D;
        }
        V = kwg::Trim(Cell(coFinish, L, C));
        if (!V.empty()) {
            TDateTime D = 0;
            if (!kwg::TryStrToDateTime(V, D))
                Bad(coFinish, V, "a date and time YYYY-MM-DD HH:MM");
            Row.Task.Finish = D;
        }
        V = kwg::Trim(Cell(coHours, L, C));
        if (!V.empty()) {
            double H = 0;
            // The finite test is needed besides the limits: a NaN would pass both comparisons.
            if (!kwg::TryStrToFloat(V, H) || !std::isfinite(H) || H < 0 || H > 1e9)
                Bad(coHours, V, "a number of working hours");
            Row.Task.Hours = H;
        }
        // Hours win; the finish only stands in for them.
        if (Row.Task.Hours)
            Row.Task.Finish.reset();
        // "50%" and "50" mean the same; a lone "%" counts as an empty cell and leaves the default.
        V = kwg::Trim(Cell(coComplete, L, C));
        if (!V.empty() && V.back() == '%')
            V.pop_back();
        if (!V.empty() && (!WholeNumber(V, Row.Task.Complete) || Row.Task.Complete < 0 || Row.Task.Complete > 100))
            Bad(coComplete, V, "a completion from 0 to 100");
        V = kwg::Trim(Cell(coMilestone, L, C));
        if (V == "1" || kwg::SameText(V, "true") || kwg::SameText(V, "yes"))
            Row.Task.Milestone = true;
        else if (!V.empty() && V != "0" && !kwg::SameText(V, "false") && !kwg::SameText(V, "no"))
            Bad(coMilestone, V, "0 or 1");
        V = Cell(coPredecessors, L, C);
        for (TGtPlanLink& Link : ParseLinks(V, L, C))
            Row.Links.emplace_back(Link, L);
        Rows.push_back(std::move(Row));
    }

    // Parents before their children, siblings in the order of the rows.
    std::vector<std::vector<std::size_t>> Children(Rows.size());
    std::vector<std::size_t> Roots;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        if (!Rows[i].Parent) {
            Roots.push_back(i);
            continue;
        }
        auto It = ByID.find(*Rows[i].Parent);
        // Parents are looked up only after all rows are read, so a child may stand above its
        // parent. A task naming itself is caught here for a clearer message; longer loops show up
        // after the walk.
        if (It == ByID.end() || It->second == i)
            Fail(Rows[i].Line, Columns[coParent] + 1,
                 It == ByID.end() ? "no task has the parent ID " + IntToStr(*Rows[i].Parent)
                                  : "a task cannot be its own parent");
        Children[It->second].push_back(i);
    }
    const TDateTime ProjectStart = Earliest.value_or(DefaultStart);
    std::vector<int> PlanIndex(Rows.size(), -1);
    std::vector<std::pair<std::size_t, int>> Stack; // row, parent's plan index
    // An explicit stack keeps deep nesting off the call stack. Pushing in reverse makes the first
    // sibling come off first: with roots A and B and C under A, the plan gets A, C, B.
    for (auto It = Roots.rbegin(); It != Roots.rend(); ++It)
        Stack.emplace_back(*It, -1);
    while (!Stack.empty()) {
        // Copies the entry, because pop_back destroys the original.
        auto [Row, Parent] = Stack.back();
        Stack.pop_back();
        PlanIndex[Row] = static_cast<int>(Plan.Tasks.size());
        TGtPlanTask Task = Rows[Row].Task;
        Task.Parent = Parent;
        if (!Task.Start)
            Task.Start = ProjectStart;
        Plan.Tasks.push_back(std::move(Task));
        for (auto C = Children[Row].rbegin(); C != Children[Row].rend(); ++C)
            Stack.emplace_back(*C, PlanIndex[Row]);
    }
    // The walk starts from the roots, so rows whose parents form a loop, such as 1 under 2 and 2
    // under 1, are never reached and keep -1. Tasks hanging below such a loop are reported the
    // same way.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (PlanIndex[i] < 0)
            Fail(Rows[i].Line, Columns[coParent] + 1, "the parents form a cycle");
    // Link is a copy, so setting its successor leaves the row untouched. Both ends are IDs, not
    // plan indices.
    for (const TRow& Row : Rows)
        for (auto [Link, Line] : Row.Links) {
            if (!ByID.count(Link.Predecessor))
                Fail(Line, Columns[coPredecessors] + 1, "no task has the predecessor ID " + IntToStr(Link.Predecessor));
            Link.Successor = Row.ID;
            Plan.Links.push_back(Link);
        }
    CheckLinkCycles(Plan, "CSV");
    return Plan;
}

std::string WriteCsv(TGtCustomModel* Model, TGtWarnings& Warnings) {
    std::string Out = "ID,Name,Parent,Start,Finish,Hours,Complete,Milestone,Predecessors\r\n";
    int Split = 0;
    for (const TGtTaskRow& R : GtTaskRows(Model)) {
        TGtTask* T = R.Task;
        // Tasks with children are left out of the count, even when they have several durations.
        if (T->Durations()->Count() > 1 && !T->HasChildren())
            ++Split;
        std::string Links;
        // Each link is written on the row of its successor. The separator holds no comma, so a
        // list such as "3FS; 5SS+2h" needs no quotes.
        for (TGtRelationShip* L : Model->GetRelationshipsTo(T)) {
            if (!Links.empty())
                Links += "; ";
            Links += LinkText(L->Predecessor()->ID(), L->DependType(), L->Interval());
        }
        Out += IntToStr(T->ID());
        Out += ',';
        AppendField(Out, T->Text());
        Out += ',';
        // An empty cell marks a top-level task, as ReadCsv reads it.
        if (T->Parent())
            Out += IntToStr(T->ParentID());
        Out += ',' + CsvDate(T->StartTime()) + ',' + CsvDate(T->FinishTime()) + ',' + IntToStr(T->TotalHours()) + ',' +
               IntToStr(T->CompleteRate()) + ',' + (T->Milestone() ? "1" : "0") + ',';
        AppendField(Out, Links);
        Out += "\r\n";
    }
    if (Split > 0)
        Warnings.push_back("CSV keeps no segments: " + IntToStr(Split) +
                           (Split == 1 ? " split task keeps only its" : " split tasks keep only their") +
                           " first start and total hours");
    return Out;
}
