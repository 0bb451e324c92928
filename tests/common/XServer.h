/*
 * Runs an Xvfb process, learns its display number and starts other programs with an environment
 * that points them to that display. Start has to succeed first, because Env reads the display name
 * that Start stores. The helper program stays alive between calls and its output is read line by
 * line, while xdotool and import run once per call and are waited for.
 */
#pragma once
// A private X server (Xvfb, on a display it picks itself) for tests that drive a helper
// program with real input through xdotool and take screenshots with import.
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

class XServer {
public:
    // The helper comes first in the list, so it stops while its display still exists.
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

    // Why is written only on failure. Both programs are looked up before the server is launched,
    // so a missing tool leaves no process behind.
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
            // Waits about 10 seconds in steps of 50 ms. waitForReadyRead also returns false on a
            // plain timeout, so the loop ends early only if the server has exited too. Waiting for
            // a whole line keeps a half-written number from being parsed.
            for (int waited = 0; waited < 10000 && !FServer.canReadLine(); waited += 50)
                if (!FServer.waitForReadyRead(50) && FServer.state() == QProcess::NotRunning)
                    break;
            // With no line to read the text is empty, toInt clears ok and the failure message
            // below is used.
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

    // Without these changes a Qt helper on a Wayland desktop could open its window there instead
    // of on the private server.
    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // Gives the exit code, or -1 if the program did not start or finish within 10 seconds.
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
        // Stays (-1, -1) if xdotool prints nothing; a line "X=412" sets x to 412.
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
        // Catches a line that arrived during the last wait.
        return FHelper.canReadLine() ? QString::fromUtf8(FHelper.readLine()).trimmed() : QString();
    }

    // Standard error goes to the test's own output, so HelperLine sees standard output alone.
    bool StartHelper(const QString& Program) {
        FHelper.setProcessEnvironment(Env());
        FHelper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FHelper.start(Program, {});
        return FHelper.waitForStarted(5000);
    }

private:
    QString FDisplay;
    QProcess FServer;
    QProcess FHelper;
};

inline void Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }
