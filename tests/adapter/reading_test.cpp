// What the reader accepts, in what order it applies things, and how it fails.
#include "AdapterFixture.h"

using namespace adaptertest;

namespace {

// Moments as text to the millisecond: the calendar's arithmetic may differ in the last bits.
std::string Iso(TDateTime Value) { return kwg::DateTimeToISO(Value); }

// The tests compare this text whole, so it must stay letter for letter what the adapter throws.
const char* const LoadError = "Anlyse xml format error,please input vaZoruder format file.";

// gtest builds a new fixture for each test, so each starts with a new session. Several Load calls
// inside one test work on the same session, which some tests rely on.
class Reading : public ::testing::Test {
protected:
    void Load(const std::string& Doc) { LoadText(S, Doc); }
    TGtTask* Task(int ID) { return S.Model()->FindTaskByID(ID); }
    // Gives the adapter's message, or "loaded" when nothing was thrown. Only EAdapter is caught:
    // another exception type leaves here and fails the test.
    std::string Fails(const std::string& Doc) {
        try {
            Load(Doc);
        } catch (const EAdapter& E) {
            return E.what();
        }
        return "loaded";
    }

    TGtProjectSession S;
};

TEST_F(Reading, SegmentsAreRecomputedFromStartAndHoursThroughTheCalendar) {
    // Saturday 10:00 is rest time: the segment starts on Monday at 07:00 and its stored
    // finish (here nonsense) is ignored.
    Load(ProjectDoc("<Task><ID>1</ID><Durations>"
                    "<Duration><StartTime>2027-03-06 10:00:00</StartTime><FinishTime>2030-01-01</FinishTime>"
                    "<Interval>6</Interval></Duration>"
                    "<Duration><StartTime>2027-03-10T13:00</StartTime><Interval>2</Interval></Duration>"
                    "</Durations><CompleteRate>50</CompleteRate></Task>"));
    TGtDurations* L = Task(1)->Durations();
    ASSERT_EQ(L->Count(), 2);
    EXPECT_EQ(Iso(L->Items(0)->StartTime()), Iso(At(2027, 3, 8, 7)));
    // Six working hours from 07:00 end at 15:00, not at 13:00, because two hours in between are
    // rest. The second segment starts at 13:00, after that break, and its two hours run straight
    // on to 15:00.
    EXPECT_EQ(Iso(L->Items(0)->FinishTime()), Iso(At(2027, 3, 8, 15)));
    EXPECT_EQ(Iso(L->Items(1)->FinishTime()), Iso(At(2027, 3, 10, 15)));
    EXPECT_EQ(Task(1)->CompleteRate(), 50);
}

TEST_F(Reading, MissingTaskElementsKeepTheNewTasksValues) {
    Load(ProjectDoc("<Task/><Task><Name>b</Name></Task>"));
    ASSERT_EQ(S.Model()->Count(), 2);
    TGtTask* A = S.Model()->Tasks(0);
    EXPECT_EQ(A->ID(), 1);
    EXPECT_EQ(A->Text(), "Task1");
    EXPECT_TRUE(A->Expanded());
    // A new task brings one segment with no start and no hours, and an empty Task element leaves
    // it as it is.
    ASSERT_EQ(A->Durations()->Count(), 1);
    EXPECT_EQ(A->StartTime(), 0.0);
    EXPECT_EQ(A->TotalHours(), 0);
    EXPECT_EQ(S.Model()->Tasks(1)->ID(), 2);
    // The identifiers 1 and 2 came from the model's own numbering, which must go on from there and
    // not hand out one of them again.
    EXPECT_EQ(S.Model()->AddTask()->ID(), 3);
}

// The reader adds the elements it looks for and misses to the document, where it looked: a
// segment without hours, a dependency without kind and lag.
TEST_F(Reading, MissedElementsAreAddedToTheDocument) {
    Load(ProjectDoc(TaskXml(1, "a", -1, "2027-03-01 07:00:00", 2) +
                        "<Task><ID>2</ID><Durations><Duration><StartTime>2027-03-02 07:00:00</StartTime></Duration>"
                        "</Durations></Task>",
                    "<Replationship><Predecessor>1</Predecessor><Successor>2</Successor></Replationship>"));
    TkwxmlNode* Duration = S.Document()->FindNode("Project\\Tasks", false)->Child(1)->FindChild("Durations")->Child(0);
    ASSERT_EQ(Duration->ChildCount(), 2);
    EXPECT_EQ(Duration->Child(1)->Name(), "Interval");
    EXPECT_EQ(Task(2)->TotalHours(), 0);
    TkwxmlNode* Link = S.Document()->FindNode("Project\\Relationships", false)->Child(0);
    // Two elements were there and two were added. Their order shows the order of the look-ups:
    // Dependency before Interval.
    ASSERT_EQ(Link->ChildCount(), 4);
    EXPECT_EQ(Link->Child(2)->Name(), "Dependency");
    EXPECT_EQ(Link->Child(3)->Name(), "Interval");
    ASSERT_EQ(S.Model()->Relationships()->Count(), 1);
    EXPECT_EQ(S.Model()->Relationships()->Items(0)->DependType(), static_cast<TGtTaskDependency>(0));
}

TEST_F(Reading, ParentsAreLinkedAfterAllTasksInDocumentOrder) {
    // Children before their parent, and a parent id that no task has.
    Load(ProjectDoc(TaskXml(3, "c1", 1, "2027-03-01 07:00:00", 2) + TaskXml(4, "c2", 1, "2027-03-01 07:00:00", 2) +
                    TaskXml(1, "top", -1, "2027-03-01 07:00:00", 1) + TaskXml(5, "orphan", 99, "2027-03-01", 1)));
    TGtCustomModel* M = S.Model();
    // Count takes only the top level: of the four tasks, 3 and 4 have gone under 1. Task 5 stays
    // at the top because its parent 99 does not exist.
    ASSERT_EQ(M->Count(), 2);
    EXPECT_EQ(M->Tasks(0)->ID(), 1);
    EXPECT_EQ(M->Tasks(1)->ID(), 5);
    ASSERT_EQ(Task(1)->ChildCount(), 2);
    EXPECT_EQ(Task(1)->Child(0)->ID(), 3);
    EXPECT_EQ(Task(1)->Child(1)->ID(), 4);
}

TEST_F(Reading, ParentCycleLoadsWithEveryTaskOnceInTheTree) {
    // Tasks 1, 2 and 3 name 3, 1 and 2 as parents. Were all three followed, the ring would hang
    // under no top task and the walk from the top would reach only task 4, so at least one of the
    // links has to be dropped.
    Load(ProjectDoc(TaskXml(1, "a", 3, "2027-03-01", 1) + TaskXml(2, "b", 1, "2027-03-01", 1) +
                    TaskXml(3, "c", 2, "2027-03-01", 1) + TaskXml(4, "self", 4, "2027-03-01", 1)));
    int Seen = 0;
    std::vector<TGtTask*> Todo;
    for (int i = 0; i < S.Model()->Count(); ++i)
        Todo.push_back(S.Model()->Tasks(i));
    while (!Todo.empty()) {
        TGtTask* T = Todo.back();
        Todo.pop_back();
        ++Seen;
        // A child list that led back into the tree would keep the walk going for ever; the bound
        // ends it at the fifth visit.
        ASSERT_LE(Seen, 4);
        for (int c = 0; c < T->ChildCount(); ++c)
            Todo.push_back(T->Child(c));
    }
    EXPECT_EQ(Seen, 4);
    EXPECT_FALSE(Task(4)->HasParent());
}

TEST_F(Reading, DependenciesAreAppliedWhenJoinedAndWhenTheirLagIsSet) {
    // a ends Monday 17:00. Joined, the link moves b to Tuesday 07:00; its lag of two working
    // hours then moves it on to Tuesday 09:00.
    Load(ProjectDoc(TaskXml(1, "a", -1, "2027-03-01 07:00:00", 8) + TaskXml(2, "b", -1, "2027-03-01 07:00:00", 2),
                    "<Replationship><Predecessor>1</Predecessor><Successor>2</Successor>"
                    "<Interval>2</Interval><Dependency>2</Dependency></Replationship>"));
    EXPECT_EQ(Iso(Task(2)->StartTime()), Iso(At(2027, 3, 2, 9)));
    ASSERT_EQ(S.Model()->Relationships()->Count(), 1);
    EXPECT_EQ(S.Model()->Relationships()->Items(0)->Interval(), 2);
}

TEST_F(Reading, DependenciesThatUndoEachOtherSettle) {
    // c's 40 hours from Wednesday 14:00 end on Tuesday 17:00, short of the finish-to-finish
    // target Wednesday 14:00; the start-to-finish placement then moves c to 08:00 and the
    // first link moves it back. The load must end all the same, with both links.
    Load(ProjectDoc(TaskXml(1, "a", -1, "2028-10-25 07:00:00", 5) + TaskXml(2, "b", -1, "2028-10-25 08:00:00", 1) +
                        TaskXml(3, "c", -1, "2028-10-18 14:00:00", 40),
                    "<Replationship><Predecessor>1</Predecessor><Successor>3</Successor>"
                    "<Dependency>3</Dependency></Replationship>"
                    "<Replationship><Predecessor>2</Predecessor><Successor>3</Successor>"
                    "<Dependency>1</Dependency></Replationship>"));
    EXPECT_EQ(S.Model()->Relationships()->Count(), 2);
    // Where c comes to rest is left open. Its hours are fixed, since the links may move a segment
    // but not change its working time.
    EXPECT_EQ(Task(3)->TotalHours(), 40);
}

TEST_F(Reading, DependenciesNamingUnknownTasksAreSkipped) {
    Load(ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1) + TaskXml(2, "b", -1, "2027-03-01", 1),
                    "<Replationship><Predecessor>1</Predecessor><Successor>77</Successor></Replationship>"
                    "<Replationship><Predecessor>-3</Predecessor><Successor>2</Successor></Replationship>"
                    "<Replationship><Predecessor>1</Predecessor><Successor>2</Successor>"
                    "<Dependency>3</Dependency></Replationship>"));
    ASSERT_EQ(S.Model()->Relationships()->Count(), 1);
    // The one link left is the last of the three, seen by its kind 3, so skipping the first two
    // did not end the reading.
    EXPECT_EQ(S.Model()->Relationships()->Items(0)->DependType(), ndFF);
}

