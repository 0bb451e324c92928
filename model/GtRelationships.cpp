#include "model/GtRelationships.h"

#include <algorithm>
#include <typeinfo>

#include "model/GtTaskModel.h"
#include "rtl/Parallel.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------
// TGtRelationShip

void TGtRelationShip::Touch() {
    if (FRelationships && FRelationships->Model() && FRelationships->Model()->UndoStack())
        FRelationships->Model()->UndoStack()->TouchRelationship(this);
}

void TGtRelationShip::SetDependType(TGtTaskDependency Value) {
    if (Value == FDependType)
        return;
    Touch();
    FDependType = Value;
    if (FRelationships && FRelationships->Model())
        FRelationships->Model()->TouchDates();
}

void TGtRelationShip::SetInterval(int Value) {
    if (Value != FInterval)
        Touch();
    FInterval = Value;
    if (!FRelationships)
        return;
    if (FRelationships->Model())
        FRelationships->Model()->TouchDates();
    FRelationships->Apply(this);
    if (FRelationships->Model())
        FRelationships->Model()->Changed(mcRelationships);
}

int TGtRelationShip::Index() const {
    if (FRelationships)
        FRelationships->Pack();
    return FIndex;
}

void TGtRelationShip::AssignTo(TPersistent* Dest) {
    if (auto* other = dynamic_cast<TGtRelationShip*>(Dest)) {
        const TGtTask* oldPredecessor = other->FPredecessor;
        const TGtTask* oldSuccessor = other->FSuccessor;
        other->Touch();
        other->FDependType = FDependType;
        other->FPredecessor = FPredecessor;
        other->FSuccessor = FSuccessor;
        other->FInterval = FInterval;
        // An item of a set stays findable under its new tasks.
        if (other->FRelationships && other->FRelationships->Contains(other)) {
            other->FRelationships->Relink(other, oldPredecessor, oldSuccessor);
            if (TGtCustomModel* model = other->FRelationships->Model())
                model->TouchDates();
        }
    }
}

// ---------------------------------------------------------------------------------------
// TGtRelationships

TGtRelationships::TGtRelationships(TGtCustomModel* AModel) : FModel(AModel) {}

TGtRelationships::~TGtRelationships() {
    // The tasks keep their lists: none may point at the dependencies freed here, unless the
    // tasks go with the model.
    if (FModel && FModel->IsDestroying())
        return;
    for (const auto& d : FItems)
        if (d) {
            Unlink(&TGtTask::FLinksFrom, d->FPredecessor, d.get(), &TGtRelationShip::FFromSlot);
            Unlink(&TGtTask::FLinksTo, d->FSuccessor, d.get(), &TGtRelationShip::FToSlot);
        }
}

TGtLinkList* TGtRelationships::ListOf(const TGtTask* ATask, TSide ASide) {
    // The set files its items in the tasks it links, which it does not own.
    return ATask ? &(const_cast<TGtTask*>(ATask)->*ASide) : nullptr;
}

std::unique_ptr<TGtRelationships> TGtRelationships::Create(TGtCustomModel* AModel) {
    return std::make_unique<TGtRelationships>(AModel);
}

bool TGtRelationships::Contains(const TGtRelationShip* ARelationship) const {
    return FMembers.contains(ARelationship);
}

TGtRelationShip* TGtRelationships::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + kwg::IntToStr(Index) + ")");
    Pack();
    return FItems[static_cast<size_t>(Index)].get();
}

void TGtRelationships::Pack() const {
    if (FHoles == 0)
        return;
    size_t to = 0;
    for (size_t from = 0; from < FItems.size(); ++from)
        if (FItems[from]) {
            FItems[from]->FIndex = static_cast<int>(to);
            if (from != to)
                FItems[to] = std::move(FItems[from]);
            ++to;
        }
    FItems.resize(to);
    FHoles = 0;
}

void TGtRelationships::Reserve(std::size_t ACount) {
    TGtPooled<TGtRelationShip>::Reserve(ACount);
    FItems.reserve(FItems.size() + ACount);
    FMembers.reserve(FMembers.size() + ACount);
}

TGtRelationShip* TGtRelationships::Add(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind) {
    TGtRelationShip* d = AddItem(APredecessor, ASuccessor, AKind);
    Apply(d);
    return d;
}

