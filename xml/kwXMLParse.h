#pragma once
// The parser: owns one document tree (a nameless container and the declaration), reads the
// XML subset the engine writes into it and writes it back. A single forward pass over the
// text with an explicit stack of open elements, so nesting depth costs heap, not stack.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/kwXMLStore.h"
#include "xml/kwXMLTree.h"

namespace kwxml {
// The blanks of the text (space, tab, CR, LF).
struct TWhite {
    bool Table[256] = {};
    constexpr TWhite() {
        for (char c : {' ', '\t', '\n', '\r'})
            Table[static_cast<unsigned char>(c)] = true;
    }
};
inline constexpr TWhite kWhite{};
} // namespace kwxml

class TkwXMLParse : public TPersistent {
public:
    explicit TkwXMLParse(TkwxmlEntitys* AEntitys);
    ~TkwXMLParse() override;

    TkwxmlEntitys* Entitys() const { return FEntitys; }
    void SetEntitys(TkwxmlEntitys* AEntitys) { FEntitys = AEntitys; }
    int Indent() const { return FIndent; }
    void SetIndent(int AIndent) { FIndent = AIndent; }
    TkwxmlNode* RootNode() const { return &*FRootNode; }
    TkwxmlDeclare* Declare() const { return &*FDeclare; }

    // Moves P (inside the text being parsed) past "<!--", the next "-->" and that marker.
    virtual void SkipComment(const char*& P);
    // Replaces the tree by the content of AText; on an error the tree keeps what was read.
    virtual void Parse(std::string_view AText);
    // The same for a text that the tree may keep and view into instead of copying it.
    void Parse(std::shared_ptr<const std::string> AText);
    // How the last Parse met the end of its text. Both are tolerated by Parse itself; a
    // caller that needs the whole document (a project file) refuses such a text.
    // The text ended while an element was still open: no "/>" or complete end tag closed it.
    bool EndedInsideElement() const { return FEndedInsideElement; }
    // A NUL character ended the text before its length.
    bool StoppedAtNul() const { return FStoppedAtNul; }
    // A text of at least two pieces of this many bytes (0: a size chosen from the text and the
    // cores) is read in pieces on several threads where its elements allow it; the tree is
    // the one a single pass reads.
    void SetPieceSize(std::size_t Bytes) { FPieceSize = Bytes; }
    // Forgets how the last Parse ended, for a tree that is rebuilt rather than parsed.
    void ClearTextEnd() { FEndedInsideElement = FStoppedAtNul = false; }
    // S becomes the declaration's text followed by the first top-level element's text.
    virtual void WriteDocument(std::string& S);
    // The same text with every line break as CR LF and a CR LF after the last line: what the
    // document's text becomes, produced in one pass.
    void WriteDocumentLines(std::string& S) const;
    // The same text written into a file or a stream as it is made, never held whole.
    void WriteDocumentLines(kwg::TFileWriter& Out) const;
    void WriteDocumentLines(std::ostream& Out) const;

private:
    struct TClosingMemo {
        const char* From = nullptr;
        const char* Found = nullptr;
    };
    struct TPieces;
    struct TFrame {
        std::uint32_t Rec;
        std::uint32_t Last; // the last child so far
        std::string Tail;   // text after child elements, joined to this element's value at its end
        bool InContent;
    };

    bool AtEnd() const { return FCur >= FEnd; }
    bool At(char C) const { return FCur < FEnd && *FCur == C; }
    bool At2(char C1, char C2) const { return FEnd - FCur >= 2 && FCur[0] == C1 && FCur[1] == C2; }
    bool AtCloseMarker() const { return At2('/', '>') || At2('<', '/'); }
    bool AtCommentStart() {
        return FEnd - FCur >= 4 && FCur[0] == '<' && FCur[1] == '!' && CheckCommentStart();
    }
    bool CheckCommentStart();
    bool AtTagStart();
    bool AtDeclareStart();
    void RequireClosing(const char* From, std::string_view Closing, TClosingMemo* Memo);
    // One load per byte rather than four comparisons: the scanner tests many bytes.
    static bool IsWhite(char C) { return kwxml::kWhite.Table[static_cast<unsigned char>(C)]; }
    // Called several times per element, mostly where there is nothing to skip.
    void SkipSpaces() {
        if (FCur < FEnd && IsWhite(*FCur))
            SkipSpaceRun();
    }
    void SkipSpaceRun();
    std::string_view ReadName();
    std::string_view ReadQuoted();
    std::string_view ReadText();
    void ParseText(std::string_view AText, std::shared_ptr<const std::string> AKeep);
    void ReadAttributes(std::vector<TkwxmlStore::TAttr>& A);
    void ParseDeclare();
    void ParseElement(std::string& RootTail);
    void RunElements(std::string& RootTail);
    bool AdoptPiece(TFrame& F);
    void ParsePiece(const char* From, const char* Stop);
    std::unique_ptr<TPieces> StartPieces();
    void ReadPieces(TPieces& P) const;
    void OpenElement(std::uint32_t Parent, std::uint32_t& ParentLast);

    TkwxmlEntitys* FEntitys; // not owned
    int FIndent = 8;
    // In place: every parser has both for its whole life.
    mutable std::optional<TkwxmlNode> FRootNode;
    mutable std::optional<TkwxmlDeclare> FDeclare;

    // Scanner state of the running Parse.
    const char* FCur = nullptr;
    const char* FEnd = nullptr;
    // Just after the text's last byte that may end a name, found near the end: before it a
    // name's scan needs no test of the end of the text.
    const char* FNameStopEnd = nullptr;
    TClosingMemo FCommentMemo;
    TClosingMemo FDeclareMemo;
    std::vector<TFrame> FStack;
    std::shared_ptr<TkwxmlStore> FStore; // the records being read
    std::uint32_t FRootLast = 0;
    bool FCopyTexts = false;
    bool FEndedInsideElement = false;
    bool FStoppedAtNul = false;
    std::size_t FPieceSize = 0;
    TPieces* FPieces = nullptr; // the pieces other threads read ahead, while a large text is read
    const char* FPieceAt = nullptr; // where the next of them starts
    const char* FStop = nullptr; // where a piece's reading stops
};
