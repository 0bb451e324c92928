// Task elements decoded in pieces on several threads must load exactly as when every element
// is read on its own on the calling thread: the same model (to the last bit of every moment),
// the same additions to the document, and for a damaged file the same message and the same
// partly loaded model.
#include "AdapterFixture.h"

#include <bit>
#include <cstdint>
#include <sstream>

using namespace adaptertest;

namespace {

std::string Hex(TDateTime Value) {
    std::ostringstream O;
    O << std::hex << std::bit_cast<std::uint64_t>(Value);
    return O.str();
}

// Everything a load leaves behind: the message, the model with exact moments, the next
// identifier handed out and the document as the reader left it.
std::string LoadState(bool Decode, std::size_t Piece, const std::string& Doc) {
    TGtProjectSession S;
    S.Adapter()->SetTaskDecoding(Decode, Piece);
    std::string Out;
    try {
        LoadText(S, Doc);
        Out = "loaded\n";
    } catch (const std::exception& E) {
        Out = std::string("failed: ") + E.what() + "\n";
    }
    Out += Snapshot(S);
    for (TGtTask* T : GtTasksInPreOrder(S.Model())) {
        Out += "exact " + std::to_string(T->ID()) + ":";
        for (int i = 0; i < T->Durations()->Count(); ++i) {
            const TGtDuration* D = T->Durations()->Items(i);
            Out += " " + Hex(D->StartTime()) + "/" + Hex(D->FinishTime()) + "/" + std::to_string(D->Hours());
        }
        if (const TGtBaseline* B = T->Baseline())
            Out += " base " + Hex(B->Start) + "/" + Hex(B->Finish) + "/" + std::to_string(B->Hours);
        Out += "\n";
    }
    Out += "next id " + std::to_string(S.Model()->AddTask()->ID()) + "\n";
    std::ostringstream Text;
    S.Document()->SaveToStream(Text);
    return Out + Text.str();
}

std::string Segment(const std::string& Start, const std::string& Hours) {
    return "<Duration><StartTime>" + Start + "</StartTime><Interval>" + Hours + "</Interval></Duration>";
}

// A task with every element the reader takes; Extra goes in before the end tag.
std::string FullTask(int ID, int Parent, const std::string& Segments, const std::string& Extra = "") {
    return "<Task><Name>t" + std::to_string(ID) + " &amp; co</Name><ID>" + std::to_string(ID) +
           "</ID><Expand>False</Expand><CompleteRate>" + std::to_string(ID % 101 * 7 % 101) +
           "</CompleteRate><ParentTask>" + std::to_string(Parent) + "</ParentTask><Durations>" + Segments +
           "</Durations>" + Extra + "</Task>\r\n";
}

// Twelve tasks of every shape: nested, several segments (one pair overlapping, one touching,
// one out of order), a milestone, a baseline, a rest-day start, no name.
std::string Tasks(const std::string& Damaged = "", std::size_t At = 6) {
    std::vector<std::string> T = {
        FullTask(1, -1, Segment("2027-03-01 07:00:00", "40")),
        FullTask(2, 1, Segment("2027-03-01 07:00:00", "8") + Segment("2027-03-03 07:00:00", "16")),
        FullTask(3, 1, Segment("2027-03-06 10:00:00", "5")),
        FullTask(4, 2, Segment("2027-03-02 07:00:00", "10") + Segment("2027-03-02 12:00:00", "10")),
        FullTask(5, 2, Segment("2027-03-08 07:00:00", "9") + Segment("2027-03-08 16:00:00", "3")),
        FullTask(6, -1, Segment("2027-03-10 07:00:00", "0")),
        FullTask(7, -1, Segment("2027-03-15 07:00:00", "4") + Segment("2027-03-11 07:00:00", "2")),
        FullTask(8, 7, Segment("2027-03-12 09:30:00", "3"),
                 "<Baseline><Start>2027-03-01 07:00:00</Start><Finish>2027-03-02 07:00:00</Finish>"
                 "<Hours>8</Hours></Baseline>"),
        "<Task><ID>9</ID><Durations>" + Segment("2027-03-16 07:00:00", "1") + "</Durations></Task>\r\n",
        FullTask(10, 9, Segment("2027-03-17T13:00", "7")),
        FullTask(11, -1, ""),
        FullTask(12, 11, Segment("2027-03-19 07:00:00", "12") + Segment("2027-03-23 07:00:00", "12")),
    };
    if (!Damaged.empty())
        T.insert(T.begin() + static_cast<std::ptrdiff_t>(At), Damaged);
    std::string All;
    for (const std::string& Item : T)
        All += Item;
    return All;
}

// A week of three working mornings with a holiday and a short special day: the dated
// arithmetic runs on the threads too.
const std::string kCalendar = [] {
    std::string C = MorningsCalendarXml();
    C.insert(C.find("</Calendar>"), "<SpecialDay><Date>2027-03-10</Date><Section><From>09:00</"
                                    "From><To>10:00</To></Section></SpecialDay>");
    return C;
}();

// The first line where two states part, or nothing when they agree.
std::string FirstDifference(const std::string& A, const std::string& B) {
    std::istringstream InA(A), InB(B);
    std::string LineA, LineB;
    for (int Line = 1;; ++Line) {
        const bool MoreA = static_cast<bool>(std::getline(InA, LineA));
        const bool MoreB = static_cast<bool>(std::getline(InB, LineB));
        if (!MoreA && !MoreB)
            return "";
        if (MoreA != MoreB || LineA != LineB)
            return "line " + std::to_string(Line) + ": '" + (MoreA ? LineA : "(end)") + "' instead of '" +
                   (MoreB ? LineB : "(end)") + "'";
    }
}

struct TCase {
    const char* Name;
    std::string Doc;
};

std::vector<TCase> Cases() {
    const std::string Good = Segment("2027-03-04 07:00:00", "6");
    auto With = [](const std::string& Task, std::size_t At = 6) { return ProjectDoc(Tasks(Task, At)); };
    return {
        {"plain", ProjectDoc(Tasks())},
        {"file calendar with dates", ProjectDoc(Tasks(), "", kCalendar)},
        {"bad date in a segment", With(FullTask(20, 1, Segment("2027-13-45 07:00:00", "4")))},
        {"bad date in the second segment", With(FullTask(20, 1, Good + Segment("tomorrow", "4")))},
        {"bad number of hours", With(FullTask(20, 1, Segment("2027-03-04 07:00:00", "4h")))},
        {"hours below zero", With(FullTask(20, 1, Good + Segment("2027-03-05 07:00:00", "-3")))},
        {"hours beyond the date range", With(FullTask(20, 1, Segment("2027-03-04 07:00:00", "2000000000")))},
        {"start at the end of the date range", With(FullTask(20, 1, Segment("9999-12-31 20:00:00", "8")))},
        {"segment without hours",
         With(FullTask(20, 1, Good + "<Duration><StartTime>2027-03-05</StartTime></Duration>"))},
        {"segment without start",
         With(FullTask(20, 1, "<Duration><Interval>3</Interval></Duration>" + Good))},
        {"segment of another name", With(FullTask(20, 1,
                                                  Good + "<Other><StartTime>2027-03-09</StartTime>"
                                                         "<Interval>2</Interval></Other>"))},
        {"empty hours", With(FullTask(20, 1, Segment("2027-03-04 07:00:00", "")))},
        {"bad identifier", With("<Task><ID>2x</ID></Task>")},
        {"bad identifier first", With("<Task><ID>x</ID></Task>", 0)},
        {"empty identifier", With("<Task><ID></ID><ParentTask>1</ParentTask></Task>")},
        {"duplicate identifier", With(FullTask(3, 1, Good))},
        {"identifier far beyond", With(FullTask(2000000000, 1, Good))},
        {"no identifier", With("<Task><Name>n</Name><Durations>" + Good + "</Durations></Task>")},
        {"bad parent", With("<Task><ID>20</ID><ParentTask>one</ParentTask></Task>")},
        {"parent further on", With(FullTask(20, 12, Good), 3)},
        {"parent of its own", With(FullTask(20, 20, Good))},
        {"bad completion", With("<Task><ID>20</ID><CompleteRate>half</CompleteRate></Task>")},
        {"completion over a hundred", With("<Task><ID>20</ID><CompleteRate>150</CompleteRate></Task>")},
        {"bad expansion", With("<Task><ID>20</ID><Expand>maybe</Expand></Task>")},
        {"expansion as a number", With("<Task><ID>20</ID><Expand> 0 </Expand></Task>")},
        {"baseline ending before its start",
         With(FullTask(
             20, 1, Good,
             "<Baseline><Start>2027-03-02</Start><Finish>2027-03-01</Finish><Hours>1</Hours></Baseline>"))},
        {"baseline without hours",
         With(FullTask(20, 1, Good,
                       "<Baseline><Start>2027-03-02</Start><Finish>2027-03-03</Finish></Baseline>"))},
        {"baseline with a bad date",
         With(FullTask(
             20, 1, Good,
             "<Baseline><Start>2027-03-02</Start><Finish>soon</Finish><Hours>1</Hours></Baseline>"))},
        {"empty task", With("<Task/>")},
        {"text inside a task", With("<Task>words<ID>20</ID></Task>")},
        {"bad last task", With("<Task><ID>20</ID><CompleteRate>-</CompleteRate></Task>", 12)},
        {"cut inside a task", ProjectDoc(Tasks()).substr(0, ProjectDoc(Tasks()).find("<ID>9</ID>") + 6)},
    };
}

} // namespace

