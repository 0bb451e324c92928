#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/Parallel.h"

namespace {

// Every part runs, whichever of them fail, and the caller gets the lowest failing part's error
// only after all have ended.
TEST(RunParts, CarriesAFailureToTheCallerAfterEveryPartRan) {
    struct Case {
        std::size_t Parts;
        std::set<std::size_t> Failing;
        const char* Expected; // nullptr: no exception
    };
    const Case cases[] = {
        {4, {}, nullptr},
        {4, {0}, "part 0"},
        {4, {3}, "part 3"},
        {6, {5, 2, 4}, "part 2"},
        {1, {0}, "part 0"},
    };
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> ran(c.Parts);
        auto Run = [&](std::size_t p) {
            ++ran[p];
            if (c.Failing.count(p))
                throw std::runtime_error("part " + std::to_string(p));
        };
        std::string caught;
        try {
            kwg::RunParts(c.Parts, Run);
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        EXPECT_EQ(caught, c.Expected ? c.Expected : "") << c.Parts << " parts";
        for (std::size_t p = 0; p < c.Parts; ++p)
            EXPECT_EQ(ran[p].load(), 1) << "part " << p << " of " << c.Parts;
    }
}

} // namespace

namespace {

// Pieces come out whole and in order whatever the threads; a writer that stops, or a piece or
// a writer that fails, ends the run without a hang and says so.
TEST(FormatInOrder, WritesEveryPieceInOrderAndStopsWhenTold) {
    auto Format = [](std::size_t i, std::string& Text) {
        Text.append(i % 7 + 1, static_cast<char>('a' + i % 26));
        Text += std::to_string(i) + ";";
    };
    struct Case {
        std::size_t Count, Threads;
        long StopAt;  // the writer returns false at this piece; -1 never
        long FailAt;  // Format throws at this piece; -1 never
        long ThrowAt; // the writer throws at this piece; -1 never
    };
    const Case cases[] = {
        {0, 4, -1, -1, -1},     {1, 4, -1, -1, -1},    {5, 1, -1, -1, -1},   {1000, 4, -1, -1, -1},
        {1000, 16, -1, -1, -1}, {1000, 4, 10, -1, -1}, {1000, 1, 10, -1, -1}, {1000, 4, -1, 500, -1},
        {1000, 4, -1, 0, -1},   {1000, 4, -1, -1, 3},
    };
    for (const Case& c : cases) {
        std::string Expected, Written;
        std::size_t Pieces = 0;
        for (std::size_t i = 0; i < c.Count; ++i)
            Format(i, Expected);
        auto Piece = [&](std::size_t i, std::string& Text) {
            EXPECT_TRUE(Text.empty());
            if (static_cast<long>(i) == c.FailAt)
                throw std::runtime_error("format");
            Format(i, Text);
        };
        auto Write = [&](const std::string& Text) {
            if (static_cast<long>(Pieces) == c.ThrowAt)
                throw std::runtime_error("write");
            Written += Text;
            return static_cast<long>(Pieces++) != c.StopAt;
        };
        std::string Caught;
        bool Result = false;
        try {
            Result = kwg::FormatInOrder(c.Count, c.Threads, Piece, Write);
        } catch (const std::runtime_error& E) {
            Caught = E.what();
        }
        const std::string Label = std::to_string(c.Count) + " pieces, " + std::to_string(c.Threads) + " threads";
        const long Last = c.StopAt >= 0 ? c.StopAt + 1 : c.FailAt >= 0 ? c.FailAt : c.ThrowAt >= 0 ? c.ThrowAt : -1;
        if (Last < 0) {
            EXPECT_TRUE(Result) << Label;
            EXPECT_EQ(Written, Expected) << Label;
            continue;
        }
        EXPECT_FALSE(Result) << Label;
        EXPECT_EQ(Caught, c.FailAt >= 0 ? "format" : c.ThrowAt >= 0 ? "write" : "") << Label;
        // What was written is the text of the pieces before the stop, and nothing after it; a
        // failing piece may stop the writer before it has caught up.
        std::string Before;
        for (long i = 0; i < Last; ++i)
            Format(static_cast<std::size_t>(i), Before);
        if (c.FailAt >= 0)
            EXPECT_TRUE(Before.starts_with(Written)) << Label;
        else
            EXPECT_EQ(Written, Before) << Label;
    }
}

} // namespace
