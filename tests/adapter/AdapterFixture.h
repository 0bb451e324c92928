#pragma once
// Shared helpers of the adapter tests: a session with the workbench's calendar, documents
// written and read through streams, a text snapshot of everything a project file carries,
// and a builder for small hand-written project documents.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "adapter/GtProjectSession.h"
#include "rtl/SysUtils.h"

namespace adaptertest {

inline TDateTime At(int Y, int M, int D, int H = 0, int N = 0) { return kwg::EncodeDateTime(Y, M, D, H, N, 0, 0); }

// The adapter's SaveToXML followed by the document's writer, as bytes.
inline std::string SaveText(TGtProjectSession& S) {
    S.Adapter()->SaveToXML();
    std::ostringstream Out;
    S.Document()->SaveToStream(Out);
    return Out.str();
}

// The document's reader with analysis, then the adapter's LoadFromXML.
inline void LoadText(TGtProjectSession& S, const std::string& Text) {
    std::istringstream In(Text);
    S.Document()->LoadFromStream(In, true);
    S.Adapter()->LoadFromXML();
}

// Everything a project file reproduces, one line per item, tasks in pre-order.
std::string Snapshot(TGtProjectSession& S);

// A complete project document around the given Tasks, Relationships and View contents (the
// view is left out when View is "-").
std::string ProjectDoc(const std::string& Tasks, const std::string& Relationships = "",
                       const std::string& View = "-");

// A Task element with the given ID, name, parent and first segment start/hours.
std::string TaskXml(int ID, const std::string& Name, int Parent, const std::string& Start, int Hours);

// A Calendar element: mornings 08:00-12:00 from Monday to Wednesday, the rest of the week
// off, Tuesday 2 March 2027 a holiday.
std::string MorningsCalendarXml();

// A View element with every setting; Override replaces the text of one named element.
std::string ViewXml(const std::string& Element = "", const std::string& Value = "");

} // namespace adaptertest
