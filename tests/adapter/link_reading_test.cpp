// Dependencies a file lists are joined the short way while no one else's code can run: the tasks
// are found and the links checked ahead, and a link that already holds is not applied. The
// model, the save and a failure must be exactly what joining each link the plain way gives; a
// handler that vetoes nothing forces the plain way.
#include <cstdio>
#include <random>

#include "AdapterFixture.h"

using namespace adaptertest;

namespace {

// Every task in pre-order with its segments to the last bit, then the links in set order.
std::string Exact(TGtProjectSession& S) {
    std::string Out;
    char Buf[128];
    TGtCustomModel* M = S.Model();
    for (TGtTask* T = M->First(); T; T = M->Next(T)) {
        Out += "task " + std::to_string(T->ID()) + (T->Milestone() ? " milestone" : "");
        TGtDurations* L = T->Durations();
        for (int i = 0; i < L->Count(); ++i) {
            // %a prints a double in hexadecimal with every bit of it, so two times that differ by
            // rounding alone still give different text. Equal strings therefore mean equal times,
            // which a short decimal format could not promise.
            std::snprintf(Buf, sizeof Buf, " [%a %a %d]", L->Items(i)->StartTime(), L->Items(i)->FinishTime(),
                          L->Items(i)->Hours());
            Out += Buf;
        }
        Out += "\n";
    }
    TGtRelationships* R = M->Relationships();
    for (int i = 0; i < R->Count(); ++i)
        Out += "link " + std::to_string(R->Items(i)->Predecessor()->ID()) + "->" +
               std::to_string(R->Items(i)->Successor()->ID()) +
               " kind=" + std::to_string(static_cast<int>(R->Items(i)->DependType())) +
               " lag=" + std::to_string(R->Items(i)->Interval()) + "\n";
    return Out;
}

// The load's outcome: the error (if any), the exact model, and what a save then writes.
std::string Outcome(const std::string& Doc, bool Plain) {
    TGtProjectSession S;
    // The handler has to be set before LoadText to have its effect on the links being joined. It
    // leaves its bool argument alone, so no link is vetoed and the two ways stay comparable.
    if (Plain)
        S.Model()->OnRelationshipChanging = TGtRelationShipEvent::FromCallable(
            [](TObject*, TGtTask*, TGtTask*, TGtRelationOperation, TGtTaskDependency, bool&) {});
    std::string Error = "loaded";
    // A failed load is a result too: the message replaces "loaded" and the model is still written
    // out, so both ways must stop at the same point and leave the same part behind.
    try {
        LoadText(S, Doc);
    } catch (const EAdapter& E) {
        Error = E.what();
    }
    return Error + "\n" + Exact(S) + SaveText(S);
}

// Kind is a plain int, so a case can write a number that no dependency kind has, such as 7 or -1.
std::string Link(int Predecessor, int Successor, int Kind, int Lag) {
    return "<Replationship><Predecessor>" + std::to_string(Predecessor) + "</Predecessor><Successor>" +
           std::to_string(Successor) + "</Successor><Interval>" + std::to_string(Lag) + "</Interval><Dependency>" +
           std::to_string(Kind) + "</Dependency></Replationship>\r\n";
}

// A summary (1) over two tasks, tasks at work and rest times, two segments, a milestone.
std::string Tasks() {
    // 1 March 2027 is a Monday, so task 6 starts on a Saturday, in rest time. Task 7 is written
    // out by hand to give it two segments, and task 8 has no hours, which makes its single segment
    // a milestone.
    return TaskXml(1, "sum", -1, "2027-03-01 07:00:00", 0) + TaskXml(2, "a", 1, "2027-03-01 07:00:00", 8) +
           TaskXml(3, "b", 1, "2027-03-02 07:00:00", 4) + TaskXml(4, "c", -1, "2027-03-01 07:00:00", 6) +
           TaskXml(5, "d", -1, "2027-03-03 13:00:00", 3) + TaskXml(6, "e", -1, "2027-03-06 10:00:00", 2) +
           "<Task><ID>7</ID><Durations>"
           "<Duration><StartTime>2027-03-02 09:00:00</StartTime><Interval>3</Interval></Duration>"
           "<Duration><StartTime>2027-03-04 11:30:00</StartTime><Interval>5</Interval></Duration>"
           "</Durations></Task>\r\n" +
           TaskXml(8, "m", -1, "2027-03-05 12:00:00", 0);
}

struct TLinkCase {
    const char* Name;
    std::string Links;
};

TEST(LinkReading, EveryLinkSituationLoadsAsTheLinksJoinedOneByOne) {
    // A push changes the times the next link meets, so the order within a case matters. Task 4
    // runs from Monday 07:00 to 15:00 and task 5 starts on Wednesday at 13:00: finish-to-start
    // holds with lag 0. With lag 30 the working hours count up as 2 + 8 + 8 + 8 + 4 and end on
    // Friday, so the link must push.
    const TLinkCase Cases[] = {
        {"links that hold", Link(4, 5, ndFS, 0) + Link(2, 3, ndFS, 0) + Link(4, 6, ndSS, 2) + Link(4, 8, ndFF, 1)},
        {"finish-to-start pushes, with and without lag", Link(5, 4, ndFS, 0) + Link(5, 6, ndFS, 3)},
        {"every kind pushes with a lag",
         Link(5, 4, ndSS, 2) + Link(5, 6, ndSF, 9) + Link(5, 2, ndFF, 40) + Link(8, 7, ndFS, 1)},
        {"a lag alone makes a held link push", Link(4, 5, ndFS, 30) + Link(4, 8, ndSS, 50)},
        {"negative lags and kinds nobody schedules",
         Link(5, 4, ndFS, -4) + Link(5, 6, static_cast<TGtTaskDependency>(7), 3) +
             Link(6, 4, static_cast<TGtTaskDependency>(-1), 2)},
        {"a chain listed backwards, each push moving the next", Link(6, 7, ndFS, 1) + Link(5, 6, ndFS, 2) +
                                                                    Link(4, 5, ndFS, 20) + Link(8, 4, ndSS, 3)},
        {"a cycle is refused", Link(4, 5, ndFS, 0) + Link(5, 6, ndFS, 0) + Link(6, 4, ndFS, 0)},
        {"a summary pushed takes its tasks along", Link(5, 1, ndFS, 2) + Link(1, 7, ndFF, 0)},
        {"kin, repeats, self and unknown tasks",
         Link(1, 2, ndFS, 0) + Link(3, 1, ndFS, 0) + Link(4, 5, ndFS, 0) + Link(4, 5, ndFS, 0) +
             Link(4, 5, ndSS, 0) + Link(4, 4, ndFS, 0) + Link(4, 99, ndFS, 0) + Link(-1, 4, ndFS, 0) +
             Link(5, 6, ndFS, 1)},
        {"elements missing or empty, then more links",
         Link(5, 4, ndFS, 0) +
             "<Replationship><Predecessor>6</Predecessor><Successor>7</Successor><Dependency>2</Dependency>"
             "</Replationship>\r\n"
             "<Replationship><Predecessor>7</Predecessor><Successor>8</Successor><Interval>4</Interval>"
             "<Dependency></Dependency></Replationship>\r\n" +
             Link(4, 6, ndFS, 5) + Link(8, 3, ndSF, 2)},
        {"a value that is no number fails the load after what came before",
         Link(5, 4, ndFS, 0) + Link(4, 6, ndFS, 0) +
             "<Replationship><Predecessor>6</Predecessor><Successor>7</Successor><Interval>x</Interval>"
             "<Dependency>2</Dependency></Replationship>\r\n" +
             Link(7, 8, ndFS, 0)},
        {"an identifier out of range fails the load",
         Link(4, 5, ndFS, 0) +
             "<Replationship><Predecessor>99999999999</Predecessor><Successor>5</Successor><Interval>0</Interval>"
             "<Dependency>2</Dependency></Replationship>\r\n"},
    };
    for (const TLinkCase& C : Cases) {
        const std::string Doc = ProjectDoc(Tasks(), C.Links);
        // Agreement of the two loads is the whole check. The names tell what a case is meant to
        // reach; no expected text is written down, so a new case needs only its links.
        EXPECT_EQ(Outcome(Doc, false), Outcome(Doc, true)) << C.Name;
    }
}

// Random projects: summaries, segments at any hour, links of every kind with lags, some
// incomplete, many of them pushing.
TEST(LinkReading, RandomProjectsLoadAsTheLinksJoinedOneByOne) {
    // The fixed seed brings a failing round back on the next run. Between platforms the projects
    // can differ: the library chooses how the distribution maps numbers, and the compiler the
    // order of several Pick calls in one argument list.
    std::mt19937 Rnd(19);
    auto Pick = [&](int From, int To) { return std::uniform_int_distribution<int>(From, To)(Rnd); };
    for (int Round = 0; Round < 30; ++Round) {
        const int N = Pick(5, 40);
        std::string TasksXml, LinksXml;
        char Start[32];
        for (int ID = 1; ID <= N; ++ID) {
            // About one task in four gets a parent, and only one with a smaller identifier: task 5
            // can go under 1 to 4. Parent cycles therefore cannot arise here.
            const int Parent = ID > 1 && Pick(0, 3) == 0 ? Pick(1, ID - 1) : -1;
            std::snprintf(Start, sizeof Start, "2027-03-%02d %02d:%02d:00", Pick(1, 20), Pick(0, 23),
                          Pick(0, 1) * 30);
            TasksXml += TaskXml(ID, "t", Parent, Start, Pick(0, 20));
        }
        // Up to three links for each task, with both ends drawn freely, so repeats, self links and
        // cycles can turn up unasked.
        for (int k = Pick(0, 3 * N); k > 0; --k) {
            // One link in ten gets kind 5, outside the kinds 0 to 3 that the others draw from.
            const int Kind = Pick(0, 9) == 0 ? 5 : Pick(0, 3);
            if (Pick(0, 19) == 0)
                LinksXml += "<Replationship><Predecessor>" + std::to_string(Pick(1, N)) + "</Predecessor><Successor>" +
                            std::to_string(Pick(1, N)) + "</Successor></Replationship>\r\n";
            else
                LinksXml += Link(Pick(1, N), Pick(1, N), Kind, Pick(-2, 24));
        }
        const std::string Doc = ProjectDoc(TasksXml, LinksXml);
        // ASSERT stops at the first round that differs and prints its whole document, enough to
        // load that project alone.
        ASSERT_EQ(Outcome(Doc, false), Outcome(Doc, true)) << "round " << Round << "\n" << Doc;
    }
}

} // namespace
