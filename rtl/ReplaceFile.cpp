/*
 * Saves a file by filling a temporary in the same folder and renaming it over the target, so a
 * failed save leaves the old file in place. The path-based ReplaceFile holds the whole sequence:
 * resolve links, refuse non-files, clear stale temporaries, create, fill, set owner and mode,
 * sync, rename. The writer-based one wraps its callback in a TFileWriter and delegates to it.
 * MakeBackup shares the temporary names and the cleanup, but obtains its bytes by hard link or
 * copy. TempName and TempPid must agree on the name format, since cleanup decides by name whose
 * file it sees.
 */
#include "rtl/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/Exceptions.h"

namespace kwg {

namespace {

namespace fs = std::filesystem;

// Longest file name the common Linux file systems take.
constexpr std::size_t kNameMax = 255;
constexpr const char* kTempEnd = ".tmp";

// Callers pass strerror(errno) as an argument, so the error text is taken before anything in here
// can change errno.
[[noreturn]] void Fail(const std::string& FileName, const std::string& Why) {
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + Why);
}

// Dir keeps its trailing slash, so that Dir + name is a usable path in both cases: "a/b.txt" gives
// "a/" and "b.txt", while "b.txt" gives an empty Dir and "b.txt".
void SplitPath(const std::string& Path, std::string& Dir, std::string& Base) {
    const auto slash = Path.rfind('/');
    Dir = slash == std::string::npos ? std::string() : Path.substr(0, slash + 1);
    Base = slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// ".NAME.~kwPID.N.tmp", NAME cut so that the whole stays within the name limit.
constexpr const char* kPidMark = "~kw";

// For Base "a.txt", Pid 123 and Attempt 0 the result is ".a.txt.~kw123.0.tmp". Only Base is ever
// shortened, because TempPid needs the tail whole to find the process.
std::string TempName(const std::string& Base, long Pid, int Attempt) {
    const std::string tail = "." + std::string(kPidMark) + std::to_string(Pid) + "." + std::to_string(Attempt) + kTempEnd;
    // In that example the tail takes 13 bytes and the leading dot one, which leaves 241 for Base.
    const std::size_t room = kNameMax - 1 - tail.size();
    return "." + Base.substr(0, std::min(Base.size(), room)) + tail;
}

// Nine digits at most, so that the std::stol in TempPid cannot overflow even a 32-bit long.
bool AllDigits(std::string_view S) {
    if (S.empty() || S.size() > 9)
        return false;
    for (char c : S)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The process id of a temporary's name, or 0 when the name is none of ours. Earlier versions
// wrote ".NAME.PID.N.tmp": such a name counts only for the very file being saved (LegacyBase).
long TempPid(const std::string& Name, const std::string& LegacyBase) {
    const std::size_t endLen = std::strlen(kTempEnd);
    if (Name.size() < 1 + endLen + 4 || Name[0] != '.' || Name.compare(Name.size() - endLen, endLen, kTempEnd) != 0)
        return 0;
    // The leading dot stays in this view, so a dot found at position 0 below is that one and not a
    // separator.
    const std::string_view rest(Name.data(), Name.size() - endLen);
    const auto dotN = rest.rfind('.');
    if (dotN == std::string_view::npos || dotN == 0 || !AllDigits(rest.substr(dotN + 1)))
        return 0;
    const auto dotPid = rest.rfind('.', dotN - 1);
    if (dotPid == std::string_view::npos || dotPid == 0)
        return 0;
    // From ".a.txt.~kw123.0" this cuts "~kw123", the piece between the last two dots; names with
    // dots of their own work because the search runs from the right.
    std::string_view pid = rest.substr(dotPid + 1, dotN - dotPid - 1);
    const std::string_view mark = kPidMark;
    // A marked name counts whatever file it was made for, so one save also clears what saves of
    // other files in the folder left behind.
    if (pid.substr(0, mark.size()) == mark)
        pid.remove_prefix(mark.size());
    else if (rest.substr(1, dotPid - 1) != LegacyBase)
        return 0;
    return AllDigits(pid) ? std::stol(std::string(pid)) : 0;
}

// Signal 0 delivers nothing and only checks that the process exists. Only ESRCH counts as gone, so
// in doubt a temporary is kept; so is one whose process id has since been given to another
// program.
bool ProcessRuns(long Pid) {
    // Temporaries of this very process are kept, as another save in it may still be filling one.
    if (Pid == static_cast<long>(::getpid()))
        return true;
    // EPERM: it runs under another user.
    return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; an interrupted
// call is simply repeated.
bool WriteAll(int Fd, const char* P, std::size_t Left) {
    while (Left > 0) {
        const ssize_t put = ::write(Fd, P, Left);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        P += put;
        Left -= static_cast<std::size_t>(put);
    }
    return true;
}

// fsync works on the file and not on the descriptor that wrote it, so a fresh read-only one will
// do. It is closed even when fsync fails.
bool SyncPath(const std::string& Path) {
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Creates a fresh temporary beside Target and returns its path.
std::string CreateTemp(const std::string& Dir, const std::string& Base, const std::string& FileName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = Dir + TempName(Base, static_cast<long>(::getpid()), attempt);
        // O_EXCL makes the call fail if the name exists, even as a link, so no other file is
        // opened or truncated. Mode 0600 keeps the content private until ReplaceFile sets the
        // final mode.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return temp;
        }
        // Only a taken name is worth another attempt number; other errors would meet the next name
        // too.
        if (errno != EEXIST)
            Fail(FileName, std::strerror(errno));
    }
    Fail(FileName, std::strerror(EEXIST));
}

// Direct writes need their memory, sizes and offsets aligned to the device's block, which no
// common device makes larger than this.
constexpr std::size_t kDirectAlign = 4096;

// Reads the flags first and changes just the one bit, so the descriptor's other flags survive.
// False means the mode was not changed, and the caller goes on through the cache or reports it.
bool SetDirect(int Fd, bool On) {
#ifdef O_DIRECT
    const int flags = ::fcntl(Fd, F_GETFL);
    return flags != -1 && ::fcntl(Fd, F_SETFL, On ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
#else
    (void)Fd;
    (void)On;
    return false;
#endif
}

} // namespace

// Memory from an aligned new must be released with the same alignment, so this has to match the
// constructor.
void TFileWriter::TFree::operator()(char* P) const { ::operator delete(P, std::align_val_t(kDirectAlign)); }

// FAt is initialised from FBuffer, which relies on FBuffer being declared before it. The buffer is
// 1024 blocks of kDirectAlign, so a full one meets the size rule of direct writes as well.
TFileWriter::TFileWriter(int Fd, std::string FileName)
    : FFd(Fd), FName(std::move(FileName)),
      FBuffer(static_cast<char*>(::operator new(kBufferSize, std::align_val_t(kDirectAlign)))), FAt(FBuffer.get()),
      FRoom(kBufferSize) {}

// Writes nothing and leaves the descriptor open: bytes not passed on by Finish are dropped, as
// befits a save given up by an exception.
TFileWriter::~TFileWriter() = default;

void TFileWriter::Fail(int Err) const {
    throw EFCreateError("Cannot create file \"" + FName + "\". " + std::strerror(Err));
}

void TFileWriter::PutAll(const char* P, std::size_t N) {
    while (N > 0) {
        const ssize_t put = ::write(FFd, P, N);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            // A file system may take the flag and still refuse the write: such a write
            // writes nothing, and the bytes go through the cache instead.
            if (errno == EINVAL && FDirect && SetDirect(FFd, false)) {
                // Cleared so that the fallback happens once: a further EINVAL is then a real
                // failure and is thrown.
                FDirect = false;
                continue;
            }
            Fail(errno);
        }
        P += put;
        N -= static_cast<std::size_t>(put);
    }
}

// Call only with the buffer full, as it writes kBufferSize bytes whatever FRoom says.
void TFileWriter::FlushFull() {
    if (!FTriedDirect) {
        FTriedDirect = true;
        // Tried once, at the first full buffer, and only if nothing was written before, since an
        // earlier tail could leave the file offset off a block boundary. Files that never fill the
        // buffer stay in the cache.
        FDirect = FWritten == 0 && SetDirect(FFd, true);
    }
    PutAll(FBuffer.get(), kBufferSize);
    FWritten += kBufferSize;
    FAt = FBuffer.get();
    FRoom = kBufferSize;
}

// Tops up the buffer and flushes it until the rest fits. 10 MiB into an empty buffer makes two
// flushes of 4 MiB and leaves 2 MiB buffered.
void TFileWriter::WriteOver(const char* P, std::size_t N) {
    while (N > FRoom) {
        std::memcpy(FAt, P, FRoom);
        P += FRoom;
        N -= FRoom;
        FAt += FRoom;
        FRoom = 0;
        FlushFull();
    }
    // N now fits in FRoom, so Write takes its short branch and does not come back here. A rest
    // that fits exactly leaves the buffer full until more bytes arrive.
    Write(P, N);
}

void TFileWriter::FillOver(char C, std::size_t N) {
    while (N > FRoom) {
        std::memset(FAt, C, FRoom);
        N -= FRoom;
        FAt += FRoom;
        FRoom = 0;
        FlushFull();
    }
    Fill(C, N);
}

// Must be called after the last Write or Fill. It hands the tail to the system; the sync is done
// by SyncPath in ReplaceFile.
void TFileWriter::Finish() {
    const std::size_t left = static_cast<std::size_t>(FAt - FBuffer.get());
    // The tail is not a whole block: it goes through the cache.
    if (FDirect && left > 0) {
        if (!SetDirect(FFd, false))
            Fail(errno);
        FDirect = false;
    }
    PutAll(FBuffer.get(), left);
    FWritten += left;
    // The tail has moved into FWritten, so the buffer must count as empty or Size would count it
    // twice.
    FAt = FBuffer.get();
    FRoom = kBufferSize;
}

// Follows one link at a time, so a link to a file that does not exist yet still gives the path to
// create.
std::string SaveTarget(const std::string& FileName) {
    fs::path p = FileName;
    std::error_code ec;
    for (int hops = 0; fs::is_symlink(p, ec); ++hops) {
        // Links that form a circle would otherwise keep the loop going for ever.
        if (hops >= 40)
            Fail(FileName, std::strerror(ELOOP));
        const fs::path to = fs::read_symlink(p, ec);
        if (ec)
            Fail(FileName, ec.message());
        // A relative link counts from the folder it lies in: "/a/link" holding "b/c" leads to
        // "/a/b/c".
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

namespace {

// The temporary files of killed saves beside Target: removed unless their process still runs.
void RemoveStaleTemporaries(const std::string& Target) {
    std::string dir, base;
    SplitPath(Target, dir, base);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    // Cleaning is a courtesy: a folder that cannot be listed does not stop the save.
    if (!d)
        return;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const long pid = TempPid(name, base);
        if (pid <= 0 || ProcessRuns(pid))
            continue;
        struct stat st {};
        const std::string path = dir + name;
        // Only a plain file of this user: never a link, a folder or someone else's file.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

} // namespace

void ReplaceFile(const std::string& FileName, const std::function<void(const std::string& Temp)>& Write,
                 const std::function<void()>& BeforeRename) {
    const std::string target = SaveTarget(FileName);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        Fail(FileName, std::strerror(EISDIR));
    if (existed && !S_ISREG(old.st_mode))
        Fail(FileName, "It is not a regular file.");
    std::string dir, base;
    SplitPath(target, dir, base);
    RemoveStaleTemporaries(target);
    // It lies in the target's own folder because rename cannot cross file systems. From here on
    // every failure must pass the catch below, which removes it.
    const std::string temp = CreateTemp(dir, base, FileName);
    try {
        Write(temp);
        if (existed) {
            // Owner first: changing it may clear the set-id bits the mode then restores.
            if (::chown(temp.c_str(), old.st_uid, old.st_gid) != 0)
                (void)::chown(temp.c_str(), static_cast<uid_t>(-1), old.st_gid);
            (void)::chmod(temp.c_str(), old.st_mode & 07777);
        } else {
            // A new file gets what the user's umask allows, as any new file does.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            (void)::chmod(temp.c_str(), 0666 & ~mask);
        }
        // The data must reach the disk before the rename, or a crash could leave the name on an
        // incomplete file.
        if (!SyncPath(temp))
            Fail(FileName, std::strerror(errno));
        if (BeforeRename)
            BeforeRename();
        if (::rename(temp.c_str(), target.c_str()) != 0)
            Fail(FileName, std::strerror(errno));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

void ReplaceFile(const std::string& FileName, const std::function<void(TFileWriter& Out)>& Write,
                 const std::function<void()>& BeforeRename) {
    auto Fill = [&](const std::string& Temp) {
        // No O_CREAT: the temporary was already made by CreateTemp, and its absence now is an
        // error.
        const int fd = ::open(Temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            Fail(FileName, std::strerror(errno));
        try {
            TFileWriter out(fd, FileName);
            Write(out);
            out.Finish();
        } catch (...) {
            ::close(fd);
            throw;
        }
        // Checked because some file systems report a failed write only at close.
        if (::close(fd) != 0)
            Fail(FileName, std::strerror(errno));
    };
    ReplaceFile(FileName, Fill, BeforeRename);
}

bool MakeBackup(const std::string& Source, const std::string& Backup) {
    std::string real;
    try {
        real = SaveTarget(Source);
    } catch (const Exception&) {
        return false;
    }
    std::string dir, base;
    SplitPath(Backup, dir, base);
    RemoveStaleTemporaries(Backup);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = dir + TempName(base, static_cast<long>(::getpid()), attempt);
        // The link goes to a temporary name first, since link cannot replace an existing file.
        // Sharing the source's data is fine here: ReplaceFile later puts a new file under the name
        // and does not write into the old one.
        if (::link(real.c_str(), temp.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            // No hard links here (another file system, or one without them): copy the bytes.
            const int in = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            // O_NONBLOCK keeps the open from waiting for a writer if the source is a pipe; the
            // check for a regular file follows on the open descriptor.
            if (in < 0)
                return false;
            struct stat st {};
            const int out = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode)
                                ? ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777)
                                : -1;
            if (out < 0) {
                // Taken before close, which may change errno.
                const bool again = errno == EEXIST;
                ::close(in);
                if (again)
                    continue;
                return false;
            }
            bool ok = true;
            char buf[1 << 16];
            for (;;) {
                const ssize_t got = ::read(in, buf, sizeof buf);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0) {
                    ok = got == 0;
                    break;
                }
                if (!WriteAll(out, buf, static_cast<std::size_t>(got))) {
                    ok = false;
                    break;
                }
            }
            // The call stands before "ok" so that it runs even after a failed copy; the same order
            // below makes sure the descriptor is closed.
            ok = ::fsync(out) == 0 && ok;
            ok = ::close(out) == 0 && ok;
            ::close(in);
            if (!ok) {
                ::unlink(temp.c_str());
                return false;
            }
        }
        if (::rename(temp.c_str(), Backup.c_str()) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
        return true;
    }
    return false;
}

} // namespace kwg