TEST_F(Reading, OneSegmentWithoutHoursReadsAsAMilestone) {
    Load(ProjectDoc(TaskXml(1, "gate", -1, "2027-03-01 09:00:00", 0) + TaskXml(2, "work", -1, "2027-03-01", 3) +
                    "<Task><ID>3</ID></Task>" + TaskXml(4, "sum", -1, "2027-03-01", 0) +
                    TaskXml(5, "kid", 4, "2027-03-01", 2)));
    // Task 4 has the same single segment without hours as task 1, but task 5 names it as parent.
    // Hours alone therefore do not decide; having children rules a milestone out.
    EXPECT_TRUE(Task(1)->Milestone());
    EXPECT_EQ(Iso(Task(1)->StartTime()), Iso(At(2027, 3, 1, 9)));
    EXPECT_FALSE(Task(2)->Milestone());
    EXPECT_FALSE(Task(3)->Milestone()); // no segments in the file: the new task's own
    EXPECT_FALSE(Task(4)->Milestone()); // a summary
}

TEST_F(Reading, TextsAreUnescapedAndTrimmed) {
    Load(ProjectDoc(TaskXml(1, "  R&amp;D &lt;x&gt;  ", -1, "2027-03-01", 1)));
    EXPECT_EQ(Task(1)->Text(), "R&D <x>");
}

