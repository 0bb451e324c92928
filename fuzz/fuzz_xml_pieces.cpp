// Reads arbitrary bytes once in one pass and once in small pieces on several threads (as a large
// file is read): the tree, the text-end flags and the error must be the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xml/kwXMLDoc.h"

namespace {

void AddEntities(TkwxmlEntitys& E) {
    E.Add("&lt;", "<");
    E.Add("&gt;", ">");
    E.Add("&quot;", "\"");
    E.Add("&apos;", "'");
    E.Add("&amp;", "&");
}

// The tree as written, the text-end flags and the error of one parse.
std::string Outcome(TkwXMLParse& Parser, std::string_view Text) {
    std::string Error;
    try {
        Parser.Parse(Text);
    } catch (const Exception& E) {
        Error = E.what();
    }
    std::string Written;
    Parser.WriteDocument(Written);
    return Written + '|' + char('0' + Parser.EndedInsideElement()) + char('0' + Parser.StoppedAtNul()) + '|' + Error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    TkwxmlEntitys entitys;
    AddEntities(entitys);
    TkwXMLParse one(&entitys);
    one.SetIndent(2);
    const std::string One = Outcome(one, Input);

    // Piece sizes that vary with the input, so that pieces start in every kind of place.
    static const std::size_t PieceSizes[] = {16, 37, 64, 101, 256};
    TkwXMLParse pieces(&entitys);
    pieces.SetIndent(2);
    pieces.SetPieceSize(PieceSizes[Size % 5]);
    if (Outcome(pieces, Input) != One)
        std::abort();
    return 0;
}
