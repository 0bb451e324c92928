#pragma once
// The whole plan as pages, one vector image or one bitmap, through the one paint path: the
// chart's painter and the table's painting into a PDF writer, a printer, an SVG generator or
// an image. A copy of the source view is drawn, so the window's chart is never disturbed.
#include <string>

#include "chart/GtChartView.h"
#include "print/GtPageTiling.h"
#include "table/GtTablePainter.h"

class QPagedPaintDevice;
class QPainter;

struct TGtExportOptions {
    bool Table = false;
    // The span: the project's first start to its last finish unless a day is given (To counts
    // the whole day).
    bool HasFrom = false, HasTo = false;
    TDateTime From = 0, To = 0;
    int Zoom = -1;            // a vz... level, or -1: the source's
    int PagesWide = 0;        // 0: the drawing keeps its scale
    double Scale = 1;         // device pixel ratio of a PNG
    TDateTime Now = 0;        // the today line's moment, 0: the source's clock
};

// A copy of a view drawn over a span: sizes and one slice at a time.
class TGtPlanDrawing {
public:
    TGtPlanDrawing(const TGtChartView& Source, const TGtExportOptions& Options);
    ~TGtPlanDrawing();
    TGtPlanDrawing(const TGtPlanDrawing&) = delete;
    TGtPlanDrawing& operator=(const TGtPlanDrawing&) = delete;

    const TGtDrawingSize& Size() const { return FSize; }
    // Paints chart pixels [X, X + Width) of the span and rows [FirstRow, FirstRow + Rows) with
    // the time header above them (and the table on the left when asked), at the painter's
    // origin in chart pixels.
    void PaintSlice(QPainter& Painter, int X, int Width, int FirstRow, int Rows);

private:
    TGtChartView FView;
    // The source's selected task: a printout shows the plan, not the window's selection.
    TGtTask* FSelected = nullptr;
    // One table painter for all slices: the pages across repeat the same rows, and its
    // prepared cell texts are kept between them.
    TGtTablePainter FTablePainter;
    bool FTable;
    TGtDrawingSize FSize;
    TDateTime FSpanStart = 0, FSpanEnd = 0;
};

// Pages onto any paged device (a PDF writer, a printer) whose page layout the caller set:
// tiled across, then down, the header on every page, "Page i of n" at the foot. Each page is
// drawn and handed to the device before the next, so memory does not grow with the pages.
// Returns the number of pages.
int GtPaintPages(QPagedPaintDevice& Device, const TGtChartView& Source, const TGtExportOptions& Options);

// Paper by name: A4, A3, Letter, Legal (any letter case); false for another name.
bool GtPaperByName(const std::string& Name, int& PageSizeId);

// The exports of the command line and the workbench. Each writes a temporary file beside
// FileName and renames it over FileName only when complete; failures are Exceptions with a
// message for the user.
void GtExportPdf(const TGtChartView& Source, const TGtExportOptions& Options, const std::string& FileName,
                 int PageSizeId, bool Landscape);
void GtExportSvg(const TGtChartView& Source, const TGtExportOptions& Options, const std::string& FileName);
void GtExportPng(const TGtChartView& Source, const TGtExportOptions& Options, const std::string& FileName);

// The largest side of a PNG.
inline constexpr int GtMaxImageSide = 32767;
