#include "xml/kwXMLParse.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <unordered_set>

#include "rtl/ReplaceFile.h"

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimBlanks(std::string_view S) {
    std::size_t b = 0, e = S.size();
    while (b < e && IsBlankOrControl(S[b]))
        ++b;
    while (e > b && IsBlankOrControl(S[e - 1]))
        --e;
    return S.substr(b, e - b);
}

[[noreturn]] void ValidityError() { throw Exception("Validity is error!"); }

// Characters that may end a name: whitespace, '=', '>', and the first of "/>", "?>", "</".
struct TNameStop {
    bool Table[256] = {};
    constexpr TNameStop() {
        for (char c : {' ', '\t', '\n', '\r', '=', '>', '/', '?', '<'})
            Table[static_cast<unsigned char>(c)] = true;
    }
};
constexpr TNameStop kNameStop;

// Start tags with this many attributes check duplicates through a hash set.
constexpr int kLinearAttrLimit = 16;

} // namespace

TkwXMLParse::TkwXMLParse(TkwxmlEntitys* AEntitys)
    : FEntitys(AEntitys), FRootNode(std::make_unique<TkwxmlNode>(this, "RootNode")),
      FDeclare(std::make_unique<TkwxmlDeclare>(this)) {
    FRootNode->FIndex = TkwxmlNode::kRootIndex;
}

TkwXMLParse::~TkwXMLParse() {
    FDeclare.reset();
    FRootNode.reset();
}

void TkwXMLParse::RequireClosing(const char* From, std::string_view Closing, TClosingMemo* Memo) {
    // The first occurrence after any point between an earlier search start and its hit is
    // that same hit: remembering it keeps repeated tests linear.
    if (Memo && Memo->Found && From >= Memo->From && From <= Memo->Found)
        return;
    const std::string_view rest(From, static_cast<std::size_t>(FEnd - From));
    const std::size_t hit = rest.find(Closing);
    if (hit == std::string_view::npos)
        ValidityError();
    if (Memo) {
        Memo->From = From;
        Memo->Found = From + hit;
    }
}

bool TkwXMLParse::CheckCommentStart() {
    if (FCur[2] != '-' || FCur[3] != '-')
        return false;
    RequireClosing(FCur, "-->", &FCommentMemo);
    return true;
}

bool TkwXMLParse::AtTagStart() {
    if (!At('<') || At2('<', '/'))
        return false;
    return !AtCommentStart();
}

bool TkwXMLParse::AtDeclareStart() {
    if (!At2('<', '?'))
        return false;
    RequireClosing(FCur, "?>", &FDeclareMemo);
    return true;
}

void TkwXMLParse::SkipSpaceRun() {
    // Indentation is most of a file's bytes: step over runs of blanks eight at a time.
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    while (FEnd - FCur >= 8) {
        std::uint64_t word;
        std::memcpy(&word, FCur, 8);
        if (word != kBlanks)
            break;
        FCur += 8;
    }
    while (FCur < FEnd && IsWhite(*FCur))
        ++FCur;
}

std::string_view TkwXMLParse::ReadName() {
    SkipSpaces();
    const char* start = FCur;
    while (FCur < FEnd) {
        const char c = *FCur;
        if (!kNameStop.Table[static_cast<unsigned char>(c)]) {
            ++FCur;
            continue;
        }
        if (IsWhite(c) || c == '=' || c == '>')
            break;
        // '/', '?' and '<' end a name only as "/>", "?>" and "</".
        if (FEnd - FCur >= 2 && ((c != '<' && FCur[1] == '>') || (c == '<' && FCur[1] == '/')))
            break;
        ++FCur;
    }
    return std::string_view(start, static_cast<std::size_t>(FCur - start));
}

std::string_view TkwXMLParse::ReadQuoted() {
    const char q = *FCur;
    const char* start = FCur + 1;
    const char* stop = static_cast<const char*>(std::memchr(start, q, static_cast<std::size_t>(FEnd - start)));
    if (!stop) {
        FCur = FEnd;
        return std::string_view(start, static_cast<std::size_t>(FEnd - start));
    }
    FCur = stop + 1;
    return std::string_view(start, static_cast<std::size_t>(stop - start));
}

std::string_view TkwXMLParse::ReadText() {
    const char* start = FCur;
    // Between tags there is mostly only a line break and indentation: no text at all.
    SkipSpaces();
    if (FCur == FEnd || *FCur == '<' || At2('/', '>'))
        return std::string_view(start, 0);
    FCur = start;
    const std::size_t left = static_cast<std::size_t>(FEnd - FCur);
    const char* lt = static_cast<const char*>(std::memchr(FCur, '<', left));
    const char* stop = lt ? lt : FEnd;
    // A "/>" before the next '<' ends the text too.
    for (const char* p = FCur; p < stop;) {
        const char* slash = static_cast<const char*>(std::memchr(p, '/', static_cast<std::size_t>(stop - p)));
        if (!slash)
            break;
        if (slash + 1 < FEnd && slash[1] == '>') {
            stop = slash;
            break;
        }
        p = slash + 1;
    }
    FCur = stop;
    const char* e = stop;
    while (e > start && IsWhite(e[-1]))
        --e;
    return std::string_view(start, static_cast<std::size_t>(e - start));
}

