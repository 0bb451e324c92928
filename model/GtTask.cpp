/*
 * Keeps each task's segments in step with the working calendar and passes edits on to the task's
 * model. An edit typically calls Touch so the undo stack hears of it first, then writes the
 * fields, then calls Changed. A segment's Changed climbs to its list, which merges and sorts the
 * segments and then has the task report tcSegments to the model. The list's FChangesEnabled flag
 * holds that chain back while several segments are edited together, so the model gets one report
 * about a finished list.
 */
#include "model/GtTask.h"

#include <algorithm>
#include <climits>
#include <typeinfo>
#include <utility>

#include "model/GtTaskModel.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------
// TGtDuration

TGtDuration::TGtDuration(TGtDurations* ADurations) : FDurations(ADurations) {}

// Looked up through list, task and model on every call, so nothing has to be refreshed when a link
// changes. A segment taken out of its list has no calendar and gets null here.
TGtWeekCalendar* TGtDuration::Calendar() const {
    TGtTask* task = FDurations ? FDurations->Task() : nullptr;
    return task && task->Model() ? task->Model()->WeekCalendar() : nullptr;
}

bool TGtDuration::HasCalendar() const { return Calendar() != nullptr; }

void TGtDuration::Touch() {
    if (TGtTask* task = FDurations ? FDurations->Task() : nullptr)
        task->Touch();
}

// Derives the finish from the start and hours already stored, so those must be set first. It does
// not call Changed; callers do that once their edit is complete. Without a calendar the finish
// stays as it was.
void TGtDuration::UpdateFinishTime() {
    Touch();
    if (TGtWeekCalendar* cal = Calendar())
        FFinishTime = cal->AddWorkHours(FHours, FStartTime);
}

void TGtDuration::UpdateHours() {
    Touch();
    if (TGtWeekCalendar* cal = Calendar())
        FHours = cal->WorkHoursBetween(FStartTime, FFinishTime);
}

void TGtDuration::Changed() {
    if (FDurations)
        FDurations->Changed();
}

void TGtDuration::SetHours(int AHours) {
    if (AHours == FHours)
        return;
    Touch();
    FHours = AHours;
    UpdateFinishTime();
    Changed();
}

// For segments of 8, 4 and 6 hours the second one gives 8 + 4 = 12. A segment that is in no list
// gives its own hours.
int TGtDuration::HoursThrough() const {
    int sum = 0;
    if (!FDurations)
        return FHours;
    for (int i = 0; i < FDurations->Count(); ++i) {
        const TGtDuration* d = FDurations->Items(i);
        sum += d->FHours;
        if (d == this)
            return sum;
    }
    return FHours;
}

void TGtDuration::SetStartAndHours(int AHours, TDateTime AStart) {
    Touch();
    if (TGtWeekCalendar* cal = Calendar()) {
        FHours = AHours;
        // The start must be moved into working time before UpdateFinishTime, which counts the
        // hours from FStartTime.
        FStartTime = cal->ToWorkTime(AStart);
        UpdateFinishTime();
    } else {
        // Without a calendar no working time can be counted: the segment keeps its length.
        const TDateTime length = FFinishTime - FStartTime;
        FStartTime = AStart;
        FHours = AHours;
        // A finish that lies before the start counts as length zero, so the new finish never
        // precedes the new start.
        FFinishTime = AStart + std::max(0.0, length);
    }
    Changed();
}

void TGtDuration::SetWorkedPeriod(int AHours, TDateTime AStart, TDateTime AFinish) {
    // The steps of SetStartAndHours, reports and undo records included.
    Touch();
    FHours = AHours;
    FStartTime = AStart;
    // Matches the second Touch that SetStartAndHours makes through UpdateFinishTime.
    Touch();
    FFinishTime = AFinish;
    Changed();
}

// Accepts the two ends in either order. With a calendar the hours are counted from the period and
// the finish is then derived again from those whole hours, so the stored ends can differ from the
// ones passed in. Without a calendar the ends are stored as given and FHours is left alone.
void TGtDuration::SetPeriod(TDateTime AStart, TDateTime AFinish) {
    Touch();
    FStartTime = AStart;
    FFinishTime = AFinish;
    if (FStartTime > FFinishTime)
        std::swap(FStartTime, FFinishTime);
    if (TGtWeekCalendar* cal = Calendar()) {
        FStartTime = cal->ToWorkTime(FStartTime);
        UpdateHours();
        UpdateFinishTime();
    }
    Changed();
}

