// Document component: defaults, the exact file layout, load/analyse/save round trips, events,
// file errors and safe saving.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/common/ScratchDir.h"
#include "xml/kwXMLDoc.h"

namespace fs = std::filesystem;

namespace {

// Builds or loads trees in a document component, saves them, and compares the bytes, stored lines,
// flags and errors with fixed expectations. A tree is reached in two ways: through the stored text
// lines, which are then analysed, or straight from a file or a string without keeping lines, and
// both ways are held to the same outcome. The comparisons are made on raw bytes, since line ends,
// quotes and indentation are part of what is checked. Files go into a scratch directory supplied
// by the fixture's base, and a test that reloads its own output uses a second document, so nothing
// left in the first can help it.
std::string Spaces(int N) { return std::string(static_cast<std::size_t>(N), ' '); }

// Binary mode keeps CR LF as it is on disk. A file that cannot be opened gives an empty string, so
// a missing file shows up as a failed comparison and not as an error of its own.
std::string ReadBytes(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces a file that already exists. The stream is flushed and closed when it goes out of scope,
// so the bytes are on hand for a load on the next line of a test.
void WriteBytes(const fs::path& P, const std::string& S) {
    std::ofstream out(P, std::ios::binary);
    out << S;
}

// GoogleTest makes a new fixture object for each test, so Doc starts with its defaults every time.
// Dir / "x" and P("x") name the same file, as a path and as a string.
class DocumentTest : public TScratchDirTest {
protected:

    // The example project of the file layout: Name "R&D" and one task with ID 1.
    void BuildExample(TkwXMLDocument& D) {
        // Clearing drops the nodes and the text but keeps the declaration, so a version set
        // earlier would still be written.
        D.Clear();
        // With true, the steps of the path that are missing are created. The value is given as
        // plain text; the ampersand becomes "&amp;" only in the written text.
        D.FindNode("Project\\Name", true)->SetValue("R&D");
        // AddChild adds a new node on every call, where FindNode would return one that is there
        // already. The node is named afterwards.
        TkwxmlNode* task = D.FindNode("Project\\Tasks", true)->AddChild();
        task->SetName("Task");
        TkwxmlNode* id = task->AddChild();
        id->SetName("ID");
        id->SetAsInteger(1);
    }

    TkwXMLDocument Doc;
};

// The declaration is written with two spaces after "<?xml" and with single quotes. The top element
// starts at column 0 and each level below adds 8 spaces, so ID, three levels down, stands at 24.
const std::string kExampleFile = "<?xml  version='1.0' ?>\r\n"
                                 "<Project>\r\n" +
                                 Spaces(8) + "<Name>R&amp;D</Name>\r\n" + Spaces(8) + "<Tasks>\r\n" + Spaces(16) +
                                 "<Task>\r\n" + Spaces(24) + "<ID>1</ID>\r\n" + Spaces(16) + "</Task>\r\n" +
                                 Spaces(8) + "</Tasks>\r\n"
                                 "</Project>\r\n";

TEST_F(DocumentTest, NewDocumentDefaults) {
    EXPECT_EQ(Doc.XMLVersion(), "1.0");
    EXPECT_EQ(Doc.Indent(), 8);
    ASSERT_EQ(Doc.Entitys()->Count(), 5);
    // The entities are compared by index, so their order is fixed here as well as their content.
    const char* names[] = {"&lt;", "&gt;", "&quot;", "&apos;", "&amp;"};
    const char* values[] = {"<", ">", "\"", "'", "&"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Doc.Entitys()->Items(i)->Name(), names[i]);
        EXPECT_EQ(Doc.Entitys()->Items(i)->Value(), values[i]);
    }
    EXPECT_EQ(Doc.Entitys()->Owner(), &Doc);
    EXPECT_FALSE(Doc.RootNode()->HasChildren());
    EXPECT_EQ(Doc.RootNode()->Name(), "RootNode");
    // The stored lines are empty although the document has a declaration: they are filled by a
    // load, a save or UpdateXMLText, not by the tree itself.
    EXPECT_EQ(Doc.XMLText()->Count(), 0);

    Doc.SaveToFile(P("new.xml"));
    // A document without nodes still writes its declaration, and loading that file gives an empty
    // tree again and no error.
    EXPECT_EQ(ReadBytes(Dir / "new.xml"), "<?xml  version='1.0' ?>\r\n");
    TkwXMLDocument other;
    other.LoadFromFile(P("new.xml"), true);
    EXPECT_FALSE(other.RootNode()->HasChildren());
    EXPECT_EQ(other.XMLVersion(), "1.0");
}

TEST_F(DocumentTest, SavesTheExactLayout) {
    BuildExample(Doc);
    Doc.SaveToFile(P("p.xmlprj"));
    EXPECT_EQ(ReadBytes(Dir / "p.xmlprj"), kExampleFile);
    // Saving also refreshes the stored lines. The example has nine: the declaration, six lines
    // from Name to the closing Tasks tag, and the two Project tags. Index 2 is the Name line, and
    // it holds the escaped text without its line break.
    ASSERT_EQ(Doc.XMLText()->Count(), 9);
    EXPECT_EQ(Doc.XMLText()->Strings(2), Spaces(8) + "<Name>R&amp;D</Name>");

    std::ostringstream out;
    Doc.SaveToStream(out);
    EXPECT_EQ(out.str(), kExampleFile);
}

TEST_F(DocumentTest, LoadAnalyseSaveIsStable) {
    WriteBytes(Dir / "in.xml", kExampleFile);
    Doc.LoadFromFile(P("in.xml"), true);
    EXPECT_EQ(Doc.FindNode("Project\\Name", false)->Value(), "R&D");
    EXPECT_EQ(Doc.FindNode("Project\\Tasks\\Task\\ID", false)->AsInteger(), 1);
    Doc.SaveToFile(P("out.xml"));
    EXPECT_EQ(ReadBytes(Dir / "out.xml"), kExampleFile);
}

// The input has double quotes, lone line feeds, two-space indentation, several elements on one
// line and no final break. None of this is remembered, so the saved bytes equal the standard
// layout.
TEST_F(DocumentTest, ForeignLineEndsAndLayoutAreAccepted) {
    std::istringstream in("<?xml version=\"1.0\"?>\n<Project>\n  <Name>R&amp;D</Name>\n  <Tasks><Task>"
                          "<ID>1</ID></Task></Tasks></Project>");
    Doc.LoadFromStream(in, true);
    std::ostringstream out;
    Doc.SaveToStream(out);
    EXPECT_EQ(out.str(), kExampleFile);
}

// A lone LF, a lone CR and a CR LF pair each count as one break, so the pair must not turn into
// two. After a save and reload the value holds CR LF, whatever breaks it was set with.
TEST_F(DocumentTest, ValueLineBreaksComeBackAsCRLF) {
    Doc.FindNode("P\\Note", true)->SetValue("one\ntwo\rthree\r\nfour");
    std::ostringstream out;
    Doc.SaveToStream(out);
    EXPECT_EQ(out.str(), "<?xml  version='1.0' ?>\r\n<P>\r\n" + Spaces(8) +
                             "<Note>one\r\ntwo\r\nthree\r\nfour</Note>\r\n</P>\r\n");
    std::istringstream in(out.str());
    TkwXMLDocument other;
    other.LoadFromStream(in, true);
    EXPECT_EQ(other.FindNode("P\\Note", false)->Value(), "one\r\ntwo\r\nthree\r\nfour");
}

TEST_F(DocumentTest, DocumentTextIsTheWrittenTextSplitIntoLines) {
    // The document text is produced in its CR LF form directly; it must equal the writer's
    // text split into lines, whatever line breaks names and values hold.
    const char* texts[] = {"a\rb", "a\nb", "a\r\nb", "a\n\rb", "end\r", "end\n", "\rstart", "\nstart", "\r\n\r", ""};
    // Both the joined text and the count are compared, because the text alone can hide a
    // difference: one entry "a\r\nb" joins to the same text as the two entries "a" and "b".
    auto check = [&] {
        std::string written;
        Doc.Parser()->WriteDocument(written);
        TStringList expected;
        expected.SetText(written);
        Doc.UpdateXMLText();
        EXPECT_EQ(Doc.XMLText()->Text(), expected.Text());
        EXPECT_EQ(Doc.XMLText()->Count(), expected.Count());
    };
    check(); // declaration only
    Doc.Declare()->ClearAttributes();
    check(); // nothing at all
    // A lone CR inside the version brings a line break into an attribute of the declaration too.
    Doc.SetXMLVersion("1\r0");
    TkwxmlNode* top = Doc.FindNode("top", true);
    // Each of the ten texts makes two nodes: a leaf with the text as value and attribute, and a
    // parent with the text in its name and value plus a child, which is laid out over several
    // lines. All twenty are then checked in one go.
    for (const char* t : texts) {
        TkwxmlNode* leaf = top->AddChild();
        leaf->SetName("v");
        leaf->SetValue(t);
        leaf->Attributes()->SetAttrValue("a", t);
        TkwxmlNode* parent = top->AddChild();
        // A name with a line break is not legal XML. That does no harm here, as the text is only
        // split into lines and never parsed again.
        parent->SetName(std::string("n") + t);
        parent->SetValue(t);
        parent->AddChild()->SetName("c");
    }
    check();
}

TEST_F(DocumentTest, FindNodeCreatesOnlyWhenAsked) {
    EXPECT_EQ(Doc.FindNode("Project\\View", false), nullptr);
    // A failed search must leave no trace, not even the first step of the path.
    EXPECT_FALSE(Doc.RootNode()->HasChildren());
    TkwxmlNode* view = Doc.FindNode("Project\\View", true);
    ASSERT_NE(view, nullptr);
    // The same node has to come back, not an equal one, so a pointer from an earlier call stays
    // usable. Paths start below RootNode, which is not a step itself.
    EXPECT_EQ(Doc.FindNode("Project\\View", false), view);
    EXPECT_EQ(Doc.RootNode()->FirstChild()->Name(), "Project");
}

TEST_F(DocumentTest, FileWithoutDeclarationDropsIt) {
    std::istringstream in("<a/>");
    Doc.LoadFromStream(in, true);
    // XMLVersion answers "1.0" even without a declaration, so it cannot be used to tell whether
    // one will be written.
    EXPECT_EQ(Doc.XMLVersion(), "1.0");
    std::ostringstream out;
    Doc.SaveToStream(out);
    EXPECT_EQ(out.str(), "<a/>\r\n");
}

TEST_F(DocumentTest, OnlyTheFirstTopElementIsSaved) {
    std::istringstream in("<a/>\r\n<b/>\r\n");
    Doc.LoadFromStream(in, true);
    // Both top elements stay in the tree and can be reached through RootNode; the second is left
    // out only when the document is written.
    EXPECT_EQ(Doc.RootNode()->ChildCount(), 2);
    std::ostringstream out;
    Doc.SaveToStream(out);
    EXPECT_EQ(out.str(), "<a/>\r\n");
}

TEST_F(DocumentTest, AnalyseEvents) {
    int before = 0, after = 0;
    Doc.SetBeforeAnalyse(TkwXMLEvent::FromCallable([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Doc);
        ++before;
    }));
    Doc.SetAfterAnalyse(TkwXMLEvent::FromCallable([&](TObject*) { ++after; }));
    // The wrong end tag raises during the analysis, so the event before it has fired and the one
    // after it has not.
    std::istringstream bad("<a></b>");
    EXPECT_THROW(Doc.LoadFromStream(bad, true), Exception);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    std::istringstream good("<a/>");
    // With false the text is only stored and no event fires. The later Analyse call works on that
    // stored text, which brings the counts to 2 and 1.
    Doc.LoadFromStream(good, false);
    EXPECT_EQ(before, 1);
    Doc.Analyse();
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
}