TGtRelationShip* TGtRelationships::AddItem(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind) {
    auto item = std::make_unique<TGtRelationShip>(this);
    TGtRelationShip* d = item.get();
    d->FDependType = AKind;
    d->FPredecessor = APredecessor;
    d->FSuccessor = ASuccessor;
    d->FID = FNextID++;
    d->FIndex = static_cast<int>(FItems.size());
    FItems.push_back(std::move(item));
    FMembers.insert(d);
    if (FModel)
        FModel->TouchStructure();
    // New items go last, so appending keeps the per-task lists in set order.
    Append(&TGtTask::FLinksFrom, APredecessor, d, &TGtRelationShip::FFromSlot);
    Append(&TGtTask::FLinksTo, ASuccessor, d, &TGtRelationShip::FToSlot);
    if (FModel && FModel->UndoStack())
        FModel->UndoStack()->RelationshipAdded(d);
    return d;
}

bool TGtRelationships::MayJoin(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined, TGtTaskDependency AKind,
                               const TPending* AAhead) {
    Joined = FModel ? FModel->CanJoin(APredecessor, ASuccessor, AKind) : true;
    if (!Joined)
        return false;
    Joined = false;
    if (!ASuccessor || !APredecessor || APredecessor == ASuccessor)
        return false;
    // A task outside the model's tree could be freed behind the set's back.
    if (FModel && !AAhead && (!FModel->ContainsTask(APredecessor) || !FModel->ContainsTask(ASuccessor)))
        return false;
    if (APredecessor->Destroying() || ASuccessor->Destroying())
        return false;
    // IsRelated (which covers any dependency between the two, so one of this kind too).
    return !(AAhead ? AAhead->Kin : IsKin(APredecessor, ASuccessor)) && !IsLinked(APredecessor, ASuccessor);
}

TGtRelationShip* TGtRelationships::Join(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined,
                                        TGtTaskDependency AKind) {
    if (!MayJoin(APredecessor, ASuccessor, Joined, AKind))
        return nullptr;
    TGtRelationShip* d = Add(APredecessor, ASuccessor, AKind);
    Joined = true;
    return d;
}

void TGtRelationships::Append(TSide ASide, const TGtTask* ATask, TGtRelationShip* ARelationship, TSlot ASlot) {
    TGtLinkList* links = ListOf(ATask, ASide);
    if (!links)
        return;
    ARelationship->*ASlot = static_cast<int>(links->size());
    links->push_back(ARelationship);
}

void TGtRelationships::PackLinks(TGtLinkList& ALinks, TSlot ASlot) {
    if (ALinks.FHoles == 0)
        return;
    size_t to = 0;
    for (size_t from = 0; from < ALinks.size(); ++from)
        if (TGtRelationShip* d = ALinks[from]) {
            d->*ASlot = static_cast<int>(to);
            ALinks[to++] = d;
        }
    ALinks.truncate(to);
    ALinks.FHoles = 0;
}

void TGtRelationships::Unlink(TSide ASide, const TGtTask* ATask, TGtRelationShip* ARelationship, TSlot ASlot) {
    TGtLinkList* links = ListOf(ATask, ASide);
    if (!links)
        return;
    const auto slot = static_cast<size_t>(ARelationship->*ASlot);
    if (slot >= links->size() || (*links)[slot] != ARelationship)
        return;
    (*links)[slot] = nullptr;
    ++links->FHoles;
    ARelationship->*ASlot = -1;
    // Holes at the end cost nothing to close; the others wait until they are half the list.
    while (!links->empty() && !links->back()) {
        links->pop_back();
        --links->FHoles;
    }
    if (links->empty())
        links->clear();
    else if (links->FHoles * 2 > links->size())
        PackLinks(*links, ASlot);
}

void TGtRelationships::LinkInOrder(TSide ASide, const TGtTask* ATask, TGtRelationShip* ARelationship,
                                   TSlot ASlot) {
    TGtLinkList* links = ListOf(ATask, ASide);
    if (!links)
        return;
    PackLinks(*links, ASlot);
    auto at = std::upper_bound(links->begin(), links->end(), ARelationship,
                               [](const TGtRelationShip* a, const TGtRelationShip* b) { return a->FIndex < b->FIndex; });
    const auto index = static_cast<size_t>(at - links->begin());
    links->insert(index, ARelationship);
    for (size_t i = index; i < links->size(); ++i)
        (*links)[i]->*ASlot = static_cast<int>(i);
}

