#include "xml/kwXMLDocument.h"

#include "rtl/MappedFile.h"
#include "rtl/ReplaceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TkwXMLDocument::TkwXMLDocument(TComponent* AOwner)
    : TComponent(AOwner) {
    FEntitys.emplace(this);
    FParser.emplace(&*FEntitys);
    FXMLText.emplace();
    SetXMLVersion("1.0");
    AddDefaultEntitys();
}

TkwXMLDocument::~TkwXMLDocument() {
    BeginDestroy();
    FParser.reset();
    FXMLText.reset();
    FEntitys.reset();
}

void TkwXMLDocument::SetEntitys(TkwxmlEntitys* Value) { FEntitys->Assign(Value); }

TStringList* TkwXMLDocument::XMLText() const {
    if (FTextDue)
        const_cast<TkwXMLDocument*>(this)->UpdateXMLText();
    return &*FXMLText;
}

void TkwXMLDocument::SetXMLText(TStringList* Value) {
    FXMLText->Assign(Value);
    FTextDue = false;
}

void TkwXMLDocument::DoAfterAnalyse() {
    if (FAfterAnalyse)
        FAfterAnalyse(this);
}

void TkwXMLDocument::DoBeforeAnalyse() {
    if (FBeforeAnalyse)
        FBeforeAnalyse(this);
}

TkwxmlEntitys* TkwXMLDocument::GetEntitys() { return &*FEntitys; }

void TkwXMLDocument::AddDefaultEntitys() {
    FEntitys->Add("&lt;", "<");
    FEntitys->Add("&gt;", ">");
    FEntitys->Add("&quot;", "\"");
    FEntitys->Add("&apos;", "'");
    FEntitys->Add("&amp;", "&");
}

void TkwXMLDocument::Analyse() {
    DoBeforeAnalyse();
    // The tree keeps views into the text instead of copies of its values.
    FParser->Parse(XMLText()->SharedText());
    DoAfterAnalyse();
}

void TkwXMLDocument::UpdateXMLText() {
    // The writer's text split into lines, produced directly in the lines' CR LF form: a large
    // document is not copied a second time.
    std::string s;
    FParser->WriteDocumentLines(s);
    FXMLText->AdoptText(std::move(s));
    FTextDue = false;
}

void TkwXMLDocument::Clear() {
    RootNode()->ClearChildren();
    FParser->ClearTextEnd();
    FXMLText->Clear();
    FTextDue = false;
}

void TkwXMLDocument::LoadFromFile(const std::string& FileName, bool DoAnalyse) {
    // A failed load keeps the text (one still due stays due).
    FXMLText->LoadFromFile(FileName);
    FTextDue = false;
    if (DoAnalyse)
        Analyse();
}

namespace {
[[noreturn]] void ChangedWhileRead(const std::string& FileName) {
    throw EReadError("Cannot read file \"" + FileName + "\". It was changed while it was read.");
}
} // namespace

namespace {
// Files up to this size are read rather than mapped: a mapping and its removal cost more than
// copying a few pages.
constexpr off_t kSmallFile = 64 << 10;

// The whole of a small regular file into Out; false for anything else (a pipe is not opened,
// as the mapping does not open it) and on any failure, which the mapping or the ordinary read
// then meets and reports. Cut is set when the file ended before the size it had when opened,
// as a mapping notes it.
bool ReadSmallFile(const std::string& FileName, std::string& Out, bool& Cut) {
    Cut = false;
    struct stat St {};
    if (::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode) || St.st_size <= 0 || St.st_size > kSmallFile)
        return false;
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        return false;
    bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_size > 0 && St.st_size <= kSmallFile;
    if (Ok) {
        // One byte more than the size: a file that grew meanwhile is not cut short here.
        Out.resize(static_cast<std::size_t>(St.st_size) + 1);
        std::size_t Done = 0;
        for (;;) {
            if (Done == Out.size())
                Out.resize(Out.size() * 2);
            const ssize_t Got = ::read(Fd, Out.data() + Done, Out.size() - Done);
            if (Got > 0)
                Done += static_cast<std::size_t>(Got);
            else if (Got == 0)
                break;
            else if (errno != EINTR) {
                Ok = false;
                break;
            }
        }
        Out.resize(Done);
        Cut = Ok && Done < static_cast<std::size_t>(St.st_size);
        Ok = Ok && Done > 0;
    }
    ::close(Fd);
    if (!Ok)
        Out.clear();
    return Ok;
}
} // namespace

