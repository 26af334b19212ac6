#pragma once

#include "bench/benchsupport.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora::bench {

// One measured path of the program against its physical limit.
struct Benchmark
{
    QString name;
    int scale = 3;       // the generated database it runs on; 0: none
    bool writes = false; // runs on a fresh copy, so that the generated file stays as written
    // Runs on the database file, with the session logged on to it.
    std::function<Result<Figures>(const QString &database)> run;
    double aim = 0; // the ratio (ours / limit) it must stay under; 0: none set
};

// Every benchmark, in the order they are printed.
std::vector<Benchmark> allBenchmarks();

// The benchmarks of each area.
std::vector<Benchmark> recordsetBenchmarks();
std::vector<Benchmark> listBenchmarks();
std::vector<Benchmark> rollupBenchmarks();
std::vector<Benchmark> hierarchyBenchmarks();
std::vector<Benchmark> backupBenchmarks();
std::vector<Benchmark> calendarBenchmarks();
std::vector<Benchmark> chartBenchmarks();
std::vector<Benchmark> mailBenchmarks();
std::vector<Benchmark> reportBenchmarks();

} // namespace velmora::bench