// Takes over only the two dates. The hours are counted anew on this segment's own calendar, if it
// has one.
void TGtDuration::AssignPeriod(TGtDuration* ASegment) {
    if (ASegment)
        SetPeriod(ASegment->FStartTime, ASegment->FFinishTime);
}

// ---------------------------------------------------------------------------------------
// TGtDurations

namespace {

enum class TRangeRelation { Contained, Equal, Disjoint, Overlapping };

// Contained holds whichever range is the inner one, but only when both ends differ strictly.
// Ranges that share one end, or merely touch, are Overlapping: 1-3 and 3-5 overlap, as do 1-5 and
// 1-3, while 1-3 and 4-5 are Disjoint.
TRangeRelation CompareRanges(const TGtDuration& A, const TGtDuration& B) {
    const double as = A.StartTime(), af = A.FinishTime(), bs = B.StartTime(), bf = B.FinishTime();
    if ((as > bs && af < bf) || (as < bs && af > bf))
        return TRangeRelation::Contained;
    if (as == bs && af == bf)
        return TRangeRelation::Equal;
    if (as > bf || bs > af)
        return TRangeRelation::Disjoint;
    return TRangeRelation::Overlapping;
}

bool IsLater(const TGtDuration& A, const TGtDuration& B) {
    switch (CompareRanges(A, B)) {
    case TRangeRelation::Contained:
        return A.StartTime() > B.StartTime();
    case TRangeRelation::Disjoint:
        // For disjoint ranges, B starting before A finishes can only mean that B lies wholly
        // before A.
        return B.StartTime() < A.FinishTime();
    default:
        throw EGtError("Can't compare time range !");
    }
}

// Whether B is absorbed by A (and is to be dropped).
bool MergeInto(TGtDuration& A, const TGtDuration& B) {
    switch (CompareRanges(A, B)) {
    case TRangeRelation::Contained:
        // Either range may be the outer one. If A is 3-4 and B is 1-6, A must grow to 1-6 before B
        // is dropped; the other way round A already covers B.
        if (A.StartTime() > B.StartTime())
            A.SetPeriod(B.StartTime(), B.FinishTime());
        return true;
    case TRangeRelation::Overlapping:
        A.SetPeriod(std::min(A.StartTime(), B.StartTime()), std::max(A.FinishTime(), B.FinishTime()));
        return true;
    case TRangeRelation::Equal:
        return true;
    case TRangeRelation::Disjoint:
        break;
    }
    return false;
}

// Exchanges the periods and leaves the objects in their places, so a pointer to a segment keeps
// its list position but may show other dates afterwards.
void SwapIfLater(TGtDuration& A, TGtDuration& B) {
    if (CompareRanges(A, B) != TRangeRelation::Disjoint || !IsLater(A, B))
        return;
    // A's dates are saved first because AssignPeriod overwrites them.
    const TDateTime s = A.StartTime(), f = A.FinishTime();
    A.AssignPeriod(&B);
    B.SetPeriod(s, f);
}

} // namespace

TGtDurations::TGtDurations(TGtTask* ATask) : FTask(ATask) {
    // Room for three costs the allocator's smallest block, as one does: split tasks need no
    // second block.
    FList.reserve(3);
    Add();
}

TGtDurations::~TGtDurations() {
    FDestroying = true;
    FChangesEnabled = false;
    while (!FList.empty())
        FList.pop_back();
}

TGtDuration* TGtDurations::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + kwg::IntToStr(Index) + ")");
    return FList[static_cast<size_t>(Index)].get();
}

int TGtDurations::IndexOf(const TGtDuration* ASegment) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == ASegment)
            return static_cast<int>(i);
    return -1;
}

TGtDuration* TGtDurations::Add() {
    if (FTask)
        FTask->Touch();
    FList.push_back(std::make_unique<TGtDuration>(this));
    return FList.back().get();
}

// An index outside the list is ignored, which also covers the -1 that Remove passes for a segment
// of another list. No change is reported from here.
void TGtDurations::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        return;
    if (FList.size() <= 1 && !FDestroying)
        return;
    if (FTask && !FDestroying)
        FTask->Touch();
    // The segment is moved out first and freed on return, when the list is already whole again.
    std::unique_ptr<TGtDuration> gone = std::move(FList[static_cast<size_t>(Index)]);
    FList.erase(FList.begin() + Index);
}

void TGtDurations::Remove(TGtDuration* ASegment) { Delete(IndexOf(ASegment)); }

