#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::bench {

// One benchmark's figures: the medians of our path and of its physical limit, in milliseconds.
struct Figures
{
    double ours = 0;
    double limit = 0;
};

// One timed run: prepares what it needs untimed and returns the milliseconds of the timed part.
using TimedRun = std::function<Result<double>()>;

// Prints every run's milliseconds to stderr from now on.
void setVerbose(bool verbose);
// Every benchmark runs each side this many times after the warm-up (0: its own count).
void setRuns(int runs);

// Runs each side once to warm the caches, then `runs` times, alternating, so that both sides
// meet the same machine load; the medians of the runs.
Result<Figures> measure(int runs, const TimedRun &ours, const TimedRun &limit,
                        const TimedRun &oursWarmUp = {}, const TimedRun &limitWarmUp = {});

// Milliseconds since construction, with sub-millisecond resolution.
class Stopwatch
{
public:
    Stopwatch();
    double ms() const;

private:
    qint64 m_start;
};

struct StatementDeleter
{
    void operator()(sqlite3_stmt *stmt) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// A bare SQLite connection for the limits: the same file with the durability settings of the
// program's own connection, and nothing of the program in between.
class RawConnection
{
public:
    RawConnection() = default;
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;
    ~RawConnection();

    // Opens `path`; `like` is the program's connection whose journal and sync modes are copied.
    Status open(const QString &path, sqlite3 *like);
    sqlite3 *handle() const { return m_db; }

    Status exec(const QByteArray &sql);
    Result<Statement> prepare(const QByteArray &sql);
    QString error() const;

private:
    sqlite3 *m_db = nullptr;
};

// Reads every column of the current row as SQLite hands it out, without converting anything;
// the returned number depends on every value read, so the compiler cannot skip the reads.
quint64 touchRow(sqlite3_stmt *stmt);

// Logs the program-wide session on to a database file as user 1 with every right, as tools do.
Status logOn(const QString &file);

} // namespace velmora::bench
