#pragma once
// An ordered list of tasks (a task's children, the model's top level). Taking an entry out
// moves the shorter side of the list, so that a wide parent deleted first child first, or
// a list emptied from either end, costs linear time in all.
#include <algorithm>
#include <cstddef>
#include <vector>

class TGtTask;

class TGtTaskList {
public:
    using value_type = TGtTask*;
    using const_iterator = TGtTask* const*;
    using iterator = const_iterator;

    const_iterator begin() const { return FItems.data() + FHead; }
    const_iterator end() const { return FItems.data() + FItems.size(); }
    std::size_t size() const { return FItems.size() - FHead; }
    bool empty() const { return FItems.size() == FHead; }
    TGtTask* operator[](std::size_t AIndex) const { return FItems[FHead + AIndex]; }
    TGtTask* front() const { return FItems[FHead]; }
    TGtTask* back() const { return FItems.back(); }

    void push_back(TGtTask* ATask) { FItems.push_back(ATask); }

    // Entries before AIndex move down one place when they are fewer than those after it;
    // room is made at the front in proportion to the list, so that refilling a list from the
    // front costs linear time in all.
    // Returns whether the entries before AIndex moved.
    bool insert(std::size_t AIndex, TGtTask* ATask) {
        const std::size_t n = size();
        if (AIndex >= n) {
            FItems.push_back(ATask);
            return false;
        }
        if (AIndex < n - AIndex) {
            if (FHead == 0) {
                const std::size_t room = std::max<std::size_t>(n, 8);
                FItems.insert(FItems.begin(), room, nullptr);
                FHead = room;
            }
            const auto head = FItems.begin() + static_cast<std::ptrdiff_t>(FHead);
            std::move(head, head + static_cast<std::ptrdiff_t>(AIndex), head - 1);
            --FHead;
            FItems[FHead + AIndex] = ATask;
            return true;
        }
        FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(FHead + AIndex), ATask);
        return false;
    }

    // Entries before AIndex move up one place when they are fewer than those after it.
    void erase(std::size_t AIndex) {
        const std::size_t n = size();
        if (AIndex < n - 1 - AIndex) {
            const auto head = FItems.begin() + static_cast<std::ptrdiff_t>(FHead);
            std::move_backward(head, head + static_cast<std::ptrdiff_t>(AIndex),
                               head + static_cast<std::ptrdiff_t>(AIndex) + 1);
            ++FHead;
        } else {
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(FHead + AIndex));
        }
        // The unused front is dropped once it outgrows the entries: each entry moves once
        // per halving of the list.
        if (empty()) {
            FItems.clear();
            FHead = 0;
        } else if (FHead > size()) {
            FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(FHead));
            FHead = 0;
        }
    }

private:
    std::vector<TGtTask*> FItems; // the entries are those from FHead on
    std::size_t FHead = 0;
};
