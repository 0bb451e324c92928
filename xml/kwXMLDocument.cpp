#include "xml/kwXMLDocument.h"

#include "rtl/MappedFile.h"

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

void TkwXMLDocument::SetXMLText(TStringList* Value) { FXMLText->Assign(Value); }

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
    FParser->Parse(FXMLText->SharedText());
    DoAfterAnalyse();
}

void TkwXMLDocument::UpdateXMLText() {
    // The writer's text split into lines, produced directly in the lines' CR LF form: a large
    // document is not copied a second time.
    std::string s;
    FParser->WriteDocumentLines(s);
    FXMLText->AdoptText(std::move(s));
}

void TkwXMLDocument::Clear() {
    RootNode()->ClearChildren();
    FParser->ClearTextEnd();
    FXMLText->Clear();
}

void TkwXMLDocument::LoadFromFile(const std::string& FileName, bool DoAnalyse) {
    FXMLText->LoadFromFile(FileName);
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
    auto Forget = [&] {
        FXMLText->Clear();
        RootNode()->ClearChildren();
        FParser->ClearTextEnd();
    };
    if (!Map || !TStringList::InListForm(Map->Text())) {
        // A pipe, or a text whose line breaks the list makes CR LF first, as a load does.
        if (Map)
            FXMLText->SetText(Map->Text());
        else
            FXMLText->LoadFromFile(FileName);
        if (Map && Map->Cut()) {
            Forget();
            ChangedWhileRead(FileName);
        }
        Analyse();
        FXMLText->Clear();
        return;
    }
    FXMLText->Clear();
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
    if (DoAnalyse)
        Analyse();
}

void TkwXMLDocument::SaveToFile(const std::string& FileName) {
    UpdateXMLText();
    FXMLText->SaveToFile(FileName);
}

void TkwXMLDocument::SaveToStream(std::ostream& Stream) {
    UpdateXMLText();
    FXMLText->SaveToStream(Stream);
}
