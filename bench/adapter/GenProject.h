#pragma once
// Generated projects for benchmarks and examples, built through the real model and written
// through the real adapter and document, so that they are genuine project files.
#include <cstdint>
#include <string>

#include "adapter/GtProjectSession.h"

struct TGenOptions {
    int Tasks = 1000;        // tasks in all, summaries included
    int Dependencies = 1000; // dependencies between leaf tasks, all four kinds, some with lags
    std::uint32_t Seed = 1;
};

// Fills the session's (empty) model with a tree of summaries and leaf tasks (one to three
// segments, some milestones, completion rates) and random dependencies, sets the header and a
// fixed chart start. Everything follows from the seed; nothing is taken from the clock.
void GenerateProject(TGtProjectSession& Session, const TGenOptions& Options);

// The bundled example: a small project with summaries, multi-segment tasks, milestones, all
// four dependency kinds and completion rates.
void GenerateDemoProject(TGtProjectSession& Session);

// Generates into a fresh session and saves to FileName.
void WriteGeneratedProject(const std::string& FileName, const TGenOptions& Options);

// The folder for temporary files ($TMPDIR, else /tmp).
std::string TempDir();

// A generated project of N tasks and N dependencies (seed 7) in the temporary folder: written
// once per size and process, removed when the process ends.
const std::string& GeneratedProjectFile(int N);
// The file KWG_BENCH_PROJECT names, at every size, when it is set (so that a file measured
// through the command line can be compared); otherwise GeneratedProjectFile(N).
const std::string& BenchProjectFile(int N);
