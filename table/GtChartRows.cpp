/*
 * Feeds the table its rows, heights and scroll offset straight from the chart view and keeps no
 * copy, so both show the same rows. Row lookups go through RowCount, which has the painter lay out
 * the rows before the layout is consulted.
 */
#include "table/GtChartRows.h"

#include <algorithm>

#include "chart/GtChartView.h"

int TGtChartTableRows::RowCount() {
    TGtCustomModel* model = FChart->Model();
    return model ? FChart->Painter()->LayoutRows(model) : 0;
}

TGtTask* TGtChartTableRows::RowTask(int Row) {
    if (Row < 0 || Row >= RowCount())
        return nullptr;
    return FChart->Painter()->Layout().Task(Row);
}

int TGtChartTableRows::RowOf(const TGtTask* Task) {
    if (!Task || RowCount() == 0)
        return -1;
    return FChart->Painter()->Layout().RowOf(FChart->Model(), Task);
}

int TGtChartTableRows::RowHeight() const { return FChart->Options()->DefaultRowHeight(); }

int TGtChartTableRows::HeaderHeight() const { return FChart->GetChartRect().Top; }

int TGtChartTableRows::VerticalOffset() const { return FChart->VScrollBar()->Position(); }

void TGtChartTableRows::SetVerticalOffset(int Pixels) {
    // The range follows the rows; bring it up to date before the position is clamped to it.
    FChart->UpdateVScrollBar();
    TGtScrollBar* bar = FChart->VScrollBar();
    // With Min 0, Max 999 and PageSize 200 the last position is 800. The inner max keeps the
    // bounds in order, as std::clamp requires, when a page exceeds the range.
    int pos = std::clamp(Pixels, bar->Min(), std::max(bar->Min(), bar->Max() - bar->PageSize() + 1));
    if (pos == bar->Position())
        return;
    FChart->VScrollChart(scTrack, pos);
    bar->Apply();
}
