#pragma once
// The XML object tree: escape table, elements, attributes and the declaration. Every value is
// kept as plain text and as escaped XML text; the two are stored once while they are equal.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/DateUtils.h"
#include "rtl/SmallVector.h"

namespace kwg {
class TFileWriter;
}
class TkwXMLParse;
class TkwxmlEntitys;
class TkwxmlStore;

// A document whose top level is malformed.
KWG_DECLARE_EXCEPTION(ExmlStruct, Exception);

// What the typed variant accessors exchange; the tree itself stores text only.
using TkwVariant = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
std::string VarToStr(const TkwVariant& V);

// One escape rule: Name is the entity text ("&lt;"), Value the character it stands for ("<").
class TkwxmlEntity : public TPersistent {
public:
    ~TkwxmlEntity() override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& AName);
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& AValue);
    // Name when set, else the class name (the collection item's default).
    virtual std::string DisplayName() const;

    TkwxmlEntitys* Collection() const { return FCollection; }
    int Index() const;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TkwxmlEntitys;
    explicit TkwxmlEntity(TkwxmlEntitys* ACollection) : FCollection(ACollection) {}

    TkwxmlEntitys* FCollection; // not owned; the collection owns the item
    std::string FName;
    std::string FValue;
};

// Ordered, owned collection of escape rules; rules earlier in the collection win.
class TkwxmlEntitys : public TPersistent {
public:
    explicit TkwxmlEntitys(TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
    ~TkwxmlEntitys() override;

    TPersistent* Owner() const { return FOwner; }
    TkwxmlEntity* Add();
    TkwxmlEntity* Add(const std::string& AName, const std::string& AValue);
    void Clear();
    void Delete(int Index);
    int Count() const { return static_cast<int>(FItems.size()); }
    TkwxmlEntity* Items(int Index) const;
    int IndexOf(const TkwxmlEntity* AItem) const;
    // Copies the items of another entity collection; anything else is an assignment error.
    void Assign(TPersistent* Source) override;

    // Left-to-right replacement of entity values by names (Encode) or names by values
    // (Decode). Returns false and leaves Out alone when nothing was replaced.
    bool Encode(std::string_view Source, std::string& Out) const { return Translate(Source, Out, true); }
    bool Decode(std::string_view Source, std::string& Out) const { return Translate(Source, Out, false); }

private:
    friend class TkwxmlEntity;
    // Views into the items' own texts: any change to an item marks the tables for a rebuild.
    struct TRule {
        std::string_view Search;
        std::string_view Replace;
    };
    // A table's first rules are held in place (every document has the standard five), so
    // that a new document's first escape allocates nothing.
    struct TTable {
        kwg::TSmallVector<TRule, 8> Rules;
        bool First[256] = {};
        // The one first character of every rule, when they share it (the '&' of a decoding).
        int Only = -1;
        const TRule* begin() const { return Rules.begin(); }
        const TRule* end() const { return Rules.end(); }
        void Reset();
        void Add(std::string_view Search, std::string_view Replace);
    };
    void Changed() { FDirty = true; }
    void Rebuild() const;
    bool Translate(std::string_view Source, std::string& Out, bool AEncode) const;

    TPersistent* FOwner; // not owned
    std::vector<std::unique_ptr<TkwxmlEntity>> FItems;
    // Scan tables derived from the items, rebuilt after any change to them.
    mutable TTable FEncode;
    mutable TTable FDecode;
    mutable bool FDirty = true;
};

// Named XML item.
class TkwxmlObject : public TPersistent {
public:
    const std::string& Name() const { return FName; }
    // Replaces S by the item's XML text.
    virtual void WriteXML(std::string& S) const = 0;
    virtual void SetName(const std::string& AName);

protected:
    std::string FName;
};

// Named item with a value.
class TkwxmlPersistent : public TkwxmlObject {
public:
    const std::string& Value() const { return FValue; }
    const std::string& XMLValue() const { return FXMLValue ? *FXMLValue : FValue; }

