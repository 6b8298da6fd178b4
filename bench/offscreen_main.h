#pragma once

// The main function of a benchmark that needs a Qt application object: draws offscreen, so
// that it runs without a display.

#include <QtGlobal>
#include <benchmark/benchmark.h>

namespace pictavo::bench {

template <class Application> int runOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pictavo::bench
