// Object tree: escaping, typed values, node text, child lists and paths.
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "xml/kwXMLDoc.h"

namespace {

// A parser with the default entity table, the way the document sets one up.
class TreeTest : public ::testing::Test {
protected:
    TreeTest() : Doc(nullptr) {}
    TkwXMLParse* Parser() { return Doc.Parser(); }
    // Makes a node with no parent that escapes through Doc's entity table by way of its parser.
    // The caller owns it.
    std::unique_ptr<TkwxmlNode> NewNode(const std::string& Name) {
        return std::make_unique<TkwxmlNode>(Parser(), Name);
    }
    TkwXMLDocument Doc;
};

std::string Spaces(int N) { return std::string(static_cast<std::size_t>(N), ' '); }

// Writes one form and reads the other after each change, so that a form kept from an earlier write
// would show up. An empty value counts as no value at all.
TEST_F(TreeTest, ValueAndXMLValueFollowEachOther) {
    auto n = NewNode("a");
    n->SetValue("x<y");
    EXPECT_EQ(n->XMLValue(), "x&lt;y");
    n->SetXMLValue("x&gt;y");
    EXPECT_EQ(n->Value(), "x>y");
    EXPECT_EQ(n->XMLValue(), "x&gt;y");
    n->SetValue("plain");
    EXPECT_EQ(n->XMLValue(), "plain");
    n->SetValue("");
    EXPECT_FALSE(n->HasValue());
    EXPECT_EQ(n->XMLValue(), "");
}

TEST_F(TreeTest, EscapingScansLeftToRightWithoutRescanning) {
    struct Case {
        const char* Plain;
        const char* XML;
    } cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"'>'", "&apos;&gt;&apos;"},
        {"&lt;", "&amp;lt;"},
        {"no entities here", "no entities here"},
        {"&", "&amp;"},
    };
    // Each row runs both ways on fresh nodes. In the third row only the ampersand is escaped, so
    // &lt; becomes &amp;lt; and decoding it must give back &lt; and not a bare less-than sign.
    for (const Case& c : cases) {
        auto n = NewNode("a");
        n->SetValue(c.Plain);
        EXPECT_EQ(n->XMLValue(), c.XML) << c.Plain;
        auto m = NewNode("b");
        m->SetXMLValue(c.XML);
        EXPECT_EQ(m->Value(), c.Plain) << c.XML;
    }
    auto n = NewNode("a");
    // The scan goes on behind what it has replaced: &amp; yields an ampersand and the lt; after it
    // stays plain text. An unknown name and an entity cut off by the end pass through unchanged.
    n->SetXMLValue("&amp;lt; &unknown; &am");
    EXPECT_EQ(n->Value(), "&lt; &unknown; &am");
}

TEST_F(TreeTest, EntityTableOrderAndEmptySearchTexts) {
    TkwxmlEntitys table;
    table.Add("[ab]", "ab");
    table.Add("[a]", "a");
    table.Add("", "z");   // empty name: never decodes, encodes to nothing
    table.Add("[e]", ""); // empty value: never encodes
    std::string out;
    // At the first a both ab and a match, and ab, the earlier item, is taken. Then a gives [a],
    // and z gives the empty name of its item, so abaz ends as [ab][a].
    ASSERT_TRUE(table.Encode("abaz", out));
    EXPECT_EQ(out, "[ab][a]");
    EXPECT_FALSE(table.Encode("xy", out));
    ASSERT_TRUE(table.Decode("[ab][e]", out));
    EXPECT_EQ(out, "ab");
    table.Items(0)->SetValue("b"); // a change of an item reaches the scan tables
    // With item 0 now standing for b, the same text no longer matches as a pair: a gives [a] and b
    // gives [ab].
    ASSERT_TRUE(table.Encode("ab", out));
    EXPECT_EQ(out, "[a][ab]");
    EXPECT_EQ(table.Items(0)->DisplayName(), "[ab]");
    table.Items(0)->SetName("");
    EXPECT_EQ(table.Items(0)->DisplayName(), "TkwxmlEntity");
    // Decoding rules that no longer share their first character.
    table.Add("{x}", "x");
    ASSERT_TRUE(table.Decode("[a]{x}y{x", out));
    EXPECT_EQ(out, "axy{x");
}

TEST_F(TreeTest, NodesWithoutTableKeepTextUnchanged) {
    TkwxmlNode free(nullptr, "f");
    free.SetValue("a<b");
    EXPECT_EQ(free.XMLValue(), "a<b");
    EXPECT_EQ(free.IndentWidth(), 8);
    TkwxmlAttr attr("x");
    attr.SetValue("<");
    EXPECT_EQ(attr.XMLValue(), "<");
}

