#pragma once
// The document text as a list of lines, held as one buffer in which every line is followed by
// CR LF: that buffer is at once the text the parser reads and the bytes a save writes.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Classes.h"

class TStringList : public TPersistent {
public:
    TStringList() = default;

    int Count() const;
    bool Empty() const { return FText->empty(); }
    std::string Strings(int Index) const;
    void Add(std::string_view S);
    void Clear();
    // Every line followed by CR LF.
    const std::string& Text() const { return *FText; }
    // The text itself, for a reader that keeps views into it: the list never changes a text
    // it has handed out, it starts a new one.
    std::shared_ptr<const std::string> SharedText() const { return FText; }
    // Splits S at CR, LF and CR LF; a final line break adds no empty last line.
    void SetText(std::string_view S);
    // Takes S as the whole text; S must already be in the list's form (every line followed by
    // CR LF, no other CR or LF).
    void AdoptText(std::string&& S);
    // True when S already has the list's form, as AdoptText needs it.
    static bool InListForm(std::string_view S);

    // Loading replaces the lines only once the whole file or stream has been read.
    void LoadFromFile(const std::string& FileName);
    void LoadFromStream(std::istream& Stream);
    // Writes a temporary file beside FileName and renames it over FileName, so that a failed
    // save leaves the previous file as it was.
    void SaveToFile(const std::string& FileName) const;
    void SaveToStream(std::ostream& Stream) const;

    // Copies the lines of another string list.
    void Assign(TPersistent* Source) override;

private:
    void BuildIndex() const;

    // The list's own text unless handed out; a change makes it the list's own again first.
    std::string& Own();

    std::shared_ptr<std::string> FText = std::make_shared<std::string>();
    mutable std::vector<std::size_t> FStarts; // start of each line in FText, built on demand
    mutable bool FIndexed = true;
};
