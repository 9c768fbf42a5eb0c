// A link session on a started simulated drive, for the link benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "link/Vorxmaster.h"
#include "sim/SimulatedPort.h"

// Starts the drive with the small test dictionary and opens `link` on it;
// false (the benchmark marked as skipped) when either fails.
inline bool OpenSimulatedLink(benchmark::State& state, SimulatedPort& port, Vorxmaster& link)
{
    std::string message;
    if (!port.Start(std::string(TESSALINE_SOURCE_DIR) + "/tests/sim/drive.eds", &message)) {
        state.SkipWithError(("no simulated drive: " + message).c_str());
        return false;
    }
    if (!link.OpenPort(port.Name16())) {
        state.SkipWithError("cannot open the simulated drive's port");
        return false;
    }
    link.InitPort();
    return true;
}
