#include "xml/kwXMLParse.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unordered_set>

#include "rtl/Parallel.h"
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
    : FEntitys(AEntitys), FRootNode(std::in_place, this, "RootNode"), FDeclare(std::in_place, this) {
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

namespace {
// The high bit of each of the eight bytes of W that is not a blank (space, tab, CR, LF).
std::uint64_t SolidBytes(std::uint64_t W) {
    constexpr std::uint64_t kLow = 0x7f7f7f7f7f7f7f7full, kHigh = 0x8080808080808080ull, kOnes = kHigh >> 7;
    // The high bit of each byte of W equal to C, exactly: no carry crosses a byte.
    auto equal = [W](unsigned char C) {
        const std::uint64_t t = W ^ (kOnes * C);
        return ~(((t & kLow) + kLow) | t) & kHigh;
    };
    return ~(equal(' ') | equal('\t') | equal('\n') | equal('\r')) & kHigh;
}

// Where the name scan may run without testing for the end of the text: just after the last
// byte that can end a name, looked for among the text's last bytes only (a text without one
// there is scanned with the test).
const char* NameStopEnd(const char* Begin, const char* End, const bool (&Stop)[256]) {
    const char* const limit = End - std::min<std::ptrdiff_t>(End - Begin, 4096);
    for (const char* p = End; p > limit; --p)
        if (Stop[static_cast<unsigned char>(p[-1])])
            return p;
    return Begin;
}
} // namespace

void TkwXMLParse::SkipSpaceRun() {
    // Indentation and line breaks are most of a file's bytes: they are stepped over eight at
    // a time, the first solid byte of a word found by its bit.
    const char* p = FCur;
    while (FEnd - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (const std::uint64_t solid = SolidBytes(word)) {
            if constexpr (std::endian::native == std::endian::little)
                p += std::countr_zero(solid) / 8;
            else
                p += std::countl_zero(solid) / 8;
            FCur = p;
            return;
        }
        p += 8;
    }
    while (p < FEnd && IsWhite(*p))
        ++p;
    FCur = p;
}

std::string_view TkwXMLParse::ReadName() {
    SkipSpaces();
    const char* const start = FCur;
    const char* p = FCur;
    for (;;) {
        if (p < FNameStopEnd) {
            // A byte that ends the scan lies ahead before the end of the text.
            while (!kNameStop.Table[static_cast<unsigned char>(*p)])
                ++p;
        } else {
            while (p < FEnd && !kNameStop.Table[static_cast<unsigned char>(*p)])
                ++p;
            if (p == FEnd)
                break;
        }
        const char c = *p;
        if (IsWhite(c) || c == '=' || c == '>')
            break;
        // '/', '?' and '<' end a name only as "/>", "?>" and "</".
        if (FEnd - p >= 2 && ((c != '<' && p[1] == '>') || (c == '<' && p[1] == '/')))
            break;
        ++p;
    }
    FCur = p;
    return std::string_view(start, static_cast<std::size_t>(p - start));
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
        FStore->SetNext(ParentLast, r);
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

namespace {
// Where the first NUL stands, or none; a large text is searched in parts on several threads.
const void* FirstNul(std::string_view Text) {
    if (Text.size() < (std::size_t(16) << 20))
        return Text.empty() ? nullptr : std::memchr(Text.data(), 0, Text.size());
    const std::size_t parts = kwg::PartsFor(Text.size(), std::size_t(8) << 20);
    std::vector<const void*> found(parts, nullptr);
    kwg::RunParts(parts, [&](std::size_t p) {
        const std::size_t from = Text.size() * p / parts, to = Text.size() * (p + 1) / parts;
        found[p] = std::memchr(Text.data() + from, 0, to - from);
    });
    for (const void* f : found)
        if (f)
            return f;
    return nullptr;
}

// Text after a child joins its parent's value; it is gathered per open element and decoded
// once when the element ends, which gives the same value as decoding after every piece
// without the quadratic cost.
void FlushTail(TkwxmlStore& Store, const TkwxmlEntitys* Entitys, std::string& Tail, std::uint32_t Rec) {
    if (!Tail.empty()) {
        const std::string joined = std::string(Store.XML(Rec)) + Tail;
        Store.AssignXML(Rec, Store.Keep(joined), Entitys);
        Tail.clear();
    }
}
} // namespace

void TkwXMLParse::ParseElement(std::string& RootTail) {
    // On an error the elements still open keep their text: ParseText's guard flushes them.
    FStack.clear();
    OpenElement(0, FRootLast);
    RunElements(RootTail);
}

void TkwXMLParse::RunElements(std::string& RootTail) {
    while (!FStack.empty()) {
        TFrame& f = FStack.back();
        if (f.InContent) {
            if (FPieceAt && FCur >= FPieceAt && AdoptPiece(f))
                continue;
            // A piece read ahead ends where its own level's content does, or at its end.
            if (FStop && FStack.size() == 1 && FCur >= FStop)
                return;
            if (FCur < FEnd && *FCur == '<') {
                // A comment, an end tag or a child: each told by the byte after the '<'.
                const char next = FEnd - FCur >= 2 ? FCur[1] : '\0';
                if (next == '!' && AtCommentStart()) {
                    SkipComment(FCur);
                    SkipSpaces();
                    continue;
                }
                if (next != '/') {
                    OpenElement(f.Rec, f.Last);
                    continue;
                }
            }
            if (FStop && FStack.size() == 1)
                return;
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
        FlushTail(*FStore, FEntitys, FStack.back().Tail, FStack.back().Rec);
        FStack.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------
// Reading ahead: a large text is cut into pieces at line starts that look like a start tag.
// Other threads read each piece as the content of an unknown element, into a store of its own;
// the reading thread, arriving at a piece's start in an element's content exactly as that
// piece's reader began, takes the piece's records instead of reading them itself. A piece it
// arrives at otherwise, or one whose reader failed or met the end of the text, it reads itself:
// the tree, every message and what an error leaves are those of a single pass.

struct TkwXMLParse::TPieces {
    enum : int { kWaiting, kReading, kDone, kDropped };
    struct TResult {
        std::atomic<int> State{kWaiting};
        bool Ok = false;
        const char* End = nullptr;
        std::string Tail;
        std::uint32_t Last = 0;
        std::shared_ptr<TkwxmlStore> Store;
    };
    std::vector<const char*> Start;
    std::unique_ptr<TResult[]> Results;
    std::size_t Next = 0; // the reading thread's next piece
    std::atomic<std::size_t> Claim{0};
    std::atomic<bool> Abort{false};
    std::mutex M;
    std::condition_variable Done;
    std::vector<std::thread> Workers;

    ~TPieces() {
        Abort = true;
        for (std::thread& t : Workers)
            t.join();
    }
    // Gives up a piece nobody reads yet; false when a reader has it.
    bool Drop(std::size_t K) {
        int waiting = kWaiting;
        return Results[K].State.compare_exchange_strong(waiting, kDropped);
    }
    TResult* Wait(std::size_t K) {
        if (Drop(K))
            return nullptr;
        std::unique_lock<std::mutex> l(M);
        Done.wait(l, [&] { return Results[K].State.load() == kDone; });
        return Results[K].Ok ? &Results[K] : nullptr;
    }
};

bool TkwXMLParse::AdoptPiece(TFrame& F) {
    TPieces& p = *FPieces;
    const std::size_t n = p.Start.size();
    while (p.Next < n && p.Start[p.Next] < FCur)
        p.Drop(p.Next++);
    FPieceAt = p.Next < n ? p.Start[p.Next] : nullptr;
    if (p.Next == n || p.Start[p.Next] != FCur)
        return false;
    const std::size_t k = p.Next++;
    FPieceAt = p.Next < n ? p.Start[p.Next] : nullptr;
    // The first child must be the record after its parent's: a piece only continues a content.
    if (F.Last == 0) {
        p.Drop(k);
        return false;
    }
    TPieces::TResult* r = p.Wait(k);
    if (!r)
        return false;
    const std::uint32_t base = FStore->AppendPart(*r->Store);
    r->Store.reset();
    if (r->Last) {
        FStore->SetNext(F.Last, base + 1);
        F.Last = base + r->Last;
    }
    F.Tail += r->Tail;
    FCur = r->End;
    return true;
}

namespace {
// Whether the last tag before At (blanks between) ends an element, so that a start tag at At
// begins a later sibling rather than a first child, which a piece cannot take.
bool AfterEndTag(const char* Begin, const char* At) {
    const char* p = At;
    while (p > Begin && IsBlankOrControl(p[-1]))
        --p;
    if (p - Begin < 2 || p[-1] != '>')
        return false;
    if (p[-2] == '/')
        return true;
    for (const char* q = p - 2, *stop = p - std::min<std::ptrdiff_t>(256, p - Begin); q >= stop; --q)
        if (*q == '<')
            return q[1] == '/';
    return false;
}
} // namespace

std::unique_ptr<TkwXMLParse::TPieces> TkwXMLParse::StartPieces() {
    const unsigned cores = kwg::HardwareThreads();
    const std::size_t size = static_cast<std::size_t>(FEnd - FCur);
    // A parser that reads comments its own way reads alone.
    if (cores < 2 || typeid(*this) != typeid(TkwXMLParse))
        return nullptr;
    const std::size_t piece = FPieceSize ? FPieceSize : std::max<std::size_t>(std::size_t(1) << 20, size / (4 * cores));
    if (size < 2 * piece)
        return nullptr;
    auto p = std::make_unique<TPieces>();
    const std::size_t count = std::min<std::size_t>(size / piece, 1024);
    for (std::size_t k = 1; k < count; ++k) {
        // In this stretch's first lines, the least indented line that begins with a start tag
        // after an element's end: most likely a sibling of a long list (a piece ends where its
        // level's content does).
        const char* at = FCur + size * k / count;
        const char* const limit = std::min(FCur + size * (k + 1) / count, at + (std::size_t(256) << 10));
        const char* found = nullptr;
        std::ptrdiff_t indent = PTRDIFF_MAX;
        while (at < limit) {
            const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(limit - at));
            if (!lf)
                break;
            const char* line = static_cast<const char*>(lf) + 1;
            at = line;
            while (at < FEnd && IsWhite(*at))
                ++at;
            if (at - line < indent && FEnd - at >= 2 && *at == '<' && at[1] != '/' && at[1] != '!' && at[1] != '?' &&
                AfterEndTag(FCur, at)) {
                found = at;
                indent = at - line;
            }
        }
        if (found && (p->Start.empty() || found > p->Start.back()))
            p->Start.push_back(found);
    }
    if (p->Start.empty())
        return nullptr;
    p->Results = std::make_unique<TPieces::TResult[]>(p->Start.size());
    // The entity tables are built before other threads read them.
    if (FEntitys) {
        std::string unused;
        FEntitys->Decode(std::string_view(), unused);
    }
    const std::size_t workers = std::min<std::size_t>(cores - 1, p->Start.size());
    for (std::size_t w = 0; w < workers; ++w) {
        try {
            p->Workers.emplace_back([this, q = p.get()] { ReadPieces(*q); });
        } catch (const std::system_error&) {
            break;
        }
    }
    FPieceAt = p->Start.front();
    return p;
}

void TkwXMLParse::ReadPieces(TPieces& P) const {
    TkwXMLParse scan(FEntitys);
    scan.FEnd = FEnd;
    scan.FNameStopEnd = FNameStopEnd;
    scan.FCopyTexts = FCopyTexts;
    const std::size_t n = P.Start.size();
    while (!P.Abort) {
        const std::size_t k = P.Claim++;
        if (k >= n)
            return;
        TPieces::TResult& r = P.Results[k];
        int waiting = TPieces::kWaiting;
        if (!r.State.compare_exchange_strong(waiting, TPieces::kReading))
            continue;
        bool ok = false;
        try {
            scan.FStore = std::make_shared<TkwxmlStore>();
            scan.ParsePiece(P.Start[k], k + 1 < n ? P.Start[k + 1] : FEnd);
            ok = !scan.FEndedInsideElement;
        } catch (...) {
        }
        if (ok) {
            r.End = scan.FCur;
            r.Tail = std::move(scan.FStack[0].Tail);
            r.Last = scan.FStack[0].Last;
            r.Store = std::move(scan.FStore);
        }
        scan.FStore.reset();
        r.Ok = ok;
        {
            std::lock_guard<std::mutex> l(P.M);
            r.State = TPieces::kDone;
        }
        P.Done.notify_all();
    }
}

void TkwXMLParse::ParsePiece(const char* From, const char* Stop) {
    FCur = From;
    FStop = Stop;
    FEndedInsideElement = false;
    FCommentMemo = TClosingMemo();
    FDeclareMemo = TClosingMemo();
    FStack.clear();
    FStack.push_back({0, 0, std::string(), true});
    std::string unused;
    RunElements(unused);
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
    const void* nul = FirstNul(text);
    FCur = begin;
    FEnd = nul ? static_cast<const char*>(nul) : begin + text.size();
    FNameStopEnd = NameStopEnd(begin, FEnd, kNameStop.Table);
    FStoppedAtNul = nul != nullptr;
    FEndedInsideElement = false;
    FCommentMemo = TClosingMemo();
    FDeclareMemo = TClosingMemo();
    FStore = std::make_shared<TkwxmlStore>(std::move(AKeep));
    FRootLast = 0;
    std::string rootTail;
    FPieceAt = nullptr;
    std::unique_ptr<TPieces> pieces = StartPieces();
    FPieces = pieces.get();
    bool finished = false;
    auto finish = [&] {
        finished = true;
        // First of all: the pieces go with this call, whatever fails below.
        FPieces = nullptr;
        FPieceAt = nullptr;
        for (TFrame& f : FStack)
            FlushTail(*FStore, FEntitys, f.Tail, f.Rec);
        FStack.clear();
        pieces.reset();
        FStore->FinishParts();
        FRootNode->AdoptRecords(std::move(FStore), 0, FRootNode->FLevel);
        FStore.reset();
        if (!rootTail.empty())
            FRootNode->AssignXMLValue(FRootNode->XMLValue() + rootTail);
        FCur = FEnd = FNameStopEnd = nullptr;
    };
    // An error leaves the tree what was read. It is finished while the error passes, not by
    // catching and throwing it again: every new throw is a second unwinding of the stack.
    struct TFinishOnError {
        decltype(finish)& Finish;
        const bool& Finished;
        TkwXMLParse& Parser;
        const int Pending = std::uncaught_exceptions();
        ~TFinishOnError() {
            if (Finished || std::uncaught_exceptions() <= Pending)
                return;
            try {
                Finish();
            } catch (...) {
                // Out of memory while finishing: the parse's own error is the one reported.
                Parser.FStack.clear();
                Parser.FStore.reset();
                Parser.FPieces = nullptr;
                Parser.FPieceAt = nullptr;
                Parser.FCur = Parser.FEnd = Parser.FNameStopEnd = nullptr;
            }
        }
    } guard{finish, finished, *this};
    {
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
