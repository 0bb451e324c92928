// Black-box tests of kwgantt dump, save and render on real project files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>
#include <algorithm>
#include <map>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RunKwgantt.h"

namespace {

using clitest::ReadFile;
using clitest::TRun;

// Binary mode lets CRLF, NUL and invalid UTF-8 bytes reach the program unchanged. The stream
// closes on return, so the text is complete on disk before kwgantt is started.
void WriteFile(const std::string& Path, const std::string& Text) {
    std::ofstream F(Path, std::ios::binary);
    F << Text;
}

// Field access by Latin-1 names (the build forbids implicit conversions from char strings).
QJsonValue F(const QJsonObject& O, const char* Key) { return O.value(QLatin1String(Key)); }
// These helpers never fail: a missing key or another type reads as an empty object, array or
// string, or as 0. Tests that care whether a key is present ask contains() instead.
QJsonObject Obj(const QJsonObject& O, const char* Key) { return F(O, Key).toObject(); }
QJsonArray Arr(const QJsonObject& O, const char* Key) { return F(O, Key).toArray(); }
std::string Str(const QJsonObject& O, const char* Key) { return F(O, Key).toString().toStdString(); }
int Int(const QJsonObject& O, const char* Key) { return F(O, Key).toInt(); }

// A directory of its own for each test.
class ProjectCli : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = ::testing::TempDir() + "kwg_project_cli_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing first clears what an earlier run with the same process id may have left, so
        // that listings of the directory start out empty.
        std::system(("rm -rf '" + Dir + "' && mkdir -p '" + Dir + "'").c_str());
        Dir += "/";
    }
    void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }

    // Tests compare exact directory listings after such calls, so whatever the helper creates
    // under the "run" name must be gone when it returns.
    TRun Kwgantt(const std::string& Args) { return clitest::RunKwgantt(Args, "/dev/null", Dir + "run"); }

    // Loads a file through the program and hands back the root of its JSON. Empty stderr is
    // required too, so a file that loads with a warning fails here even though its status is 0.
    QJsonObject Dump(const std::string& File, const std::string& Options = "") {
        TRun R = Kwgantt("dump '" + File + "' " + Options);
        EXPECT_EQ(R.Status, 0) << R.Err;
        EXPECT_EQ(R.Err, "");
        QJsonParseError E;
        QJsonDocument D = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out), &E);
        EXPECT_EQ(E.error, QJsonParseError::NoError) << E.errorString().toStdString();
        return D.object();
    }

    // Lists every entry except "." and "..", hidden ones included, so a temporary file left behind
    // by a failed or finished write shows up in the comparison.
    std::vector<std::string> Files() {
        std::vector<std::string> Names;
        if (DIR* D = ::opendir(Dir.c_str())) {
            while (dirent* E = ::readdir(D))
                if (E->d_name[0] != '.' || (std::string(E->d_name) != "." && std::string(E->d_name) != ".."))
                    Names.push_back(E->d_name);
            ::closedir(D);
        }
        // readdir gives no fixed order; sorting lets callers compare against a literal list in
        // alphabetical order.
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    std::string Dir;
};

const std::string Demo = std::string(KWG_EXAMPLES_DIR) + "/demo.xmlprj";

// Builds a project with the header dates filled in, since a document without them is refused (see
// MissingHeaderDate in BadFiles). Tasks and Relationships are raw XML, normally made with Task()
// and Link().
std::string Project(const std::string& Tasks, const std::string& Relationships = "") {
    return "<?xml  version='1.0' ?>\r\n<Project><Name>p</Name><Author>a</Author><Company>c</Company>"
           "<CreationDate>2027-01-04 09:00:00</CreationDate><LastSaved>2027-01-05</LastSaved>"
           "<StartDate>2027-03-01</StartDate><FinishDate>2027-03-05</FinishDate><Tasks>" +
           Tasks + "</Tasks><Relationships>" + Relationships + "</Relationships></Project>\r\n";
}

// One task with a single segment of Hours working hours. Parent is the ID of another task, or -1
// for the top level. Name goes in unescaped, so callers write entities themselves and can also
// plant broken bytes.
std::string Task(int ID, const std::string& Name, const std::string& Start, int Hours, int Parent = -1) {
    return "<Task><Name>" + Name + "</Name><ID>" + std::to_string(ID) + "</ID><ParentTask>" + std::to_string(Parent) +
           "</ParentTask><Durations><Duration><StartTime>" + Start + "</StartTime><Interval>" + std::to_string(Hours) +
           "</Interval></Duration></Durations></Task>";
}

TEST_F(ProjectCli, DumpOfTheExample) {
    QJsonObject J = Dump(Demo);
    EXPECT_EQ(Str(Obj(J, "project"), "name"), "demo");
    EXPECT_EQ(Str(Obj(J, "project"), "company"), "Example Works & Co.");
    QJsonArray Tasks = Arr(J, "tasks");
    ASSERT_GE(Tasks.size(), 10);
    EXPECT_EQ(Int(Tasks[0].toObject(), "parent"), -1);
    // Parents are given by ID, not by position in the list.
    EXPECT_EQ(Int(Tasks[1].toObject(), "parent"), Int(Tasks[0].toObject(), "id"));
    int MaxID = 0;
    for (const auto& T : Tasks)
        MaxID = std::max(MaxID, Int(T.toObject(), "id"));
    // The next free ID is one past the largest in use, whatever the order of the tasks.
    EXPECT_EQ(Int(J, "nextId"), MaxID + 1);
    QJsonObject First = Tasks[1].toObject();
    for (const char* Key : {"id", "name", "parent", "expanded", "milestone", "completeRate", "start", "finish",
                            "hours", "segments"})
        EXPECT_TRUE(First.contains(QLatin1String(Key))) << Key;
    QJsonObject Seg = Arr(First, "segments")[0].toObject();
    // Ten characters of date, the T and twelve of time make 23, so this fails if the milliseconds
    // are dropped.
    EXPECT_EQ(Str(Seg, "start").size(), 23u); // YYYY-MM-DDTHH:MM:SS.mmm
    QJsonArray Links = Arr(J, "relationships");
    ASSERT_GE(Links.size(), 4);
    QJsonObject L = Links[0].toObject();
    for (const char* Key : {"predecessor", "successor", "kind", "interval"})
        EXPECT_TRUE(L.contains(QLatin1String(Key))) << Key;
    QJsonObject V = Obj(J, "view");
    EXPECT_EQ(Int(V, "unitWidth"), 28);
    EXPECT_EQ(Int(V, "viewType"), 4);
    EXPECT_TRUE(F(Obj(V, "projectLine"), "visible").toBool());
    EXPECT_EQ(Str(V, "startDate"), "2027-02-26T00:00:00.000");
    // The example must have a selected task; ExportLeavesTheSelectionOut depends on it as well.
    EXPECT_NE(Int(V, "selected"), -1);
}