TGtRelationshipDynArray TGtRelationships::LinksOf(TSide ASide, const TGtTask* ATask) {
    const TGtLinkList* links = ListOf(ATask, ASide);
    if (!links || links->empty())
        return {};
    if (links->FHoles == 0)
        return TGtRelationshipDynArray(links->begin(), links->end());
    TGtRelationshipDynArray result;
    result.reserve(links->size() - links->FHoles);
    for (TGtRelationShip* d : *links)
        if (d)
            result.push_back(d);
    return result;
}

void TGtRelationships::Relink(TGtRelationShip* ARelationship, const TGtTask* AOldPredecessor,
                              const TGtTask* AOldSuccessor) {
    Unlink(&TGtTask::FLinksFrom, AOldPredecessor, ARelationship, &TGtRelationShip::FFromSlot);
    Unlink(&TGtTask::FLinksTo, AOldSuccessor, ARelationship, &TGtRelationShip::FToSlot);
    LinkInOrder(&TGtTask::FLinksFrom, ARelationship->FPredecessor, ARelationship, &TGtRelationShip::FFromSlot);
    LinkInOrder(&TGtTask::FLinksTo, ARelationship->FSuccessor, ARelationship, &TGtRelationShip::FToSlot);
    if (FModel)
        FModel->TouchStructure();
}

void TGtRelationships::DeleteItem(TGtRelationShip* ARelationship) {
    std::unique_ptr<TGtRelationShip> gone = TakeItem(ARelationship);
    // A step that records the removal keeps the dependency for its undo.
    if (FModel && FModel->UndoStack())
        FModel->UndoStack()->RelationshipRemoved(gone);
}

std::unique_ptr<TGtRelationShip> TGtRelationships::TakeItem(TGtRelationShip* ARelationship) {
    if (FModel)
        FModel->TouchStructure();
    Unlink(&TGtTask::FLinksFrom, ARelationship->FPredecessor, ARelationship, &TGtRelationShip::FFromSlot);
    Unlink(&TGtTask::FLinksTo, ARelationship->FSuccessor, ARelationship, &TGtRelationShip::FToSlot);
    FMembers.erase(ARelationship);
    std::unique_ptr<TGtRelationShip> gone = std::move(FItems[static_cast<size_t>(ARelationship->FIndex)]);
    ++FHoles;
    while (!FItems.empty() && !FItems.back()) {
        FItems.pop_back();
        --FHoles;
    }
    if (FHoles * 2 > FItems.size())
        Pack();
    gone->FRelationships = nullptr;
    return gone;
}

void TGtRelationships::PutBack(std::vector<std::unique_ptr<TGtRelationShip>>& AItems) {
    if (AItems.empty())
        return;
    Pack();
    auto byID = [](const std::unique_ptr<TGtRelationShip>& a, const std::unique_ptr<TGtRelationShip>& b) {
        return a->FID < b->FID;
    };
    std::vector<TGtRelationShip*> items;
    items.reserve(AItems.size());
    for (auto& d : AItems)
        items.push_back(d.get());
    size_t from = FItems.size();
    if (AItems.size() < 64) {
        // A few: each goes straight to its place.
        for (auto& d : AItems) {
            auto at = std::upper_bound(FItems.begin(), FItems.end(), d, byID);
            from = std::min(from, static_cast<size_t>(at - FItems.begin()));
            FItems.insert(at, std::move(d));
        }
    } else {
        for (auto& d : AItems)
            FItems.push_back(std::move(d));
        std::sort(FItems.begin(), FItems.end(), byID);
        from = 0;
    }
    AItems.clear();
    for (size_t i = from; i < FItems.size(); ++i)
        FItems[i]->FIndex = static_cast<int>(i);
    for (TGtRelationShip* d : items) {
        d->FRelationships = this;
        FMembers.insert(d);
        LinkInOrder(&TGtTask::FLinksFrom, d->FPredecessor, d, &TGtRelationShip::FFromSlot);
        LinkInOrder(&TGtTask::FLinksTo, d->FSuccessor, d, &TGtRelationShip::FToSlot);
    }
}

bool TGtRelationships::Remove(TGtRelationShip* ARelationship) {
    if (!Contains(ARelationship))
        return false;
    const bool allowed =
        FModel ? FModel->CanRemove(ARelationship->FPredecessor, ARelationship->FSuccessor, ARelationship->FDependType)
               : true;
    // The handler may have removed it itself.
    if (!allowed || !Contains(ARelationship))
        return false;
    DeleteItem(ARelationship);
    return true;
}

