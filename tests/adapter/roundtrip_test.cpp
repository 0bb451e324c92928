// Writing projects and reading them back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "AdapterFixture.h"

using namespace adaptertest;

namespace {

// A project with everything a file carries: nesting three deep, several segments, an
// unnamed task, a milestone, completion, all four dependency kinds with lags, and view
// settings away from their defaults.
class RoundTrip : public ::testing::Test {
protected:
    // The tests of this fixture start from this project. The six tasks get the identifiers 1 to 6
    // in the order they are added here, and NextIdentifierFollowsTheGreatestRead counts on that,
    // so another task here changes its expected 7.
    void SetUp() override {
        TGtCustomModel* M = S.Model();
        TGtTask* Alpha = M->AddTask();
        // The ampersand and angle brackets have to be escaped on writing and restored on reading;
        // the project's name, author and company below do the same with quotes added.
        Alpha->SetText("Alpha & <Omega>");
        Alpha->Durations()->First()->SetStartAndHours(1, At(2027, 3, 1, 7));
        TGtTask* A1 = M->AddChildTask(Alpha);
        A1->SetText("A1");
        A1->Durations()->First()->SetStartAndHours(6, At(2027, 3, 1, 7));
        // A second segment on 4 March makes the Durations list of this task longer than one.
        A1->Durations()->Add()->SetStartAndHours(3, At(2027, 3, 4, 13));
        A1->SetCompleteRate(40);
        TGtTask* Sub = M->AddChildTask(Alpha);
        Sub->SetText("Sub");
        // False differs from the state of an untouched task, which LayoutOfASmallProject shows
        // written as True, so a lost value would be noticed.
        Sub->SetExpanded(false);
        Deep = M->AddChildTask(Sub);
        Deep->SetText("Deep");
        Deep->Durations()->First()->SetStartAndHours(12, At(2027, 3, 2, 8));
        TGtTask* Beta = M->AddTask(); // unnamed: written as Task<ID>
        Beta->Durations()->First()->SetStartAndHours(8, At(2027, 3, 8, 7));
        TGtTask* Stone = M->AddTask();
        Stone->SetText("Stone");
        Stone->Durations()->First()->SetStartAndHours(1, At(2027, 3, 12, 9));
        Stone->SetMilestone(true);

        // JoinRelationship needs a variable to report into, but its value is not looked at here.
        // The returned links are used at once, so these pairs must be ones the model accepts.
        bool Joined = false;
        M->JoinRelationship(A1, Deep, Joined, ndSS)->SetInterval(2);
        M->JoinRelationship(Deep, Beta, Joined, ndFS)->SetInterval(4);
        // Left without SetInterval, so a link with an untouched lag goes through the file beside
        // the three that set one.
        M->JoinRelationship(A1, Stone, Joined, ndSF);
        M->JoinRelationship(Beta, Stone, Joined, ndFF)->SetInterval(1);

        TGtChartView* G = S.Gantt();
        G->SetViewZoom(vzYearWeek);
        G->Options()->SetBackground(0x00F0F0F0);
        G->Timeline()->Timeout()->SetVisible(false);
        // Three different bytes, so a colour whose bytes were swapped on one side only would not
        // compare equal.
        G->Timeline()->BoundaryLine()->SetColor(0x00123456);
        G->Options()->ProjectDateLine()->SetVisible(true);
        G->Timeline()->SetUnitWidth(33);
        G->Options()->SetTaskPaintStyle(tsCross);
        G->Options()->SetTaskDefaultColor(clGreen);
        G->Options()->SetTaskStartColor(clNavy);
        G->Options()->SetTaskEndColor(clYellow);
        G->Options()->SetTaskTextAlign(taLeft);
        G->Options()->SetTaskBarHeight(7);
        // A whole day survives the trip; an hour in the timeline's start would not, as
        // TimelineStartIsWrittenWithItsHourAndReadAtMidnight shows.
        G->SetStartDay(At(2027, 2, 22));
        // The file holds the selection as a task identifier, so the task has to exist before it
        // can be selected.
        G->SelectTaskByID(Deep->ID());
        G->SetTaskDependency(ndSS);

        TGtProject* P = S.Adapter()->Project();
        P->SetProjectName("Round & trip");
        P->SetAuthor("Ann \"Q\" O'Neil");
        P->SetCompany("R&D <lab>");
        // Fixed dates instead of the clock keep the saved text the same from run to run. Saving
        // leaves LastSaved as it was set, which the layout test relies on too.
        P->SetCreationDate(At(2027, 1, 4, 9, 30));
        P->SetLastSaved(At(2027, 2, 26, 16, 40));
        P->SetStartDate(At(2027, 3, 1, 7));
        P->SetFinishDate(At(2027, 3, 12, 9));
    }

