#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the usual console report and keeps each benchmark's time per iteration,
// under its name and arguments ("BM_Copy/1280/720"), so that ratios can be printed at
// the end. Benchmarks run several times report their median, which then stands for
// them: the machine is shared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool bMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !bMedian) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            m_times[name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> m_times;
};
