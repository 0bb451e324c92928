// Cutting a drawing into pages: the grid, the scale and the refusals.
#include <gtest/gtest.h>

#include "print/GtPageTiling.h"

namespace {

struct TTile {
    const char* Name;
    TGtDrawingSize Drawing;
    TGtPageSetup Page;
    double Scale;
    int SliceWidth, RowsPerPage, Columns, PageRows;
};

// A4 landscape with 10 mm margins holds 1046.9 x 718.1 chart pixels; 22 of them are the foot.
const double W = 277 / 25.4 * 96, H = 190 / 25.4 * 96;

class PageTiling : public ::testing::TestWithParam<TTile> {};

TEST_P(PageTiling, GridScaleAndSlices) {
    const TTile& t = GetParam();
    const TGtPageGrid g = GtTilePages(t.Drawing, t.Page);
    EXPECT_NEAR(g.Scale, t.Scale, 1e-9);
    EXPECT_EQ(g.SliceWidth, t.SliceWidth);
    EXPECT_EQ(g.RowsPerPage, t.RowsPerPage);
    EXPECT_EQ(g.Columns, t.Columns);
    EXPECT_EQ(g.PageRows, t.PageRows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageTiling,
    ::testing::Values(
        // 3000 pixels of span, 100 rows of 25 under a 34-pixel header: (718.1-22-34)/25 = 26 rows.
        TTile{"NaturalSize", {3000, 0, 34, 25, 100}, {W, H, 22, 0}, 1, 1046, 26, 3, 4},
        // The table takes its width from every page.
        TTile{"WithTable", {3000, 692, 34, 25, 100}, {W, H, 22, 0}, 1, 354, 26, 9, 4},
        // A small plan fits one page and keeps its size.
        TTile{"OnePage", {400, 0, 34, 25, 5}, {W, H, 22, 0}, 1, 400, 26, 1, 1},
        // No rows still make one page (the header alone).
        TTile{"NoRows", {400, 0, 34, 25, 0}, {W, H, 22, 0}, 1, 400, 26, 1, 1},
        // Four pages across: 750 pixels a page with the table, scaled by 1046.9 / 1442, which
        // makes room for (696.1 / 0.726 - 34) / 25 = 36 rows.
        TTile{"FourWide", {3000, 692, 34, 25, 100}, {W, H, 22, 4}, W / 1442, 750, 36, 4, 3},
        // One page across: everything scaled down to fit, rows too: (696.1 / 0.349 - 34) / 25.
        TTile{"OneWide", {3000, 0, 34, 25, 100}, {W, H, 22, 1}, W / 3000, 3000, 78, 1, 2},
        // A portrait page: narrower, taller.
        TTile{"Portrait", {3000, 0, 34, 25, 100}, {H, W, 22, 0}, 1, 718, 39, 5, 3}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PageTilingRefusals, TooNarrowOrTooShort) {
    // The table alone is wider than a portrait page.
    EXPECT_THROW(GtTilePages({3000, 700, 34, 25, 10}, {H, W, 22, 0}), std::exception);
    // Rows taller than the page.
    EXPECT_THROW(GtTilePages({3000, 0, 34, 2000, 10}, {W, H, 22, 0}), std::exception);
    EXPECT_THROW(GtTilePages({3000, 0, 34, 25, 10}, {0, H, 22, 0}), std::exception);
}

TEST(PageTilingOrder, PagesRunAcrossThenDown) {
    TGtPageGrid g;
    g.Columns = 3;
    g.PageRows = 2;
    EXPECT_EQ(g.Pages(), 6);
    EXPECT_EQ(g.ColumnOf(4), 1);
    EXPECT_EQ(g.RowOf(4), 1);
    EXPECT_EQ(g.ColumnOf(2), 2);
    EXPECT_EQ(g.RowOf(2), 0);
}

TEST(PrintableSize, MillimetresToChartPixels) {
    double w = 0, h = 0;
    GtPrintableSize(297, 210, 10, w, h);
    EXPECT_NEAR(w, W, 1e-9);
    EXPECT_NEAR(h, H, 1e-9);
}

} // namespace
