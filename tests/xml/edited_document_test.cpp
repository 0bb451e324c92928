// A loaded document edited through the node interface (values, names, attributes, nodes added,
// removed, moved and cloned) writes exactly these bytes: the tree made from the text must
// behave as a tree of nodes made one by one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "xml/kwXMLDoc.h"

namespace {

// Loads one fixed text, applies one named edit to the tree through its nodes, and compares the
// saved bytes with a literal. The edits and the expected texts are two tables tied together by
// name, and the loop at the end runs one pair at a time on a document of its own, so no edit sees
// the result of another. The text is laid out differently from what the writer makes: two-space
// indentation, a comment, double quotes and several elements on a line. So even the unchanged case
// tests a full rewrite and not a copy.
const char* const kFixture =
    "<?xml  version='1.0' ?>\r\n"
    "<Project>\r\n"
    "  <Name>R&amp;D &lt;one&gt;</Name>\r\n"
    "  <!-- a comment -->\r\n"
    "  <Tasks kind='list' n=\"2\">\r\n"
    "    <Task><ID>1</ID><Name>First</Name><Durations><Duration><Interval>8</Interval></Duration></Durations></Task>\r\n"
    "    <Task a='&quot;q&quot;'><ID>2</ID><Empty/>tail &amp; more</Task>\r\n"
    "  </Tasks>\r\n"
    "  <View><Selected>-1</Selected></View>\r\n"
    "</Project>\r\n";

// Searches without creating, so a changed fixture gives null here and not an empty Tasks node that
// would hide the mistake. The edits use the result unchecked and look it up again for each step.
TkwxmlNode* Tasks(TkwXMLDocument& D) { return D.FindNode("Project\\Tasks", false); }

// The names are the keys the test looks up with at(), so one that is expected but absent here
// throws and fails the test. An edit added here alone is never run; it needs an expected text of
// the same name.
const std::map<std::string, std::function<void(TkwXMLDocument&)>>& Edits() {
    // Built on the first call and kept until the program ends, which is why a reference can be
    // returned. The functions capture nothing and work only on the document passed to them.
    static const std::map<std::string, std::function<void(TkwXMLDocument&)>> edits = {
        {"unchanged", [](TkwXMLDocument&) {}},
        {"value edited",
         [](TkwXMLDocument& D) {
             // SetValue takes plain text and the writer escapes it, so this appears as "A
             // &lt;b&gt; &amp; &apos;c&apos;" in the file.
             Tasks(D)->Child(0)->FindChild("Name")->SetValue("A <b> & 'c'");
             // SetXMLValue takes text that is already escaped. It is written as "x&gt;y"; treated
             // as plain text it would come out as "x&amp;gt;y".
             D.FindNode("Project\\Name", false)->SetXMLValue("x&gt;y");
         }},
        {"deep value edited",
         [](TkwXMLDocument& D) {
             // Changes one number four levels below Tasks, from 8 to 16. Every other line must
             // stay as in the unchanged case, which shows that an edit deep in a loaded tree does
             // not disturb its surroundings.
             Tasks(D)->Child(0)->FindChild("Durations")->Child(0)->FindChild("Interval")->SetAsInteger(16);
         }},
        {"renamed", [](TkwXMLDocument& D) { Tasks(D)->Child(1)->SetName("Milestone"); }},
        {"nodes added",
         [](TkwXMLDocument& D) {
             // The new task goes behind the two loaded ones, so nodes made by hand and nodes made
             // from the text stand side by side under one parent.
             TkwxmlNode* t = Tasks(D)->AddChild();
             t->SetName("Task");
             t->AddChild()->SetName("ID");
             // Child(0) is the ID node added on the line before, so the number lands in the new
             // task and not in a loaded one.
             t->Child(0)->SetAsInteger(3);
             // Each step takes the first node of that name, so the path runs through the task with
             // ID 1 and its existing Duration. Only StartTime is missing and gets created, behind
             // Interval; the task just added is not touched.
             D.FindNode("Project\\Tasks\\Task\\Durations\\Duration\\StartTime", true)->SetValue("2027-01-04");
             // A node created by a path has neither value nor children, so it is written as
             // "<Relationships/>", after View, the last child so far.
             D.FindNode("Project\\Relationships", true);
         }},
        {"nodes removed",
         [](TkwXMLDocument& D) {
             // Deleting the first task moves the second to index 0, so the later Child(0) calls in
             // this edit mean the task with ID 2. With the order turned round they would look for
             // Empty in the wrong task.
             Tasks(D)->DeleteChild(0);
             // The element itself stays when its children go, and is then written in the short
             // form "<View/>".
             D.FindNode("Project\\View", false)->ClearChildren();
             (void)Tasks(D)->Child(0)->RemoveChild(Tasks(D)->Child(0)->FindChild("Empty"));
         }},
        {"subtree moved up",
         [](TkwXMLDocument& D) {
             // The pointer is fetched first and stays valid through the move, since the node
             // itself is moved and not copied.
             TkwxmlNode* durs = Tasks(D)->Child(0)->FindChild("Durations");
             // Appending a node that still has a parent takes it away from there: the expected
             // text has no Durations in the first task and one after View. The node stands at 8
             // spaces, its new depth, while the lines for Duration and Interval are expected at 32
             // and 40, as before the move. The clone in the next case leaves its source in place,
             // so ID 1 is written twice there.
             D.FindNode("Project", false)->AppendNode(durs);
         }},
        {"subtree cloned", [](TkwXMLDocument& D) { Tasks(D)->AppendNode(Tasks(D)->Child(0)->Clone()); }},
        {"attributes changed",
         [](TkwXMLDocument& D) {
             // An attribute that exists is replaced where it stands, so n still follows kind. The
             // value is plain text and is written as "3&lt;".
             Tasks(D)->Attributes()->SetAttrValue("n", "3<");
             // This task had no attribute in the loaded text, so its list starts out empty and the
             // first entry is made here.
             Tasks(D)->Child(0)->Attributes()->SetAttrValue("new", "v");
             // Deletes by position. It is the only attribute of the second task, whose start tag
             // is then written as plain "<Task>", without the space that follows a last attribute.
             Tasks(D)->Child(1)->Attributes()->Delete(0);
         }},
        {"indent changed", [](TkwXMLDocument& D) { D.SetIndent(3); }},
    };
    return edits;
}

TEST(EditedDocumentTest, WritesTheBytesOfTheEditedTree) {
    // Some traits recur in these texts. The comment of the fixture is gone, attributes have single
    // quotes with two spaces between them and one before the bracket, and text mixed with elements
    // moves to the front: "tail &amp; more" comes right after the start tag, although it follows
    // Empty in the input. A change in the writer's layout therefore touches all ten texts, while a
    // fault in one edit shows in a single one.
    const std::pair<const char*, const char*> expected[] = {
            {"unchanged",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "                <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "</Project>\r\n"
             ""},
            {"value edited",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>x&gt;y</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>A &lt;b&gt; &amp; &apos;c&apos;</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "                <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "</Project>\r\n"
             ""},
            {"deep value edited",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>16</Interval>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "                <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "</Project>\r\n"
             ""},
            {"renamed",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "                <Milestone a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Milestone>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "</Project>\r\n"
             ""},
            {"nodes added",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                        <StartTime>2027-01-04</StartTime>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "                <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Task>\r\n"
             "                <Task>\r\n"
             "                        <ID>3</ID>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "        <Relationships/>\r\n"
             "</Project>\r\n"
             ""},
            {"nodes removed",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View/>\r\n"
             "</Project>\r\n"
             ""},
            {"subtree moved up",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                </Task>\r\n"
             "                <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                </Duration>\r\n"
             "        </Durations>\r\n"
             "</Project>\r\n"
             ""},
            {"subtree cloned",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='2' >\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "                <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Task>\r\n"
             "                <Task>\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "</Project>\r\n"
             ""},
            {"attributes changed",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "        <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "        <Tasks kind='list'  n='3&lt;' >\r\n"
             "                <Task new='v' >\r\n"
             "                        <ID>1</ID>\r\n"
             "                        <Name>First</Name>\r\n"
             "                        <Durations>\r\n"
             "                                <Duration>\r\n"
             "                                        <Interval>8</Interval>\r\n"
             "                                </Duration>\r\n"
             "                        </Durations>\r\n"
             "                </Task>\r\n"
             "                <Task>tail &amp; more\r\n"
             "                        <ID>2</ID>\r\n"
             "                        <Empty/>\r\n"
             "                </Task>\r\n"
             "        </Tasks>\r\n"
             "        <View>\r\n"
             "                <Selected>-1</Selected>\r\n"
             "        </View>\r\n"
             "</Project>\r\n"
             ""},
            {"indent changed",
             "<?xml  version='1.0' ?>\r\n"
             "<Project>\r\n"
             "   <Name>R&amp;D &lt;one&gt;</Name>\r\n"
             "   <Tasks kind='list'  n='2' >\r\n"
             "      <Task>\r\n"
             "         <ID>1</ID>\r\n"
             "         <Name>First</Name>\r\n"
             "         <Durations>\r\n"
             "            <Duration>\r\n"
             "               <Interval>8</Interval>\r\n"
             "            </Duration>\r\n"
             "         </Durations>\r\n"
             "      </Task>\r\n"
             "      <Task a='&quot;q&quot;' >tail &amp; more\r\n"
             "         <ID>2</ID>\r\n"
             "         <Empty/>\r\n"
             "      </Task>\r\n"
             "   </Tasks>\r\n"
             "   <View>\r\n"
             "      <Selected>-1</Selected>\r\n"
             "   </View>\r\n"
             "</Project>\r\n"
             ""},
    };
    // Goes through the expected texts and not through the map, so they decide which edits are run
    // and in what order.
    for (const auto& [name, bytes] : expected) {
        // A new document each time, as the edits change the tree and one of them also changes the
        // document's indent.
        TkwXMLDocument D;
        std::istringstream in(kFixture);
        // The text has to be analysed at once, because the edit on the next line already walks the
        // tree and expects Project and Tasks to be there.
        D.LoadFromStream(in, true);
        Edits().at(name)(D);
        std::ostringstream out;
        D.SaveToStream(out);
        // Compares the content with the literal, byte for byte. The name in the message tells
        // which edit went wrong, and the loop goes on to the others after a mismatch.
        EXPECT_EQ(out.str(), bytes) << name;
    }
}

} // namespace
