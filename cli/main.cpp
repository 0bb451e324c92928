// kwgantt: the workbench's components without a window, for scripts and black-box tests.
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/Commands.h"
#include "cli/ProjectCommands.h"

namespace {

// Run receives the arguments with the command's own name in argv[0]. Synopsis is used for the
// usage text alone.
struct TCommand {
    const char* Name;
    int (*Run)(int argc, char** argv);
    const char* Synopsis;
};

// Both the dispatch in main and PrintUsage walk this table, so a new row is enough to make a
// command callable and listed.
const TCommand kCommands[] = {
    {"calc", &kwg::cli::RunCalc, "calc [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]  < queries"},
    {"dump", &kwg::cli::DumpCommand, "dump FILE [calendar options]"},
    {"save", &kwg::cli::SaveCommand, "save FILE.xmlprj -o OUT.xmlprj [calendar options]"},
    {"render", &kwg::cli::RenderCommand,
     "render FILE -o OUT.png [--width 1600] [--height 1000] [--frames N] [calendar options]"},
    {"convert", &kwg::cli::ConvertCommand, "convert IN -o OUT  (.xmlprj, .xml for MSPDI, .csv) [calendar options]"},
    {"critical", &kwg::cli::CriticalCommand, "critical FILE.xmlprj [calendar options]"},
    {"export", &kwg::cli::ExportCommand,
     "export FILE -o OUT.pdf|OUT.svg|OUT.png [--table] [--from DAY] [--to DAY] [--zoom LEVEL]\n"
     "           [--paper A4|A3|Letter|Legal] [--landscape] [--pages-wide N] [--scale S] [calendar options]"},
};

void PrintUsage(std::FILE* To) {
    std::fputs("usage: kwgantt COMMAND [ARGS]\ncommands:\n", To);
    for (const TCommand& c : kCommands)
        std::fprintf(To, "  kwgantt %s\n", c.Synopsis);
}

} // namespace

// The exit status is 2 when no known command is given, 1 when a command throws a std::exception,
// and otherwise what the command returns. Help that was asked for goes to stdout with status 0;
// usage after a mistake goes to stderr.
int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    for (const TCommand& c : kCommands) {
        if (std::strcmp(argv[1], c.Name) != 0)
            continue;
        try {
            // Drops the program name: for "kwgantt dump a.xmlprj" argc is 3, and the command gets
            // 2 arguments starting at "dump".
            return c.Run(argc - 1, argv + 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kwgantt %s: %s\n", c.Name, e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "kwgantt: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
