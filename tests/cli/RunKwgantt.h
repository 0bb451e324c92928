#pragma once
// Running the kwgantt executable as a user's script does, for the black-box tests.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace clitest {

struct TRun {
    std::string Out, Err;
    int Status = -1; // exit status; -1 when the program did not exit normally (a crash)
};

inline std::string ReadFile(const std::string& Path) {
    std::ifstream F(Path, std::ios::binary);
    std::stringstream S;
    S << F.rdbuf();
    return S.str();
}

// Runs "kwgantt ARGS" with stdin from StdinFile; stdout and stderr pass through the files
// Base.out and Base.err, which are removed again.
inline TRun RunKwgantt(const std::string& Args, const std::string& StdinFile, const std::string& Base) {
    const std::string Cmd = std::string("'") + KWGANTT_EXE + "' " + Args + " < '" + StdinFile + "' > '" + Base +
                            ".out' 2> '" + Base + ".err'";
    const int Raw = std::system(Cmd.c_str());
    TRun R;
    R.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
    R.Out = ReadFile(Base + ".out");
    R.Err = ReadFile(Base + ".err");
    std::remove((Base + ".out").c_str());
    std::remove((Base + ".err").c_str());
    return R;
}

} // namespace clitest
