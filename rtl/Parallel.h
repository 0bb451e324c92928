#pragma once
// Work split into parts that only read shared data: parts 1.. run on threads of their own,
// part 0 on the caller; a thread that cannot be had leaves its part to the caller too.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace kwg {

// How many parts Count items make at PerPart items each: at least one, at most the cores.
inline std::size_t PartsFor(std::size_t Count, std::size_t PerPart) {
    return std::clamp<std::size_t>(Count / PerPart, 1, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls Run(p) for every p in [0, Parts) and returns when all have ended. A part that throws
// does not stop the others; once every thread is joined, the failure of the lowest-numbered
// part that failed is thrown to the caller.
template <typename F> void RunParts(std::size_t Parts, const F& Run) {
    std::vector<std::exception_ptr> failures(std::max<std::size_t>(Parts, 1));
    auto Guarded = [&Run, &failures](std::size_t p) {
        try {
            Run(p);
        } catch (...) {
            failures[p] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(Parts > 1 ? Parts - 1 : 0);
    for (std::size_t p = 1; p < Parts; ++p) {
        try {
            workers.emplace_back(Guarded, p);
        } catch (const std::system_error&) {
            Guarded(p);
        }
    }
    Guarded(0);
    for (std::thread& t : workers)
        t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace kwg
