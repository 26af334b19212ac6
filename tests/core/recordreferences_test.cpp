// The list of columns that name other records holds against the schema: a table or column added
// later must be placed in it, or be named as not a reference, before deletes and give-ups run.
#include "core/recordreferences.h"
#include "data/schema.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velmora;

namespace {

// Every table and column name below is compared in lower case.
QString lower(const QString &s)
{
    return s.toLower();
}

} // namespace

// Builds the schema in an in-memory SQLite database and lists every INTEGER column. Any column
// that looks like a key of another record must be either in the reference list or in the list of
// columns that are none; otherwise the test fails.
TEST(RecordReferences, EveryKeyLikeColumnOfTheSchemaIsPlaced)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_TRUE(createDatabase(db).ok());

    QSet<QString> tables;     // lower case
    QVector<QPair<QString, QString>> integerColumns;
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "select m.name, p.name, p.type from sqlite_master m, "
                                 "pragma_table_info(m.name) p where m.type = 'table' and "
                                 "m.name not like 'sqlite%'",
                                 -1, &s, nullptr),
              SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
        tables.insert(lower(table));
        if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            integerColumns.append({table, column});
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // Keeps an empty or failed scan from passing the test with nothing to check.
    ASSERT_GT(integerColumns.size(), 50);

    // Columns the views join to another table's key.
    QSet<QString> joined;
    // Matches a.b = c.d in the view script; when one side is pkey, the column on the other side is
    // recorded as joined to a key.
    const QRegularExpression join(QStringLiteral(R"((\w+)\.(\w+)\s*=\s*(\w+)\.(\w+))"));
    for (auto it = join.globalMatch(schemaScript(QStringLiteral("views"))); it.hasNext();) {
        const auto m = it.next();
        if (lower(m.captured(2)) == QLatin1String("pkey")) joined.insert(lower(m.captured(4)));
        if (lower(m.captured(4)) == QLatin1String("pkey")) joined.insert(lower(m.captured(2)));
    }
    // At least one known join must be found, so a view script written in a form the pattern misses
    // fails here.
    ASSERT_TRUE(joined.contains(QStringLiteral("vendor")) || joined.contains(QStringLiteral("manager")));

    QSet<QString> placed;
    // Every listed reference must name existing tables on both sides.
    for (const RecordReference &r : recordReferences()) {
        EXPECT_TRUE(tables.contains(lower(r.table))) << r.table.toStdString();
        EXPECT_TRUE(tables.contains(lower(r.refersTo))) << r.refersTo.toStdString();
        placed.insert(lower(r.table + u'.' + r.column));
    }
    QSet<QString> notReferences;
    for (const NotAReference &n : columnsThatAreNotReferences())
        notReferences.insert(lower(n.table + u'.' + n.column));

    for (const auto &[table, column] : integerColumns) {
        const QString c = lower(column);
        QString stem = c;
        // The stem drops one ending, key, from, to or d, only when at least three letters remain:
        // projectkey gives project, and taskto gives task.
        for (const char *end : {"key", "from", "to", "d"})
            if (stem.endsWith(QLatin1String(end)) && stem.size() > int(strlen(end)) + 2) {
                stem.chop(int(strlen(end)));
                break;
            }
        // A column is key-like when it ends in key, is joined to a key in a view, carries the name
        // of a table or has a stem that does, or is parent or parentd.
        const bool keyLike = c.endsWith(QLatin1String("key")) || joined.contains(c) ||
                             tables.contains(c) || tables.contains(stem) ||
                             c == QLatin1String("parent") || c == QLatin1String("parentd");
        if (!keyLike) continue;
        const QString name = lower(table + u'.' + column);
        // An entry written as .column, with no table, covers that column in every table.
        const bool known = placed.contains(name) || notReferences.contains(name) ||
                           notReferences.contains(QStringLiteral(".") + c);
        EXPECT_TRUE(known) << name.toStdString()
                           << " names another record: add it to the references or to the columns "
                              "that are none";
    }
}

// Each kind that can be deleted must have references pointing to it, and a reference carries a
// message exactly when it is not owned.
TEST(RecordReferences, EveryKindThatIsDeletedHasItsChecks)
{
    for (const char *table : {"Project", "Task", "Person", "Company", "Material", "MonAccount",
                              "Document"}) {
        SCOPED_TRACE(table);
        const auto refs = referencesTo(QString::fromLatin1(table));
        EXPECT_FALSE(refs.isEmpty());
        for (const RecordReference &r : refs)
            EXPECT_EQ(r.owned, r.message.isEmpty()) << r.table.toStdString();
    }
    // The table is named in lower case here, and its references must still include
    // MaterialAction.Company.
    bool companyInMaterialAction = false;
    for (const RecordReference &r : referencesTo(QStringLiteral("company")))
        companyInMaterialAction |= r.table == QLatin1String("MaterialAction") &&
                                   r.column == QLatin1String("Company");
    EXPECT_TRUE(companyInMaterialAction);
}