TEST_F(TreeTest, TypedValuesReadBackWhatTheyWrote) {
    auto n = NewNode("v");
    EXPECT_EQ(n->AsInteger(), 0);
    n->SetAsBoolean(true);
    EXPECT_EQ(n->Value(), "True");
    EXPECT_TRUE(n->AsBoolean());
    n->SetAsBoolean(false);
    EXPECT_EQ(n->Value(), "False");
    EXPECT_FALSE(n->AsBoolean());
    n->SetAsInteger(-42);
    EXPECT_EQ(n->AsInteger(), -42);
    n->SetAsFloat(0.1);
    EXPECT_DOUBLE_EQ(n->AsFloat(), 0.1);
    const TDateTime d = kwg::EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
    n->SetAsDateTime(d);
    // TDateTime counts in days, so 1e-9 is about 0.09 milliseconds: the text form may round, but
    // must not lose the seconds.
    EXPECT_NEAR(n->AsDateTime(), d, 1e-9);
    n->SetAsVariant(TkwVariant(std::int64_t{7}));
    EXPECT_EQ(n->Value(), "7");
    EXPECT_EQ(std::get<std::string>(n->AsVariant()), "7");
    n->SetValue("seven");
    EXPECT_THROW(n->AsInteger(), EConvertError);
    EXPECT_THROW(n->AsFloat(), EConvertError);
    EXPECT_THROW(n->AsBoolean(), EConvertError);
    EXPECT_THROW(n->AsDateTime(), EConvertError);
    // Empty text is an error for AsFloat, while AsInteger gave 0 for the new, empty node at the
    // start of this test.
    n->SetValue("");
    EXPECT_THROW(n->AsFloat(), EConvertError);
}

TEST_F(TreeTest, NodeTextLayout) {
    TkwxmlNode* task = Doc.FindNode("Project\\Task", true);
    ASSERT_EQ(task->Level(), 2);
    TkwxmlNode* name = task->AddChild();
    name->SetName("Name");
    name->SetValue("a<b");
    TkwxmlNode* id = task->AddChild();
    id->SetName("ID");
    id->SetAsInteger(3);
    std::string s;
    task->WriteXML(s);
    // Indentation starts below level 1, 8 spaces a level: Task at level 2 gets 8 and its children
    // at level 3 get 16. WriteXML replaces what s held, so one string serves for all the calls.
    EXPECT_EQ(s, Spaces(8) + "<Task>\r" + Spaces(16) + "<Name>a&lt;b</Name>\r" + Spaces(16) + "<ID>3</ID>\r" +
                     Spaces(8) + "</Task>");

    // A value and children: the value right after '>', the end tag on its own line.
    task->SetValue("v");
    task->WriteXML(s);
    // 15 characters are 8 spaces, the 6 of the start tag and v; the 16 at the end are a CR, 8
    // spaces and the 7 of the end tag.
    EXPECT_EQ(s.substr(0, 15), Spaces(8) + "<Task>v");
    EXPECT_EQ(s.substr(s.size() - 16), "\r" + Spaces(8) + "</Task>");

    TkwxmlNode* empty = Doc.RootNode()->AddChild();
    empty->SetName("Empty");
    empty->Attributes()->SetAttrValue("id", "7");
    empty->WriteXML(s);
    EXPECT_EQ(s, "<Empty id='7' />");
    empty->Attributes()->SetAttrValue("b", "2");
    empty->WriteXML(s);
    // Each attribute is written with a space on either side, hence the two spaces between
    // neighbours.
    EXPECT_EQ(s, "<Empty id='7'  b='2' />");
    empty->Attributes()->Clear();
    empty->WriteXML(s);
    EXPECT_EQ(s, "<Empty/>");
}

TEST_F(TreeTest, NegativeIndentWritesNoIndentation) {
    Doc.SetIndent(-3);
    // c is at level 3, so the usual layout would indent it by twice the width, here -6; a negative
    // width must end as no spaces, not as a huge count.
    TkwxmlNode* deep = Doc.FindNode("a\\b\\c", true);
    std::string s;
    deep->WriteXML(s);
    EXPECT_EQ(s, "<c/>");
}

