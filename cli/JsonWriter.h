#pragma once
// A small streaming JSON writer for the command line's output. Strings are 8-bit texts that
// the workbench shows as UTF-8; bytes that do not form valid UTF-8 come out as U+FFFD, so the
// output is always valid JSON.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwg::cli {

void AppendJsonString(std::string& Out, std::string_view Text);

class TJsonWriter {
public:
    explicit TJsonWriter(std::string& Out) : FOut(Out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // Names the next value inside an object.
    void Key(std::string_view Name);

    void String(std::string_view Value);
    void Int(std::int64_t Value);
    void Bool(bool Value);
    // A moment in the form DateTimeToISO gives.
    void DateTime(double Value);
    // Goes on with an array whose opening bracket (and, when HasItems, elements) another text
    // holds: a long array is written in pieces.
    void ContinueArray(bool HasItems) { FHasItems.push_back(HasItems); }

    // Shorthands for Key + value.
    void Field(std::string_view Name, std::string_view Value) { Key(Name), String(Value); }
    void Field(std::string_view Name, const char* Value) { Key(Name), String(Value); }
    void Field(std::string_view Name, const std::string& Value) { Key(Name), String(Value); }
    void Field(std::string_view Name, std::int64_t Value) { Key(Name), Int(Value); }
    void Field(std::string_view Name, int Value) { Key(Name), Int(Value); }
    void Field(std::string_view Name, bool Value) { Key(Name), Bool(Value); }

private:
    void BeforeValue();
    void Open(char Bracket);
    void Close(char Bracket);

    std::string& FOut;
    // One entry per open container: whether it already holds an element.
    std::vector<bool> FHasItems;
    bool FAfterKey = false;
};

} // namespace kwg::cli
