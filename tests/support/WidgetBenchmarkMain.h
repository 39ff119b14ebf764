#pragma once

#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

// The whole main() of a benchmark that needs widgets: without a display it
// runs offscreen, quiet about the platform plugin, unless the caller's
// environment says otherwise. An unknown option is an error, so a mistyped
// filter does not silently run every benchmark.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
