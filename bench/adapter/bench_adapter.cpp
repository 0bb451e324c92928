// Opening and saving generated projects of N tasks with N dependencies, against pugixml's
// parse of the same file as the reference.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bench/adapter/GenProject.h"

namespace {

const std::string& ProjectFile(int N) { return BenchProjectFile(N); }

double FileMB(const std::string& Name) {
    std::ifstream F(Name, std::ios::binary | std::ios::ate);
    return static_cast<double>(F.tellg()) / (1024.0 * 1024.0);
}

double PugiSeconds(const std::string& Name) {
    auto T0 = std::chrono::steady_clock::now();
    pugi::xml_document Doc;
    pugi::xml_parse_result R = Doc.load_file(Name.c_str());
    auto T1 = std::chrono::steady_clock::now();
    if (!R)
        std::fprintf(stderr, "pugixml: %s\n", R.description());
    return std::chrono::duration<double>(T1 - T0).count();
}

double PeakRssMB() {
    std::ifstream F("/proc/self/status");
    std::string Line;
    while (std::getline(F, Line))
        if (Line.rfind("VmHWM:", 0) == 0)
            return std::stod(Line.substr(6)) / 1024.0;
    return 0;
}

void BM_PugiParse(benchmark::State& State) {
    const std::string& Name = ProjectFile(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        pugi::xml_document Doc;
        benchmark::DoNotOptimize(Doc.load_file(Name.c_str()));
    }
    State.counters["file_MB"] = FileMB(Name);
}

void BM_DocumentLoad(benchmark::State& State) {
    const std::string& Name = ProjectFile(static_cast<int>(State.range(0)));
    double Pugi = PugiSeconds(Name);
    double Total = 0;
    for (auto _ : State) {
        TkwXMLDocument Doc;
        auto T0 = std::chrono::steady_clock::now();
        Doc.LoadFromFile(Name, true);
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    }
    State.counters["x_pugixml"] = Total / static_cast<double>(State.iterations()) / Pugi;
}

// What every open pays before it reads a byte and after it is done: making and freeing a
// session (calendar, model, chart view, document, adapter). Arg 1: a setup of the user's own.
void BM_SessionLifetime(benchmark::State& State) {
    TGtCalendarSetup Own;
    Own.Sections = {{8.0 / 24, 12.0 / 24}, {12.5 / 24, 16.5 / 24}};
    for (auto _ : State) {
        auto Session =
            State.range(0) ? std::make_unique<TGtProjectSession>(Own) : std::make_unique<TGtProjectSession>();
        benchmark::DoNotOptimize(Session.get());
    }
}

// The workbench's Open: document load and analysis, then the adapter filling model and chart.
void BM_ProjectOpen(benchmark::State& State) {
    const std::string& Name = ProjectFile(static_cast<int>(State.range(0)));
    double Pugi = PugiSeconds(Name);
    double Total = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto Session = std::make_unique<TGtProjectSession>();
        State.ResumeTiming();
        auto T0 = std::chrono::steady_clock::now();
        Session->Open(Name);
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
        State.PauseTiming();
        Session.reset();
        State.ResumeTiming();
    }
    State.counters["x_pugixml"] = Total / static_cast<double>(State.iterations()) / Pugi;
    State.counters["peak_rss_MB"] = PeakRssMB();
}

// The adapter alone on a document read once: tasks decoded in pieces on threads (1) or read
// element by element (0); each round fills a fresh model, whose freeing is not timed.
void BM_ReadProject(benchmark::State& State) {
    const std::string& Name = ProjectFile(static_cast<int>(State.range(0)));
    TkwXMLDocument Doc;
    Doc.AnalyseFile(Name);
    for (auto _ : State) {
        State.PauseTiming();
        auto Session = std::make_unique<TGtProjectSession>();
        Session->Adapter()->SetxmlDocument(&Doc);
        Session->Adapter()->SetTaskDecoding(State.range(1) != 0);
        State.ResumeTiming();
        Session->Adapter()->LoadFromXML();
        State.PauseTiming();
        Session.reset();
        State.ResumeTiming();
    }
}

void BM_ProjectSave(benchmark::State& State) {
    const std::string& Name = ProjectFile(static_cast<int>(State.range(0)));
    TGtProjectSession Session;
    Session.Open(Name);
    std::string Out = Name + ".out";
    // The two halves of a save: the adapter building the document, the document writing it.
    double Build = 0, Write = 0;
    for (auto _ : State) {
        auto T0 = std::chrono::steady_clock::now();
        Session.Adapter()->SaveToXML();
        auto T1 = std::chrono::steady_clock::now();
        Session.Document()->SaveToFile(Out);
        auto T2 = std::chrono::steady_clock::now();
        Build += std::chrono::duration<double>(T1 - T0).count();
        Write += std::chrono::duration<double>(T2 - T1).count();
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["build_ms"] = Build / N * 1e3;
    State.counters["write_ms"] = Write / N * 1e3;
    State.counters["peak_rss_MB"] = PeakRssMB();
    std::remove(Out.c_str());
}

// The parse alone, side by side on one buffer already in memory: pugixml's load_buffer with
// its default options against the engine's parse of the document's own text plus a walk that
// reads every name and value the way the loader does. Reported time is the engine's.
void BM_ParseInMemory(benchmark::State& State) {
    const std::string& Name = ProjectFile(static_cast<int>(State.range(0)));
    TkwXMLDocument Doc;
    Doc.LoadFromFile(Name, false);
    const std::shared_ptr<const std::string> Text = Doc.XMLText()->SharedText();
    // The second argument 0 reads the text in one pass, without pieces on other threads.
    if (State.range(1) == 0)
        Doc.Parser()->SetPieceSize(std::string::npos / 4);
    double Pugi = 0, Engine = 0;
    std::size_t Bytes = 0;
    for (auto _ : State) {
        {
            pugi::xml_document P;
            auto T0 = std::chrono::steady_clock::now();
            pugi::xml_parse_result R = P.load_buffer(Text->data(), Text->size(), pugi::parse_default);
            Pugi += std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
            if (!R)
                State.SkipWithError(R.description());
        }
        auto T0 = std::chrono::steady_clock::now();
        Doc.Parser()->Parse(Text);
        std::vector<TkwxmlCursor> Stack{TkwxmlCursor(Doc.RootNode()).FirstChild()};
        while (!Stack.empty()) {
            TkwxmlCursor C = Stack.back();
            Stack.pop_back();
            if (!C)
                continue;
            Bytes += C.Name().size() + C.Value().size();
            Stack.push_back(C.Next());
            Stack.push_back(C.FirstChild());
        }
        const double T = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
        Engine += T;
        State.SetIterationTime(T);
        Doc.RootNode()->ClearChildren();
    }
    benchmark::DoNotOptimize(Bytes);
    State.counters["x_pugixml"] = Engine / Pugi;
    State.counters["pugixml_ms"] = Pugi * 1000 / static_cast<double>(State.iterations());
    State.counters["file_MB"] = FileMB(Name);
}

BENCHMARK(BM_PugiParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseInMemory)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DocumentLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionLifetime)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProject)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