    TGtProjectSession S;
    // Points into the model of S and is not owned here; the chart test compares the selection with
    // it.
    TGtTask* Deep = nullptr;
};

// Both comparisons are needed. Equal bytes alone would miss a value that the writer leaves out,
// since the copy would lack it too and write the same text; the snapshots compare the two sessions
// themselves.
TEST_F(RoundTrip, ReadsBackTheSameProjectAndWritesTheSameBytes) {
    std::string First = SaveText(S);
    TGtProjectSession Copy;
    LoadText(Copy, First);
    EXPECT_EQ(Snapshot(Copy), Snapshot(S));
    EXPECT_EQ(SaveText(Copy), First);
}

// The second save goes through the same session and document, so nodes added to the earlier tree
// instead of replacing it would show up as a longer text.
TEST_F(RoundTrip, SavingTwiceGivesTheSameTree) {
    std::string First = SaveText(S);
    EXPECT_EQ(SaveText(S), First);
}

// A subclass may write the header its own way, through the nodes: what it adds comes out where
// it puts it, and the rest is byte for byte what the adapter itself writes, calendar included.
TEST_F(RoundTrip, ASubclassWritesTheSameFileThroughTheNodes) {
    TGtCalendarData C = TGtCalendarData::Workbench();
    // The first name has characters that need escaping, so both ways of writing must treat
    // calendar text alike.
    C.Holidays = {{At(2027, 3, 2), "Founders & <friends>"}, {At(2027, 3, 3), ""}};
    C.SpecialDays = {{At(2027, 3, 5), {{540, 660}, {700, 800}}}};
    S.Model()->ApplyCalendar(C);
    class TNodeAdapter : public TGtAdapter {
    public:
        void WriteProjectInfo() override {
            // The base call comes first so that Reviewer lands behind the elements the adapter
            // writes itself; called the other way round, the new node would be made before them.
            TGtAdapter::WriteProjectInfo();
            xmlDocument()->FindNode("Project\\Reviewer", true)->SetValue("Q & A");
        }
    };
    // Taken as a string before the second adapter fills the same document, whose tree is then no
    // longer the one saved here.
    const std::string Records = SaveText(S);
    // Without a calendar in the text the comparison below would pass without testing the calendar
    // at all, so the test stops here.
    ASSERT_NE(Records.find("<Calendar>"), std::string::npos);
    TNodeAdapter A;
    // The second adapter works on the session's own project, model, chart and document. Any
    // difference in the output therefore comes from the way of writing, not from the data.
    A.SetProject(S.Adapter()->Project());
    A.SetModel(S.Model());
    A.SetGantt(S.Gantt());
    A.SetxmlDocument(S.Document());
    A.SaveToXML();
    std::ostringstream Out;
    S.Document()->SaveToStream(Out);
    std::string Expected = Records;
    const std::string Header = "</FinishDate>\r\n";
    // The first match is the project's own finish date, since tasks use FinishTime instead. The
    // added line stands one level deep, hence eight spaces, and its ampersand is expected in
    // escaped form.
    Expected.insert(Expected.find(Header) + Header.size(), "        <Reviewer>Q &amp; A</Reviewer>\r\n");
    EXPECT_EQ(Out.str(), Expected);
}

// The window shows a project in its own chart: the project's view and selection go there, and
// the file then carries what that chart shows.
TEST_F(RoundTrip, AProjectShownInAnotherChartKeepsItsViewAndSavesThatChart) {
    // Text and snapshot are taken while the session still has its own chart, to be compared after
    // the change.
    const std::string First = SaveText(S);
    const std::string Shown = Snapshot(S);
    TGtChartView Window;
    S.ShowIn(Window);
    EXPECT_EQ(S.Gantt(), &Window);
    EXPECT_EQ(Window.Model(), S.Model());
    EXPECT_EQ(Window.DefaultCalendar(), S.Calendar());
    EXPECT_EQ(Window.Selected(), Deep);
    EXPECT_TRUE(Deep->Selected());
    EXPECT_EQ(Snapshot(S), Shown);
    EXPECT_EQ(SaveText(S), First);
    // The fixture set a width of 33, so finding 41 proves that the save reads the chart now shown.
    Window.Timeline()->SetUnitWidth(41);
    EXPECT_NE(SaveText(S).find("<UnitWidth>41</UnitWidth>"), std::string::npos);
    // Window is destroyed at the end of this body while S, a fixture member, lives on, so the
    // session has to part from the chart first.
    S.LeaveChart();
}

// A reader that left the counter at its start would hand out an identifier that a loaded task
// already has.
TEST_F(RoundTrip, NextIdentifierFollowsTheGreatestRead) {
    TGtProjectSession Copy;
    LoadText(Copy, SaveText(S));
    EXPECT_EQ(Copy.Model()->AddTask()->ID(), 7);
}

// Pins the exact text: element order, line ends, indentation and the defaults of an untouched
// view. A deliberate change of the format or of a default has to be made here as well.
TEST(ProjectFile, LayoutOfASmallProject) {
    TGtProjectSession S;
    TGtTask* T = S.Model()->AddTask();
    T->SetText("Write");
    T->Durations()->First()->SetStartAndHours(4, At(2027, 3, 1, 7));
    // The 15:00 is dropped by SetStartDay: the expected StartDate near the end is the bare day.
    S.Gantt()->SetStartDay(At(2027, 2, 22, 15));
    TGtProject* P = S.Adapter()->Project();
    P->SetProjectName("R&D");
    P->SetCreationDate(At(2027, 1, 4, 9, 30));
    // A moment at midnight is written as a date alone, the others with their time.
    P->SetLastSaved(At(2027, 1, 5));
    P->SetStartDate(At(2027, 3, 1, 7));
    P->SetFinishDate(At(2027, 3, 1, 11));

    // One indent for each nesting level, eight spaces apart: I1 for children of Project, I5 for
    // the fields of a Duration.
    const std::string I1(8, ' '), I2(16, ' '), I3(24, ' '), I4(32, ' '), I5(40, ' ');
    std::string E = "<?xml  version='1.0' ?>\r\n<Project>\r\n";
    auto L = [&](const std::string& Indent, const std::string& Line) { E += Indent + Line + "\r\n"; };
    L(I1, "<Name>R&amp;D</Name>");
    L(I1, "<Author/>");
    L(I1, "<Company/>");
    L(I1, "<CreationDate>2027-01-04 09:30:00</CreationDate>");
    L(I1, "<LastSaved>2027-01-05</LastSaved>");
    L(I1, "<StartDate>2027-03-01 07:00:00</StartDate>");
    L(I1, "<FinishDate>2027-03-01 11:00:00</FinishDate>");
    L(I1, "<Tasks>");
    L(I2, "<Task>");
    L(I3, "<Name>Write</Name>");
    L(I3, "<ID>1</ID>");
    L(I3, "<StartTime>2027-03-01 07:00:00</StartTime>");
    // Four working hours from 07:00 end at 11:00. With one segment, the task's own times and
    // Interval equal those of the segment below.
    L(I3, "<FinishTime>2027-03-01 11:00:00</FinishTime>");
    L(I3, "<Expand>True</Expand>");
    L(I3, "<Interval>4</Interval>");
    L(I3, "<CompleteRate>0</CompleteRate>");
    // -1 stands for no parent; Selected uses it in the same way when no task is selected.
    L(I3, "<ParentTask>-1</ParentTask>");
    L(I3, "<Durations>");
    L(I4, "<Duration>");
    L(I5, "<StartTime>2027-03-01 07:00:00</StartTime>");
    L(I5, "<FinishTime>2027-03-01 11:00:00</FinishTime>");
    L(I5, "<Interval>4</Interval>");
    L(I4, "</Duration>");
    L(I3, "</Durations>");
    L(I2, "</Task>");
    L(I1, "</Tasks>");
    L(I1, "<Relationships/>");
    L(I1, "<View>");
    L(I2, "<Options>");
    L(I3, "<ViewType>5</ViewType>");
    L(I3, "<WorkAreaColor>16777215</WorkAreaColor>");
    L(I3, "<Timeout>");
    // Colours are plain decimal integers: 14737632 is 0xE0E0E0 and 8421504 is 0x808080.
    L(I4, "<Color>14737632</Color>");
    L(I4, "<Visiable>True</Visiable>");
    L(I3, "</Timeout>");
    L(I3, "<Boundary>");
    L(I4, "<Color>8421504</Color>");
    L(I4, "<Visiable>True</Visiable>");
    L(I3, "</Boundary>");
    L(I3, "<Todayline>");
    L(I4, "<Color>255</Color>");
    L(I4, "<Visiable>True</Visiable>");
    L(I3, "</Todayline>");
    L(I3, "<ProjectLine>");
    L(I4, "<Color>0</Color>");
    L(I4, "<Visiable>False</Visiable>");
    L(I3, "</ProjectLine>");
    L(I3, "<UnitWidth>27</UnitWidth>");
    L(I3, "<TaskStyle>");
    L(I4, "<Style>0</Style>");
    L(I4, "<DefaultColor>16711680</DefaultColor>");
    L(I4, "<StartColor>8388608</StartColor>");
    L(I4, "<EndColor>16777215</EndColor>");
    L(I4, "<TextAlign>2</TextAlign>");
    L(I4, "<TaskHeight>5</TaskHeight>");
    L(I3, "</TaskStyle>");
    L(I3, "<StartDate>2027-02-22</StartDate>");
    L(I2, "</Options>");
    L(I2, "<Selected>-1</Selected>");
    L(I2, "<TaskDependency>2</TaskDependency>");
    L(I1, "</View>");
    E += "</Project>\r\n";
    EXPECT_EQ(SaveText(S), E);
}

// The made-up name becomes a real one: after loading, the fourth task, at index 3, has Task4 as
// its text.
TEST(ProjectFile, UnnamedTaskIsWrittenAsTaskAndItsId) {
    TGtProjectSession S;
    for (int i = 0; i < 4; ++i)
        S.Model()->AddTask();
    std::string Text = SaveText(S);
    EXPECT_NE(Text.find("<Name>Task4</Name>"), std::string::npos);
    TGtProjectSession Copy;
    LoadText(Copy, Text);
    EXPECT_EQ(Copy.Model()->Tasks(3)->Text(), "Task4");
}

// Set through the timeline the start keeps its hour, unlike through SetStartDay. The file has
// 03:00, while the loaded chart begins at 00:00 of the same day.
TEST(ProjectFile, TimelineStartIsWrittenWithItsHourAndReadAtMidnight) {
    TGtProjectSession S;
    S.Gantt()->Timeline()->SetStartDate(At(2027, 3, 3, 3));
    std::string Text = SaveText(S);
    EXPECT_NE(Text.find("<StartDate>2027-03-03 03:00:00</StartDate>"), std::string::npos);
    TGtProjectSession Copy;
    LoadText(Copy, Text);
    EXPECT_EQ(kwg::DateTimeToISO(Copy.Gantt()->Timeline()->StartDate()), kwg::DateTimeToISO(At(2027, 3, 3)));
}

TEST(ProjectFile, SessionSaveReplacesTheFileWhole) {
    std::string Name = ::testing::TempDir() + "kwg_adapter_session.xmlprj";
    {
        // The inner scope closes the stream, so the old content is on disk before Save runs.
        std::ofstream Old(Name, std::ios::binary);
        Old << "old";
    }
    TGtProjectSession S;
    S.Model()->AddTask()->SetText("new");
    S.Save(Name);
    // Binary mode keeps the line ends as they are, so the bytes can be compared with SaveText.
    std::ifstream In(Name, std::ios::binary);
    std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Text, SaveText(S));
    TGtProjectSession Copy;
    Copy.Open(Name);
    EXPECT_EQ(Copy.Model()->Tasks(0)->Text(), "new");
    std::remove(Name.c_str());
}