void TkwXMLDocument::AnalyseFile(const std::string& FileName) {
    // A small file's bytes are read, a larger one's mapped; either way values are copied out
    // of the text, which is not kept.
    std::string Small;
    bool SmallCut = false;
    std::unique_ptr<kwg::TMappedFile> Map;
    if (!ReadSmallFile(FileName, Small, SmallCut) && !SmallCut)
        Map = kwg::TMappedFile::Open(FileName);
    if (SmallCut) {
        TkwXMLDocument::Clear();
        ChangedWhileRead(FileName);
    }
    if (!Map && Small.empty()) {
        // A pipe, or what could be neither read nor mapped: the ordinary load meets it.
        FXMLText->LoadFromFile(FileName);
        FTextDue = false;
        AnalyseListText();
        return;
    }
    AnalyseBytes(Map ? Map->Text() : std::string_view(Small), Map.get(), FileName);
}

void TkwXMLDocument::AnalyseListText() {
    // The text goes whether the analysis succeeds or not: the file's text is not kept.
    try {
        Analyse();
    } catch (...) {
        FXMLText->Clear();
        throw;
    }
    FXMLText->Clear();
}

void TkwXMLDocument::AnalyseText(std::string_view Text) { AnalyseBytes(Text, nullptr, {}); }

void TkwXMLDocument::AnalyseBytes(std::string_view Text, const kwg::TMappedFile* Map, const std::string& FileName) {
    // What a failed read leaves: nothing (this class's clearing, not a subclass's).
    auto Forget = [&] { TkwXMLDocument::Clear(); };
    auto Cut = [&] { return Map && Map->Cut(); };
    if (Text.empty() || !TStringList::InListForm(Text)) {
        // A text whose line breaks the list makes CR LF first, as a load does.
        FXMLText->SetText(Text);
        FTextDue = false;
        if (Cut()) {
            Forget();
            ChangedWhileRead(FileName);
        }
        AnalyseListText();
        return;
    }
    FXMLText->Clear();
    FTextDue = false;
    DoBeforeAnalyse();
    try {
        FParser->Parse(Text);
    } catch (...) {
        // What the zeros of a cut file made the parser say is not the error.
        if (!Cut())
            throw;
    }
    if (Cut()) {
        Forget();
        ChangedWhileRead(FileName);
    }
    DoAfterAnalyse();
}

void TkwXMLDocument::LoadFromStream(std::istream& Stream, bool DoAnalyse) {
    FXMLText->LoadFromStream(Stream);
    FTextDue = false;
    if (DoAnalyse)
        Analyse();
}

// A save brings the text up to date with the tree whether the writing succeeds or not.
void TkwXMLDocument::SaveToFile(const std::string& FileName) { SaveToFile(FileName, {}); }

void TkwXMLDocument::SaveToFile(const std::string& FileName, const std::function<void()>& BeforeRename) {
    TextDue();
    kwg::ReplaceFile(FileName, [&](kwg::TFileWriter& Out) { FParser->WriteDocumentLines(Out); }, BeforeRename);
}

void TkwXMLDocument::SaveToStream(std::ostream& Stream) {
    TextDue();
    FParser->WriteDocumentLines(Stream);
    Stream.flush();
    if (!Stream)
        throw EWriteError("Stream write error");
}

void TkwXMLDocument::TextDue() {
    // The text of a load may still be viewed by the tree; the tree keeps it alive itself.
    FXMLText->Clear();
    FTextDue = true;
}
