// A mapped file reads as the file; what cannot be mapped is left to the caller; a file cut by
// another program while mapped reads as zeros past its new end and says so, while every other
// bus error still ends the process.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rtl/MappedFile.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;
using kwg::TMappedFile;

namespace {

class MappedFileTest : public TScratchDirTest {
protected:
    std::string Write(const std::string& Name, const std::string& Text) const {
        std::ofstream(P(Name), std::ios::binary) << Text;
        return P(Name);
    }
    // Three and a half pages of varied bytes.
    static std::string Pages() {
        std::string S(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) * 7 / 2, 'x');
        for (std::size_t i = 0; i < S.size(); ++i)
            S[i] = static_cast<char>('a' + i % 26);
        return S;
    }
};

TEST_F(MappedFileTest, ReadsTheFileAndAgainAfterRelease) {
    const std::string Text = Pages();
    auto Map = TMappedFile::Open(Write("f", Text));
    ASSERT_NE(Map, nullptr);
    EXPECT_EQ(Map->Text(), Text);
    Map->Release(Text.size() / 2);
    Map->Release(Text.size() + 100); // past the end: everything
    EXPECT_EQ(Map->Text(), Text);
    EXPECT_FALSE(Map->Cut());
}

TEST_F(MappedFileTest, WhatCannotBeMappedIsLeftToTheCaller) {
    ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0); // no writer: opening it to read would wait
    for (const std::string& Name : {Write("empty", ""), std::string("/dev/null"), P("missing"), Dir.string(), P("fifo")})
        EXPECT_EQ(TMappedFile::Open(Name), nullptr) << Name;
}

TEST_F(MappedFileTest, AFileCutWhileMappedReadsZerosAndSaysSo) {
    const std::string Text = Pages();
    const std::string Name = Write("f", Text);
    auto Map = TMappedFile::Open(Name);
    ASSERT_NE(Map, nullptr);
    ASSERT_EQ(::truncate(Name.c_str(), 10), 0);
    const std::string_view V = Map->Text();
    // The first page still holds the ten bytes; the pages past the new end fault.
    EXPECT_EQ(V.substr(0, 10), std::string_view(Text).substr(0, 10));
    EXPECT_EQ(V.substr(V.size() - 5), std::string(5, '\0'));
    EXPECT_EQ(V.substr(Text.size() / 2, 3), std::string(3, '\0'));
    EXPECT_TRUE(Map->Cut());
    Map.reset();

    // The next mapping starts clean.
    auto Again = TMappedFile::Open(Write("g", Text));
    ASSERT_NE(Again, nullptr);
    EXPECT_EQ(Again->Text(), Text);
    EXPECT_FALSE(Again->Cut());
}

// Under AddressSanitizer its own handler is the one before ours: it reports the bus error
// and ends the process with a failing status instead of the signal.
bool EndedByTheBusError(int Status) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool Sanitized = true;
#else
    constexpr bool Sanitized = false;
#endif
#else
    constexpr bool Sanitized = false;
#endif
    if (WIFSIGNALED(Status))
        return WTERMSIG(Status) == SIGBUS;
    return Sanitized && WIFEXITED(Status) && WEXITSTATUS(Status) != 0;
}

TEST_F(MappedFileTest, OtherBusErrorsStillEndTheProcess) {
    const std::string Text = Pages();
    const std::string Name = Write("f", Text);
    auto Map = TMappedFile::Open(Write("g", Text)); // the handler is in place
    ASSERT_NE(Map, nullptr);
    EXPECT_EXIT(
        {
            const int Fd = ::open(Name.c_str(), O_RDONLY);
            auto* Raw = static_cast<volatile const char*>(::mmap(nullptr, Text.size(), PROT_READ, MAP_PRIVATE, Fd, 0));
            (void)::truncate(Name.c_str(), 0);
            (void)Raw[Text.size() - 1];
            std::exit(0);
        },
        EndedByTheBusError, "");
}

} // namespace
