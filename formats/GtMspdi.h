#pragma once
// The XML interchange format of desktop project planners (root element Project in the
// namespace http://schemas.microsoft.com/project): read into a plan, written from a model.
#include <string>
#include <string_view>

#include "formats/GtPlan.h"

inline constexpr const char* MspdiNamespace = "http://schemas.microsoft.com/project";

// Whether the first bytes of a file are those of such a document.
bool LooksLikeMspdi(std::string_view Head);

// Reads a whole document (any encoding the declaration or a byte-order mark names); raises
// EGtFormatError for a malformed document, a task without UID, an impossible date, a calendar
// that cannot be kept, or links in a cycle. Links to missing tasks are left out with a warning.
TGtPlan ReadMspdi(std::string Bytes);

// The model and its calendar as a UTF-8 document these planners open as the same plan.
std::string WriteMspdi(TGtCustomModel* Model, TGtCustomCalendar* Calendar, const TGtPlanHeader& Header);

// "PT8H30M0S" and the like as hours; false for any other text.
bool ParseXmlDuration(std::string_view Text, double& Hours);
