// Saving a file so that its name always holds a complete file: links followed, mode and
// owner kept, odd targets refused, temporaries of killed saves cleared, backups by link.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/ReplaceFile.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public TScratchDirTest {
protected:
    static void Write(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }
    static std::string Read(const std::string& Path) {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    // Saves Text to Name the way every save of the program does.
    void Save(const std::string& Name, const std::string& Text) {
        kwg::ReplaceFile(Name, [&](const std::string& Temp) { Write(Temp, Text); });
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> N;
        for (const auto& E : fs::directory_iterator(Dir))
            N.push_back(E.path().filename().string());
        std::sort(N.begin(), N.end());
        return N;
    }
    static mode_t Mode(const std::string& Path) {
        struct stat St {};
        ::stat(Path.c_str(), &St);
        return St.st_mode & 07777;
    }
    // The id of a process that has ended.
    static pid_t DeadPid() {
        const pid_t Child = ::fork();
        if (Child == 0)
            ::_exit(0);
        ::waitpid(Child, nullptr, 0);
        return Child;
    }

};

TEST_F(ReplaceFileTest, KeepsTheModeAndWritesThroughLinks) {
    Write(P("real.xmlprj"), "old");
    ::chmod(P("real.xmlprj").c_str(), 0640);
    fs::create_directories(Dir / "sub");
    // A relative link to a relative link.
    fs::create_symlink("../real.xmlprj", Dir / "sub" / "hop");
    fs::create_symlink("sub/hop", Dir / "link.xmlprj");
    Save(P("link.xmlprj"), "new");
    EXPECT_TRUE(fs::is_symlink(Dir / "link.xmlprj"));
    EXPECT_TRUE(fs::is_symlink(Dir / "sub" / "hop"));
    EXPECT_EQ(Read(P("real.xmlprj")), "new");
    EXPECT_EQ(Mode(P("real.xmlprj")), 0640u);
    EXPECT_EQ(kwg::SaveTarget(P("link.xmlprj")), (Dir / "sub" / ".." / "real.xmlprj").string());
    // A link to a file not there yet makes that file.
    fs::create_symlink("later.xmlprj", Dir / "dangling");
    Save(P("dangling"), "made");
    EXPECT_EQ(Read(P("later.xmlprj")), "made");
    EXPECT_TRUE(fs::is_symlink(Dir / "dangling"));
    // A new file takes the umask's mode.
    const mode_t Mask = ::umask(022);
    Save(P("fresh"), "x");
    ::umask(Mask);
    EXPECT_EQ(Mode(P("fresh")), 0644u);
}

TEST_F(ReplaceFileTest, RefusesWhatIsNotARegularFileWithoutOpeningIt) {
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
    fs::create_directories(Dir / "folder");
    fs::create_symlink("pipe", Dir / "to_pipe");
    struct TCase {
        const char* Name;
        const char* Why;
    };
    for (const TCase& C : {TCase{"pipe", "It is not a regular file."}, TCase{"to_pipe", "It is not a regular file."},
                           TCase{"folder", "Is a directory"}, TCase{"/dev/null", "It is not a regular file."}}) {
        const std::string Name = C.Name[0] == '/' ? std::string(C.Name) : P(C.Name);
        try {
            Save(Name, "x");
            ADD_FAILURE() << C.Name << " was written";
        } catch (const EFCreateError& E) {
            EXPECT_EQ(std::string(E.what()), "Cannot create file \"" + Name + "\". " + C.Why);
        }
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "pipe", "to_pipe"}));
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheFileAndNoTemporary) {
    Write(P("keep"), "previous");
    EXPECT_THROW(kwg::ReplaceFile(P("keep"),
                                  [](const std::string& Temp) {
                                      Write(Temp, "half");
                                      throw EWriteError("disk full");
                                  }),
                 EWriteError);
    EXPECT_EQ(Read(P("keep")), "previous");
    EXPECT_EQ(Names(), std::vector<std::string>{"keep"});
}

TEST_F(ReplaceFileTest, TheLongestFileNamesSave) {
    for (std::size_t Length : {200u, 221u, 240u, 255u}) {
        const std::string Name = std::string(Length - 7, 'n') + ".xmlprj";
        Save(P(Name), "saved");
        EXPECT_EQ(Read(P(Name)), "saved") << Length;
        Save(P(Name), "again");
        EXPECT_EQ(Read(P(Name)), "again") << Length;
    }
    EXPECT_EQ(Names().size(), 4u);
}

