// Reading and writing MSPDI and CSV files of generated projects of N tasks with N dependencies
// (the project generator's files, converted once through the MSPDI writer).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/adapter/GenProject.h"
#include "bench/common/QtBenchmarkMain.h"
#include "formats/GtSessionFiles.h"

namespace {

std::vector<std::string>& Written() {
    static std::vector<std::string> Files;
    return Files;
}

void RemoveWritten() {
    for (const std::string& F : Written())
        std::remove(F.c_str());
}

std::string TempName(const std::string& Name) {
    static const bool Registered = (std::atexit(RemoveWritten), true);
    (void)Registered;
    // The process id keeps the files of two runs at the same time apart.
    std::string P = TempDir() + "/kwg_bench_formats_" + std::to_string(::getpid()) + "_" + Name;
    Written().push_back(P);
    return P;
}

// The generated project opened once per size, kept for the writing benchmarks.
TGtProjectSession& OpenedProject(int N) {
    static std::map<int, std::unique_ptr<TGtProjectSession>> Sessions;
    // A size not seen before gets an empty slot here, which the next lines fill. Later calls with
    // that size return the same session.
    auto& S = Sessions[N];
    if (!S) {
        S = std::make_unique<TGtProjectSession>();
        S->Open(GeneratedProjectFile(N));
    }
    return *S;
}

// Gives the input file of the reading benchmarks, converted from the generated project on the
// first request for a size and format. The returned reference stays valid because a map does not
// move its elements when others are added.
const std::string& ForeignFile(int N, TGtFileFormat Format) {
    static std::map<std::pair<int, TGtFileFormat>, std::string> Files;
    std::string& F = Files[{N, Format}];
    if (F.empty()) {
        // SaveAnyFile is not given Format; the extension of the name is what carries it.
        F = TempName(std::to_string(N) + (Format == TGtFileFormat::ffCsv ? ".csv" : ".xml"));
        TGtWarnings W;
        SaveAnyFile(OpenedProject(N), F, W);
    }
    return F;
}

double FileMB(const std::string& Name) {
    // Opened at its end, so the read position is the size in bytes: 5,242,880 bytes give 5.0.
    std::ifstream F(Name, std::ios::binary | std::ios::ate);
    return static_cast<double>(F.tellg()) / (1024.0 * 1024.0);
}

void Read(benchmark::State& State, TGtFileFormat Format) {
    const int N = static_cast<int>(State.range(0));
    // Fetched before the loop, so generating and converting the project is not timed.
    const std::string& File = ForeignFile(N, Format);
    for (auto _ : State) {
        // Creating the session, checking it and freeing it happen with the clock stopped; only
        // OpenAnyFile is measured.
        State.PauseTiming();
        auto S = std::make_unique<TGtProjectSession>();
        State.ResumeTiming();
        OpenAnyFile(*S, File);
        State.PauseTiming();
        if (S->Model()->Count() == 0)
            State.SkipWithError("nothing read");
        S.reset();
        // The clock must run again at the end of the pass, because the next one begins by pausing
        // it.
        State.ResumeTiming();
    }
    State.counters["file_MB"] = FileMB(File);
}

void Write(benchmark::State& State, TGtFileFormat Format) {
    const int N = static_cast<int>(State.range(0));
    TGtProjectSession& S = OpenedProject(N);
    // The "out_" prefix keeps this output from overwriting the cached input of the same size, such
    // as 100000.csv. Each iteration writes over the same file.
    const std::string File = TempName("out_" + std::to_string(N) + (Format == TGtFileFormat::ffCsv ? ".csv" : ".xml"));
    for (auto _ : State) {
        TGtWarnings W;
        SaveAnyFile(S, File, W);
    }
    State.counters["file_MB"] = FileMB(File);
}

void BM_MspdiRead(benchmark::State& State) { Read(State, TGtFileFormat::ffMspdi); }
void BM_MspdiWrite(benchmark::State& State) { Write(State, TGtFileFormat::ffMspdi); }
void BM_CsvRead(benchmark::State& State) { Read(State, TGtFileFormat::ffCsv); }
void BM_CsvWrite(benchmark::State& State) { Write(State, TGtFileFormat::ffCsv); }

} // namespace

// Three fixed iterations keep the run short, as the library would otherwise choose the count
// itself.
BENCHMARK(BM_MspdiRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MspdiWrite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvWrite)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

KWG_QT_BENCHMARK_MAIN();
