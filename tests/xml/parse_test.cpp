// Parser: the accepted subset, its error messages and the shape of the trees it builds.
#include <gtest/gtest.h>

#include <random>

#include "xml/kwXMLDoc.h"

namespace {

// Feeds literal or generated texts to the parser of one document and checks the tree, the
// declaration, the exception text and the flags that tell how the text ended. The document is a
// fixture member, so each test starts with a fresh one, while the Parse calls within a test reuse
// it and must replace what the last one left. Nodes taken from Top() belong to the current tree
// and are fetched again after each parse. ErrorOf swallows the exception, so a test can go on to
// inspect the part of the tree built before it.
class ParseTest : public ::testing::Test {
protected:
    TkwXMLParse& P() { return *Doc.Parser(); }
    TkwxmlNode* Top() { return Doc.RootNode()->FirstChild(); }
    // The message of the exception Parse raises, or "" when it succeeds.
    std::string ErrorOf(const std::string& Text) {
        try {
            P().Parse(Text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    TkwXMLDocument Doc;
};

TEST_F(ParseTest, EmptyOrBlankTextGivesEmptyTree) {
    for (const char* text : {"", "   ", "\r\n\t \r\n"}) {
        // An element is put in first on each round, so the empty tree below proves that Parse
        // drops old content, not just that it added nothing.
        Doc.FindNode("old", true);
        P().Parse(text);
        EXPECT_FALSE(Doc.RootNode()->HasChildren()) << '"' << text << '"';
        EXPECT_FALSE(Doc.Declare()->Attributes()->HasAttributes());
    }
}

TEST_F(ParseTest, Declarations) {
    P().Parse("<?xml version='1.0'?><a/>");
    EXPECT_EQ(Doc.Declare()->GetVersion(), "1.0");
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->Name(), "a");
    EXPECT_FALSE(Top()->HasValue());

    // Two blanks after the target and one before the end mark must not count as attributes, hence
    // exactly one here.
    P().Parse("<?xml  version='1.0' ?>\r\n");
    EXPECT_EQ(Doc.Declare()->Attributes()->Count(), 1);
    EXPECT_EQ(Doc.Declare()->GetVersion(), "1.0");
    EXPECT_FALSE(Doc.RootNode()->HasChildren());

    // The version is kept as written and not held against a list of known ones: 2.5 passes.
    P().Parse("<?xml version=\"2.5\" encoding='x'?>\n<!-- c -->\n<a/>\n\n");
    EXPECT_EQ(Doc.Declare()->GetVersion(), "2.5");
    EXPECT_EQ(Doc.Declare()->Attributes()->Count(), 2);

    // A text without a declaration must also clear the two attributes that the parse before it
    // stored.
    P().Parse("<a/>");
    EXPECT_FALSE(Doc.Declare()->Attributes()->HasAttributes());
}

TEST_F(ParseTest, AttributesAndEscapedValues) {
    P().Parse("<a x=\"1\" y='2'>t&amp;u</a>");
    TkwxmlNode* a = Top();
    ASSERT_EQ(a->Attributes()->Count(), 2);
    EXPECT_EQ(a->Attributes()->Items(0)->Name(), "x");
    EXPECT_EQ(a->Attributes()->Items(0)->Value(), "1");
    EXPECT_EQ(a->Attributes()->Items(1)->Name(), "y");
    EXPECT_EQ(a->Attributes()->Items(1)->Value(), "2");
    // Value gives the decoded text and XMLValue the escaped form of the same text, so both are
    // checked.
    EXPECT_EQ(a->Value(), "t&u");
    EXPECT_EQ(a->XMLValue(), "t&amp;u");

    // Covers an entity in either quoting style, and an attribute that is present with an empty
    // value: Find must still return it, as its result is dereferenced.
    P().Parse("<a v='&lt;&quot;&gt;' w=\"it&apos;s\" e=''/>");
    EXPECT_EQ(Top()->Attributes()->Find("v")->Value(), "<\">");
    EXPECT_EQ(Top()->Attributes()->Find("w")->Value(), "it's");
    EXPECT_EQ(Top()->Attributes()->Find("e")->Value(), "");

    // Attributes are read only when whitespace follows the name.
    P().Parse("<a/>");
    EXPECT_FALSE(Top()->HasAttributes());
}

TEST_F(ParseTest, ChildrenCommentsAndTailText) {
    P().Parse("<a><!-- c --><b>1</b>tail</a>");
    TkwxmlNode* a = Top();
    // The comment leaves no node behind, so b is the only child.
    ASSERT_EQ(a->ChildCount(), 1);
    EXPECT_EQ(a->FirstChild()->Name(), "b");
    EXPECT_EQ(a->FirstChild()->Value(), "1");
    EXPECT_EQ(a->Value(), "tail");
    // Levels count from the container, which makes the top element 1 and its child 2.
    EXPECT_EQ(a->Level(), 1);
    EXPECT_EQ(a->FirstChild()->Level(), 2);

    // Pieces of text between children join the parent's value without a separator and are
    // decoded as one text.
    P().Parse("<a>x<b/> y &am<c/>p; <d/>z\r\n</a>");
    // Each piece is trimmed before it is joined: "x", "y &am", "p;" and "z" give "xy &amp;z". The
    // entity split by c is whole again only after joining, so decoding piece by piece would miss
    // it.
    EXPECT_EQ(Top()->Value(), "xy &z");
    EXPECT_EQ(Top()->XMLValue(), "xy &amp;z");
    EXPECT_EQ(Top()->ChildCount(), 3);

    // Text after the top element joins the container's value.
    P().Parse("<a/>after");
    EXPECT_EQ(Doc.RootNode()->Value(), "after");
}

TEST_F(ParseTest, ValuesAreTrimmedAndLineBreaksKept) {
    // Only the blanks at both ends go. The inner CRLF stays as two bytes and is not reduced to a
    // line feed.
    P().Parse("<a>\r\n   two\r\nlines  \r\n</a>");
    EXPECT_EQ(Top()->Value(), "two\r\nlines");
}

// Blanks are skipped a word at a time and names scanned without an end test where a byte
// that ends them lies ahead: every run length and position against those words, bytes that
// differ from a blank only in their high bit, and names that run to the end of the text.
TEST_F(ParseTest, BlanksAndNamesOfEveryLength) {
    const std::string kinds = " \t\r\n";
    for (std::size_t len = 0; len < 20; ++len) {
        std::string blanks;
        // As 7 % 4 is 3, each step moves one kind back, and len picks the first: a run of 2 is a
        // carriage return, then a tab. Runs of different lengths thus start with different blanks.
        for (std::size_t k = 0; k < len; ++k)
            blanks += kinds[(k * 7 + len) % kinds.size()];
        // One longer than the blanks, so that the name is never empty: len 0 gives "n".
        const std::string name(len + 1, 'n');
        // With len 0 there are no blanks at all and the attribute is left out, giving <n><c/></n>.
        // From len 1 on, the same run stands at every place where the text allows blanks, also
        // before the > of both end marks.
        const std::string text = blanks + "<" + name + blanks + (len ? " x='1'" : "") + blanks + ">" + blanks + "<c" +
                                 blanks + "/>" + blanks + "</" + name + blanks + ">" + blanks;
        P().Parse(text);
        ASSERT_NE(Top(), nullptr) << len;
        EXPECT_EQ(Top()->Name(), name);
        EXPECT_EQ(Top()->HasAttributes(), len != 0);
        ASSERT_EQ(Top()->ChildCount(), 1) << len;
        EXPECT_EQ(Top()->FirstChild()->Name(), "c");
        EXPECT_EQ(Top()->Value(), "");
        EXPECT_FALSE(P().EndedInsideElement()) << len;
    }
    // Vertical tab and form feed must stay as well: C's isspace accepts them, but here they are
    // text.
    for (const char solid : {'\xa0', '\x89', '\x8a', '\x8d', '\x0b', '\x0c', '\x01', 'x'}) {
        for (std::size_t at = 0; at < 12; ++at) {
            // The value has 12 bytes whatever the position: at 3 it is three spaces, the solid
            // byte and eight line feeds. Trimming from either end must stop exactly at that byte.
            const std::string value = std::string(at, ' ') + solid + std::string(11 - at, '\n');
            P().Parse("<a>" + value + "</a>");
            EXPECT_EQ(Top()->Value(), std::string(1, solid)) << int(solid) << ' ' << at;
        }
    }
    // No byte that ends a name among the text's last few thousand: the scan tests the end.
    for (const std::size_t len : {std::size_t(5000), std::size_t(4095), std::size_t(3)}) {
        const std::string name(len, 'n');
        P().Parse("<" + name);
        EXPECT_EQ(Top()->Name(), name);
        P().Parse("<a><" + name);
        ASSERT_EQ(Top()->ChildCount(), 1);
        EXPECT_EQ(Top()->FirstChild()->Name(), name);
        // The text of the unclosed b also runs to the end, so the scan for values is tested there
        // like the one for names.
        P().Parse("<" + name + "/><b>" + std::string(len, 'v'));
        EXPECT_EQ(Doc.RootNode()->Child(1)->Value(), std::string(len, 'v'));
    }
}

// Messages are compared whole, so a change of wording fails here. For a mismatched end tag the
// message names the innermost open element, not the tag found: <a><b></a></b> reports b.
TEST_F(ParseTest, ErrorMessages) {
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"<a x='1' x='2'/>", "The attribute x is Duplicated!"},
        {"<?xml v='1' v='2'?>", "The attribute v is Duplicated!"},
        {"<a x/>", "Can't find attribute x's value!"},
        {"<a x y='1'/>", "Can't find attribute x's value!"},
        {"<a></b>", "Error XML struct! Can't find Node a!"},
        {"<a><b></a></b>", "Error XML struct! Can't find Node b!"},
        {"<a><!-- open", "Validity is error!"},
        {"<!-- open", "Validity is error!"},
        {"<?xml version='1.0'", "Validity is error!"},
        {"<a x='1/>", "Validity is error!"},
        {"<a x=\"1'/>", "Validity is error!"},
        {"plain text", "Error xml document struct!"},
        {"<a/>></b>", "Error xml document struct!"},
        {"<a/>\r\n</a>", "Error xml document struct!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.Text), c.Message) << c.Text;
    // ErrorOf sees only the message, so the exception types are checked apart. EXPECT_THROW also
    // accepts types derived from the one named.
    EXPECT_THROW(P().Parse("plain text"), ExmlStruct);
    EXPECT_THROW(P().Parse("<a></b>"), Exception);
}

TEST_F(ParseTest, TreeKeepsWhatWasReadBeforeAnError) {
    // The error comes at </d>, while c is still open. By then b is complete, "x" has joined a and
    // "2" has to be stored in c already.
    EXPECT_NE(ErrorOf("<a><b>1</b>x<c>2</d></a>"), "");
    TkwxmlNode* a = Top();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->ChildCount(), 2);
    EXPECT_EQ(a->Child(0)->Value(), "1");
    EXPECT_EQ(a->Child(1)->Value(), "2");
    EXPECT_EQ(a->Value(), "x");
}

TEST_F(ParseTest, UnclosedElementsEndWithTheText) {
    P().Parse("<a><b>text");
    ASSERT_NE(Top(), nullptr);
    ASSERT_EQ(Top()->ChildCount(), 1);
    EXPECT_EQ(Top()->FirstChild()->Value(), "text");
    P().Parse("<a");
    EXPECT_EQ(Top()->Name(), "a");
    // A lone < still makes an element, with an empty name.
    P().Parse("<");
    EXPECT_EQ(Top()->Name(), "");
}

TEST_F(ParseTest, TextEndsAtFirstNul) {
    // The length is passed because a constructor taking just the literal would stop at the NUL: 8
    // bytes of element, the NUL and 7 more make 16.
    const std::string text("<a>1</a>\0garbage", 16);
    P().Parse(text);
    EXPECT_EQ(Top()->Value(), "1");
    P().Parse(std::string("<a>x\0y</a>", 10));
    EXPECT_EQ(Top()->Value(), "x");
}

// Parse tolerates both ends of text, but says which one it met, so that a reader needing
// the whole document can refuse a cut or NUL-ended one.
TEST_F(ParseTest, ReportsHowTheTextEnded) {
    struct TCase {
        std::string Text;
        bool InsideElement;
        bool AtNul;
    };
    // The two flags are independent: a NUL after </a> sets only the second, a NUL before it sets
    // both. An end tag closes its element only with its >, so "</a" still counts as inside while
    // "</a >" does not.
    const TCase cases[] = {
        {"", false, false},
        {"<?xml  version='1.0' ?>\r\n<a>\r\n  <b>1</b>\r\n</a>\r\n", false, false},
        {"<a/>", false, false},
        {"<a><b/><!-- c --></a>  ", false, false},
        {"<a>1</a><!-- tail -->", false, false},
        {"<a><b>1</b>", true, false},
        {"<a><b>1</b><c>2", true, false},
        {"<a><b>1</b><c", true, false},
        {"<a", true, false},
        {"<a x='1'>", true, false},
        {"<a><b>1</b></a", true, false},
        {"<a></a >", false, false},
        {std::string("<a>1</a>\0", 9), false, true},
        {std::string("<a>1\0</a>", 9), true, true},
        {std::string("\0<a/>", 5), false, true},
    };
    for (const TCase& c : cases) {
        // PrintToString escapes the NUL bytes, so a failing case can be told from its neighbours
        // in the output.
        SCOPED_TRACE(testing::PrintToString(c.Text));
        P().Parse(c.Text);
        EXPECT_EQ(P().EndedInsideElement(), c.InsideElement);
        EXPECT_EQ(P().StoppedAtNul(), c.AtNul);
    }
    // A later complete text, or a tree rebuilt after Clear, no longer carries the report.
    P().Parse("<a><b>");
    Doc.Clear();
    EXPECT_FALSE(P().EndedInsideElement());
    P().Parse(std::string("<a/>\0", 5));
    P().Parse("<a/>");
    EXPECT_FALSE(P().StoppedAtNul());
}

TEST_F(ParseTest, EngineOutputParsesBackIntoAnEqualTree) {
    TkwxmlNode* p = Doc.FindNode("Project", true);
    p->Attributes()->SetAttrValue("id", "a'b\"c<d>&");
    p->Attributes()->SetAttrValue("empty", "");
    for (int i = 0; i < 20; ++i) {
        // FindNode creates the path on the first round and finds the same Tasks on later ones, so
        // the 20 tasks become siblings.
        TkwxmlNode* t = Doc.FindNode("Project\\Tasks", true)->AddChild();
        t->SetName("Task");
        t->Attributes()->SetAttrValue("n", std::to_string(i));
        TkwxmlNode* name = t->AddChild();
        name->SetName("Name");
        name->SetValue("Task <" + std::to_string(i) + "> & 'more'");
        t->AddChild()->SetName("Empty");
    }
    std::string first;
    P().WriteDocument(first);
    TkwXMLDocument other;
    other.Parser()->Parse(first);
    std::string second;
    other.Parser()->WriteDocument(second);
    EXPECT_EQ(second, first);
    // Equal texts could share one mistake made both ways, so decoded values are compared with the
    // originals too.
    TkwxmlNode* t5 = other.FindNode("Project\\Tasks", false)->Child(5);
    EXPECT_EQ(t5->FindChild("Name")->Value(), "Task <5> & 'more'");
    EXPECT_EQ(other.RootNode()->FirstChild()->Attributes()->Find("id")->Value(), "a'b\"c<d>&");
}

// A call per level in parsing, writing or freeing would risk exhausting the stack at 200000
// levels. The walk below is a loop for the same reason.
TEST_F(ParseTest, DeepNestingNeedsNoStack) {
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<d>";
    text += "leaf";
    for (int i = 0; i < kDepth; ++i)
        text += "</d>";
    P().Parse(text);
    const TkwxmlNode* n = Top();
    int depth = 1;
    while (n->HasChildren()) {
        n = n->FirstChild();
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(n->Level(), kDepth);
    EXPECT_EQ(n->Value(), "leaf");
    Doc.SetIndent(0);
    std::string out;
    P().WriteDocument(out);
    // The innermost <d>leaf</d> takes 11 bytes, and each of the 199999 elements around it adds 9:
    // 7 for its two tags and 2 more. That makes 1800002.
    EXPECT_EQ(out.size(), static_cast<std::size_t>(kDepth - 1) * 9 + 11); // no declaration was read

    // Unclosed, then freed by the next parse.
    text.resize(static_cast<std::size_t>(kDepth) * 3);
    P().Parse(text);
    P().Parse("");
    EXPECT_FALSE(Doc.RootNode()->HasChildren());
}

TEST_F(ParseTest, ManyAttributesAndHugeValues) {
    std::string text = "<a";
    for (int i = 0; i < 20000; ++i)
        text += " k" + std::to_string(i) + "='" + std::to_string(i) + "'";
    text += " k77='dup'/>";
    // The repeated name comes after 20000 accepted ones and must be found among them. It is
    // refused without being added, so the count stays.
    EXPECT_EQ(ErrorOf(text), "The attribute k77 is Duplicated!");
    EXPECT_EQ(Top()->Attributes()->Count(), 20000);

    const std::string huge(20u << 20, 'v');
    P().Parse("<a v='" + huge + "'>" + huge + "</a>");
    // Sizes are compared instead of contents, so a failure does not print 20 MiB.
    EXPECT_EQ(Top()->Attributes()->Find("v")->Value().size(), huge.size());
    EXPECT_EQ(Top()->Value().size(), huge.size());
}

TEST_F(ParseTest, ManyTailPiecesStayLinear) {
    std::string text = "<a>";
    for (int i = 0; i < 200000; ++i)
        text += "<b/>x";
    text += "</a>";
    P().Parse(text);
    // Copying the whole value again for each one-byte piece would move about 20 GB in total. No
    // time is asserted, so a quadratic join would show only as a very slow test.
    EXPECT_EQ(Top()->Value().size(), 200000u);
    EXPECT_EQ(Top()->ChildCount(), 200000);
}

TEST_F(ParseTest, ArbitraryBytesNeverCrash) {
    // Every byte value, and random mutations of a valid document: an error or a tree, nothing else.
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    // Each suffix starts with a different byte, so every value is also met as the first one of a
    // text.
    for (std::size_t i = 0; i < all.size(); ++i) {
        (void)ErrorOf(all.substr(i));
        std::string one = "<a>";
        one += all[i];
        one += "</a>";
        (void)ErrorOf(one);
    }
    const std::string valid = "<?xml  version='1.0' ?>\r\n<P a='1'>\r\n<!-- c -->\r\n <T><N>x&amp;y</N></T>\r\n</P>\r\n";
    std::mt19937 rng(12345);
    for (int round = 0; round < 20000; ++round) {
        std::string t = valid;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t pos = rng() % t.size();
            switch (rng() % 3) {
            case 0: t[pos] = static_cast<char>(rng() % 256); break;
            case 1: t.erase(pos, 1 + rng() % 8); break;
            default: t.insert(pos, 1, "<>/='\"!-?&"[rng() % 10]); break;
            }
            // The next edit takes rng() modulo the size, which must not be zero.
            if (t.empty())
                t.push_back('<');
        }
        (void)ErrorOf(t);
        // Whatever tree the parse left, also after an error, has to be writable.
        std::string out;
        P().WriteDocument(out);
    }
}

} // namespace