TEST_F(ProjectCli, DumpWritesNamesAsValidJson) {
    // The names cover an XML entity, characters JSON has to escape, a control character, two bytes
    // that never occur in UTF-8, a valid two-byte letter, and a three-byte sequence that lacks its
    // last byte.
    const std::string Names[] = {"say &quot;hi&quot;", "back\\slash", "tab\there", "bell\x07", "bad\xff\xfe byte",
                                 "Z\xc3\xbcrich", "cut \xe2\x82"};
    std::string Tasks;
    for (int i = 0; i < 7; ++i)
        Tasks += Task(i + 1, Names[i], "2027-03-01", 1);
    WriteFile(Dir + "names.xmlprj", Project(Tasks));
    QJsonArray T = Arr(Dump(Dir + "names.xmlprj"), "tasks");
    ASSERT_EQ(T.size(), 7);
    EXPECT_EQ(Str(T[0].toObject(), "name"), "say \"hi\"");
    EXPECT_EQ(Str(T[1].toObject(), "name"), "back\\slash");
    EXPECT_EQ(Str(T[2].toObject(), "name"), "tab\there");
    EXPECT_EQ(Str(T[3].toObject(), "name"), "bell\a");
    // EF BF BD is U+FFFD, the replacement character. There is one for each bad byte, so FF FE
    // gives two.
    EXPECT_EQ(Str(T[4].toObject(), "name"), "bad\xEF\xBF\xBD\xEF\xBF\xBD byte");
    EXPECT_EQ(Str(T[5].toObject(), "name"), "Z\xc3\xbcrich");
    // The two bytes of the unfinished sequence are replaced one by one as well, and do not swallow
    // the tag that follows the name.
    EXPECT_EQ(Str(T[6].toObject(), "name"), "cut \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(ProjectCli, CalendarOptionsChangeTheSchedule) {
    // Saturday 09:00, four hours.
    WriteFile(Dir + "sat.xmlprj", Project(Task(1, "t", "2027-03-06 09:00:00", 4)));
    QJsonObject Plain = Arr(Dump(Dir + "sat.xmlprj"), "tasks")[0].toObject();
    // Without options Saturday is free, so the task moves to Monday 8 March at 07:00 and its four
    // hours end at 11:00.
    EXPECT_EQ(Str(Plain, "start"), "2027-03-08T07:00:00.000");
    EXPECT_EQ(Str(Plain, "finish"), "2027-03-08T11:00:00.000");
    // One option takes its value after a space and the other after "=", so both spellings are
    // exercised.
    QJsonObject Sat =
        Arr(Dump(Dir + "sat.xmlprj", "--workdays mon,tue,wed,thu,fri,sat --sections=09:00-12:00,13:00-18:00"), "tasks")[0]
            .toObject();
    EXPECT_EQ(Str(Sat, "start"), "2027-03-06T09:00:00.000");
    // Three hours from 09:00 to 12:00, the break until 13:00, then the fourth hour ends at 14:00.
    EXPECT_EQ(Str(Sat, "finish"), "2027-03-06T14:00:00.000");
}

// Text up to and including the first Marker, as a download cut there leaves it.
std::string CutAfter(const std::string& Text, const std::string& Marker) {
    // Marker must occur in Text. For "abXcd" and "X" the result is "abX".
    return Text.substr(0, Text.find(Marker) + Marker.size());
}

// One document that must be refused, with the message expected after the file's path.
struct TBad {
    const char* Name;
    // A std::string and not a char pointer, because some cases hold a NUL byte in the middle of
    // the text.
    std::string Text;
    const char* Message; // nullptr: any message
};

// The cases range from bytes that are no XML at all, through XML cut off or wrongly nested, to
// well-formed XML with bad or missing content. The length 11 in JunkBytes counts two control
// bytes, seven letters, FF and the literal's own closing NUL.
const TBad BadFiles[] = {
    {"JunkBytes", std::string("\x01\x02garbage\xff", 11), "Error xml document struct!"},
    {"Truncated", "<?xml  version='1.0' ?>\r\n<Project><Name>p</Na", nullptr},
    {"CutInsideATask", CutAfter(Project(Task(1, "t", "2027-03-01", 1) + Task(2, "u", "2027-03-02", 1)), "<Name>u"),
     "Anlyse xml format error,please input vaZoruder format file."},
    {"NulAfterTheFirstTask", Project(Task(1, "t", "2027-03-01", 1) + std::string(1, '\0') + Task(2, "u", "2027-03-02", 1)),
     "Anlyse xml format error,please input vaZoruder format file."},
    {"MismatchedTag", "<Project><Name>p</Nom></Project>", "Error XML struct! Can't find Node Name!"},
    {"BadDate", Project(Task(1, "t", "2027-13-01", 1)), "Anlyse xml format error,please input vaZoruder format file."},
    {"MissingHeaderDate", "<Project><Tasks/></Project>", "Anlyse xml format error,please input vaZoruder format file."},
    {"Empty", "", "Anlyse xml format error,please input vaZoruder format file."},
};

// Runs dump, save and render on each bad file. All three must exit with 1, and the two that write
// must leave their existing targets as they were.
TEST_F(ProjectCli, BadFilesFailCleanlyAndWriteNothing) {
    for (const TBad& B : BadFiles) {
        SCOPED_TRACE(B.Name);
        WriteFile(Dir + "bad.xmlprj", B.Text);
        // The targets are written anew for each case, so damage done in one case cannot hide or
        // cause a failure in the next.
        WriteFile(Dir + "out.xmlprj", "keep");
        WriteFile(Dir + "out.png", "keep");
        TRun D = Kwgantt("dump '" + Dir + "bad.xmlprj'");
        EXPECT_EQ(D.Status, 1);
        EXPECT_EQ(D.Out, "");
        if (B.Message)
            EXPECT_EQ(D.Err, Dir + "bad.xmlprj: " + B.Message + "\n");
        else
            EXPECT_NE(D.Err, "");
        TRun S = Kwgantt("save '" + Dir + "bad.xmlprj' -o '" + Dir + "out.xmlprj'");
        EXPECT_EQ(S.Status, 1);
        EXPECT_EQ(ReadFile(Dir + "out.xmlprj"), "keep");
        TRun R = Kwgantt("render '" + Dir + "bad.xmlprj' -o '" + Dir + "out.png'");
        EXPECT_EQ(R.Status, 1);
        EXPECT_EQ(ReadFile(Dir + "out.png"), "keep");
        // Exactly the three files made here may remain, so a leftover temporary file fails the
        // test too.
        EXPECT_EQ((std::vector<std::string>{"bad.xmlprj", "out.png", "out.xmlprj"}), Files());
    }
}

TEST_F(ProjectCli, AFailedPrintLeavesTheImageAlone) {
    WriteFile(Dir + "out.png", "keep");
    // Every write to /dev/full fails as on a full disk, and --frames makes render print its timing
    // to stdout. The command is run directly because the redirections have to be its own.
    std::string Cmd = std::string("'") + KWGANTT_EXE + "' render '" + Demo + "' -o '" + Dir +
                      "out.png' --frames 1 > /dev/full 2> /dev/null";
    int Raw = std::system(Cmd.c_str());
    // system() returns a wait status, which must be taken apart before the exit code can be
    // compared; a shell ended by a signal has none.
    ASSERT_TRUE(WIFEXITED(Raw));
    EXPECT_EQ(WEXITSTATUS(Raw), 1);
    // The lost output has to be noticed before the image is replaced, or the command would report
    // failure after changing the file.
    EXPECT_EQ(ReadFile(Dir + "out.png"), "keep");
    EXPECT_EQ((std::vector<std::string>{"out.png"}), Files());
}

TEST_F(ProjectCli, MissingFileAndBadArguments) {
    TRun Missing = Kwgantt("dump '" + Dir + "none.xmlprj'");
    // An unreadable file is a failure with status 1 and a message naming it; bad arguments below
    // give 2 and the usage text.
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_EQ(Missing.Out, "");
    EXPECT_NE(Missing.Err.find("none.xmlprj"), std::string::npos) << Missing.Err;
    // There is no file "x" here, yet 2 is expected and not 1: the arguments must be checked before
    // any file is opened.
    for (const char* Args : {"dump", "dump a b", "dump x --workdays mon,xyz", "dump x --sections 09:00",
                             "save x", "render x -o y --width 0", "render x -o y --frames many", "dump x --bogus",
                             "render x -o y --now soon", "export x -o y.png --now soon"}) {
        TRun R = Kwgantt(Args);
        EXPECT_EQ(R.Status, 2) << Args;
        EXPECT_EQ(R.Out, "") << Args;
        EXPECT_NE(R.Err.find("usage: kwgantt"), std::string::npos) << Args;
    }
}

TEST_F(ProjectCli, DeepAndHostileDocumentsDoNotCrash) {
    std::string Deep;
    // None of these elements is ever closed, so the parser meets its full depth before it can find
    // the document incomplete.
    for (int i = 0; i < 200000; ++i)
        Deep += "<Project>";
    WriteFile(Dir + "deep.xmlprj", Deep);
    TRun D = Kwgantt("dump '" + Dir + "deep.xmlprj'");
    // Either answer will do, loading or refusing; what counts is that the program ends by itself
    // with one of its normal statuses.
    EXPECT_TRUE(D.Status == 0 || D.Status == 1) << D.Status << D.Err;

    // A chain of 20,000 parents, each task the child of the one before.
    std::string Chain;
    // Task 1 gets parent -1 and every later task its predecessor's ID, so the hierarchy is 20,000
    // levels deep. Code that recurses once per level is what this strains.
    for (int i = 1; i <= 20000; ++i)
        Chain += Task(i, "c", "2027-03-01", 1, i - 1 == 0 ? -1 : i - 1);
    WriteFile(Dir + "chain.xmlprj", Project(Chain));
    TRun C = Kwgantt("save '" + Dir + "chain.xmlprj' -o '" + Dir + "chain2.xmlprj'");
    EXPECT_EQ(C.Status, 0) << C.Err;

    // A sound project carrying a foreign element nested 200,000 deep loads and saves.
    std::string Junk;
    // Opening and closing tags are balanced here, unlike in the first case, so the document is
    // well formed and must load.
    for (int i = 0; i < 200000; ++i)
        Junk += "<a>";
    for (int i = 0; i < 200000; ++i)
        Junk += "</a>";
    WriteFile(Dir + "junk.xmlprj", Project(Task(1, "t", "2027-03-01", 1) + "<Extra>" + Junk + "</Extra>"));
    EXPECT_EQ(Arr(Dump(Dir + "junk.xmlprj"), "tasks").size(), 2); // the foreign element is a task too
    TRun J = Kwgantt("save '" + Dir + "junk.xmlprj' -o '" + Dir + "junk2.xmlprj'");
    EXPECT_EQ(J.Status, 0) << J.Err;

    // Two links whose placements undo each other: c's 40 hours from Wednesday 14:00 cannot
    // end at its finish-to-finish target, and the start-to-finish link moves it back and forth.
    WriteFile(Dir + "undo.xmlprj",
              Project(Task(1, "a", "2028-10-25 07:00:00", 5) + Task(2, "b", "2028-10-25 08:00:00", 1) +
                          Task(3, "c", "2028-10-18 14:00:00", 40),
                      "<Replationship><Predecessor>1</Predecessor><Successor>3</Successor><Dependency>3</Dependency>"
                      "</Replationship><Replationship><Predecessor>2</Predecessor><Successor>3</Successor>"
                      "<Dependency>1</Dependency></Replationship>"));
    // Scheduling has to give up at some point for dump to return at all. Only the number of links
    // is checked, not where c ends up.
    EXPECT_EQ(Arr(Dump(Dir + "undo.xmlprj"), "relationships").size(), 2);
}

// Everything but the LastSaved line.
std::string WithoutLastSaved(std::string Text) {
    // Saving stamps the current time, so two saves of one plan differ in this line. The text from
    // the tag up to the line break is cut, and the break itself stays.
    auto B = Text.find("<LastSaved>");
    auto E = Text.find("\r\n", B);
    // The check for a missing tag must come before erase, which throws for a position beyond the
    // end.
    return B == std::string::npos ? Text : Text.erase(B, E - B);
}

TEST_F(ProjectCli, SaveRoundTripsTheExample) {
    TRun A = Kwgantt("save '" + Demo + "' -o '" + Dir + "a.xmlprj'");
    ASSERT_EQ(A.Status, 0) << A.Err;
    EXPECT_EQ(A.Out, "");
    // The second save starts from the first one's output, which shows that the writer's own format
    // reads back without loss. It also uses the long form of -o.
    TRun B = Kwgantt("save '" + Dir + "a.xmlprj' --output '" + Dir + "b.xmlprj'");
    ASSERT_EQ(B.Status, 0) << B.Err;
    std::string First = ReadFile(Dir + "a.xmlprj"), Second = ReadFile(Dir + "b.xmlprj");
    EXPECT_EQ(WithoutLastSaved(First), WithoutLastSaved(Second));
    // The example must itself be kept in the exact form save writes, byte for byte apart from
    // LastSaved. Editing it by hand in another layout breaks this line.
    EXPECT_EQ(WithoutLastSaved(First), WithoutLastSaved(ReadFile(Demo)));
    EXPECT_EQ((std::vector<std::string>{"a.xmlprj", "b.xmlprj"}), Files());
}

// Dependency kinds beyond the four are kept as the integers read: dump shows them, save
// writes them back, and render paints the chart without them.
TEST_F(ProjectCli, UnknownDependencyKindsAreKeptAndNotDrawn) {
    std::string Links;
    // The four known kinds are 0 to 3, so 4 is the first beyond them. Cut to eight bits, 256 and
    // 258 would turn into the valid kinds 0 and 2. The last two cover a negative number and the
    // largest 32-bit int.
    const int Kinds[] = {4, 256, 258, -3, 2147483647};
    // Five links join six tasks in a row: 1 to 2, 2 to 3, and so on up to 5 to 6.
    for (int i = 0; i < 5; ++i)
        Links += "<Replationship><Predecessor>" + std::to_string(i + 1) + "</Predecessor><Successor>" +
                 std::to_string(i + 2) + "</Successor><Interval>0</Interval><Dependency>" +
                 std::to_string(Kinds[i]) + "</Dependency></Replationship>";
    std::string Tasks;
    for (int i = 1; i <= 6; ++i)
        Tasks += Task(i, "t" + std::to_string(i), "2027-03-01 07:00:00", 2);
    WriteFile(Dir + "kinds.xmlprj", Project(Tasks, Links));
    QJsonArray Rels = Arr(Dump(Dir + "kinds.xmlprj"), "relationships");
    ASSERT_EQ(Rels.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Rels[i].toObject().value(QLatin1String("kind")).toDouble(), Kinds[i]) << i;
    // Nothing was scheduled: every task keeps its start.
    for (const QJsonValue& T : Arr(Dump(Dir + "kinds.xmlprj"), "tasks"))
        EXPECT_EQ(Str(T.toObject(), "start"), "2027-03-01T07:00:00.000");
    TRun S = Kwgantt("save '" + Dir + "kinds.xmlprj' -o '" + Dir + "again.xmlprj'");
    ASSERT_EQ(S.Status, 0) << S.Err;
    const std::string Saved = ReadFile(Dir + "again.xmlprj");
    // The integer must come back in the same spelling, so a kind mapped to some default on loading
    // would be caught here.
    for (int K : Kinds)
        EXPECT_NE(Saved.find("<Dependency>" + std::to_string(K) + "</Dependency>"), std::string::npos) << K;
    TRun R = Kwgantt("render '" + Dir + "kinds.xmlprj' -o '" + Dir + "kinds.png' --width 300 --height 200");
    EXPECT_EQ(R.Status, 0) << R.Err;
    // The file must decode as an image; a status of 0 alone would not show that.
    EXPECT_FALSE(QImage(QString::fromStdString(Dir + "kinds.png")).isNull());
}

// save writes through a link with the target's mode, and refuses a FIFO without blocking.
TEST_F(ProjectCli, SaveWritesThroughLinksAndRefusesOddTargets) {
    // The old text and the mode 0600 set next let the test tell a rewrite of this file from a new
    // file put in its place.
    WriteFile(Dir + "real.xmlprj", "old");
    ::chmod((Dir + "real.xmlprj").c_str(), 0600);
    ::symlink("real.xmlprj", (Dir + "link.xmlprj").c_str());
    TRun S = Kwgantt("save '" + Demo + "' -o '" + Dir + "link.xmlprj'");
    ASSERT_EQ(S.Status, 0) << S.Err;
    struct stat St {};
    // lstat looks at the link itself. Had save renamed a new file over the name, a regular file
    // would be found here.
    ASSERT_EQ(::lstat((Dir + "link.xmlprj").c_str(), &St), 0);
    EXPECT_TRUE(S_ISLNK(St.st_mode));
    ASSERT_EQ(::stat((Dir + "real.xmlprj").c_str(), &St), 0);
    // The mask keeps the permission bits, including set-id and sticky, and drops the file type.
    EXPECT_EQ(St.st_mode & 07777, 0600u);
    EXPECT_NE(ReadFile(Dir + "real.xmlprj").find("<Project>"), std::string::npos);

    // Nobody reads this pipe, and opening it for writing in the usual way would wait for a reader.
    // The target's kind must be checked first, or the test hangs.
    ASSERT_EQ(::mkfifo((Dir + "pipe").c_str(), 0600), 0);
    for (const char* Command : {"save", "render"}) {
        TRun R = Kwgantt(std::string(Command) + " '" + Demo + "' -o '" + Dir + "pipe'");
        EXPECT_EQ(R.Status, 1) << Command;
        EXPECT_EQ(R.Err, "Cannot create file \"" + Dir + "pipe\". It is not a regular file.\n") << Command;
    }
    EXPECT_EQ((std::vector<std::string>{"link.xmlprj", "pipe", "real.xmlprj"}), Files());
}

TEST_F(ProjectCli, RenderPaintsThePng) {
    TRun R = Kwgantt("render '" + Demo + "' -o '" + Dir + "demo.png' --width 800 --height 500 --frames 3");
    ASSERT_EQ(R.Status, 0) << R.Err;
    // rfind with position 0 can match only at the start, so this means "begins with". The median
    // itself varies and is not checked.
    EXPECT_EQ(R.Out.rfind("paint median ", 0), 0u) << R.Out;
    EXPECT_NE(R.Out.find(" ms over 3 frames\n"), std::string::npos) << R.Out;
    QImage Image(QString::fromStdString(Dir + "demo.png"));
    ASSERT_FALSE(Image.isNull());
    EXPECT_EQ(Image.width(), 800);
    EXPECT_EQ(Image.height(), 500);
    // Header, background and bars: more than a handful of colours.
    std::set<QRgb> Colors;
    // Every third pixel in both directions is enough to meet the different areas and saves most of
    // the work.
    for (int y = 0; y < Image.height(); y += 3)
        for (int x = 0; x < Image.width(); x += 3)
            Colors.insert(Image.pixel(x, y));
    EXPECT_GT(Colors.size(), 4u);

    TRun Quiet = Kwgantt("render '" + Demo + "' -o '" + Dir + "small.png' --width=320 --height=200");
    ASSERT_EQ(Quiet.Status, 0) << Quiet.Err;
    // Without --frames nothing is printed, so scripts see output only when they ask for timing.
    EXPECT_EQ(Quiet.Out, "");
    EXPECT_EQ(QImage(QString::fromStdString(Dir + "small.png")).width(), 320);
}

// The picture depends on the current time unless --now sets it. With it set, the PNG files must
// match byte for byte, which also rules out a time stamp inside them.
TEST_F(ProjectCli, RenderWithAFixedClockGivesTheSameBytesEveryTime) {
    for (const char* Name : {"a.png", "b.png"}) {
        TRun R = Kwgantt("render '" + Demo + "' -o '" + Dir + Name + "' --width 400 --height 200 --now '2027-03-02 10:00:00'");
        ASSERT_EQ(R.Status, 0) << R.Err;
    }
    EXPECT_EQ(ReadFile(Dir + "a.png"), ReadFile(Dir + "b.png"));
}

} // namespace

