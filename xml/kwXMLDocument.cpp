#include "xml/kwXMLDocument.h"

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
