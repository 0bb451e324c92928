#pragma once
// Work split into parts that only read shared data: parts 1.. run on threads of their own,
// part 0 on the caller; a thread that cannot be had leaves its part to the caller too.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kwg {

// The cores, as std::thread::hardware_concurrency tells them (0 when unknown), asked once: the
// library reads them from the system's files on every call, and every parse asks.
inline unsigned HardwareThreads() {
    static const unsigned Count = std::thread::hardware_concurrency();
    return Count;
}

// How many parts Count items make at PerPart items each: at least one, at most the cores.
inline std::size_t PartsFor(std::size_t Count, std::size_t PerPart) {
    return std::clamp<std::size_t>(Count / PerPart, 1, std::max(1u, HardwareThreads()));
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

// Produces Count pieces of text on Threads threads and hands them to Write in order, each as
// soon as it and every piece before it are done, so that a large output is never held whole:
// at most two pieces a thread wait at any time, in texts that are reused. Format(i, Text)
// appends piece i to the empty Text and only reads shared data; Write(Text) runs on the
// caller's thread and returns false to stop. Returns false when Write stopped; a failure of
// Format or Write is thrown to the caller once every thread has ended.
template <typename FFormat, typename FWrite>
bool FormatInOrder(std::size_t Count, std::size_t Threads, const FFormat& Format, const FWrite& Write) {
    std::string Single;
    auto Alone = [&] {
        for (std::size_t i = 0; i < Count; ++i) {
            Single.clear();
            Format(i, Single);
            if (!Write(static_cast<const std::string&>(Single)))
                return false;
        }
        return true;
    };
    if (Threads <= 1 || Count <= 1)
        return Alone();

    struct TSlot {
        std::string Text;
        std::size_t Piece = static_cast<std::size_t>(-1);
    };
    const std::size_t Slots = 2 * Threads;
    std::vector<TSlot> Slot(Slots);
    std::mutex M;
    std::condition_variable Ready, Free;
    std::size_t Next = 0, Written = 0;
    bool Stop = false;
    std::exception_ptr Failure;
    auto Fail = [&] {
        std::lock_guard<std::mutex> L(M);
        if (!Failure)
            Failure = std::current_exception();
        Stop = true;
        Ready.notify_all();
        Free.notify_all();
    };
    auto Work = [&] {
        for (;;) {
            std::unique_lock<std::mutex> L(M);
            if (Stop || Next >= Count)
                return;
            const std::size_t i = Next++;
            // The slot is free once the piece that used it before has been written.
            Free.wait(L, [&] { return Stop || i < Written + Slots; });
            if (Stop)
                return;
            L.unlock();
            TSlot& S = Slot[i % Slots];
            try {
                S.Text.clear();
                Format(i, S.Text);
            } catch (...) {
                Fail();
                return;
            }
            L.lock();
            S.Piece = i;
            Ready.notify_all();
        }
    };
    std::vector<std::thread> Workers;
    Workers.reserve(Threads);
    for (std::size_t t = 0; t < Threads; ++t) {
        try {
            Workers.emplace_back(Work);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (Workers.empty())
        return Alone();
    bool Stopped = false;
    for (std::size_t i = 0; i < Count; ++i) {
        std::unique_lock<std::mutex> L(M);
        Ready.wait(L, [&] { return Stop || Slot[i % Slots].Piece == i; });
        if (Stop)
            break;
        L.unlock();
        bool Ok = false;
        try {
            Ok = Write(static_cast<const std::string&>(Slot[i % Slots].Text));
        } catch (...) {
            Fail();
            break;
        }
        L.lock();
        Written = i + 1;
        if (!Ok) {
            Stop = Stopped = true;
            Ready.notify_all();
        }
        Free.notify_all();
        if (!Ok)
            break;
    }
    for (std::thread& T : Workers)
        T.join();
    if (Failure)
        std::rethrow_exception(Failure);
    return !Stopped;
}

} // namespace kwg
