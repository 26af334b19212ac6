// The tree order of a classification table, as every category combo and tree shows it.

#include "bench/benchmarks.h"

#include "bench/seededrandom.h"
#include "core/dataaccess.h"
#include "core/hierarchy.h"
#include "core/recordset.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace velmora::bench {
namespace {

// Looks the text up under the "velmora" context through QCoreApplication, so the failure messages
// below come out in the application's language.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// Total rows written to TaskGroup; both indentHierarchy's count check and its mismatch message use
// this value.
constexpr int kCategories = 10000;
// Keys 1 to kRoots get parent 0, which the tree query counts as a root through its "Parent <= 0"
// test.
constexpr int kRoots = 50;

// Fills TaskGroup with kCategories entries, each parent created before its children as the
// program creates them; names repeat often enough that ties in the name order occur.
Status writeCategories(RawConnection &conn)
{
    static const char *const words[] = {
        "Design",  "Build",    "Survey",    "Permits", "Electrical", "Plumbing", "Roofing",
        "Framing", "Painting", "Flooring",  "Glazing", "Landscape",  "Drainage", "Heating",
        "Cooling", "Masonry",  "Carpentry", "Review",  "Handover",   "Snagging", "Testing"};
    // The count comes from the array itself, so words can be added without touching the draws
    // below; it is 21 now.
    constexpr int kWords = int(sizeof words / sizeof *words);
    {
        // A table that already holds exactly kCategories rows is kept as it is, and nothing is
        // rewritten. The block ends the count statement's lifetime before the write transaction
        // starts.
        auto count = conn.prepare("SELECT count(*) FROM TaskGroup");
        if (!count) return Status::failure(count.error());
        if (sqlite3_step(count.value().get()) == SQLITE_ROW &&
            sqlite3_column_int(count.value().get(), 0) == kCategories)
            return {};
    }

    // Taking the write lock at BEGIN puts the DELETE and every INSERT in one transaction, so the
    // rollbacks below restore the previous rows.
    if (Status st = conn.exec("BEGIN IMMEDIATE; DELETE FROM TaskGroup;"); !st) return st;
    auto insert = conn.prepare("INSERT INTO TaskGroup (GroupID, GroupName, Parent, code) "
                               "VALUES (?1, ?2, ?3, 1)");
    if (!insert) {
        (void)conn.exec("ROLLBACK");
        return Status::failure(insert.error());
    }
    sqlite3_stmt *s = insert.value().get();
    // A fixed seed makes every run build the same tree and the same names.
    SeededRandom rng(10);
    for (int key = 1; key <= kCategories; ++key) {
        // For key 51 the draw is rng.below(50), shifted up by one, so the parent is always an
        // earlier key and never the row itself.
        const qint64 parent = key <= kRoots ? 0 : 1 + qint64(rng.below(key - 1));
        // Two drawn words and a number joined by spaces, for example "Roofing Design 42".
        const QByteArray name = QByteArray(words[rng.below(kWords)]) + ' ' +
                                QByteArray(words[rng.below(kWords)]) + ' ' +
                                QByteArray::number(qint64(rng.below(100)));
        sqlite3_bind_int64(s, 1, key);
        // SQLITE_TRANSIENT makes SQLite take its own copy, because name is rebuilt on the next
        // pass.
        sqlite3_bind_text(s, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 3, parent);
        const int rc = sqlite3_step(s);
        // The statement is reset before rc is checked, so it is ready for the next row whatever
        // the result.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            // The message is read before ROLLBACK runs, because the rollback could replace the
            // connection's last error.
            const QString error = conn.error();
            (void)conn.exec("ROLLBACK");
            return Status::failure(error);
        }
    }
    // The status of the COMMIT is the function's result.
    return conn.exec("COMMIT");
}

// The same order in SQL: each entry's position by name (ties in reading order), the paths of
// positions built down the tree, the names indented by depth.
constexpr const char *kTreeOrder =
    "WITH RECURSIVE named(GroupID, GroupName, Parent, Own) AS ("
    "SELECT GroupID, GroupName, Parent, printf('%06d', row_number() OVER "
    "(ORDER BY GroupName COLLATE NOCASE, GroupID)) FROM TaskGroup), "
    "tree(GroupID, GroupName, Ord) AS ("
    "SELECT GroupID, GroupName, Own FROM named "
    "WHERE Parent <= 0 OR Parent NOT IN (SELECT GroupID FROM TaskGroup) "
    "UNION ALL SELECT n.GroupID, printf('%*s-', (length(tree.Ord) + 7) / 6, '') || n.GroupName, "
    "tree.Ord || '.' || n.Own FROM named n JOIN tree ON n.Parent = tree.GroupID) "
    "SELECT GroupID, GroupName, Ord FROM tree ORDER BY Ord";

