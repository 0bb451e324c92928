#include "xml/kwStrings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <iterator>
#include <ostream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/Parallel.h"
#include "rtl/ReplaceFile.h"
#include "rtl/SysUtils.h"

namespace {

// Calls Segment(from, to) for each line's text and Break() after each line, the last line
// included even without a final break. Lines end at CR, LF or CR LF.
template <typename FSegment, typename FBreak>
void ForEachLine(std::string_view S, FSegment&& Segment, FBreak&& Break) {
    const char* p = S.data();
    const char* const end = p + S.size();
    auto find = [end](const char* From, char C) {
        const void* r = std::memchr(From, C, static_cast<std::size_t>(end - From));
        return r ? static_cast<const char*>(r) : end;
    };
    const char* cr = find(p, '\r');
    const char* lf = find(p, '\n');
    while (p < end) {
        const char* b = cr < lf ? cr : lf;
        Segment(p, b);
        Break();
        if (b == end)
            return;
        p = (*b == '\r' && b + 1 < end && b[1] == '\n') ? b + 2 : b + 1;
        if (cr < p)
            cr = find(p, '\r');
        if (lf < p)
            lf = find(p, '\n');
    }
}

std::string Normalize(std::string_view S) {
    std::size_t size = 0;
    ForEachLine(
        S, [&](const char* B, const char* E) { size += static_cast<std::size_t>(E - B); }, [&] { size += 2; });
    std::string out;
    out.resize(size);
    char* w = out.data();
    ForEachLine(
        S,
        [&](const char* B, const char* E) {
            std::memcpy(w, B, static_cast<std::size_t>(E - B));
            w += E - B;
        },
        [&] {
            w[0] = '\r';
            w[1] = '\n';
            w += 2;
        });
    return out;
}

// Whether every CR in [From, To) of S is followed by LF and every LF there preceded by CR.
bool BreaksArePairs(std::string_view S, std::size_t From, std::size_t To) {
    const char* const s = S.data();
    for (const char* p = s + From; p < s + To;) {
        const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(s + To - p));
        if (!cr)
            break;
        const char* c = static_cast<const char*>(cr);
        if (c + 1 == s + S.size() || c[1] != '\n')
            return false;
        p = c + 1;
    }
    for (const char* p = s + From; p < s + To;) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(s + To - p));
        if (!lf)
            break;
        const char* l = static_cast<const char*>(lf);
        if (l == s || l[-1] != '\r')
            return false;
        p = l + 1;
    }
    return true;
}

// True when S already has the list's form: every line break a CR LF pair, one at the end.
bool IsNormalized(std::string_view S) {
    if (S.empty())
        return true;
    if (S.size() < 2 || S[S.size() - 2] != '\r' || S[S.size() - 1] != '\n')
        return false;
    // A large text (a mapped file) is checked in parts on several threads.
    if (S.size() >= (std::size_t(16) << 20)) {
        const std::size_t parts = kwg::PartsFor(S.size(), std::size_t(8) << 20);
        std::vector<char> ok(parts, 0);
        kwg::RunParts(parts, [&](std::size_t p) {
            ok[p] = BreaksArePairs(S, S.size() * p / parts, S.size() * (p + 1) / parts);
        });
        return std::all_of(ok.begin(), ok.end(), [](char k) { return k != 0; });
    }
    return BreaksArePairs(S, 0, S.size());
}

std::string ErrorText(int Err) { return std::strerror(Err); }

// Asks for huge pages under a large buffer before it is first written: filling a file of
// a hundred megabytes otherwise spends much of its time in page faults. Only a hint.
void AdviseHugePages(std::string& Buffer, std::size_t Size) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    if (Size < 4 * kHuge)
        return;
    Buffer.reserve(Size);
    const auto from = reinterpret_cast<std::uintptr_t>(Buffer.data());
    const std::uintptr_t begin = (from + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (from + Buffer.capacity()) & ~(kHuge - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)Buffer;
    (void)Size;
#endif
}

