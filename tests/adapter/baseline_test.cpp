// Baselines in project files: an optional element after a task's segments.
#include "AdapterFixture.h"

using namespace adaptertest;

namespace {

// Compared with the exception's whole text, so the wording and spelling must match the adapter's
// message exactly.
const char* const LoadError = "Anlyse xml format error,please input vaZoruder format file.";

// Returns the error text, or "loaded" when nothing was thrown, so an unexpected success fails the
// comparison with a readable value. Other exception types pass through and fail the test.
std::string Fails(const std::string& Doc) {
    TGtProjectSession S;
    try {
        LoadText(S, Doc);
    } catch (const EAdapter& E) {
        return E.what();
    }
    return "loaded";
}

// The task's element with a baseline after its Durations.
std::string WithBaseline(std::string Task, const std::string& Baseline) {
    // The last closing tag is used, which places the baseline behind the Durations that TaskXml
    // writes. Text without that tag would make insert throw.
    Task.insert(Task.rfind("</Task>"), "<Baseline>" + Baseline + "</Baseline>");
    return Task;
}

TEST(Baseline, SetBaselinesStoresTheScheduleAndRoundTrips) {
    TGtProjectSession S;
    TGtCustomModel* M = S.Model();
    TGtTask* A = M->AddTask();
    // Eight hours from 07:00 are expected to finish at 17:00, since two of those ten hours are not
    // working time; B's four hours finish at 11:00.
    A->Durations()->First()->SetStartAndHours(8, At(2027, 3, 1, 7));
    TGtTask* B = M->AddTask();
    B->Durations()->First()->SetStartAndHours(4, At(2027, 3, 2, 7));
    int Notified = 0;
    struct TCounter {
        int* N;
        void On(TObject*) { ++*N; }
    } Counter{&Notified};
    M->AddNotifier(TNotifyEvent::Bind<&TCounter::On>(&Counter));
    // Taken before any baseline exists, as the reference for the last check. The notifier is
    // already attached, so the count of 1 below also shows that saving notifies nobody.
    const std::string Without = SaveText(S);

    M->SetBaselines();
    EXPECT_EQ(Notified, 1);
    ASSERT_TRUE(M->HasBaselines());
    ASSERT_NE(A->Baseline(), nullptr);
    EXPECT_EQ(*A->Baseline(), (TGtBaseline{At(2027, 3, 1, 7), At(2027, 3, 1, 17), 8}));
    // The plan moves on; the baseline stays where it was set.
    B->Durations()->First()->SetStartAndHours(6, At(2027, 3, 3, 7));
    EXPECT_EQ(*B->Baseline(), (TGtBaseline{At(2027, 3, 2, 7), At(2027, 3, 2, 11), 4}));

    const std::string Text = SaveText(S);
    // Both searches find the first match, which belongs to task A, and the check pins the
    // element's place after the segments.
    const auto Durations = Text.find("</Durations>"), Element = Text.find("<Baseline>");
    ASSERT_NE(Element, std::string::npos);
    EXPECT_LT(Durations, Element);
    EXPECT_NE(Text.find("<Start>2027-03-01 07:00:00</Start>"), std::string::npos);
    TGtProjectSession Copy;
    LoadText(Copy, Text);
    EXPECT_EQ(Snapshot(Copy), Snapshot(S));
    // Saving the copy again must give the same bytes, which also covers what the snapshot does not
    // print.
    EXPECT_EQ(SaveText(Copy), Text);
    EXPECT_TRUE(Copy.Model()->HasBaselines());

    M->ClearBaselines();
    EXPECT_EQ(Notified, 3); // the move above told once too
    EXPECT_FALSE(M->HasBaselines());
    EXPECT_EQ(A->Baseline(), nullptr);
    // B's move has to be undone before comparing, or the new segment would differ from the
    // reference even with the baselines gone.
    B->Durations()->First()->SetStartAndHours(4, At(2027, 3, 2, 7));
    EXPECT_EQ(SaveText(S), Without);
}

TEST(Baseline, DeletingTasksForgetsTheirBaselines) {
    TGtProjectSession S;
    TGtCustomModel* M = S.Model();
    TGtTask* A = M->AddTask();
    M->AddChildTask(A);
    M->SetBaselines();
    ASSERT_TRUE(M->HasBaselines());
    // Only the parent is deleted, yet no baseline may remain, so the child's has to go with it.
    M->DeleteTask(A);
    EXPECT_FALSE(M->HasBaselines());
}

// Name becomes the suffix of the test's name, so it must be unique and made of letters and digits;
// Inner is the content of the Baseline element.
struct TBadBaseline {
    const char* Name;
    const char* Inner;
};

class BadBaseline : public ::testing::TestWithParam<TBadBaseline> {};

TEST_P(BadBaseline, FailsWithTheAdaptersMessage) {
    // The task itself is well formed, so the baseline is what the load has to reject.
    const std::string Task = TaskXml(1, "t", -1, "2027-03-01 07:00:00", 8);
    EXPECT_EQ(Fails(ProjectDoc(WithBaseline(Task, GetParam().Inner))), LoadError);
}

// The cases cover a missing Hours, a date that does not exist (30 February), hours that are not a
// number, hours below zero, and a finish one day before the start.
INSTANTIATE_TEST_SUITE_P(
    Values, BadBaseline,
    ::testing::Values(TBadBaseline{"NoHours", "<Start>2027-03-01</Start><Finish>2027-03-02</Finish>"},
                      TBadBaseline{"BadDate", "<Start>2027-02-30</Start><Finish>2027-03-02</Finish><Hours>8</Hours>"},
                      TBadBaseline{"BadHours", "<Start>2027-03-01</Start><Finish>2027-03-02</Finish><Hours>x</Hours>"},
                      TBadBaseline{"NegativeHours",
                                   "<Start>2027-03-01</Start><Finish>2027-03-02</Finish><Hours>-1</Hours>"},
                      TBadBaseline{"FinishBeforeStart",
                                   "<Start>2027-03-03</Start><Finish>2027-03-02</Finish><Hours>8</Hours>"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