namespace {

// Kind 2 is finish-to-start, the one the slack project uses. The tag is spelled as the file format
// has it; changing it here would leave the link unread.
std::string Link(int P, int S, int Kind, int Lag = 0) {
    return "<Replationship><Predecessor>" + std::to_string(P) + "</Predecessor><Successor>" + std::to_string(S) +
           "</Successor><Interval>" + std::to_string(Lag) + "</Interval><Dependency>" + std::to_string(Kind) +
           "</Dependency></Replationship>";
}

// A chain a -> b -> c beside a short task d; a summary holds a critical and a slack child.
// Monday 1 March 2027, 8-hour days.
std::string SlackProject() {
    // All but "late" are stored with the same start, and the two links move b to 2 March and c to
    // 3 March. "late" is stored on 3 March, so the plan ends that day at 17:00. The tab in c's
    // name is there for the critical listing.
    return Project(Task(1, "a", "2027-03-01 07:00:00", 8) + Task(2, "b", "2027-03-01 07:00:00", 8) +
                       Task(3, "c\tend", "2027-03-01 07:00:00", 8) + Task(4, "d", "2027-03-01 07:00:00", 8) +
                       Task(5, "summary", "2027-03-01 07:00:00", 8) + Task(6, "late", "2027-03-03 07:00:00", 8, 5) +
                       Task(7, "early", "2027-03-01 07:00:00", 8, 5),
                   Link(1, 2, 2) + Link(2, 3, 2));
}

} // namespace

