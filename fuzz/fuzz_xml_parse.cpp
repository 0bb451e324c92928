// Parses arbitrary bytes, writes the tree back and parses that text again: every input ends
// in a tree or in one of the engine's exceptions, never in a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/kwXMLDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TkwxmlEntitys entitys;
    entitys.Add("&lt;", "<");
    entitys.Add("&gt;", ">");
    entitys.Add("&quot;", "\"");
    entitys.Add("&apos;", "'");
    entitys.Add("&amp;", "&");
    TkwXMLParse parser(&entitys);
    parser.SetIndent(2);
    try {
        parser.Parse(std::string_view(reinterpret_cast<const char*>(Data), Size));
    } catch (const Exception&) {
    }
    std::string text;
    parser.WriteDocument(text);
    TkwXMLParse again(&entitys);
    try {
        again.Parse(text);
    } catch (const Exception&) {
    }
    return 0;
}
