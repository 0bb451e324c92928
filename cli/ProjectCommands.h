#pragma once
// The project subcommands of kwgantt. Each takes the whole argv (argv[1] is the subcommand's
// name) and returns the process's exit status.
namespace kwg::cli {

int DumpCommand(int argc, char** argv);
int SaveCommand(int argc, char** argv);
int RenderCommand(int argc, char** argv);
int ConvertCommand(int argc, char** argv);
int CriticalCommand(int argc, char** argv);
int ExportCommand(int argc, char** argv);

} // namespace kwg::cli