TEST_F(ProjectCli, DumpGivesSlackAndCriticalListsTheCriticalLeaves) {
    WriteFile(Dir + "slack.xmlprj", SlackProject());
    QJsonArray Tasks = Arr(Dump(Dir + "slack.xmlprj"), "tasks");
    // Keyed by ID so that the expectations do not depend on the order in which dump lists the
    // tasks.
    std::map<int, QJsonObject> ById;
    for (const auto& T : Tasks)
        ById[Int(T.toObject(), "id")] = T.toObject();
    // The expected slack in working hours, not clock hours.
    struct Row {
        int ID, Total, Free;
        bool Critical;
    };
    // Tasks 4 and 7 end on 1 March at 17:00, two working days before the plan does, which gives 2
    // x 8 = 16 hours. Both slacks are equal there because no link follows them. The summary has
    // none, since its child "late" reaches the end of the plan.
    for (const Row& r : {Row{1, 0, 0, true}, Row{2, 0, 0, true}, Row{3, 0, 0, true}, Row{4, 16, 16, false},
                         Row{5, 0, 0, true}, Row{6, 0, 0, true}, Row{7, 16, 16, false}}) {
        EXPECT_EQ(Int(ById[r.ID], "totalSlack"), r.Total) << r.ID;
        EXPECT_EQ(Int(ById[r.ID], "freeSlack"), r.Free) << r.ID;
        EXPECT_EQ(F(ById[r.ID], "critical").toBool(), r.Critical) << r.ID;
    }
    // The columns are ID, name, start and finish, separated by tabs. The tab inside "c\tend" comes
    // out as a space, or that line would have five columns.
    TRun R = Kwgantt("critical '" + Dir + "slack.xmlprj'");
    EXPECT_EQ(R.Status, 0) << R.Err;
    // The summary is left out; "late" and "c" start on the same day, so the id decides.
    EXPECT_EQ(R.Out, "1\ta\t2027-03-01T07:00:00.000\t2027-03-01T17:00:00.000\n"
                     "2\tb\t2027-03-02T07:00:00.000\t2027-03-02T17:00:00.000\n"
                     "3\tc end\t2027-03-03T07:00:00.000\t2027-03-03T17:00:00.000\n"
                     "6\tlate\t2027-03-03T07:00:00.000\t2027-03-03T17:00:00.000\n");
    TRun Bad = Kwgantt("critical '" + Dir + "missing.xmlprj'");
    EXPECT_EQ(Bad.Status, 1);
    EXPECT_EQ(Bad.Out, "");
    EXPECT_NE(Bad.Err, "");
}