// The indent is the number of spaces per level, so c, two levels below the top element, stands at
// 8 with an indent of 4. An indent of 0 removes the spaces but keeps the line breaks.
TEST_F(DocumentTest, IndentApplies) {
    Doc.SetIndent(4);
    Doc.FindNode("a\\b\\c", true);
    std::ostringstream out;
    Doc.SaveToStream(out);
    EXPECT_EQ(out.str(), "<?xml  version='1.0' ?>\r\n<a>\r\n    <b>\r\n        <c/>\r\n    </b>\r\n</a>\r\n");
    Doc.SetIndent(0);
    std::ostringstream flat;
    Doc.SaveToStream(flat);
    EXPECT_EQ(flat.str(), "<?xml  version='1.0' ?>\r\n<a>\r\n<b>\r\n<c/>\r\n</b>\r\n</a>\r\n");
}

TEST_F(DocumentTest, ClearKeepsDeclarationAndEntities) {
    BuildExample(Doc);
    Doc.UpdateXMLText();
    // The version is set after the text was made and before Clear, which shows that Clear empties
    // the nodes and lines but does not reset the declaration to "1.0".
    Doc.SetXMLVersion("1.1");
    Doc.Clear();
    EXPECT_FALSE(Doc.RootNode()->HasChildren());
    EXPECT_EQ(Doc.XMLText()->Count(), 0);
    EXPECT_EQ(Doc.XMLVersion(), "1.1");
    EXPECT_EQ(Doc.Entitys()->Count(), 5);
}