// Builds the table, reads it once, then times IndentHierarchy on a copy against SQLite's recursive
// query. It fails unless both give the same keys and the same indented names in the same order.
Result<Figures> indentHierarchy(const QString &file)
{
    using R = Result<Figures>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    // Shared ownership keeps the connection open in every copy of the limit lambda made by
    // measure.
    auto conn = std::make_shared<RawConnection>();
    if (Status st = conn->open(file, db.value()->handle()); !st) return R::failure(st.error());
    if (Status st = writeCategories(*conn); !st) return R::failure(st.error());

    // Read once and untimed; each timed run copies it, so every run starts from the unordered
    // rows.
    auto read = std::make_shared<Recordset>();
    if (Status st = OpenRecordset(*read, QStringLiteral("select * from TaskGroup")); !st)
        return R::failure(st.error());
    if (read->recordCount() != kCategories)
        return R::failure(tr("TaskGroup holds %1 entries.").arg(read->recordCount()));

    // The lambdas capture by value, so their output goes through these shared pointers and
    // survives until the comparison after measure.
    auto oursOrder = std::make_shared<std::vector<qint64>>();
    auto limitOrder = std::make_shared<std::vector<qint64>>();
    auto oursNames = std::make_shared<QStringList>();
    auto limitNames = std::make_shared<QStringList>();
    TimedRun ours = [=]() -> Result<double> {
        Recordset rs = *read; // as read from the database, before ordering
        Stopwatch watch;
        const bool done =
            IndentHierarchy(rs, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                            QStringLiteral("Parent"), QStringLiteral("Ierarch"));
        // The clock stops before the rows are copied out, so only the ordering itself is timed.
        const double ms = watch.ms();
        if (!done) return Result<double>::failure(tr("IndentHierarchy found no such fields."));
        oursOrder->clear();
        oursNames->clear();
        // The first two columns are compared with the query's GroupID and GroupName.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            oursOrder->push_back(rs.value(0).toLongLong());
            oursNames->append(rs.value(1).toString());
        }
        return ms;
    };
    TimedRun limit = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        // Preparing the statement is inside the timed part, so SQLite's parse and plan are
        // counted.
        auto stmt = conn->prepare(kTreeOrder);
        if (!stmt) return D::failure(stmt.error());
        sqlite3_stmt *s = stmt.value().get();
        std::vector<qint64> order;
        order.reserve(kCategories);
        std::vector<QByteArray> names;
        names.reserve(kCategories);
        while (sqlite3_step(s) == SQLITE_ROW) {
            order.push_back(sqlite3_column_int64(s, 0));
            // The text is taken before its byte count, and it is copied, because the pointer is
            // only valid until the next step.
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)),
                               sqlite3_column_bytes(s, 1));
        }
        // Converting to QString happens after the clock stops, to match the untimed copy on the
        // other side.
        const double ms = watch.ms();
        *limitOrder = std::move(order);
        limitNames->clear();
        for (const QByteArray &n : names)
            limitNames->append(QString::fromUtf8(n));
        return ms;
    };
    auto figures = measure(9, ours, limit);
    // Names must match exactly, indentation included: in the query a child of a root gets (6 + 7)
    // / 6 = 2 spaces and a dash, a grandchild (13 + 7) / 6 = 3. The check is skipped when measure
    // failed.
    if (figures && (*oursOrder != *limitOrder || *oursNames != *limitNames))
        return R::failure(tr("IndentHierarchy and SQLite put the %1 entries in different orders.")
                              .arg(kCategories));
    return figures;
}

} // namespace

std::vector<Benchmark> hierarchyBenchmarks()
{
    // Registers this benchmark under the name "indent-hierarchy".
    return {{QStringLiteral("indent-hierarchy"), 3, true, indentHierarchy}};
}

} // namespace velmora::bench