namespace {

// The view a file stores: solid blue bars 8 high, from Monday 2027-03-01, a day per 28 pixels.
const char* const SolidView =
    "<View><Options><ViewType>5</ViewType><WorkAreaColor>16777215</WorkAreaColor>"
    "<Timeout><Color>14737632</Color><Visiable>True</Visiable></Timeout>"
    "<Boundary><Color>8421504</Color><Visiable>False</Visiable></Boundary>"
    "<Todayline><Color>255</Color><Visiable>False</Visiable></Todayline>"
    "<ProjectLine><Color>0</Color><Visiable>False</Visiable></ProjectLine><UnitWidth>28</UnitWidth>"
    "<TaskStyle><Style>6</Style><DefaultColor>16711680</DefaultColor><StartColor>8388608</StartColor>"
    "<EndColor>16777215</EndColor><TextAlign>1</TextAlign><TaskHeight>8</TaskHeight></TaskStyle>"
    "<StartDate>2027-03-01</StartDate></Options><Selected>-1</Selected><TaskDependency>2</TaskDependency></View>";

} // namespace

// What a file does not store (row height, header, link colour) is drawn as in the workbench's
// window: rows of 25 pixels with the bar at pixels 15 to 22, a 34-pixel header, blue links.
TEST_F(ProjectCli, RenderDrawsWhatTheWindowShows) {
    // The link asks for b no earlier than a's finish on 1 March. As b already starts on 3 March it
    // is not moved, which leaves a gap between the bars where the link can be seen.
    std::string Text = Project(Task(1, "a", "2027-03-01 07:00:00", 8) + Task(2, "b", "2027-03-03 07:00:00", 8),
                               "<Replationship><Predecessor>1</Predecessor><Successor>2</Successor>"
                               "<Dependency>2</Dependency></Replationship>");
    // The view goes in as the last child of the project. It hides the boundary, today and project
    // lines, so they cannot cross the pixels checked below.
    Text.insert(Text.rfind("</Project>"), SolidView);
    WriteFile(Dir + "two.xmlprj", Text);
    TRun R = Kwgantt("render '" + Dir + "two.xmlprj' -o '" + Dir + "two.png' --width 300 --height 150");
    ASSERT_EQ(R.Status, 0) << R.Err;
    QImage Image(QString::fromStdString(Dir + "two.png"));
    ASSERT_FALSE(Image.isNull());
    // The stored bar colour 16711680 is FF0000 in hex and yet is drawn blue: the file keeps blue
    // in the highest byte, while QRgb keeps red there.
    const QRgb Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255);
    // The mask drops the alpha byte, so only the colour is compared; expected values are masked in
    // the same way.
    auto At = [&](int X, int Y) { return Image.pixel(X, Y) & 0xFFFFFF; };
    // Task a runs from 07:00 (x 8) to 17:00 (x 19) in row 0, which starts below the header.
    for (int Y = 34; Y < 34 + 25; ++Y)
        EXPECT_EQ(At(13, Y) == (Blue & 0xFFFFFF), Y >= 34 + 15 && Y <= 34 + 22) << "y " << Y;
    // The header's fill ends above y 34, where its bottom line runs.
    EXPECT_EQ(At(100, 33), qRgb(236, 233, 216) & 0xFFFFFF);
    // At 28 pixels a day, x 100 lies in the fourth day, Thursday 4 March. It is a working day, so
    // its background is the white work area and not the colour for time off.
    EXPECT_EQ(At(100, 35), White & 0xFFFFFF);
    // The finish-to-start link leaves a's end at its middle height and runs right to b.
    EXPECT_EQ(At(40, 34 + 19), Blue & 0xFFFFFF);
}

