// XML engine speed and memory on a generated project file of about 50 MB in the engine's own
// layout: parsing (against pugixml on the same bytes), writing, saving, and the tree's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "xml/kwXMLDoc.h"

#ifdef KWG_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

// 50u << 20 is 52,428,800 bytes. It is compared with an estimate of the size, not with the text
// itself, so the generated text only comes near it.
constexpr std::size_t kTargetBytes = 50u << 20;

void AddValue(TkwxmlNode* Parent, const char* Name, const std::string& Value) {
    TkwxmlNode* n = Parent->AddChild();
    n->SetName(Name);
    n->SetValue(Value);
}

// A project as the workbench saves it: header, tasks with two segments each, dependencies.
void BuildProject(TkwXMLDocument& D, std::size_t TargetBytes) {
    D.Clear();
    TkwxmlNode* project = D.FindNode("Project", true);
    AddValue(project, "Name", "Generated <benchmark> project & co");
    AddValue(project, "Author", "kwg");
    TkwxmlNode* tasks = D.FindNode("Project\\Tasks", true);
    TkwxmlNode* rels = D.FindNode("Project\\Relationships", true);
    std::size_t bytes = 0;
    // The loop ends on the running estimate: at 1,400 bytes a round, 52,428,800 bytes are reached
    // after 37,450 tasks. The size is tested before each task, so a target of 0 gives none.
    for (int id = 1; bytes < TargetBytes; ++id) {
        TkwxmlNode* t = tasks->AddChild();
        t->SetName("Task");
        // Every seventh name carries quotes, an ampersand and angle brackets. XML cannot hold a
        // bare & or < in text, so writing has to escape them and parsing has to turn them back.
        AddValue(t, "Name", "Task " + std::to_string(id) + (id % 7 == 0 ? " \"R&D\" <review>" : ""));
        AddValue(t, "ID", std::to_string(id));
        AddValue(t, "StartTime", "2026-01-05 08:00:00");
        AddValue(t, "FinishTime", "2026-01-09 17:00:00");
        AddValue(t, "Expand", "True");
        AddValue(t, "Interval", std::to_string(8 + id % 40));
        AddValue(t, "CompleteRate", std::to_string(id % 101));
        AddValue(t, "ParentTask", std::to_string(id % 10 == 1 ? -1 : id - id % 10 + 1));
        TkwxmlNode* durs = t->AddChild();
        durs->SetName("Durations");
        for (int s = 0; s < 2; ++s) {
            TkwxmlNode* d = durs->AddChild();
            d->SetName("Duration");
            AddValue(d, "StartTime", "2026-01-05 08:00:00");
            AddValue(d, "FinishTime", "2026-01-06 17:00:00");
            AddValue(d, "Interval", "16");
        }
        // The first task has nothing before it, so n tasks give n - 1 dependencies, each from a
        // task to the next: 37,449 for 37,450 tasks.
        if (id > 1) {
            TkwxmlNode* r = rels->AddChild();
            r->SetName("Replationship");
            AddValue(r, "Predecessor", std::to_string(id - 1));
            AddValue(r, "Successor", std::to_string(id));
            AddValue(r, "Interval", "0");
            AddValue(r, "Dependency", "2");
        }
        bytes += 1400; // about what one task and one dependency take on disk
    }
    // ProjectText reads the document's text, not its tree, so the text has to be brought up to
    // date once the tree is complete.
    D.UpdateXMLText();
}

const std::string& ProjectText() {
    // Built at the first call and kept for the whole run, so the benchmarks work on the same
    // bytes. The document is local to the lambda and its tree is freed on return; only the string
    // stays. Callers fetch it before their timed loop, which keeps the generation out of the
    // measure.
    static const std::string text = [] {
        TkwXMLDocument d;
        BuildProject(d, kTargetBytes);
        return d.XMLText()->Text();
    }();
    return text;
}

// The second number in statm is the resident size in pages, hence the product with the page size:
// 1,000 pages of 4,096 bytes are 4,096,000. A file that cannot be opened or read gives 0.
long RssBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

