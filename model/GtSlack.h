#pragma once
// Total and free slack of every task on the schedule as it stands, in whole working hours on
// the model's calendar, and the critical tasks (total slack 0). Nothing is moved.
#include <cstdint>
#include <memory>
#include <vector>

class TGtCustomModel;
class TGtTask;

struct TGtTaskSlack {
    int Total = 0;
    int Free = 0;
    bool Critical() const { return Total == 0; }
};

class TGtSlackAnalysis {
public:
    // Computes the slack of every task of the model; without a calendar no task has any.
    void Compute(TGtCustomModel& AModel);
    // Computes again only when the model or its structure or dates stamp changed since the
    // last computation; returns whether it did.
    bool Update(TGtCustomModel& AModel);
    // The slack of a task of the last computation; none for a task it did not see.
    const TGtTaskSlack* Of(const TGtTask* ATask) const;
    // The latest finish of all tasks, against which total slack is measured.
    double ProjectFinish() const { return FProjectFinish; }
    std::size_t Count() const { return FSlack.size(); }
    // The tasks of the last computation in pre-order, and the slack of the one at a position
    // of that list (none without a calendar): a walk over all tasks needs no lookups.
    const std::vector<TGtTask*>& Tasks() const { return FTasks; }
    const TGtTaskSlack* At(std::size_t Position) const {
        return Position < FSlack.size() ? &FSlack[Position] : nullptr;
    }

private:
    // Task -> position, open addressing: built once per computation without an allocation
    // per task, on several threads for many tasks.
    struct TIndex {
        std::unique_ptr<const TGtTask*[]> Keys; // none: no table
        std::unique_ptr<std::uint32_t[]> Values;
        std::size_t Mask = 0;
        void Build(const std::vector<TGtTask*>& Tasks);
        // The position of the task, or -1.
        std::int64_t Find(const TGtTask* Task) const;
    };
    TIndex FIndex;
    const TGtCustomModel* FModel = nullptr;
    std::uint64_t FStructureStamp = 0, FDatesStamp = 0;
    std::vector<TGtTask*> FTasks;
    std::vector<TGtTaskSlack> FSlack;
    double FProjectFinish = 0;
};
