#pragma once
// What the mouse controller asks of the chart it edits beyond the view itself: the cursor, the
// pointer grab and the focus, the picture it inverts its figures on and which part to show
// again, and the chart's own events. The chart control implements it on its widget.
#include <Qt>

#include "chart/GtChartView.h"
#include "chart/GtCursors.h"

class QImage;
class QRect;

class IGtChartControl {
public:
    virtual ~IGtChartControl() = default;
    virtual TGtChartView& ChartView() = 0;
    virtual void SetChartCursor(TCursor Value) = 0;
    virtual void TakeFocus(Qt::FocusReason Reason) = 0;
    // Takes the pointer while the chart is shown and no button is held (a held button keeps it
    // with the chart anyway); ReleasePointer gives it back when the chart holds it.
    virtual void GrabPointer() = 0;
    virtual void ReleasePointer() = 0;
    // The rendered picture brought up to date; figures inverted on it vanish with the next
    // rendering, whose number BufferGeneration tells.
    virtual QImage* FeedbackImage() = 0;
    virtual unsigned BufferGeneration() const = 0;
    // Shows an area of the picture (in chart coordinates) again, without rendering it anew.
    virtual void UpdateChartArea(const QRect& Area) = 0;
    virtual void DoDblClickTask(TGtTask* aTask) = 0;
    virtual void DoDblClickLink(TGtRelationShip* aRelationship) = 0;
    virtual void ShowTaskInfo(TGtTask* aTask) = 0;
};