TEST_F(Reading, WithoutViewTheChartKeepsItsSettings) {
    // An untouched chart has width 27 and zoom vzMonthDay, as the out-of-range tests show. These
    // two values differ from that, so a load that reset the chart would be noticed.
    S.Gantt()->Timeline()->SetUnitWidth(40);
    S.Gantt()->SetViewZoom(vzHalfYear);
    Load(ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1)));
    EXPECT_EQ(S.Gantt()->Timeline()->UnitWidth(), 40);
    EXPECT_EQ(S.Gantt()->ViewZoom(), vzHalfYear);
    EXPECT_EQ(S.Model()->Count(), 1);
}

TEST_F(Reading, ViewSettingsAreApplied) {
    Load(ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1), "", ViewXml("Selected", "1")));
    TGtChartView* G = S.Gantt();
    EXPECT_EQ(G->ViewZoom(), vzYearWeek);
    EXPECT_EQ(G->Options()->Background(), 15790320);
    EXPECT_EQ(G->Timeline()->Timeout()->Color(), 255);
    EXPECT_FALSE(G->Timeline()->Timeout()->Visible());
    EXPECT_EQ(G->Timeline()->BoundaryLine()->Color(), 128);
    EXPECT_TRUE(G->Timeline()->TodayLine()->Visible());
    EXPECT_TRUE(G->Options()->ProjectDateLine()->Visible());
    EXPECT_EQ(G->Timeline()->UnitWidth(), 33);
    EXPECT_EQ(G->Options()->TaskPaintStyle(), tsCross);
    EXPECT_EQ(G->Options()->TaskDefaultColor(), 65280);
    EXPECT_EQ(G->Options()->TaskStartColor(), 1);
    EXPECT_EQ(G->Options()->TaskEndColor(), 2);
    EXPECT_EQ(G->Options()->TaskTextAlign(), taLeft);
    EXPECT_EQ(G->Options()->TaskBarHeight(), 7);
    EXPECT_EQ(Iso(G->Timeline()->StartDate()), Iso(At(2027, 2, 22)));
    // Selected holds a task identifier, and task 1 comes from this very document, so the selection
    // can be resolved only after the tasks are read.
    ASSERT_NE(G->Selected(), nullptr);
    EXPECT_EQ(G->Selected()->ID(), 1);
    EXPECT_EQ(G->TaskDependency(), ndSS);
}

