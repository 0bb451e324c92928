#pragma once
// The main of a benchmark program that needs widgets: the offscreen platform unless another is
// chosen, one application for the whole run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#define KWG_QT_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));                            \
        QApplication app(argc, argv);                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
