#pragma once
// The table's rows and vertical range taken from the chart view: the shared row layout the
// chart's painter keeps (laid out when stale) and the view's vertical scroll position. The one
// place where the table meets the chart.
#include "table/GtTableRows.h"

class TGtChartView;

class TGtChartTableRows : public IGtTableRows {
public:
    explicit TGtChartTableRows(TGtChartView* Chart) : FChart(Chart) {}
    int RowCount() override;
    TGtTask* RowTask(int Row) override;
    int RowOf(const TGtTask* Task) override;
    int RowHeight() const override;
    int HeaderHeight() const override;
    int VerticalOffset() const override;
    void SetVerticalOffset(int Pixels) override;

private:
    TGtChartView* FChart;
};