TEST_F(DocumentTest, XMLTextIsCopiedOnAssignment) {
    TStringList lines;
    lines.Add("<a>");
    lines.Add("x</a>");
    Doc.SetXMLText(&lines);
    // Emptying the caller's list would empty the document's text as well if only the pointer were
    // kept. The value comes out as "x", without the line break that follows the start tag.
    lines.Clear();
    ASSERT_EQ(Doc.XMLText()->Count(), 2);
    Doc.Analyse();
    EXPECT_EQ(Doc.RootNode()->FirstChild()->Value(), "x");
}

// Cleared lists share one empty text; what is added to one reaches no other.
TEST_F(DocumentTest, ClearedListsStayApart) {
    TStringList a, b;
    a.Add("x");
    b.Add("y");
    a.Clear();
    b.Clear();
    a.Add("1");
    // Checked before b gets an entry of its own: had the first Add written into a shared text, b
    // would already show it.
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Text(), "");
    b.Add("2");
    EXPECT_EQ(a.Text(), "1\r\n");
    EXPECT_EQ(b.Text(), "2\r\n");
}

// A break ends a line and does not open a new one, so "a\r\n" is one line, while "\r" is one empty
// line. "a\n\r\n" gives "a" and "", because the LF stands alone and the CR LF after it is a single
// break.
TEST_F(DocumentTest, StringListSplitsLikeATextFile) {
    struct Case {
        std::string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb\r\n\r\n", {"a", "", "b", ""}},
        {"\r", {""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb\n", {"a", "b"}},
        {"a\r\nb\r", {"a", "b"}},
        {"a\n\r\n", {"a", ""}},
        {"\r\n", {""}},
    };
    // The same bytes go through a string, a file and a stream, and all three must split them
    // alike.
    for (const Case& c : cases) {
        TStringList fromText, fromFile, fromStream;
        fromText.SetText(c.Text);
        WriteBytes(Dir / "lines.txt", c.Text);
        fromFile.LoadFromFile(P("lines.txt"));
        std::istringstream in(c.Text);
        fromStream.LoadFromStream(in);
        for (const TStringList* l : {&fromText, &fromFile, &fromStream}) {
            ASSERT_EQ(l->Count(), static_cast<int>(c.Lines.size())) << c.Text;
            for (int i = 0; i < l->Count(); ++i)
                EXPECT_EQ(l->Strings(i), c.Lines[static_cast<std::size_t>(i)]);
            EXPECT_EQ(l->Text(), fromText.Text());
        }
    }
    TStringList l;
    l.Add("a\r\nb"); // one entry holding a line break stays one entry
    l.Add("c");
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Strings(0), "a\r\nb");
    // The valid indexes run from 0 to Count() - 1, so 2 is already out of range and raises.
    EXPECT_THROW(l.Strings(2), EListError);
}

// A load that cannot open its file must raise before it touches the document, so both the stored
// lines and the tree are compared afterwards. A directory counts as a file that cannot be opened,
// for loading and for saving.
TEST_F(DocumentTest, MissingOrUnreadableFilesRaiseAndKeepTheText) {
    BuildExample(Doc);
    Doc.UpdateXMLText();
    const std::string before = Doc.XMLText()->Text();
    try {
        Doc.LoadFromFile(P("missing.xml"), true);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + P("missing.xml") + "\". No such file or directory");
    }
    EXPECT_THROW(Doc.LoadFromFile(Dir.string(), true), EFOpenError);
    EXPECT_EQ(Doc.XMLText()->Text(), before);
    EXPECT_NE(Doc.FindNode("Project\\Tasks", false), nullptr);
    EXPECT_THROW(Doc.SaveToFile(P("no_dir/x.xml")), EFCreateError);
    EXPECT_THROW(Doc.SaveToFile(Dir.string()), EFCreateError);
}

