/*
 * Keeps an element tree as compact records addressed by index, with names reduced to numbers and
 * the rarer data, decoded values and attributes, in side maps keyed by record index. Add makes a
 * record and interns its name; AssignXML or AssignValue then gives it its text. FRecent answers
 * repeated names before the hash table is asked. A store read separately is joined on by
 * AppendPart, and FinishParts must run before its records are read.
 */
#include "xml/kwXMLStore.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "rtl/Classes.h"
#include "rtl/Parallel.h"
#include "xml/kwXMLTree.h"

TkwxmlStore::TkwxmlStore(std::shared_ptr<const std::string> Buffer, std::size_t Records)
    : FBuffer(std::move(Buffer)), FFirstRecs(std::clamp<std::size_t>(Records, kFirstRecs, std::size_t(kMask) + 1)),
      FNameTable(kFirstNameSlots, 0) {
    // Name 0 is the empty name, which FRecent's zeros name.
    FNameAt.reserve(kFirstNameSlots / 2); // as many as the first table holds
    FNameAt.push_back(&FNames.emplace_back());
    // Name 0 is entered by hand as 0 + 1. Intern finds it in FRecent at first, but once another
    // name takes that slot the table has to know it, or a second empty name would be made.
    FNameTable[std::hash<std::string_view>()(std::string_view()) & (kFirstNameSlots - 1)] = 1;
    Add(std::string_view());
}

std::string_view TkwxmlStore::Value(std::uint32_t I) const {
    const TRec& r = Rec(I);
    if (r.Flags & kPlain)
        return FPlain.find(I)->second;
    return {r.Text, r.Len};
}

const std::vector<TkwxmlStore::TAttr>* TkwxmlStore::Attrs(std::uint32_t I) const {
    if (!(Rec(I).Flags & kAttrs))
        return nullptr;
    return &FAttrs.find(I)->second;
}

std::uint32_t TkwxmlStore::Intern(std::string_view S) {
    // Length, first and last byte choose the slot without a full hash: "ab" gives 2 * 31 + 97 * 7
    // + 98 = 839, and 839 & 63 is slot 7.
    const std::size_t slot = (S.size() * 31 + (S.empty() ? 0 : static_cast<unsigned char>(S.front()) * 7 +
                                                                   static_cast<unsigned char>(S.back()))) & 63;
    TRecent& recent = FRecent[slot];
    if (recent.Name == S)
        return recent.Id;
    // The table holds name number + 1 per slot (0: free), at most half full, found by
    // probing on from the name's hash.
    const std::size_t hash = std::hash<std::string_view>()(S);
    std::size_t mask = FNameTable.size() - 1;
    std::size_t at = hash & mask;
    for (; FNameTable[at]; at = (at + 1) & mask)
        if (*FNameAt[FNameTable[at] - 1] == S) {
            // The view must be of the stored name, not of S, whose text may be gone by the next
            // call.
            recent = {*FNameAt[FNameTable[at] - 1], FNameTable[at] - 1};
            return recent.Id;
        }
    const auto id = static_cast<std::uint32_t>(FNames.size());
    // Room first, doubling as push_back would: a failure leaves the names and their index the
    // same length.
    if (FNameAt.size() == FNameAt.capacity())
        FNameAt.reserve(2 * FNameAt.size());
    FNameAt.push_back(&FNames.emplace_back(S));
    FNameTable[at] = id + 1;
    // At 64 names 128 slots still suffice; the 65th gives 130 > 128 and doubles the table to 256.
    // Free slots must remain, because the probing above ends only at a match or a 0.
    if (2 * FNames.size() > FNameTable.size()) {
        std::vector<std::uint32_t> table(2 * FNameTable.size(), 0);
        mask = table.size() - 1;
        for (std::uint32_t i = 0; i < FNames.size(); ++i) {
            std::size_t to = std::hash<std::string_view>()(*FNameAt[i]) & mask;
            while (table[to])
                to = (to + 1) & mask;
            table[to] = i + 1;
        }
        FNameTable.swap(table);
    }
    recent = {*FNameAt.back(), id}; // a deque: the text stays where it is
    return id;
}

std::uint32_t TkwxmlStore::Add(std::string_view AName) {
    if (FCount == UINT32_MAX)
        throw EListError("Too many elements");
    const std::uint32_t name = Intern(AName);
    if (FCount == FCapacity)
        Grow();
    const std::uint32_t i = FCount++;
    Rec(i) = TRec{nullptr, 0, name, 0, 0};
    return i;
}

// The first chunk goes 64, 128 and so on up to 65536 records, or, with 1000 given as Records,
// 1000, 2000 up to 64000 and then 65536. From there whole chunks are added, so that Rec's shift
// and mask find each record.
void TkwxmlStore::Grow() {
    constexpr std::size_t chunk = std::size_t(kMask) + 1;
    if (FCapacity >= chunk) {
        FChunks.push_back(std::make_unique_for_overwrite<TRec[]>(chunk));
        FCapacity += chunk;
        return;
    }
    // Only the first chunk grows; records are indexes, never pointers, so moving them is safe.
    const std::size_t capacity = FCapacity ? std::min(FCapacity * 2, chunk) : FFirstRecs;
    auto first = std::make_unique_for_overwrite<TRec[]>(capacity);
    if (FCount)
        std::memcpy(first.get(), FChunks[0].get(), FCount * sizeof(TRec));
    if (FChunks.empty())
        FChunks.push_back(std::move(first));
    else
        FChunks[0] = std::move(first);
    FCapacity = capacity;
}