TGtDuration* TGtDurations::Next(const TGtDuration* ASegment) const {
    const int i = IndexOf(ASegment);
    return i >= 0 && i + 1 < Count() ? FList[static_cast<size_t>(i + 1)].get() : nullptr;
}

TGtDuration* TGtDurations::Prior(const TGtDuration* ASegment) const {
    const int i = IndexOf(ASegment);
    return i > 0 ? FList[static_cast<size_t>(i - 1)].get() : nullptr;
}

// Unlike Delete, this takes even the only segment, so the list can be left empty and First and
// Last then return null.
std::unique_ptr<TGtDuration> TGtDurations::Extract(TGtDuration* ASegment) {
    const int i = IndexOf(ASegment);
    if (i < 0)
        return nullptr;
    if (FTask)
        FTask->Touch();
    std::unique_ptr<TGtDuration> result = std::move(FList[static_cast<size_t>(i)]);
    FList.erase(FList.begin() + i);
    // Cut off from the list, the segment no longer reaches a calendar, the undo stack or the
    // task's reports.
    result->FDurations = nullptr;
    return result;
}

int TGtDurations::TotalHours() const {
    // Segments read from a file may each hold nearly the whole range; the sum saturates.
    long long sum = 0;
    for (const auto& d : FList)
        sum += d->Hours();
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void TGtDurations::Clear() {
    // Runs from the end so that a deletion does not shift the indexes still to be visited.
    for (int i = Count() - 1; i >= (FDestroying ? 0 : 1); --i)
        Delete(i);
}

// Keeps starts and hours and derives only the finishes; Reschedule also moves the starts into
// working time.
void TGtDurations::Recalculate() {
    for (const auto& d : FList)
        d->UpdateFinishTime();
    Changed();
}

void TGtDurations::Reschedule() {
    // With reports on, each SetStartAndHours would run Normalize, which can merge and reorder
    // segments under this loop. The former value is restored, not simply true, so a call made
    // while an outer edit holds reports back stays silent.
    const bool enabled = FChangesEnabled;
    FChangesEnabled = false;
    try {
        for (size_t i = 0; i < FList.size(); ++i) {
            TGtDuration* d = FList[i].get();
            d->SetStartAndHours(d->Hours(), d->StartTime());
        }
    } catch (...) {
        FChangesEnabled = enabled;
        throw;
    }
    FChangesEnabled = enabled;
    Changed();
}

void TGtDurations::ShiftTo(TDateTime ATime) {
    if (FList.empty())
        return;
    TGtWeekCalendar* cal = FList.front()->Calendar();
    const TDateTime target = cal ? cal->ToWorkTime(ATime) : ATime;
    // One offset serves all segments. If the first moves from 10 to 15, one starting at 12 is
    // aimed at 17, and each start is then moved into working time by itself, so gaps can change.
    const TDateTime delta = target - FList.front()->StartTime();
    const bool enabled = FChangesEnabled;
    FChangesEnabled = false;
    try {
        for (size_t i = 0; i < FList.size(); ++i) {
            TGtDuration* d = FList[i].get();
            d->SetStartAndHours(d->Hours(), d->StartTime() + delta);
        }
    } catch (...) {
        FChangesEnabled = enabled;
        throw;
    }
    FChangesEnabled = enabled;
}

void TGtDurations::MoveTo(TDateTime ATime) {
    ShiftTo(ATime);
    Changed();
}

void TGtDurations::Changed() {
    if (!FChangesEnabled)
        return;
    // Normalised before the report, so the model is told about a list that is already sorted and
    // merged.
    Normalize();
    if (FTask)
        FTask->Changed(tcSegments);
}

// Compares each segment with the later ones, merging or swapping periods. Calendar adjustments
// aside, 5-6, 1-2, 2-3 first becomes 1-2, 5-6, 2-3 by a swap; then 1-2 absorbs the touching 2-3,
// and the restart finds 1-3, 5-6 in order.
void TGtDurations::Normalize() {
    if (!FChangesEnabled)
        return;
    if (FTask && FList.size() > 1)
        FTask->Touch();
    // A merge frees a segment and starts over; the loop ends because every restart has one
    // segment fewer.
    for (;;) {
        // MergeInto and SwapIfLater set periods, and each of those calls Changed; with the flag
        // on, that would enter Normalize again from inside this loop.
        FChangesEnabled = false;
        bool restart = false;
        try {
            const size_t n = FList.size();
            for (size_t i = 0; n > 1 && i + 1 < FList.size() && !restart; ++i) {
                const size_t last = FList.size();
                for (size_t j = i + 1; j < last && j < FList.size(); ++j) {
                    if (MergeInto(*FList[i], *FList[j])) {
                        std::unique_ptr<TGtDuration> gone = std::move(FList[j]);
                        FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(j));
                        restart = true;
                        break;
                    }
                    SwapIfLater(*FList[i], *FList[j]);
                }
            }
        } catch (...) {
            FChangesEnabled = true;
            throw;
        }
        FChangesEnabled = true;
        if (!restart)
            return;
    }
}