TEST(TaskDecoding, LoadsAsReadingEveryElementOnItsOwn) {
    for (const TCase& C : Cases()) {
        const std::string Expected = LoadState(false, 0, C.Doc);
        for (std::size_t Piece : {0, 1, 2, 3, 5})
            EXPECT_EQ(FirstDifference(LoadState(true, Piece, C.Doc), Expected), "")
                << C.Name << ", pieces of " << Piece;
    }
}

// Code that runs while the tasks are made (here a handler that gives the calendar a holiday
// after the fifth task) could make the segments' arithmetic done beforehand wrong: the tasks
// are then read one by one, as the handler's code expects.
TEST(TaskDecoding, AHandlerOfTheModelGetsTheTasksReadOneByOne) {
    auto Load = [](bool Decode) {
        TGtProjectSession S;
        S.Adapter()->SetTaskDecoding(Decode, 2);
        int Added = 0;
        S.Model()->OnAddTask = TGtTaskNotify::FromCallable([&](TObject*, TGtTask*) {
            if (++Added != 5)
                return;
            TGtCalendarData C = GetCalendarData(*S.Calendar());
            C.Holidays = {{At(2027, 3, 16), "closed"}, {At(2027, 3, 19), "closed"}};
            SetCalendarData(*S.Calendar(), C);
        });
        LoadText(S, ProjectDoc(Tasks()));
        return Snapshot(S);
    };
    const std::string Expected = Load(false);
    EXPECT_NE(Expected.find("2027-03-17 07:00:00 .. 2027-03-17 08:00:00 1h"), std::string::npos);
    EXPECT_EQ(FirstDifference(Load(true), Expected), "");
}
