/*
 * Builds, edits and writes a tree of XML elements whose values have a plain form and an XML form,
 * the second stored only where it differs. The parser's entity table translates between them. A
 * node read by the parser holds its children as records of a shared store until they are asked
 * for; MakeChildren then turns one level into nodes. Attach and Detach keep parent links and child
 * indexes in step with the owning lists. Writing walks nodes and untouched records alike and feeds
 * one of several sinks: a size counter, a string, a file or a stream.
 */
#include "xml/kwXMLTree.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <thread>

#include "rtl/Parallel.h"
#include "rtl/ReplaceFile.h"
#include "rtl/SysUtils.h"
#include "xml/kwXMLParse.h"
#include "xml/kwXMLStore.h"

namespace {

// The unsigned cast matters: where char is signed, bytes from 128 up would be negative and count
// as blanks, and trimming would cut into multi-byte characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimBlanks(std::string_view S) {
    std::size_t b = 0, e = S.size();
    while (b < e && IsBlankOrControl(S[b]))
        ++b;
    while (e > b && IsBlankOrControl(S[e - 1]))
        --e;
    return std::string(S.substr(b, e - b));
}

[[noreturn]] void IndexError(int Index) {
    throw EListError("List index out of bounds (" + kwg::IntToStr(Index) + ")");
}

} // namespace

// An unset variant gives an empty string. Booleans and numbers use the same conversions as the
// SetAs methods, so both ways store the same text.
std::string VarToStr(const TkwVariant& V) {
    struct TVisit {
        std::string operator()(std::monostate) const { return std::string(); }
        std::string operator()(bool B) const { return kwg::BoolToStr(B, true); }
        std::string operator()(std::int64_t I) const { return kwg::IntToStr(I); }
        std::string operator()(double D) const { return kwg::FloatToStr(D); }
        std::string operator()(const std::string& S) const { return S; }
    };
    return std::visit(TVisit{}, V);
}

// ---------------------------------------------------------------------------------------------
// Entities

TkwxmlEntity::~TkwxmlEntity() = default;

// The collection searches by tables derived from names and values, so it must hear of each change,
// or Translate would go on with old rules.
void TkwxmlEntity::SetName(const std::string& AName) {
    FName = AName;
    if (FCollection)
        FCollection->Changed();
}

void TkwxmlEntity::SetValue(const std::string& AValue) {
    FValue = AValue;
    if (FCollection)
        FCollection->Changed();
}

std::string TkwxmlEntity::DisplayName() const { return FName.empty() ? ClassName() : FName; }

int TkwxmlEntity::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

void TkwxmlEntity::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TkwxmlEntity*>(Dest)) {
        d->FName = FName;
        d->FValue = FValue;
        if (d->FCollection)
            d->FCollection->Changed();
        return;
    }
    TPersistent::AssignTo(Dest);
}

TkwxmlEntitys::~TkwxmlEntitys() = default;

TkwxmlEntity* TkwxmlEntitys::Add() {
    // Room for the five standard rules at once: every document's table has them.
    if (FItems.empty())
        FItems.reserve(8);
    FItems.push_back(std::unique_ptr<TkwxmlEntity>(new TkwxmlEntity(this)));
    Changed();
    return FItems.back().get();
}

TkwxmlEntity* TkwxmlEntitys::Add(const std::string& AName, const std::string& AValue) {
    TkwxmlEntity* e = Add();
    e->FName = AName;
    e->FValue = AValue;
    return e;
}

void TkwxmlEntitys::Clear() {
    FItems.clear();
    Changed();
}

void TkwxmlEntitys::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    FItems.erase(FItems.begin() + Index);
    Changed();
}

TkwxmlEntity* TkwxmlEntitys::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FItems[static_cast<std::size_t>(Index)].get();
}

int TkwxmlEntitys::IndexOf(const TkwxmlEntity* AItem) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem)
            return static_cast<int>(i);
    return -1;
}

