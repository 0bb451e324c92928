#pragma once
// The main of a benchmark program that needs Qt: the offscreen platform unless another is
// chosen, one application for the whole run (a widget application where widgets are linked).
#include <benchmark/benchmark.h>

#include <QByteArray>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TKwgBenchmarkApplication = QApplication;
#else
#include <QGuiApplication>
using TKwgBenchmarkApplication = QGuiApplication;
#endif

#define KWG_QT_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));                            \
        TKwgBenchmarkApplication app(argc, argv);                                                  \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
