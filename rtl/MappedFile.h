#pragma once
// A file's bytes mapped into memory read-only, for reading a large file without copying it
// into fresh memory first. Another program may cut the file while it is mapped; the pages past
// its new end (or pages the disk cannot deliver) then read as zeros instead of ending the
// process, and Cut() tells that what was read is not the file.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kwg {

class TMappedFile {
public:
    // Maps the regular file FileName; none (nullptr) for anything that cannot be mapped (a
    // missing or unreadable file, a folder, a pipe, a device, an empty file): the caller reads
    // it the ordinary way, which reports what is wrong. A pipe is not even opened, so that its
    // writer is not disturbed.
    static std::unique_ptr<TMappedFile> Open(const std::string& FileName);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    std::string_view Text() const { return {FData, FSize}; }
    // True once a part of the mapping could not be read from the file, or the file is now
    // shorter than it was when mapped.
    bool Cut() const;
    // Gives the memory of the bytes before Offset back; reading them again reads the file.
    void Release(std::size_t Offset);

private:
    TMappedFile(int Fd, const char* Data, std::size_t Size, std::size_t Mapped, int Slot)
        : FFd(Fd), FData(Data), FSize(Size), FMapped(Mapped), FSlot(Slot) {}

    int FFd;

    const char* FData;
    std::size_t FSize, FMapped;
    std::size_t FReleased = 0;
    int FSlot;
};

} // namespace kwg
