#pragma once
// Reading and building large element trees without a node per element: a cursor reads a
// tree's elements where they still are records, a builder appends records as children of a
// node. What they read and write is exactly what the nodes would hold.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/kwXMLStore.h"
#include "xml/kwXMLTree.h"

// A position on one element, a node or a record. Reading through cursors changes nothing, so
// several threads may read one tree at once as long as nothing changes it.
class TkwxmlCursor {
public:
    TkwxmlCursor() = default;
    explicit TkwxmlCursor(const TkwxmlNode* ANode) : FNode(ANode) {}

    explicit operator bool() const { return FNode != nullptr; }
    std::string_view Name() const;
    // The plain (unescaped) value.
    std::string_view Value() const;
    TkwxmlCursor FirstChild() const;
    TkwxmlCursor Next() const;
    TkwxmlCursor FindChild(std::string_view AName) const;
    std::size_t ChildCount() const;
    // The element as a node, made (with the nodes on its way from the nearest made node) when
    // it is still a record. The records stay valid for other cursors meanwhile.
    TkwxmlNode* Node() const;

    // The typed readers of a node, on the plain value; Scratch only saves allocations.
    int AsInteger(std::string& Scratch) const;
    bool AsBoolean(std::string& Scratch) const;
    TDateTime AsDateTime(std::string& Scratch) const;

private:
    TkwxmlCursor(const TkwxmlNode* AOwner, const TkwxmlStore* AStore, std::uint32_t ARec)
        : FNode(AOwner), FStore(AStore), FRec(ARec) {}

    const TkwxmlNode* FNode = nullptr;   // the node, or for a record the node whose records it is in
    const TkwxmlStore* FStore = nullptr; // set for a record
    std::uint32_t FRec = 0;
};

// Builds children for a childless node as records: Open and Close bracket an element with
// children, Leaf adds one with a value (escaped as SetValue escapes it). Finish hands them to
// the node, as AddChild, SetName and SetValue would have made them.
class TkwxmlBuilder {
public:
    // ARecords: about how many records will be built, when known.
    explicit TkwxmlBuilder(TkwxmlNode* ATarget, std::size_t ARecords = 0);
    void Open(std::string_view AName);
    void Leaf(std::string_view AName, std::string_view AValue);
    void Close();
    void Finish();

private:
    struct TOpen {
        std::uint32_t Rec;
        std::uint32_t Last;
    };
    std::uint32_t Add(std::string_view AName);

    TkwxmlNode* FTarget;
    const TkwxmlEntitys* FTable;
    std::size_t FRecords;
    std::shared_ptr<TkwxmlStore> FStore;
    std::vector<TOpen> FOpen;
};