TEST_F(ReplaceFileTest, TemporariesOfEndedSavesGoAtTheNextSaveBesideThem) {
    const std::string Dead = std::to_string(DeadPid());
    const std::string Mine = std::to_string(::getpid());
    // What a save killed while writing plan.xmlprj leaves, in this version's form and the
    // earlier one, and the same names from processes that still run.
    const std::vector<std::string> Stale = {".plan.xmlprj.~kw" + Dead + ".0.tmp", ".other.xmlprj.~kw" + Dead + ".3.tmp",
                                            ".plan.xmlprj." + Dead + ".0.tmp"};
    const std::vector<std::string> Kept = {".plan.xmlprj.~kw" + Mine + ".0.tmp", ".plan.xmlprj.~kw1.0.tmp",
                                           // earlier form, but of another file, and files that
                                           // only look alike
                                           ".other.xmlprj." + Dead + ".0.tmp", ".notes.2024.1.tmp",
                                           "plan.xmlprj.~kw" + Dead + ".0.tmp", ".plan.xmlprj.~kwx.0.tmp"};
    for (const std::string& N : Stale)
        Write(P(N), "stale");
    for (const std::string& N : Kept)
        Write(P(N), "kept");
    fs::create_directories(Dir / (".dir.~kw" + Dead + ".0.tmp")); // not a file: stays
    Save(P("plan.xmlprj"), "new");
    std::vector<std::string> Expected = Kept;
    Expected.push_back(".dir.~kw" + Dead + ".0.tmp");
    Expected.push_back("plan.xmlprj");
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Names(), Expected);
}

