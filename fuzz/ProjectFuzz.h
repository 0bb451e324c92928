#pragma once
// What the project fuzz targets share: a quiet offscreen Qt application for the chart's text,
// and opening arbitrary bytes as the workbench opens a file.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

#include "adapter/GtProjectSession.h"

namespace fuzzproject {

inline void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// For LLVMFuzzerInitialize: the application lives as long as the fuzzer.
inline void StartQt(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietMessages);
    new QGuiApplication(*argc, *argv);
}

// Document analysis, then the adapter filling the model and the chart. A failure must be a
// clean exception, which is dropped: whatever was read is used further.
inline void Load(TGtProjectSession& Session, const std::uint8_t* Data, std::size_t Size) {
    try {
        std::istringstream In(std::string(reinterpret_cast<const char*>(Data), Size));
        Session.Document()->LoadFromStream(In, true);
        Session.Adapter()->LoadFromXML();
    } catch (const std::exception&) {
    }
}

} // namespace fuzzproject
