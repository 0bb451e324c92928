// One real gesture in a real X server: a helper program shows a chart under Xvfb, xdotool
// drags a bar with the mouse, and the helper reports the edited segment. The screenshots of
// the drag (rubber band shown) and of the result are left in the test's working directory.
#include <QDir>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

#ifndef KWG_XDEMO_PATH
#error "KWG_XDEMO_PATH names the helper program"
#endif

namespace {

class XServer {
public:
    ~XServer() {
        // A terminated server removes its lock file; a killed one leaves it behind.
        for (QProcess* p : {&FHelper, &FServer}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
    }

    bool Start(QString& Why) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            Why = QStringLiteral("Xvfb is not installed");
            return false;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            Why = QStringLiteral("xdotool is not installed");
            return false;
        }
        // The server picks a free display itself and writes its number to standard output.
        FServer.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        if (FServer.waitForStarted(5000)) {
            for (int waited = 0; waited < 10000 && !FServer.canReadLine(); waited += 50)
                if (!FServer.waitForReadyRead(50) && FServer.state() == QProcess::NotRunning)
                    break;
            bool ok = false;
            const int n = QString::fromLatin1(FServer.readLine()).trimmed().toInt(&ok);
            if (ok) {
                FDisplay = QStringLiteral(":%1").arg(n);
                return true;
            }
        }
        Why = QStringLiteral("Xvfb did not start");
        return false;
    }

    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    int Run(const QString& Program, const QStringList& Args) {
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(Program, Args);
        if (!p.waitForFinished(10000))
            return -1;
        return p.exitCode();
    }

    int XDo(const QStringList& Args) { return Run(QStringLiteral("xdotool"), Args); }

    // The pointer's screen position.
    QPoint Pointer() {
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
        p.waitForFinished(10000);
        QPoint at(-1, -1);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("X=")))
                at.setX(line.mid(2).toInt());
            if (line.startsWith(QStringLiteral("Y=")))
                at.setY(line.mid(2).toInt());
        }
        return at;
    }

    bool Screenshot(const QString& File) {
        if (!QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            return Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), File}) == 0;
        return false;
    }

    // The next line the helper writes, or an empty string after the timeout.
    QString HelperLine(int TimeoutMs) {
        for (int waited = 0; waited < TimeoutMs; waited += 50) {
            if (FHelper.canReadLine())
                return QString::fromUtf8(FHelper.readLine()).trimmed();
            FHelper.waitForReadyRead(50);
        }
        return FHelper.canReadLine() ? QString::fromUtf8(FHelper.readLine()).trimmed() : QString();
    }

    bool StartHelper() {
        FHelper.setProcessEnvironment(Env());
        FHelper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FHelper.start(QStringLiteral(KWG_XDEMO_PATH), {});
        return FHelper.waitForStarted(5000);
    }

private:
    QString FDisplay;
    QProcess FServer;
    QProcess FHelper;
};

void Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

} // namespace

TEST(ChartInXServer, DraggingABarWithTheMouseMovesItsSegment) {
    XServer x;
    QString why;
    if (!x.Start(why))
        GTEST_SKIP() << why.toStdString() << "; the X server test is skipped";
    ASSERT_TRUE(x.StartHelper());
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
