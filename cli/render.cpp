// kwgantt render FILE.xmlprj -o OUT.png [--width 1600] [--height 1000] [--frames N] [--table]
//                [--now "YYYY-MM-DD HH:MM:SS"] [--workdays ...] [--sections ...]
// Opens a project as the workbench does and paints its chart with the real painter into a
// PNG; with --table the task table at its default columns on the left, the chart in the rest
// of the width. With --frames it paints N more times into the same image and prints the median.
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "cli/ProjectCommand.h"
#include "cli/ProjectCommands.h"
#include "rtl/SysUtils.h"
#include "table/GtTablePainter.h"
#include "table/GtChartRows.h"

namespace kwg::cli {

namespace {

const char* const RenderUsage =
    "usage: kwgantt render FILE -o OUT.png [--width 1600] [--height 1000] [--frames N] [--table]\n"
    "                      [--now \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                      [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]\n"
    "FILE is a project file (.xmlprj), an MSPDI document (.xml) or a CSV task list (.csv).\n"
    "The dates use the file's own calendar; --workdays and --sections replace its week\n"
    "  (its holidays and special days stay)\n";

// Large enough for any screen or print page; the image alone may take 256 MB.
constexpr int MaxSide = 8192;

// Width of the table on the left, 0 without one.
double PaintMs(TGtChartView* Gantt, QImage& Image, int TableWidth) {
    auto T0 = std::chrono::steady_clock::now();
    QPainter Painter(&Image);
    if (TableWidth > 0) {
        // The table reads the chart's rows and vertical range: its rows lie where the bars lie.
        TGtChartTableRows Rows(Gantt);
        TGtTablePainter Table;
        Table.Current = Gantt->Selected();
        Table.Paint(Painter, QRect(0, 0, TableWidth, Image.height()), Rows, *Gantt->Model());
        Painter.translate(TableWidth, 0);
        // The chart's header labels start left of its first pixel; none may fall on the table.
        Painter.setClipRect(QRect(0, 0, Image.width() - TableWidth, Image.height()));
    }
    PaintGantt(*Gantt, Painter);
    Painter.end();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
}

int RenderBody(TProjectArgs& Args, TGtProjectSession& Session) {
    const std::string& File = ProjectFile(Args);
    const std::string& Out = OutputFile(Args, "OUT.png");
    auto Get = [&](const char* Name, int Default, int Min, int Max) {
        auto It = Args.Values.find(Name);
        return It == Args.Values.end() ? Default : ParseCount(Name, It->second, Min, Max);
    };
    int Width = Get("--width", 1600, 1, MaxSide);
    int Height = Get("--height", 1000, 1, MaxSide);
    int Frames = Get("--frames", 0, 1, 100000);
    // The today line at a given moment instead of the clock's, for pictures that can be compared.
    const std::optional<TDateTime> Now = ParseNow(Args);

    const int TableWidth = Args.Flags.count("--table") ? TGtTableColumns().TotalWidth() : 0;
    if (TableWidth > 0 && Width <= TableWidth)
        throw EUsage("--width must be more than " + std::to_string(TableWidth) + " with --table (the table's width)");

    OpenAnyProject(Session, File);
    TGtChartView* Gantt = Session.Gantt();
    // As the workbench opens it: a project's baselines are shown when it has any.
    Gantt->SetShowBaseline(Session.Model()->HasBaselines());
    if (Now)
        Gantt->SetClock([At = *Now] { return At; });
    Gantt->SetViewSize(Width - TableWidth, Height);
    QImage Image(Width, Height, QImage::Format_RGB32);
    PaintMs(Gantt, Image, TableWidth);
    std::vector<double> Times;
    for (int i = 0; i < Frames; ++i)
        Times.push_back(PaintMs(Gantt, Image, TableWidth));

    std::string Line;
    if (Frames > 0) {
        std::sort(Times.begin(), Times.end());
        std::size_t Mid = Times.size() / 2;
        double Median = Times.size() % 2 ? Times[Mid] : (Times[Mid - 1] + Times[Mid]) / 2;
        char Buf[96];
        std::snprintf(Buf, sizeof Buf, "paint median %.3f ms over %d frames\n", Median, Frames);
        Line = Buf;
    }
    ReplaceFile(Out, [&](const std::string& Temp) {
        if (!Image.save(QString::fromStdString(Temp), "PNG"))
            throw EFCreateError("Cannot write the image \"" + Out + "\".");
        // Printed before the image takes its name, so that a failed print leaves the old file.
        if (!WriteStdout(Line))
            throw EInOutError("Cannot write the output.");
    });
    return 0;
}

} // namespace

int RenderCommand(int argc, char** argv) {
    RunProjectCommand(argc, argv, RenderUsage, {"-o", "--output", "--width", "--height", "--frames", "--now"}, RenderBody,
                      {"--table"});
}

} // namespace kwg::cli
