#pragma once
// What the project commands (dump, save, render) share: their argument syntax, the calendar
// options (`calc` reads its own through the same functions), the Qt application the chart
// needs, and the error convention (the message on stderr, nothing on stdout, status 1;
// status 2 for bad arguments).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/GtProjectSession.h"
#include "formats/GtSessionFiles.h"

namespace kwg::cli {

// Bad command-line arguments: the message and the usage text go to stderr, status 2.
class EUsage : public Exception {
public:
    using Exception::Exception;
};

struct TProjectArgs {
    TGtCalendarSetup Calendar;
    std::vector<std::string> Files;            // positional arguments
    std::map<std::string, std::string> Values; // "-o", "--width", ... as given
    std::set<std::string> Flags;               // options without a value, such as "--table"
};

// Parses argv[First..] of a project command. ValueOptions are the options (besides
// --workdays and --sections) that take a value; "--opt value" and "--opt=value" both work.
// FlagOptions take none.
TProjectArgs ParseProjectArgs(int argc, char** argv, int First, const std::vector<std::string>& ValueOptions,
                              const std::vector<std::string>& FlagOptions = {});

// "mon,tue,..." (an empty text: no working day) and "HH:MM-HH:MM[,...]" (one to three
// sections); EUsage on bad text.
void ParseWorkDays(const std::string& Text, TGtCalendarSetup& Setup);
void ParseSections(const std::string& Text, TGtCalendarSetup& Setup);

int ParseCount(const std::string& Option, const std::string& Text, int Min, int Max);
// The moment --now gives the today line, when given; EUsage on bad text.
std::optional<TDateTime> ParseNow(const TProjectArgs& Args);

// The one project file named; EUsage when there is none or more than one.
const std::string& ProjectFile(const TProjectArgs& Args);
// The value of -o (or --output); EUsage naming Example when it is missing.
const std::string& OutputFile(const TProjectArgs& Args, const char* Example);

// Session.Open(File); a file that is read but is no project (malformed, cut short, ended by a
// NUL byte) fails with the file's name before the reader's message.
void OpenProject(TGtProjectSession& Session, const std::string& File);

// The part of a command after its arguments are read: it opens Session (created for it, with
// the calendar of the options) and returns the exit status.
using TProjectBody = int (*)(TProjectArgs& Args, TGtProjectSession& Session);

// Reads the arguments (argv[0] is the command's name), creates a QGuiApplication on the
// offscreen platform (unless one is chosen already) and the session, runs Body, and turns
// exceptions into the command line's error convention. It ends the process itself once the
// output is flushed: freeing a large project object by object would take longer than the
// command's real work, and the system takes the memory back anyway.
[[noreturn]] void RunProjectCommand(int argc, char** argv, const char* Usage,
                                    const std::vector<std::string>& ValueOptions, TProjectBody Body,
                                    const std::vector<std::string>& FlagOptions = {});

// Opens a project file, an interchange document or a CSV file into the session; what the
// reading had to bend goes to stderr as warnings.
void OpenAnyProject(TGtProjectSession& Session, const std::string& FileName);
void PrintWarnings(const TGtWarnings& Warnings);

// Writes Text to stdout as one block; false when stdout fails.
bool WriteStdout(std::string_view Text);

} // namespace kwg::cli