namespace {

// Mondays to Wednesdays 08:00-12:00, Tuesday 2 March 2027 a holiday, Saturday 6 March worked.
const std::string CalendarXml =
    "<Calendar>"
    "<WeekDay><Day>1</Day><Working>1</Working><Section><From>08:00</From><To>12:00</To></Section></WeekDay>"
    "<WeekDay><Day>2</Day><Working>1</Working><Section><From>08:00</From><To>12:00</To></Section></WeekDay>"
    "<WeekDay><Day>3</Day><Working>1</Working><Section><From>08:00</From><To>12:00</To></Section></WeekDay>"
    "<WeekDay><Day>4</Day><Working>0</Working></WeekDay><WeekDay><Day>5</Day><Working>0</Working></WeekDay>"
    "<WeekDay><Day>6</Day><Working>0</Working></WeekDay><WeekDay><Day>7</Day><Working>0</Working></WeekDay>"
    "<Holiday><Date>2027-03-02</Date><Name>Off</Name></Holiday>"
    "<SpecialDay><Date>2027-03-06</Date><Section><From>09:00</From><To>11:00</To></Section></SpecialDay>"
    "</Calendar>";

// Puts the calendar just before the closing tag of the project, which must be present in Text.
std::string WithCalendar(const std::string& Text, const std::string& Calendar = CalendarXml) {
    std::string T = Text;
    T.insert(T.find("</Project>"), Calendar);
    return T;
}

} // namespace

TEST_F(ProjectCli, DumpShowsAndUsesTheFilesCalendar) {
    WriteFile(Dir + "cal.xmlprj", WithCalendar(Project(Task(1, "t", "2027-03-01 08:00:00", 10))));
    QJsonObject J = Dump(Dir + "cal.xmlprj");
    // Monday 4, Wednesday 4, Saturday 2.
    EXPECT_EQ(Str(Arr(J, "tasks")[0].toObject(), "finish"), "2027-03-06T11:00:00.000");
    QJsonObject C = Obj(J, "calendar");
    QJsonArray Week = Arr(C, "weekDays");
    // All seven days are listed, from Monday as day 1 at index 0, even those without work.
    ASSERT_EQ(Week.size(), 7);
    EXPECT_EQ(Int(Week[0].toObject(), "day"), 1);
    EXPECT_TRUE(F(Week[0].toObject(), "working").toBool());
    // A section is a pair of from and to, so index 1 is its end.
    EXPECT_EQ(Arr(Week[0].toObject(), "sections")[0].toArray()[1].toString().toStdString(), "12:00");
    EXPECT_FALSE(F(Week[6].toObject(), "working").toBool());
    // A free day has an empty list of sections, not a missing one.
    EXPECT_TRUE(Arr(Week[6].toObject(), "sections").isEmpty());
    EXPECT_EQ(Str(Arr(C, "holidays")[0].toObject(), "name"), "Off");
    EXPECT_EQ(Str(Arr(C, "specialDays")[0].toObject(), "date"), "2027-03-06");

    // The options replace the week; the holiday stays: Monday 7 hours, Wednesday 3 more.
    QJsonObject W = Dump(Dir + "cal.xmlprj", "--workdays mon,tue,wed,thu,fri");
    // Only the days are given, so the hours are the default ones: 07:00 to 11:00 and 13:00 to
    // 17:00. From Monday 08:00 that leaves 3 + 4 hours, Tuesday is off, and three hours from
    // Wednesday 07:00 end at 10:00.
    EXPECT_EQ(Str(Arr(W, "tasks")[0].toObject(), "finish"), "2027-03-03T10:00:00.000");
    EXPECT_EQ(Arr(Obj(W, "calendar"), "holidays").size(), 1);

    // The example gives no holidays, and its Friday has the default afternoon section from 13:00.
    QJsonObject Plain = Obj(Dump(Demo), "calendar");
    EXPECT_EQ(Arr(Plain, "holidays").size(), 0);
    EXPECT_EQ(Arr(Arr(Plain, "weekDays")[4].toObject(), "sections")[1].toArray()[0].toString().toStdString(), "13:00");

    TRun Help = Kwgantt("dump --help");
    EXPECT_NE(Help.Out.find("--workdays and --sections replace its week"), std::string::npos);
}

TEST_F(ProjectCli, ABadCalendarIsALoadError) {
    std::string Bad = CalendarXml;
    // find meets Monday's section first, and 14 is the length of the text replaced. Monday then
    // runs from 08:00 to 07:00, which is the fault the message names.
    Bad.replace(Bad.find("<To>12:00</To>"), 14, "<To>07:00</To>");
    WriteFile(Dir + "bad.xmlprj", WithCalendar(Project(Task(1, "t", "2027-03-01", 1)), Bad));
    // render takes its option before the file name here, so the project path can be appended to
    // both commands alike.
    for (const char* Command : {"dump", "render -o out.png"}) {
        TRun R = Kwgantt(std::string(Command) + " '" + Dir + "bad.xmlprj'");
        EXPECT_EQ(R.Status, 1);
        EXPECT_EQ(R.Out, "");
        EXPECT_EQ(R.Err, Dir + "bad.xmlprj: Error calendar in project file: Monday: section 08:00-07:00 ends "
                               "before it starts.\n");
    }
}

