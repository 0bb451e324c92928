// kwgantt calc: answers working-time queries read from stdin against one week calendar.
#include <memory>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/GtTimeIterate.h"
#include "calendar/GtCalendar.h"
#include "cli/Commands.h"
#include "cli/ProjectCommand.h"
#include "rtl/SysUtils.h"
#include "adapter/GtAdapter.h"

namespace kwg::cli {

namespace {

const char* const kUsage =
    "usage: kwgantt calc [--project FILE.xmlprj] [--workdays mon,tue,...]\n"
    "                    [--sections HH:MM-HH:MM[,HH:MM-HH:MM[,HH:MM-HH:MM]]]\n"
    "  --project: the project file's calendar (week, holidays, special days);\n"
    "  --workdays and --sections replace its week\n"
    "queries on stdin, one a line:\n"
    "  add H T | sub H T | between T1 T2 | towork T | unit Z T | units Z T1 T2\n"
    "  moments as YYYY-MM-DDTHH:MM[:SS[.mmm]], Z a time unit name (vzDayHour .. vzYear)\n";

// The value of --name or --name=value at argv[i]; advances i over a separate value.
bool OptionValue(int argc, char** argv, int& i, std::string_view Name, std::string& Value) {
    const std::string_view arg = argv[i];
    if (arg == Name) {
        if (i + 1 >= argc)
            throw EUsage(std::string(Name) + " needs a value");
        Value = argv[++i];
        return true;
    }
    if (arg.size() > Name.size() && arg.substr(0, Name.size()) == Name && arg[Name.size()] == '=') {
        Value = std::string(arg.substr(Name.size() + 1));
        return true;
    }
    return false;
}

TDateTime ParseMoment(std::string_view Token) {
    // The date alone is not a moment here: the time is required after a 'T'.
    const std::string text(Token);
    if (text.size() < 16 || text[10] != 'T')
        throw EConvertError("'" + text + "' is not a valid date and time");
    return StrToDateTime(text);
}

int ParseHours(std::string_view Token) {
    return StrToInt(std::string(Token));
}

class TCalcSession {
public:
    explicit TCalcSession(const TGtCalendarSetup& Week) { SetWeek(Week); }
    // A project's calendar; the week of the options replaces its own when given.
    TCalcSession(const TGtCalendarData& Data, const TGtCalendarSetup& Week) {
        SetCalendarData(FProject, Data);
        if (Week.ReplacesFileWeek)
            SetWeek(Week);
    }

    // Appends the answer line of one query; a failing query answers with its error.
    void Answer(const std::vector<std::string_view>& Words, std::string& Out) {
        const size_t mark = Out.size();
        try {
            Evaluate(Words, Out);
        } catch (const std::exception& e) {
            Out.resize(mark); // no half answer before the error
            Out += "error: ";
            Out += e.what();
        }
        Out += '\n';
    }

private:
    // Every weekday, working or not, gets the week's sections, on whole minutes.
    void SetWeek(const TGtCalendarSetup& Week) {
        for (int d = 0; d < 7; ++d) {
            TGtWeekCalendarDay* day = FCalendar.Days(static_cast<TGtWeekDay>(d));
            day->SetDayKind(Week.WorkDays[static_cast<size_t>(d)] ? dkWorkDay : dkRestDay);
            for (size_t i = 0; i < 3; ++i) {
                const bool used = i < Week.Sections.size();
                const int from = used ? static_cast<int>(Round(Week.Sections[i].first * MinsPerDay)) : 0;
                const int to = used ? static_cast<int>(Round(Week.Sections[i].second * MinsPerDay)) : 0;
                day->WorkTime()->SetFrom(static_cast<int>(i) + 1, from / MinsPerDay);
                day->WorkTime()->SetTo(static_cast<int>(i) + 1, to / MinsPerDay);
            }
        }
    }

    static void Need(const std::vector<std::string_view>& Words, size_t Count, const char* Form) {
        if (Words.size() != Count + 1)
            throw EConvertError(std::string("expected: ") + Form);
    }

