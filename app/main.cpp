// The workbench program: the main window on an optional project file named by the first
// argument.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/uMain.h"

namespace {

// Any error that escapes a handler is shown in the standard error box; the program goes on.
class TkwApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* Receiver, QEvent* Event) override {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (const std::exception& E) {
            QMessageBox::critical(activeWindow(), applicationName(), QString::fromUtf8(E.what()));
        }
        return false;
    }
};

// KWG_FIRST_PAINT_TIME=1 (a measurement aid): print the seconds from the program's start to
// the chart's first paint and quit.
class TFirstPaintProbe : public QObject {
public:
    explicit TFirstPaintProbe(std::chrono::steady_clock::time_point Start) : FStart(Start) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint && !FSeen) {
            FSeen = true;
            // Queued, so that the paint itself has finished when the time is taken.
            QTimer::singleShot(0, this, [this] {
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
                std::printf("first paint after %.3f s\n", s);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::chrono::steady_clock::time_point FStart;
    bool FSeen = false;
};

} // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    TkwApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kwGanttTesting"));

    std::vector<std::string> arguments;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        arguments.push_back(a.toStdString());

    TfmMain window;
    TFirstPaintProbe probe(start);
    const char* measure = std::getenv("KWG_FIRST_PAINT_TIME");
    if (measure && *measure && std::string(measure) != "0")
        window.kwGantt1()->installEventFilter(&probe);
    window.FormCreate(arguments);
    window.show();
    return app.exec();
}