void TkwxmlEntitys::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TkwxmlEntitys*>(Source)) {
        if (src == this)
            return;
        // The copies are made aside with this collection as owner; if one cannot be made, the old
        // items stay. After the exchange, pointers to the old entities are dead.
        std::vector<std::unique_ptr<TkwxmlEntity>> items;
        items.reserve(src->FItems.size());
        for (const auto& e : src->FItems) {
            items.push_back(std::unique_ptr<TkwxmlEntity>(new TkwxmlEntity(this)));
            items.back()->FName = e->FName;
            items.back()->FValue = e->FValue;
        }
        FItems = std::move(items);
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TkwxmlEntitys::TTable::Reset() {
    Rules.clear();
    Only = -1;
    std::memset(First, 0, sizeof First);
}

void TkwxmlEntitys::TTable::Add(std::string_view Search, std::string_view Replace) {
    const int first = static_cast<unsigned char>(Search[0]);
    // Only holds the first byte shared by all rules so far, or -1. Two rules starting with & keep
    // it at 38; a following one starting with < makes it -1 for good, since no byte equals -1.
    Only = Rules.empty() || Only == first ? first : -1;
    Rules.push_back({Search, Replace});
    First[first] = true;
}

void TkwxmlEntitys::Rebuild() const {
    FEncode.Reset();
    FDecode.Reset();
    // Encoding replaces values by names, decoding names by values. An empty search text is left
    // out: it has no first byte and would match everywhere without moving on.
    for (const auto& e : FItems) {
        if (!e->FValue.empty())
            FEncode.Add(e->FValue, e->FName);
        if (!e->FName.empty())
            FDecode.Add(e->FName, e->FValue);
    }
    FDirty = false;
}

// Goes left to right once and does not look at replaced text again. With a rule for &, "a&b" finds
// the hit at 1, appends "a" and the replacement, sets copied to 2 and appends "b" at the end.
// Without a hit it returns false and leaves Out alone, so callers then go on with Source.
bool TkwxmlEntitys::Translate(std::string_view Source, std::string& Out, bool AEncode) const {
    if (FDirty)
        Rebuild();
    const TTable& t = AEncode ? FEncode : FDecode;
    const std::size_t n = Source.size();
    const char* s = Source.data();
    std::size_t i = 0, copied = 0;
    bool any = false;
    while (i < n) {
        if (t.Only >= 0) {
            // Rules that all start alike: the next candidate is found by memchr.
            const void* at = std::memchr(s + i, t.Only, n - i);
            if (!at)
                break;
            i = static_cast<std::size_t>(static_cast<const char*>(at) - s);
        } else if (!t.First[static_cast<unsigned char>(s[i])]) {
            ++i;
            continue;
        }
        const TRule* hit = nullptr;
        // The first rule in list order wins, not the longest: of two search texts where one begins
        // with the other, the longer has to stand first to be found.
        for (const TRule& r : t) {
            if (r.Search.size() <= n - i && std::memcmp(s + i, r.Search.data(), r.Search.size()) == 0) {
                hit = &r;
                break;
            }
        }
        if (!hit) {
            ++i;
            continue;
        }
        // Space is taken at the first hit, so a text without one costs no allocation.
        if (!any) {
            Out.clear();
            Out.reserve(n + n / 4);
            any = true;
        }
        Out.append(s + copied, i - copied);
        Out.append(hit->Replace);
        i += hit->Search.size();
        copied = i;
    }
    if (!any)
        return false;
    Out.append(s + copied, n - copied);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Named items and values

void TkwxmlObject::SetName(const std::string& AName) { FName = AName; }

bool TkwxmlPersistent::AsBoolean() const { return kwg::StrToBool(FValue); }
TDateTime TkwxmlPersistent::AsDateTime() const { return kwg::StrToDateTime(FValue); }
double TkwxmlPersistent::AsFloat() const { return kwg::StrToFloat(FValue); }
// An empty value is taken as 0 here; the boolean, date and float getters hand it to their
// conversion.
int TkwxmlPersistent::AsInteger() const { return FValue.empty() ? 0 : kwg::StrToInt(FValue); }
TkwVariant TkwxmlPersistent::AsVariant() const { return TkwVariant(FValue); }

void TkwxmlPersistent::SetAsBoolean(bool B) { SetValue(kwg::BoolToStr(B, true)); }
void TkwxmlPersistent::SetAsDateTime(TDateTime D) { SetValue(kwg::DateTimeToStr(D)); }
void TkwxmlPersistent::SetAsFloat(double X) { SetValue(kwg::FloatToStr(X)); }
void TkwxmlPersistent::SetAsInteger(int I) { SetValue(kwg::IntToStr(I)); }
void TkwxmlPersistent::SetAsVariant(const TkwVariant& V) { SetValue(VarToStr(V)); }

void TkwxmlPersistent::SetValue(const std::string& S) {
    // An equal value keeps the XML text as it was read, even if encoding would now spell it
    // otherwise.
    if (S == FValue)
        return;
    FValue = S;
    EncodeValue();
}

void TkwxmlPersistent::SetXMLValue(const std::string& S) {
    if (S == XMLValue())
        return;
    AssignXMLValue(S);
}

void TkwxmlPersistent::AssignXMLValue(std::string_view S) {
    const TkwxmlEntitys* t = GetEntitys();
    std::string decoded;
    // FXMLValue exists only while the two forms differ; without it the value serves as both.
    // Decode may report a hit and still give the same text, hence the comparison.
    if (t && t->Decode(S, decoded) && decoded != S) {
        FValue = std::move(decoded);
        if (FXMLValue)
            FXMLValue->assign(S);
        else
            FXMLValue = std::make_unique<std::string>(S);
    } else {
        FValue.assign(S);
        FXMLValue.reset();
    }
}

// Derives the value anew from the XML text, as is needed after a change of the entity table. If
// nothing is translated, the XML text itself becomes the value and needs no second copy.
void TkwxmlPersistent::DecodeValue() {
    const TkwxmlEntitys* t = GetEntitys();
    std::string decoded;
    if (t && t->Decode(XMLValue(), decoded)) {
        FValue = std::move(decoded);
        if (FXMLValue && *FXMLValue == FValue)
            FXMLValue.reset();
    } else if (FXMLValue) {
        FValue = std::move(*FXMLValue);
        FXMLValue.reset();
    }
}

void TkwxmlPersistent::EncodeValue() {
    const TkwxmlEntitys* t = GetEntitys();
    std::string encoded;
    if (t && t->Encode(FValue, encoded) && encoded != FValue) {
        if (FXMLValue)
            *FXMLValue = std::move(encoded);
        else
            FXMLValue = std::make_unique<std::string>(std::move(encoded));
    } else {
        FXMLValue.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Attributes

TkwxmlAttr::TkwxmlAttr(const std::string& AName) { FName = AName; }

TkwxmlAttr::~TkwxmlAttr() {
    if (FOwner) {
        // Deleted directly while in a set: the set must forget it without freeing it again.
        const int i = FOwner->IndexOf(this);
        if (i >= 0) {
            auto& items = FOwner->FItems;
            (void)items[static_cast<std::size_t>(i)].release();
            items.erase(items.begin() + i);
        }
    }
}

// The table is reached through the owning set, so an attribute outside a set has none, and a value
// given to it then is stored unencoded.
TkwxmlEntitys* TkwxmlAttr::GetEntitys() const {
    return FOwner && FOwner->Parser() ? FOwner->Parser()->Entitys() : nullptr;
}

// Blanks on both sides leave two between neighbouring attributes. WalkAttrs and WalkRecordAttrs
// write the same form and have to change with it.
void TkwxmlAttr::AppendXML(std::string& S) const {
    S += ' ';
    S += FName;
    S += "='";
    S += XMLValue();
    S += "' ";
}

void TkwxmlAttr::WriteXML(std::string& S) const {
    S.clear();
    AppendXML(S);
}

TkwxmlAttrSet::~TkwxmlAttrSet() { Clear(); }

void TkwxmlAttrSet::AppendXML(std::string& S) const {
    for (const auto& a : FItems)
        a->AppendXML(S);
}

void TkwxmlAttrSet::WriteXML(std::string& S) const {
    S.clear();
    AppendXML(S);
}

TkwxmlAttr* TkwxmlAttrSet::AddNew() {
    auto a = std::make_unique<TkwxmlAttr>();
    TkwxmlAttr* p = a.get();
    Add(std::move(a));
    return p;
}

// Takes ownership. An attribute of this set stays where it is and its index is returned; one from
// another set is removed there first, so that two sets do not own it.
int TkwxmlAttrSet::Add(TkwxmlAttr* aAttr) {
    if (!aAttr)
        return -1;
    if (aAttr->FOwner == this)
        return IndexOf(aAttr);
    std::unique_ptr<TkwxmlAttr> owned = aAttr->FOwner ? aAttr->FOwner->Remove(aAttr) : std::unique_ptr<TkwxmlAttr>(aAttr);
    return Add(std::move(owned));
}

int TkwxmlAttrSet::Add(std::unique_ptr<TkwxmlAttr> aAttr) {
    if (!aAttr)
        return -1;
    if (aAttr->FOwner) {
        // Still listed in a set (possibly this one): move it through the pointer form.
        return Add(aAttr.release());
    }
    aAttr->FOwner = this;
    FItems.push_back(std::move(aAttr));
    return static_cast<int>(FItems.size()) - 1;
}

void TkwxmlAttrSet::Clear() {
    // The links to the set are cut before the attributes die with items, or each destructor would
    // search the set again.
    std::vector<std::unique_ptr<TkwxmlAttr>> items = std::move(FItems);
    FItems.clear();
    for (auto& a : items)
        a->FOwner = nullptr;
}

void TkwxmlAttrSet::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    std::unique_ptr<TkwxmlAttr> a = std::move(FItems[static_cast<std::size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    a->FOwner = nullptr;
}

std::unique_ptr<TkwxmlAttr> TkwxmlAttrSet::Remove(TkwxmlAttr* aAttr) {
    const int i = IndexOf(aAttr);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TkwxmlAttr> a = std::move(FItems[static_cast<std::size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    a->FOwner = nullptr;
    return a;
}

TkwxmlAttr* TkwxmlAttrSet::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FItems[static_cast<std::size_t>(Index)].get();
}

int TkwxmlAttrSet::IndexOf(const TkwxmlAttr* aAttr) const {
    if (!aAttr)
        return -1;
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == aAttr)
            return static_cast<int>(i);
    return -1;
}

TkwxmlAttr* TkwxmlAttrSet::Find(const std::string& AName) const {
    for (const auto& a : FItems)
        if (a->Name() == AName)
            return a.get();
    return nullptr;
}

// A missing attribute leaves AValue as it is, so the caller can put a default there.
void TkwxmlAttrSet::GetAttrValue(const std::string& AName, std::string& AValue) const {
    if (const TkwxmlAttr* a = Find(AName))
        AValue = a->Value();
}

void TkwxmlAttrSet::SetAttrValue(const std::string& AName, const std::string& AValue) {
    TkwxmlAttr* a = Find(AName);
    // A new attribute is added before it gets its value, because only in a set does it find the
    // entity table to encode with.
    if (!a)
        a = AddNew();
    a->SetName(AName);
    a->SetValue(AValue);
}

// ---------------------------------------------------------------------------------------------
// Declaration

TkwxmlDeclare::TkwxmlDeclare(TkwXMLParse* AParser) : FAttributes(std::in_place, AParser), FParser(AParser) {}

TkwxmlDeclare::~TkwxmlDeclare() = default;

// Without attributes there is no declaration and S is left empty. The line ends with a single CR,
// the writer's own form; AppendLines uses CR LF.
void TkwxmlDeclare::WriteXML(std::string& S) const {
    S.clear();
    if (!FAttributes->HasAttributes())
        return;
    S = "<?xml ";
    FAttributes->AppendXML(S);
    S += "?>\r";
}

void TkwxmlDeclare::ClearAttributes() { FAttributes->Clear(); }

// A missing version reads as 1.0 without being added, so reading it does not make a declaration
// appear in the output.
std::string TkwxmlDeclare::GetVersion() const {
    if (const TkwxmlAttr* a = FAttributes->Find("version"))
        return a->Value();
    return "1.0";
}

void TkwxmlDeclare::SetVersion(const std::string& V) { FAttributes->SetAttrValue("version", V); }

// ---------------------------------------------------------------------------------------------
// Elements

TkwxmlNode::TkwxmlNode(TkwXMLParse* AParser, const std::string& AName) : FParser(AParser) { FName = AName; }

// A node deleted while still a child takes itself out of its parent's list, which renumbers the
// siblings. Code that frees nodes through the parent clears FParent first, so this step is
// skipped.
TkwxmlNode::~TkwxmlNode() {
    ClearChildren();
    FAttributes.reset();
    if (FParent)
        FParent->Detach(static_cast<std::size_t>(FIndex));
}

TkwxmlEntitys* TkwxmlNode::GetEntitys() const { return FParser ? FParser->Entitys() : nullptr; }

// Makes the set on first use, even for a const node. Code that only wants to look asks
// HasAttributes first, so that nodes without attributes go without a set.
TkwxmlAttrSet* TkwxmlNode::Attributes() const {
    if (!FAttributes)
        FAttributes = std::make_unique<TkwxmlAttrSet>(FParser);
    return FAttributes.get();
}

int TkwxmlNode::IndentWidth() const { return FParser ? FParser->Indent() : 8; }

TkwxmlNode::TNodeList::~TNodeList() {
    // Reached with children only when a node is freed without ClearChildren (never by the
    // node itself); free them without letting them detach from a list that is going away.
    std::vector<std::unique_ptr<TkwxmlNode>> pending;
    // release_all cuts the parent links, and each node hands its children to pending before it
    // dies, so depth costs heap and not stack.
    release_all(pending);
    while (!pending.empty()) {
        std::unique_ptr<TkwxmlNode> n = std::move(pending.back());
        pending.pop_back();
        n->FChildren.release_all(pending);
    }
    delete[] FItems;
}

void TkwxmlNode::TNodeList::push_back(std::unique_ptr<TkwxmlNode> Node) {
    if (FCount == FCapacity) {
        // Start with room for the usual handful of children.
        const std::uint32_t cap = FCapacity == 0 ? 4 : FCapacity * 2;
        // Doubling 2147483648 wraps to 0 in 32 bits, which this catches. Node is released only
        // after the larger list exists, so a failure here still frees the node.
        if (cap <= FCapacity)
            throw EListError("Too many child nodes");
        auto items = std::make_unique<TkwxmlNode*[]>(cap);
        std::copy(FItems, FItems + FCount, items.get());
        delete[] FItems;
        FItems = items.release();
        FCapacity = cap;
    }
    FItems[FCount++] = Node.release();
}

// Gives the node to the caller and closes the gap. Its FParent and FIndex and the indexes of the
// later siblings are still the old ones; Detach sets them right.
TkwxmlNode* TkwxmlNode::TNodeList::release(std::size_t Index) {
    TkwxmlNode* n = FItems[Index];
    std::copy(FItems + Index + 1, FItems + FCount, FItems + Index);
    --FCount;
    return n;
}

void TkwxmlNode::TNodeList::release_all(std::vector<std::unique_ptr<TkwxmlNode>>& Out) {
    // Reserved first so that nothing in the loop can throw with half the nodes handed over.
    Out.reserve(Out.size() + FCount);
    for (std::uint32_t i = 0; i < FCount; ++i) {
        TkwxmlNode* n = FItems[i];
        n->FParent = nullptr;
        n->FIndex = -1;
        Out.emplace_back(n);
    }
    FCount = 0;
}

void TkwxmlNode::TNodeList::release_branches(std::vector<std::unique_ptr<TkwxmlNode>>& Out) {
    std::size_t branches = 0;
    for (std::uint32_t i = 0; i < FCount; ++i)
        branches += !FItems[i]->FChildren.empty();
    if (branches)
        Out.reserve(Out.size() + branches); // before anything changes: the only step that may fail
    for (std::uint32_t i = 0; i < FCount; ++i) {
        TkwxmlNode* n = FItems[i];
        // Cleared before the delete below, or the destructor would call Detach on the list being
        // emptied.
        n->FParent = nullptr;
        n->FIndex = -1;
        if (n->FChildren.empty())
            delete n; // its own records, if any, go with it
        else
            Out.emplace_back(n);
    }
    FCount = 0;
}

TkwxmlNode* TkwxmlNode::FirstChild() const {
    // Until EnsureChildren has run, the list of a node read from records is empty although the
    // node has children.
    EnsureChildren();
    return FChildren.empty() ? nullptr : FChildren.front();
}

TkwxmlNode* TkwxmlNode::LastChild() const {
    EnsureChildren();
    return FChildren.empty() ? nullptr : FChildren.back();
}

void TkwxmlNode::AdoptRecords(std::shared_ptr<const TkwxmlStore> Store, std::uint32_t Rec, int Level) {
    // A record without children leaves the node a plain leaf. Otherwise the node shares the store,
    // which lives at least until the last such node lets go of it.
    if (Store->FirstChild(Rec))
        FPending = std::make_unique<TPending>(TPending{std::move(Store), Rec, Level, false, {}});
}

void TkwxmlNode::MakeChildren() const {
    auto* self = const_cast<TkwxmlNode*>(this);
    TPending& p = *FPending;
    const TkwxmlStore& s = *p.Store;
    // Set before the loop, because Attach calls EnsureChildren, which would otherwise begin this
    // again.
    p.Made = true;
    try {
        // Makes one level: each child gets its own records through AdoptRecords, to be made when
        // they are asked for.
        for (std::uint32_t r = s.FirstChild(p.Rec); r; r = s.Rec(r).Next) {
            auto n = std::make_unique<TkwxmlNode>(FParser, s.Name(r));
            const std::string_view xml = s.XML(r);
            // Both forms come from the record, so the text is not decoded a second time; FXMLValue
            // is made just where they differ.
            if (s.Rec(r).Flags & TkwxmlStore::kPlain) {
                n->FValue.assign(s.Value(r));
                n->FXMLValue = std::make_unique<std::string>(xml);
            } else {
                n->FValue.assign(xml);
            }
            if (const auto* attrs = s.Attrs(r)) {
                TkwxmlAttrSet* set = n->Attributes();
                for (const TkwxmlStore::TAttr& a : *attrs) {
                    auto c = std::make_unique<TkwxmlAttr>(a.Name);
                    c->FValue = a.Differs ? a.Value : a.XML;
                    if (a.Differs)
                        c->FXMLValue = std::make_unique<std::string>(a.XML);
                    set->Add(std::move(c));
                }
            }
            n->AdoptRecords(p.Store, r, p.Level + 1);
            self->Attach(std::move(n));
            // Levels are those the records were read at, whatever moved this node since.
            self->FChildren.back()->FLevel = p.Level + 1;
            p.ChildRecs.push_back(r);
        }
    } catch (...) {
        // Takes the finished children out and frees them, so that the next request starts again
        // with an empty list rather than doubling them.
        std::vector<std::unique_ptr<TkwxmlNode>> made;
        self->FChildren.release_all(made);
        p.Made = false;
        p.ChildRecs.clear();
        throw;
    }
}

// FIndex is the node's position in the list, so neighbours are found without a search. A null or
// foreign node and the last child give null.
TkwxmlNode* TkwxmlNode::NextChild(const TkwxmlNode* aNode) const {
    if (!aNode || aNode->FParent != this)
        return nullptr;
    const std::size_t i = static_cast<std::size_t>(aNode->FIndex) + 1;
    return i < FChildren.size() ? FChildren[i] : nullptr;
}

TkwxmlNode* TkwxmlNode::PriorChild(const TkwxmlNode* aNode) const {
    if (!aNode || aNode->FParent != this || aNode->FIndex == 0)
        return nullptr;
    return FChildren[static_cast<std::size_t>(aNode->FIndex) - 1];
}

int TkwxmlNode::IndexOfChild(const TkwxmlNode* aNode) const {
    return aNode && aNode->FParent == this ? aNode->FIndex : -1;
}

TkwxmlNode* TkwxmlNode::FindPath(const std::string& APath, bool ACreate) {
    TkwxmlNode* node = this;
    std::string S = APath;
    for (;;) {
        if (S.empty() || S.back() != '\\')
            S += '\\';
        const std::size_t p = S.find('\\');
        const std::string head = TrimBlanks(std::string_view(S).substr(0, p));
        if (head.empty())
            return nullptr;
        TkwxmlNode* n = node->FindChild(head);
        if (!n) {
            if (!ACreate)
                return nullptr;
            n = node->AddChild();
            n->SetName(head);
        }
        std::string rest = TrimBlanks(std::string_view(S).substr(p + 1));
        if (rest.empty())
            return n;
        node = n;
        S = std::move(rest);
    }
}

TkwxmlNode* TkwxmlNode::AddChild() {
    auto n = std::make_unique<TkwxmlNode>(FParser, std::string());
    TkwxmlNode* p = n.get();
    Attach(std::move(n));
    return p;
}

// Takes ownership of a free node or moves one from its present parent to the end of this list; a
// node already here keeps its place. The refusals come before the first change, so a refused call
// leaves both trees as they were.
int TkwxmlNode::AppendNode(TkwxmlNode* aNode) {
    if (!aNode)
        return -1;
    if (aNode->FParent == this)
        return aNode->FIndex;
    // The parser holds its root node as a member, not on the heap, so no child list may own and
    // delete it.
    if (aNode->FIndex == kRootIndex)
        throw EInvalidOperation("A document's root node cannot be appended to another node.");
    // A childless node can only be an ancestor of this node by being this node.
    if (aNode == this)
        throw EInvalidOperation("A node cannot be appended to itself or to one of its descendants.");
    // If aNode turns up on the way from here to the top, linking it below itself would make a ring
    // that no root reaches.
    if (aNode->HasChildren())
        for (const TkwxmlNode* p = FParent; p; p = p->FParent)
            if (p == aNode)
                throw EInvalidOperation("A node cannot be appended to itself or to one of its descendants.");
    std::unique_ptr<TkwxmlNode> owned =
        aNode->FParent ? aNode->FParent->RemoveChild(aNode) : std::unique_ptr<TkwxmlNode>(aNode);
    Attach(std::move(owned));
    return aNode->FIndex;
}

int TkwxmlNode::AppendNode(std::unique_ptr<TkwxmlNode> aNode) {
    // On a refusal the unique_ptr still owns the free node and frees it.
    const int r = AppendNode(aNode.get());
    (void)aNode.release();
    return r;
}

void TkwxmlNode::Attach(std::unique_ptr<TkwxmlNode> aNode) {
    // Children held as records must be made first, or the new node would stand before them.
    EnsureChildren();
    TkwxmlNode* n = aNode.get();
    FChildren.push_back(std::move(aNode)); // may throw; the node is not linked yet
    n->FParent = this;
    // This sets the level of the attached node alone; the nodes below it keep theirs.
    n->FLevel = FLevel + 1;
    n->FIndex = static_cast<int>(FChildren.size()) - 1;
}

// Takes the node out without freeing it; the caller must already own it or be destroying it.
// Removing index 1 of four renumbers the former 2 and 3 as 1 and 2, so taking from the end is
// cheapest.
void TkwxmlNode::Detach(std::size_t Index) {
    TkwxmlNode* n = FChildren.release(Index);
    for (std::size_t i = Index; i < FChildren.size(); ++i)
        FChildren[i]->FIndex = static_cast<int>(i);
    n->FParent = nullptr;
    n->FIndex = -1;
}

// Records not yet made into nodes are dropped too, so those children cannot appear later.
void TkwxmlNode::ClearChildren() {
    // Frees the subtree with an explicit work list: a deep document must not exhaust the stack.
    // Leaves are freed at once; only nodes with children wait on the list.
    FPending.reset();
    std::vector<std::unique_ptr<TkwxmlNode>> pending;
    FChildren.release_branches(pending);
    while (!pending.empty()) {
        std::unique_ptr<TkwxmlNode> n = std::move(pending.back());
        pending.pop_back();
        n->FChildren.release_branches(pending);
    }
}

void TkwxmlNode::DeleteChild(int Index) {
    if (Index < 0 || Index >= ChildCount())
        IndexError(Index);
    // n owns the node first, and Detach clears its parent link, so that its destructor at the end
    // does not detach it again.
    std::unique_ptr<TkwxmlNode> n(FChildren[static_cast<std::size_t>(Index)]);
    Detach(static_cast<std::size_t>(Index));
}

std::unique_ptr<TkwxmlNode> TkwxmlNode::RemoveChild(TkwxmlNode* aNode) {
    if (!aNode || aNode->FParent != this)
        return nullptr;
    std::unique_ptr<TkwxmlNode> n(aNode);
    Detach(static_cast<std::size_t>(aNode->FIndex));
    return n;
}

TkwxmlNode* TkwxmlNode::FindChild(const std::string& AName) const {
    EnsureChildren();
    for (std::size_t i = 0; i < FChildren.size(); ++i)
        if (FChildren[i]->Name() == AName)
            return FChildren[i];
    return nullptr;
}

TkwxmlNode* TkwxmlNode::Child(int Index) const {
    if (Index < 0 || Index >= ChildCount())
        IndexError(Index);
    return FChildren[static_cast<std::size_t>(Index)];
}

// Copies the stored forms as they are, without encoding again, and needs no recursion. Source
// children still held as records are made into nodes on the way.
std::unique_ptr<TkwxmlNode> TkwxmlNode::Clone() const {
    auto copyOne = [](const TkwxmlNode* src) {
        auto n = std::make_unique<TkwxmlNode>(src->FParser, src->FName);
        n->FValue = src->FValue;
        if (src->FXMLValue)
            n->FXMLValue = std::make_unique<std::string>(*src->FXMLValue);
        if (src->HasAttributes()) {
            TkwxmlAttrSet* set = n->Attributes();
            for (int i = 0; i < src->FAttributes->Count(); ++i) {
                const TkwxmlAttr* a = src->FAttributes->Items(i);
                auto c = std::make_unique<TkwxmlAttr>(a->Name());
                c->FValue = a->FValue;
                if (a->FXMLValue)
                    c->FXMLValue = std::make_unique<std::string>(*a->FXMLValue);
                set->Add(std::move(c));
            }
        }
        return n;
    };
    std::unique_ptr<TkwxmlNode> root = copyOne(this);
    struct TFrame {
        const TkwxmlNode* Src;
        TkwxmlNode* Dst;
        std::size_t Next;
    };
    std::vector<TFrame> stack{{this, root.get(), 0}};
    while (!stack.empty()) {
        TFrame& f = stack.back();
        f.Src->EnsureChildren();
        if (f.Next == f.Src->FChildren.size()) {
            stack.pop_back();
            continue;
        }
        const TkwxmlNode* src = f.Src->FChildren[f.Next++];
        // Taken out now, since f must not be used after the push_back below, which may move the
        // frames.
        TkwxmlNode* dst = f.Dst;
        dst->Attach(copyOne(src));
        // Attach has set a level counted from the copy's parent; the source's level replaces it.
        dst->FChildren.back()->FLevel = src->FLevel;
        stack.push_back({src, dst->FChildren.back(), 0});
    }
    // The copy is free and gets level 0, while a child that was at level 4 keeps 4.
    root->FLevel = 0;
    return root;
}

namespace {

std::size_t BreakCount(std::string_view S) {
    std::size_t n = 0;
    // A CR LF pair is counted once, at its LF. TMeasure adds one byte per break: exact for a lone
    // CR or LF, one more than needed for a pair, so "a" CR LF "b" measures 5 for 4 written. The
    // sum only sizes a reserve, for which an upper bound will do.
    for (std::size_t i = 0; i < S.size(); ++i)
        if (S[i] == '\n' || (S[i] == '\r' && !(i + 1 < S.size() && S[i + 1] == '\n')))
            ++n;
    return n;
}

bool HasBreak(std::string_view S) {
    return std::memchr(S.data(), '\r', S.size()) || std::memchr(S.data(), '\n', S.size());
}

template <typename Sink> void WalkAttrs(const TkwxmlAttrSet* A, Sink& Out) {
    for (int i = 0; i < A->Count(); ++i) {
        const TkwxmlAttr* a = A->Items(i);
        Out.Put(" ");
        Out.Text(a->Name());
        Out.Put("='");
        Out.Text(a->XMLValue());
        Out.Put("' ");
    }
}

} // namespace

// What the writer needs to see of a node's records.
struct TkwxmlTreeAccess {
    // Null once the children exist as nodes; the walker then has to follow the nodes, which may
    // have changed since they were made.
    static const TkwxmlNode::TPending* Pending(const TkwxmlNode* N) { return N->Pending() ? N->FPending.get() : nullptr; }
};

namespace {

template <typename Sink> void WalkRecordAttrs(const std::vector<TkwxmlStore::TAttr>& A, Sink& Out) {
    for (const TkwxmlStore::TAttr& a : A) {
        Out.Put(" ");
        Out.Text(a.Name);
        Out.Put("='");
        Out.Text(a.XML);
        Out.Put("' ");
    }
}

// CRLF: the form of the document text, every line break a CR LF pair; otherwise the writer's
// own form, single CRs between lines and names and values as they are.
template <bool CRLF> struct TMeasure {
    static constexpr bool kSplits = false;
    std::size_t Size = 0;
    void Spaces(long long N) { Size += static_cast<std::size_t>(N); }
    void Put(std::string_view S) { Size += S.size(); }
    void Text(std::string_view S) {
        Size += S.size();
        if (CRLF && HasBreak(S))
            Size += BreakCount(S);
    }
    void Break() { Size += CRLF ? 2 : 1; }
};

// Calls Put for the text of V with every line break as CR LF.
template <typename FPut> void PutLines(std::string_view V, FPut&& Put) {
    // "a" CR LF "b" LF is passed on as "a", a break, "b", a break and an empty rest.
    std::size_t from = 0;
    for (std::size_t i = 0; i < V.size(); ++i) {
        if (V[i] == '\r' || V[i] == '\n') {
            Put(V.substr(from, i - from));
            Put(std::string_view("\r\n"));
            if (V[i] == '\r' && i + 1 < V.size() && V[i + 1] == '\n')
                ++i;
            from = i + 1;
        }
    }
    Put(V.substr(from));
}

// Splits: long runs of records are formatted in parts on threads (the whole text of a save);
// a part itself is formatted in one piece.
template <bool CRLF, bool Splits = false> struct TAppend {
    static constexpr bool kSplits = Splits;
    using TPart = TAppend<CRLF, false>;
    std::string& S;
    void Spaces(long long N) { S.append(static_cast<std::size_t>(N), ' '); }
    void Put(std::string_view V) { S.append(V); }
    void Text(std::string_view V) {
        if (!CRLF || !HasBreak(V))
            S.append(V);
        else
            PutLines(V, [this](std::string_view P) { S.append(P); });
    }
    void Break() { S.append(CRLF ? "\r\n" : "\r"); }
};

// Walks a subtree in document order and feeds its XML text to a sink, without recursion. The
// same walk first measures the text and then writes it, so the output is allocated once.
// Names and values go through Text, the line separator through Break. Children not yet made
// into nodes are written from their records, which give the same text.
template <typename Sink> class TWalker {
public:
    explicit TWalker(Sink& AOut) : Out(AOut) {}

    void Tree(const TkwxmlNode* Root) {
        // Start writes the root's own tag without a break before it; the frame it may push is
        // worked off by Drain.
        Start(Root);
        Drain();
    }
    // Count siblings from First on, each after a line break, without their parent's end tag.
    void Run(const TkwxmlStore* S, std::uint32_t First, std::uint32_t Count, int Level, int Width) {
        // This frame has no end tag and stops after Count records. As a break comes before each
        // sibling, the texts of consecutive runs join without a separator.
        stack.push_back({nullptr, 0, S, First, Count, Level, Width, 0, {}, false, false});
        Drain();
    }

private:
    struct TFrame {
        // A frame has either Node or Store set, and Drain takes the next child from that one.
        const TkwxmlNode* Node; // children taken from the node, by index
        int Next;
        const TkwxmlStore* Store; // or from the store's records, NextRec onwards
        std::uint32_t NextRec;
        std::uint32_t Left; // records still to write
        int Level;          // of those records
        int Width;          // their indentation step
        // Of the parent, for its end tag.
        long long Indent;
        std::string_view Name;
        bool Close;   // ends with the parent's end tag
        bool Checked; // the records' number was looked at
    };

    template <typename FAttrs, typename FXMLValue, typename FPush>
    void Element(long long Indent, std::string_view Name, bool Children, bool Value, FAttrs&& Attrs,
                 FXMLValue&& XMLValue, FPush&& Push) {
        // Level 0 would give a negative indent and is written at the margin instead.
        const long long spaces = Indent > 0 ? Indent : 0;
        Out.Spaces(spaces);
        Out.Put("<");
        Out.Text(Name);
        Attrs();
        if (Children || Value) {
            Out.Put(">");
            if (Value)
                Out.Text(XMLValue());
            // An end tag after children is left to Drain: the pushed frame keeps name and indent
            // for it. Without children it follows the value on the same line.
            if (Children) {
                Push(spaces);
            } else {
                Out.Put("</");
                Out.Text(Name);
                Out.Put(">");
            }
        } else {
            Out.Put("/>");
        }
    }
    void Start(const TkwxmlNode* n) {
        // Level 1 starts at column 0, so at width 8 an element of level 3 gets 16 spaces.
        Element(
            static_cast<long long>(n->IndentWidth()) * (n->Level() - 1), n->Name(), n->HasChildren(), n->HasValue(),
            [&] {
                if (n->HasAttributes())
                    WalkAttrs(n->Attributes(), Out);
            },
            [&]() -> std::string_view { return n->XMLValue(); },
            [&](long long Spaces) {
                // Children still held as records are written straight from the store, without
                // making nodes, at the level they were read at.
                if (const auto* pending = TkwxmlTreeAccess::Pending(n)) {
                    const auto& p = *pending;
                    stack.push_back({nullptr, 0, p.Store.get(), p.Store->FirstChild(p.Rec), kAll, p.Level + 1,
                                     n->IndentWidth(), Spaces, n->Name(), true, false});
                } else {
                    stack.push_back({n, 0, nullptr, 0, 0, 0, 0, Spaces, n->Name(), true, false});
                }
            });
    }
    void StartRecord(const TkwxmlStore* s, std::uint32_t r, int Level, int Width) {
        Element(
            static_cast<long long>(Width) * (Level - 1), s->Name(r), s->FirstChild(r) != 0, s->HasValue(r),
            [&] {
                if (const auto* a = s->Attrs(r))
                    WalkRecordAttrs(*a, Out);
            },
            [&] { return s->XML(r); },
            [&](long long Spaces) {
                stack.push_back({nullptr, 0, s, s->FirstChild(r), kAll, Level + 1, Width, Spaces, s->Name(r), true,
                                 false});
            });
    }
    void Drain() {
        while (!stack.empty()) {
            TFrame& f = stack.back();
            if (f.Store && f.NextRec && f.Left) {
                if constexpr (Sink::kSplits) {
                    if (!f.Checked) {
                        // Looked at once per frame: counting at each sibling would walk the run
                        // again and again.
                        f.Checked = true;
                        if (LongRun(f.Store, f.NextRec)) {
                            const TFrame copy = f;
                            // The whole run goes to SplitRun, so the frame has only its end tag
                            // left.
                            f.NextRec = 0;
                            SplitRun(copy);
                            continue;
                        }
                    }
                }
                const std::uint32_t r = f.NextRec;
                // f is advanced and copied before StartRecord, whose push may move the frames and
                // leave f dangling.
                f.NextRec = f.Store->Rec(r).Next;
                --f.Left;
                const TFrame copy = f;
                Out.Break();
                StartRecord(copy.Store, r, copy.Level, copy.Width);
                continue;
            }
            if (!f.Store && f.Next < f.Node->ChildCount()) {
                const TkwxmlNode* c = f.Node->Child(f.Next++);
                Out.Break();
                Start(c);
                continue;
            }
            if (f.Close) {
                Out.Break();
                Out.Spaces(f.Indent);
                Out.Put("</");
                Out.Text(f.Name);
                Out.Put(">");
            }
            stack.pop_back();
        }
    }

    // Long runs of sibling records (the tasks of a large project) are formatted in parts on
    // several threads while the parts before them are written; records are only read meanwhile.
    static constexpr std::uint32_t kAll = 0xffffffffu;
    static constexpr std::uint32_t kSplitAt = 8192; // siblings
    static constexpr std::uint32_t kPart = 2048;    // siblings a thread formats at a time

    static bool LongRun(const TkwxmlStore* S, std::uint32_t R) {
        // Counts no further than 8192, so the question stays cheap for a very long run.
        std::uint32_t n = 0;
        for (; R && n < kSplitAt; R = S->Rec(R).Next)
            ++n;
        return n >= kSplitAt;
    }
    // F.Left is not looked at: a frame with a limit comes from Run, which is used with sinks that
    // do not split.
    void SplitRun(const TFrame& F) {
        std::vector<std::uint32_t> starts;
        std::uint32_t n = 0;
        // Siblings are linked, not numbered in a row, so the start of each part is found by one
        // walk. 10000 siblings give starts at 0, 2048, 4096, 6144 and 8192, and the fifth part has
        // 10000 - 8192 = 1808.
        for (std::uint32_t r = F.NextRec; r; r = F.Store->Rec(r).Next)
            if (n++ % kPart == 0)
                starts.push_back(r);
        const std::size_t parts = starts.size();
        auto count = [&](std::size_t i) { return i + 1 < parts ? kPart : n - static_cast<std::uint32_t>(i) * kPart; };
        const std::size_t threads = std::clamp<std::size_t>(kwg::HardwareThreads(), 2, 8);
        kwg::FormatInOrder(
            parts, threads,
            [&](std::size_t i, std::string& Text) {
                typename Sink::TPart a{Text};
                TWalker<typename Sink::TPart>(a).Run(F.Store, starts[i], count(i), F.Level, F.Width);
            },
            [&](const std::string& Text) {
                // The part has its line breaks in final form already, so it goes through Put and
                // not Text.
                Out.Put(Text);
                return true;
            });
    }

    // The usual depth of a document in place: a small save allocates no frames.
    using TFrames = kwg::TSmallVector<TFrame, 16>;

    Sink& Out;
    TFrames stack;
};

// The document's lines straight into a file, through the writer's bounded buffer.
struct TFileOut {
    static constexpr bool kSplits = true;
    using TPart = TAppend<true>;
    kwg::TFileWriter& W;
    void Spaces(long long N) { W.Fill(' ', static_cast<std::size_t>(N)); }
    void Put(std::string_view V) { W.Write(V); }
    void Text(std::string_view V) {
        if (!HasBreak(V))
            W.Write(V);
        else
            PutLines(V, [this](std::string_view P) { W.Write(P); });
    }
    void Break() { W.Write("\r\n", 2); }
};

// The same into a stream, a bounded piece at a time. The piece is the writer's own: a small
// document costs no buffer of its own, and a large one is written in pieces.
struct TStreamOut {
    static constexpr bool kSplits = true;
    using TPart = TAppend<true>;
    static constexpr std::size_t kPiece = std::size_t(16) << 10;
    explicit TStreamOut(std::ostream& AStream) : Stream(AStream) {}
    std::ostream& Stream;
    std::size_t Used = 0;
    char Piece[kPiece]; // not cleared: only what was put is written
    void Spaces(long long N) {
        // An indent longer than the free room is written in steps, with a flush between them.
        for (auto n = static_cast<std::size_t>(N); n;) {
            if (Used == kPiece)
                Flush();
            const std::size_t k = std::min(n, kPiece - Used);
            std::memset(Piece + Used, ' ', k);
            Used += k;
            n -= k;
        }
    }
    void Put(std::string_view V) {
        // What is waiting goes out first to keep the order. With 16000 bytes used, 500 more exceed
        // the 384 left: the piece is flushed and the 500 start it anew. A text of 16384 bytes or
        // more is written directly, without a copy into the piece.
        if (V.size() > kPiece - Used) {
            Flush();
            if (V.size() >= kPiece) {
                Stream.write(V.data(), static_cast<std::streamsize>(V.size()));
                return;
            }
        }
        std::memcpy(Piece + Used, V.data(), V.size());
        Used += V.size();
    }
    void Text(std::string_view V) {
        if (!HasBreak(V))
            Put(V);
        else
            PutLines(V, [this](std::string_view P) { Put(P); });
    }
    void Break() { Put(std::string_view("\r\n", 2)); }
    void Flush() {
        if (Used)
            Stream.write(Piece, static_cast<std::streamsize>(Used));
        Used = 0;
    }
};

template <typename Sink> void WalkXML(const TkwxmlNode* Root, Sink& Out) { TWalker<Sink>(Out).Tree(Root); }

template <bool CRLF> void AppendTree(const TkwxmlNode* Root, std::string& S) {
    TMeasure<CRLF> m;
    WalkXML(Root, m);
    // S keeps its text, which may be a declaration. The 2 extra bytes are for the CR LF that
    // AppendLines adds, so that it causes no second allocation.
    S.reserve(S.size() + m.Size + 2);
    TAppend<CRLF, true> a{S};
    WalkXML(Root, a);
}

} // namespace

void TkwxmlNode::AppendXML(std::string& S) const { AppendTree<false>(this, S); }

void TkwxmlNode::AppendLines(std::string& S) const {
    AppendTree<true>(this, S);
    S += "\r\n";
}

void TkwxmlNode::WriteLines(kwg::TFileWriter& Out) const {
    TFileOut o{Out};
    WalkXML(this, o);
    o.Break();
}

void TkwxmlNode::WriteLines(std::ostream& Out) const {
    TStreamOut o(Out);
    WalkXML(this, o);
    o.Break();
    // The last piece is still in memory here; TStreamOut has no destructor that would write it
    // out.
    o.Flush();
}

void TkwxmlNode::WriteXML(std::string& S) const {
    S.clear();
    AppendXML(S);
}

void TkwxmlDeclare::AppendLines(std::string& S) const {
    if (!FAttributes->HasAttributes())
        return;
    // Breaks inside attribute values become CR LF here too, unlike in WriteXML.
    TAppend<true> a{S};
    a.Put("<?xml ");
    WalkAttrs(&*FAttributes, a);
    a.Put("?>");
    a.Break();
}