std::uint32_t TkwxmlStore::AppendPart(TkwxmlStore& Part) {
    constexpr std::size_t chunk = std::size_t(kMask) + 1;
    // Whole chunks change hands: both first chunks are made full-sized first.
    while (FCapacity < chunk)
        Grow();
    while (Part.FCapacity < chunk)
        Part.Grow();
    // A multiple of 65536, so Part's chunks keep their inner positions: with 100 records and one
    // chunk here, Part's record 5 becomes 65541.
    const std::uint64_t base = FCapacity;
    if (base + Part.FCount > UINT32_MAX)
        throw EListError("Too many elements");
    const auto Base = static_cast<std::uint32_t>(base);
    std::vector<std::uint32_t> names(Part.FNameAt.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = Intern(*Part.FNameAt[i]);
    FParts.push_back({Base, Part.FCount, std::move(names)});
    for (auto& c : Part.FChunks)
        FChunks.push_back(std::move(c));
    FCapacity += Part.FCapacity;
    FCount = Base + Part.FCount;
    // The views in Part's records point into these blocks, which change owner but not address.
    // FFree may go on pointing into an earlier block than the last.
    for (auto& b : Part.FBlocks)
        FBlocks.push_back(std::move(b));
    for (auto& [i, v] : Part.FPlain)
        FPlain.emplace(Base + i, v);
    for (auto& [i, a] : Part.FAttrs)
        FAttrs.emplace(Base + i, std::move(a));
    Part.FChunks.clear();
    Part.FBlocks.clear();
    Part.FPlain.clear();
    Part.FAttrs.clear();
    Part.FCount = 0;
    Part.FCapacity = 0;
    Part.FFree = nullptr;
    Part.FLeft = 0;
    return Base;
}

void TkwxmlStore::SetPartNext(std::uint32_t I, std::uint32_t Next) {
    // A record of a part not yet translated holds its part's own indexes.
    auto part = std::upper_bound(FParts.begin(), FParts.end(), I, [](std::uint32_t i, const TPart& p) { return i < p.Base; });
    // FinishParts adds Base to links that are not 0, so it is taken off here: 65543 in a part at
    // 65536 is stored as 7. A Next of 0 wraps around here and back to 0 there.
    if (part != FParts.begin() && I < (part - 1)->Base + (part - 1)->Count)
        Next -= (part - 1)->Base;
    Rec(I).Next = Next;
}

void TkwxmlStore::FinishParts() {
    if (FParts.empty())
        return;
    kwg::RunParts(std::min<std::size_t>(FParts.size(), kwg::PartsFor(FParts.size(), 1)), [&](std::size_t Thread) {
        const std::size_t threads = std::min<std::size_t>(FParts.size(), kwg::PartsFor(FParts.size(), 1));
        // Parts share no records, so the threads need no lock: with 7 parts and 3 threads, thread
        // 0 takes parts 0, 3 and 6.
        for (std::size_t k = Thread; k < FParts.size(); k += threads) {
            const TPart& p = FParts[k];
            for (std::uint32_t i = p.Base, e = p.Base + p.Count; i < e; ++i) {
                TRec& r = Rec(i);
                r.Name = p.Names[r.Name];
                if (r.Next)
                    r.Next += p.Base;
            }
        }
    });
    FParts.clear();
}

std::string_view TkwxmlStore::Keep(std::string_view S) {
    if (S.empty())
        return {};
    // What is left of the current block is given up, since a text must lie in one piece. Blocks go
    // 4096, 8192 up to 524288 bytes, then 1 MiB, and larger for a longer text.
    if (S.size() > FLeft) {
        const std::size_t next = FBlocks.size() < 8 ? kFirstBlock << FBlocks.size() : kBlock;
        const std::size_t size = std::max(S.size(), std::min(next, kBlock));
        FBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        FFree = FBlocks.back().get();
        FLeft = size;
    }
    char* p = FFree;
    std::memcpy(p, S.data(), S.size());
    FFree += S.size();
    FLeft -= S.size();
    return {p, S.size()};
}

namespace {

void SetText(TkwxmlStore::TRec& R, std::string_view S) {
    if (S.size() > UINT32_MAX)
        throw EListError("Element value too long");
    R.Text = S.data();
    R.Len = static_cast<std::uint32_t>(S.size());
}

} // namespace

void TkwxmlStore::AssignXML(std::uint32_t I, std::string_view S, const TkwxmlEntitys* Table) {
    TRec& r = Rec(I);
    SetText(r, S);
    std::string decoded;
    // kPlain and the FPlain entry are set and dropped together, as Value looks the entry up
    // without testing for its absence.
    if (Table && Table->Decode(S, decoded) && decoded != S) {
        FPlain[I] = Keep(decoded);
        r.Flags |= kPlain;
    } else if (r.Flags & kPlain) {
        FPlain.erase(I);
        r.Flags &= ~kPlain;
    }
}

void TkwxmlStore::AssignValue(std::uint32_t I, std::string_view S, const TkwxmlEntitys* Table) {
    std::string encoded;
    if (Table && Table->Encode(S, encoded) && encoded != S) {
        // Both forms are copied into the blocks, since S is the caller's and encoded dies here.
        SetText(Rec(I), Keep(encoded));
        FPlain[I] = Keep(S);
        TRec& r = Rec(I);
        r.Flags |= kPlain;
        return;
    }
    TRec& r = Rec(I);
    SetText(r, Keep(S));
    if (r.Flags & kPlain) {
        FPlain.erase(I);
        r.Flags &= ~kPlain;
    }
}

std::vector<TkwxmlStore::TAttr>& TkwxmlStore::AddAttrs(std::uint32_t I) {
    Rec(I).Flags |= kAttrs;
    return FAttrs[I];
}
