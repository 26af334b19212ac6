/*
 * Timing support shared by the benchmarks. measure runs each side once to warm up, then alternates
 * timed runs and reports the medians. The verbose flag and the run-count override are process-wide
 * statics that setVerbose and setRuns change before measure reads them. RawConnection gives the
 * limit side a bare SQLite handle committing as durably as the program, touchRow reads a row
 * without conversions, and logOn prepares the session the program's side uses.
 */
#include "bench/benchsupport.h"

#include "core/dataaccess.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace velmora::bench {
namespace {

// A steady clock, so a change of the wall clock during a run cannot distort a timing.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorts a copy. An even count averages the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and
// gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool &verbose()
{
    static bool on = false;
    return on;
}

// Pages the kernel had to supply to this process so far: each first touch of fresh memory is
// one, and on some virtual machines each costs tens of microseconds.
long pageFaults()
{
    rusage usage{};
    // Minor and major faults together, since both are pages the kernel supplied.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void printRuns(const char *side, const std::vector<double> &runs, const std::vector<double> &faults)
{
    std::fprintf(stderr, "  %s:", side);
    for (double ms : runs)
        std::fprintf(stderr, " %.2f", ms);
    std::fprintf(stderr, "  (page faults per run, median: %.0f)\n", median(faults));
}

} // namespace

void setVerbose(bool on)
{
    verbose() = on;
}

// 0 leaves each benchmark its own run count.
int &runsOverride()
{
    static int runs = 0;
    return runs;
}

void setRuns(int runs)
{
    runsOverride() = runs;
}

Result<Figures> measure(int runs, const TimedRun &ours, const TimedRun &limit,
                        const TimedRun &oursWarmUp, const TimedRun &limitWarmUp)
{
    using R = Result<Figures>;
    // The warm-up uses the dedicated run when one is given, else one untimed run of the timed
    // side; only its failure is kept.
    if (auto w = (oursWarmUp ? oursWarmUp : ours)(); !w) return R::failure(w.error());
    if (auto w = (limitWarmUp ? limitWarmUp : limit)(); !w) return R::failure(w.error());
    if (runsOverride() > 0) runs = runsOverride();
    std::vector<double> a, b, faultsA, faultsB;
    for (int i = 0; i < runs; ++i) {
        // Which side goes first alternates too: a side that always follows the other would
        // always meet its leftovers (dirty pages, a checkpoint due).
        for (int side = 0; side < 2; ++side) {
            // Run 0 goes ours then limit, run 1 limit then ours, run 2 ours then limit again, and
            // so on.
            const bool oursNow = (side == 0) == (i % 2 == 0);
            // Faults are counted around the single run, so the figure excludes the other side's
            // run.
            const long faults = pageFaults();
            Result<double> ms = (oursNow ? ours : limit)();
            if (!ms) return R::failure(ms.error());
            (oursNow ? a : b).push_back(*ms);
            (oursNow ? faultsA : faultsB).push_back(double(pageFaults() - faults));
        }
    }
    if (verbose()) {
        printRuns("ours ", a, faultsA);
        printRuns("limit", b, faultsB);
    }
    return Figures{median(a), median(b)};
}

Stopwatch::Stopwatch()
    : m_start(nowNs())
{}

double Stopwatch::ms() const
{
    // Nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
    return double(nowNs() - m_start) / 1e6;
}

void StatementDeleter::operator()(sqlite3_stmt *stmt) const
{
    sqlite3_finalize(stmt);
}

RawConnection::~RawConnection()
{
    if (m_db) sqlite3_close_v2(m_db);
}

Status RawConnection::open(const QString &path, sqlite3 *like)
{
    const QByteArray file = QFile::encodeName(path);
    // SQLite usually returns a handle even when opening fails, so error() can read its message and
    // the destructor closes it.
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return Status::failure(error());
    // Waits up to 10 s for a lock held by the program's connection instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 10000);
    // The journal mode is the file's; the sync level is per connection and decides what a commit
    // costs, so the limit commits exactly as durably as the program does.
    int synchronous = 2;
    sqlite3_stmt *stmt = nullptr;
    if (like && sqlite3_prepare_v2(like, "PRAGMA synchronous", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        synchronous = sqlite3_column_int(stmt, 0);
    // Finalizing a null statement does nothing, so this is right on every path above.
    sqlite3_finalize(stmt);
    const QByteArray pragma = "PRAGMA synchronous=" + QByteArray::number(synchronous);
    if (Status st = exec(pragma); !st) return st;
    return exec("PRAGMA journal_mode=WAL");
}

Status RawConnection::exec(const QByteArray &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message);
    // sqlite3_exec's own message when it gave one, else the generic text for the result code.
    const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK ? Status() : Status::failure(text);
}

Result<Statement> RawConnection::prepare(const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    // The byte length is passed, so the SQL needs no terminating zero.
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Result<Statement>::failure(error() + QStringLiteral(": ") + QString::fromUtf8(sql));
    }
    return Statement(stmt);
}

QString RawConnection::error() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                : QCoreApplication::translate("velmora", "The database is not open.");
}

// Adds integers, floats truncated to whole numbers, each text's byte count plus its first byte,
// and each blob's length, all wrapping on overflow. For example, the row (7, "abc", NULL) gives 7
// + 3 + 97 = 107.
quint64 touchRow(sqlite3_stmt *stmt)
{
    quint64 sum = 0;
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            sum += quint64(sqlite3_column_int64(stmt, c));
            break;
        case SQLITE_FLOAT:
            sum += quint64(sqlite3_column_double(stmt, c));
            break;
        case SQLITE_TEXT: {
            const unsigned char *text = sqlite3_column_text(stmt, c);
            const int bytes = sqlite3_column_bytes(stmt, c);
            sum += quint64(bytes) + (bytes > 0 ? text[0] : 0);
            break;
        }
        case SQLITE_BLOB:
            sqlite3_column_blob(stmt, c);
            sum += quint64(sqlite3_column_bytes(stmt, c));
            break;
        default:
            break;
        }
    }
    return sum;
}

Status logOn(const QString &file)
{
    Session &s = Session::current();
    // The previous session's state is cleared before the new connection fields are set.
    s.reset();
    s.ConnectString =
        BuildConnectionString(QStringLiteral("1"), file, QString(), QString(), QString());
    s.LoggedOn = true;
    s.CurrentUserKey = 1;
    s.CurrentUserStatus = 0;
    s.rights.grantAll();
    // Opening the session's database here turns a bad file into logOn's failure instead of one in
    // the first benchmark.
    auto db = sessionDatabase();
    return db ? Status() : Status::failure(db.error());
}

} // namespace velmora::bench
