#include "app/kwCommFuncs.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// The project header stores the author in a field sized for 253 characters.
constexpr std::size_t MaxUserNameBytes = 253;

std::string CutAtCharBoundary(std::string S, std::size_t Max) {
    if (S.size() <= Max)
        return S;
    std::size_t n = Max;
    // Step back over UTF-8 continuation bytes so that no character is split.
    while (n > 0 && (static_cast<unsigned char>(S[n]) & 0xC0) == 0x80)
        --n;
    S.resize(n);
    return S;
}

std::string AccountNameOfEffectiveUser() {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : 1024;
    for (int attempt = 0; attempt < 8; ++attempt, size *= 4) {
        std::vector<char> buffer(size);
        passwd entry{};
        passwd* found = nullptr;
        const int rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE)
            continue;
        if (rc != 0 || found == nullptr || found->pw_name == nullptr)
            return {};
        return found->pw_name;
    }
    return {};
}

} // namespace

namespace kwg::detail {

std::string ChooseUserName(const char* AccountName, const char* EnvUser) {
    std::string name = AccountName ? AccountName : "";
    if (name.empty() && EnvUser)
        name = EnvUser;
    return CutAtCharBoundary(std::move(name), MaxUserNameBytes);
}

} // namespace kwg::detail

void GetCurrentUserName(std::string& Name) {
    try {
        const std::string account = AccountNameOfEffectiveUser();
        Name = kwg::detail::ChooseUserName(account.c_str(), std::getenv("USER"));
    } catch (...) {
        // Only allocation can fail here; the caller expects a name and reports nothing.
        Name.clear();
    }
}