void TkwXMLParse::SkipComment(const char*& P) {
    if (!FEnd || P >= FEnd) // only meaningful inside the text of a running Parse
        return;
    const char* p = P + std::min<std::ptrdiff_t>(4, FEnd - P);
    const std::string_view rest(p, static_cast<std::size_t>(FEnd - p));
    const std::size_t hit = rest.find("-->");
    P = hit == std::string_view::npos ? FEnd : p + hit + 3;
}

void TkwXMLParse::ReadAttributes(std::vector<TkwxmlStore::TAttr>& A) {
    std::unordered_set<std::string> names; // filled once the set grows past the linear limit
    bool hashed = false;
    for (;;) {
        if (At('>') || AtCloseMarker() || At2('?', '>'))
            return;
        const std::string_view name = ReadName();
        if (!hashed && A.size() >= kLinearAttrLimit) {
            for (const auto& a : A)
                names.insert(a.Name);
            hashed = true;
        }
        const bool duplicate = hashed ? names.count(std::string(name)) != 0
                                      : std::any_of(A.begin(), A.end(), [&](const auto& a) { return a.Name == name; });
        if (duplicate)
            throw Exception("The attribute " + std::string(name) + " is Duplicated!");
        SkipSpaces();
        if (!At('='))
            throw Exception("Can't find attribute " + std::string(name) + "'s value!");
        ++FCur;
        SkipSpaces();
        std::string_view value;
        if (At('"') || At('\'')) {
            RequireClosing(FCur + 1, std::string_view(FCur, 1), nullptr);
            value = ReadQuoted();
        }
        TkwxmlStore::TAttr& attr = A.emplace_back();
        attr.Name.assign(name);
        attr.XML.assign(value);
        attr.Differs = FEntitys && FEntitys->Decode(value, attr.Value) && attr.Value != value;
        if (!attr.Differs)
            attr.Value.clear();
        if (hashed)
            names.insert(attr.Name);
        SkipSpaces();
    }
}

void TkwXMLParse::ParseDeclare() {
    FCur += std::min<std::ptrdiff_t>(5, FEnd - FCur);
    if (FCur < FEnd && IsWhite(*FCur)) {
        SkipSpaces();
        std::vector<TkwxmlStore::TAttr> attrs;
        // The attributes read before an error stay, as the tree keeps what was read.
        auto keep = [&] {
            for (const auto& a : attrs) {
                auto attr = std::make_unique<TkwxmlAttr>(a.Name);
                TkwxmlAttr* p = attr.get();
                FDeclare->Attributes()->Add(std::move(attr));
                if (!a.XML.empty())
                    static_cast<TkwxmlPersistent*>(p)->AssignXMLValue(a.XML);
            }
        };
        try {
            ReadAttributes(attrs);
        } catch (...) {
            keep();
            throw;
        }
        keep();
    }
    SkipSpaces();
    FCur += std::min<std::ptrdiff_t>(2, FEnd - FCur);
}

void TkwXMLParse::OpenElement(std::uint32_t Parent, std::uint32_t& ParentLast) {
    ++FCur; // the '<'
    const std::uint32_t r = FStore->Add(ReadName());
    if (ParentLast)
        FStore->Rec(ParentLast).Next = r;
    else
        FStore->Rec(Parent).Flags |= TkwxmlStore::kHasChildren;
    ParentLast = r;
    if (FCur < FEnd && IsWhite(*FCur)) {
        SkipSpaces();
        if (!At('>') && !AtCloseMarker())
            ReadAttributes(FStore->AddAttrs(r));
    }
    SkipSpaces();
    if (At('>')) {
        ++FCur;
        SkipSpaces();
        if (!AtCommentStart()) {
            const std::string_view text = ReadText();
            if (!text.empty())
                FStore->AssignXML(r, FCopyTexts ? FStore->Keep(text) : text, FEntitys);
        }
        FStack.push_back({r, 0, std::string(), true});
    } else {
        FStack.push_back({r, 0, std::string(), false});
    }
}

