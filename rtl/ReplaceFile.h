#pragma once
// Saving a file so that its name always holds a complete file, old or new.
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kwg {

// Writes a file's bytes in order through one bounded buffer, so that the size of what is
// written never shows in memory. Once a file outgrows the buffer, whole buffers go to the disk
// directly, past the page cache, where the file system allows it: filling a gigabyte of cache
// costs several times the disk's own time. Failures raise EFCreateError naming FileName.
class TFileWriter {
public:
    // Fd stays the caller's; FileName is the name errors give.
    TFileWriter(int Fd, std::string FileName);
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;
    ~TFileWriter();

    void Write(const char* P, std::size_t N) {
        if (N <= FRoom) {
            std::memcpy(FAt, P, N);
            FAt += N;
            FRoom -= N;
        } else {
            WriteOver(P, N);
        }
    }
    void Write(std::string_view S) { Write(S.data(), S.size()); }
    void Fill(char C, std::size_t N) {
        if (N <= FRoom) {
            std::memset(FAt, C, N);
            FAt += N;
            FRoom -= N;
        } else {
            FillOver(C, N);
        }
    }
    // Writes what is still buffered and flushes the file to the disk.
    void Finish();
    // Bytes handed to Write and Fill so far.
    std::size_t Size() const { return FWritten + static_cast<std::size_t>(FAt - FBuffer.get()); }

    static constexpr std::size_t kBufferSize = std::size_t(4) << 20;

private:
    struct TFree {
        void operator()(char* P) const;
    };
    void WriteOver(const char* P, std::size_t N);
    void FillOver(char C, std::size_t N);
    void FlushFull();
    void PutAll(const char* P, std::size_t N);
    [[noreturn]] void Fail(int Err) const;

    int FFd;
    std::string FName;
    std::unique_ptr<char, TFree> FBuffer;
    char* FAt;
    std::size_t FRoom;
    std::size_t FWritten = 0;
    bool FDirect = false;
    bool FTriedDirect = false;
};

// Replaces the file that FileName names by a complete new one:
// - a symbolic link is followed to the file it names, which is replaced (the link stays);
// - an existing directory, FIFO, device or socket there is refused (EFCreateError), and
//   nothing is opened that could block;
// - Write fills a temporary file beside that file; it is named after the saving process,
//   so that the next save beside it removes one left by a killed save, never one of a
//   running process, and stays within the system's name limit for any file name;
// - the temporary takes the old file's mode and, where allowed, its owner and group, is
//   flushed to the disk and renamed over the file.
// - BeforeRename, if given, runs once the temporary is complete and on the disk, while the
//   name still holds the old file (a backup of it, say).
// On failure (EFCreateError naming FileName, or what Write or BeforeRename raised) the
// temporary is removed and the file is left as it was.
void ReplaceFile(const std::string& FileName, const std::function<void(const std::string& Temp)>& Write,
                 const std::function<void()>& BeforeRename = {});
// The same, Write filling the temporary through a writer; the file is flushed after it.
void ReplaceFile(const std::string& FileName, const std::function<void(TFileWriter& Out)>& Write,
                 const std::function<void()>& BeforeRename = {});

// Where a save of FileName writes: the file at the end of its chain of symbolic links.
std::string SaveTarget(const std::string& FileName);

// Makes Backup a copy of the file Source names (its links followed), as a hard link where the
// file system allows it and as a copy of the bytes otherwise; Backup is replaced in one step
// and Source is never moved. False when the backup could not be made (nothing is left over).
bool MakeBackup(const std::string& Source, const std::string& Backup);

} // namespace kwg
