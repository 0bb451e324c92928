#pragma once
// The subcommands of kwgantt. Each receives the arguments after the program name (argv[0] is
// the subcommand's own name) and returns the process exit status: 0 done, 1 failed, 2 bad usage.
namespace kwg::cli {

int RunCalc(int argc, char** argv);

} // namespace kwg::cli