void TkwXMLParse::ParseElement(std::string& RootTail) {
    // Text found after a child joins its parent's value; it is gathered per open element and
    // decoded once when the element ends, which gives the same value as decoding after every
    // piece without the quadratic cost.
    auto flush = [this](TFrame& f) {
        if (!f.Tail.empty()) {
            const std::string joined = std::string(FStore->XML(f.Rec)) + f.Tail;
            FStore->AssignXML(f.Rec, FStore->Keep(joined), FEntitys);
            f.Tail.clear();
        }
    };
    FStack.clear();
    try {
        OpenElement(0, FRootLast);
        while (!FStack.empty()) {
            TFrame& f = FStack.back();
            if (f.InContent) {
                if (AtCommentStart()) {
                    SkipComment(FCur);
                    SkipSpaces();
                    continue;
                }
                if (AtTagStart()) {
                    OpenElement(f.Rec, f.Last);
                    continue;
                }
                f.InContent = false;
            }
            if (AtCloseMarker()) {
                const bool endTag = FCur[0] == '<';
                FCur += 2;
                if (endTag) {
                    const std::string_view closeName = ReadName();
                    if (closeName != FStore->Name(f.Rec))
                        throw Exception("Error XML struct! Can't find Node " + FStore->Name(f.Rec) + "!");
                    SkipSpaces();
                    if (FCur < FEnd)
                        ++FCur;
                    else
                        FEndedInsideElement = true; // the end tag lacks its '>'
                }
                if (!AtCommentStart()) {
                    const std::string_view t = TrimBlanks(ReadText());
                    if (!t.empty()) {
                        std::string& tail = FStack.size() >= 2 ? FStack[FStack.size() - 2].Tail : RootTail;
                        tail.append(t);
                    }
                }
            } else if (AtEnd()) {
                FEndedInsideElement = true;
            }
            SkipSpaces();
            flush(FStack.back());
            FStack.pop_back();
        }
    } catch (...) {
        for (TFrame& f : FStack)
            flush(f);
        FStack.clear();
        throw;
    }
}

void TkwXMLParse::Parse(std::string_view AText) { ParseText(AText, nullptr); }

void TkwXMLParse::Parse(std::shared_ptr<const std::string> AText) {
    const std::string_view text = AText ? std::string_view(*AText) : std::string_view();
    ParseText(text, std::move(AText));
}

void TkwXMLParse::ParseText(std::string_view text, std::shared_ptr<const std::string> AKeep) {
    FRootNode->ClearChildren();
    FDeclare->ClearAttributes();
    // Values view into a text the tree keeps; of any other text they are copied.
    FCopyTexts = !AKeep;
    const char* begin = text.data();
    const void* nul = text.empty() ? nullptr : std::memchr(begin, 0, text.size());
    FCur = begin;
    FEnd = nul ? static_cast<const char*>(nul) : begin + text.size();
    FStoppedAtNul = nul != nullptr;
    FEndedInsideElement = false;
    FCommentMemo = TClosingMemo();
    FDeclareMemo = TClosingMemo();
    FStore = std::make_shared<TkwxmlStore>(std::move(AKeep));
    FRootLast = 0;
    std::string rootTail;
    auto finish = [&] {
        FRootNode->AdoptRecords(std::move(FStore), 0, FRootNode->FLevel);
        FStore.reset();
        if (!rootTail.empty())
            FRootNode->AssignXMLValue(FRootNode->XMLValue() + rootTail);
        FCur = FEnd = nullptr;
    };
    try {
        SkipSpaces();
        while (FCur < FEnd) {
            SkipSpaces();
            if (FCur >= FEnd)
                break;
            if (AtTagStart()) {
                if (AtDeclareStart())
                    ParseDeclare();
                else
                    ParseElement(rootTail);
            } else if (AtCommentStart()) {
                SkipComment(FCur);
            } else {
                throw ExmlStruct("Error xml document struct!");
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TkwXMLParse::WriteDocument(std::string& S) {
    FDeclare->WriteXML(S);
    if (const TkwxmlNode* top = FRootNode->FirstChild())
        top->AppendXML(S);
}

void TkwXMLParse::WriteDocumentLines(std::string& S) const {
    S.clear();
    FDeclare->AppendLines(S);
    if (const TkwxmlNode* top = FRootNode->FirstChild())
        top->AppendLines(S);
}

void TkwXMLParse::WriteDocumentLines(kwg::TFileWriter& Out) const {
    std::string declare;
    FDeclare->AppendLines(declare);
    Out.Write(declare);
    if (const TkwxmlNode* top = FRootNode->FirstChild())
        top->WriteLines(Out);
}

void TkwXMLParse::WriteDocumentLines(std::ostream& Out) const {
    std::string declare;
    FDeclare->AppendLines(declare);
    Out.write(declare.data(), static_cast<std::streamsize>(declare.size()));
    if (const TkwxmlNode* top = FRootNode->FirstChild())
        top->WriteLines(Out);
}
