/*
 * Turns the text typed into a table cell, and the row commands, into changes of the model. A cell
 * edit passes its checks in a fixed order: the task must belong to the model, the column must take
 * typing, the text must parse, and the value must differ from the present one. Then Run carries
 * out the change as one step. Predecessors take a longer path, which plans the whole set of links
 * before it touches the model.
 */
#include "table/GtTableEdit.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int NewTaskHours = 8;

std::string_view Trimmed(std::string_view S) {
    // The cast matters: std::isspace is undefined for a negative char, which a UTF-8 byte can be
    // where char is signed.
    while (!S.empty() && std::isspace(static_cast<unsigned char>(S.front())))
        S.remove_prefix(1);
    while (!S.empty() && std::isspace(static_cast<unsigned char>(S.back())))
        S.remove_suffix(1);
    return S;
}

// A whole number from 0 to Max, with an optional suffix character (the % of Complete).
bool ParseWhole(std::string_view Text, int Max, char Suffix, int& Value) {
    std::string_view s = Trimmed(Text);
    // One suffix is taken off and the rest trimmed again, so "40 %" reads as 40. The suffix is
    // optional, so a plain "40" passes too.
    if (Suffix && !s.empty() && s.back() == Suffix)
        s = Trimmed(s.substr(0, s.size() - 1));
    // Nine digits at most, as the cell has always taken.
    size_t pos = 0;
    long long v = 0;
    // The limit counts characters after trimming, leading zeros included, so "0000000008" is
    // refused. Comparing pos with the size refuses text left over after the number, as in "8 x".
    if (s.size() > 9 || !GtReadTableNumber(s, pos, Max, v) || pos != s.size())
        return false;
    Value = static_cast<int>(v);
    return true;
}

std::string TaskName(const TGtTask* T) { return "task " + std::to_string(T->ID()); }

} // namespace

const char* TGtTableEditor::StepName(TGtTableColumn Column) {
    switch (Column) {
    case tlName:
        return "Rename";
    case tlStart:
        return "Edit Start";
    case tlFinish:
        return "Edit Finish";
    case tlHours:
        return "Edit Hours";
    case tlComplete:
        return "Edit Completion";
    case tlPredecessors:
        return "Edit Predecessors";
    default:
        break;
    }
    return "";
}

// Columns not listed here count as editable. A column added to the enum therefore needs either a
// case here or its own handling in StepName and SetCellText.
bool TGtTableEditor::IsEditable(const TGtTask& Task, TGtTableColumn Column) {
    switch (Column) {
    case tlID:
    case tlTotalSlack:
    case tlFreeSlack:
    case tlBaselineStart:
    case tlBaselineFinish:
    case tlFinishVariance:
        return false;
    case tlFinish:
    case tlHours:
        return !Task.HasChildren() && !Task.Milestone();
    default:
        return true;
    }
}

// The edits passed in capture their caller's locals by reference, and the callers read the results
// as soon as Run returns. A RunStep must therefore call Edit before it returns, not queue it for
// later.
void TGtTableEditor::Run(const char* Name, TGtTask* Task, const std::function<void()>& Edit) {
    if (RunStep) {
        RunStep(Name, Task, Edit);
        return;
    }
    // One undoable step, named after the edit and the task it concerns.
    TGtUndoStep step(FModel, GtStepName(Name, Task));
    Edit();
}

// Meant for cells that IsEditable has refused: the default branch assumes Finish or Hours and
// tells a parent from a milestone. A milestone with children gets the parent's text.
const char* TGtTableEditor::NotEditableText(const TGtTask& Task, TGtTableColumn Column) {
    switch (Column) {
    case tlID:
        return "The ID is given by the project and cannot be typed.";
    case tlTotalSlack:
    case tlFreeSlack:
    case tlFinishVariance:
        return "Slack and variance follow from the schedule and cannot be typed.";
    case tlBaselineStart:
    case tlBaselineFinish:
        return "A baseline is recorded by Set Baseline and cannot be typed.";
    default:
        return Task.HasChildren() ? "A parent's finish and hours follow its children." : "A milestone has no length.";
    }
}

