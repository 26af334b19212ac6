#pragma once

#include "core/result.h"

#include <QString>

#include <cstdint>

namespace velmora {

struct GeneratorOptions
{
    // Record counts grow tenfold per step: 1 is a small firm (about 50 projects and 1,000 tasks),
    // 3 about 100,000 tasks, 4 about 1,000,000; 0 is a tenth of 1 (a few hundred rows).
    int scale = 1;
    std::uint64_t seed = 1;
    // A small believable database with dates around `today`, for a first look at the program.
    bool demo = false;
    // The serial day the dates are spread around; 0 takes a fixed day, so that a seed always
    // gives the same database.
    double today = 0;
};

struct GeneratorCounts
{
    std::int64_t companies = 0;
    std::int64_t persons = 0;
    std::int64_t users = 0;
    std::int64_t projects = 0;
    std::int64_t tasks = 0;
    std::int64_t predecessors = 0;
    std::int64_t jobs = 0;
    std::int64_t materials = 0;
    std::int64_t materialActions = 0;
    std::int64_t accounts = 0;
    std::int64_t moneyActions = 0;
    std::int64_t documents = 0;
    std::int64_t events = 0;
    std::int64_t total = 0; // every row written
};

// Writes a complete, consistent Velmora database (the delivered schema filled with generated
// records) to `path`, which must not exist yet; the file appears only once it is complete.
Result<GeneratorCounts> generateDatabase(const QString &path, const GeneratorOptions &options);

} // namespace velmora
