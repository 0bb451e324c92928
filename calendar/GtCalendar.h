#pragma once
// The calendar side of the scheduling units: time iteration, work time and the week calendar
// with its working-time arithmetic, special days and the calendar component.
#include "calendar/GtTimeIterate.h"
#include "calendar/GtWeekCalendar.h"
#include "calendar/GtCalendarDays.h"
#include "calendar/GtCalendarData.h"
