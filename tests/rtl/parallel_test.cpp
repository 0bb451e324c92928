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