void TGtRelationships::RemoveTaskRelationships(TGtTask* ATask) { RemoveTaskRelationships(ATask, false); }

void TGtRelationships::RemoveTaskRelationships(TGtTask* ATask, bool AForce) {
    // Last to first in set order, as the collection would be walked.
    TGtRelationshipDynArray mine = GetRelationshipsFrom(ATask);
    const TGtRelationshipDynArray to = GetRelationshipsTo(ATask);
    mine.insert(mine.end(), to.begin(), to.end());
    std::sort(mine.begin(), mine.end(),
              [](const TGtRelationShip* a, const TGtRelationShip* b) { return a->FIndex > b->FIndex; });
    for (TGtRelationShip* d : mine) {
        if (!Contains(d))
            continue;
        if (!AForce) {
            Remove(d);
            continue;
        }
        // The handler is told, but a task that goes takes its dependencies along.
        if (FModel)
            FModel->CanRemove(d->FPredecessor, d->FSuccessor, d->FDependType);
        if (Contains(d))
            DeleteItem(d);
    }
}

void TGtRelationships::PurgeTask(const TGtTask* ATask) {
    TGtRelationshipDynArray mine = GetRelationshipsFrom(ATask);
    const TGtRelationshipDynArray to = GetRelationshipsTo(ATask);
    mine.insert(mine.end(), to.begin(), to.end());
    for (TGtRelationShip* d : mine)
        if (Contains(d))
            DeleteItem(d);
}

namespace {
TGtRelationshipDynArray OfKind(const TGtLinkList* ALinks, TGtTaskDependency AKind) {
    TGtRelationshipDynArray result;
    if (ALinks)
        for (TGtRelationShip* d : *ALinks)
            if (d && d->DependType() == AKind)
                result.push_back(d);
    return result;
}
} // namespace

TGtRelationshipDynArray TGtRelationships::GetRelationshipsFrom(const TGtTask* ATask) const {
    return LinksOf(&TGtTask::FLinksFrom, ATask);
}

TGtRelationshipDynArray TGtRelationships::GetRelationshipsFrom(const TGtTask* ATask, TGtTaskDependency AKind) const {
    return OfKind(ListOf(ATask, &TGtTask::FLinksFrom), AKind);
}

TGtRelationshipDynArray TGtRelationships::GetRelationshipsTo(const TGtTask* ATask) const {
    return LinksOf(&TGtTask::FLinksTo, ATask);
}

TGtRelationshipDynArray TGtRelationships::GetRelationshipsTo(const TGtTask* ATask, TGtTaskDependency AKind) const {
    return OfKind(ListOf(ATask, &TGtTask::FLinksTo), AKind);
}

TGtRelationShip* TGtRelationships::FindRelationship(const TGtTask* APredecessor, const TGtTask* ASuccessor) const {
    if (const TGtLinkList* links = ListOf(APredecessor, &TGtTask::FLinksFrom))
        for (TGtRelationShip* d : *links)
            if (d && d->FSuccessor == ASuccessor)
                return d;
    return nullptr;
}

TGtRelationShip* TGtRelationships::FindRelationship(const TGtTask* APredecessor, const TGtTask* ASuccessor,
                                                    TGtTaskDependency AKind) const {
    if (const TGtLinkList* links = ListOf(APredecessor, &TGtTask::FLinksFrom))
        for (TGtRelationShip* d : *links)
            if (d && d->FSuccessor == ASuccessor && d->FDependType == AKind)
                return d;
    return nullptr;
}

bool TGtRelationships::IsRelated(const TGtTask* APredecessor, const TGtTask* ASuccessor) const {
    if (!APredecessor || !ASuccessor)
        return false;
    return IsKin(APredecessor, ASuccessor) || IsLinked(APredecessor, ASuccessor);
}

bool TGtRelationships::IsKin(const TGtTask* A, const TGtTask* B) { return A->IsAncestorOf(B) || B->IsAncestorOf(A); }

bool TGtRelationships::IsLinked(const TGtTask* APredecessor, const TGtTask* ASuccessor) const {
    return FindRelationship(APredecessor, ASuccessor) || IsReachable(APredecessor, ASuccessor);
}

