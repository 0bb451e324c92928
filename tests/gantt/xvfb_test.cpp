// One real gesture in a real X server: a helper program shows a chart under Xvfb, xdotool
// drags a bar with the mouse, and the helper reports the edited segment. The screenshots of
// the drag (rubber band shown) and of the result are left in the test's working directory.
#include <QDir>

#include <gtest/gtest.h>

#include <string>

#include "tests/common/XServer.h"

#ifndef KWG_XDEMO_PATH
#error "KWG_XDEMO_PATH names the helper program"
#endif

TEST(ChartInXServer, DraggingABarWithTheMouseMovesItsSegment) {
    XServer x;
    QString why;
    if (!x.Start(why))
        GTEST_SKIP() << why.toStdString() << "; the X server test is skipped";
    ASSERT_TRUE(x.StartHelper(QStringLiteral(KWG_XDEMO_PATH)));
    // "READY gx gy": the screen point on the bar to press.
    const QStringList ready = x.HelperLine(15000).split(QLatin1Char(' '));
    ASSERT_EQ(ready.size(), 3) << "helper did not report its window";
    ASSERT_EQ(ready[0], QStringLiteral("READY"));
    const int gx = ready[1].toInt();
    const int gy = ready[2].toInt();

    const QString shots = QDir::currentPath();
    ASSERT_EQ(x.XDo({QStringLiteral("mousemove"), QString::number(gx), QString::number(gy)}), 0);
    Pause(200);
    ASSERT_EQ(x.XDo({QStringLiteral("mousedown"), QStringLiteral("1")}), 0);
    Pause(200);
    for (int dx : {10, 25, 40, 56}) {
        x.XDo({QStringLiteral("mousemove"), QString::number(gx + dx), QString::number(gy)});
        Pause(120);
    }
    Pause(300);
    x.Screenshot(shots + QStringLiteral("/xvfb_drag.png"));
    ASSERT_EQ(x.XDo({QStringLiteral("mouseup"), QStringLiteral("1")}), 0);

    // "MOVED start finish hours" once the model took the edit.
    const QString moved = x.HelperLine(10000);
    Pause(300);
    x.Screenshot(shots + QStringLiteral("/xvfb_after.png"));
    EXPECT_EQ(moved.toStdString(), "MOVED 2024-01-10 10:00:00 2024-01-11 10:00:00 8");

    // A second drag pushed far outside: the pointer stays inside the chart, and Escape ends
    // the gesture without an edit. The moved bar now lies 56 pixels further right.
    x.XDo({QStringLiteral("mousemove"), QString::number(gx + 56), QString::number(gy)});
    Pause(150);
    x.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    Pause(150);
    x.XDo({QStringLiteral("mousemove"), QString::number(gx + 60), QString::number(gy)});
    Pause(150);
    x.XDo({QStringLiteral("mousemove"), QStringLiteral("790"), QStringLiteral("590")});
    Pause(300);
    const QPoint held = x.Pointer();
    x.Screenshot(shots + QStringLiteral("/xvfb_held.png"));
    x.XDo({QStringLiteral("key"), QStringLiteral("Escape")});
    Pause(150);
    x.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The chart window lies at (40, 40), 640 x 320, with 45 header rows and scroll bars.
    EXPECT_GE(held.x(), 40);
    EXPECT_LT(held.x(), 40 + 640);
    EXPECT_GE(held.y(), 40 + 45);
    EXPECT_LT(held.y(), 40 + 320);
    EXPECT_EQ(x.HelperLine(1500), QString()) << "the cancelled drag changes nothing";
}