// A value outside its type keeps that setting as it was; the rest of the project loads.
struct TOutOfRange {
    // Element is both what is handed to ViewXml together with Value and what picks the check in
    // the test. Value is text, so that it can also be empty.
    const char* Element;
    const char* Value;
};

class OutOfRangeView : public Reading, public ::testing::WithParamInterface<TOutOfRange> {};

TEST_P(OutOfRangeView, KeepsTheSettingAndLoadsTheRest) {
    TGtChartView* G = S.Gantt();
    const std::string Before = Snapshot(S);
    const int HeightBefore = G->Options()->TaskBarHeight();
    Load(ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1), "", ViewXml(GetParam().Element, GetParam().Value)));
    EXPECT_EQ(S.Model()->Count(), 1);
    EXPECT_EQ(G->Options()->Background(), 15790320); // applied
    const std::string E = GetParam().Element;
    // Each setting expected here is the untouched chart's: width 27, where the unbroken view would
    // set 33. An element added to the list below needs its own branch, otherwise only the general
    // checks run for it.
    if (E == "ViewType") {
        EXPECT_EQ(G->ViewZoom(), vzMonthDay);
    }
    if (E == "UnitWidth") {
        EXPECT_EQ(G->Timeline()->UnitWidth(), 27);
    }
    if (E == "Style") {
        EXPECT_EQ(G->Options()->TaskPaintStyle(), tsHorizontal);
    }
    if (E == "TextAlign") {
        EXPECT_EQ(G->Options()->TaskTextAlign(), taRight);
    }
    if (E == "TaskDependency") {
        EXPECT_EQ(G->TaskDependency(), ndFS);
    }
    if (E == "Selected") {
        EXPECT_EQ(G->Selected(), nullptr);
    }
    if (E == "TaskHeight") {
        EXPECT_EQ(G->Options()->TaskBarHeight(), HeightBefore);
    }
    EXPECT_NE(Snapshot(S), Before);
}

// TaskHeight 0 and 1001 lie one step outside 1 to 1000, whose ends have a test of their own
// further down. An empty UnitWidth also just keeps the setting, unlike an empty start date or
// Visiable, which end the load.
INSTANTIATE_TEST_SUITE_P(Values, OutOfRangeView,
                         ::testing::Values(TOutOfRange{"ViewType", "14"}, TOutOfRange{"ViewType", "-1"},
                                           TOutOfRange{"UnitWidth", "0"}, TOutOfRange{"UnitWidth", ""},
                                           TOutOfRange{"UnitWidth", "-8"}, TOutOfRange{"Style", "8"},
                                           TOutOfRange{"Style", "-1"}, TOutOfRange{"TextAlign", "3"},
                                           TOutOfRange{"TaskDependency", "4"}, TOutOfRange{"Selected", "42"},
                                           TOutOfRange{"TaskHeight", "0"}, TOutOfRange{"TaskHeight", "1001"},
                                           TOutOfRange{"TaskHeight", "-2147483648"}));

