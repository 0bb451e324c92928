// Helper of the table's X server test: shows a task table over a chart view at a fixed place
// on the screen, tells the test where the name cell of the second row lies ("READY x y"), and
// reports every task's name after each change ("NAMES a|b|c"). It quits by itself after a while.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>

#include "chart/GtChartView.h"
#include "table/GtChartRows.h"
#include "table/uTaskTable.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const TDateTime monday = kwg::EncodeDate(2024, 1, 8);

    TGtCalendar calendar;
    TGtSimpleModel model;
    model.SetDefaultCalendar(&calendar);
    TGtChartView chart;
    chart.SetClock([monday] { return monday; });
    chart.SetModel(&model);
    chart.SetDefaultCalendar(&calendar);
    chart.Options()->SetDefaultRowHeight(25);
    chart.Timeline()->SetStartDate(monday);
    chart.SetViewSize(400, 300);
    for (const char* name : {"Dig", "Pour", "Cure"}) {
        TGtTask* t = model.AddTask();
        t->SetText(name);
        t->Durations()->First()->SetStartAndHours(8, monday + 8 / 24.0);
    }
    TGtChartTableRows rows(&chart);
    TGtTaskTable table;
    table.setWindowFlag(Qt::FramelessWindowHint);
    table.SetModel(&model);
    table.SetRows(&rows);
    model.AddNotifier(TNotifyEvent::FromCallable([&model](TObject*) {
        std::string names;
        for (int i = 0; i < model.Count(); ++i)
            names += (i ? "|" : "") + model.Tasks(i)->Text();
        std::printf("NAMES %s\n", names.c_str());
        std::fflush(stdout);
    }));

    table.setGeometry(40, 40, 500, 300);
    table.show();
    table.activateWindow();
    QTimer::singleShot(700, &table, [&table, &model] {
        const QRect cell = table.CellRect(model.Tasks(1), tlName);
        const QPoint p = table.mapToGlobal(cell.center());
        std::printf("READY %d %d\n", p.x(), p.y());
        std::fflush(stdout);
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    table.SetModel(nullptr);
    chart.SetModel(nullptr);
    return rc;
}