TEST_F(DocumentTest, FailedSaveLeavesThePreviousFile) {
    WriteBytes(Dir / "keep.xml", "previous");
    // A file size limit makes the write itself fail, even for a privileged user.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit fails
    // with an error that the save can report.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, as a process without privileges may raise it again up to the
    // hard limit. 1024 bytes is far below the value of 100000 characters.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TkwxmlNode* big = Doc.FindNode("big", true);
    big->SetValue(std::string(100000, 'x'));
    EXPECT_THROW(Doc.SaveToFile(P("keep.xml")), EStreamError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler belong to the whole process, so both are put back before anything
    // else is written.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadBytes(Dir / "keep.xml"), "previous");
    // keep.xml must be the only entry, which also relies on the scratch directory being empty when
    // the test starts.
    int files = 0;
    for (const auto& e : fs::directory_iterator(Dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "the temporary file was left behind";

    // The superuser passes permission checks, so a directory without write permission would not
    // stop the save. For others it does, although keep.xml itself could be written: a new file
    // cannot be created beside it.
    if (::geteuid() != 0) {
        fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(Doc.SaveToFile(P("keep.xml")), EFCreateError);
        // Write permission has to come back, or the directory's contents could not be removed.
        fs::permissions(Dir, fs::perms::owner_all);
        EXPECT_EQ(ReadBytes(Dir / "keep.xml"), "previous");
    }
}

TEST_F(DocumentTest, SaveKeepsPermissionsAndFollowsLinks) {
    WriteBytes(Dir / "real.xml", "old");
    // Mode 0640 is set explicitly, so a save that recreated the file with default permissions
    // would most likely be noticed.
    fs::permissions(Dir / "real.xml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(Dir / "real.xml", Dir / "link.xml");
    BuildExample(Doc);
    Doc.SaveToFile(P("link.xml"));
    // Replacing the link by a regular file would pass a check of the content read through
    // link.xml, but real.xml would still hold "old".
    EXPECT_TRUE(fs::is_symlink(Dir / "link.xml"));
    EXPECT_EQ(ReadBytes(Dir / "real.xml"), kExampleFile);
    EXPECT_EQ(fs::status(Dir / "real.xml").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(DocumentTest, WrittenFilesAreWellFormedForXmllint) {
    if (std::system("xmllint --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    Doc.Clear();
    TkwxmlNode* p = Doc.FindNode("Project", true);
    p->Attributes()->SetAttrValue("version", "1.0");
    // Holds both kinds of quote and the three markup characters, so the attribute is well formed
    // only if they are escaped.
    p->Attributes()->SetAttrValue("tricky", "a'b\"c<d>e&f");
    Doc.FindNode("Project\\Name", true)->SetValue("R&D <\"quoted\"> 'single' Ünïcödé");
    Doc.FindNode("Project\\Note", true)->SetValue("line one\r\nline two\nthree");
    TkwxmlNode* tasks = Doc.FindNode("Project\\Tasks", true);
    for (int i = 0; i < 50; ++i) {
        TkwxmlNode* t = tasks->AddChild();
        t->SetName("Task");
        t->Attributes()->SetAttrValue("id", std::to_string(i));
        TkwxmlNode* n = t->AddChild();
        n->SetName("Name");
        n->SetValue("Task " + std::to_string(i) + " & <sub>");
        TkwxmlNode* d = t->AddChild();
        d->SetName("Start");
        // The day runs from 1 to 28 and starts over, so i = 27 gives 28 and i = 28 gives 1, and
        // the date is valid for all 50 tasks.
        d->SetAsDateTime(kwg::EncodeDateTime(2026, 1, 1 + i % 28, 8, 0, 0, 0));
        t->AddChild()->SetName("Segments");
    }
    Doc.FindNode("Project\\View\\Options", true)->SetAsBoolean(true);
    for (int indent : {8, 0, 3}) {
        Doc.SetIndent(indent);
        const std::string file = P("lint" + std::to_string(indent) + ".xml");
        Doc.SaveToFile(file);
        // An exit status of 0 means that the file is well formed. On failure the file's content
        // goes into the message.
        EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0) << ReadBytes(file);
    }
    Doc.SetXMLVersion("1.0");
    TkwXMLDocument empty;
    empty.SaveToFile(P("empty_decl.xml"));
    // A declaration alone is not a document for xmllint; the engine writes it that way on purpose.
    EXPECT_NE(std::system(("xmllint --noout '" + P("empty_decl.xml") + "' 2>/dev/null").c_str()), 0);
}

TEST_F(DocumentTest, DeepDocumentLoadsSavesAndReloads) {
    // Deep enough that a parser, writer or destructor calling itself once per level could run out
    // of stack.
    constexpr int kDepth = 200000;
    std::string text = "<?xml  version='1.0' ?>\r\n";
    for (int i = 0; i < kDepth; ++i)
        text += "<d>\r\n";
    for (int i = 0; i < kDepth; ++i)
        text += "</d>\r\n";
    WriteBytes(Dir / "deep.xml", text);
    Doc.LoadFromFile(P("deep.xml"), true);
    // With the default indent of 8 the spaces alone would take about 320 GB: 8 times the depth,
    // twice per element, summed over 200000 levels.
    Doc.SetIndent(0);
    Doc.SaveToFile(P("deep_out.xml"));
    // The innermost element has neither value nor children.
    std::string expected = "<?xml  version='1.0' ?>\r\n";
    // Counting from 1 gives 199999 start tags, and the empty innermost element makes up the
    // 200000.
    for (int i = 1; i < kDepth; ++i)
        expected += "<d>\r\n";
    expected += "<d/>\r\n";
    for (int i = 1; i < kDepth; ++i)
        expected += "</d>\r\n";
    EXPECT_EQ(ReadBytes(Dir / "deep_out.xml"), expected);
    TkwXMLDocument again;
    again.LoadFromFile(P("deep_out.xml"), true);
    // The top element has level 1, so the third step of the path has level 3.
    EXPECT_EQ(again.FindNode("d\\d\\d", false)->Level(), 3);
}

TEST_F(DocumentTest, CorpusFilesLoadOrFailCleanly) {
    const fs::path corpus = KWG_XML_CORPUS;
    ASSERT_TRUE(fs::is_directory(corpus));
    int count = 0;
    for (const auto& e : fs::directory_iterator(corpus)) {
        ++count;
        TkwXMLDocument d;
        try {
            // A file may be refused, but only with an Exception; anything else that is thrown
            // fails the test.
            d.LoadFromFile(e.path().string(), true);
        } catch (const Exception&) {
            continue;
        }
        // The first save may differ from the file, as it brings it into the standard layout.
        // Saving what was reloaded from it must then change nothing.
        std::ostringstream first;
        d.SaveToStream(first);
        std::istringstream in(first.str());
        TkwXMLDocument again;
        again.LoadFromStream(in, true);
        std::ostringstream second;
        again.SaveToStream(second);
        EXPECT_EQ(second.str(), first.str()) << e.path();
    }
    // Without this an empty corpus directory would pass.
    EXPECT_GT(count, 0);
}

// What a document analysed from the file holds, as the bytes it writes, the text-end flags and
// the error it raised.
std::string Outcome(TkwXMLDocument& D, const std::function<void()>& Load) {
    std::string error;
    try {
        Load();
    } catch (const Exception& E) {
        error = E.what();
    }
    std::string written;
    // The tree is written even after an error, so what a failed analysis leaves behind is compared
    // too.
    D.Parser()->WriteDocument(written);
    // The flags become 0 or 1, so a run with both flags off and no error ends in "|00|". The final
    // bar with nothing after it is what marks success for the caller.
    return written + "|" + std::to_string(D.Parser()->EndedInsideElement()) +
           std::to_string(D.Parser()->StoppedAtNul()) + "|" + error;
}

TEST_F(DocumentTest, AnalysingAFileGivesTheTreeALoadGivesWithoutItsText) {
    // Mapped texts (CR LF throughout) and texts whose line breaks a load changes first.
    std::vector<std::string> texts = {
        kExampleFile,
        "<?xml version=\"1.0\"?>\n<P>\n  <Note>one\ntwo</Note>\n  <N a='1'>x&amp;y</N>\n</P>",
        "<P>\r\n<Note>one\r\ntwo</Note>\r\n</P>", // a final break missing
        std::string("<P><A>1</A>\r\n\0<B>2</B></P>\r\n", 29),
        "<P>\r\n<A>1</A>\r\n",
        "<P><A>1</B></P>\r\n",
        "<P>\n<A>1</B></P>\n", // refused, and not in line form
        "",
    };
    // Small files are read, larger ones mapped: both ways, in line form and not.
    std::string large = "<P>\r\n";
    // 80 KiB is above the 64 KiB at which reading gives way to mapping. The two texts made from it
    // differ only in the final break.
    while (large.size() < (std::size_t(80) << 10))
        large += "        <A>" + std::to_string(large.size()) + "</A>\r\n";
    texts.push_back(large + "</P>\r\n");
    texts.push_back(large + "</P>\n");
    // Either side of the switch from reading to mapping.
    for (const std::size_t size : {std::size_t(64) << 10, (std::size_t(64) << 10) + 1}) {
        std::string edge = "<P>\r\n";
        // Stops less than 33 bytes short of the size. An element here takes at most 14 bytes, so
        // after "<B>" and with 8 bytes set aside for the end tags, between 8 and 21 are left to
        // fill, and the subtraction below cannot wrap.
        while (edge.size() + 32 < size)
            edge += "<A>" + std::to_string(edge.size()) + "</A>\r\n";
        edge += "<B>";
        edge.append(size - edge.size() - 8, 'x');
        edge += "</B></P>";
        ASSERT_EQ(edge.size(), size);
        texts.push_back(edge);
        // The end tags take the last 8 bytes, so this is the last x of the value and the length
        // stays the same.
        edge[size - 9] = '\n'; // a lone line feed: not in line form
        texts.push_back(edge);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        WriteBytes(Dir / "f.xml", texts[i]);
        TkwXMLDocument loaded, analysed;
        // The ordinary load is the reference; the two direct ways must give the same bytes, flags
        // and error message.
        const std::string expected = Outcome(loaded, [&] { loaded.LoadFromFile(P("f.xml"), true); });
        int before = 0, after = 0;
        analysed.SetBeforeAnalyse(TkwXMLEvent::FromCallable([&](TObject*) { ++before; }));
        analysed.SetAfterAnalyse(TkwXMLEvent::FromCallable([&](TObject*) { ++after; }));
        EXPECT_EQ(Outcome(analysed, [&] { analysed.AnalyseFile(P("f.xml")); }), expected) << i;
        EXPECT_EQ(analysed.XMLText()->Count(), 0) << i;
        EXPECT_EQ(before, 1) << i;
        // The event after the analysis fires once on success and not at all when an error was
        // raised.
        EXPECT_EQ(after, expected.back() == '|' ? 1 : 0) << i;
        // The same bytes in memory.
        TkwXMLDocument fromText;
        EXPECT_EQ(Outcome(fromText, [&] { fromText.AnalyseText(texts[i]); }), expected) << i;
        EXPECT_EQ(fromText.XMLText()->Count(), 0) << i;
    }
    const fs::path corpus = KWG_XML_CORPUS;
    for (const auto& e : fs::directory_iterator(corpus)) {
        TkwXMLDocument loaded, analysed;
        EXPECT_EQ(Outcome(analysed, [&] { analysed.AnalyseFile(e.path().string()); }),
                  Outcome(loaded, [&] { loaded.LoadFromFile(e.path().string(), true); }))
            << e.path();
    }
}

TEST_F(DocumentTest, AnalysingAFileThatIsCutMeanwhileRaises) {
    std::string text = "<P>\r\n";
    // Makes the file larger than 64 KiB with its last line, so it is mapped and the cut hits pages
    // the parser has yet to read.
    while (text.size() < 64 * 1024)
        text += "        <A>" + std::to_string(text.size()) + "</A>\r\n";
    text += "</P>\r\n";
    WriteBytes(Dir / "f.xml", text);
    // Another program cuts the file once it is open, before the parser reaches its end.
    Doc.SetBeforeAnalyse(
        TkwXMLEvent::FromCallable([&](TObject*) { ASSERT_EQ(::truncate(P("f.xml").c_str(), 100), 0); }));
    try {
        // Touching a mapped page that lies wholly past the new end raises SIGBUS on Linux, which
        // has to arrive here as an ordinary exception.
        Doc.AnalyseFile(P("f.xml"));
        FAIL() << "no error";
    } catch (const EReadError& E) {
        EXPECT_EQ(std::string(E.what()),
                  "Cannot read file \"" + P("f.xml") + "\". It was changed while it was read.");
    }
    EXPECT_FALSE(Doc.RootNode()->HasChildren());
    // The rest of the page holding the new end reads as zero bytes, so the cut could pass for a
    // text that ends at a NUL.
    EXPECT_FALSE(Doc.Parser()->StoppedAtNul());
    // Files that cannot be read raise as a load raises.
    for (const std::string& name : {P("missing.xml"), Dir.string()}) {
        TkwXMLDocument loaded, analysed;
        EXPECT_EQ(Outcome(analysed, [&] { analysed.AnalyseFile(name); }),
                  Outcome(loaded, [&] { loaded.LoadFromFile(name, true); }));
    }
}

// Large texts are checked in parts on several threads: a break or a NUL anywhere counts, at a
// part's edge too.
TEST_F(DocumentTest, LargeTextsAreCheckedWhole) {
    std::string big = "<P>\r\n";
    while (big.size() < (std::size_t(20) << 20))
        big += "        <A>123456789</A>\r\n";
    big += "</P>\r\n";
    EXPECT_TRUE(TStringList::InListForm(big));
    for (int eighth = 0; eighth <= 8; ++eighth) {
        // The first round starts at 0, the maximum keeping 0 - 1 from wrapping, and finds the LF
        // at index 4. The last starts at the final byte, itself an LF, so a break is found every
        // time.
        const std::size_t lf = big.find('\n', std::max<std::size_t>(big.size() * eighth / 8, 1) - 1);
        std::string loneLF = big, loneCR = big;
        // Blanking the CR leaves a lone LF, and blanking the LF leaves a lone CR. Either one alone
        // must be enough for a refusal.
        loneLF[lf - 1] = ' ';
        loneCR[lf] = ' ';
        EXPECT_FALSE(TStringList::InListForm(loneLF)) << eighth;
        EXPECT_FALSE(TStringList::InListForm(loneCR)) << eighth;
    }
    for (int quarter = 1; quarter <= 3; ++quarter) {
        std::string nul = big;
        // The byte after a line feed is the first space of the next line's indentation, so no tag
        // is damaged.
        const std::size_t at = big.find('\n', big.size() * quarter / 4) + 1; // between elements
        nul[at] = '\0';
        TkwXMLDocument whole, cut;
        whole.Parser()->Parse(nul);
        // The reference is the text cut just before the NUL; parsing must give the same tree for
        // both, whatever follows the NUL.
        cut.Parser()->Parse(std::string_view(nul).substr(0, at));
        EXPECT_TRUE(whole.Parser()->StoppedAtNul()) << quarter;
        std::string a, b;
        whole.Parser()->WriteDocument(a);
        cut.Parser()->WriteDocument(b);
        EXPECT_EQ(a, b) << quarter;
    }
}

} // namespace
