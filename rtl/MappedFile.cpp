#include "rtl/MappedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kwg {

namespace {

// The mappings a bus error may hit, readable from the signal handler without a lock. A
// process maps only a few files at once; when every slot is taken the file is read instead.
struct TGuardSlot {
    std::atomic<bool> Used{false};
    std::atomic<std::uintptr_t> Begin{0}, End{0};
    std::atomic<bool> Cut{false};
};
constexpr int kSlots = 16;
TGuardSlot Slots[kSlots];
std::uintptr_t PageSize = 4096;
struct sigaction Previous {};

void OnBusError(int Signal, siginfo_t* Info, void* Context) {
    const int SavedErrno = errno;
    const auto Address = reinterpret_cast<std::uintptr_t>(Info->si_addr);
    for (TGuardSlot& S : Slots) {
        const std::uintptr_t B = S.Begin.load(std::memory_order_acquire);
        const std::uintptr_t E = S.End.load(std::memory_order_acquire);
        if (B == 0 || Address < B || Address >= E)
            continue;
        // The file ends before this page now: the rest of the mapping becomes zeros, so the
        // access that failed and every later one read something.
        const std::uintptr_t Page = Address & ~(PageSize - 1);
        if (::mmap(reinterpret_cast<void*>(Page), E - Page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) != MAP_FAILED) {
            S.Cut.store(true, std::memory_order_release);
            errno = SavedErrno;
            return;
        }
    }
    // Not one of ours: what would have happened without this handler happens.
    if ((Previous.sa_flags & SA_SIGINFO) && Previous.sa_sigaction) {
        Previous.sa_sigaction(Signal, Info, Context);
    } else if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN) {
        Previous.sa_handler(Signal);
    } else {
        struct sigaction Default {};
        Default.sa_handler = SIG_DFL;
        ::sigemptyset(&Default.sa_mask);
        ::sigaction(Signal, &Default, nullptr);
        // A fault happens again on return and ends the process; a signal that was sent is
        // sent again.
        if (Info->si_code <= 0)
            ::raise(Signal);
    }
    errno = SavedErrno;
}

void InstallHandler() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        PageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction Action {};
        Action.sa_sigaction = OnBusError;
        Action.sa_flags = SA_SIGINFO | SA_NODEFER;
        ::sigemptyset(&Action.sa_mask);
        ::sigaction(SIGBUS, &Action, &Previous);
    });
}

int TakeSlot(std::uintptr_t Begin, std::uintptr_t End) {
    for (int i = 0; i < kSlots; ++i) {
        bool Free = false;
        if (Slots[i].Used.compare_exchange_strong(Free, true)) {
            Slots[i].Cut.store(false);
            Slots[i].End.store(End, std::memory_order_release);
            Slots[i].Begin.store(Begin, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

} // namespace

std::unique_ptr<TMappedFile> TMappedFile::Open(const std::string& FileName) {
    struct stat St {};
    if (::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
        return nullptr;
    // Not blocking, should a pipe have taken the file's place meanwhile.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        return nullptr;
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || St.st_size <= 0) {
        ::close(Fd);
        return nullptr;
    }
    InstallHandler();
    const std::size_t Size = static_cast<std::size_t>(St.st_size);
    const std::size_t Mapped = (Size + PageSize - 1) & ~(PageSize - 1);
    // Populated at once: the page cache's pages are taken as they are, no fresh memory.
    void* Data = ::mmap(nullptr, Mapped, PROT_READ, MAP_PRIVATE | MAP_POPULATE, Fd, 0);
    if (Data == MAP_FAILED) {
        ::close(Fd);
        return nullptr;
    }
    const auto Begin = reinterpret_cast<std::uintptr_t>(Data);
    const int Slot = TakeSlot(Begin, Begin + Mapped);
    if (Slot < 0) {
        ::munmap(Data, Mapped);
        ::close(Fd);
        return nullptr;
    }
    return std::unique_ptr<TMappedFile>(new TMappedFile(Fd, static_cast<const char*>(Data), Size, Mapped, Slot));
}

TMappedFile::~TMappedFile() {
    TGuardSlot& S = Slots[FSlot];
    S.Begin.store(0, std::memory_order_release);
    S.End.store(0, std::memory_order_release);
    ::munmap(const_cast<char*>(FData), FMapped);
    S.Used.store(false, std::memory_order_release);
    ::close(FFd);
}

bool TMappedFile::Cut() const {
    if (Slots[FSlot].Cut.load(std::memory_order_acquire))
        return true;
    // Cut inside the last page still mapped, which reads zeros without a fault.
    struct stat St {};
    return ::fstat(FFd, &St) != 0 || static_cast<std::size_t>(St.st_size) < FSize;
}

void TMappedFile::Release(std::size_t Offset) {
    const std::size_t To = std::min(Offset, FMapped) & ~(static_cast<std::size_t>(PageSize) - 1);
    if (To <= FReleased)
        return;
    ::madvise(const_cast<char*>(FData) + FReleased, To - FReleased, MADV_DONTNEED);
    FReleased = To;
}

} // namespace kwg
