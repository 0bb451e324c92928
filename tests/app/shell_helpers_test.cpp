// File-type registration and the user name, checked by reading back what a desktop would read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/kwAssociatedExec.h"
#include "app/kwCommFuncs.h"

namespace fs = std::filesystem;

namespace {

// Registers a file type in a throwaway data folder and reads the MIME package and the desktop
// entry back with parsers of its own, so the writer is judged by what a desktop would understand.
// An Exec line goes through ReadDesktopEntry, UnescapeValue and SplitExec in that order, which
// takes the writer's layers off from the outside in. RegisterTest redirects the environment to
// that folder, and two parameterised suites build on it, one for awkward executable paths and one
// for calls that must be refused. The last tests cover the user name and its limit of 253 bytes.
const std::string FileArg = "<FILE>"; // stands for the %f field code in parsed argument lists

// A missing file reads as an empty string, which ToolLog relies on when no tool has run.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the parent folders first and replaces a file that is already there.
void WriteText(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// The general unescape of desktop-entry string values.
std::optional<std::string> UnescapeValue(const std::string& v) {
    std::string r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            r += v[i];
            continue;
        }
        // Steps on to the character after the backslash; a value that ends in a single backslash
        // has none and fails.
        if (++i == v.size())
            return std::nullopt;
        // Only these five escapes are accepted. A backslash meant for the Exec quoting must
        // therefore be doubled in the file, since \" or \$ alone fails here.
        switch (v[i]) {
        case 's': r += ' '; break;
        case 'n': r += '\n'; break;
        case 't': r += '\t'; break;
        case 'r': r += '\r'; break;
        case '\\': r += '\\'; break;
        default: return std::nullopt;
        }
    }
    return r;
}

// Values are returned still escaped. A repeated key keeps its last value, and a caller that
// indexes a missing key gets an empty string.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& p) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadText(p));
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // Any other group header ends the entry, so keys of later groups are not mixed in.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        // Splits at the first '=', so a value may contain more of them.
        const auto eq = line.find('=');
        if (inGroup && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// Splits an (already unescaped) Exec value the way a launcher does: quoting first, then field
// codes. Anything the rules leave undefined makes it fail, so a sloppy writer cannot pass.
std::optional<std::vector<std::string>> SplitExec(const std::string& exec) {
    struct Arg {
        std::string Text;
        bool Quoted = false;
    };
    std::vector<Arg> args;
    // Characters that may not stand in an unquoted argument. '%' is missing because the second
    // pass deals with it.
    const std::string reserved = "'\\><~|&;$*?#()`\t\n";
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        Arg a;
        if (exec[i] == '"') {
            a.Quoted = true;
            // The loop has no end condition of its own: it leaves at the closing quote and fails
            // if the text runs out first.
            for (++i;; ++i) {
                if (i >= exec.size())
                    return std::nullopt;
                const char c = exec[i];
                if (c == '"')
                    break;
                if (c == '`' || c == '$')
                    return std::nullopt;
                if (c == '\\') {
                    // Inside quotes a backslash may only precede a double quote, a backquote, '$'
                    // or another backslash. So \$HOME gives the plain text $HOME, while \n fails.
                    if (i + 1 >= exec.size() || std::string("\"`$\\").find(exec[i + 1]) == std::string::npos)
                        return std::nullopt;
                    a.Text += exec[++i];
                } else {
                    a.Text += c;
                }
            }
            ++i;
            // A closing quote must end the argument: "a"b is refused rather than joined.
            if (i < exec.size() && exec[i] != ' ')
                return std::nullopt;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i) {
                if (reserved.find(exec[i]) != std::string::npos || exec[i] == '"')
                    return std::nullopt;
                a.Text += exec[i];
            }
        }
        args.push_back(a);
    }
    // Field codes are handled once the quotes are gone, so that a doubled '%' is treated alike in
    // quoted and bare arguments.
    std::vector<std::string> argv;
    for (const Arg& a : args) {
        // Only a bare %f stands for the document. A quoted "%f" drops to the loop below and fails
        // there, while 100%% comes out as 100%.
        if (!a.Quoted && a.Text == "%f") {
            argv.push_back(FileArg);
            continue;
        }
        std::string t;
        for (std::size_t k = 0; k < a.Text.size(); ++k) {
            if (a.Text[k] != '%') {
                t += a.Text[k];
            } else if (k + 1 < a.Text.size() && a.Text[k + 1] == '%') {
                t += '%';
                ++k;
            } else {
                return std::nullopt; // a field code inside an argument, or a stray '%'
            }
        }
        argv.push_back(t);
    }
    return argv;
}

