// The workbench program: the main window on an optional project file named by the first
// argument.
#include <QApplication>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "app/kwRecovery.h"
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

} // namespace

int main(int argc, char** argv) {
    TkwApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kwGanttTesting"));

    std::vector<std::string> arguments;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        arguments.push_back(a.toStdString());

    TfmMain window;
    // Unsaved work is written every two minutes unless the settings say otherwise.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kwGantt"),
                             QStringLiteral("kwGanttTesting"));
    const int seconds = settings.value(QStringLiteral("Autosave/IntervalSeconds"), 120).toInt();
    window.EnableAutosave(TkwRecoveryStore::DefaultFolder(), std::max(seconds, 1) * 1000);
    window.FormCreate(arguments);
    window.show();
    return app.exec();
}
