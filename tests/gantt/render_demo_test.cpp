// Renders a chart with every kind of element into a PNG for looking at; the path comes from
// KWG_DEMO_PNG (the test is skipped without it).
#include <cstdlib>

#include "ChartFixture.h"

// The picture is meant to be judged by eye, so the one expectation is that the image could be
// saved. Options are set first, then a summary with one child per paint style is built and chained
// by links, and a draw handler switches the style while the single paint runs.
TEST_F(ChartTest, WritesADemonstrationPicture) {
    const char* path = std::getenv("KWG_DEMO_PNG");
    if (!path)
        GTEST_SKIP() << "set KWG_DEMO_PNG to write the picture";
    Chart->Timeline()->TodayLine()->SetVisible(true);
    Chart->Timeline()->BoundaryLine()->SetVisible(true);
    Chart->Timeline()->Timeout()->SetVisible(true);
    Chart->Options()->ProjectDateLine()->SetVisible(true);
    Chart->Options()->ProjectDateLine()->SetColor(clBlue);
    Chart->Options()->SetDrawTaskContexts({tsLineBar, tsText, tsDepend});
    Chart->Options()->SetTaskTextAlign(taTop);
    Chart->Options()->SetLinkColor(clBlue);
    Chart->Options()->SetTaskStartColor(clNavy);
    Chart->Options()->SetTaskEndColor(clLime);
    Chart->Timeline()->Font()->SetName("DejaVu Sans");
    Chart->Timeline()->SetHeight(HeaderHeight);
    Chart->Options()->TaskFont()->SetName("DejaVu Sans");
    Chart->Options()->TaskFont()->SetHeight(-10);
    TGtTask* parent = Task(Jan(1, 8), 8);
    parent->SetText("Summary");
    TGtTask* prev = nullptr;
    for (int style = 0; style < GtTaskPaintStyleCount; ++style) {
        TGtTask* t = Task(Jan(1 + style, 8), 16, parent);
        t->SetText("Style " + std::to_string(style));
        t->SetCompleteRate(60);
        if (style == 3) {
            TGtDuration* extra = t->Durations()->Add();
            // Style 3 starts on 4 January and this segment on the 7th, so one task shows two
            // segments.
            extra->SetStartAndHours(8, Jan(4 + style, 8));
        }
        // The first child has no predecessor, so style 1 gets kind 1 and kind 0 first appears at
        // style 4; the remainder keeps the cast within the four kinds that have a route.
        if (prev)
            Link(prev, t, static_cast<TGtTaskDependency>(style % 4));
        prev = t;
    }
    TGtTask* ms = Task(Jan(12, 8), 0);
    ms->SetMilestone(true);
    ms->SetText("Milestone");
    Link(prev, ms, ndFS);
    Chart->SetSelected(prev);
    // Every paint style on one picture: the task pass asks for the style per task.
    Chart->SetOnDrawTask(TGtDrawTaskEvent::FromCallable([this](TObject*, TGtTask* t, std::string&, TGtDrawTaskContexts&) {
        // The option is shared by the whole chart, so tasks without the prefix must set solid
        // again or they would inherit the previous task's style; "Style 4" yields 4, "Summary"
        // yields tsSolid.
        const int n = t->Text().rfind("Style ", 0) == 0 ? std::stoi(t->Text().substr(6)) : int(tsSolid);
        Chart->Options()->SetTaskPaintStyle(n);
    }));
    Chart->Options()->SetTaskPaintStyle(tsSolid);
    Paint(900, 320);
    EXPECT_TRUE(Img.save(QString::fromUtf8(path)));
}
