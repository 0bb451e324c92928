// kwg_gen_project [--tasks N] [--deps M] [--seed S] OUT.xmlprj
// kwg_gen_project --demo OUT.xmlprj
// Writes a generated project (or the bundled example) through the real model and adapter.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/adapter/GenProject.h"
#include "rtl/SysUtils.h"

// Reads the arguments in one pass, then writes either the demo or a project generated from the
// options. Errors thrown as standard exceptions while parsing, generating or saving end in the one
// handler, which prints the message and returns 1.
int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed; a
    // value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication App(argc, argv);
    TGenOptions Options;
    bool Demo = false;
    std::string Out;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string A = argv[i];
            // Advances the loop's own i, so in "--tasks 500" the 500 is consumed here and not read
            // again as the output name.
            auto Value = [&]() -> int {
                if (i + 1 >= argc)
                    throw Exception("missing value after " + A);
                return kwg::StrToInt(argv[++i]);
            };
            if (A == "--tasks")
                Options.Tasks = Value();
            else if (A == "--deps")
                Options.Dependencies = Value();
            else if (A == "--seed")
                Options.Seed = static_cast<std::uint32_t>(Value());
            else if (A == "--demo")
                Demo = true;
            else if (Out.empty() && !A.starts_with("-"))
                Out = A;
            else
                throw Exception("unknown argument " + A);
        }
        if (Out.empty())
            throw Exception("usage: kwg_gen_project [--tasks N] [--deps M] [--seed S] | --demo  OUT.xmlprj");
        // The demo ignores any task, dependency or seed values given.
        if (Demo) {
            TGtProjectSession Session;
            GenerateDemoProject(Session);
            Session.Save(Out);
        } else {
            WriteGeneratedProject(Out, Options);
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "kwg_gen_project: %s\n", E.what());
        return 1;
    }
    return 0;
}
