#pragma once
// How a plan is cut into pages: plain arithmetic on the drawing's size and the page's, so that
// printing, the PDF export and the print preview agree and it is tested without Qt.
#include <string>

// The whole drawing in chart pixels: the chart's span, the table beside it (0 without one),
// the time header that every page repeats, and the rows.
struct TGtDrawingSize {
    int ChartWidth = 0;
    int TableWidth = 0;
    int HeaderHeight = 0;
    int RowHeight = 1;
    int Rows = 0;
    // The whole drawing: the table beside the chart, the header above the rows.
    int Width() const { return TableWidth + ChartWidth; }
    double Height() const { return HeaderHeight + static_cast<double>(Rows) * RowHeight; }
};

// The printable part of a page in chart pixels (96 to the inch), the strip kept for the page
// number at its foot, and how many pages the span is to fit across (0: the drawing keeps its
// size and takes as many pages as it needs).
struct TGtPageSetup {
    double PageWidth = 0;
    double PageHeight = 0;
    double FooterHeight = 0;
    int PagesWide = 0;
};

struct TGtPageGrid {
    double Scale = 1;     // device pixels per chart pixel
    int SliceWidth = 0;   // chart pixels of the span on one page
    int RowsPerPage = 0;
    int Columns = 1;      // pages across
    int PageRows = 1;     // pages down
    int Pages() const { return Columns * PageRows; }
    // Pages run across, then down: page Index (from 0) shows this column and row of the grid.
    int ColumnOf(int Index) const { return Index % Columns; }
    int RowOf(int Index) const { return Index / Columns; }
};

// The grid for a drawing on a page; an Exception with a message for the user when the page cannot
// hold the table and a useful part of the chart, or a row.
TGtPageGrid GtTilePages(const TGtDrawingSize& Drawing, const TGtPageSetup& Page);

// The page's printable size in chart pixels for a paper in millimetres with equal margins.
void GtPrintableSize(double WidthMm, double HeightMm, double MarginMm, double& Width, double& Height);
