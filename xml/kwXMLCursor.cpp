/*
 * Reads an element tree without making a node for each element, and builds lists of elements the
 * same way. A cursor stands either on a node or on a record in a store; FirstChild passes from
 * node to records where the children are still pending, and Node goes back, making nodes on the
 * way down. The builder links records through Open, Leaf and Close and hands them to its target in
 * Finish; until then the target is unchanged.
 */
#include "xml/kwXMLCursor.h"

#include <algorithm>

#include "rtl/SysUtils.h"

namespace {

[[noreturn]] void LostRecord() { throw EInvalidOperation("The element is no longer in its tree."); }

} // namespace

std::string_view TkwxmlCursor::Name() const {
    return FStore ? std::string_view(FStore->Name(FRec)) : std::string_view(FNode->Name());
}

std::string_view TkwxmlCursor::Value() const { return FStore ? FStore->Value(FRec) : std::string_view(FNode->Value()); }

TkwxmlCursor TkwxmlCursor::FirstChild() const {
    if (FStore) {
        const std::uint32_t r = FStore->FirstChild(FRec);
        return r ? TkwxmlCursor(FNode, FStore, r) : TkwxmlCursor();
    }
    // The children are still records: step into them and create no nodes. FNode stays as the
    // holder from which Node later searches.
    if (FNode->Pending()) {
        const TkwxmlNode::TPending& p = *FNode->FPending;
        return TkwxmlCursor(FNode, p.Store.get(), p.Store->FirstChild(p.Rec));
    }
    return TkwxmlCursor(FNode->FChildren.empty() ? nullptr : FNode->FChildren.front());
}

TkwxmlCursor TkwxmlCursor::Next() const {
    if (FStore) {
        const std::uint32_t r = FStore->Rec(FRec).Next;
        return r ? TkwxmlCursor(FNode, FStore, r) : TkwxmlCursor();
    }
    const TkwxmlNode* parent = FNode->FParent;
    if (!parent)
        return TkwxmlCursor();
    const std::size_t i = static_cast<std::size_t>(FNode->FIndex) + 1;
    return TkwxmlCursor(i < parent->FChildren.size() ? parent->FChildren[i] : nullptr);
}

TkwxmlCursor TkwxmlCursor::FindChild(std::string_view AName) const {
    for (TkwxmlCursor c = FirstChild(); c; c = c.Next())
        if (c.Name() == AName)
            return c;
    return TkwxmlCursor();
}

std::size_t TkwxmlCursor::ChildCount() const {
    std::size_t n = 0;
    for (TkwxmlCursor c = FirstChild(); c; c = c.Next())
        ++n;
    return n;
}

TkwxmlNode* TkwxmlCursor::Node() const {
    auto* node = const_cast<TkwxmlNode*>(FNode);
    if (!FStore)
        return node;
    // Down from the node holding the records, through the child whose records hold this one.
    for (;;) {
        if (!node->FPending || node->FPending->Store.get() != FStore)
            LostRecord();
        node->EnsureChildren();
        const std::vector<std::uint32_t>& recs = node->FPending->ChildRecs;
        // Child records are in ascending order and a child's subtree lies between its record and
        // the next child's. With children 1, 4 and 9, record 6 gives the bound 9, and one back is
        // 4, the child to go down into.
        const auto it = std::upper_bound(recs.begin(), recs.end(), FRec);
        if (it == recs.begin())
            LostRecord();
        const std::size_t j = static_cast<std::size_t>(it - recs.begin()) - 1;
        if (j >= node->FChildren.size())
            LostRecord();
        TkwxmlNode* child = node->FChildren[j];
        if (recs[j] == FRec)
            return child;
        node = child;
    }
}

int TkwxmlCursor::AsInteger(std::string& Scratch) const {
    if (!FStore)
        return FNode->AsInteger();
    const std::string_view v = Value();
    // Empty text counts as 0 before StrToInt sees it; AsBoolean and AsDateTime pass empty text on
    // to their conversions.
    if (v.empty())
        return 0;
    Scratch.assign(v);
    return kwg::StrToInt(Scratch);
}

bool TkwxmlCursor::AsBoolean(std::string& Scratch) const {
    if (!FStore)
        return FNode->AsBoolean();
    Scratch.assign(Value());
    return kwg::StrToBool(Scratch);
}

TDateTime TkwxmlCursor::AsDateTime(std::string& Scratch) const {
    if (!FStore)
        return FNode->AsDateTime();
    Scratch.assign(Value());
    return kwg::StrToDateTime(Scratch);
}

// ---------------------------------------------------------------------------------------------

TkwxmlBuilder::TkwxmlBuilder(TkwxmlNode* ATarget, std::size_t ARecords)
    : FTarget(ATarget), FTable(ATarget->GetEntitys()), FRecords(ARecords) {}

std::uint32_t TkwxmlBuilder::Add(std::string_view AName) {
    // The store is made with the first record: an empty list (a project without links) costs
    // no store at all.
    if (!FStore) {
        FStore = std::make_shared<TkwxmlStore>(nullptr, FRecords);
        FOpen.reserve(8); // the depth of a project file, at once
        FOpen.assign(1, {0, 0});
    }
    const std::uint32_t r = FStore->Add(AName);
    TOpen& o = FOpen.back();
    // Last is 0 while the open element has no child. The first child sets a flag on its parent;
    // each later one is linked from the sibling before it.
    if (o.Last)
        FStore->Rec(o.Last).Next = r;
    else
        FStore->Rec(o.Rec).Flags |= TkwxmlStore::kHasChildren;
    o.Last = r;
    return r;
}

// Add runs before the push, so the new record is linked under the element open so far and only
// then becomes the parent.
void TkwxmlBuilder::Open(std::string_view AName) { FOpen.push_back({Add(AName), 0}); }

void TkwxmlBuilder::Leaf(std::string_view AName, std::string_view AValue) {
    const std::uint32_t r = Add(AName);
    if (!AValue.empty())
        FStore->AssignValue(r, AValue, FTable);
}

void TkwxmlBuilder::Close() {
    // The bottom entry stands for the target itself and must stay, so a surplus Close does
    // nothing.
    if (FOpen.size() > 1)
        FOpen.pop_back();
}

void TkwxmlBuilder::Finish() {
    if (!FStore)
        return; // nothing was built
    if (!FTarget->HasChildren()) {
        FTarget->AdoptRecords(std::move(FStore), 0, FTarget->FLevel);
    } else {
        // Behind existing children: the records become nodes at once.
        TkwxmlNode made(FTarget->Parser(), std::string());
        // The temporary parent takes the target's level, so that the nodes made under it already
        // fit their final place.
        made.FLevel = FTarget->FLevel;
        made.AdoptRecords(std::move(FStore), 0, FTarget->FLevel);
        made.EnsureChildren();
        std::vector<std::unique_ptr<TkwxmlNode>> nodes;
        made.FChildren.release_all(nodes);
        for (auto& n : nodes)
            FTarget->Attach(std::move(n));
    }
    FStore.reset();
    FOpen.clear();
}
