// Helper of the X server test: shows one chart with one task at a fixed place on the screen,
// tells the test where to press ("READY x y"), and reports the task's segment after every
// change ("MOVED start finish hours"). It quits by itself after a while.
#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "gantt/GtChart.h"
#include "model/GtModels.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const TDateTime monday = kwg::EncodeDate(2024, 1, 8);

    TGtCalendar calendar;
    TGtSimpleModel model;
    model.SetDefaultCalendar(&calendar);
    TkwGantt chart;
    chart.setWindowFlag(Qt::FramelessWindowHint);
    chart.SetClock([monday] { return monday; });
    chart.SetModel(&model);
    chart.SetDefaultCalendar(&calendar);
    chart.Options()->SetDefaultRowHeight(25);
    chart.Options()->SetTaskBarHeight(8);
    chart.Timeline()->SetStartDate(monday);

    TGtTask* task = model.AddTask();
    task->SetText("Dig");
    task->Durations()->First()->SetStartAndHours(8, monday + 8 / 24.0);
    model.OnTaskChanged = TGtTaskNotify::FromCallable([](TObject*, TGtTask* t) {
        std::printf("MOVED %s %s %d\n", kwg::DateTimeToStr(t->StartTime()).c_str(),
                    kwg::DateTimeToStr(t->FinishTime()).c_str(), t->TotalHours());
        std::fflush(stdout);
    });

    chart.setGeometry(40, 40, 640, 320);
    chart.show();
    chart.activateWindow();
    // The bar of row 0 spans x 9 .. 19, y 60 .. 68 of the chart.
    QTimer::singleShot(700, &chart, [&chart] {
        const QPoint p = chart.mapToGlobal(QPoint(12, 64));
        std::printf("READY %d %d\n", p.x(), p.y());
        std::fflush(stdout);
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    model.OnTaskChanged = nullptr;
    chart.SetModel(nullptr);
    return rc;
}
