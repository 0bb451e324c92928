// A large text read in pieces on several threads gives the tree, the text-end flags, the error
// and what an error leaves that one pass over it gives, wherever the pieces happen to start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "xml/kwXMLDoc.h"

namespace {

// The tree as written, the text-end flags and the error of one parse of Text.
std::string Outcome(const std::string& Text, std::size_t PieceSize, bool Views) {
    // A new document for each call, so no outcome depends on an earlier parse.
    TkwXMLDocument D;
    D.Parser()->SetPieceSize(PieceSize);
    std::string error;
    try {
        // The shared string is a copy that lives as long as someone holds the pointer, while the
        // string_view only borrows the caller's bytes.
        if (Views)
            D.Parser()->Parse(std::make_shared<const std::string>(Text));
        else
            D.Parser()->Parse(std::string_view(Text));
    } catch (const std::exception& E) {
        // No return here: the tree left by the failed parse is written as well and becomes part of
        // the comparison.
        error = E.what();
    }
    std::string written;
    D.Parser()->WriteDocument(written);
    // A text cut inside an element, with no NUL, ends in "|10|" and an empty message.
    return written + "|" + std::to_string(D.Parser()->EndedInsideElement()) +
           std::to_string(D.Parser()->StoppedAtNul()) + "|" + error;
}

// A project-like text of N tasks; Extra(i) adds what task i carries besides its elements.
std::string Project(int N, const std::function<std::string(int)>& Extra = {}) {
    std::string S = "<?xml  version='1.0' ?>\r\n<Project>\r\n        <Name>P &amp; Q</Name>\r\n        <Tasks>\r\n";
    for (int i = 0; i < N; ++i) {
        S += "                <Task>\r\n                        <Name>Task " + std::to_string(i) +
             "</Name>\r\n                        <ID>" + std::to_string(i) +
             "</ID>\r\n                        <Durations>\r\n";
        // Tasks hold 1, 2, 3, 1 and so on durations, so their lengths differ and piece borders
        // fall at changing places in them.
        for (int d = 0; d < i % 3 + 1; ++d)
            S += "                                <Duration>\r\n"
                 "                                        <StartTime>2027-01-04 07:00:00</StartTime>\r\n"
                 "                                        <Interval>8</Interval>\r\n"
                 "                                </Duration>\r\n";
        S += "                        </Durations>\r\n";
        // The default Extra is an empty function, and calling that would throw.
        if (Extra)
            S += Extra(i);
        S += "                </Task>\r\n";
    }
    S += "        </Tasks>\r\n        <Relationships>\r\n";
    for (int i = 0; i < N; ++i)
        S += "                <Replationship><Predecessor>" + std::to_string(i) + "</Predecessor></Replationship>\r\n";
    S += "        </Relationships>\r\n</Project>\r\n";
    return S;
}

TEST(PiecesTest, ReadingInPiecesGivesTheTreeOfOnePass) {
    const int N = 60;
    std::vector<std::pair<const char*, std::string>> Texts = {
        {"plain", Project(N)},
        {"comments with tags inside",
         Project(N, [](int i) {
             // Tasks 0, 5, 10 and so on get a comment with a line that looks exactly like the
             // start of a real task. A piece starting there must not be read as if it were outside
             // the comment.
             return i % 5 ? std::string() : "<!-- a\r\n                <Task>\r\n -->\r\n";
         })},
        {"attributes with line breaks and tags",
         Project(N, [](int i) {
             // The same trap inside a quoted attribute value, in every fourth task.
             return i % 4 ? std::string() : "<Note a='x\r\n                <Task>\r\n' b=\"&amp;\">n</Note>\r\n";
         })},
        {"texts after elements",
         Project(N, [](int i) { return i % 3 ? std::string() : "<X>1</X> tail &amp; more\r\n"; })},
        {"a mismatched end tag", Project(N, [](int i) { return i == 37 ? "<X></Y>\r\n" : ""; })},
        {"an unclosed comment", Project(N, [](int i) { return i == 41 ? "<!-- never closed\r\n" : ""; })},
        {"a duplicated attribute", Project(N, [](int i) { return i == 23 ? "<X a='1' a='2'/>\r\n" : ""; })},
        {"a stray close marker", Project(N, [](int i) { return i == 30 ? "/>\r\n" : ""; })},
        {"one long task", Project(1, [](int) {
             // One element longer than the largest piece size, so borders have to fall inside it.
             std::string S;
             for (int k = 0; k < 300; ++k)
                 S += "                        <Step>" + std::to_string(k) + "</Step>\r\n";
             return S;
         })},
        {"one line", [] {
             std::string S = Project(N);
             // Only the line feeds go and the carriage returns stay, so no line feed is left to
             // start a piece at.
             std::erase(S, '\n');
             return S;
         }()},
    };
    const std::string Plain = Project(N);
    Texts.push_back({"cut inside a task", Plain.substr(0, Plain.size() * 3 / 5)});
    // Adding 4 to the position found keeps "</Ta" as the last bytes.
    Texts.push_back({"cut inside an end tag", Plain.substr(0, Plain.find("</Task>", Plain.size() / 2) + 4)});
    std::string Nul = Plain;
    Nul[Nul.size() / 2] = '\0';
    Texts.push_back({"a NUL", Nul});

    for (const auto& [Name, Text] : Texts) {
        // This piece size is far above the length of the text, which is therefore read in one pass
        // and serves as the reference.
        const std::string Expected = Outcome(Text, std::string::npos / 4, false);
        for (std::size_t Piece : {64u, 301u, 997u, 4096u})
            EXPECT_EQ(Outcome(Text, Piece, false), Expected) << Name << ", pieces of " << Piece;
        // The shared-string parse is compared with its own single pass, not with Expected, so this
        // line tells nothing about differences between the two overloads.
        EXPECT_EQ(Outcome(Text, 200, true), Outcome(Text, std::string::npos / 4, true)) << Name << ", views";
    }
}

// Texts damaged at random places (fixed seed): whatever the damage, the same outcome.
TEST(PiecesTest, DamagedTextsReadTheSameInPieces) {
    const std::string Plain = Project(40);
    const std::string Bits[] = {"<", ">", "/", "</", "/>", "\r\n", "'", "\"", "&amp;", "<!--", "-->", "<X>", " a='1'"};
    std::mt19937 Random(7);
    for (int Round = 0; Round < 150; ++Round) {
        std::string Text = Plain;
        for (int Edit = 0; Edit < 3; ++Edit) {
            // Taken from the current size, as earlier edits may have changed the length.
            const std::size_t At = Random() % Text.size();
            const std::string& Bit = Bits[Random() % std::size(Bits)];
            // Half of the edits insert, the others overwrite. Near the end fewer bytes are
            // replaced, but the whole Bit is still written: "&amp;" placed 2 bytes before the end
            // replaces 2 and lengthens the text by 3.
            if (Random() % 2)
                Text.insert(At, Bit);
            else
                Text.replace(At, std::min(Bit.size(), Text.size() - At), Bit);
        }
        EXPECT_EQ(Outcome(Text, 128, false), Outcome(Text, std::string::npos / 4, false)) << "round " << Round;
    }
}

TEST(PiecesTest, CorpusFilesReadTheSameInPieces) {
    // The build has to define the directory. The iterator throws if it can't be opened, but an
    // empty one passes without a single check.
    for (const auto& E : std::filesystem::directory_iterator(KWG_XML_CORPUS)) {
        // Binary mode keeps line breaks and other bytes as they are in the file.
        std::ifstream In(E.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        // Pieces of 16 bytes, so that even a short file is longer than one piece.
        EXPECT_EQ(Outcome(Text, 16, false), Outcome(Text, std::string::npos / 4, false)) << E.path();
    }
}

} // namespace
