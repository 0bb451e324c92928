#pragma once
// Small operating-system queries of the workbench.
#include <string>

// Login name of the user the process runs as (effective uid), at most 253 bytes, cut only at
// a character boundary; $USER when the account database has no entry; empty when neither
// knows one. Never throws.
void GetCurrentUserName(std::string& Name);

namespace kwg::detail {
// The choice behind GetCurrentUserName, given what the account database and $USER said
// (either may be null).
std::string ChooseUserName(const char* AccountName, const char* EnvUser);
} // namespace kwg::detail