// Malformed values abort the load with the adapter's own message.
struct TBadDoc {
    // Becomes part of the test's name, so gtest needs it unique and made of letters, digits and
    // underscores.
    const char* Name;
    std::string Doc;
};

class BadValue : public Reading, public ::testing::WithParamInterface<TBadDoc> {};

TEST_P(BadValue, FailsWithTheAdaptersMessage) { EXPECT_EQ(Fails(GetParam().Doc), LoadError); }

// Changes the first occurrence only, in a copy, so Good stays whole. If From does not occur, find
// gives npos and std::string::replace throws out_of_range, so a case cannot silently test an
// unchanged document.
std::string Replace(std::string Text, const std::string& From, const std::string& To) {
    return Text.replace(Text.find(From), From.size(), To);
}

const std::string Good = ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1), "", ViewXml());

// Each case breaks one value or leaves one out. 30 February is well formed but no date, and
// 2147483648 is one more than an int holds. A new case must leave the rest valid, or its failure
// proves nothing about that value.
INSTANTIATE_TEST_SUITE_P(
    Values, BadValue,
    ::testing::Values(
        TBadDoc{"SegmentDate", ProjectDoc(TaskXml(1, "a", -1, "2027-02-30", 1))},
        TBadDoc{"SegmentWithoutStart", ProjectDoc("<Task><Durations><Duration><Interval>3</Interval>"
                                                  "</Duration></Durations></Task>")},
        TBadDoc{"MissingCreationDate", Replace(Good, "<CreationDate>2027-01-04 09:00:00</CreationDate>", "")},
        TBadDoc{"HeaderDateText", Replace(Good, "2027-01-05", "yesterday")},
        TBadDoc{"IdText", Replace(Good, "<ID>1</ID>", "<ID>1a</ID>")},
        TBadDoc{"HoursPastInt", Replace(Good, "<Interval>1</Interval>", "<Interval>2147483648</Interval>")},
        TBadDoc{"ExpandWord", Replace(Good, "<Expand>True</Expand>", "<Expand>yes</Expand>")},
        TBadDoc{"EmptyVisiable", Replace(Good, "<Visiable>False</Visiable>", "<Visiable></Visiable>")},
        TBadDoc{"ViewStartDate", Replace(Good, "2027-02-22 03:00:00", "")},
        TBadDoc{"ColorText", Replace(Good, "<WorkAreaColor>15790320", "<WorkAreaColor>white")}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Reading, FailedLoadKeepsWhatWasReadAndNotifiesObservers) {
    int Notified = 0;
    S.Model()->AddNotifier(TNotifyEvent::FromCallable([&](TObject*) { ++Notified; }));
    std::string Doc = ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1) + TaskXml(2, "b", -1, "bad", 1));
    EXPECT_EQ(Fails(Doc), LoadError);
    // Both tasks stay: b was created before its date was read, and the failure takes nothing back.
    EXPECT_EQ(S.Model()->Count(), 2);
    EXPECT_EQ(S.Model()->Tasks(0)->Text(), "a");
    EXPECT_EQ(Notified, 1); // the bracket closed
    S.Model()->AddTask();
    EXPECT_GT(Notified, 1); // and notification runs again
}

TEST_F(Reading, EmptyProjectClearsTheModelAndNotifiesOnceMore) {
    S.Model()->AddTask();
    S.Model()->AddTask();
    std::vector<int> Kinds;
    S.Model()->AddNotifier(TNotifyEvent::FromCallable([&](TObject*) { Kinds.push_back(S.Model()->LastChangeKind()); }));
    Load(ProjectDoc(""));
    EXPECT_EQ(S.Model()->Count(), 0);
    // The model held two tasks, and emptying it gives two notifications of kind 2; the third
    // closes the load. The notifier was added after the two AddTask calls, so these are not
    // counted.
    ASSERT_EQ(Kinds.size(), 3u);
    EXPECT_EQ(Kinds[0], 2);
    EXPECT_EQ(Kinds[1], 2);
    // The numbering starts again at 1 once the model is emptied.
    EXPECT_EQ(S.Model()->AddTask()->ID(), 1);
}

TEST_F(Reading, HoursNearTheIntegerLimitLoadOrFailCleanly) {
    std::string Doc = ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 2147483647));
    std::string R = Fails(Doc);
    if (R == "loaded") {
        EXPECT_EQ(S.Model()->Count(), 1);
    } else {
        EXPECT_EQ(R, LoadError);
    }
}