    virtual bool AsBoolean() const;
    virtual TDateTime AsDateTime() const;
    virtual double AsFloat() const;
    virtual int AsInteger() const;
    virtual TkwVariant AsVariant() const;
    // The escape table; nullptr means values are stored unescaped.
    virtual TkwxmlEntitys* GetEntitys() const = 0;
    virtual void SetAsBoolean(bool B);
    virtual void SetAsDateTime(TDateTime D);
    virtual void SetAsFloat(double X);
    virtual void SetAsInteger(int I);
    virtual void SetAsVariant(const TkwVariant& V);
    virtual void SetValue(const std::string& S);
    virtual void SetXMLValue(const std::string& S);
    virtual void DecodeValue();
    virtual void EncodeValue();
    virtual bool HasValue() const { return !FValue.empty(); }

protected:
    // XMLValue := S, then the plain value decoded from it (no comparison first).
    void AssignXMLValue(std::string_view S);

private:
    friend class TkwXMLParse;
    friend class TkwxmlNode; // copies values when cloning
    std::string FValue;
    std::unique_ptr<std::string> FXMLValue; // nullptr while the XML text equals FValue
};

class TkwxmlAttrSet;

// Attribute of an element or of the declaration.
class TkwxmlAttr : public TkwxmlPersistent {
public:
    explicit TkwxmlAttr(const std::string& AName = std::string());
    ~TkwxmlAttr() override; // leaves its set; a set frees its own attributes

    void WriteXML(std::string& S) const override;
    TkwxmlEntitys* GetEntitys() const override;
    TkwxmlAttrSet* Owner() const { return FOwner; }
    void AppendXML(std::string& S) const;

private:
    friend class TkwxmlAttrSet;
    TkwxmlAttrSet* FOwner = nullptr;
};

// Ordered attribute list; owns its attributes.
class TkwxmlAttrSet : public TPersistent {
public:
    explicit TkwxmlAttrSet(TkwXMLParse* AParser) : FParser(AParser) {}
    ~TkwxmlAttrSet() override;

    virtual void WriteXML(std::string& S) const;
    void AppendXML(std::string& S) const;

    TkwxmlAttr* AddNew();
    // Takes ownership of a free attribute, or moves one from another set.
    int Add(TkwxmlAttr* aAttr);
    int Add(std::unique_ptr<TkwxmlAttr> aAttr);
    void Clear();
    void Delete(int Index);
    // Takes the attribute out of the set without freeing it; the caller owns it then.
    [[nodiscard]] std::unique_ptr<TkwxmlAttr> Remove(TkwxmlAttr* aAttr);
    int Count() const { return static_cast<int>(FItems.size()); }
    TkwxmlAttr* Items(int Index) const;
    int IndexOf(const TkwxmlAttr* aAttr) const;
    bool HasAttributes() const { return !FItems.empty(); }
    TkwxmlAttr* Find(const std::string& AName) const;
    void GetAttrValue(const std::string& AName, std::string& AValue) const;
    void SetAttrValue(const std::string& AName, const std::string& AValue);
    TkwXMLParse* Parser() const { return FParser; }

private:
    friend class TkwxmlAttr;
    TkwXMLParse* FParser; // not owned
    std::vector<std::unique_ptr<TkwxmlAttr>> FItems;
};

// Element. Owns its attributes and children; freeing a node frees its subtree (without
// recursion, so depth is unbounded) and detaches it from its parent. The children of a parsed
// or built element are made into nodes the first time they are asked for, so several threads
// reading one tree read it through cursors (kwXMLCursor.h), not through nodes.
class TkwxmlNode : public TkwxmlPersistent {
public:
    TkwxmlNode(TkwXMLParse* AParser, const std::string& AName);
    ~TkwxmlNode() override;

    void WriteXML(std::string& S) const override;
    TkwxmlEntitys* GetEntitys() const override;
    virtual TkwxmlNode* FirstChild() const;
    virtual TkwxmlNode* LastChild() const;
    virtual TkwxmlNode* NextChild(const TkwxmlNode* aNode) const;
    virtual TkwxmlNode* PriorChild(const TkwxmlNode* aNode) const;
    virtual int IndexOfChild(const TkwxmlNode* aNode) const;
    virtual TkwxmlNode* FindPath(const std::string& APath, bool ACreate);

    TkwxmlNode* AddChild();
    // Takes ownership of a free node or moves a node from its parent; returns its index.
    // A node cannot become a child of itself or of one of its descendants.
    int AppendNode(TkwxmlNode* aNode);
    int AppendNode(std::unique_ptr<TkwxmlNode> aNode);
    void ClearChildren();
    void DeleteChild(int Index);
    // Takes the child out without freeing it; the caller owns it then.
    [[nodiscard]] std::unique_ptr<TkwxmlNode> RemoveChild(TkwxmlNode* aNode);
    TkwxmlNode* FindChild(const std::string& AName) const;
    int ChildCount() const {
        EnsureChildren();
        return static_cast<int>(FChildren.size());
    }
    TkwxmlNode* Child(int Index) const;
    bool HasChildren() const { return Pending() || !FChildren.empty(); }
    int IndentWidth() const;

