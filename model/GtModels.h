#pragma once
// The scheduling units in one include: the calendar side and the task model with its tasks,
// segments and dependencies.
#include "calendar/GtCalendar.h"
#include "notify/GtNotify.h"
#include "model/GtRelationships.h"
#include "model/GtTask.h"
#include "model/GtTaskModel.h"