// A week given on the command line replaces the file's: a fault in the file's own week does not
// count then, for calc as for the commands that load the project; its holidays still do.
TEST_F(ProjectCli, AFaultyWeekReplacedByTheOptionsIsNoError) {
    std::string Bad = CalendarXml;
    Bad.replace(Bad.find("<To>12:00</To>"), 14, "<To>07:00</To>");
    WriteFile(Dir + "bad.xmlprj", WithCalendar(Project(Task(1, "t", "2027-03-01", 1)), Bad));
    // The same project with a sound week. Once the options replace the week, the two files must be
    // indistinguishable.
    WriteFile(Dir + "good.xmlprj", WithCalendar(Project(Task(1, "t", "2027-03-01", 1))));
    WriteFile(Dir + "q", "add 10 2027-03-01T08:00\nbetween 2027-03-01T08:00 2027-03-07T08:00\n");
    // Each option is tried alone, since either one is enough to set the file's week aside.
    for (const char* Week : {"--workdays mon,tue,wed,thu,fri", "--sections 08:00-12:00,13:00-17:00"}) {
        for (const char* Command : {"dump", "critical"}) {
            TRun R = Kwgantt(std::string(Command) + " '" + Dir + "bad.xmlprj' " + Week);
            EXPECT_EQ(R.Status, 0) << Command << " " << Week << ": " << R.Err;
        }
        // calc reads its questions from its input, so "q" is passed where other commands get
        // /dev/null.
        TRun Calc = clitest::RunKwgantt("calc --project '" + Dir + "bad.xmlprj' " + Week, Dir + "q", Dir + "run");
        TRun Good = clitest::RunKwgantt("calc --project '" + Dir + "good.xmlprj' " + Week, Dir + "q", Dir + "run");
        EXPECT_EQ(Calc.Status, 0) << Week << ": " << Calc.Err;
        EXPECT_EQ(Calc.Out, Good.Out) << Week;
        // Two empty outputs would also be equal, so the answers must exist for the comparison to
        // mean anything.
        EXPECT_NE(Calc.Out, "") << Week;
    }
    // Without them the file's week is used, and refused.
    TRun R = clitest::RunKwgantt("calc --project '" + Dir + "bad.xmlprj'", Dir + "q", Dir + "run");
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err, "kwgantt calc: Error calendar in project file: Monday: section 08:00-07:00 ends before it "
                     "starts.\n");
}

TEST_F(ProjectCli, CalcAnswersWithAProjectsCalendar) {
    WriteFile(Dir + "cal.xmlprj", WithCalendar(Project(Task(1, "t", "2027-03-01", 1))));
    WriteFile(Dir + "q", "add 10 2027-03-01T08:00\nbetween 2027-03-01T08:00 2027-03-07T08:00\ntowork 2027-03-02T09:00\n");
    TRun R = clitest::RunKwgantt("calc --project '" + Dir + "cal.xmlprj'", Dir + "q", Dir + "run");
    EXPECT_EQ(R.Status, 0) << R.Err;
    // Ten hours are Monday 4, Wednesday 4 and Saturday 2, ending on Saturday at 11:00. The span up
    // to Sunday morning holds the same 10 hours. Tuesday is a holiday, so the next working moment
    // is Wednesday 08:00.
    EXPECT_EQ(R.Out, "2027-03-06T11:00:00.000\n10\n2027-03-03T08:00:00.000\n");
    R = clitest::RunKwgantt("calc --project '" + Dir + "cal.xmlprj' --workdays mon,tue,wed,thu,fri", Dir + "q",
                            Dir + "run");
    // Between the two dates there are now 7 hours on Monday, 8 each on Wednesday, Thursday and
    // Friday, and 2 on the special Saturday: 33. Holiday and special day thus outlast the replaced
    // week, while the day starts at the default 07:00.
    EXPECT_EQ(R.Out, "2027-03-03T10:00:00.000\n33\n2027-03-03T07:00:00.000\n");
    R = clitest::RunKwgantt("calc --project '" + Dir + "missing.xmlprj'", Dir + "q", Dir + "run");
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, "");
    EXPECT_NE(R.Err.find("kwgantt calc: "), std::string::npos);
}

TEST_F(ProjectCli, DumpGivesTheBaselineOfTasksThatHaveOne) {
    std::string Tasks = Task(1, "a", "2027-03-01 07:00:00", 8) + Task(2, "b", "2027-03-02 07:00:00", 8);
    // find stops at the first closing tag, so only task 1 gets a baseline and task 2 serves as the
    // counterexample.
    Tasks.insert(Tasks.find("</Task>"),
                 "<Baseline><Start>2027-03-01</Start><Finish>2027-03-01 17:00:00</Finish><Hours>8</Hours></Baseline>");
    WriteFile(Dir + "base.xmlprj", Project(Tasks));
    QJsonArray T = Arr(Dump(Dir + "base.xmlprj"), "tasks");
    ASSERT_EQ(T.size(), 2);
    QJsonObject B = Obj(T[0].toObject(), "baseline");
    // Start was written as a bare date and is read as midnight; it is not moved to the start of
    // work.
    EXPECT_EQ(Str(B, "start"), "2027-03-01T00:00:00.000");
    EXPECT_EQ(Str(B, "finish"), "2027-03-01T17:00:00.000");
    EXPECT_EQ(Int(B, "hours"), 8);
    // The key is absent, not null or empty, so a reader can test for it.
    EXPECT_FALSE(T[1].toObject().contains(QLatin1String("baseline")));
}

namespace {

// "command -v" is built into the shell and succeeds only if the tool can be found, so nothing is
// run. It lets tests skip checks that need optional programs.
bool Have(const char* Tool) { return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0; }

// Returns what the command writes to stdout. If it cannot be started the result is empty, and the
// callers' searches then fail.
std::string Capture(const std::string& Command) {
    std::string Out;
    if (FILE* P = ::popen(Command.c_str(), "r")) {
        char Buf[4096];
        // fread returns 0 at the end of the output, which ends the loop; appending by length keeps
        // any NUL bytes.
        while (std::size_t N = std::fread(Buf, 1, sizeof Buf, P))
            Out.append(Buf, N);
        ::pclose(P);
    }
    return Out;
}

} // namespace