TEST_F(TreeTest, AppendNodeMovesAndKeepsExisting) {
    TkwxmlNode* a = Doc.FindNode("root\\a", true);
    TkwxmlNode* b = Doc.FindNode("root\\b", true);
    TkwxmlNode* x = a->AddChild();
    TkwxmlNode* y = a->AddChild();
    EXPECT_EQ(a->AppendNode(x), 0); // already a child: nothing changes
    EXPECT_EQ(a->ChildCount(), 2);
    EXPECT_EQ(b->AppendNode(x), 0);
    EXPECT_EQ(x->Parent(), b);
    EXPECT_EQ(a->ChildCount(), 1);
    EXPECT_EQ(a->FirstChild(), y);
    EXPECT_EQ(a->IndexOfChild(x), -1);
    EXPECT_EQ(a->AppendNode(static_cast<TkwxmlNode*>(nullptr)), -1);

    // Only the moved node's own level changes.
    TkwxmlNode* deep = x->AddChild();
    // root is at level 1, b at 2, x at 3 and deep at 4. Moving x under the document root sets x to
    // 1, while deep keeps its 4.
    EXPECT_EQ(deep->Level(), 4);
    Doc.RootNode()->AppendNode(x);
    EXPECT_EQ(x->Level(), 1);
    EXPECT_EQ(deep->Level(), 4);
}

TEST_F(TreeTest, AppendNodeRefusesCycles) {
    TkwxmlNode* a = Doc.FindNode("a", true);
    TkwxmlNode* c = Doc.FindNode("a\\b\\c", true);
    EXPECT_THROW(c->AppendNode(a), EInvalidOperation);
    EXPECT_THROW(a->AppendNode(a), EInvalidOperation);
    EXPECT_THROW(a->AppendNode(Doc.RootNode()), EInvalidOperation);
    EXPECT_EQ(Doc.FindNode("a\\b\\c", false), c);
}

TEST_F(TreeTest, ChildNavigation) {
    TkwxmlNode* p = Doc.FindNode("p", true);
    EXPECT_EQ(p->FirstChild(), nullptr);
    EXPECT_EQ(p->LastChild(), nullptr);
    TkwxmlNode* c[3];
    for (auto& n : c)
        n = p->AddChild();
    EXPECT_EQ(p->NextChild(c[0]), c[1]);
    EXPECT_EQ(p->NextChild(c[2]), nullptr);
    EXPECT_EQ(p->PriorChild(c[0]), nullptr);
    EXPECT_EQ(p->PriorChild(c[2]), c[1]);
    EXPECT_EQ(p->NextChild(p), nullptr); // not a child
    EXPECT_EQ(p->LastChild(), c[2]);

    p->DeleteChild(1);
    EXPECT_EQ(p->NextChild(c[0]), c[2]);
    EXPECT_EQ(p->IndexOfChild(c[2]), 1);
    // From here taken owns c[0] and frees it at the end of the test; c[1] is gone already, so only
    // c[2] still belongs to p.
    std::unique_ptr<TkwxmlNode> taken = p->RemoveChild(c[0]);
    ASSERT_EQ(taken.get(), c[0]);
    EXPECT_EQ(taken->Parent(), nullptr);
    EXPECT_EQ(p->ChildCount(), 1);
    delete c[2]; // a node freed directly leaves its parent
    EXPECT_FALSE(p->HasChildren());
    EXPECT_THROW(p->Child(0), EListError);
    EXPECT_THROW(p->DeleteChild(-1), EListError);
}

TEST_F(TreeTest, FindChildIsExactAndFirstWins) {
    TkwxmlNode* p = Doc.FindNode("p", true);
    TkwxmlNode* first = p->AddChild();
    first->SetName("Name");
    p->AddChild()->SetName("Name");
    EXPECT_EQ(p->FindChild("Name"), first);
    EXPECT_EQ(p->FindChild("name"), nullptr);
}

TEST_F(TreeTest, FindPath) {
    TkwxmlNode* root = Doc.RootNode();
    TkwxmlNode* tasks = root->FindPath("Project\\Tasks", true);
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->Name(), "Tasks");
    EXPECT_EQ(tasks->Parent()->Name(), "Project");
    EXPECT_EQ(root->FindPath(" Project \\ Tasks ", false), tasks);
    EXPECT_EQ(root->FindPath("Project\\Tasks\\", false), tasks);
    EXPECT_EQ(root->FindPath("Project\\View", false), nullptr);
    EXPECT_EQ(root->FindChild("Project")->ChildCount(), 1);

    // A leading backslash makes the first segment empty, which fails even with the create flag; a
    // trailing one, as above, is ignored.
    EXPECT_EQ(root->FindPath("\\Project", true), nullptr);
    EXPECT_EQ(root->FindPath("", true), nullptr);
    // Segments are handled one by one, so New exists before the empty second segment stops the
    // walk. A path that fails may thus leave its first part in the tree.
    EXPECT_EQ(root->FindPath("New\\\\Tasks", true), nullptr);
    ASSERT_NE(root->FindChild("New"), nullptr); // the first segment was created
    EXPECT_FALSE(root->FindChild("New")->HasChildren());
}

