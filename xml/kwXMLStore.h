#pragma once
// The compact form of an element tree, as the parser reads it or a writer builds it: one small
// record per element in document order, names interned, texts kept as views into the text that
// was read or into the store's own blocks. Nodes are made from the records only where the tree
// is asked for them; until then the records are the tree, and dropping the store frees it.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TkwxmlEntitys;

class TkwxmlStore {
public:
    // Record 0 is a container whose children are the top-level records. Add writes a record
    // whole, so chunks are not cleared beforehand.
    struct TRec {
        const char* Text; // the value's XML text
        std::uint32_t Len;
        std::uint32_t Name;
        std::uint32_t Next; // the next sibling; 0 for none
        std::uint32_t Flags;
    };
    enum : std::uint32_t {
        kHasChildren = 1, // the first child is the next record
        kPlain = 2,       // the plain value differs from the XML text
        kAttrs = 4,
    };
    struct TAttr {
        std::string Name;
        std::string XML;
        std::string Value;
        bool Differs = false; // Value is not XML
    };

    // Keeps Buffer alive as long as records view into it. Records: about how many will be
    // added, when known, so that the first chunk is made once at its size.
    explicit TkwxmlStore(std::shared_ptr<const std::string> Buffer = nullptr, std::size_t Records = 0);
    TkwxmlStore(const TkwxmlStore&) = delete;
    TkwxmlStore& operator=(const TkwxmlStore&) = delete;

    const TRec& Rec(std::uint32_t I) const { return FChunks[I >> kShift][I & kMask]; }
    TRec& Rec(std::uint32_t I) { return FChunks[I >> kShift][I & kMask]; }
    std::uint32_t Count() const { return FCount; }
    std::uint32_t FirstChild(std::uint32_t I) const { return (Rec(I).Flags & kHasChildren) ? I + 1 : 0; }
    const std::string& Name(std::uint32_t I) const { return *FNameAt[Rec(I).Name]; }
    std::string_view XML(std::uint32_t I) const { return {Rec(I).Text, Rec(I).Len}; }
    std::string_view Value(std::uint32_t I) const;
    bool HasValue(std::uint32_t I) const { return !Value(I).empty(); }
    const std::vector<TAttr>* Attrs(std::uint32_t I) const;

    // A new last record, named, without value, children or siblings yet.
    std::uint32_t Add(std::string_view AName);
    // The record's XML text becomes S (which must outlive the store: the buffer or Keep) and
    // its plain value S decoded with the table, as a node's SetXMLValue does.
    void AssignXML(std::uint32_t I, std::string_view S, const TkwxmlEntitys* Table);
    // The record's plain value becomes S and its XML text S encoded, as a node's SetValue does.
    void AssignValue(std::uint32_t I, std::string_view S, const TkwxmlEntitys* Table);
    std::vector<TAttr>& AddAttrs(std::uint32_t I);
    // A copy of S in the store's own blocks.
    std::string_view Keep(std::string_view S);
    // Moves the records of Part (read from a later stretch of the same text) behind this
    // store's, starting at a new chunk, and returns the index Part's record 0 now has: Part's
    // record I becomes Base + I. The records in between are never reached. Part is left empty.
    // Their names and sibling links are translated by FinishParts, on several threads; until
    // then only SetNext may change such a record and nothing may read one.
    std::uint32_t AppendPart(TkwxmlStore& Part);
    void SetNext(std::uint32_t I, std::uint32_t Next) {
        if (!FParts.empty() && I >= FParts.front().Base && I < FParts.back().Base + FParts.back().Count)
            SetPartNext(I, Next);
        else
            Rec(I).Next = Next;
    }
    void FinishParts();

private:
    static constexpr unsigned kShift = 16;
    static constexpr std::uint32_t kMask = (1u << kShift) - 1;
    // The first chunk and the first blocks start small and double: most documents (a
    // settings file, one part of a save) are small, and a store is made for every one.
    static constexpr std::uint32_t kFirstRecs = 64;
    static constexpr std::size_t kFirstBlock = 4096;
    static constexpr std::size_t kBlock = 1 << 20;
    std::uint32_t Intern(std::string_view S);
    void Grow();
    void SetPartNext(std::uint32_t I, std::uint32_t Next);

    std::shared_ptr<const std::string> FBuffer;
    std::size_t FFirstRecs; // the first chunk's first size
    std::vector<std::unique_ptr<TRec[]>> FChunks;
    std::uint32_t FCount = 0;
    std::size_t FCapacity = 0; // records the chunks hold
    std::deque<std::string> FNames; // a deque: names are viewed where they stand
    std::vector<const std::string*> FNameAt; // each of FNames by number, without the deque's arithmetic
    // The names' index: an open table of name numbers, one allocation however many names.
    static constexpr std::size_t kFirstNameSlots = 128; // a project's save has some 40 names
    std::vector<std::uint32_t> FNameTable;
    // The last name per hash slot, as a view of its text: element names repeat in cycles. The
    // zeros name the empty name 0.
    struct TRecent {
        std::string_view Name;
        std::uint32_t Id = 0;
    };
    TRecent FRecent[64];
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FFree = nullptr;
    std::size_t FLeft = 0;
    std::unordered_map<std::uint32_t, std::string_view> FPlain;
    std::unordered_map<std::uint32_t, std::vector<TAttr>> FAttrs;
    struct TPart {
        std::uint32_t Base, Count;
        std::vector<std::uint32_t> Names;
    };
    std::vector<TPart> FParts; // appended, not yet translated
};
