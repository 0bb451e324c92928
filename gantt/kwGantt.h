#pragma once
// The chart unit: settings, painter, chart control and the mouse controller's slot.
#include "chart/GtCanvas.h"
#include "chart/GtController.h"
#include "chart/GtPainter.h"
#include "chart/GtTypes.h"
#include "chart/GtViewSettings.h"
#include "chart/PtOnLine.h"
#include "gantt/GtChart.h"
