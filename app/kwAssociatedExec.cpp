/*
 * Composes two text files, a MIME package and a desktop entry, and puts them under the user's data
 * folder so that the desktop ties an extension to a program. RegisterFileAssociation finds that
 * folder, has BuildRegistration check the arguments and compose both texts, then writes the MIME
 * package before the desktop entry that refers to its type. The argument checks come before the
 * first write, so a refused argument leaves the disk untouched. Existing files are compared first,
 * so repeating a call with the same arguments rewrites nothing and starts no cache tool.
 */
#include "app/kwAssociatedExec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// posix_spawnp takes the child's environment as an argument; environ hands on this process's own.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Prefix of the files we own, so that a type key can never replace another program's entry.
constexpr const char* FilePrefix = "kwgantt-";

// Plain range tests do not depend on the locale, and a negative char from a UTF-8 byte is simply
// refused, where isalnum would be undefined.
bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The lead byte gives the length, the smallest code point allowed at that length and the first
// bits; each continuation byte adds six more. For C3 A9, cp starts at 3 and becomes 3 * 64 + 0x29
// = 0xE9, which passes min 0x80. An empty string is valid.
bool IsValidUtf8(const std::string& S) {
    std::size_t i = 0;
    while (i < S.size()) {
        const auto c = static_cast<unsigned char>(S[i]);
        std::size_t len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop, which would read past the end when the last sequence is cut
        // short.
        if (i + len > S.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(S[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, surrogates and values beyond Unicode. C0 AF would decode to
        // 0x2F, a second spelling of '/', but that is below min 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool HasControlChars(const std::string& S) {
    for (char c : S) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

// Text that can go into a desktop entry or a mime package unchanged in meaning.
bool IsPlainText(const std::string& S) { return IsValidUtf8(S) && !HasControlChars(S); }

// ".xmlprj" -> "xmlprj"; only characters that are safe in a file name, a glob and a MIME
// subtype alike.
std::optional<std::string> ExtensionStem(const std::string& Extension) {
    // A lone "." fails the size test, so a returned stem is never empty. Inner points are kept:
    // ".tar.gz" gives "tar.gz".
    if (Extension.size() < 2 || Extension[0] != '.')
        return std::nullopt;
    std::string stem = Extension.substr(1);
    for (char c : stem)
        if (!IsAsciiAlnum(c) && c != '_' && c != '-' && c != '+' && c != '.')
            return std::nullopt;
    return stem;
}

bool IsMimeNamePart(const std::string& S) {
    if (S.empty() || !IsAsciiAlnum(S[0]))
        return false;
    // '/' and ';' are not in the set. The type is written unescaped into the desktop entry's
    // MimeType list, where a ';' would split it in two.
    for (char c : S)
        if (!IsAsciiAlnum(c) && std::string_view("!#$&^_.+-").find(c) == std::string_view::npos)
            return false;
    return true;
}

bool IsMimeType(const std::string& S) {
    const auto slash = S.find('/');
    // Splits at the first slash; a second one ends up in the subtype and is refused there, so
    // "a/b/c" fails.
    return slash != std::string::npos && IsMimeNamePart(S.substr(0, slash)) &&
           IsMimeNamePart(S.substr(slash + 1));
}

std::string Lower(std::string S) {
    for (char& c : S)
        c = AsciiLower(c);
    return S;
}

// A file-name-safe form of the type key: letters, digits, '_' and '-'.
std::string DesktopIdStem(const std::string& FileTypeKey, const std::string& ExtStem) {
    std::string id;
    for (char c : FileTypeKey)
        id += (IsAsciiAlnum(c) || c == '_' || c == '-') ? c : '-';
    if (id.find_first_not_of('-') == std::string::npos) {
        id.clear();
        for (char c : ExtStem)
            id += (IsAsciiAlnum(c) || c == '_' || c == '-') ? c : '-';
    }
    return id;
}

// Covers element text and quoted attribute values alike. The single pass over S means that the '&'
// of an inserted entity is not escaped again.
std::string XmlEscape(const std::string& S) {
    std::string r;
    for (char c : S) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\'': r += "&apos;"; break;
        default: r += c;
        }
    }
    return r;
}

// One argument of an Exec key: inside double quotes '"', '`', '$' and '\' take a backslash,
// and '%' is doubled so that it is never read as a field code.
std::string QuoteExecArgument(const std::string& Arg) {
    std::string r = "\"";
    for (char c : Arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            r += '\\';
            r += c;
        } else if (c == '%') {
            r += "%%";
        } else {
            r += c;
        }
    }
    r += '"';
    return r;
}

// The general escape of string values, applied last; control characters were refused before.
std::string EscapeStringValue(const std::string& S) {
    std::string r;
    for (std::size_t i = 0; i < S.size(); ++i) {
        // In the Exec line this runs over text that QuoteExecArgument has already escaped, so a
        // '$' in the path becomes \$ there and \\$ here. A reader removes the two layers in the
        // opposite order.
        if (S[i] == '\\')
            r += "\\\\";
        else if (S[i] == ' ' && i == 0)
            r += "\\s"; // a leading blank would be dropped by readers
        else
            r += S[i];
    }
    return r;
}

std::optional<fs::path> HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when there is no entry and then leaves found null, so both are
    // tested. pw_dir points into buffer, so the path has to be copied out before this function
    // returns.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return fs::path(found->pw_dir);
    return std::nullopt;
}

std::optional<fs::path> DataHome() {
    // Relative values are invalid by the base directory rules and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return fs::path(xdg);
    if (auto home = HomeDirectory())
        return *home / ".local" / "share";
    return std::nullopt;
}

// wrUnchanged counts as success, but only wrWritten leads to a cache refresh.
enum class TWriteResult { wrUnchanged, wrWritten, wrFailed };

// What is at the target: nothing, a regular file holding Content or something else, or
// anything that is not a regular file (a FIFO, a device, a folder). Nothing is opened that
// could block, and a file of another size is not read at all.
enum class TTarget { tgMissing, tgSame, tgDifferent, tgOdd };

TTarget Inspect(const fs::path& Target, const std::string& Content) {
    // O_NONBLOCK makes opening a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. fstat then looks at the open descriptor, so the
    // type, size and bytes belong to one file even if the path is replaced meanwhile.
    const int fd = ::open(Target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? TTarget::tgMissing : TTarget::tgOdd;
    struct stat st {};
    TTarget result = TTarget::tgDifferent;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = TTarget::tgOdd;
    } else if (static_cast<std::size_t>(st.st_size) == Content.size()) {
        std::string existing(Content.size(), '\0');
        std::size_t got = 0;
        // read may deliver less than asked for. An early end or an error leaves got short, and the
        // result stays tgDifferent.
        while (got < existing.size()) {
            const ssize_t n = ::read(fd, existing.data() + got, existing.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got == existing.size() && existing == Content)
            result = TTarget::tgSame;
    }
    ::close(fd);
    return result;
}

// write may take only part of the bytes, so done advances by what was taken and the rest is
// offered again. An interrupted call is repeated; another error gives up and leaves the partial
// file to the caller.
bool WriteAll(int Fd, const std::string& Content) {
    std::size_t done = 0;
    while (done < Content.size()) {
        const ssize_t n = ::write(Fd, Content.data() + done, Content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary file beside the target, then rename: readers see the old file or the new one.
TWriteResult WriteFileAtomically(const fs::path& Target, const std::string& Content) {
    std::error_code ec;
    fs::create_directories(Target.parent_path(), ec);
    if (ec)
        return TWriteResult::wrFailed;
    switch (Inspect(Target, Content)) {
    case TTarget::tgSame:
        return TWriteResult::wrUnchanged;
    case TTarget::tgOdd:
        return TWriteResult::wrFailed; // not ours to replace
    default:
        break;
    }
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "a.xml" the template is ".a.xml.XXXXXX"; mkstemp fills in the X's inside tmp, which
    // afterwards holds the real name for rename and unlink.
    std::string tmpName = ".";
    tmpName += Target.filename().string();
    tmpName += ".XXXXXX";
    std::string tmp = (Target.parent_path() / tmpName).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return TWriteResult::wrFailed;
    // mkstemp creates the file readable by its owner only, hence the fchmod. fsync comes before
    // the rename so that a crash does not leave the final name on data that never reached the
    // disk.
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, Content) && ::fsync(fd) == 0;
    // close stands first in the expression, so it runs after a failed write too, and its own error
    // also counts.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), Target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return TWriteResult::wrFailed;
    }
    return TWriteResult::wrWritten;
}

// Runs a cache tool when it is installed; its absence or failure leaves the files in place,
// which the desktop picks up at its next scan.
void RunToolIfPresent(const char* Tool, const fs::path& Directory) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // argv needs writable strings, so the arguments are copied into locals that outlive the spawn
    // call.
    std::string tool = Tool;
    std::string dir = Directory.string();
    char* argv[] = {tool.data(), dir.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, Tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return;
    int status = 0;
    // Blocks until the tool ends and collects it, so no zombie remains. The exit status is not
    // looked at.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Both texts name the same MIME type; that name is the only link between the glob in one and the
// program in the other.
struct TRegistration {
    fs::path MimePackage;
    std::string MimeContent;
    fs::path DesktopEntry;
    std::string DesktopContent;
};

std::optional<TRegistration> BuildRegistration(const std::string& Extension, const std::string& FileTypeKey,
                                               const std::string& Description, const std::string& ExePath,
                                               const std::string& ContentType, const fs::path& Data) {
    const auto stem = ExtensionStem(Extension);
    if (!stem)
        return std::nullopt;
    // Without a content type, ".XmlPrj" gives "application/x-xmlprj". Only the type is lowered;
    // the glob and the package's file name keep the case given.
    const std::string mimeType = ContentType.empty() ? "application/x-" + Lower(*stem) : ContentType;
    if (!IsMimeType(mimeType) || !IsPlainText(FileTypeKey) || !IsPlainText(Description))
        return std::nullopt;

    std::error_code ec;
    // A relative path is resolved against the current folder now, since the desktop may start the
    // program from another one. The program need not exist for this to succeed.
    const fs::path exe = fs::absolute(fs::path(ExePath), ec);
    if (ec)
        return std::nullopt;
    const std::string exeText = exe.string();
    // A path ending in a slash has no file name and is refused below; otherwise the name becomes
    // the entry's Name.
    const std::string exeName = exe.filename().string();
    if (!IsPlainText(exeText) || exeName.empty())
        return std::nullopt;

    TRegistration r;
    // The stem cannot contain a slash, so the target stays inside the packages folder.
    r.MimePackage = Data / "mime" / "packages" / (std::string(FilePrefix) + *stem + ".xml");
    r.MimeContent = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                    "  <mime-type type=\"" +
                    XmlEscape(mimeType) +
                    "\">\n"
                    "    <comment>" +
                    XmlEscape(Description) +
                    "</comment>\n"
                    "    <glob pattern=\"*." +
                    XmlEscape(*stem) +
                    "\"/>\n"
                    "  </mime-type>\n"
                    "</mime-info>\n";

    r.DesktopEntry =
        Data / "applications" / (std::string(FilePrefix) + DesktopIdStem(FileTypeKey, *stem) + ".desktop");
    // TryExec is a bare path and gets the string escape alone, while Exec is a command line and is
    // quoted first. %f is added outside the quotes, after the doubling of '%', so it remains a
    // field code: /opt/a b/kw gives Exec="/opt/a b/kw" %f.
    r.DesktopContent = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.5\n"
                       "Name=" +
                       EscapeStringValue(exeName) + "\n" + "TryExec=" + EscapeStringValue(exeText) + "\n" +
                       "Exec=" + EscapeStringValue(QuoteExecArgument(exeText) + " %f") + "\n" +
                       "MimeType=" + mimeType + ";\n" +
                       "NoDisplay=true\n"
                       "Terminal=false\n";
    return r;
}

} // namespace

bool RegisterFileAssociation(const std::string& Extension, const std::string& FileTypeKey,
                             const std::string& Description, const std::string& ExePath,
                             const std::string& ContentType) noexcept {
    if (Extension.empty() || ExePath.empty())
        return false;
    // The function is noexcept, so an exception leaving it, from an allocation for instance, would
    // end the program.
    try {
        const auto data = DataHome();
        if (!data)
            return false;
        const auto reg = BuildRegistration(Extension, FileTypeKey, Description, ExePath, ContentType, *data);
        if (!reg)
            return false;
        const TWriteResult mime = WriteFileAtomically(reg->MimePackage, reg->MimeContent);
        if (mime == TWriteResult::wrFailed)
            return false;
        const TWriteResult desktop = WriteFileAtomically(reg->DesktopEntry, reg->DesktopContent);
        // The caches are refreshed only when something changed: this runs at every start.
        if (mime == TWriteResult::wrWritten)
            RunToolIfPresent("update-mime-database", *data / "mime");
        if (desktop == TWriteResult::wrWritten)
            RunToolIfPresent("update-desktop-database", *data / "applications");
        // When only the desktop entry fails, the MIME package stays and its cache has been
        // refreshed. The next call finds the package unchanged and has just the entry left to
        // write.
        return desktop != TWriteResult::wrFailed;
    } catch (...) {
        return false;
    }
}
