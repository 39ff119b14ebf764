#pragma once

#include "BenchmarkMain.h"

#include <QApplication>

// The main() of a benchmark that shows widgets.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
