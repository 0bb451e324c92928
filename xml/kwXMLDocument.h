#pragma once
// The XML document component: owns the entity table, one parser with its tree, and the
// document text; loads, analyses (text to tree), updates (tree to text) and saves.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/Classes.h"
#include "rtl/Delegate.h"
#include "xml/kwStrings.h"
#include "xml/kwXMLParse.h"
#include "xml/kwXMLTree.h"

namespace kwg {
class TMappedFile;
}

using TkwXMLEvent = TNotifyEvent;

class TkwXMLDocument : public TComponent {
public:
    explicit TkwXMLDocument(TComponent* AOwner = nullptr);
    ~TkwXMLDocument() override;

    const TkwXMLEvent& AfterAnalyse() const { return FAfterAnalyse; }
    void SetAfterAnalyse(const TkwXMLEvent& Value) { FAfterAnalyse = Value; }
    const TkwXMLEvent& BeforeAnalyse() const { return FBeforeAnalyse; }
    void SetBeforeAnalyse(const TkwXMLEvent& Value) { FBeforeAnalyse = Value; }
    TkwxmlEntitys* Entitys() { return GetEntitys(); }
    // Copies the given collection's items.
    void SetEntitys(TkwxmlEntitys* Value);
    int Indent() const { return FParser->Indent(); }
    void SetIndent(int Value) { FParser->SetIndent(Value); }
    // After a save, the text is made from the tree the first time it is asked for: a save writes
    // the tree straight into the file and never holds the whole text.
    TStringList* XMLText() const;
    // Copies the given list's lines.
    void SetXMLText(TStringList* Value);
    std::string XMLVersion() const { return FParser->Declare()->GetVersion(); }
    void SetXMLVersion(const std::string& Value) { FParser->Declare()->SetVersion(Value); }

    TkwxmlNode* RootNode() const { return FParser->RootNode(); }
    TkwxmlDeclare* Declare() const { return FParser->Declare(); }
    TkwXMLParse* Parser() const { return &*FParser; }
    TkwxmlNode* FindNode(const std::string& APath, bool ACreate) { return RootNode()->FindPath(APath, ACreate); }

    virtual void DoAfterAnalyse();
    virtual void DoBeforeAnalyse();
    virtual TkwxmlEntitys* GetEntitys();
    virtual void AddDefaultEntitys();
    virtual void Analyse();
    virtual void UpdateXMLText();
    virtual void Clear();
    virtual void LoadFromFile(const std::string& FileName, bool DoAnalyse);
    // Reads and analyses a file without keeping its text (XMLText is left empty): a large file
    // is read through a mapping of its bytes, and the tree keeps copies of its values. A file
    // that another program cuts meanwhile raises EReadError and leaves the tree empty.
    void AnalyseFile(const std::string& FileName);
    // The same analysis of a text in memory, which the caller keeps for the call only.
    void AnalyseText(std::string_view Text);
    virtual void LoadFromStream(std::istream& Stream, bool DoAnalyse);
    virtual void SaveToFile(const std::string& FileName);
    // The same; BeforeRename runs once the new file is complete, the name still the old file's.
    void SaveToFile(const std::string& FileName, const std::function<void()>& BeforeRename);
    virtual void SaveToStream(std::ostream& Stream);

private:
    void TextDue();
    // The analysis of a file's bytes or a text; Map, when the bytes are mapped, tells whether
    // the file was cut meanwhile.
    void AnalyseBytes(std::string_view Text, const kwg::TMappedFile* Map, const std::string& FileName);
    // Analyse on the text the list holds, which is let go afterwards, on a failure too.
    void AnalyseListText();

    TkwXMLEvent FAfterAnalyse;
    TkwXMLEvent FBeforeAnalyse;
    // In place: every document has all three for its whole life.
    std::optional<TkwxmlEntitys> FEntitys;
    mutable std::optional<TkwXMLParse> FParser;
    mutable std::optional<TStringList> FXMLText;
    bool FTextDue = false; // the text is still to be made from the tree
};
