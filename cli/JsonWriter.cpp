/*
 * Appends JSON text piece by piece to a string the caller owns. Each value or key first passes
 * through BeforeValue, which decides on the comma from a stack with one flag per open container
 * and from whether a key was just written. Keys and strings share one escaping routine that also
 * replaces malformed bytes. The caller keeps opens and closes paired and follows each key with its
 * value.
 */
#include "cli/JsonWriter.h"

#include <charconv>

#include "rtl/SysUtils.h"

namespace kwg::cli {

namespace {

// Length of the well-formed UTF-8 sequence at the start of S, or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view S) {
    auto B = [&](std::size_t i) { return static_cast<unsigned char>(S[i]); };
    unsigned char C = B(0);
    // The bounds test comes first, so a sequence cut off by the end of the text fails here instead
    // of reading past it.
    auto Cont = [&](std::size_t i) { return i < S.size() && (B(i) & 0xC0) == 0x80; };
    if (C < 0x80)
        return 1;
    // C0 and C1 are left out as lead bytes because they could only encode values below 0x80, which
    // is overlong. C3 A9 passes and gives 2.
    if (C >= 0xC2 && C <= 0xDF)
        return Cont(1) ? 2 : 0;
    if (C >= 0xE0 && C <= 0xEF) {
        if (!Cont(1) || !Cont(2))
            return 0;
        if (C == 0xE0 && B(1) < 0xA0)
            return 0; // overlong
        if (C == 0xED && B(1) >= 0xA0)
            return 0; // surrogate
        return 3;
    }
    if (C >= 0xF0 && C <= 0xF4) {
        if (!Cont(1) || !Cont(2) || !Cont(3))
            return 0;
        if (C == 0xF0 && B(1) < 0x90)
            return 0; // overlong
        if (C == 0xF4 && B(1) >= 0x90)
            return 0; // beyond U+10FFFF
        return 4;
    }
    // Reached by a stray continuation byte (80 to BF) and by the leads C0, C1 and F5 to FF.
    return 0;
}

bool IsPlain(unsigned char C) { return C >= 0x20 && C < 0x80 && C != '"' && C != '\\'; }

} // namespace

void AppendJsonString(std::string& Out, std::string_view Text) {
    static const char Hex[] = "0123456789abcdef";
    Out += '"';
    std::size_t i = 0;
    while (i < Text.size()) {
        // Plain printable ASCII, most of any text, goes over in one piece.
        std::size_t Run = i;
        while (Run < Text.size() && IsPlain(static_cast<unsigned char>(Text[Run])))
            ++Run;
        if (Run > i) {
            Out.append(Text.data() + i, Run - i);
            i = Run;
            continue;
        }
        unsigned char C = static_cast<unsigned char>(Text[i]);
        if (C >= 0x80) {
            std::size_t N = Utf8SequenceLength(Text.substr(i));
            if (N == 0) {
                // Just one byte is dropped, so reading resumes at the very next one: E4 41 becomes
                // U+FFFD followed by A, and the A is not lost.
                Out += "\xEF\xBF\xBD";
                ++i;
            } else {
                Out.append(Text.data() + i, N);
                i += N;
            }
            continue;
        }
        switch (C) {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\b': Out += "\\b"; break;
        case '\f': Out += "\\f"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
            if (C < 0x20) {
                Out += "\\u00";
                Out += Hex[C >> 4];
                Out += Hex[C & 0xF];
            } else {
                Out += static_cast<char>(C);
            }
        }
        ++i;
    }
    Out += '"';
}

void TJsonWriter::BeforeValue() {
    // A value right after its key belongs to the same member, and Key has already placed any
    // comma. In {"a":1,"b":2} the comma comes from the second Key call.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (!FHasItems.empty()) {
        if (FHasItems.back())
            FOut += ',';
        FHasItems.back() = true;
    }
}

void TJsonWriter::Open(char Bracket) {
    BeforeValue();
    FOut += Bracket;
    FHasItems.push_back(false);
}

void TJsonWriter::Close(char Bracket) {
    // Drops this container's own flag; the parent was marked as non-empty when Open called
    // BeforeValue. The stack must not be empty here.
    FHasItems.pop_back();
    FOut += Bracket;
}

void TJsonWriter::Key(std::string_view Name) {
    BeforeValue();
    AppendJsonString(FOut, Name);
    FOut += ':';
    FAfterKey = true;
}

void TJsonWriter::String(std::string_view Value) {
    BeforeValue();
    AppendJsonString(FOut, Value);
}

void TJsonWriter::Int(std::int64_t Value) {
    BeforeValue();
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room. It writes no terminating zero, hence the append by length.
    char Buf[24];
    auto R = std::to_chars(Buf, Buf + sizeof Buf, Value);
    FOut.append(Buf, R.ptr);
}

void TJsonWriter::DateTime(double Value) {
    BeforeValue();
    // Digits and separators only: nothing to escape.
    FOut += '"';
    kwg::AppendDateTimeISO(FOut, Value);
    FOut += '"';
}

void TJsonWriter::Bool(bool Value) {
    BeforeValue();
    FOut += Value ? "true" : "false";
}

} // namespace kwg::cli
