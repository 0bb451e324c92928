// Opens arbitrary bytes as a project file the way the workbench does (document analysis, then
// the adapter filling a model and a chart), and writes the result back. Any failure must be a
// clean exception; crashes, hangs and sanitizer reports are the findings.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

#include "adapter/GtProjectSession.h"

namespace {

void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietMessages);
    // Text needs a Qt application; it lives as long as the fuzzer.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TGtProjectSession Session;
    try {
        std::istringstream In(std::string(reinterpret_cast<const char*>(Data), Size));
        Session.Document()->LoadFromStream(In, true);
        Session.Adapter()->LoadFromXML();
    } catch (const std::exception&) {
    }
    // Whatever was read, even partly, must write back.
    try {
        Session.Adapter()->SaveToXML();
        std::ostringstream Out;
        Session.Document()->SaveToStream(Out);
    } catch (const std::exception&) {
    }
    return 0;
}
