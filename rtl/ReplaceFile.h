#pragma once
// Saving a file so that its name always holds a complete file, old or new.
#include <functional>
#include <string>

namespace kwg {

// Replaces the file that FileName names by a complete new one:
// - a symbolic link is followed to the file it names, which is replaced (the link stays);
// - an existing directory, FIFO, device or socket there is refused (EFCreateError), and
//   nothing is opened that could block;
// - Write fills a temporary file beside that file; it is named after the saving process,
//   so that the next save beside it removes one left by a killed save, never one of a
//   running process, and stays within the system's name limit for any file name;
// - the temporary takes the old file's mode and, where allowed, its owner and group, is
//   flushed to the disk and renamed over the file.
// On failure (EFCreateError naming FileName, or what Write raised) the temporary is removed
// and the file is left as it was.
void ReplaceFile(const std::string& FileName, const std::function<void(const std::string& Temp)>& Write);

// Where a save of FileName writes: the file at the end of its chain of symbolic links.
std::string SaveTarget(const std::string& FileName);

// Makes Backup a copy of the file Source names (its links followed), as a hard link where the
// file system allows it and as a copy of the bytes otherwise; Backup is replaced in one step
// and Source is never moved. False when the backup could not be made (nothing is left over).
bool MakeBackup(const std::string& Source, const std::string& Backup);

// The temporary files of killed saves beside Target: removed unless their process still runs.
void RemoveStaleTemporaries(const std::string& Target);

} // namespace kwg