std::vector<TGtDurations::TPeriod> TGtDurations::Periods() const {
    std::vector<TPeriod> result;
    result.reserve(FList.size());
    for (const auto& d : FList)
        result.push_back({d->StartTime(), d->FinishTime(), d->Hours()});
    return result;
}

// ---------------------------------------------------------------------------------------
// TGtTask

namespace {
TGtCustomModel* ModelOwner(TComponent* AOwner) {
    // The workbench's own model class is told by its type alone: a load makes a million tasks.
    if (AOwner && typeid(*AOwner) == typeid(TGtSimpleModel))
        return static_cast<TGtSimpleModel*>(AOwner);
    // A null owner also yields null here and is refused like one of the wrong class.
    auto* model = dynamic_cast<TGtCustomModel*>(AOwner);
    if (!model)
        throw EGtError("Owner is not inherits from TkwCustomTaskPool!");
    return model;
}
} // namespace

TGtTask::TGtTask(TComponent* AOwner) : FModel(ModelOwner(AOwner)) {}

TGtTask::~TGtTask() {
    // Deleted directly rather than through the model: the model must not keep it.
    if (FModel)
        FModel->TaskDestroyed(this);
    FDestroying = true;
    FSegments.FDestroying = true; // the segments go with the members
}

std::unique_ptr<TGtTask> TGtTask::Create(TComponent* AOwner) { return std::make_unique<TGtTask>(AOwner); }

void TGtTask::Touch(bool AView) {
    if (FModel && FModel->FUndo)
        FModel->FUndo->TouchTask(this, AView);
}

void TGtTask::Changed(std::uint8_t Kind) {
    if (FModel && !FDestroying)
        FModel->DoTaskChanged(this, Kind);
}

void TGtTask::SetParent(TGtTask* AParent) {
    if (!FModel)
        return;
    FModel->MoveTask(this, AParent);
    // The outcome is checked because MoveTask may leave the task where it was. FInTree is needed
    // as well, since a task outside the tree has no parent either and would look like a top-level
    // one.
    if (FParent == AParent && FInTree)
        Changed(tcParent);
}

// Uses up the completed hours segment by segment. With segments of 8, 4 and 6 hours at 50 percent,
// 9 hours are done: 8 leaves 1, the next 4 makes it negative, so the first segment is returned.
// Null means that not even the first segment is finished, or that hours remain after the last.
TGtDuration* TGtTask::LastCompletedDuration() const {
    int remainder = CompletedHours();
    TGtDuration* prior = nullptr;
    for (int i = 0; i < FSegments.Count(); ++i) {
        TGtDuration* d = FSegments.Items(i);
        remainder -= d->Hours();
        if (remainder == 0)
            return d;
        if (remainder < 0)
            return prior;
        prior = d;
    }
    return nullptr;
}

TGtDuration* TGtTask::CurrentDuration() const {
    TGtDuration* done = LastCompletedDuration();
    // Null from LastCompletedDuration normally means work is still in the first segment; the test
    // singles out the case where all hours are done and no segment is current.
    if (!done)
        return CompletedHours() > 0 && CompletedHours() >= TotalHours() ? nullptr : FSegments.First();
    return FSegments.Next(done);
}

void TGtTask::SetCompleteRate(int Value) {
    if (Value == FCompleteRate || Value > 100)
        return;
    Touch();
    FCompleteRate = Value;
    Changed(tcCompleteRate);
}

int TGtTask::CompletedHours() const {
    // The product is formed in 64 bits because large hour totals times the rate would overflow an
    // int. The result is cut, not rounded: 18 hours at 55 percent give 9.9 and so 9.
    const std::int64_t product = static_cast<std::int64_t>(TotalHours()) * FCompleteRate;
    return static_cast<int>(kwg::Trunc(static_cast<double>(product) / 100.0));
}

