// Typing into a cell in a real X server: a helper shows a task table under Xvfb, xdotool
// clicks the second row's name, types over it, and the helper reports the names. The
// screenshot of the open editor is left in the test's working directory.
#include <QDir>

#include <gtest/gtest.h>

#include "tests/common/XServer.h"

#ifndef KWG_TABLE_XDEMO_PATH
#error "KWG_TABLE_XDEMO_PATH names the helper program"
#endif

TEST(TableInXServer, TypingIntoANameCellRenamesTheTask) {
    XServer x;
    QString why;
    if (!x.Start(why))
        GTEST_SKIP() << why.toStdString() << "; the X server test is skipped";
    ASSERT_TRUE(x.StartHelper(QStringLiteral(KWG_TABLE_XDEMO_PATH)));
    const QStringList ready = x.HelperLine(15000).split(QLatin1Char(' '));
    ASSERT_EQ(ready.size(), 3) << "helper did not report its window";
    ASSERT_EQ(ready[0], QStringLiteral("READY"));

    ASSERT_EQ(x.XDo({QStringLiteral("mousemove"), ready[1], ready[2]}), 0);
    Pause(150);
    ASSERT_EQ(x.XDo({QStringLiteral("click"), QStringLiteral("1")}), 0);
    Pause(200);
    // The first key opens the cell with it; the rest goes into the cell.
    ASSERT_EQ(x.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Pour concrete")}), 0);
    Pause(300);
    x.Screenshot(QDir::currentPath() + QStringLiteral("/xvfb_table_typing.png"));
    ASSERT_EQ(x.XDo({QStringLiteral("key"), QStringLiteral("Return")}), 0);
    EXPECT_EQ(x.HelperLine(10000).toStdString(), "NAMES Dig|Pour concrete|Cure");

    // Escape leaves a cell as it was.
    x.XDo({QStringLiteral("key"), QStringLiteral("F2")});
    Pause(150);
    x.XDo({QStringLiteral("type"), QStringLiteral("zzz")});
    x.XDo({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_EQ(x.HelperLine(1000), QString()) << "a cancelled edit changes nothing";
}
