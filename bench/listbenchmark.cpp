// The task list's first screen: what the list window shows when it opens on a million tasks.

#include "bench/benchmarks.h"

#include "browse/categorytree.h"
#include "browse/columncatalog.h"
#include "browse/listkind.h"
#include "browse/listmodel.h"
#include "core/dataaccess.h"
#include "core/sqldialect.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <memory>

namespace velmora::bench {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// The rows a list window of ordinary height shows at once.
constexpr int kScreenRows = 40;

// Builds the list query the way the task list window does, then times a ListModel producing its
// first screen against SQLite stepping the same query for the same number of rows. It fails unless
// both sides show the same, non-zero row count.
Result<Figures> listFirstScreen(const QString &file)
{
    using R = Result<Figures>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    Database *database = db.value();
    auto conn = std::make_shared<RawConnection>();
    if (Status st = conn->open(file, database->handle()); !st) return R::failure(st.error());

    // The window opens on the root of the categories tree, with the default columns.
    const ListKind *kind = findListKind(QStringLiteral("Task"));
    // An unknown list kind ends the benchmark before anything is timed.
    if (!kind) return R::failure(tr("The task list is unknown."));
    const BaseQuery base = QueryString(kind->regim);
    ListQuery query;
    query.base = base.sql;
    query.condition = nodeCondition(*kind, kModeCategories, rootKey(), QString());
    query.view = kind->view;
    query.table = kind->table;
    // Translated once, outside the timed runs, into the text SQLite prepares; it is derived from
    // the same ListQuery the model receives.
    const QByteArray limitSql = translateJetSql(query.sql()).toUtf8();

    auto shown = std::make_shared<int>(0);
    TimedRun ours = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        ListModel model;
        // Tells the model how many rows its first screen needs.
        model.setFirstScreenRows(kScreenRows);
        if (Status st = model.setQuery(database, query); !st) return D::failure(st.error());
        // Capped at kScreenRows even when the model reports more rows.
        const int rows = std::min(kScreenRows, model.rowCount());
        qsizetype chars = 0;
        // Asking for every cell's text makes the model produce display values. The character sum
        // makes a screen of empty strings count as zero rows.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                chars += model.data(model.index(r, c)).toString().size();
        const double ms = watch.ms();
        // The model's error is checked after the clock stops, so reporting is not timed.
        if (!model.lastError().isEmpty()) return D::failure(model.lastError());
        *shown = chars > 0 ? rows : 0;
        return ms;
    };
    auto stepped = std::make_shared<int>(0);
    TimedRun limit = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        auto stmt = conn->prepare(limitSql);
        if (!stmt) return D::failure(stmt.error());
        quint64 sum = 0;
        int rows = 0;
        // Stops after kScreenRows rows; touchRow's sum has the same role as chars on the other
        // side.
        while (rows < kScreenRows && sqlite3_step(stmt.value().get()) == SQLITE_ROW) {
            sum += touchRow(stmt.value().get());
            ++rows;
        }
        const double ms = watch.ms();
        *stepped = sum > 0 ? rows : 0;
        return ms;
    };
    auto figures = measure(15, ours, limit);
    // Two empty results, 0 and 0, also fail, so an empty task list cannot pass.
    if (figures && (*shown != *stepped || *shown == 0))
        return R::failure(
            tr("The list showed %1 rows, SQLite stepped %2.").arg(*shown).arg(*stepped));
    return figures;
}

} // namespace

std::vector<Benchmark> listBenchmarks()
{
    return {{QStringLiteral("list-first-screen"), 4, false, listFirstScreen}};
}

} // namespace velmora::bench
