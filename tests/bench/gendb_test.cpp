/*
 * Checks the benchmark database generator against the delivered schema. A small generated file
 * must pass SQLite's integrity check, fill the dependent tables, and leave no reference field
 * pointing at a missing row. Its stored totals must match the sums in TaskInfo and MaterialOnHand.
 * Its indexes, triggers and views must equal those of a file createDatabaseFile writes, and they
 * are then exercised by an insert. Two runs with one seed must give identical bytes, an existing
 * file is never replaced, and demo mode gives a small database placed around a given day.
 */
#include "bench/databasegenerator.h"
#include "data/schema.h"
#include "tests/data/testdb.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

// Uses EXPECT rather than ASSERT, so the path comes back even when generation fails and the
// caller's own checks then report it.
QString generate(const QTemporaryDir &dir, const QString &name, const GeneratorOptions &options)
{
    const QString path = dir.filePath(name);
    const Result<GeneratorCounts> counts = generateDatabase(path, options);
    EXPECT_TRUE(counts.ok()) << counts.error().toStdString();
    return path;
}

// Returns the whole file contents, or an empty array when the file cannot be opened. The
// determinism test checks that a is non-empty, so two failed reads cannot compare equal.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every field that refers to another record, with the table it refers to (0 means "none").
struct Reference
{
    // A row breaks the reference when table.field is non-zero and equals no value of target.key.
    const char *table;
    const char *field;
    const char *target;
    const char *key;
};

// Fixed pairs come first. Then each kind's Categories and cType fields point at GroupID of its
// Group and Type tables, and each listed table's UserRecord points at users.PKey.
std::vector<Reference> references()
{
    std::vector<Reference> r = {
        {"Project", "Parent", "Project", "PKey"},
        {"Project", "Client", "Company", "PKey"},
        {"Project", "Manager", "Person", "PKey"},
        {"Project", "Status", "Statusn", "pKey"},
        {"Project", "Priority", "Priority", "pKey"},
        {"Task", "Project", "Project", "PKey"},
        {"Task", "Manager", "Person", "PKey"},
        {"Task", "Status", "Statusn", "pKey"},
        {"Task", "Priority", "Priority", "pKey"},
        {"Predecessor", "TaskKey", "Task", "PKey"},
        {"Predecessor", "PredTask", "Task", "PKey"},
        {"Predecessor", "PredType", "PredType", "pKey"},
        {"PersonJob", "TaskKey", "Task", "PKey"},
        {"PersonJob", "PersonKey", "Person", "PKey"},
        {"MaterialAction", "MaterialKey", "Material", "PKey"},
        {"MaterialAction", "TaskKey", "Task", "PKey"},
        {"MaterialAction", "Company", "Company", "PKey"},
        {"MaterialAction", "DocumentKey", "Document", "PKey"},
        {"MonAccountAction", "AccountKey", "MonAccount", "PKey"},
        {"MonAccountAction", "TaskKey", "Task", "PKey"},
        {"MonAccountAction", "Person", "Person", "PKey"},
        {"MonAccountAction", "Company", "Company", "PKey"},
        {"MonAccountAction", "DocumentKey", "Document", "PKey"},
        {"Person", "CompanyKey", "Company", "PKey"},
        {"Company", "Parent", "Company", "PKey"},
        {"Company", "ContactKey", "Person", "PKey"},
        {"Company", "AltContactKey", "Person", "PKey"},
        {"Material", "Vendor", "Company", "PKey"},
        {"MonAccount", "CompanyKey", "Company", "PKey"},
        {"MonAccount", "PersonKey", "Person", "PKey"},
        {"Document", "PersonFrom", "Person", "PKey"},
        {"Document", "PersonTo", "Person", "PKey"},
        {"Document", "CompanyFrom", "Company", "PKey"},
        {"Document", "CompanyTo", "Company", "PKey"},
        {"Document", "ParentD", "Document", "PKey"},
        {"Document", "ProjectKey", "Project", "PKey"},
        {"Document", "TaskKey", "Task", "PKey"},
        {"Document", "Status", "Statusn", "pKey"},
        {"Document", "Replied", "StatusRepl", "pKey"},
        {"DocumentFiles", "DocumentKey", "Document", "PKey"},
        {"DocumentAssign", "DocumentKey", "Document", "PKey"},
        {"DocumentAssign", "PersonKey", "Person", "PKey"},
        {"Marketing", "DocumentKey", "Document", "PKey"},
        {"Marketing", "PersonKey", "Person", "PKey"},
        {"Calendar", "Initiator", "Person", "PKey"},
        {"CalParticipant", "CalendarKey", "Calendar", "PKey"},
        {"CalParticipant", "PersonKey", "Person", "PKey"},
        {"users", "PersonKey", "Person", "PKey"},
    };
    // Column 0 is the table holding the field and column 1 the prefix of its lookup tables, so
    // users gives UsersGroup and UsersType.
    static const char *const kinds[][2] = {{"Project", "Project"},   {"Task", "Task"},
                                           {"Person", "Person"},     {"Company", "Company"},
                                           {"Material", "Material"}, {"MonAccount", "MonAccount"},
                                           {"Document", "Document"}, {"users", "Users"}};
    // Reference holds raw pointers, so the generated table names must live on in this static
    // vector after the function returns. Each call clears it, so only the latest call's result may
    // be used.
    static std::vector<std::string> names;
    names.clear();
    // Eight kinds with two names each make 16 pushes. Reserving them all keeps the vector from
    // reallocating, which would move the strings and invalidate the c_str() pointers already
    // stored.
    names.reserve(16);
    for (const auto &kind : kinds) {
        names.push_back(std::string(kind[1]) + "Group");
        r.push_back({kind[0], "Categories", names.back().c_str(), "GroupID"});
        names.push_back(std::string(kind[1]) + "Type");
        r.push_back({kind[0], "cType", names.back().c_str(), "GroupID"});
    }
    for (const char *table : {"Project", "Task", "Predecessor", "PersonJob", "MaterialAction",
                              "MonAccountAction", "Person", "Company", "Material", "MonAccount",
                              "Document", "Marketing", "Calendar", "CalParticipant", "users"})
        r.push_back({table, "UserRecord", "users", "PKey"});
    return r;
}

} // namespace

