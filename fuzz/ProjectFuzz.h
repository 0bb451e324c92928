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

// The session's Open on the input's bytes: the document analyses them as it analyses a file's
// bytes, then the adapter fills the calendar, the model and the chart. A failure must be a
// clean exception, which is dropped: whatever was read is used further. False when the
// document refused the bytes: the adapter never ran, so the objects are as a new session's.
inline bool Load(TGtProjectSession& Session, const std::uint8_t* Data, std::size_t Size) {
    try {
        Session.Document()->AnalyseText(std::string_view(reinterpret_cast<const char*>(Data), Size));
    } catch (const std::exception&) {
        return false;
    }
    try {
        Session.Adapter()->LoadFromXML();
    } catch (const std::exception&) {
    }
    return true;
}

// A stream that takes whatever is written and keeps nothing: the writing is what is checked.
class TDiscardBuf : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize Count) override { return Count; }
    int_type overflow(int_type C) override { return traits_type::not_eof(C); }
};

} // namespace fuzzproject
