#pragma once
// A model bound to a calendar with the default week (Monday to Friday, 8:00-12:00 and
// 13:00-17:00), an event log, and dates in the first weeks of 2007 (1 January is a Monday).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/GtModels.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

// Day of January 2007 at a whole hour (day 31 of December 2006 is day 0, and so on).
inline TDateTime Jan(int Day, int Hour = 0, int Minute = 0) {
    return kwg::EncodeDate(2007, 1, 1) + (Day - 1) + (Hour * 60 + Minute) / 1440.0;
}

inline std::string Stamp(TDateTime Value) { return kwg::DateTimeToStr(Value); }

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Model.SetDefaultCalendar(&Calendar);
        Model.AddNotifier(TNotifyEvent::Bind<&ModelTest::Observe>(this));
        Model.OnTaskChanged = TGtTaskNotify::Bind<&ModelTest::TaskChanged>(this);
        Model.OnAddTask = TGtTaskNotify::Bind<&ModelTest::TaskAdded>(this);
        Model.OnDeleteTask = TGtTaskNotify::Bind<&ModelTest::TaskDeleted>(this);
    }

    // A top-level task with one segment of AHours working hours from AStart.
    TGtTask* Task(TDateTime AStart, int AHours) {
        TGtTask* t = Model.AddTask();
        t->Durations()->First()->SetStartAndHours(AHours, AStart);
        Log.clear();
        return t;
    }

    TGtRelationShip* Link(TGtTask* P, TGtTask* S, TGtTaskDependency Kind = ndFS, int Lag = 0) {
        bool joined = false;
        TGtRelationShip* d = Model.JoinRelationship(P, S, joined, Kind);
        EXPECT_TRUE(joined);
        if (d && Lag != 0)
            d->SetInterval(Lag);
        Log.clear();
        return d;
    }

    void Observe(TObject*) { Log.push_back("kind" + kwg::IntToStr(Model.LastChangeKind())); }
    void TaskChanged(TObject*, TGtTask* T) { Log.push_back("changed:" + T->Text()); }
    void TaskAdded(TObject*, TGtTask* T) { Log.push_back("added:" + T->Text()); }
    void TaskDeleted(TObject*, TGtTask* T) { Log.push_back("deleted:" + T->Text()); }

    int Count(const std::string& Entry) const {
        int n = 0;
        for (const auto& e : Log)
            n += e == Entry;
        return n;
    }

    std::vector<std::string> Log; // first: destroyed after the model
    TGtCalendar Calendar;
    TGtSimpleModel Model;
};
