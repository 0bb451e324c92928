#pragma once
// What the project fuzz targets share: a quiet offscreen Qt application for the chart's text,
// and opening arbitrary bytes as the workbench opens a file.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <streambuf>
#include <string_view>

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
        // The bytes become the document's text as a file's do once read (line breaks made
        // CR LF), without a round through a stream.
        Session.Document()->XMLText()->SetText(std::string_view(reinterpret_cast<const char*>(Data), Size));
        Session.Document()->Analyse();
        Session.Adapter()->LoadFromXML();
    } catch (const std::exception&) {
    }
}

// A stream that takes whatever is written and keeps nothing: the writing is what is checked.
class TDiscardBuf : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize Count) override { return Count; }
    int_type overflow(int_type C) override { return traits_type::not_eof(C); }
};

} // namespace fuzzproject
