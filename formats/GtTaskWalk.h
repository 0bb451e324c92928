#pragma once
// The model's tasks in pre-order with their outline level (1 at the top) and outline number
// ("1.2.3"), the order in which the foreign files list them.
#include <string>
#include <vector>

#include "model/GtModels.h"

struct TGtTaskRow {
    TGtTask* Task = nullptr;
    int Level = 1;
    std::string OutlineNumber;
};

std::vector<TGtTaskRow> GtTaskRows(TGtCustomModel* Model);
