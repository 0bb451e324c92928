#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "gantt/GtCanvas.h"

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
    QRgb At(int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
    void Done() { p.end(); }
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
    EXPECT_EQ(At(5, 5), Red);
    EXPECT_EQ(At(9, 5), Red);
    EXPECT_EQ(At(10, 5), White);
    EXPECT_EQ(At(4, 5), White);
    EXPECT_EQ(At(20, 2), Red);
    EXPECT_EQ(At(20, 7), Red);
    EXPECT_EQ(At(20, 8), White);
}

TEST_F(CanvasFixture, RectanglesAreHalfOpen) {
    c.Brush().Color = clRed;
    c.FillRect({2, 3, 6, 7});
    c.Brush().Style = bsClear;
    c.Pen().Color = clRed;
    c.Rectangle({10, 10, 20, 15});
    Done();
    EXPECT_EQ(At(2, 3), Red);
    EXPECT_EQ(At(5, 6), Red);
    EXPECT_EQ(At(6, 6), White);
    EXPECT_EQ(At(5, 7), White);
    EXPECT_EQ(At(10, 10), Red);
    EXPECT_EQ(At(19, 14), Red);
    EXPECT_EQ(At(20, 14), White);
    EXPECT_EQ(At(19, 15), White);
    EXPECT_EQ(At(15, 12), White);
}

TEST_F(CanvasFixture, PolylineLeavesOutOnlyTheLastPixel) {
    c.Pen().Color = clRed;
    c.Polyline({{2, 2}, {8, 2}, {8, 6}});
    Done();
    EXPECT_EQ(At(2, 2), Red);
    EXPECT_EQ(At(8, 2), Red);
    EXPECT_EQ(At(8, 5), Red);
    EXPECT_EQ(At(8, 6), White);
}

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