TEST_F(Reading, PartlyReadHugeSegmentsSaveWithTheirTotalSaturated) {
    // The second segment's finish lies past any date: the load stops there, with its hours
    // already stored. What was read must still save, the task's total held at the limit.
    EXPECT_EQ(Fails(ProjectDoc("<Task><ID>1</ID><Durations>"
                               "<Duration><StartTime>2027-03-01 07:00:00</StartTime><Interval>6</Interval></Duration>"
                               "<Duration><StartTime>2027-03-10 07:00:00</StartTime><Interval>2147483647</Interval>"
                               "</Duration></Durations></Task>")),
              LoadError);
    ASSERT_EQ(S.Model()->Count(), 1);
    // 6 + 2147483647 is 2147483653, past the greatest int. A sum that wrapped would turn negative;
    // the total stops at the limit instead.
    EXPECT_EQ(S.Model()->Tasks(0)->TotalHours(), 2147483647);
    EXPECT_EQ(SaveText(S).find("<Interval>-"), std::string::npos);
}

TEST(ReadingParts, WithoutChartOnlyTasksAndWithoutModelOnlyTheView) {
    TGtProjectSession S;
    std::string Doc = ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1), "", ViewXml());
    // This only detaches the chart from the adapter; the session keeps it, so its width can still
    // be read. The document's view would have set 33, and 27 shows it was left alone.
    S.Adapter()->SetGantt(nullptr);
    LoadText(S, Doc);
    EXPECT_EQ(S.Model()->Count(), 1);
    EXPECT_EQ(S.Gantt()->Timeline()->UnitWidth(), 27);

    TGtProjectSession V;
    V.Model()->AddTask()->SetText("kept");
    V.Adapter()->SetModel(nullptr);
    LoadText(V, Doc);
    EXPECT_EQ(V.Model()->Tasks(0)->Text(), "kept");
    EXPECT_EQ(V.Gantt()->Timeline()->UnitWidth(), 33);
    EXPECT_EQ(V.Adapter()->Project()->ProjectName(), ""); // the header goes with the model
}

TEST(ReadingParts, RemovedDocumentIsForgotten) {
    auto Owner = std::make_unique<TComponent>();
    TGtAdapter Adapter;
    auto* Doc = new TkwXMLDocument(Owner.get());
    Adapter.SetxmlDocument(Doc);
    EXPECT_TRUE(Adapter.HasDocument());
    // Deleting the owner deletes the document. The adapter must learn of it and drop its pointer,
    // or the two calls below would work on freed memory. With no document they are expected to
    // return quietly, and that is all they are checked for.
    Owner.reset();
    EXPECT_FALSE(Adapter.HasDocument());
    Adapter.SaveToXML();
    Adapter.LoadFromXML();
}

TEST(ReadingParts, ProjectHeaderCopiesOnlyIntoAHeader) {
    TGtProject A, B;
    A.SetProjectName("n");
    A.SetAuthor("a");
    A.SetCompany("c");
    // Four different dates, so that two fields swapped in Assign would show.
    A.SetCreationDate(1);
    A.SetLastSaved(2);
    A.SetStartDate(3);
    A.SetFinishDate(4);
    B.Assign(&A);
    EXPECT_EQ(B.ProjectName(), "n");
    EXPECT_EQ(B.Author(), "a");
    EXPECT_EQ(B.Company(), "c");
    EXPECT_EQ(B.CreationDate(), 1);
    EXPECT_EQ(B.LastSaved(), 2);
    EXPECT_EQ(B.StartDate(), 3);
    EXPECT_EQ(B.FinishDate(), 4);
    TGtAdapter Adapter;
    Adapter.SetProject(&A);
    EXPECT_EQ(Adapter.Project()->Company(), "c");
}

} // namespace

