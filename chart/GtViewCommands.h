#pragma once
// Commands that find the plan in time, for the window's View menu and the command line alike.
#include "chart/GtChartView.h"

// The earliest start and the latest finish of the chart's project; false without tasks.
bool GtProjectSpan(TGtChartView& Chart, TDateTime& Start, TDateTime& Finish);
// The same of a model (none: false).
bool GtProjectSpan(TGtCustomModel* Model, TDateTime& Start, TDateTime& Finish);
// Moves the time axis so that Moment lies two units from the chart's left edge.
void GtScrollChartTo(TGtChartView& Chart, TDateTime Moment);
// The finest zoom level at which the project's whole span, with a unit of room on each
// side, fits the chart's width; the project then starts near the left edge.
void GtZoomToFit(TGtChartView& Chart);
// When the chart shows none of the tasks in its width, it scrolls to the project's start.
// True when it scrolled.
bool GtShowTasksIfNoneInView(TGtChartView& Chart);
