/*
 * Finds the tasks to show for a name filter by walking the whole tree with an explicit stack, so
 * deep trees do not deepen the call stack. Each match brings in its ancestors through their parent
 * pointers.
 */
#include "table/GtTableFilter.h"

#include <algorithm>
#include <vector>

#include "model/GtModels.h"

namespace {

// Folds ASCII letters by hand, so the result does not depend on the locale and UTF-8 bytes stay
// intact.
char Fold(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

} // namespace

bool GtNameContains(std::string_view Name, std::string_view Text) {
    if (Text.empty())
        return true;
    return std::search(Name.begin(), Name.end(), Text.begin(), Text.end(),
                       [](char A, char B) { return Fold(A) == Fold(B); }) != Name.end();
}

std::unordered_set<const TGtTask*> GtFilterTasks(TGtCustomModel& Model, std::string_view Text) {
    std::unordered_set<const TGtTask*> shown;
    std::vector<const TGtTask*> pending;
    for (int i = Model.Count(); i-- > 0;)
        pending.push_back(Model.Tasks(i));
    while (!pending.empty()) {
        const TGtTask* t = pending.back();
        pending.pop_back();
        if (GtNameContains(t->Text(), Text))
            // Up to the first ancestor already in: the rest of the way is in with it.
            for (const TGtTask* a = t; a && shown.insert(a).second; a = a->Parent()) {
            }
        // Children are visited even under a parent that does not match, since a match may lie at
        // any depth. Pushing them backwards makes the stack pop them in list order.
        const TGtTaskList& children = t->Children();
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
    return shown;
}