bool TGtTableEditor::SetCellText(TGtTask* Task, TGtTableColumn Column, std::string_view Text, std::string& Error) {
    Error.clear();
    // Membership is tested before Task is dereferenced, since the table may still hold a pointer
    // to a task that has left the model.
    if (!FModel || !Task || !FModel->ContainsTask(Task)) {
        Error = "The task is no longer in the project.";
        return false;
    }
    if (!IsEditable(*Task, Column)) {
        Error = NotEditableText(*Task, Column);
        return false;
    }
    const char* step = StepName(Column);
    TGtWeekCalendar* calendar = FModel->WeekCalendar();
    switch (Column) {
    case tlName: {
        // The name is taken as typed, without trimming, and an empty one is accepted. Line breaks
        // are refused, not replaced.
        const std::string name(Text);
        if (name.find_first_of("\r\n") != std::string::npos) {
            Error = "A name is one line of text.";
            return false;
        }
        if (name == Task->Text())
            return true;
        Run(step, Task, [&] { Task->SetText(name); });
        return true;
    }
    case tlStart: {
        TDateTime start = 0;
        if (!GtParseTableDate(Text, start, Error))
            return false;
        // The comparison uses the date after ToWorkTime, so a typed time that the calendar maps to
        // the present start makes no step. MoveSubtreeTo still receives the date as typed.
        const TDateTime target = calendar ? calendar->ToWorkTime(start) : start;
        if (target == Task->StartTime())
            return true;
        Run(step, Task, [&] { FModel->MoveSubtreeTo(Task, start); });
        return true;
    }
    case tlFinish: {
        TDateTime finish = 0;
        if (!GtParseTableDate(Text, finish, Error))
            return false;
        // A new finish changes the length of the last segment alone; its start and the earlier
        // segments stay. This is why the typed date is measured against that segment's start and
        // not the task's.
        TGtDuration* last = Task->Durations()->Last();
        if (finish < last->StartTime()) {
            Error = "The finish " + GtFormatTableDate(finish) + " lies before the start " +
                    GtFormatTableDate(last->StartTime()) + (Task->Durations()->Count() > 1 ? " of the last segment." : ".");
            return false;
        }
        const int hours = calendar ? calendar->WorkHoursBetween(last->StartTime(), finish) : last->Hours();
        if (hours > GtTableMaxHours) {
            Error = "The finish lies more than " + std::to_string(GtTableMaxHours) + " working hours after the start.";
            return false;
        }
        // Dates are compared by the working hours they yield, so a different finish with the same
        // hours, such as one moved within a free period, makes no step.
        if (hours == last->Hours())
            return true;
        Run(step, Task, [&] { last->SetHours(hours); });
        return true;
    }
    case tlHours: {
        int total = 0;
        if (!ParseWhole(Text, GtTableMaxHours, 'h', total)) {
            Error = "Hours are a whole number from 0 to " + std::to_string(GtTableMaxHours) + ".";
            return false;
        }
        TGtDuration* last = Task->Durations()->Last();
        // The typed total covers all segments, but the last one takes up the difference. With
        // segments of 16 and 8 hours, typing 30 gives the last 14, typing 16 gives it 0, and
        // typing 10 is refused.
        const int earlier = Task->TotalHours() - last->Hours();
        if (total < earlier) {
            Error = "The earlier segments alone hold " + std::to_string(earlier) +
                    " hours: only the last segment's hours change.";
            return false;
        }
        if (total == Task->TotalHours())
            return true;
        Run(step, Task, [&] { last->SetHours(total - earlier); });
        return true;
    }
    case tlComplete: {
        int rate = 0;
        if (!ParseWhole(Text, 100, '%', rate)) {
            Error = "Complete is a whole percentage from 0 to 100.";
            return false;
        }
        if (rate == Task->CompleteRate())
            return true;
        Run(step, Task, [&] { Task->SetCompleteRate(rate); });
        return true;
    }
    case tlPredecessors:
        return SetPredecessors(Task, Text, Error);
    default:
        break;
    }
    return false;
}

