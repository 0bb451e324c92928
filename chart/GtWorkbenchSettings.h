#pragma once
// The chart settings the workbench stores with its main window. The window and the command
// line both start from them, so that a chart rendered without a display looks like the
// window's chart of the same file.
class TGtChartView;

// Gives Chart the workbench's options, timeline, scroll-bar settings, border, zoom and link
// kind. Model, calendar and the start date are left to the caller.
void ApplyWorkbenchSettings(TGtChartView& Chart);
