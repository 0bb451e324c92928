/*
 * Runs a project subcommand from its raw arguments to the end of the process. RunProjectCommand
 * parses the arguments, starts Qt, creates a session with the workbench's settings and hands both
 * to the command's body, whose result becomes the exit status. Bad arguments are reported by
 * throwing EUsage, which ends in status 2 with the usage text, while other exceptions end in
 * status 1. The remaining functions are the helpers for reading options, opening files and writing
 * output.
 */
#include "cli/ProjectCommand.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "chart/GtWorkbenchSettings.h"
#include "rtl/SysUtils.h"

namespace kwg::cli {

namespace {

// Day counts from 0 for Monday and must stay within 0 to 6, as the index is not checked.
const std::string& WeekDayToken(int Day) {
    static const std::string Tokens[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return Tokens[Day];
}

// Empty items are kept: "a,,b" gives three items, and an empty text gives one empty item, not an
// empty list.
std::vector<std::string> SplitList(const std::string& Text) {
    std::vector<std::string> Items;
    std::string::size_type Start = 0;
    while (true) {
        auto Comma = Text.find(',', Start);
        Items.push_back(Text.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start));
        if (Comma == std::string::npos)
            return Items;
        Start = Comma + 1;
    }
}

// "HH:MM" or "H:MM", hour 0..23, minutes 0..59, as minutes after midnight.
bool ParseClock(const std::string& Text, int& Minutes) {
    auto Colon = Text.find(':');
    // The colon must stand at index 1 or 2 with exactly two characters after it: "8:05" has its
    // colon at 1 and size 4, while "8:5" is refused.
    if (Colon == std::string::npos || Colon == 0 || Colon > 2 || Text.size() != Colon + 3)
        return false;
    for (std::size_t i = 0; i < Text.size(); ++i)
        if (i != Colon && (Text[i] < '0' || Text[i] > '9'))
            return false;
    // The checks above leave one or two digits on each side, so the conversions cannot throw.
    int H = std::stoi(Text.substr(0, Colon));
    int M = std::stoi(Text.substr(Colon + 1));
    if (H > 23 || M > 59)
        return false;
    Minutes = H * 60 + M;
    return true;
}

} // namespace

// `calc` reads its week options here too, so that every command reads them the same way.
void ParseWorkDays(const std::string& Text, TGtCalendarSetup& Setup) {
    // The list replaces the week instead of adding to it. An empty text therefore means no work
    // days at all, and has to return before SplitList turns it into one empty, unknown day.
    Setup.WorkDays.fill(false);
    if (Text.empty())
        return;
    for (const std::string& Item : SplitList(Text)) {
        int Day = 0;
        while (Day < 7 && !SameText(WeekDayToken(Day), Item))
            ++Day;
        if (Day == 7)
            throw EUsage("--workdays: unknown day '" + Item + "' (use mon tue wed thu fri sat sun)");
        Setup.WorkDays[static_cast<std::size_t>(Day)] = true;
    }
}

void ParseSections(const std::string& Text, TGtCalendarSetup& Setup) {
    // An empty text still yields one item, which has no dash and is refused below.
    std::vector<std::string> Items = SplitList(Text);
    if (Items.size() > 3)
        throw EUsage("--sections: at most three sections");
    std::vector<std::pair<TTime, TTime>> Sections;
    int LastEnd = -1;
    for (const std::string& Item : Items) {
        auto Dash = Item.find('-');
        int From = 0, To = 0;
        if (Dash == std::string::npos || !ParseClock(Item.substr(0, Dash), From) || !ParseClock(Item.substr(Dash + 1), To))
            throw EUsage("--sections: '" + Item + "' is not HH:MM-HH:MM");
        if (From > To)
            throw EUsage("--sections: '" + Item + "' ends before it starts");
        // A section of zero length is stored but takes no part in the order check. Sections may
        // touch: in 08:00-12:00,12:00-13:00 the second starts at 720, which is not below the last
        // end of 720.
        if (From < To) {
            // The arithmetic assumes ordered sections that do not overlap.
            if (From < LastEnd)
                throw EUsage("--sections: '" + Item + "' overlaps or precedes the section before it");
            LastEnd = To;
        }
        Sections.emplace_back(EncodeTime(From / 60, From % 60, 0, 0), EncodeTime(To / 60, To % 60, 0, 0));
    }
    // Stored after every item has passed, so a refused list leaves the earlier sections in place.
    Setup.Sections = std::move(Sections);
}

// Both limits are inclusive, and the message repeats them to the user.
int ParseCount(const std::string& Option, const std::string& Text, int Min, int Max) {
    int Value = 0;
    if (!TryStrToInt(Text, Value) || Value < Min || Value > Max)
        throw EUsage("bad value for " + Option + ": '" + Text + "' (a whole number from " + IntToStr(Min) + " to " +
                     IntToStr(Max) + ")");
    return Value;
}

// An absent option gives an empty result, not an error, so the caller can tell it from a given
// moment.
std::optional<TDateTime> ParseNow(const TProjectArgs& Args) {
    const auto It = Args.Values.find("--now");
    if (It == Args.Values.end())
        return std::nullopt;
    TDateTime Now = 0;
    if (!TryStrToDateTime(It->second, Now))
        throw EUsage("bad value for --now: '" + It->second + "' (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS)");
    return Now;
}

// The result refers into Args, which must outlive it.
const std::string& ProjectFile(const TProjectArgs& Args) {
    if (Args.Files.size() != 1)
        throw EUsage(Args.Files.empty() ? "missing project file" : "more than one project file");
    return Args.Files[0];
}

const std::string& OutputFile(const TProjectArgs& Args, const char* Example) {
    // The short name is looked up first and wins when both are given. An empty value counts as
    // missing, so -o= falls through to --output or to the error.
    for (const char* Name : {"-o", "--output"})
        if (auto It = Args.Values.find(Name); It != Args.Values.end() && !It->second.empty())
            return It->second;
    throw EUsage(std::string("missing -o ") + Example);
}

TProjectArgs ParseProjectArgs(int argc, char** argv, int First, const std::vector<std::string>& ValueOptions,
                              const std::vector<std::string>& FlagOptions) {
    TProjectArgs Args;
    std::vector<std::string> Options = ValueOptions;
    Options.push_back("--workdays");
    Options.push_back("--sections");
    bool OnlyFiles = false;
    for (int i = First; i < argc; ++i) {
        std::string A = argv[i];
        // A lone dash and an empty argument count as files, and after "--" so does everything
        // else, which lets a file name begin with a dash.
        if (OnlyFiles || A.empty() || A[0] != '-' || A == "-") {
            Args.Files.push_back(A);
            continue;
        }
        if (A == "--") {
            OnlyFiles = true;
            continue;
        }
        // Flags are matched as a whole argument, before any split at '=', so a flag written with a
        // value does not match here.
        if (std::find(FlagOptions.begin(), FlagOptions.end(), A) != FlagOptions.end()) {
            Args.Flags.insert(A);
            continue;
        }
        std::string Name = A, Value;
        bool HasValue = false;
        // The split is at the first '=', so the value may contain further ones.
        if (auto Eq = A.find('='); Eq != std::string::npos) {
            Name = A.substr(0, Eq);
            Value = A.substr(Eq + 1);
            HasValue = true;
        }
        if (std::find(Options.begin(), Options.end(), Name) == Options.end())
            throw EUsage("unknown option " + Name);
        if (!HasValue) {
            if (i + 1 >= argc)
                throw EUsage("missing value after " + Name);
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash, and the loop then skips it.
            Value = argv[++i];
        }
        // The week options are parsed on the spot into the calendar setup and never appear in
        // Values. The flag records that the week came from the command line.
        if (Name == "--workdays" || Name == "--sections") {
            (Name == "--workdays" ? ParseWorkDays : ParseSections)(Value, Args.Calendar);
            Args.Calendar.ReplacesFileWeek = true;
        } else {
            // A repeated option overwrites the earlier value, so the last one counts.
            Args.Values[Name] = Value;
        }
    }
    return Args;
}

namespace {

// Runs Read; an error of the contents is given the file's name.
template <typename F> void NamingTheFile(const std::string& File, const F& Read) {
    try {
        // The stream error handler must stand before the general one, or file errors would get the
        // name twice. Other exceptions leave as a plain Exception, so their original type is lost
        // to callers.
        Read();
    } catch (const EStreamError&) {
        throw; // file errors name the file already
    } catch (const std::exception& E) {
        throw Exception(File + ": " + E.what());
    }
}

} // namespace

void OpenProject(TGtProjectSession& Session, const std::string& File) {
    NamingTheFile(File, [&] { Session.Open(File); });
}

void OpenAnyProject(TGtProjectSession& Session, const std::string& File) {
    TGtOpenedFile Opened;
    NamingTheFile(File, [&] { Opened = OpenAnyFile(Session, File); });
    // Warnings are printed once the file has opened; if opening throws, the error is reported
    // alone.
    PrintWarnings(Opened.Warnings);
}

void PrintWarnings(const TGtWarnings& Warnings) {
    for (const std::string& W : Warnings)
        std::fprintf(stderr, "kwgantt: warning: %s\n", W.c_str());
}

// The flush is part of the result because buffered text can still fail to reach its target after
// fwrite has accepted it, for example on a full disk.
bool WriteStdout(std::string_view Text) {
    if (!Text.empty() && std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size())
        return false;
    return std::fflush(stdout) == 0;
}

namespace {

// Qt's warnings (about the platform, fonts, run-time directories) are not the command's
// output; only fatal messages reach stderr.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
}

[[noreturn]] void Finish(int Status) {
    // _Exit runs no destructors or exit handlers and need not flush the streams, so both are
    // flushed by hand first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(Status);
}

} // namespace