bool TGtRelationships::IsReachable(const TGtTask* ATarget, const TGtTask* AFrom) const {
    // The target follows when some task reachable from AFrom (along dependencies and from a
    // task to its children) has a dependency to it. The search runs from both ends at once,
    // the smaller front first: dependencies joined in either direction along a chain, as a
    // file may list them, then stop at once instead of walking the chain again for each.
    if (!AFrom || !ATarget || (AFrom->FLinksFrom.empty() && AFrom->FChildren.empty()) || ATarget->FLinksTo.empty())
        return false;
    // Each task is expanded once from each end: diamonds of dependencies cost linear time,
    // and the explicit stacks keep long chains off the call stack.
    TGtPointerSet<const TGtTask> ahead, behind; // reached from AFrom; leading to the target
    std::vector<const TGtTask*> forward{AFrom}, backward;
    ahead.insert(AFrom);
    for (const TGtRelationShip* d : ATarget->FLinksTo)
        if (d && d->FPredecessor) {
            if (d->FPredecessor == AFrom)
                return true;
            if (behind.insert(d->FPredecessor))
                backward.push_back(d->FPredecessor);
        }
    // Files a task reached from one end; true when the other end reached it already.
    auto reach = [](const TGtTask* ATask, TGtPointerSet<const TGtTask>& AMine,
                    const TGtPointerSet<const TGtTask>& AOther, std::vector<const TGtTask*>& AFront) {
        if (AOther.contains(ATask))
            return true;
        if (AMine.insert(ATask))
            AFront.push_back(ATask);
        return false;
    };
    auto reachAhead = [&](const TGtTask* ATask) { return reach(ATask, ahead, behind, forward); };
    auto reachBehind = [&](const TGtTask* ATask) { return reach(ATask, behind, ahead, backward); };
    while (!forward.empty() && !backward.empty()) {
        if (forward.size() <= backward.size()) {
            const TGtTask* t = forward.back();
            forward.pop_back();
            for (const TGtRelationShip* d : t->FLinksFrom) {
                if (!d)
                    continue;
                if (d->FSuccessor == ATarget)
                    return true;
                if (d->FSuccessor && reachAhead(d->FSuccessor))
                    return true;
            }
            // A child counts through its own dependencies and descendants, not as a target.
            for (const TGtTask* c : t->Children())
                if (reachAhead(c))
                    return true;
        } else {
            const TGtTask* t = backward.back();
            backward.pop_back();
            for (const TGtRelationShip* d : t->FLinksTo)
                if (d && d->FPredecessor && reachBehind(d->FPredecessor))
                    return true;
            // Its parent leads to it only while it hangs in the parent's list.
            if (const TGtTask* p = t->FParent) {
                const int at = t->FListIndex - p->FChildBase;
                if (t->FListIndex >= 0 && at >= 0 && static_cast<std::size_t>(at) < p->FChildren.size() &&
                    p->FChildren[static_cast<std::size_t>(at)] == t && reachBehind(p))
                    return true;
            }
        }
    }
    return false;
}

namespace {

// Moves every segment of every descendant of AParent later by AHours working hours, each
// task's segments in one change: a pushed summary takes its sub-tasks along.
void ShiftDescendants(TGtTask* AParent, int AHours, TGtWeekCalendar* ACal) {
    std::vector<TGtTask*> tasks;
    std::vector<TGtTask*> pending{AParent};
    while (!pending.empty()) {
        TGtTask* t = pending.back();
        pending.pop_back();
        for (TGtTask* c : t->Children()) {
            tasks.push_back(c);
            pending.push_back(c);
        }
    }
    TGtCustomModel* model = AParent->Model();
    for (TGtTask* t : tasks) {
        // A handler run by an earlier move may have deleted the task.
        if (!model || !model->ContainsTask(t) || t->Destroying())
            continue;
        TGtDurations* segments = t->Durations();
        segments->ChangeIfMoved([&] {
            for (int i = 0, n = segments->Count(); i < n; ++i) {
                TGtDuration* d = segments->Items(i);
                d->SetStartAndHours(d->Hours(), ACal->AddWorkHours(AHours, d->StartTime()));
            }
        });
    }
}

} // namespace

