// The one table of the view's stored settings: every field reads back what was written to it,
// and the window's copy carries every field but the selection.
#include <gtest/gtest.h>

#include "chart/GtViewFields.h"
#include "rtl/DateUtils.h"

namespace {

// A value for the field unlike any default: inside its range, distinct per field.
int Sample(const TGtViewField& F, int Index) {
    if (F.Min > F.Max)
        return 0x10203 * (Index + 1);
    return F.Max - (F.Max - F.Min > 2 ? 1 : 0);
}

TEST(ViewFields, EachFieldReadsBackAndTheCopyCarriesAllButTheSelection) {
    TGtCalendar calendar;
    TGtSimpleModel model;
    model.SetDefaultCalendar(&calendar);
    TGtTask* task = model.AddTask();
    TGtChartView from, to;
    from.SetModel(&model);
    from.SetDefaultCalendar(&calendar);
    const TDateTime start = kwg::EncodeDate(2027, 3, 1) + 10.0 / 24;
    int index = 0;
    for (const TGtViewField& f : GtViewFields()) {
        SCOPED_TRACE(f.Element);
        switch (f.Kind) {
        case vfInteger:
            f.SetInteger(from, Sample(f, index));
            EXPECT_EQ(f.GetInteger(from), Sample(f, index));
            break;
        case vfTaskID:
            f.SetInteger(from, task->ID());
            EXPECT_EQ(f.GetInteger(from), task->ID());
            break;
        case vfColorVisible:
            f.Object(from)->SetColor(0x123456 + index);
            f.Object(from)->SetVisible(!f.Object(to)->Visible());
            break;
        case vfDateTime:
            f.SetDate(from, start);
            EXPECT_DOUBLE_EQ(f.GetDate(from), start);
            break;
        }
        ++index;
    }
    CopyViewFields(from, to);
    for (const TGtViewField& f : GtViewFields()) {
        SCOPED_TRACE(f.Element);
        switch (f.Kind) {
        case vfInteger:
            EXPECT_EQ(f.GetInteger(to), f.GetInteger(from));
            break;
        case vfTaskID:
            EXPECT_EQ(f.Copied, false);
            EXPECT_EQ(f.GetInteger(to), -1);
            break;
        case vfColorVisible:
            EXPECT_EQ(f.Object(to)->Color(), f.Object(from)->Color());
            EXPECT_EQ(f.Object(to)->Visible(), f.Object(from)->Visible());
            break;
        case vfDateTime:
            EXPECT_DOUBLE_EQ(f.GetDate(to), f.GetDate(from));
            break;
        }
    }
}

} // namespace
