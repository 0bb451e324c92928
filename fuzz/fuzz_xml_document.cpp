// Loads arbitrary bytes into a document with analysis, queries it the way the project adapter
// does, saves it, and loads the saved text again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "xml/kwXMLDoc.h"

namespace {

void Walk(TkwxmlNode* Node) {
    // Reads every value through the typed readers, as opening a project does.
    for (TkwxmlNode* c = Node->FirstChild(); c; c = Node->NextChild(c)) {
        try {
            (void)c->AsInteger();
        } catch (const Exception&) {
        }
        try {
            (void)c->AsDateTime();
        } catch (const Exception&) {
        }
        std::string v;
        if (c->HasAttributes())
            c->Attributes()->GetAttrValue("ID", v);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TkwXMLDocument doc;
    std::istringstream in(std::string(reinterpret_cast<const char*>(Data), Size));
    try {
        doc.LoadFromStream(in, true);
    } catch (const Exception&) {
    }
    for (const char* path : {"Project", "Project\\Tasks", "Project\\Relationships", "Project\\View"})
        if (TkwxmlNode* n = doc.FindNode(path, false))
            Walk(n);
    std::ostringstream out;
    doc.SaveToStream(out);
    TkwXMLDocument again;
    std::istringstream back(out.str());
    try {
        again.LoadFromStream(back, true);
    } catch (const Exception&) {
    }
    return 0;
}
