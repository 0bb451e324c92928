/*
 * Draws on a small white image through the canvas and reads single pixels back to pin down which
 * edges are painted. The fixture ties image, painter and canvas together; a test draws, calls
 * Done() to end the painter, and then compares pixels.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "chart/GtCanvas.h"

namespace {

struct CanvasFixture : ::testing::Test {
    QImage img{40, 30, QImage::Format_RGB32};
    QPainter p;
    TGtCanvas c;
    void SetUp() override {
        img.fill(Qt::white);
        p.begin(&img);
        c.SetPainter(&p);
    }
    // The mask drops the alpha byte, so that pixels compare equal to the plain colour constants.
    QRgb At(int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
    void Done() { p.end(); }
    struct TPixel {
        int X, Y;
        QRgb Colour;
    };
    void ExpectPixels(std::initializer_list<TPixel> Pixels) {
        for (const TPixel& px : Pixels)
            EXPECT_EQ(At(px.X, px.Y), px.Colour) << "at (" << px.X << ", " << px.Y << ")";
    }
};

constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Red = 0xFF0000; // QRgb is 0xRRGGBB

} // namespace

TEST_F(CanvasFixture, LineLeavesOutItsEndPixel) {
    c.Pen().Color = clRed;
    c.MoveTo(5, 5);
    c.LineTo(10, 5);
    c.MoveTo(20, 2);
    c.LineTo(20, 8);
    Done();
    ExpectPixels({
        {5, 5, Red},
        {9, 5, Red},
        {10, 5, White},
        {4, 5, White},
        {20, 2, Red},
        {20, 7, Red},
        {20, 8, White},
    });
}

TEST_F(CanvasFixture, RectanglesAreHalfOpen) {
    c.Brush().Color = clRed;
    c.FillRect({2, 3, 6, 7});
    // With a clear brush the rectangle is an outline, so its middle at (15, 12) stays white.
    c.Brush().Style = bsClear;
    c.Pen().Color = clRed;
    c.Rectangle({10, 10, 20, 15});
    Done();
    ExpectPixels({
        {2, 3, Red},
        {5, 6, Red},
        {6, 6, White},
        {5, 7, White},
        {10, 10, Red},
        {19, 14, Red},
        {20, 14, White},
        {19, 15, White},
        {15, 12, White},
    });
}

TEST_F(CanvasFixture, PolylineLeavesOutOnlyTheLastPixel) {
    c.Pen().Color = clRed;
    // The corner (8, 2) is painted because the second stretch starts there.
    c.Polyline({{2, 2}, {8, 2}, {8, 6}});
    Done();
    ExpectPixels({
        {2, 2, Red},
        {8, 2, Red},
        {8, 5, Red},
        {8, 6, White},
    });
}

// The rectangle is 4,000,000,000 pixels wide, more than a 32-bit int holds, so a width computed as
// right minus left in int would overflow.
TEST_F(CanvasFixture, HugeCoordinatesAreDrawnClipped) {
    c.Brush().Color = clRed;
    c.FillRect({-2000000000, 5, 2000000000, 6});
    c.Pen().Color = clRed;
    c.MoveTo(-2000000000, 10);
    c.LineTo(2000000000, 10);
    c.Polygon({{-1000000000, 20}, {1000000000, 20}, {1000000000, 25}, {-1000000000, 25}});
    Done();
    for (int x : {0, 20, 39}) {
        EXPECT_EQ(At(x, 5), Red);
        EXPECT_EQ(At(x, 10), Red);
        EXPECT_EQ(At(x, 22), Red);
    }
}