TEST_F(TreeTest, AttributeSet) {
    TkwxmlAttrSet* set = Doc.FindNode("e", true)->Attributes();
    EXPECT_FALSE(set->HasAttributes());
    set->SetAttrValue("a", "1");
    set->SetAttrValue("b", "<2>");
    set->SetAttrValue("a", "3");
    ASSERT_EQ(set->Count(), 2);
    EXPECT_EQ(set->Items(0)->Value(), "3");
    EXPECT_EQ(set->Items(1)->XMLValue(), "&lt;2&gt;");
    std::string v = "unchanged";
    // A missing name leaves v alone, so a caller can put its default there before the call.
    set->GetAttrValue("missing", v);
    EXPECT_EQ(v, "unchanged");
    set->GetAttrValue("b", v);
    EXPECT_EQ(v, "<2>");
    std::string s;
    set->WriteXML(s);
    EXPECT_EQ(s, " a='3'  b='&lt;2&gt;' ");

    TkwxmlAttrSet* other = Doc.FindNode("f", true)->Attributes();
    TkwxmlAttr* a = set->Find("a");
    EXPECT_EQ(set->Add(a), 0);
    EXPECT_EQ(other->Add(a), 0);
    EXPECT_EQ(a->Owner(), other);
    EXPECT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Add(static_cast<TkwxmlAttr*>(nullptr)), -1);
    delete other->Find("a"); // leaves its set
    EXPECT_EQ(other->Count(), 0);
    std::unique_ptr<TkwxmlAttr> b = set->Remove(set->Find("b"));
    EXPECT_EQ(b->Owner(), nullptr);
    EXPECT_EQ(set->Count(), 0);
}

TEST_F(TreeTest, Declaration) {
    TkwxmlDeclare decl(Parser());
    std::string s;
    decl.WriteXML(s);
    // Without attributes the declaration writes nothing, yet GetVersion answers 1.0, so a version
    // read does not mean that one is written.
    EXPECT_EQ(s, "");
    EXPECT_EQ(decl.GetVersion(), "1.0");
    decl.SetVersion("1.1");
    decl.Attributes()->SetAttrValue("encoding", "UTF-8");
    decl.WriteXML(s);
    EXPECT_EQ(s, "<?xml  version='1.1'  encoding='UTF-8' ?>\r");
    decl.ClearAttributes();
    EXPECT_EQ(decl.GetVersion(), "1.0");
}

TEST_F(TreeTest, DeepTreeIsBuiltWrittenCopiedAndFreedWithoutRecursion) {
    constexpr int kDepth = 200000;
    // Indentation grows with depth: at 8 spaces a level the start tags alone would take some 160
    // GB.
    Doc.SetIndent(0);
    TkwxmlNode* n = Doc.FindNode("d", true);
    for (int i = 1; i < kDepth; ++i) {
        n = n->AddChild();
        n->SetName("d");
    }
    n->SetValue("leaf");
    EXPECT_EQ(n->Level(), kDepth);
    std::string s;
    Doc.RootNode()->FirstChild()->WriteXML(s);
    // Each of the 199999 outer elements takes 9 characters, 3 for the start tag, 4 for the end tag
    // and 2 CRs; the leaf takes 11, which makes 1800002.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(kDepth - 1) * 9 + 11);
    EXPECT_EQ(s.substr(0, 8), "<d>\r<d>\r");
    EXPECT_NE(s.find("\r<d>leaf</d>\r</d>\r"), std::string::npos);
    std::unique_ptr<TkwxmlNode> copy = Doc.RootNode()->FirstChild()->Clone();
    std::string t;
    copy->WriteXML(t);
    EXPECT_EQ(t, s);
    // Freeing is tested too: a destructor that called itself for each child could run out of stack
    // at this depth.
    copy.reset();
    Doc.RootNode()->ClearChildren();
    EXPECT_FALSE(Doc.RootNode()->HasChildren());
}

TEST_F(TreeTest, EntitysAssignCopiesItems) {
    TkwxmlEntitys table;
    table.Add("&x;", "x");
    Doc.SetEntitys(&table);
    ASSERT_EQ(Doc.Entitys()->Count(), 1);
    EXPECT_EQ(Doc.Entitys()->Items(0)->Name(), "&x;");
    auto n = NewNode("n");
    n->SetValue("x<");
    // The document's table now holds just the one item, so the less-than sign is no longer
    // escaped.
    EXPECT_EQ(n->XMLValue(), "&x;<");
    TStringList notEntities;
    EXPECT_THROW(Doc.Entitys()->Assign(&notEntities), EAssignError);
}

} // namespace