// Gives paths relative to the root and leaves folders out. A root that does not exist gives an
// empty set, so a test can check that nothing was written even if the folder was never made.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> names;
    if (!fs::exists(root))
        return names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory())
            names.insert(fs::relative(e.path(), root).string());
    return names;
}

// Saves a variable when constructed and restores it when destroyed, whoever changed it in between.
// A variable that was unset is unset again, not left empty.
class EnvVar {
public:
    explicit EnvVar(const char* name) : FName(name) {
        // Copied into a string because a later setenv may invalidate the pointer from getenv.
        if (const char* v = std::getenv(name))
            FOld = v;
    }
    ~EnvVar() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }
    void Set(const std::string& v) { setenv(FName, v.c_str(), 1); }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* FName;
    std::optional<std::string> FOld;
};

class RegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kwg-assoc-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and Root can
        // be taken only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        Root = tmpl;
        // Not created here: registration has to make the folder itself, and one test puts a plain
        // file in its place.
        Data = Root / "data";
        Bin = Root / "bin";
        fs::create_directories(Bin);
        FData.Set(Data.string());
        FPath.Set(Bin.string()); // no cache tools unless a test puts some there
    }
    void TearDown() override { fs::remove_all(Root); }

    // The extension and key fixed here are the ones that MimePackage and DesktopFile are named
    // after.
    bool Register(const std::string& exe, const std::string& contentType = "") {
        return RegisterFileAssociation(".xmlprj", "vaZoruder database", "vaZoruder database", exe, contentType);
    }
    fs::path MimePackage() const { return Data / "mime/packages/kwgantt-xmlprj.xml"; }
    // The blank in the key "vaZoruder database" becomes a dash in the file name.
    fs::path DesktopFile() const { return Data / "applications/kwgantt-vaZoruder-database.desktop"; }

    // A stand-in cache tool that appends its name and argument to a log.
    void InstallFakeTool(const std::string& name) {
        const fs::path p = Bin / name;
        // The script uses only what the shell has built in, because PATH holds nothing but Bin
        // while it runs.
        WriteText(p, "#!/bin/sh\necho \"" + name + " $1\" >> \"" + (Root / "tools.log").string() + "\"\n");
        fs::permissions(p, fs::perms::owner_all);
    }
    std::string ToolLog() const { return ReadText(Root / "tools.log"); }

    fs::path Root, Data, Bin;

private:
    // Both are constructed before SetUp changes the environment, so they hold the values from
    // outside and restore them even when SetUp stops early.
    EnvVar FData{"XDG_DATA_HOME"};
    EnvVar FPath{"PATH"};
};

struct HostilePath {
    const char* Name;
    std::string Path;
};

// GoogleTest calls this to print a parameter, which shows the case name instead of the raw bytes
// of the path.
void PrintTo(const HostilePath& p, std::ostream* os) { *os << p.Name; }

class HostileExecPathTest : public RegisterTest, public ::testing::WithParamInterface<HostilePath> {};

TEST_P(HostileExecPathTest, ExecLineRunsExactlyThePathWithTheDocument) {
    const std::string exe = GetParam().Path;
    ASSERT_TRUE(Register(exe));
    auto keys = ReadDesktopEntry(DesktopFile());
    ASSERT_TRUE(keys.count("Exec"));
    const auto exec = UnescapeValue(keys["Exec"]);
    ASSERT_TRUE(exec) << keys["Exec"];
    const auto argv = SplitExec(*exec);
    ASSERT_TRUE(argv) << *exec;
    EXPECT_EQ(*argv, (std::vector<std::string>{exe, FileArg})) << *exec;
    // TryExec and Name are plain values: they have the general escaping but neither quotes nor
    // doubled '%'. A value that cannot be unescaped compares unequal and fails the test.
    EXPECT_EQ(UnescapeValue(keys["TryExec"]), exe);
    EXPECT_EQ(UnescapeValue(keys["Name"]), fs::path(exe).filename().string());
}