void TGtRelationships::Apply(TGtRelationShip* ARelationship) {
    if (!ARelationship)
        return;
    TGtTask* p = ARelationship->FPredecessor;
    TGtTask* s = ARelationship->FSuccessor;
    TGtWeekCalendar* cal = FModel ? FModel->WeekCalendar() : nullptr;
    // Without a calendar there is no working time to place a successor in.
    if (!p || !s || !cal)
        return;
    // A push is measured where the kind anchors the successor: its start or its finish.
    const TGtTaskDependency kind = ARelationship->FDependType;
    const bool byStart = kind == ndFS || kind == ndSS;
    const bool summary = s->HasChildren() && IsKnownDependency(kind);
    const TDateTime before = summary ? (byStart ? s->StartTime() : s->FinishTime()) : 0;
    PlaceSuccessor(ARelationship, p, s, cal);
    if (!summary || !FModel->ContainsTask(s) || s->Destroying())
        return;
    const TDateTime after = byStart ? s->StartTime() : s->FinishTime();
    if (after <= before)
        return;
    const int hours = cal->WorkHoursBetween(before, after);
    if (hours > 0)
        ShiftDescendants(s, hours, cal);
}

namespace {

// Which date of each task a dependency of a known kind reads: the predecessor's start or
// finish, and the successor's.
bool FromStart(TGtTaskDependency AKind) { return AKind == ndSS || AKind == ndSF; }
bool ToStart(TGtTaskDependency AKind) { return AKind == ndSS || AKind == ndFS; }
TDateTime FromDate(TGtTaskDependency AKind, const TGtTask* p) {
    return FromStart(AKind) ? p->StartTime() : p->FinishTime();
}
TDateTime ToDate(TGtTaskDependency AKind, const TGtTask* s) {
    return ToStart(AKind) ? s->StartTime() : s->FinishTime();
}

// The earliest the successor's date may be: the predecessor's date with the lag added, in
// working time for a finish-to-start link.
TDateTime Anchor(TGtTaskDependency AKind, int ALag, TDateTime AFrom, const TGtWeekCalendar* cal) {
    TDateTime anchor = AFrom;
    if (ALag > 0)
        anchor = cal->AddWorkHours(ALag, anchor);
    return AKind == ndFS ? cal->ToWorkTime(anchor) : anchor;
}

} // namespace

