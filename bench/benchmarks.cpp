/*
 * Collects every area's benchmarks into one list in print order, the list benchmarks first, then
 * gives each its aim by name from one table.
 */
#include "bench/benchmarks.h"

#include <utility>

namespace velmora::bench {

std::vector<Benchmark> allBenchmarks()
{
    std::vector<Benchmark> all = listBenchmarks();
    for (auto group :
         {recordsetBenchmarks(), hierarchyBenchmarks(), rollupBenchmarks(), backupBenchmarks(),
          calendarBenchmarks(), chartBenchmarks(), mailBenchmarks(), reportBenchmarks()})
        all.insert(all.end(), group.begin(), group.end());
    // Kept here in one table, so that the aims can be read and changed together.
    static const std::pair<const char *, double> aims[] = {
        {"list-first-screen", 1.5}, {"recordset-open", 2.0}, {"recordset-save", 1.5},
        {"new-records", 3.0},       {"backup", 1.2},         {"calendar-day", 3.0},
        {"gantt-paint", 3.0},       {"timesheet-build", 3.0}, {"mail-import", 1.5},
        {"jpeg-page", 1.5},
    };
    // A benchmark whose name is not in the table keeps aim 0, meaning none set; a table name that
    // matches no benchmark is ignored.
    for (Benchmark &b : all)
        for (const auto &[name, aim] : aims)
            if (b.name == QLatin1String(name)) b.aim = aim;
    return all;
}

} // namespace velmora::bench
