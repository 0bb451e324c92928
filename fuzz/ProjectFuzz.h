#pragma once
// What the project fuzz targets share: a quiet offscreen Qt application for the chart's text,
// and opening arbitrary bytes as the workbench opens a file.
#include <QGuiApplication>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <streambuf>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "adapter/GtProjectSession.h"

namespace fuzzproject {

// The bytes of the input under test, as a file of this process's own that lives in memory and
// leaves nothing behind: the project targets open it by name as the workbench opens a file
// (read when small, mapped when large, read the ordinary way where it cannot be mapped).
inline int InputFd() {
    static const int Fd = ::memfd_create("kwg-fuzz-input", MFD_CLOEXEC);
    return Fd;
}

inline const std::string& InputFile() {
    static const std::string Path = "/proc/self/fd/" + std::to_string(InputFd());
    return Path;
}

inline void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// For LLVMFuzzerInitialize: the application lives as long as the fuzzer.
inline void StartQt(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietMessages);
    new QGuiApplication(*argc, *argv);
}

// Replaces the file's bytes: written over the old ones, then cut to the new length, so that the
// file's pages are reused rather than freed and cleared again for every input. A file that
// cannot be written stops the fuzzer: it would test something else than the input.
inline void WriteInputFile(const std::uint8_t* Data, std::size_t Size) {
    const int Fd = InputFd();
    bool Ok = Fd >= 0;
    for (std::size_t Done = 0; Ok && Done < Size;) {
        const ssize_t Put = ::pwrite(Fd, Data + Done, Size - Done, static_cast<off_t>(Done));
        if (Put > 0)
            Done += static_cast<std::size_t>(Put);
        else if (Put == 0 || errno != EINTR)
            Ok = false;
    }
    Ok = Ok && ::ftruncate(Fd, static_cast<off_t>(Size)) == 0;
    if (!Ok) {
        std::perror("kwg-fuzz-input");
        std::abort();
    }
}

// The session's Open: document analysis, then the adapter filling the model and the chart. A
// failure must be a clean exception, which is dropped: whatever was read is used further.
inline void Load(TGtProjectSession& Session, const std::uint8_t* Data, std::size_t Size) {
    WriteInputFile(Data, Size);
    try {
        Session.Open(InputFile());
    } catch (const std::exception&) {
    }
}

// A stream that takes whatever is written and keeps nothing: the writing is what is checked.
class TDiscardBuf : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize Count) override { return Count; }
    int_type overflow(int_type C) override { return traits_type::not_eof(C); }
};

} // namespace fuzzproject
