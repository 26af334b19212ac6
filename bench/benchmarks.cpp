#include "bench/benchmarks.h"

namespace velmora::bench {

std::vector<Benchmark> allBenchmarks()
{
    std::vector<Benchmark> all = listBenchmarks();
    for (auto group :
         {recordsetBenchmarks(), hierarchyBenchmarks(), rollupBenchmarks(), backupBenchmarks(),
          calendarBenchmarks(), chartBenchmarks(), mailBenchmarks(), reportBenchmarks()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

} // namespace velmora::bench
