#pragma once
// The chart unit: settings, painter, chart control and the mouse controller's slot.
#include "gantt/GtCanvas.h"
#include "gantt/GtChart.h"
#include "gantt/GtController.h"
#include "gantt/GtPainter.h"
#include "gantt/GtTypes.h"
#include "gantt/GtViewSettings.h"
#include "gantt/PtOnLine.h"