    // Created on first use: most elements have none, and the tree stays smaller.
    TkwxmlAttrSet* Attributes() const;
    bool HasAttributes() const { return FAttributes && FAttributes->HasAttributes(); }
    int Level() const { return FLevel; }
    TkwxmlNode* Parent() const { return FParent; }
    TkwXMLParse* Parser() const { return FParser; }

    // Deep copy of this subtree (names, values, attributes; levels as in the source), whose
    // root is free (level 0) and owned by the caller.
    std::unique_ptr<TkwxmlNode> Clone() const;
    // Appends this subtree's XML text to S, as WriteXML produces it.
    void AppendXML(std::string& S) const;
    // Appends the same text in the form of the document's lines: every line break, those
    // inside names and values included, as CR LF, and one after the last line.
    void AppendLines(std::string& S) const;
    // The same lines written out as they are made, a bounded piece at a time; long runs of
    // sibling records are formatted on several threads meanwhile.
    void WriteLines(kwg::TFileWriter& Out) const;
    void WriteLines(std::ostream& Out) const;

private:
    friend class TkwXMLParse;
    friend class TkwxmlCursor;
    friend class TkwxmlBuilder;
    friend struct TkwxmlTreeAccess;
    // Owned, compact list of children: 16 bytes where a vector takes 24, which keeps a node
    // small enough for the allocator's fastest size classes.
    class TNodeList {
    public:
        TNodeList() = default;
        TNodeList(const TNodeList&) = delete;
        TNodeList& operator=(const TNodeList&) = delete;
        ~TNodeList();
        std::size_t size() const { return FCount; }
        bool empty() const { return FCount == 0; }
        TkwxmlNode* operator[](std::size_t Index) const { return FItems[Index]; }
        TkwxmlNode* front() const { return FItems[0]; }
        TkwxmlNode* back() const { return FItems[FCount - 1]; }
        void push_back(std::unique_ptr<TkwxmlNode> Node);
        // Takes the node at Index out of the list; the caller owns it then.
        TkwxmlNode* release(std::size_t Index);
        // Moves every node, detached, into Out.
        void release_all(std::vector<std::unique_ptr<TkwxmlNode>>& Out);
        // Frees the nodes without children of their own and moves the others, detached, into Out.
        void release_branches(std::vector<std::unique_ptr<TkwxmlNode>>& Out);

    private:
        TkwxmlNode** FItems = nullptr;
        std::uint32_t FCount = 0;
        std::uint32_t FCapacity = 0;
    };

    // FIndex of a parser's container node, which its parser owns and which is never attached.
    static constexpr int kRootIndex = -2;
    void Attach(std::unique_ptr<TkwxmlNode> aNode);
    void Detach(std::size_t Index);

    // Children still held as the records below Rec in a store, made into nodes the first time
    // they are asked for; the store stays while nodes made from it may view into it.
    struct TPending {
        std::shared_ptr<const TkwxmlStore> Store;
        std::uint32_t Rec;
        int Level; // this node's level when the records were read or built
        bool Made;
        std::vector<std::uint32_t> ChildRecs; // once made: the record of each child made
    };
    bool Pending() const { return FPending && !FPending->Made; }
    void EnsureChildren() const {
        if (Pending())
            MakeChildren();
    }
    void MakeChildren() const;
    // The records below Rec become the children of this childless node.
    void AdoptRecords(std::shared_ptr<const TkwxmlStore> Store, std::uint32_t Rec, int Level);

    mutable std::unique_ptr<TPending> FPending;

    mutable std::unique_ptr<TkwxmlAttrSet> FAttributes;
    TNodeList FChildren;
    int FLevel = 0;
    int FIndex = -1; // position in the parent's children, kept exact
    TkwxmlNode* FParent = nullptr; // not owned
    TkwXMLParse* FParser;          // not owned
};

// The XML declaration.
class TkwxmlDeclare : public TkwxmlObject {
public:
    explicit TkwxmlDeclare(TkwXMLParse* AParser);
    ~TkwxmlDeclare() override;

    void WriteXML(std::string& S) const override;
    virtual void ClearAttributes();
    TkwxmlAttrSet* Attributes() const { return &*FAttributes; }
    TkwXMLParse* Parser() const { return FParser; }
    std::string GetVersion() const;
    void SetVersion(const std::string& V);
    // The declaration's text as a document line ending in CR LF; nothing without attributes.
    void AppendLines(std::string& S) const;

private:
    mutable std::optional<TkwxmlAttrSet> FAttributes; // in place: every document has a declaration
    TkwXMLParse* FParser; // not owned
};