void TGtRelationships::PlaceSuccessor(TGtRelationShip* ARelationship, TGtTask* p, TGtTask* s, TGtWeekCalendar* cal) {
    const TGtTaskDependency kind = ARelationship->FDependType;
    if (!IsKnownDependency(kind))
        return;
    const TDateTime anchor = Anchor(kind, ARelationship->FInterval, FromDate(kind, p), cal);
    if (!(ToDate(kind, s) < anchor))
        return;
    TGtDurations* segments = s->Durations();
    switch (kind) {
    case ndSS: {
        TGtDuration* first = segments->First();
        segments->ChangeIfMoved([&] { first->SetStartAndHours(first->Hours(), anchor); });
        break;
    }
    case ndSF:
    case ndFF: {
        TGtDuration* last = segments->Last();
        const int h = last->Hours();
        segments->ChangeIfMoved([&] { last->SetStartAndHours(h, cal->SubtractWorkHours(h, anchor)); });
        break;
    }
    default: // ndFS
        segments->ChangeIfMoved([&] { segments->ShiftTo(anchor); });
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Dependencies read from a file

bool TGtRelationships::Quiet() const {
    // The set's and the model's own joins, with no handler set and the observers held, run
    // nobody else's code: pushes are reported to no one.
    return FModel && !FModel->FNotifyEnabled && !FModel->OnRelationshipChanging && !FModel->OnTaskChanged &&
           !FModel->OnAddTask && !FModel->OnDeleteTask && !FModel->OnGetTaskClass;
}

bool TGtRelationships::Prepare(std::span<TPending> ALinks) {
    FPendingLive = false;
    if (!Quiet() || typeid(*this) != typeid(TGtRelationships) ||
        (typeid(*FModel) != typeid(TGtSimpleModel) && typeid(*FModel) != typeid(TGtCustomModel)))
        return false;
    TGtLockGuard guard(FModel->FLock);
    const TGtWeekCalendar* cal = FModel->WeekCalendar();
    const TGtCustomModel* model = FModel;
    const std::size_t count = ALinks.size();
    const std::size_t parts = kwg::PartsFor(count, 20000);
    kwg::RunParts(parts, [&](std::size_t part) {
        for (std::size_t i = count * part / parts, e = count * (part + 1) / parts; i < e; ++i) {
            TPending& a = ALinks[i];
            a.Predecessor = model->FindIndexed(a.PredecessorID);
            a.Successor = model->FindIndexed(a.SuccessorID);
            a.Holds = false;
            if (!a.Predecessor || !a.Successor)
                continue;
            a.Kin = IsKin(a.Predecessor, a.Successor);
            a.From = FromDate(a.Kind, a.Predecessor);
            a.To = ToDate(a.Kind, a.Successor);
            if (!cal || !IsKnownDependency(a.Kind)) {
                a.Holds = true; // applying it places nothing
                continue;
            }
            try {
                // Joined without a lag first, then with it.
                a.Holds = !(a.To < Anchor(a.Kind, 0, a.From, cal)) && !(a.To < Anchor(a.Kind, a.Lag, a.From, cal));
            } catch (...) {
                // The plain way meets the failure where it did.
            }
        }
    });
    FPendingStamp = FModel->StructureStamp();
    FPendingDates = FModel->DatesStamp();
    FDatesKnown = true;
    FMoved.clear();
    FPendingLive = true;
    return true;
}

void TGtRelationships::Prefetch(const TPending& ALink) {
    for (const TGtTask* t : {ALink.Predecessor, ALink.Successor})
        if (t)
            for (std::size_t b = 0; b < sizeof(TGtTask); b += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(t) + b);
}

void TGtRelationships::ApplyNoting(TGtRelationShip* ARelationship) {
    const std::uint64_t before = FModel->DatesStamp();
    Apply(ARelationship);
    if (FModel->DatesStamp() == before || !FDatesKnown)
        return;
    std::vector<TGtTask*> moved;
    if (!FModel->DatesChangedSince(before, moved))
        FDatesKnown = false;
    for (TGtTask* t : moved)
        FMoved.insert(t);
    FPendingDates = FModel->DatesStamp();
}

bool TGtRelationships::StillHolds(const TPending& ALink) {
    if (!ALink.Holds)
        return false;
    if (!IsKnownDependency(ALink.Kind))
        return true;
    return FromDate(ALink.Kind, ALink.Predecessor) == ALink.From && ToDate(ALink.Kind, ALink.Successor) == ALink.To;
}

TGtRelationShip* TGtRelationships::JoinPending(const TPending& ALink, bool& Joined) {
    if (!FPendingLive || !Quiet() || FModel->StructureStamp() != FPendingStamp) {
        FPendingLive = false;
        Joined = false;
        if (!FModel)
            return nullptr;
        TGtRelationShip* d = FModel->JoinRelationshipByID(ALink.PredecessorID, ALink.SuccessorID, Joined, ALink.Kind);
        if (d && Joined)
            d->SetInterval(ALink.Lag);
        return d;
    }
    // Prepare found the tasks in the tree (a task found by identifier is the model's) and saw
    // whether they are kin; the tree has not changed since.
    if (!MayJoin(ALink.Predecessor, ALink.Successor, Joined, ALink.Kind, &ALink))
        return nullptr;
    // The check made ahead stands while neither task's dates have changed since Prepare read
    // them: the dates stamp counts every change of dates and of the calendar, and the tasks a
    // push moved are noted; where that is not known, the two dates it read are compared with
    // the tasks' (both are in the tree).
    if (FModel->DatesStamp() != FPendingDates)
        FDatesKnown = false;
    const bool holds = ALink.Holds && ((FDatesKnown && (FMoved.empty() || (!FMoved.contains(ALink.Predecessor) &&
                                                                           !FMoved.contains(ALink.Successor)))) ||
                                       StillHolds(ALink));
    TGtRelationShip* d = AddItem(ALink.Predecessor, ALink.Successor, ALink.Kind);
    FPendingStamp = FModel->StructureStamp();
    if (!holds)
        ApplyNoting(d);
    Joined = true;
    FModel->Changed(mcRelationships);
    // What SetInterval does.
    if (ALink.Lag != d->FInterval)
        d->Touch();
    d->FInterval = ALink.Lag;
    const bool known = FModel->DatesStamp() == FPendingDates;
    FModel->TouchDates();
    if (known)
        FPendingDates = FModel->DatesStamp(); // a lag moves no date
    else
        FDatesKnown = false;
    if (!holds)
        ApplyNoting(d);
    FModel->Changed(mcRelationships);
    return d;
}