// Makes the links into Task match the typed list. Each entry is paired with the link that already
// joins the two tasks, if there is one; links without an entry are removed, entries without a link
// are joined, and pairs that differ in kind or lag are adjusted in place.
bool TGtTableEditor::SetPredecessors(TGtTask* Task, std::string_view Text, std::string& Error) {
    std::vector<TGtPredecessorEntry> wanted;
    if (!GtParsePredecessors(Text, wanted, Error))
        return false;
    TGtRelationships* set = FModel->Relationships();
    const TGtRelationshipDynArray current = FModel->GetRelationshipsTo(Task);
    // Existing is null for an entry that needs a new link; otherwise it is the link to keep and
    // perhaps adjust.
    struct TPlan {
        TGtTask* Predecessor;
        TGtPredecessorEntry Entry;
        TGtRelationShip* Existing;
    };
    std::vector<TPlan> plan;
    // Everything is checked before anything changes: a refused entry leaves the links as they were.
    for (const TGtPredecessorEntry& e : wanted) {
        TGtTask* p = FModel->FindTaskByID(e.ID);
        if (!p) {
            Error = "No task has ID " + std::to_string(e.ID) + ".";
            return false;
        }
        if (p == Task) {
            Error = "A task cannot be its own predecessor.";
            return false;
        }
        if (p->IsAncestorOf(Task) || Task->IsAncestorOf(p)) {
            Error = "Task " + std::to_string(e.ID) + (p->IsAncestorOf(Task) ? " contains " : " lies inside ") +
                    TaskName(Task) + ": a parent and its descendants are not linked.";
            return false;
        }
        TGtRelationShip* existing = set->FindRelationship(p, Task);
        // A link that already exists skips the cycle and permission checks, since its two tasks
        // are joined already. For a new one, if task 5 follows from task 3, typing 5 as a
        // predecessor of 3 is refused.
        if (!existing) {
            if (set->IsReachable(p, Task)) {
                Error = "Linking task " + std::to_string(e.ID) + " would close a cycle: it already follows from " +
                        TaskName(Task) + ".";
                return false;
            }
            if (!FModel->CanJoin(p, Task, e.Kind)) {
                Error = "The project refused the link from task " + std::to_string(e.ID) + ".";
                return false;
            }
        }
        plan.push_back({p, e, existing});
    }
    std::vector<TGtRelationShip*> removed;
    for (TGtRelationShip* r : current) {
        // Links are matched by identity, not by kind, so retyping a predecessor with another kind
        // keeps its link object and does not remove and rejoin it.
        const bool kept = std::any_of(plan.begin(), plan.end(), [&](const TPlan& P) { return P.Existing == r; });
        if (!kept) {
            if (!FModel->CanRemove(r->Predecessor(), Task, r->DependType())) {
                Error = "The project refused to remove the link from task " + std::to_string(r->Predecessor()->ID()) + ".";
                return false;
            }
            removed.push_back(r);
        }
    }
    // Without this test, retyping the same list, perhaps in another order, would leave an empty
    // step on the undo stack.
    const bool changes = !removed.empty() || std::any_of(plan.begin(), plan.end(), [](const TPlan& P) {
        return !P.Existing || P.Existing->DependType() != P.Entry.Kind || P.Existing->Interval() != P.Entry.Lag;
    });
    if (!changes)
        return true;
    // New links come first because a join is the one operation here whose failure is handled. If
    // it fails, the old links have not been altered or removed yet, so deleting the links joined
    // so far restores the former set.
    Run(StepName(tlPredecessors), Task, [&] {
        std::vector<TGtRelationShip*> joined;
        for (const TPlan& p : plan) {
            if (p.Existing)
                continue;
            bool ok = false;
            TGtRelationShip* r = FModel->JoinRelationship(p.Predecessor, Task, ok, p.Entry.Kind);
            if (!ok || !r) {
                // Refused in the end after all (a veto that changed its mind): take back the links of this edit.
                for (TGtRelationShip* j : joined)
                    FModel->DeleteRelationship(j);
                Error = "The project refused the link from task " + std::to_string(p.Entry.ID) + ".";
                return;
            }
            joined.push_back(r);
            if (p.Entry.Lag != 0)
                r->SetInterval(p.Entry.Lag);
        }
        for (const TPlan& p : plan)
            if (p.Existing && (p.Existing->DependType() != p.Entry.Kind || p.Existing->Interval() != p.Entry.Lag)) {
                // The kind first, then the lag, whose setting applies the link once.
                p.Existing->SetDependType(p.Entry.Kind);
                p.Existing->SetInterval(p.Entry.Lag);
            }
        for (TGtRelationShip* r : removed)
            FModel->DeleteRelationship(r);
    });
    // The lambda returns nothing, so Error carries its outcome: SetCellText cleared it at the
    // start, and a refused join fills it.
    return Error.empty();
}

TGtTask* TGtTableEditor::InsertAfter(TGtTask* Current) {
    if (!FModel)
        return nullptr;
    // A current task from outside the model counts as none, so the new task goes to the end of the
    // top level.
    if (Current && !FModel->ContainsTask(Current))
        Current = nullptr;
    TGtTask* parent = Current ? Current->Parent() : nullptr;
    const int index = Current ? FModel->IndexOfTask(Current) + 1 : FModel->Count();
    // Without a current task the start comes from DefaultStart, or is 0 when that is unset.
    const TDateTime start = Current ? Current->StartTime() : DefaultStart ? DefaultStart() : 0;
    TGtTask* created = nullptr;
    // The step concerns no task, because the new one does not exist until the edit runs. The
    // pointer stays null if the runner never calls the edit.
    Run("New Task", nullptr, [&] { created = FModel->InsertNewTask(parent, index, start, NewTaskHours); });
    return created;
}

void TGtTableEditor::Delete(TGtTask* Task) {
    if (!FModel || !Task || !FModel->ContainsTask(Task))
        return;
    // Run builds the step's name before the edit runs, while Task still exists to be named.
    Run("Delete", Task, [&] { FModel->DeleteTask(Task); });
}

bool TGtTableEditor::Indent(TGtTask* Task, std::string& Error) {
    if (!FModel || !Task)
        return false;
    // Checked first, so that a refused indent makes no step.
    if (!FModel->CanIndentTask(Task, &Error))
        return false;
    // Starts as false so that a runner which does not call the edit reports failure.
    bool ok = false;
    Run("Indent", Task, [&] { ok = FModel->IndentTask(Task, &Error); });
    return ok;
}

bool TGtTableEditor::Outdent(TGtTask* Task, std::string& Error) {
    if (!FModel || !Task)
        return false;
    // A task without a parent is refused before Run, so the refusal makes no step.
    if (!FModel->ContainsTask(Task) || !Task->Parent()) {
        Error = "Task " + std::to_string(Task->ID()) + " is already at the top level.";
        return false;
    }
    bool ok = false;
    Run("Outdent", Task, [&] { ok = FModel->OutdentTask(Task, &Error); });
    return ok;
}
