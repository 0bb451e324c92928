// Records: children built as records or read through cursors are the same elements as nodes
// made one by one, whether the parent was empty or already had children.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "xml/kwXMLDoc.h"

namespace {

std::string Saved(TkwXMLDocument& D) {
    std::ostringstream out;
    D.SaveToStream(out);
    return out.str();
}

// The same three children, then More numbered leaves, through the builder or through
// AddChild, SetName and SetValue.
// Hint: the builder's guess of the records, which sizes its store and changes nothing else.
void Fill(TkwxmlNode* Parent, bool Records, int More, std::size_t Hint = 0) {
    if (Records) {
        TkwxmlBuilder B(Parent, Hint);
        B.Leaf("Name", "R&D <1>");
        B.Open("Group");
        B.Leaf("Empty", "");
        B.Leaf("Value", "2");
        B.Close();
        for (int i = 0; i < More; ++i)
            B.Leaf("N", std::to_string(i) + "&");
        B.Finish();
        return;
    }
    auto add = [](TkwxmlNode* P, const char* Name, const std::string& Value) {
        TkwxmlNode* N = P->AddChild();
        N->SetName(Name);
        N->SetValue(Value);
        return N;
    };
    add(Parent, "Name", "R&D <1>");
    TkwxmlNode* G = add(Parent, "Group", "");
    add(G, "Empty", "");
    add(G, "Value", "2");
    for (int i = 0; i < More; ++i)
        add(Parent, "N", std::to_string(i) + "&");
}

// More leaves than one chunk of records and one block of kept text hold; the store's first
// chunk sized by a guess below, about and above one chunk.
TEST(RecordsTest, BuiltChildrenEqualNodesMadeOneByOne) {
    const struct {
        int More;
        bool Existing;
        std::size_t Hint;
    } Cases[] = {{0, false, 0}, {0, true, 0}, {70000, false, 0}, {70000, true, 0},
                 {70000, false, 1000}, {70000, false, 70003}, {5, false, 1000}};
    for (const auto& c : Cases) {
        TkwXMLDocument Nodes, Records;
        for (TkwXMLDocument* D : {&Nodes, &Records}) {
            TkwxmlNode* P = D->FindNode("Project\\Tasks", true);
            if (c.Existing)
                P->AddChild()->SetName("First");
            Fill(P, D == &Records, c.More, c.Hint);
        }
        EXPECT_EQ(Saved(Records), Saved(Nodes)) << c.Existing << " " << c.More << " " << c.Hint;
        TkwxmlNode* P = Records.FindNode("Project\\Tasks", false);
        TkwxmlNode* Name = P->FindChild("Name");
        ASSERT_NE(Name, nullptr);
        EXPECT_EQ(Name->Value(), "R&D <1>");
        EXPECT_EQ(Name->XMLValue(), "R&amp;D &lt;1&gt;");
        EXPECT_EQ(P->FindChild("Group")->Child(1)->Level(), 4);
    }
}

// Names are kept apart however many there are, and a name met again after the store's index
// of names has grown is still the same name.
TEST(RecordsTest, ManyDistinctNamesKeepTheirOwn) {
    for (int names : {3, 31, 32, 33, 200}) {
        TkwXMLDocument Nodes, Records;
        TkwxmlBuilder B(Records.FindNode("Project", true));
        TkwxmlNode* P = Nodes.FindNode("Project", true);
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < names; ++i) {
                const std::string name = "N" + std::to_string(round ? names - 1 - i : i);
                B.Leaf(name, std::to_string(i));
                TkwxmlNode* N = P->AddChild();
                N->SetName(name);
                N->SetValue(std::to_string(i));
            }
        B.Finish();
        const std::string text = Saved(Nodes);
        EXPECT_EQ(Saved(Records), text) << names;
        TkwXMLDocument Read;
        std::istringstream in(text);
        Read.LoadFromStream(in, true);
        EXPECT_EQ(Saved(Read), text) << names;
        const TkwxmlCursor Top = TkwxmlCursor(Read.RootNode()).FirstChild();
        EXPECT_EQ(Top.ChildCount(), 2u * static_cast<unsigned>(names)) << names;
        EXPECT_EQ(Top.FindChild("N" + std::to_string(names - 1)).Value(), std::to_string(names - 1)) << names;
    }
}

// A builder that built nothing leaves the node as it was, and builds on after a Finish.
TEST(RecordsTest, NothingBuiltChangesNothing) {
    for (bool existing : {false, true}) {
        TkwXMLDocument D;
        TkwxmlNode* P = D.FindNode("Project\\Tasks", true);
        if (existing)
            P->AddChild()->SetName("First");
        const std::string before = Saved(D);
        TkwxmlBuilder B(P);
        B.Close();
        B.Finish();
        EXPECT_EQ(Saved(D), before) << existing;
        B.Leaf("N", "1");
        B.Finish();
        B.Leaf("N", "2");
        B.Finish();
        ASSERT_EQ(P->ChildCount(), existing ? 3 : 2);
        EXPECT_EQ(P->Child(P->ChildCount() - 1)->Value(), "2");
    }
}

