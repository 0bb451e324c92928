#include "xml/kwStrings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/SysUtils.h"

namespace {

std::string Normalize(std::string_view S) {
    std::string out;
    out.reserve(S.size() + 2);
    const std::size_t n = S.size();
    std::size_t i = 0, start = 0;
    while (i < n) {
        const char c = S[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        out.append(S.data() + start, i - start);
        out += "\r\n";
        i += (c == '\r' && i + 1 < n && S[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < n) {
        out.append(S.data() + start, n - start);
        out += "\r\n";
    }
    return out;
}

std::string ErrorText(int Err) { return std::strerror(Err); }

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

void TStringList::BuildIndex() const {
    FStarts.clear();
    std::size_t p = 0;
    while (p < FText.size()) {
        FStarts.push_back(p);
        const std::size_t e = FText.find("\r\n", p);
        p = e == std::string::npos ? FText.size() : e + 2;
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
    const std::size_t e = (i + 1 < FStarts.size() ? FStarts[i + 1] : FText.size()) - 2;
    return FText.substr(b, e - b);
}

void TStringList::Add(std::string_view S) {
    if (!FIndexed)
        BuildIndex();
    FStarts.push_back(FText.size());
    FText.append(S);
    FText += "\r\n";
}

void TStringList::Clear() {
    FText.clear();
    FStarts.clear();
    FIndexed = true;
}

void TStringList::SetText(std::string_view S) {
    std::string text = Normalize(S);
    FText.swap(text);
    FStarts.clear();
    FIndexed = false;
}

void TStringList::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TStringList*>(Source)) {
        if (src != this) {
            FText = src->FText;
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
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Cannot read file \"" + FileName + "\". " + ErrorText(errno));
        }
        if (got == 0)
            break;
        data.append(buf, static_cast<std::size_t>(got));
    }
    SetText(data);
}

void TStringList::LoadFromStream(std::istream& Stream) {
    std::string data((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
    if (Stream.bad())
        throw EReadError("Stream read error");
    SetText(data);
}

void TStringList::SaveToStream(std::ostream& Stream) const {
    Stream.write(FText.data(), static_cast<std::streamsize>(FText.size()));
    Stream.flush();
    if (!Stream)
        throw EWriteError("Stream write error");
}

void TStringList::SaveToFile(const std::string& FileName) const {
    namespace fs = std::filesystem;
    auto fail = [&](int err) -> void {
        throw EFCreateError("Cannot create file \"" + FileName + "\". " + ErrorText(err));
    };
    // Saving through a symbolic link replaces the file it points to, not the link.
    std::string target = FileName;
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path real = fs::canonical(target, ec);
        if (!ec)
            target = real.string();
    }
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        fail(EISDIR);

    std::random_device rd;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".~%08x%08x", rd(), rd());
        tmp = target + suffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            fail(errno);
    }
    if (fd < 0)
        fail(EEXIST);
    TFileHandle file(fd);
    auto abandon = [&](int err) {
        ::close(file.Release());
        ::unlink(tmp.c_str());
        fail(err);
    };
    if (existed)
        (void)::fchmod(file.Get(), old.st_mode & 07777);
    const char* p = FText.data();
    std::size_t left = FText.size();
    while (left > 0) {
        const ssize_t put = ::write(file.Get(), p, left);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        p += put;
        left -= static_cast<std::size_t>(put);
    }
    if (::fsync(file.Get()) != 0)
        abandon(errno);
    if (::close(file.Release()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(err);
    }
}
