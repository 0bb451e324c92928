/*
 * Puts one fixed set of display values on a chart through the setters of its options, timeline and
 * two scroll bars. These objects are reached through the chart and changed in place, so calling
 * this again simply sets the same values once more. Some setters check a value against one set
 * before, so the order of the calls matters.
 */
#include "chart/GtWorkbenchSettings.h"

#include <tuple>

#include "chart/GtChartView.h"

void ApplyWorkbenchSettings(TGtChartView& Chart) {
    Chart.SetBorderStyle(bsSingle);
    Chart.SetTaskDependency(ndFS);
    Chart.SetViewZoom(vzMonthDay);

    TGtOptions* options = Chart.Options();
    options->SetAutoShowTaskInfo(false);
    options->SetBackground(clInfoBk);
    options->SetCompleteRateColor(clBlack);
    options->SetDefaultRowHeight(25);
    options->SetDrawTaskContexts({tsLineBar, tsText, tsDepend});
    options->SetLinkColor(clBlue);
    options->SetParentTaskColor(clBlack);
    options->ProjectDateLine()->SetColor(clBlue);
    options->ProjectDateLine()->SetVisible(true);
    options->SetTaskBarHeight(8);
    options->SetTaskDefaultColor(clBlue);
    options->SetTaskStartColor(clNavy);
    options->SetTaskEndColor(clLime);
    // The setter takes a whole font, so the current one is copied and then given a new name and
    // height; its other attributes carry over.
    TGtFont taskFont;
    taskFont.AssignFont(*options->TaskFont());
    taskFont.SetName("Times New Roman");
    taskFont.SetHeight(-10);
    options->SetTaskFont(&taskFont);
    options->SetTaskPaintStyle(tsSolid);
    options->SetTaskTextAlign(taTop);

    TGtTimeline* timeline = Chart.Timeline();
    timeline->SetBackground(14215660);
    timeline->BoundaryLine()->SetColor(clGray);
    timeline->BoundaryLine()->SetVisible(true);
    TGtFont headerFont;
    headerFont.AssignFont(*timeline->Font());
    headerFont.SetColor(clBlack);
    headerFont.SetHeight(-12);
    headerFont.SetName("\xE5\xAE\x8B\xE4\xBD\x93");
    // The font sets the header's height from its own; the stored height comes after it.
    timeline->SetFont(&headerFont);
    timeline->SetHeight(34);
    timeline->SetHiddenDays(0);
    timeline->SetHiddenHours(0);
    timeline->SetLineColor(clGray);
    timeline->Timeout()->SetColor(14737632);
    timeline->Timeout()->SetVisible(true);
    timeline->TodayLine()->SetColor(clRed);
    timeline->TodayLine()->SetVisible(true);
    timeline->SetUnitWidth(28);

    for (auto [bar, large, max, page, small] : {std::tuple{Chart.HScrollBar(), 882, 1069, 882, 28},
                                               std::tuple{Chart.VScrollBar(), 519, 529, 519, 25}}) {
        // The maximum goes in before the page size because SetMax runs through SetParams, which
        // throws for a maximum below the current page size. On a fresh horizontal bar 1069 is
        // checked against 1, and the page of 882 then fits under it.
        bar->SetMax(max);
        bar->SetPageSize(page);
        bar->SetLargeChange(large);
        bar->SetSmallChange(small);
        bar->SetVisible(true);
    }
}
