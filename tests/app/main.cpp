// The window tests need a running application object; they run offscreen.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // What the window remembers between runs goes to a test location, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Settings too, and a folder of each run's own: tests run side by side, and none may see
    // what another (or the user) left there.
    const QTemporaryDir settings;
    if (!settings.isValid())
        return 1;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, settings.path() + (scope == QSettings::UserScope ? QStringLiteral("/user") : QStringLiteral("/system")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
