// Opens arbitrary bytes as a project file the way the workbench does (document analysis, then
// the adapter filling a model and a chart), and writes the result back. Any failure must be a
// clean exception; crashes, hangs and sanitizer reports are the findings.
#include "fuzz/ProjectFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzproject::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TGtProjectSession Session;
    // Bytes the document refused never reached the objects: writing a new session back is
    // the same for every such input and tells nothing more.
    if (!fuzzproject::Load(Session, Data, Size))
        return 0;
    // Whatever was read, even partly, must write back.
    try {
        Session.Adapter()->SaveToXML();
        fuzzproject::TDiscardBuf Discard;
        std::ostream Out(&Discard);
        Session.Document()->SaveToStream(Out);
    } catch (const std::exception&) {
    }
    return 0;
}
