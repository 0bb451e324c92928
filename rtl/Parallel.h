#pragma once
// Work split into parts that only read shared data: parts 1.. run on threads of their own,
// part 0 on the caller; a thread that cannot be had leaves its part to the caller too.
#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace kwg {

// How many parts Count items make at PerPart items each: at least one, at most the cores.
inline std::size_t PartsFor(std::size_t Count, std::size_t PerPart) {
    return std::clamp<std::size_t>(Count / PerPart, 1, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls Run(p) for every p in [0, Parts) and returns when all have ended.
template <typename F> void RunParts(std::size_t Parts, const F& Run) {
    std::vector<std::thread> workers;
    for (std::size_t p = 1; p < Parts; ++p) {
        try {
            workers.emplace_back([&Run, p] { Run(p); });
        } catch (const std::system_error&) {
            Run(p);
        }
    }
    Run(0);
    for (std::thread& t : workers)
        t.join();
}

} // namespace kwg
