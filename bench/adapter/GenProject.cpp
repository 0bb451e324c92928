/*
 * Makes random but repeatable projects of a wanted size and keeps them as files for the
 * benchmarks. TGenerator first grows the task tree and collects its leaves, then links pairs of
 * those leaves, so Tree has to run before Links. GenerateProject does this within one model update
 * and then fills in the header; WriteGeneratedProject saves the result. GeneratedProjectFile
 * writes one file per size and process, and BenchProjectFile puts a file named in the environment
 * in its place if there is one.
 */
#include "bench/adapter/GenProject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>
#include <unistd.h>

#include "rtl/SysUtils.h"

namespace {

// Uniform integers from the engine's raw output, so that a seed gives the same project with
// any standard library.
class TRandom {
public:
    explicit TRandom(std::uint32_t Seed) : FEngine(Seed) {}
    // Lo .. Hi inclusive.
    int Range(int Lo, int Hi) { return Lo + static_cast<int>(FEngine() % static_cast<std::uint32_t>(Hi - Lo + 1)); }
    // Range gives 0 to 99, so Chance(3) is true for 0, 1 and 2; 0 never hits and 100 always does.
    bool Chance(int Percent) { return Range(0, 99) < Percent; }

private:
    // Draws are used up in call order. One draw added, dropped or moved changes what follows it
    // for the same seed.
    std::mt19937 FEngine;
};

struct TGenerator {
    TGtProjectSession& Session;
    TGtCustomModel* Model;
    TRandom Rnd;
    TDateTime Base;
    // Leaves in the order they were made, without the summaries. Links uses the positions in this
    // list as its numbers.
    std::vector<TGtTask*> Leaves;
    int Count = 0;

    TGenerator(TGtProjectSession& S, std::uint32_t Seed)
        : Session(S), Model(S.Model()), Rnd(Seed), Base(kwg::EncodeDateTime(2027, 1, 4, 7, 0, 0, 0)) {}

    TGtTask* NewTask(TGtTask* Parent) {
        // Summaries and leaves are both counted, since both are made here; Tree stops by this
        // count.
        ++Count;
        return Parent ? Model->AddChildTask(Parent) : Model->AddTask();
    }

    void Name(TGtTask* Task, const char* Kind) {
        std::string Text = std::string(Kind) + " " + std::to_string(Task->ID());
        // A few names exercise the escaping of the file format.
        if (Rnd.Chance(3))
            Text += " & review <draft>";
        Task->SetText(Text);
    }

    // A summary first covers one hour at its start; its children then widen it.
    TGtTask* Summary(TGtTask* Parent, TDateTime Start) {
        TGtTask* Task = NewTask(Parent);
        Name(Task, "Phase");
        Task->Durations()->First()->SetStartAndHours(1, Start);
        if (Rnd.Chance(10))
            Task->SetExpanded(false);
        return Task;
    }

    void Leaf(TGtTask* Parent, TDateTime Earliest) {
        TGtTask* Task = NewTask(Parent);
        Name(Task, "Task");
        // From an Earliest at 7:00 the start falls between 7:00 and 16:00, up to 40 days later.
        TDateTime Start = kwg::IncHour(kwg::IncDay(Earliest, Rnd.Range(0, 40)), Rnd.Range(0, 9));
        TGtDurations* List = Task->Durations();
        if (Rnd.Chance(5)) {
            List->First()->SetStartAndHours(1, Start);
            Task->SetMilestone(true);
        } else {
            // Half the tasks get one segment; of the rest 60 percent get two, which makes 30
            // percent of the whole, and 20 percent get three.
            int Segments = Rnd.Chance(50) ? 1 : (Rnd.Chance(60) ? 2 : 3);
            List->First()->SetStartAndHours(Rnd.Range(1, 40), Start);
            for (int i = 1; i < Segments; ++i) {
                // Counted from the finish of the last segment, so segments stay in order and do
                // not overlap.
                TDateTime Next = kwg::IncDay(List->Last()->FinishTime(), Rnd.Range(2, 10));
                List->Add()->SetStartAndHours(Rnd.Range(1, 32), Next);
            }
            // Steps of 5 from 0 to 100.
            Task->SetCompleteRate(5 * Rnd.Range(0, 20));
        }
        Leaves.push_back(Task);
    }

    void Tree(int Total) {
        while (Count < Total) {
            TDateTime Start = kwg::IncDay(Base, Rnd.Range(0, 700));
            // With fewer than three tasks to go, plain leaves fill up the number. A summary is
            // begun with at least three left, so it gets children before the count runs out, and
            // the same test guards the nested ones below.
            if (Total - Count < 3 || Rnd.Chance(5)) {
                Leaf(nullptr, Start);
                continue;
            }
            TGtTask* Top = Summary(nullptr, Start);
            int Children = Rnd.Range(5, 40);
            for (int c = 0; c < Children && Count < Total; ++c) {
                if (Total - Count >= 3 && Rnd.Chance(15)) {
                    TGtTask* Sub = Summary(Top, kwg::IncDay(Start, Rnd.Range(0, 20)));
                    int Grand = Rnd.Range(2, 10);
                    // Read once before the first child is added, because children change the span
                    // of their summary and would shift the base of the later ones.
                    TDateTime SubStart = Sub->StartTime();
                    for (int g = 0; g < Grand && Count < Total; ++g)
                        Leaf(Sub, SubStart);
                } else {
                    Leaf(Top, Start);
                }
            }
        }
    }

