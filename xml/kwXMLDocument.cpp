#include "xml/kwXMLDocument.h"

#include "rtl/MappedFile.h"
#include "rtl/ReplaceFile.h"

TkwXMLDocument::TkwXMLDocument(TComponent* AOwner)
    : TComponent(AOwner), FEntitys(std::make_unique<TkwxmlEntitys>(this)),
      FParser(std::make_unique<TkwXMLParse>(FEntitys.get())), FXMLText(std::make_unique<TStringList>()) {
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
    return FXMLText.get();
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

TkwxmlEntitys* TkwXMLDocument::GetEntitys() { return FEntitys.get(); }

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

void TkwXMLDocument::AnalyseFile(const std::string& FileName) {
    const std::unique_ptr<kwg::TMappedFile> Map = kwg::TMappedFile::Open(FileName);
    // What a failed read leaves: nothing (this class's clearing, not a subclass's).
    auto Forget = [&] { TkwXMLDocument::Clear(); };
    if (!Map || !TStringList::InListForm(Map->Text())) {
        // A pipe, or a text whose line breaks the list makes CR LF first, as a load does.
        if (Map)
            FXMLText->SetText(Map->Text());
        else
            FXMLText->LoadFromFile(FileName);
        FTextDue = false;
        if (Map && Map->Cut()) {
            Forget();
            ChangedWhileRead(FileName);
        }
        Analyse();
        FXMLText->Clear();
        return;
    }
    FXMLText->Clear();
    FTextDue = false;
    DoBeforeAnalyse();
    try {
        FParser->Parse(Map->Text());
    } catch (...) {
        // What the zeros of a cut file made the parser say is not the error.
        if (!Map->Cut())
            throw;
    }
    if (Map->Cut()) {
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
