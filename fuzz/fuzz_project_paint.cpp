// Opens arbitrary bytes as a project file and paints the chart of whatever loaded with the
// real painter, as the workbench and kwgantt render do: first the view the file stores, then
// the view scrolled to the project's start. Link routing, bar geometry and the header meet
// every value a file can hold here; crashes, hangs and sanitizer reports are the findings.
#include <QImage>
#include <QPainter>

#include "fuzz/ProjectFuzz.h"

namespace {

void Paint(TGtChartView& Gantt, QImage& Image) {
    QPainter Painter(&Image);
    PaintGantt(Gantt, Painter);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzproject::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TGtProjectSession Session;
    TGtChartView* Gantt = Session.Gantt();
    // A fixed today line: the picture must not depend on the clock.
    Gantt->SetClock([] { return 46100.0; });
    // A refused or partly read file is painted too: the workbench may show either.
    fuzzproject::Load(Session, Data, Size);
    try {
        Gantt->SetViewSize(480, 320);
        QImage Image(480, 320, QImage::Format_RGB32);
        Paint(*Gantt, Image);
        Gantt->SetStartDay(Gantt->ProjectStartDate());
        Paint(*Gantt, Image);
    } catch (const std::exception&) {
    }
    return 0;
}