// The window's backup is made in the last step of a save: the new file is complete, the name
// still holds the old one, and a failure there keeps the old file with nothing left beside it.
TEST(ProjectFile, SaveRunsItsLastStepBetweenTheCompleteFileAndTheRename) {
    const std::string Dir = ::testing::TempDir() + "kwg_adapter_last_step/";
    // Clears what an interrupted earlier run may have left, because the test counts the files in
    // this directory.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    const std::string Name = Dir + "plan.xmlprj";
    auto Read = [](const std::string& File) {
        std::ifstream In(File, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    };
    auto Files = [&] {
        std::set<std::string> Names;
        for (const auto& E : std::filesystem::directory_iterator(Dir))
            Names.insert(E.path().filename().string());
        return Names;
    };
    // The temporary stream is closed at the end of the statement, before Save touches the file.
    std::ofstream(Name, std::ios::binary) << "old";
    TGtProjectSession S;
    S.Model()->AddTask()->SetText("new");
    // Filled inside the last step and checked afterwards; if the step were not run, the initial
    // values would fail both checks.
    std::string AtName;
    std::size_t Beside = 0;
    S.Save(Name, [&] {
        AtName = Read(Name);
        Beside = Files().size();
    });
    EXPECT_EQ(AtName, "old");
    EXPECT_EQ(Beside, 2u) << "the complete temporary beside the file";
    const std::string Saved = Read(Name);
    EXPECT_EQ(Saved, SaveText(S));

    // The model must differ from the saved file, or a wrongly completed rename would go unnoticed
    // in the next comparison.
    S.Model()->AddTask()->SetText("newer");
    EXPECT_THROW(S.Save(Name, [] { throw EGtError("Unable to create backup file."); }), EGtError);
    EXPECT_EQ(Read(Name), Saved);
    // The exception reaches the caller, and the temporary counted before is gone again.
    EXPECT_EQ(Files(), std::set<std::string>{"plan.xmlprj"});
    std::filesystem::remove_all(Dir);
}

TEST(ProjectFile, BundledExampleIsARealProject) {
    TGtProjectSession S;
    S.Open(std::string(KWG_EXAMPLES_DIR) + "/demo.xmlprj");
    TGtCustomModel* M = S.Model();
    int Summaries = 0, Milestones = 0, MultiSegment = 0, Completed = 0;
    std::vector<TGtTask*> Todo;
    // Seeds the walk with the top-level tasks; children follow as their parents are taken off. The
    // order does not matter, as only totals are kept.
    for (int i = 0; i < M->Count(); ++i)
        Todo.push_back(M->Tasks(i));
    while (!Todo.empty()) {
        TGtTask* T = Todo.back();
        Todo.pop_back();
        Summaries += T->HasChildren();
        // A summary is left out even when its own hours are zero, so this counts leaf tasks alone.
        Milestones += !T->HasChildren() && T->TotalHours() == 0;
        MultiSegment += T->Durations()->Count() > 1;
        Completed += T->CompleteRate() > 0;
        for (int c = 0; c < T->ChildCount(); ++c)
            Todo.push_back(T->Child(c));
    }
    // Lower bounds, so the example may grow without breaking the test.
    EXPECT_GE(Summaries, 3);
    EXPECT_GE(Milestones, 2);
    EXPECT_GE(MultiSegment, 2);
    EXPECT_GE(Completed, 2);
    std::set<int> Kinds;
    for (int i = 0; i < M->Relationships()->Count(); ++i)
        Kinds.insert(M->Relationships()->Items(i)->DependType());
    // Four distinct values mean that each dependency kind occurs at least once.
    EXPECT_EQ(Kinds.size(), 4u);
}

} // namespace
