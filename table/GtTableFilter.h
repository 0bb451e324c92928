#pragma once
// The name filter of the table and the chart: the tasks whose names contain a text, with
// their ancestors, so that each match keeps its place in the tree.
#include <string_view>
#include <unordered_set>

class TGtCustomModel;
class TGtTask;

// Letters A-Z match in either case; other bytes (UTF-8 included) match exactly. An empty
// text matches every task.
bool GtNameContains(std::string_view Name, std::string_view Text);
std::unordered_set<const TGtTask*> GtFilterTasks(TGtCustomModel& Model, std::string_view Text);