void BM_ParseEngine(benchmark::State& State) {
    const std::string& text = ProjectText();
    TkwXMLDocument doc;
    for (auto _ : State) {
        State.PauseTiming();
        // The tree of the previous round is freed while the clock stands, so that only parsing
        // into an empty root is timed.
        doc.RootNode()->ClearChildren();
        State.ResumeTiming();
        doc.Parser()->Parse(text);
        benchmark::DoNotOptimize(doc.RootNode()->FirstChild());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * text.size()));
    State.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_ParseEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KWG_HAVE_PUGIXML
void BM_ParsePugixml(benchmark::State& State) {
    const std::string& text = ProjectText();
    pugi::xml_document doc;
    for (auto _ : State) {
        State.PauseTiming();
        doc.reset();
        State.ResumeTiming();
        // load_buffer parses a copy of its own, so the shared text stays intact for the next
        // round; making that copy is part of the time.
        const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        if (!r)
            State.SkipWithError(r.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * text.size()));
}
BENCHMARK(BM_ParsePugixml)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The tree alone, measured as the growth of the resident set while it is built from text.
void BM_TreeMemory(benchmark::State& State) {
    const std::string& text = ProjectText();
    for (auto _ : State) {
        // The shared text exists by now and does not count as growth. Freed heap goes back to the
        // system before the first reading, or the tree could fill old pages without the resident
        // size rising.
        State.PauseTiming();
        ::malloc_trim(0);
        const long before = RssBytes();
        State.ResumeTiming();
        auto doc = std::make_unique<TkwXMLDocument>();
        doc->Parser()->Parse(text);
        State.PauseTiming();
        // Read while the document is still alive. Each round overwrites the counters, so those of
        // the last round are reported.
        const long grown = RssBytes() - before;
        State.counters["tree_MB"] = static_cast<double>(grown) / (1 << 20);
        State.counters["tree_per_file_byte"] = static_cast<double>(grown) / static_cast<double>(text.size());
        doc.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_TreeMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WriteDocument(benchmark::State& State) {
    const std::string& text = ProjectText();
    TkwXMLDocument doc;
    doc.Parser()->Parse(text);
    std::string out;
    for (auto _ : State) {
        doc.Parser()->WriteDocument(out);
        benchmark::DoNotOptimize(out.data());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * out.size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tree to the CR LF text that a save writes.
void BM_UpdateXMLText(benchmark::State& State) {
    const std::string& text = ProjectText();
    TkwXMLDocument doc;
    doc.Parser()->Parse(text);
    for (auto _ : State) {
        doc.UpdateXMLText();
        benchmark::DoNotOptimize(doc.XMLText()->Text().data());
    }
    // The shared text came from UpdateXMLText itself, so parsing it and writing it again must give
    // the same bytes. The comparison stands after the loop and is not timed.
    if (doc.XMLText()->Text() != text)
        State.SkipWithError("the written text differs from the parsed one");
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * text.size()));
}
BENCHMARK(BM_UpdateXMLText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole save: text, temporary file, flush to disk, rename.
void BM_SaveToFile(benchmark::State& State) {
    const std::string& text = ProjectText();
    TkwXMLDocument doc;
    doc.Parser()->Parse(text);
    const std::string path = (std::filesystem::temp_directory_path() / "kwg_bench_xml.xmlprj").string();
    for (auto _ : State)
        doc.SaveToFile(path);
    std::filesystem::remove(path);
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * text.size()));
}
// Wall time matters here: waiting for the disk uses hardly any processor time and would otherwise
// be missing from the result.
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole open: file read, line ends, analysis.
void BM_LoadFromFile(benchmark::State& State) {
    const std::string& text = ProjectText();
    const std::string path = (std::filesystem::temp_directory_path() / "kwg_bench_xml_in.xmlprj").string();
    {
        // The inner block closes the stream, which flushes the file completely before the first
        // load. Binary mode keeps the line ends as they are in the text.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    TkwXMLDocument doc;
    for (auto _ : State)
        doc.LoadFromFile(path, true);
    std::filesystem::remove(path);
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * text.size()));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
