#pragma once
// The chart view's stored settings, listed once: where each lies in a project file, its name
// in kwgantt dump's view object, how it is read from the view and written to it, and which
// values it may take. The adapter's read and write, dump and the main window's copy of a
// loaded file's settings all walk this table.
#include <vector>

#include "chart/GtChartView.h"

enum TGtViewFieldKind : std::uint8_t {
    vfInteger,      // a whole number (colours, enumerations, widths)
    vfColorVisible, // a colour with a visibility flag
    vfDateTime,     // a moment
    vfTaskID,       // a task, stored by its identifier (-1 for none)
};

struct TGtViewField {
    const char* Group;   // element under View that holds it ("Options", "Options\\TaskStyle"), or "" for View itself
    const char* Element; // its element name in that group
    const char* JsonName;
    TGtViewFieldKind Kind;
    // The values a file may set (vfInteger); one outside keeps the view's current value.
    int Min;
    int Max;
    // vfInteger and vfTaskID (the identifier).
    int (*GetInteger)(const TGtChartView&);
    void (*SetInteger)(TGtChartView&, int);
    // vfColorVisible: the view's own object.
    TGtColorVisible* (*Object)(const TGtChartView&);
    // vfDateTime.
    TDateTime (*GetDate)(const TGtChartView&);
    void (*SetDate)(TGtChartView&, TDateTime);
    // Copied between views (the selection is a task of one model and is not).
    bool Copied;
};

// The fields in the order a file stores them.
const std::vector<TGtViewField>& GtViewFields();
// The same fields in the order they are applied to a view: the start date before the unit
// width, since the scale is taken in the unit that holds the start.
const std::vector<const TGtViewField*>& GtViewFieldsInApplyOrder();

// Copies every copied field from one view to another through the fields' setters.
void CopyViewFields(const TGtChartView& From, TGtChartView& To);
