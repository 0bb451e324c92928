/*
 * Divides a drawing into a grid of page slices, either at full scale or scaled to a number of
 * pages across, and throws when a page cannot hold a useful slice.
 */
#include "print/GtPageTiling.h"

#include <algorithm>
#include <cmath>

#include "rtl/Exceptions.h"

namespace {

constexpr int MinSlice = 40; // less chart than this beside the table tells nothing

int CeilDiv(long long A, long long B) { return static_cast<int>((A + B - 1) / B); }

} // namespace

TGtPageGrid GtTilePages(const TGtDrawingSize& Drawing, const TGtPageSetup& Page) {
    if (Page.PageWidth <= 0 || Page.PageHeight <= Page.FooterHeight || Drawing.RowHeight <= 0)
        throw Exception("The page has no room to print on.");
    TGtPageGrid g;
    const int chart = std::max(Drawing.ChartWidth, 1);
    if (Page.PagesWide > 0) {
        // The table repeats on each page, so it counts in each slice: chart 2000 on 3 pages gives
        // slices of 667, and with a table of 200 a page of 867 has scale 1.
        g.SliceWidth = CeilDiv(chart, Page.PagesWide);
        g.Scale = Page.PageWidth / (g.SliceWidth + Drawing.TableWidth);
    } else {
        g.Scale = 1;
        g.SliceWidth = static_cast<int>(std::floor(Page.PageWidth)) - Drawing.TableWidth;
        if (g.SliceWidth < MinSlice)
            throw Exception("The table leaves no room for the chart on this page: choose a larger paper, "
                            "landscape, fewer pages wide or no table.");
        g.SliceWidth = std::min(g.SliceWidth, chart);
    }
    // Dividing by the scale gives drawing pixels: 1000 at 0.5 is 2000, less a header of 50 leaves
    // 97 rows of 20.
    const double rowsRoom = (Page.PageHeight - Page.FooterHeight) / g.Scale - Drawing.HeaderHeight;
    g.RowsPerPage = static_cast<int>(std::floor(rowsRoom / Drawing.RowHeight));
    if (g.RowsPerPage < 1)
        throw Exception("Not one row fits on the page at this scale: choose fewer pages wide or a larger paper.");
    // Rounding can need fewer columns than PagesWide: 5 pixels over 4 pages make slices of 2, so 3
    // columns.
    g.Columns = CeilDiv(chart, g.SliceWidth);
    g.PageRows = std::max(1, CeilDiv(Drawing.Rows, g.RowsPerPage));
    return g;
}

void GtPrintableSize(double WidthMm, double HeightMm, double MarginMm, double& Width, double& Height) {
    constexpr double PixelsPerMm = 96.0 / 25.4;
    Width = (WidthMm - 2 * MarginMm) * PixelsPerMm;
    Height = (HeightMm - 2 * MarginMm) * PixelsPerMm;
}