// Both layers have to survive. A backslash in the path takes four in the file, which UnescapeValue
// halves to two and SplitExec to one, and a '%' is written twice. The names become part of the
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, HostileExecPathTest,
    ::testing::Values(HostilePath{"Plain", "/opt/kwgantt/bin/kwGanttTesting"},
                      HostilePath{"Blanks", "/opt/kw gantt/my  bin/kwGanttTesting"},
                      HostilePath{"DoubleQuote", "/tmp/a\"b/kw"},
                      HostilePath{"QuoteBreakout", "/tmp/a\" ; rm -rf ~ ; \"/kw"},
                      HostilePath{"SingleQuote", "/tmp/it's/kw"},
                      HostilePath{"Dollar", "/tmp/$HOME/${PATH}/kw"},
                      HostilePath{"Backquote", "/tmp/`id`/$(id)/kw"},
                      HostilePath{"Percent", "/tmp/100%/%f %u %%/kw%"},
                      HostilePath{"Backslash", "/tmp/back\\slash\\\"/kw\\"},
                      HostilePath{"LeadingBlankName", "/tmp/dir/ kw"},
                      HostilePath{"Unicode", "/tmp/\xC3\xBCn\xC3\xAF \xE8\xB7\xAF\xE5\xBE\x84/kw"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RegisterTest, WritesMimePackageAndDesktopEntry) {
    ASSERT_TRUE(Register("/opt/kwgantt/kwGanttTesting"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(MimePackage().c_str()));
    const auto type = doc.child("mime-info").child("mime-type");
    // With no content type given, the type is built from the extension: .xmlprj gives
    // application/x-xmlprj.
    EXPECT_STREQ(type.attribute("type").value(), "application/x-xmlprj");
    EXPECT_STREQ(type.child("comment").text().get(), "vaZoruder database");
    EXPECT_STREQ(type.child("glob").attribute("pattern").value(), "*.xmlprj");

    auto keys = ReadDesktopEntry(DesktopFile());
    EXPECT_EQ(keys["Type"], "Application");
    // MimeType is a list, so even a single type ends with a semicolon.
    EXPECT_EQ(keys["MimeType"], "application/x-xmlprj;");
    EXPECT_EQ(keys["Exec"], "\"/opt/kwgantt/kwGanttTesting\" %f");
    // Nothing else, in particular no temporary files left behind.
    EXPECT_EQ(FilesUnder(Data), (std::set<std::string>{"mime/packages/kwgantt-xmlprj.xml",
                                                       "applications/kwgantt-vaZoruder-database.desktop"}));
}

// A FIFO or a device where a registration file goes is left alone, without waiting for a
// writer; a huge file there is replaced without being read.
TEST_F(RegisterTest, OddFilesAtTheRegistrationPathsNeitherBlockNorGetRead) {
    fs::create_directories(DesktopFile().parent_path());
    // The result is checked by file type only, since reading a FIFO without a writer would block
    // the test.
    ASSERT_EQ(::mkfifo(DesktopFile().c_str(), 0600), 0);
    EXPECT_FALSE(Register("/opt/kw/kw"));
    EXPECT_EQ(fs::status(DesktopFile()).type(), fs::file_type::fifo);
    fs::remove(DesktopFile());
    // The link leads to a device that never ends, so reading up to its end would never finish.
    fs::create_symlink("/dev/zero", DesktopFile());
    EXPECT_FALSE(Register("/opt/kw/kw"));
    fs::remove(DesktopFile());

    // A sparse file of 4 GB: reading it whole would take seconds and as much memory.
    fs::create_directories(MimePackage().parent_path());
    {
        std::ofstream big(MimePackage(), std::ios::binary);
    }
    // The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
    fs::resize_file(MimePackage(), std::uintmax_t(4) << 30);
    EXPECT_TRUE(Register("/opt/kw/kw"));
    // The small size shows that the file was replaced, not changed in place.
    EXPECT_LT(fs::file_size(MimePackage()), 4096u);
    EXPECT_NE(ReadText(MimePackage()).find("*.xmlprj"), std::string::npos);
}

TEST_F(RegisterTest, ContentTypeNamesTheMimeType) {
    ASSERT_TRUE(Register("/opt/kw/kw", "application/vnd.kw-project+xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(MimePackage().c_str()));
    EXPECT_STREQ(doc.child("mime-info").child("mime-type").attribute("type").value(),
                 "application/vnd.kw-project+xml");
    EXPECT_EQ(ReadDesktopEntry(DesktopFile())["MimeType"], "application/vnd.kw-project+xml;");
}

TEST_F(RegisterTest, DescriptionIsEscapedInTheMimePackage) {
    const std::string description = "Plans <&> \"quoted\" 'single' \xE8\xAE\xA1\xE5\x88\x92";
    ASSERT_TRUE(RegisterFileAssociation(".xmlprj", "vaZoruder database", description, "/opt/kw/kw", ""));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(MimePackage().c_str()));
    // The parser decodes entities once, so text left unescaped or escaped twice would not match.
    EXPECT_EQ(std::string(doc.child("mime-info").child("mime-type").child("comment").text().get()), description);
}

TEST_F(RegisterTest, RepeatedRegistrationKeepsFilesAndOverwritesOldAssociation) {
    WriteText(MimePackage(), "<mime-info>stale</mime-info>\n");
    ASSERT_TRUE(Register("/opt/old/kw"));
    // The second identical call finds its own files in place and must still report success.
    ASSERT_TRUE(Register("/opt/old/kw"));
    const std::string mime = ReadText(MimePackage());
    EXPECT_EQ(mime.find("stale"), std::string::npos);
    EXPECT_EQ(ReadDesktopEntry(DesktopFile())["Exec"], "\"/opt/old/kw\" %f");

    // A moved executable re-registers itself.
    ASSERT_TRUE(Register("/opt/new/kw"));
    EXPECT_EQ(ReadDesktopEntry(DesktopFile())["Exec"], "\"/opt/new/kw\" %f");
    // The executable path is not part of the MIME package, so moving the program leaves that file
    // as it was.
    EXPECT_EQ(ReadText(MimePackage()), mime);
    EXPECT_EQ(FilesUnder(Data).size(), 2u);
}

TEST_F(RegisterTest, CacheToolsRunOnlyWhenSomethingChanged) {
    InstallFakeTool("update-mime-database");
    InstallFakeTool("update-desktop-database");
    ASSERT_TRUE(Register("/opt/kw/kw"));
    EXPECT_EQ(ToolLog(), "update-mime-database " + (Data / "mime").string() + "\nupdate-desktop-database " +
                             (Data / "applications").string() + "\n");
    ASSERT_TRUE(Register("/opt/kw/kw"));
    // The first call here repeats the one before and adds nothing to the log. The second changes
    // only the Exec path, so just the desktop tool runs again and the log grows from two lines to
    // three.
    ASSERT_TRUE(Register("/opt/kw2/kw"));
    EXPECT_EQ(ToolLog(), "update-mime-database " + (Data / "mime").string() + "\nupdate-desktop-database " +
                             (Data / "applications").string() + "\nupdate-desktop-database " +
                             (Data / "applications").string() + "\n");
}

TEST_F(RegisterTest, MissingOrFailingCacheToolsDoNotFailRegistration) {
    EXPECT_TRUE(Register("/opt/kw/kw")); // PATH holds no tools at all
    WriteText(Bin / "update-mime-database", "#!/bin/sh\nexit 3\n");
    fs::permissions(Bin / "update-mime-database", fs::perms::owner_all);
    // The new content type changes the MIME package, so the failing tool is really started; an
    // unchanged package would skip it.
    EXPECT_TRUE(Register("/opt/kw2/kw", "application/x-other"));
}

TEST_F(RegisterTest, RelativeExecutablePathIsMadeAbsolute) {
    ASSERT_TRUE(Register("bin/kw"));
    const auto argv = SplitExec(*UnescapeValue(ReadDesktopEntry(DesktopFile())["Exec"]));
    ASSERT_TRUE(argv);
    // A relative path is resolved against the current folder at the time of registration.
    EXPECT_EQ((*argv)[0], (fs::current_path() / "bin/kw").string());
}

TEST_F(RegisterTest, TypeKeyCannotLeaveTheApplicationsFolder) {
    ASSERT_TRUE(RegisterFileAssociation(".xmlprj", "../../firefox", "x", "/opt/kw/kw", ""));
    for (const auto& name : FilesUnder(Data)) {
        // rfind from position 0 tests for a prefix: whatever the key, the file name must begin
        // with kwgantt-.
        if (name.rfind("applications/", 0) == 0) {
            EXPECT_EQ(name.rfind("applications/kwgantt-", 0), 0u) << name;
        }
    }
    // A file written outside Data would be missing from this count.
    EXPECT_EQ(FilesUnder(Data).size(), 2u);
}

struct RejectedCall {
    const char* Name;
    std::string Extension, FileTypeKey, Description, ExePath, ContentType;
};

void PrintTo(const RejectedCall& c, std::ostream* os) { *os << c.Name; }

class RejectedRegistrationTest : public RegisterTest, public ::testing::WithParamInterface<RejectedCall> {};

TEST_P(RejectedRegistrationTest, YieldsFalseAndWritesNothing) {
    const RejectedCall& c = GetParam();
    // Arguments have to be checked before the first write, because even a valid half of the
    // registration must not be left behind.
    EXPECT_FALSE(RegisterFileAssociation(c.Extension, c.FileTypeKey, c.Description, c.ExePath, c.ContentType));
    EXPECT_TRUE(FilesUnder(Data).empty());
}

// Each row spoils one argument of an otherwise valid call. The newline in the path, for example,
// would add a second Exec line to the entry, and ReadDesktopEntry keeps the last one.
INSTANTIATE_TEST_SUITE_P(
    Calls, RejectedRegistrationTest,
    ::testing::Values(RejectedCall{"EmptyExtension", "", "k", "d", "/opt/kw", ""},
                      RejectedCall{"EmptyExePath", ".xmlprj", "k", "d", "", ""},
                      RejectedCall{"NoLeadingPoint", "xmlprj", "k", "d", "/opt/kw", ""},
                      RejectedCall{"PointOnly", ".", "k", "d", "/opt/kw", ""},
                      RejectedCall{"SlashInExtension", ".a/b", "k", "d", "/opt/kw", ""},
                      RejectedCall{"GlobInExtension", ".x*", "k", "d", "/opt/kw", ""},
                      RejectedCall{"NewlineInPath", ".xmlprj", "k", "d", "/opt/kw\nExec=/bin/evil", ""},
                      RejectedCall{"ControlCharInPath", ".xmlprj", "k", "d", "/opt/k\x01w", ""},
                      RejectedCall{"InvalidUtf8Path", ".xmlprj", "k", "d", "/opt/k\xFFw", ""},
                      RejectedCall{"NewlineInDescription", ".xmlprj", "k", "a\nb", "/opt/kw", ""},
                      RejectedCall{"BadContentType", ".xmlprj", "k", "d", "/opt/kw", "text/x;evil"},
                      RejectedCall{"ContentTypeWithoutSlash", ".xmlprj", "k", "d", "/opt/kw", "xmlprj"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RegisterTest, UnwritableDataHomeYieldsFalse) {
    // A plain file at this path makes it impossible to create folders below it.
    WriteText(Data, "a file where the folder should be");
    EXPECT_FALSE(Register("/opt/kw/kw"));
    EXPECT_EQ(ReadText(Data), "a file where the folder should be");
}

TEST_F(RegisterTest, RelativeDataHomeFallsBackToHome) {
    EnvVar home("HOME");
    home.Set((Root / "home").string());
    // Set directly, which is fine because FData restores the value it saved at the start.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    ASSERT_TRUE(Register("/opt/kw/kw"));
    EXPECT_TRUE(fs::exists(Root / "home/.local/share/mime/packages/kwgantt-xmlprj.xml"));
    EXPECT_FALSE(fs::exists("relative"));
}

TEST(GetCurrentUserNameTest, IsTheEffectiveUsersLoginName) {
    // Starts with some text, so a call that left the string alone would be noticed.
    std::string name = "previous";
    GetCurrentUserName(name);
    // The user id may have no account entry, and then only the checks below apply.
    if (const passwd* pw = getpwuid(geteuid())) {
        EXPECT_EQ(name, pw->pw_name);
    }
    EXPECT_EQ(name.find('\0'), std::string::npos);
    EXPECT_LE(name.size(), 253u);
}

// An empty account name counts as none, just like null, and hands over to the environment; with
// neither the result is empty.
TEST(GetCurrentUserNameTest, ChoosesAccountThenEnvironmentAndCapsLength) {
    const std::string a300(300, 'a');
    const std::string eAcute = "\xC3\xA9";
    struct Case {
        const char* Account;
        const char* Env;
        std::string Expected;
    } cases[] = {
        {"alice", "bob", "alice"},
        {"", "bob", "bob"},
        {nullptr, "bob", "bob"},
        {nullptr, nullptr, ""},
        {a300.c_str(), nullptr, std::string(253, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kwg::detail::ChooseUserName(c.Account, c.Env), c.Expected);

    // A two-byte character that would straddle the limit is left out whole.
    const std::string straddling = std::string(252, 'a') + eAcute;
    // 252 + 2 = 254 bytes is one too many, and a cut at 253 would keep half of the character.
    EXPECT_EQ(kwg::detail::ChooseUserName(straddling.c_str(), nullptr), std::string(252, 'a'));
    const std::string fitting = std::string(251, 'a') + eAcute + "b";
    // 251 + 2 = 253 bytes fills the limit exactly, so the character stays and only the b is
    // dropped.
    EXPECT_EQ(kwg::detail::ChooseUserName(fitting.c_str(), nullptr), std::string(251, 'a') + eAcute);
}

} // namespace