TEST(RecordsTest, CursorsReadWhatNodesHoldAndMakeTheNodeAsked) {
    TkwXMLDocument D;
    std::istringstream in("<a><b x='1'>t&amp;u</b><c><d>5</d><e/></c>tail</a>");
    D.LoadFromStream(in, true);
    const TkwxmlCursor A = TkwxmlCursor(D.RootNode()).FirstChild();
    EXPECT_EQ(A.Name(), "a");
    EXPECT_EQ(A.Value(), "tail");
    EXPECT_EQ(A.ChildCount(), 2u);
    EXPECT_EQ(A.FindChild("b").Value(), "t&u");
    const TkwxmlCursor E = A.FindChild("c").FindChild("e");
    ASSERT_TRUE(E);
    EXPECT_FALSE(A.FindChild("c").FindChild("x"));
    std::string Scratch;
    EXPECT_EQ(A.FindChild("c").FirstChild().AsInteger(Scratch), 5);
    // Making one record's node makes the nodes on its way, the same as walking to it.
    TkwxmlNode* N = E.Node();
    EXPECT_EQ(N, D.FindNode("a\\c\\e", false));
    EXPECT_EQ(N->Level(), 3);
    EXPECT_EQ(D.FindNode("a\\b", false)->Attributes()->Find("x")->Value(), "1");
    // Cursors taken before the nodes were made still read the same elements.
    EXPECT_EQ(A.FindChild("c").FirstChild().Name(), "d");
}

// A long list of records (more than one chunk holds), some with records of their own, writes
// the text it was read from, and again after some of it was made into nodes and changed.
TEST(RecordsTest, LongListsWriteTheSameText) {
    std::string text = "<?xml  version='1.0' ?>\r\n<a>\r\n";
    for (int i = 0; i < 70000; ++i) {
        if (i % 997 == 0)
            text += "        <b>\r\n                <c>x&amp;" + std::to_string(i) + "</c>\r\n                <e/>\r\n        </b>\r\n";
        else
            text += "        <b>" + std::to_string(i) + "</b>\r\n";
    }
    text += "</a>\r\n";
    TkwXMLDocument D;
    std::istringstream in(text);
    D.LoadFromStream(in, true);
    EXPECT_EQ(Saved(D), text);
    D.FindNode("a", false)->Child(3)->SetValue("one\rtwo\nthree");
    D.FindNode("a", false)->AddChild()->SetName("z");
    const std::string saved = Saved(D);
    EXPECT_NE(saved.find("<b>one\r\ntwo\r\nthree</b>\r\n        <b>4</b>"), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 20), "        <z/>\r\n</a>\r\n");
}

// Saves format long runs of records in parts on several threads and write them as they go,
// into a file or a stream: the bytes are those of the document's text made in one piece, for
// parsed records (attributes, entities, empty elements, children) and built ones (line breaks
// in values), in a document larger than the file writer's buffer.
TEST(RecordsTest, SavesInPartsWriteTheWholeText) {
    std::string text = "<?xml  version='1.0' ?>\r\n<a>\r\n        <first>1</first>\r\n        <run>\r\n";
    for (int i = 0; i < 30000; ++i) {
        const std::string n = std::to_string(i);
        if (i % 1013 == 0)
            text += "                <b k='v&amp;" + n + "' >\r\n                        <c>x&lt;" + n +
                    "</c>\r\n                        <e/>\r\n                </b>\r\n";
        else if (i % 7 == 0)
            text += "                <b/>\r\n";
        else
            text += "                <b>" + n + " and some more text to make the file long</b>\r\n";
    }
    text += "        </run>\r\n</a>\r\n";
    TkwXMLDocument D;
    std::istringstream in(text);
    D.LoadFromStream(in, true);
    TkwxmlNode* Built = D.FindNode("a\\built", true);
    TkwxmlBuilder B(Built);
    for (int i = 0; i < 40000; ++i) {
        B.Open("t");
        B.Leaf("v", i % 3 ? std::to_string(i) : "one\ntwo\r\nthree " + std::to_string(i));
        B.Close();
    }
    B.Finish();
    D.FindNode("a\\last", true)->SetValue("end");
    D.UpdateXMLText();
    const std::string Whole = D.XMLText()->Text();
    ASSERT_GT(Whole.size(), std::size_t(5) << 20);
    ASSERT_EQ(Whole.compare(0, text.size() - 8, text, 0, text.size() - 8), 0);

    std::ostringstream out;
    D.SaveToStream(out);
    EXPECT_TRUE(out.str() == Whole);
    const std::string File =
        (std::filesystem::temp_directory_path() / ("kwg_parts_" + std::to_string(::getpid()) + ".xml")).string();
    D.SaveToFile(File);
    std::ifstream F(File, std::ios::binary);
    std::stringstream Read;
    Read << F.rdbuf();
    std::filesystem::remove(File);
    EXPECT_TRUE(Read.str() == Whole);
    // The text asked for after a save is the one saved.
    EXPECT_TRUE(D.XMLText()->Text() == Whole);
}

} // namespace
