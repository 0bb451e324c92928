// kwgantt export FILE -o OUT.pdf|OUT.svg|OUT.png [--table] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//                [--zoom LEVEL] [--paper A4|A3|Letter|Legal] [--landscape] [--pages-wide N]
//                [--scale S] [--now ...] [calendar options]
// The whole plan as PDF pages, one SVG image or one PNG, through the workbench's painter.
#include <QPageSize>
#include <algorithm>
#include <cctype>
#include <string>

#include "cli/ProjectCommand.h"
#include "cli/ProjectCommands.h"
#include "print/GtExport.h"
#include "rtl/SysUtils.h"

namespace kwg::cli {

namespace {

const char* const ExportUsage =
    "usage: kwgantt export FILE -o OUT.pdf|OUT.svg|OUT.png [--table] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "                      [--zoom vzDayHour..vzHalfYear] [--paper A4|A3|Letter|Legal] [--landscape]\n"
    "                      [--pages-wide N] [--scale S] [--now \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                      [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]\n"
    "PDF pages are A4 landscape unless a paper is given (then portrait unless --landscape);\n"
    "--pages-wide fits the span into N pages across; --scale (PNG only) sets the pixel ratio.\n";

// Returns the suffix in lower case without its dot, so "Plan.PDF" gives "pdf". A dot before the
// last slash belongs to a directory: "out.d/plan" gives an empty string, which ExportBody then
// refuses.
std::string Extension(const std::string& Name) {
    const auto dot = Name.rfind('.');
    const auto slash = Name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string e = Name.substr(dot + 1);
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Given tells whether the option was present. The returned 0 cannot tell that by itself, because 0
// is also a date that TDateTime can hold.
TDateTime DayArg(const TProjectArgs& Args, const char* Name, bool& Given) {
    const auto it = Args.Values.find(Name);
    Given = it != Args.Values.end();
    TDateTime Value = 0;
    if (Given && !TryStrToDateTime(it->second, Value))
        throw EUsage(std::string("bad value for ") + Name + ": '" + it->second + "' (YYYY-MM-DD)");
    return Value;
}

// Options are checked before OpenAnyProject, so a bad command line fails without loading the
// project.
int ExportBody(TProjectArgs& Args, TGtProjectSession& Session) {
    const std::string& File = ProjectFile(Args);
    const std::string& Out = OutputFile(Args, "OUT.pdf");
    const std::string Kind = Extension(Out);
    if (Kind != "pdf" && Kind != "svg" && Kind != "png")
        throw EUsage("the output must end in .pdf, .svg or .png: '" + Out + "'");

    TGtExportOptions Options;
    Options.Table = Args.Flags.count("--table") > 0;
    Options.From = DayArg(Args, "--from", Options.HasFrom);
    Options.To = DayArg(Args, "--to", Options.HasTo);
    // Equal days pass.
    if (Options.HasFrom && Options.HasTo && Options.To < Options.From)
        throw EUsage("--to lies before --from");
    // TimeUnitFromName reports an unknown name by throwing. Turning that into -1 lets the range
    // check below answer both unknown names and units beyond vzHalfYear with one message.
    if (auto it = Args.Values.find("--zoom"); it != Args.Values.end()) {
        try {
            Options.Zoom = static_cast<int>(TimeUnitFromName(it->second));
        } catch (const std::exception&) {
            Options.Zoom = -1;
        }
        if (Options.Zoom < 0 || Options.Zoom > static_cast<int>(vzHalfYear))
            throw EUsage("bad value for --zoom: '" + it->second + "' (vzDayHour .. vzHalfYear)");
    }
    if (auto it = Args.Values.find("--pages-wide"); it != Args.Values.end())
        Options.PagesWide = ParseCount("--pages-wide", it->second, 1, 1000);
    // Without --paper the page is A4 landscape and --landscape changes nothing. Naming a paper,
    // even A4, turns the page to portrait unless --landscape is given too.
    int Paper = QPageSize::A4;
    bool Landscape = true;
    if (auto it = Args.Values.find("--paper"); it != Args.Values.end()) {
        if (!GtPaperByName(it->second, Paper))
            throw EUsage("bad value for --paper: '" + it->second + "' (A4, A3, Letter or Legal)");
        Landscape = Args.Flags.count("--landscape") > 0;
    }
    if (auto it = Args.Values.find("--scale"); it != Args.Values.end()) {
        if (Kind != "png")
            throw EUsage("--scale is for PNG images only");
        double S = 0;
        // Written as !(S > 0) so that a NaN is refused as well: S <= 0 would be false for it and
        // let it through. The upper limit also stops infinity.
        if (!TryStrToFloat(it->second, S) || !(S > 0) || S > 8)
            throw EUsage("bad value for --scale: '" + it->second + "' (above 0, at most 8)");
        Options.Scale = S;
    }
    // Page options with an image are an error rather than silently ignored. --table, --from, --to
    // and --zoom stay valid for all three kinds.
    if (Kind != "pdf" && (Args.Values.count("--paper") || Args.Values.count("--pages-wide") ||
                          Args.Flags.count("--landscape")))
        throw EUsage("--paper, --landscape and --pages-wide are for PDF pages only");
    // Without --now, Options.Now keeps the value it was built with.
    if (const std::optional<TDateTime> Now = ParseNow(Args))
        Options.Now = *Now;

    OpenAnyProject(Session, File);
    TGtChartView* Gantt = Session.Gantt();
    // Has to follow OpenAnyProject, since it asks the loaded model whether there are baselines to
    // show.
    Gantt->SetShowBaseline(Session.Model()->HasBaselines());
    if (Kind == "pdf")
        GtExportPdf(*Gantt, Options, Out, Paper, Landscape);
    else if (Kind == "svg")
        GtExportSvg(*Gantt, Options, Out);
    else
        GtExportPng(*Gantt, Options, Out);
    return 0;
}

} // namespace

// The first list holds the options whose values ExportBody looks up in Args.Values, the second the
// bare switches it counts in Args.Flags. A new option has to go into the list that matches its
// lookup.
int ExportCommand(int argc, char** argv) {
    RunProjectCommand(argc, argv, ExportUsage,
                      {"-o", "--output", "--from", "--to", "--zoom", "--paper", "--pages-wide", "--scale", "--now"},
                      ExportBody, {"--table", "--landscape"});
}

} // namespace kwg::cli
