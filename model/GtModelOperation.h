#pragma once
// The model's operation bracket, for the model's own sources (its edits live in several).
#include "model/GtTaskModel.h"

// Runs Edit as one operation of the model about ATask: the observers are told once, at its
// end, also when Edit fails half-way (what changed before the failure is still told).
template <typename F> TGtChange TGtCustomModel::RunOperation(TGtTask* ATask, const F& Edit) {
    BeginOperation();
    if (FOperationDepth == 1)
        FOperationTask = ATask;
    try {
        Edit();
    } catch (...) {
        EndOperation();
        throw;
    }
    EndOperation();
    return FOperationDepth == 0 ? FLastOperation : TGtChange{};
}
