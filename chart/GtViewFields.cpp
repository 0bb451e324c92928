/*
 * Describes the chart view's settings as a table of names, limits and accessor functions, so that
 * code can walk them without knowing each one. GtViewFields holds the table;
 * GtViewFieldsInApplyOrder derives from it a list of pointers with the start date moved ahead of
 * the unit width. CopyViewFields follows that list, reading each field from one view and writing
 * it to the other according to its kind.
 */
#include "chart/GtViewFields.h"

const std::vector<TGtViewField>& GtViewFields() {
    using V = const TGtChartView&;
    using W = TGtChartView&;
    // Fills in an entry for a whole number. The initialiser goes by position, so its nulls and the
    // final true (Copied) must follow the member order of TGtViewField.
    auto integer = [](const char* Group, const char* Element, const char* Json, int Min, int Max, int (*Get)(V),
                      void (*Set)(W, int)) {
        return TGtViewField{Group, Element, Json, vfInteger, Min, Max, Get, Set, nullptr, nullptr, nullptr, true};
    };
    // Entries for a colour with visibility lie under Options and need no setter: the view's own
    // object is fetched and changed in place. Their limits of 0 and -1 are not a range.
    auto colorVisible = [](const char* Element, const char* Json, TGtColorVisible* (*Object)(V)) {
        return TGtViewField{"Options", Element, Json, vfColorVisible, 0, -1, nullptr, nullptr, Object, nullptr,
                            nullptr, true};
    };
    constexpr int any = 0, none = -1; // Min > Max: every value is taken
    // Built on the first call and never changed afterwards, so pointers to its entries stay valid;
    // the apply order relies on that.
    static const std::vector<TGtViewField> fields = {
        integer("Options", "ViewType", "viewType", vzDayHour, vzHalfYear, [](V v) { return static_cast<int>(v.ViewZoom()); },
                [](W v, int x) { v.SetViewZoom(static_cast<TGtViewZoomType>(x)); }),
        integer("Options", "WorkAreaColor", "workAreaColor", any, none, [](V v) { return v.Options()->Background(); },
                [](W v, int x) { v.Options()->SetBackground(x); }),
        colorVisible("Timeout", "timeout", [](V v) { return v.Timeline()->Timeout(); }),
        colorVisible("Boundary", "boundary", [](V v) { return v.Timeline()->BoundaryLine(); }),
        colorVisible("Todayline", "todayline", [](V v) { return v.Timeline()->TodayLine(); }),
        colorVisible("ProjectLine", "projectLine", [](V v) { return v.Options()->ProjectDateLine(); }),
        integer("Options", "UnitWidth", "unitWidth", 1, 0x7FFFFFFF, [](V v) { return v.Timeline()->UnitWidth(); },
                [](W v, int x) { v.Timeline()->SetUnitWidth(x); }),
        integer("Options\\TaskStyle", "Style", "style", tsHorizontal, tsGradient,
                [](V v) { return static_cast<int>(v.Options()->TaskPaintStyle()); },
                [](W v, int x) { v.Options()->SetTaskPaintStyle(static_cast<TGtTaskPaintStyle>(x)); }),
        integer("Options\\TaskStyle", "DefaultColor", "defaultColor", any, none,
                [](V v) { return v.Options()->TaskDefaultColor(); }, [](W v, int x) { v.Options()->SetTaskDefaultColor(x); }),
        integer("Options\\TaskStyle", "StartColor", "startColor", any, none,
                [](V v) { return v.Options()->TaskStartColor(); }, [](W v, int x) { v.Options()->SetTaskStartColor(x); }),
        integer("Options\\TaskStyle", "EndColor", "endColor", any, none, [](V v) { return v.Options()->TaskEndColor(); },
                [](W v, int x) { v.Options()->SetTaskEndColor(x); }),
        integer("Options\\TaskStyle", "TextAlign", "textAlign", taLeft, taRight,
                [](V v) { return static_cast<int>(v.Options()->TaskTextAlign()); },
                [](W v, int x) { v.Options()->SetTaskTextAlign(static_cast<TGtTextAlign>(x)); }),
        integer("Options\\TaskStyle", "TaskHeight", "taskHeight", 1, 1000, [](V v) { return v.Options()->TaskBarHeight(); },
                [](W v, int x) { v.Options()->SetTaskBarHeight(x); }),
        TGtViewField{"Options", "StartDate", "startDate", vfDateTime, 0, -1, nullptr, nullptr, nullptr,
                     [](V v) { return v.Timeline()->StartDate(); }, [](W v, TDateTime d) { v.Timeline()->SetStartDate(d); },
                     true},
        TGtViewField{"", "Selected", "selected", vfTaskID, 0, -1,
                     [](V v) { return v.Selected() ? v.Selected()->ID() : -1; }, [](W v, int id) { v.SelectTaskByID(id); },
                     nullptr, nullptr, nullptr, false},
        integer("", "TaskDependency", "taskDependency", ndSS, ndFF, [](V v) { return static_cast<int>(v.TaskDependency()); },
                [](W v, int x) { v.SetTaskDependency(static_cast<TGtTaskDependency>(x)); }),
    };
    return fields;
}

const std::vector<const TGtViewField*>& GtViewFieldsInApplyOrder() {
    // Computed once from the table. The zoom stays first, as in the table, then the start date
    // comes in just before the unit width, and the rest keep their order.
    static const std::vector<const TGtViewField*> order = [] {
        std::vector<const TGtViewField*> result;
        const TGtViewField* start = nullptr;
        for (const TGtViewField& f : GtViewFields()) {
            // Held back here and inserted below. The table has a single date field; a second one
            // would replace the first in start and drop out of the order.
            if (f.Kind == vfDateTime)
                start = &f;
            else
                result.push_back(&f);
        }
        // Right before the unit width.
        for (auto it = result.begin(); it != result.end(); ++it)
            if (std::string_view((*it)->Element) == "UnitWidth") {
                // Inserting invalidates the loop's iterators, so the loop has to end here.
                // Renaming the UnitWidth element would leave the start date out of the list
                // altogether.
                result.insert(it, start);
                break;
            }
        return result;
    }();
    return order;
}

// Writes through the destination's setters, so their checks and repaints apply to each field. The
// Min and Max of the table are not consulted: they concern values from a file.
void CopyViewFields(const TGtChartView& From, TGtChartView& To) {
    for (const TGtViewField* f : GtViewFieldsInApplyOrder()) {
        // Leaves out the selection, whose identifier belongs to the source's model.
        if (!f->Copied)
            continue;
        switch (f->Kind) {
        case vfInteger:
        // Both kinds share the integer accessors; the one vfTaskID entry is not marked as copied
        // and has been skipped above.
        case vfTaskID:
            f->SetInteger(To, f->GetInteger(From));
            break;
        case vfColorVisible:
            // Colour and visibility are set one by one on the destination's own object, which
            // stays in place.
            f->Object(To)->SetColor(f->Object(From)->Color());
            f->Object(To)->SetVisible(f->Object(From)->Visible());
            break;
        case vfDateTime:
            f->SetDate(To, f->GetDate(From));
            break;
        }
    }
}