TEST(DatabaseGenerator, WritesAConsistentDatabaseFromTheDeliveredSchema)
{
    QTemporaryDir dir;
    GeneratorOptions options;
    // Scale 0 is the smallest size; the count below shows it gives 100 tasks.
    options.scale = 0;
    options.seed = 7;
    const QString path = generate(dir, QStringLiteral("small.ddb"), options);
    TestDb db(path);
    ASSERT_TRUE(db.isOpen());

    EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const int tasks = db.value(QStringLiteral("SELECT count(*) FROM Task")).toInt();
    EXPECT_EQ(tasks, 100);
    // Each dependent table must hold rows, or the reference checks below would pass on nothing.
    for (const char *table :
         {"Project", "PersonJob", "MaterialAction", "MonAccountAction", "Document", "DocumentFiles",
          "DocumentAssign", "Calendar", "CalParticipant", "Predecessor", "users"})
        EXPECT_GT(db.value(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt(),
                  0)
            << table;

    for (const Reference &r : references()) {
        SCOPED_TRACE(std::string(r.table) + "." + r.field);
        // Counts rows whose field is set but matches no key in its target. With Task.Project, a
        // task with Project 5 and no Project of PKey 5 makes the count 1. A zero field is left
        // out, as it means none.
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 <> 0 AND %2 NOT IN "
                                          "(SELECT %4 FROM %3)")
                               .arg(QLatin1String(r.table), QLatin1String(r.field),
                                    QLatin1String(r.target), QLatin1String(r.key)))
                      .toInt(),
                  0);
    }

    // The stored totals equal the sums, as the program's triggers keep them.
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT count(*) FROM Task t JOIN TaskInfo i ON i.PKey = t.PKey "
                                "WHERE abs(t.EstimateCost - i.EstimateExpenses) > 1e-6 "
                                "OR abs(t.ActualCost - i.ActualExpenses) > 1e-6"))
            .toInt(),
        0);
    // Without a task that has actual cost, the comparison above would also hold with every total
    // at zero.
    EXPECT_GT(db.value(QStringLiteral("SELECT count(*) FROM Task WHERE ActualCost > 0")).toInt(),
              0);
    // A material with no actions gets no MaterialOnHand row from the left join, so coalesce makes
    // its expected stock 0.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Material m LEFT JOIN MaterialOnHand h "
                                      "ON h.MaterialKey = m.PKey "
                                      "WHERE abs(m.OnHand - coalesce(h.SumQuantity, 0)) > 1e-6"))
                  .toInt(),
              0);
    // Signs: receipts positive, use in tasks negative.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM MaterialAction WHERE "
                                      "(TaskKey = 0) <> (EstQuantity + Quantity > 0)"))
                  .toInt(),
              0);

    // A project tree several levels deep, links of all four types, no link within one task.
    EXPECT_GE(db.value(QStringLiteral("SELECT max(length(PrFullname) - length(replace(PrFullname, "
                                      "':', ''))) FROM Project"))
                  .toInt(),
              2);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(DISTINCT PredType) FROM Predecessor")).toInt(),
              4);
    // Every predecessor must have a smaller key than its task. This rules out a task linked to
    // itself and, since keys rise along every link, any cycle.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Predecessor WHERE PredTask >= TaskKey"))
                  .toInt(),
              0);

    // Indexes and triggers are those of a database written by the program, and still work.
    QTemporaryDir freshDir;
    const QString freshPath = freshDir.filePath(QStringLiteral("fresh.ddb"));
    ASSERT_TRUE(createDatabaseFile(freshPath).ok());
    TestDb fresh(freshPath);
    const QString objects =
        QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                       "WHERE type IN ('index', 'trigger', 'view') ORDER BY name");
    // Rows are ordered by name so that equal sets of objects give equal lists, and type, name and
    // full SQL text must all match.
    EXPECT_TRUE(db.rows(objects) == fresh.rows(objects));
    const double before =
        db.value(QStringLiteral("SELECT EstimateCost FROM Task WHERE PKey = 1")).toDouble();
    ASSERT_EQ(
        db.exec(QStringLiteral("INSERT INTO PersonJob (TaskKey, PersonKey, EstJobHours, EstRate) "
                               "VALUES (1, 2, 2, 50)")),
        QString());
    // The job adds 2 hours at rate 50, so the trigger must raise task 1's estimate by exactly 2 ×
    // 50 = 100.
    EXPECT_DOUBLE_EQ(
        db.value(QStringLiteral("SELECT EstimateCost FROM Task WHERE PKey = 1")).toDouble(),
        before + 100);
}