TEST_F(ProjectCli, ExportPdfHasSearchableTextAndNumberedPages) {
    // Skipped rather than failed, because the tools only inspect the result and are not needed by
    // kwgantt.
    if (!Have("pdfinfo") || !Have("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    TRun R = Kwgantt("export '" + Demo + "' -o '" + Dir + "plan.pdf' --table --now 2027-03-02");
    ASSERT_EQ(R.Status, 0) << R.Err;
    const std::string Info = Capture("pdfinfo '" + Dir + "plan.pdf'");
    // The spaces are those pdfinfo uses to align its columns, so the text must match them exactly.
    EXPECT_NE(Info.find("Pages:           3"), std::string::npos) << Info;
    EXPECT_NE(Info.find("842 x 595 pts (A4)"), std::string::npos) << Info; // landscape
    for (int Page = 1; Page <= 3; ++Page) {
        // The same number for -f and -l extracts a single page, and the final "-" sends the text
        // to stdout. Looking at pages one at a time proves that the table and header are repeated
        // on each.
        const std::string Text = Capture("pdftotext -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " '" +
                                         Dir + "plan.pdf' -");
        EXPECT_NE(Text.find("Page " + std::to_string(Page) + " of 3"), std::string::npos) << Page;
        for (const char* Name : {"Planning", "Network cabling", "Go-live"}) // the table on every page
            EXPECT_NE(Text.find(Name), std::string::npos) << Name << " on page " << Page;
        EXPECT_NE(Text.find("Mon"), std::string::npos) << "the time header on page " << Page;
    }
    // Letter portrait, fitted to one page across.
    ASSERT_EQ(Kwgantt("export '" + Demo + "' -o '" + Dir + "one.pdf' --paper letter --pages-wide 1").Status, 0);
    // The same plan that takes three landscape pages with the table must fit on one here. 612 x
    // 792 is taller than wide, so letter paper is upright when --landscape is not given.
    const std::string One = Capture("pdfinfo '" + Dir + "one.pdf'");
    EXPECT_NE(One.find("Pages:           1"), std::string::npos) << One;
    EXPECT_NE(One.find("612 x 792 pts (letter)"), std::string::npos) << One;
}

TEST_F(ProjectCli, ExportSvgAndPng) {
    ASSERT_EQ(Kwgantt("export '" + Demo + "' -o '" + Dir + "plan.svg' --table").Status, 0);
    // xmllint --noout only checks that the SVG is well-formed XML, and rsvg-convert that it can be
    // drawn. Either check is left out where its tool is missing, while the export itself is always
    // tested.
    if (Have("xmllint")) {
        EXPECT_EQ(std::system(("xmllint --noout '" + Dir + "plan.svg'").c_str()), 0);
    }
    if (Have("rsvg-convert")) {
        EXPECT_EQ(std::system(("rsvg-convert '" + Dir + "plan.svg' -o '" + Dir + "svg.png'").c_str()), 0);
    }
    ASSERT_EQ(Kwgantt("export '" + Demo + "' -o '" + Dir + "one.png'").Status, 0);
    ASSERT_EQ(Kwgantt("export '" + Demo + "' -o '" + Dir + "two.png' --scale 2").Status, 0);
    QImage One(QString::fromStdString(Dir + "one.png")), Two(QString::fromStdString(Dir + "two.png"));
    ASSERT_FALSE(One.isNull());
    // Scaling must enlarge the whole drawing, so both sides double exactly, with no rounding
    // allowed.
    EXPECT_EQ(Two.width(), 2 * One.width());
    EXPECT_EQ(Two.height(), 2 * One.height());
    // The whole span: a month of days at 28 pixels, plus the day the last task ends on.
    EXPECT_GT(One.width(), 28 * 30);
}

TEST_F(ProjectCli, ExportRefusesWhatItCannotWriteAndWritesNothing) {
    struct TCase {
        const char* Args;
        int Status;
        const char* Message;
    };
    // OUT stands for a path in the test's directory. Status 2 marks arguments that are refused as
    // such, for instance --scale for a PDF or --landscape for a PNG. The first case has
    // well-formed options and fails with 1.
    const TCase Cases[] = {
        {"-o OUT.png --zoom vzDayHour --from 2027-01-01 --to 2027-12-31", 1, "--from"},
        {"-o OUT.txt", 2, ".pdf, .svg or .png"},
        {"-o OUT.pdf --paper A5", 2, "--paper"},
        {"-o OUT.pdf --scale 2", 2, "PNG"},
        {"-o OUT.png --landscape", 2, "PDF"},
        {"-o OUT.png --zoom vzYear", 2, "--zoom"},
        {"-o OUT.pdf --from 2027-03-10 --to 2027-03-01", 2, "--to"},
        {"-o OUT.pdf --from 2027-02-30", 2, "--from"},
    };
    for (const TCase& C : Cases) {
        std::string Args = C.Args;
        const auto At = Args.find("OUT");
        Args.replace(At, 3, "'" + Dir + "out");
        // Puts the closing quote at the end of the file name, which is the next space or the end
        // of the text. "-o OUT.pdf --paper A5" becomes -o '<Dir>out.pdf' --paper A5, where the
        // quotes enclose only the path.
        Args.insert(Args.find(' ', At) == std::string::npos ? Args.size() : Args.find(' ', At), "'");
        TRun R = Kwgantt("export '" + Demo + "' " + Args);
        EXPECT_EQ(R.Status, C.Status) << C.Args << ": " << R.Err;
        EXPECT_NE(R.Err.find(C.Message), std::string::npos) << C.Args << ": " << R.Err;
        EXPECT_EQ(R.Out, "") << C.Args;
        // The directory starts out empty, so not even a partial or temporary file may appear.
        EXPECT_TRUE(Files().empty()) << C.Args;
    }
}

// A printout shows the plan: the task selected in the file is drawn without the window's red
// selection frame and completion mark, which a render of the window's view shows.
TEST_F(ProjectCli, ExportLeavesTheSelectionOut) {
    ASSERT_EQ(Kwgantt("export '" + Demo + "' -o '" + Dir + "plan.png'").Status, 0);
    ASSERT_EQ(Kwgantt("render '" + Demo + "' -o '" + Dir + "window.png' --now 2027-03-02").Status, 0);
    // Counts pixels of pure red, ignoring alpha. A blended or slightly different red does not
    // count.
    auto Reds = [](const QImage& Image) {
        int N = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                N += (Image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        return N;
    };
    // This comes first as a control: if the window's view showed no red either, finding none in
    // the export would prove nothing.
    EXPECT_GT(Reds(QImage(QString::fromStdString(Dir + "window.png"))), 0) << "the example has a selected task";
    EXPECT_EQ(Reds(QImage(QString::fromStdString(Dir + "plan.png"))), 0);
}