    // Pairs of leaves, the predecessor earlier in the tree and at most a window ahead, joined
    // in order of the predecessor: when a dependency is joined its successor has no outgoing
    // dependency yet, which keeps both the cycle test and the pushes short.
    void Links(int Wanted) {
        int N = static_cast<int>(Leaves.size());
        if (N < 2)
            return;
        // The set drops pairs drawn twice and sorts by predecessor, which gives the joining order
        // described above.
        std::set<std::pair<int, int>> Pairs;
        long long Possible = 0;
        // Counts the pairs the window allows: 5 leaves give 4 + 3 + 2 + 1 = 10. Capping Wanted at
        // this sum lets the drawing loop below end, as it waits for that many different pairs.
        for (int i = 0; i < N - 1; ++i)
            Possible += std::min(2000, N - 1 - i);
        if (Wanted > Possible)
            Wanted = static_cast<int>(Possible);
        while (static_cast<int>(Pairs.size()) < Wanted) {
            // The last leaf is left out as predecessor, so at least one later leaf remains for S.
            // With S above P the links cannot form a circle among themselves.
            int P = Rnd.Range(0, N - 2);
            int S = P + Rnd.Range(1, std::min(2000, N - 1 - P));
            Pairs.emplace(P, S);
        }
        for (auto [P, S] : Pairs) {
            auto Kind = static_cast<TGtTaskDependency>(Rnd.Range(0, 3));
            bool Joined = false;
            TGtRelationShip* R = Model->JoinRelationship(Leaves[static_cast<std::size_t>(P)],
                                                         Leaves[static_cast<std::size_t>(S)], Joined, Kind);
            // The chance is drawn only after a successful join, so a refused link also changes the
            // draws that follow.
            if (R && Joined && Rnd.Chance(30))
                R->SetInterval(Rnd.Range(1, 16));
        }
    }
};

void SetHeader(TGtProjectSession& Session, const std::string& Name) {
    TGtProject* P = Session.Adapter()->Project();
    P->SetProjectName(Name);
    P->SetAuthor("kwg_gen_project");
    P->SetCompany("Example Works & Co.");
    P->SetCreationDate(kwg::EncodeDateTime(2026, 12, 1, 9, 30, 0, 0));
    P->SetLastSaved(kwg::EncodeDateTime(2026, 12, 22, 16, 0, 0, 0));
    TGtCustomModel* M = Session.Model();
    TDateTime Start = 0, Finish = 0;
    for (int i = 0; i < M->Count(); ++i) {
        TGtTask* T = M->Tasks(i);
        // The first task sets both ends, so the zeros they start with do not count as dates. A
        // project without tasks keeps them at 0.
        if (i == 0 || T->StartTime() < Start)
            Start = T->StartTime();
        if (i == 0 || T->FinishTime() > Finish)
            Finish = T->FinishTime();
    }
    P->SetStartDate(Start);
    P->SetFinishDate(Finish);
}

} // namespace

void GenerateProject(TGtProjectSession& Session, const TGenOptions& Options) {
    TGenerator G(Session, Options.Seed);
    TGtCustomModel* M = Session.Model();
    M->BeginUpdate();
    try {
        G.Tree(Options.Tasks);
        G.Links(Options.Dependencies);
    } catch (...) {
        // The update is closed on failure too, before the exception goes on, so the model is not
        // left in the middle of one.
        M->EndUpdate();
        throw;
    }
    M->EndUpdate();
    // Top-level starts are drawn at 0 or more days after this base, so the view opens at the early
    // end of the project.
    Session.Gantt()->SetStartDay(G.Base);
    SetHeader(Session, "Generated " + std::to_string(Options.Tasks));
}

void WriteGeneratedProject(const std::string& FileName, const TGenOptions& Options) {
    TGtProjectSession Session;
    GenerateProject(Session, Options);
    Session.Save(FileName);
}

std::string TempDir() {
    // An empty variable counts as unset.
    const char* T = std::getenv("TMPDIR");
    return std::string(T && *T ? T : "/tmp");
}

const std::string& GeneratedProjectFile(int N) {
    // Large files: they go with the process rather than pile up in the temporary folder.
    struct TFiles {
        // A map does not move its entries, so the references handed out stay valid when further
        // sizes are added.
        std::map<int, std::string> Names;
        // Runs at a normal exit of the process; after an abort the files stay.
        ~TFiles() {
            for (const auto& [n, name] : Names)
                std::remove(name.c_str());
        }
    };
    static TFiles Files;
    if (auto It = Files.Names.find(N); It != Files.Names.end())
        return It->second;
    // The process number keeps runs at the same time apart. For N = 1000 in process 4242 the name
    // ends in kwg_bench_4242_1000.xmlprj.
    const std::string Name =
        TempDir() + "/kwg_bench_" + std::to_string(::getpid()) + "_" + std::to_string(N) + ".xmlprj";
    TGenOptions Options;
    Options.Tasks = N;
    // As many links as tasks are asked for; Links lowers the number when so few leaves cannot give
    // it.
    Options.Dependencies = N;
    Options.Seed = 7;
    WriteGeneratedProject(Name, Options);
    // Recorded after the write, so if that throws, the next call for this size tries again.
    return Files.Names.emplace(N, Name).first->second;
}

const std::string& BenchProjectFile(int N) {
    // The environment is read once, at the first call; a later change has no effect.
    static const std::string Given = [] {
        const char* G = std::getenv("KWG_BENCH_PROJECT");
        return std::string(G ? G : "");
    }();
    // A given file serves for any N. It is not entered in the map, so it is not deleted at exit.
    return Given.empty() ? GeneratedProjectFile(N) : Given;
}