void RunProjectCommand(int argc, char** argv, const char* Usage, const std::vector<std::string>& ValueOptions,
                       TProjectBody Body, const std::vector<std::string>& FlagOptions) {
    // Help is looked for ahead of all parsing, so it works next to otherwise bad arguments and
    // without starting Qt.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::fputs(Usage, stdout);
            Finish(0);
        }
    // The chart paints text, for which Qt needs an application object.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Installed before the application object exists, so that messages from Qt's own start are
    // filtered too.
    qInstallMessageHandler(QuietMessages);
    // Qt sees just a program name, so it cannot take the command's options for its own. It keeps
    // references to these variables, which stay alive because each path below ends in Finish.
    int QtArgc = 1;
    char Name[] = "kwgantt";
    char* QtArgv[] = {Name, nullptr};
    try {
        // Parsed before the application object is made, so a usage error is reported without
        // starting Qt.
        TProjectArgs Args = ParseProjectArgs(argc, argv, 1, ValueOptions, FlagOptions);
        // Neither is freed: Finish ends the process.
        auto* App = new QGuiApplication(QtArgc, QtArgv);
        (void)App;
        auto* Session = new TGtProjectSession(Args.Calendar);
        // What a file does not set comes out as the workbench's window shows it.
        ApplyWorkbenchSettings(*Session->Gantt());
        // Finish does not return, so the session stays alive while the body runs and is never
        // destroyed.
        Finish(Body(Args, *Session));
    } catch (const EUsage& E) {
        std::fprintf(stderr, "kwgantt: %s\n%s", E.what(), Usage);
        Finish(2);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        Finish(1);
    } catch (...) {
        std::fprintf(stderr, "unknown error\n");
        Finish(1);
    }
}

} // namespace kwg::cli