TEST_F(ReplaceFileTest, BackupsShareTheFileOrCopyItAndNeverMoveIt) {
    Write(P("plan.xmlprj"), "version 1");
    struct stat Before {};
    ::stat(P("plan.xmlprj").c_str(), &Before);
    Write(P("plan.BAK"), "older backup");
    ASSERT_TRUE(kwg::MakeBackup(P("plan.xmlprj"), P("plan.BAK")));
    EXPECT_EQ(Read(P("plan.BAK")), "version 1");
    struct stat Orig {}, Bak {};
    ::stat(P("plan.xmlprj").c_str(), &Orig);
    ::stat(P("plan.BAK").c_str(), &Bak);
    EXPECT_EQ(Orig.st_ino, Before.st_ino) << "the project stays where it was";
    EXPECT_EQ(Bak.st_ino, Orig.st_ino) << "a hard link on the same file system";
    // The next save replaces the name, so the backup keeps the old bytes.
    Save(P("plan.xmlprj"), "version 2");
    EXPECT_EQ(Read(P("plan.BAK")), "version 1");
    // Through a link the file it names is backed up; the backup is a file of its own.
    fs::create_symlink("plan.xmlprj", Dir / "link.xmlprj");
    ASSERT_TRUE(kwg::MakeBackup(P("link.xmlprj"), P("link.BAK")));
    EXPECT_FALSE(fs::is_symlink(Dir / "link.BAK"));
    EXPECT_EQ(Read(P("link.BAK")), "version 2");
    // A backup name that is a folder fails, leaving nothing behind.
    fs::create_directories(Dir / "stuck.BAK" / "full");
    EXPECT_FALSE(kwg::MakeBackup(P("plan.xmlprj"), P("stuck.BAK")));
    EXPECT_FALSE(kwg::MakeBackup(P("missing.xmlprj"), P("missing.BAK")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.BAK", "link.xmlprj", "plan.BAK", "plan.xmlprj", "stuck.BAK"}));
}

// Across file systems there is no hard link: the bytes are copied, with the file's mode.
TEST_F(ReplaceFileTest, ABackupOnAnotherFileSystemIsACopy) {
    const fs::path Other = fs::path("/dev/shm") / ("kwg_backup_" + std::to_string(::getpid()));
    struct stat Here {}, There {};
    if (::stat("/dev/shm", &There) != 0 || ::stat(Dir.c_str(), &Here) != 0 || Here.st_dev == There.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    Write(Other.string(), "elsewhere");
    ::chmod(Other.c_str(), 0604);
    const bool Made = kwg::MakeBackup(Other.string(), P("copy.BAK"));
    fs::remove(Other);
    ASSERT_TRUE(Made);
    EXPECT_EQ(Read(P("copy.BAK")), "elsewhere");
    EXPECT_EQ(Mode(P("copy.BAK")), 0604u);
    EXPECT_EQ(Names(), std::vector<std::string>{"copy.BAK"});
}

// Pieces of every size around the buffer's: the file holds exactly what was handed over, in
// order, on this file system and on a memory one (which may refuse direct writes).
TEST_F(ReplaceFileTest, TheWriterWritesEveryByteInOrder) {
    constexpr std::size_t B = kwg::TFileWriter::kBufferSize;
    const std::vector<std::vector<std::size_t>> Cases = {
        {}, {1}, {B - 1}, {B}, {B + 1}, {7, B - 7, 3}, {4093, B + 3, 1, 2 * B + 4097}, {B / 2, B / 2 + 1, B / 2 - 1}};
    const fs::path Shm = fs::path("/dev/shm") / ("kwg_writer_" + std::to_string(::getpid()));
    std::vector<std::string> Dirs{Dir.string()};
    if (fs::is_directory("/dev/shm") && fs::create_directories(Shm))
        Dirs.push_back(Shm.string());
    for (const std::string& In : Dirs) {
        for (std::size_t c = 0; c < Cases.size(); ++c) {
            std::string Expected;
            const std::string Name = In + "/w" + std::to_string(c);
            kwg::ReplaceFile(Name, [&](kwg::TFileWriter& Out) {
                for (std::size_t i = 0; i < Cases[c].size(); ++i) {
                    const std::size_t N = Cases[c][i];
                    if (i % 2) {
                        Out.Fill(' ', N);
                        Expected.append(N, ' ');
                    } else {
                        std::string Piece(N, 'a');
                        for (std::size_t k = 0; k < N; k += 4001)
                            Piece[k] = static_cast<char>('b' + (Expected.size() + k) % 20);
                        Out.Write(Piece);
                        Expected += Piece;
                    }
                }
                EXPECT_EQ(Out.Size(), Expected.size());
            });
            EXPECT_TRUE(Read(Name) == Expected) << In << " case " << c << ": " << Read(Name).size() << " bytes, "
                                                << Expected.size() << " expected";
        }
    }
    fs::remove_all(Shm);
    EXPECT_EQ(Names().size(), Cases.size());
}

// Whether the writing fails in the program or on the disk, early or late, the old file stays
// and the temporary goes; the disk's error names the file.
TEST_F(ReplaceFileTest, AWriteFailingMidwayLeavesTheFileAndNoTemporary) {
    constexpr std::size_t B = kwg::TFileWriter::kBufferSize;
    const std::string Big(B + B / 2, 'x');
    Write(P("keep"), "previous");
    EXPECT_THROW(kwg::ReplaceFile(P("keep"),
                                  [&](kwg::TFileWriter& Out) {
                                      Out.Write(Big);
                                      Out.Write(Big);
                                      throw EWriteError("formatting failed");
                                  }),
                 EWriteError);
    EXPECT_EQ(Read(P("keep")), "previous");
    EXPECT_EQ(Names(), std::vector<std::string>{"keep"});

    // A file size limit makes the disk refuse, even for a privileged user: once within the
    // whole buffers, once in the tail.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    for (rlim_t Limit : {rlim_t(B + 100), rlim_t(2 * B + 100)}) {
        rlimit Small = Old;
        Small.rlim_cur = Limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
        try {
            kwg::ReplaceFile(P("keep"), [&](kwg::TFileWriter& Out) {
                Out.Write(Big);
                Out.Write(Big);
            });
            ADD_FAILURE() << "no error at a limit of " << Limit;
        } catch (const EFCreateError& E) {
            EXPECT_EQ(std::string(E.what()), "Cannot create file \"" + P("keep") + "\". " + std::strerror(EFBIG));
        }
        ::setrlimit(RLIMIT_FSIZE, &Old);
        EXPECT_TRUE(Read(P("keep")) == "previous");
        EXPECT_EQ(Names(), std::vector<std::string>{"keep"});
    }
    std::signal(SIGXFSZ, OldHandler);
}

TEST(FileWriterTest, AFullDiskIsAnErrorWhereverItIsMet) {
    const int Fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (Fd < 0)
        GTEST_SKIP() << "no /dev/full";
    const std::string Full = "Cannot create file \"plan.xmlprj\". " + std::string(std::strerror(ENOSPC));
    for (std::size_t N : {std::size_t(10), kwg::TFileWriter::kBufferSize * 2}) {
        try {
            kwg::TFileWriter Out(Fd, "plan.xmlprj");
            Out.Fill('x', N);
            Out.Finish();
            ADD_FAILURE() << "no error for " << N << " bytes";
        } catch (const EFCreateError& E) {
            EXPECT_EQ(std::string(E.what()), Full);
        }
    }
    ::close(Fd);
}

} // namespace