class TFileHandle {
public:
    explicit TFileHandle(int Fd) : FFd(Fd) {}
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle() {
        if (FFd >= 0)
            ::close(FFd);
    }
    int Get() const { return FFd; }
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

} // namespace

std::string& TStringList::Own() {
    if (FText.use_count() > 1)
        FText = std::make_shared<std::string>(*FText);
    return *FText;
}

void TStringList::BuildIndex() const {
    FStarts.clear();
    std::size_t p = 0;
    const std::string& text = *FText;
    while (p < text.size()) {
        FStarts.push_back(p);
        const std::size_t e = text.find("\r\n", p);
        p = e == std::string::npos ? text.size() : e + 2;
    }
    FIndexed = true;
}

int TStringList::Count() const {
    if (!FIndexed)
        BuildIndex();
    return static_cast<int>(FStarts.size());
}

std::string TStringList::Strings(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + kwg::IntToStr(Index) + ")");
    const std::size_t i = static_cast<std::size_t>(Index);
    const std::size_t b = FStarts[i];
    const std::size_t e = (i + 1 < FStarts.size() ? FStarts[i + 1] : FText->size()) - 2;
    return FText->substr(b, e - b);
}

void TStringList::Add(std::string_view S) {
    if (!FIndexed)
        BuildIndex();
    std::string& text = Own();
    FStarts.push_back(text.size());
    text.append(S);
    text += "\r\n";
}

void TStringList::Clear() {
    // Every cleared list shares one empty text: a list is cleared far more often than it is
    // filled (after each analysis), and a shared text is copied before it is written (Own).
    static const std::shared_ptr<std::string> kEmpty = std::make_shared<std::string>();
    if (!FText || !FText->empty())
        FText = kEmpty;
    FStarts.clear();
    FIndexed = true;
}

void TStringList::SetText(std::string_view S) {
    std::string text = Normalize(S);
    FText = std::make_shared<std::string>(std::move(text));
    FStarts.clear();
    FIndexed = false;
}

bool TStringList::InListForm(std::string_view S) { return IsNormalized(S); }

void TStringList::AdoptText(std::string&& S) {
    FText = std::make_shared<std::string>(std::move(S));
    FStarts.clear();
    FIndexed = false;
}

void TStringList::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TStringList*>(Source)) {
        if (src != this) {
            FText = std::make_shared<std::string>(*src->FText);
            FStarts = src->FStarts;
            FIndexed = src->FIndexed;
        }
        return;
    }
    TPersistent::Assign(Source);
}

void TStringList::LoadFromFile(const std::string& FileName) {
    TFileHandle fd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        throw EFOpenError("Cannot open file \"" + FileName + "\". " + ErrorText(errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        throw EFOpenError("Cannot open file \"" + FileName + "\". " + ErrorText(errno));
    if (S_ISDIR(st.st_mode))
        throw EFOpenError("Cannot open file \"" + FileName + "\". " + ErrorText(EISDIR));
    std::string data;
    // Read straight into the buffer, growing it when the file turns out longer than its size.
    std::size_t used = 0;
    const std::size_t expected =
        S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 1 << 16;
    AdviseHugePages(data, expected);
    data.resize(expected);
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t got = ::read(fd.Get(), data.data() + used, data.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Cannot read file \"" + FileName + "\". " + ErrorText(errno));
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    data.resize(used);
    if (IsNormalized(data))
        AdoptText(std::move(data)); // the usual case, a file this engine wrote: no copy
    else
        SetText(data);
}

void TStringList::LoadFromStream(std::istream& Stream) {
    std::string data((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
    if (Stream.bad())
        throw EReadError("Stream read error");
    if (IsNormalized(data))
        AdoptText(std::move(data));
    else
        SetText(data);
}

void TStringList::SaveToStream(std::ostream& Stream) const {
    Stream.write(FText->data(), static_cast<std::streamsize>(FText->size()));
    Stream.flush();
    if (!Stream)
        throw EWriteError("Stream write error");
}

void TStringList::SaveToFile(const std::string& FileName) const {
    kwg::ReplaceFile(FileName, [&](kwg::TFileWriter& Out) { Out.Write(*FText); });
}