void TGtTask::SetCompletedHours(int AHours) {
    const int total = TotalHours();
    if (total == 0)
        return; // no rate follows from hours of nothing
    // The rate is a whole percentage, cut towards zero: 1 hour of 3 is stored as 33. A result
    // above 100 leaves the task unchanged.
    std::int64_t rate = kwg::Trunc(static_cast<double>(AHours) / total * 100.0);
    if (rate > 100)
        return;
    // A large negative hour count can give a rate below the int range, so it is limited before the
    // cast.
    SetCompleteRate(static_cast<int>(std::max<std::int64_t>(rate, INT_MIN)));
}

void TGtTask::SetExpanded(bool Value) {
    if (Value == FExpanded)
        return;
    Touch(true);
    FExpanded = Value;
    Changed(tcExpanded);
}

void TGtTask::SetID(int Value) {
    const int old = FID;
    if (old != Value)
        Touch();
    FID = Value;
    // The task already carries the new ID at this point, so the old one is passed along.
    if (FModel && old != Value)
        FModel->TaskIDChanged(this, old);
}

void TGtTask::SetMilestone(bool Value) {
    if (Value == FMilestone)
        return;
    Touch();
    // Set before the segments change, because SetHours can report tcSegments at once and the model
    // should then already see the new state. A milestone is reduced to one segment of zero hours;
    // leaving that state gives the first segment one hour.
    FMilestone = Value;
    if (Value) {
        FSegments.Clear();
        FSegments.First()->SetHours(0);
    } else {
        FSegments.First()->SetHours(1);
    }
    Changed(tcMilestone);
}

// A negative ID moves the task to the top level, and an ID that no task has leaves it in place.
// Unlike SetParent, this does not itself report tcParent.
void TGtTask::SetParentID(int AID) {
    if (!FModel)
        return;
    if (AID < 0) {
        FModel->MoveTask(this, nullptr);
        return;
    }
    if (TGtTask* found = FModel->FindTaskByID(AID))
        FModel->MoveTask(this, found);
}

std::string TGtTask::Text() const { return FText.empty() ? "Task" + kwg::IntToStr(FID) : FText; }

void TGtTask::SetDescription(const std::string& Value) {
    if (Value != FDescription)
        Touch();
    FDescription = Value;
}

void TGtTask::SetText(const std::string& Value) {
    if (Value != FText)
        Touch();
    FText = Value;
    // Reported even when the text is the same; only the undo record depends on a difference.
    Changed(tcText);
}

TDateTime TGtTask::StartTime() const { return FSegments.First()->StartTime(); }

// The last segment holds the latest finish only because Normalize keeps the list sorted and free
// of overlaps.
TDateTime TGtTask::FinishTime() const { return FSegments.Last()->FinishTime(); }

void TGtTask::SetBaseline(const TGtBaseline* Value) {
    // Returns when nothing would change: an equal baseline is already stored, or none is to be
    // removed and none exists.
    if (Value ? (FBaseline && *FBaseline == *Value) : !FBaseline)
        return;
    Touch();
    FBaseline = Value ? std::make_unique<TGtBaseline>(*Value) : nullptr;
    if (Value && FModel)
        ++FModel->FBaselinesGiven;
    Changed(tcBaseline);
}

TGtTask* TGtTask::Child(int Index) const {
    if (Index < 0 || Index >= ChildCount())
        throw EListError("List index out of bounds (" + kwg::IntToStr(Index) + ")");
    return FChildren[static_cast<size_t>(Index)];
}

TGtTask* TGtTask::FirstChild() const { return FModel ? FModel->FirstChild(this) : nullptr; }

TGtTask* TGtTask::NextChild(TGtTask* AChild) const { return FModel ? FModel->NextChild(this, AChild) : nullptr; }

bool TGtTask::IsAncestorOf(const TGtTask* ATask) const {
    // Walking up from the other task gives the same answer as searching down, without
    // recursion over the depth of the tree.
    for (const TGtTask* p = ATask ? ATask->FParent : nullptr; p; p = p->FParent)
        if (p == this)
            return true;
    return false;
}

// Only the ancestors count; whether the task itself is expanded does not matter.
bool TGtTask::IsVisible() const {
    for (const TGtTask* p = FParent; p; p = p->FParent)
        if (!p->FExpanded)
            return false;
    return true;
}

void TGtTask::DeleteChildren() {
    while (!FChildren.empty()) {
        const size_t before = FChildren.size();
        // The front child is read afresh each time because DeleteTask is expected to shorten this
        // very list.
        FModel->DeleteTask(FChildren.front());
        if (FChildren.size() == before)
            break; // the child is not in the model's tree: nothing can remove it
    }
}