TEST(DatabaseGenerator, IsDeterministicForASeedAndNeverOverwrites)
{
    QTemporaryDir dir;
    GeneratorOptions options;
    options.scale = 0;
    options.seed = 11;
    const QString a = generate(dir, QStringLiteral("a.ddb"), options);
    const QString b = generate(dir, QStringLiteral("b.ddb"), options);
    options.seed = 12;
    const QString c = generate(dir, QStringLiteral("c.ddb"), options);
    EXPECT_FALSE(bytes(a).isEmpty());
    EXPECT_EQ(bytes(a), bytes(b));
    EXPECT_NE(bytes(a), bytes(c));

    // a already exists, so generating onto it must fail and leave its bytes as they were, with no
    // .part file left beside it.
    const Result<GeneratorCounts> again = generateDatabase(a, options);
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(bytes(a), bytes(b));
    EXPECT_FALSE(QFile::exists(a + QStringLiteral(".part")));
}

TEST(DatabaseGenerator, TheDemoIsSmallAndAroundToday)
{
    QTemporaryDir dir;
    GeneratorOptions options;
    options.demo = true;
    // today is a day number counted from the fixed epoch in the code, and the queries below
    // compare StartDate with it directly. CAST drops any fraction, so an event at any hour of that
    // day counts.
    options.today = QDate(1899, 12, 30).daysTo(QDate(2026, 5, 4));
    TestDb db(generate(dir, QStringLiteral("demo.ddb"), options));
    EXPECT_LT(db.value(QStringLiteral("SELECT count(*) FROM Task")).toInt(), 100);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM users")).toInt(), 1);
    // The administrator's calendar shows events today.
    EXPECT_GE(db.value(QStringLiteral("SELECT count(*) FROM calendarlist WHERE UserRecord = 1 AND "
                                      "CAST(StartDate AS INTEGER) = %1")
                           .arg(options.today))
                  .toInt(),
              1);
    // abs() makes the window two-sided: every task starts within 800 days before or after today.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Task WHERE abs(StartDate - %1) > 800")
                           .arg(options.today))
                  .toInt(),
              0);
}