    void Evaluate(const std::vector<std::string_view>& Words, std::string& Out) {
        const std::string_view q = Words[0];
        if (q == "add") {
            Need(Words, 2, "add H T");
            Out += DateTimeToISO(FCalendar.AddWorkHours(ParseHours(Words[1]), ParseMoment(Words[2])));
        } else if (q == "sub") {
            Need(Words, 2, "sub H T");
            Out += DateTimeToISO(FCalendar.SubtractWorkHours(ParseHours(Words[1]), ParseMoment(Words[2])));
        } else if (q == "between") {
            Need(Words, 2, "between T1 T2");
            Out += IntToStr(FCalendar.WorkHoursBetween(ParseMoment(Words[1]), ParseMoment(Words[2])));
        } else if (q == "towork") {
            Need(Words, 1, "towork T");
            Out += DateTimeToISO(FCalendar.ToWorkTime(ParseMoment(Words[1])));
        } else if (q == "unit") {
            Need(Words, 2, "unit Z T");
            const TGtTimeUnitType unit = TimeUnitFromName(std::string(Words[1]));
            TGtTimeIterate it(unit, ParseMoment(Words[2]));
            Out += DateTimeToISO(it.UnitStart());
            Out += ' ';
            Out += DateTimeToISO(it.UnitEnd());
        } else if (q == "units") {
            Need(Words, 3, "units Z T1 T2");
            const TGtTimeUnitType unit = TimeUnitFromName(std::string(Words[1]));
            TGtTimeIterate it(unit, ParseMoment(Words[2]));
            Out += IntToStr(it.UnitsBetween(ParseMoment(Words[3])));
        } else {
            throw EConvertError("unknown query '" + std::string(q) + "'");
        }
    }

    TGtCalendar FProject;
    TGtWeekCalendar& FCalendar = *FProject.WeekCalendar();
};

// The calendar a project file carries, or the workbench's when it carries none. As a load of
// the project does, a week given in place of the file's is the one that counts: the file's own
// is then neither used nor checked (the session sets the given week over this one).
TGtCalendarData ProjectCalendar(const std::string& File, bool ReplaceWeek) {
    TkwXMLDocument doc;
    doc.LoadFromFile(File, true);
    if (TkwxmlNode* node = doc.FindNode("Project\\Calendar", false)) {
        try {
            return ParseProjectCalendar(node, [ReplaceWeek](TGtCalendarData& Data) {
                if (ReplaceWeek)
                    Data.WeekDays = TGtCalendarData::Workbench().WeekDays;
            });
        } catch (const ECalendarError& e) {
            throw ECalendarError(std::string("Error calendar in project file: ") + e.what());
        }
    }
    return TGtCalendarData::Workbench();
}

std::vector<std::string_view> Words(std::string_view Line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < Line.size()) {
        while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t' || Line[i] == '\r'))
            ++i;
        const size_t b = i;
        while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t' && Line[i] != '\r')
            ++i;
        if (i > b)
            words.push_back(Line.substr(b, i - b));
    }
    return words;
}

bool WriteAll(const std::string& Text) {
    return std::fwrite(Text.data(), 1, Text.size(), stdout) == Text.size();
}

} // namespace

int RunCalc(int argc, char** argv) {
    // Read and checked as the project commands read and check their week options.
    TGtCalendarSetup week;
    std::string project;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string value;
            if (std::string_view(argv[i]) == "--help") {
                std::fputs(kUsage, stdout);
                return 0;
            }
            if (OptionValue(argc, argv, i, "--workdays", value)) {
                ParseWorkDays(value, week);
                week.ReplacesFileWeek = true;
            } else if (OptionValue(argc, argv, i, "--sections", value)) {
                ParseSections(value, week);
                week.ReplacesFileWeek = true;
            } else if (OptionValue(argc, argv, i, "--project", value)) {
                project = value;
            }
            else
                throw EUsage("unknown argument '" + std::string(argv[i]) + "'");
        }
    } catch (const EUsage& e) {
        std::fprintf(stderr, "kwgantt calc: %s\n%s", e.what(), kUsage);
        return 2;
    }

    std::unique_ptr<TCalcSession> session;
    try {
        // A week without working time or with an empty section is refused before any query.
        CheckCalendarData(CalendarDataOf(week));
        if (project.empty())
            session = std::make_unique<TCalcSession>(week);
        else
            session = std::make_unique<TCalcSession>(ProjectCalendar(project, week.ReplacesFileWeek), week);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kwgantt calc: %s\n", e.what());
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    std::string pending; // a line cut by the end of a read
    std::string out;
    out.reserve(1 << 21);
    auto answerLine = [&](std::string_view line) {
        const std::vector<std::string_view> words = Words(line);
        if (!words.empty())
            session->Answer(words, out);
    };
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), stdin);
        if (n == 0)
            break;
        std::string_view chunk(buffer.data(), n);
        size_t b = 0;
        for (size_t e = chunk.find('\n'); e != std::string_view::npos; e = chunk.find('\n', b)) {
            if (pending.empty()) {
                answerLine(chunk.substr(b, e - b));
            } else {
                pending.append(chunk.substr(b, e - b));
                answerLine(pending);
                pending.clear();
            }
            b = e + 1;
        }
        pending.append(chunk.substr(b));
        if (out.size() >= (1 << 20)) {
            if (!WriteAll(out))
                return 1;
            out.clear();
        }
    }
    if (std::ferror(stdin)) {
        std::fputs("kwgantt calc: error reading standard input\n", stderr);
        return 1;
    }
    if (!pending.empty())
        answerLine(pending);
    if (!WriteAll(out) || std::fflush(stdout) != 0)
        return 1;
    return 0;
}

} // namespace kwg::cli