// A file cut anywhere inside its top element, or with a NUL byte there, is refused as a
// whole: the model keeps the project it had, instead of a part of the file.
TEST_F(Reading, CutOrNulEndedDocumentsAreRefusedAndTheModelKept) {
    const std::string Doc = ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 4) + TaskXml(2, "b", -1, "2027-03-02", 2),
                                       "<Replationship><Predecessor>1</Predecessor><Successor>2</Successor>"
                                       "<Interval>0</Interval><Dependency>2</Dependency></Replationship>",
                                       ViewXml()) +
                            "\r\n";
    Load(Doc);
    const std::string Before = Snapshot(S);
    ASSERT_EQ(S.Model()->Relationships()->Count(), 1);
    // The last closing bracket ends the top element; only the line break follows it.
    const std::size_t Last = Doc.rfind('>');
    // An EAdapter with any other text counts as not refused. Its handler stands before the general
    // one, so the message is compared before that one could accept the exception unread.
    auto Refused = [&](const std::string& Text) {
        try {
            Load(Text);
        } catch (const EAdapter& E) {
            return std::string(E.what()) == LoadError;
        } catch (const std::exception&) {
            return true; // a parse error: the model was never touched
        }
        return false;
    };
    // (Cut before the top element, the text is a complete document without a project, which
    // fails on its missing dates like any empty document.)
    for (std::size_t Cut = Doc.find("<Project>") + 1; Cut <= Last; ++Cut) {
        SCOPED_TRACE(Cut);
        EXPECT_TRUE(Refused(Doc.substr(0, Cut)));
        std::string WithNul = Doc;
        WithNul[Cut] = '\0';
        EXPECT_TRUE(Refused(WithNul));
        ASSERT_EQ(Snapshot(S), Before);
    }
    // The adapter's own message for the cases that parse without an error.
    EXPECT_EQ(Fails(Doc.substr(0, Doc.find("<Tasks>") + 7)), LoadError);
    EXPECT_EQ(Fails(Doc + std::string(1, '\0')), LoadError);
    Load(Doc.substr(0, Last + 1)); // only the final line break missing
    EXPECT_EQ(Snapshot(S), Before);
}

// The greatest identifier a file may hold loads; a task created after it has no identifier
// left and is refused, instead of repeating one.
TEST_F(Reading, TheGreatestIdentifierLoadsAndThenNoTaskCanBeCreated) {
    Load(ProjectDoc(TaskXml(5, "a", -1, "2027-03-01", 1) + TaskXml(2147483647, "b", -1, "2027-03-02", 1)));
    ASSERT_EQ(S.Model()->Count(), 2);
    EXPECT_EQ(S.Model()->Tasks(1)->ID(), 2147483647);
    // One past the greatest int, so the next identifier has to be held in a wider type.
    EXPECT_EQ(S.Model()->PeekNextID(), 2147483648LL);
    // The second attempt shows that a refusal neither uses up nor resets anything: it fails with
    // the same text.
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        try {
            S.Model()->AddTask();
            ADD_FAILURE() << "a task was created";
        } catch (const EGtError& E) {
            EXPECT_EQ(std::string(E.what()), "Cannot create a task: every task identifier up to 2147483647 is taken.");
        }
        EXPECT_THROW(S.Model()->AddChildTask(S.Model()->Tasks(0)), EGtError);
        EXPECT_THROW(S.Model()->InsertNewTask(nullptr, 1, S.Model()->Tasks(0)->StartTime(), 8), EGtError);
    }
    // After six refused calls the model still has its two tasks and no child, so a refusal leaves
    // no half-made task behind.
    EXPECT_EQ(S.Model()->Count(), 2);
    EXPECT_FALSE(S.Model()->Tasks(0)->HasChildren());
    // One below the limit still leaves one identifier.
    Load(ProjectDoc(TaskXml(2147483646, "a", -1, "2027-03-01", 1)));
    // The load replaced the old tasks and the numbering with them, so 2147483647 is free again and
    // can be given out once.
    EXPECT_EQ(S.Model()->AddTask()->ID(), 2147483647);
    EXPECT_THROW(S.Model()->AddTask(), EGtError);
}

TEST_F(Reading, TaskHeightsAtTheEndsOfTheirRangeAreApplied) {
    // With 0 and 1001 refused above, this fixes the range at 1 to 1000. Both loads use one
    // session, so the second must really raise the height from 1 to 1000.
    for (const char* H : {"1", "1000"}) {
        Load(ProjectDoc(TaskXml(1, "a", -1, "2027-03-01", 1), "", ViewXml("TaskHeight", H)));
        EXPECT_EQ(S.Gantt()->Options()->TaskBarHeight(), std::stoi(H));
    }
}
