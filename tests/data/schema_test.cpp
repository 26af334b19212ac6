#include "core/schemaversion.h"
#include "data/schema.h"
#include "tests/data/testdb.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

// Splits a space-separated literal into words, dropping empty pieces. A trailing space, as in
// kCommon, adds no empty word, and empty text gives an empty list, which is how a ViewCase asks
// for no positional or named checks.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// Writes the schema into a new file in the temporary directory and returns its path. A failed
// creation is only an EXPECT, so the test goes on and fails later on open or on its queries.
// createDatabaseFile refuses a file that already exists, so a second database in the same
// directory needs a different name, as the overwrite test does with "full.ddb".
QString newDatabase(const QTemporaryDir &dir, const QString &name = QStringLiteral("t.ddb"))
{
    const QString path = dir.filePath(name);
    const Status st = createDatabaseFile(path);
    EXPECT_TRUE(st.ok()) << st.error().toStdString();
    return path;
}

// Lists the objects of one sqlite_master type, "table" or "view", leaving out SQLite's internal
// objects, whose names start with sqlite. Both schema tests use this for a full set comparison.
QStringList names(TestDb &db, const char *type)
{
    QStringList result;
    for (const auto &row :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' "
                                "AND name NOT LIKE 'sqlite%%'")
                     .arg(QLatin1String(type))))
        result << row.front().toString();
    return result;
}

// The trailing space matters because the table-specific list is appended directly. Without it
// "TimeRecord" and "ProjectName" would merge into a single word "TimeRecordProjectName".
const char *const kCommon = "PKey Categories cType UserRecord TimeRecord ";
// The field list shared by all 24 classification tables that expectedTables generates (8 stems
// times 3 kinds).
const char *const kClassification = "GroupID GroupName Parent code Ierarch TimeRecord UserRecord";

// One expected table. fields is a space-separated list that the test splits and sorts, so its
// order is free, but a name listed twice would be expected twice.
struct TableCase
{
    const char *table;
    QString fields;
};

// Returns every table the schema must hold. The tests sort both sides, so the order of entries has
// no meaning.
std::vector<TableCase> expectedTables()
{
    const QString common = QString::fromLatin1(kCommon);
    std::vector<TableCase> t = {
        {"Project", common + "ProjectName PrFullname Parent StartDate DeliveryDate EstimateCost "
                             "Percent Client Manager Status Priority Department Comments"},
        {"Task", common +
                     "TskName Project StartDate DeliveryDate Duration UnitDuration LabourHours "
                     "restDay PercentComplete EstimateCost ActualCost Manager Status Priority "
                     "Department Notes"},
        {"Predecessor", "PKey TaskKey PredTask PredType Lag UserRecord TimeRecord"},
        {"PersonJob", "PKey TaskKey PersonKey DateFrom DateTo EstJobHours EstRate JobHours ActRate "
                      "Company UserRecord TimeRecord"},
        {"MaterialAction", "PKey MaterialKey TaskKey Company DocumentKey DateAct EstQuantity "
                           "EstPrice Quantity Price UserRecord TimeRecord"},
        {"MonAccountAction", "PKey AccountKey TaskKey Person Company DocumentKey DateAct EstAmount "
                             "Amount EstCurrRate CurrRate UserRecord TimeRecord"},
        {"Person", common +
                       "Title FirstName MiddleName LastName Suffix Fullname JobTitle Department "
                       "CompanyKey Company Street Street2 Street3 City State PostalCode Country "
                       "Phone Phone2 MobilePhone Fax EmailAddress Webpage Birthday HourlyRate "
                       "Parent Notes"},
        {"Company", common +
                        "CompanyName Fullname Parent Contact AltContact ContactKey AltContactKey "
                        "Phone1 Phone2 Fax Email Webpage BillingAddress1 BillingAddress2 "
                        "BillingAddress3 BillingAddress4 BillingCity BillingState "
                        "BillingPostalCode BillingCountry ShippAddress1 ShippAddress2 "
                        "ShippAddress3 ShippAddress4 ShippCity ShippState ShippPostalCode "
                        "ShippCountry AccountNumber Bank CreditLimit PaymentTerm ResaleNumber "
                        "InActive Comments"},
        {"Material", common + "MaterialName MaterialID MaterialLabel BarCode MUnit Cost SalesPrice "
                              "Vendor OnHand Notes"},
        {"MonAccount", common + "AccountName CurrencyName AccountNumber Swift BankName BankAddress "
                                "BankAddress2 BankAddress3 BankAddress4 BankCity BankState "
                                "BankCountry BankPostalCode BankPhone BankEmail BankWeb CompanyKey "
                                "PersonKey Notes"},
        {"Document", common +
                         "DocumentName subject DateCreate DateRec DateRepl PersonFrom PersonTo "
                         "CompanyFrom CompanyTo EmailFrom EmailTo EmailReplyTo MessageID "
                         "Attachments ParentD ProjectKey TaskKey Status Replied Priority "
                         "TypeMatOp TypeMonOp Notes"},
        {"DocumentFiles", "PKey DocumentKey FileLocation Notes"},
        {"DocumentAssign", "PKey DocumentKey PersonKey DateAssign DateEnd Resolution Notes Status"},
        {"Marketing", "PKey PersonKey DocumentKey DateSent SendType Notes UserRecord TimeRecord"},
        {"Calendar",
         "PKey ESubject ELocation StartDate FinishDate Initiator Status Priority Remind "
         "RemPeriod RemUnit RemDate Notes UserRecord TimeRecord"},
        {"CalParticipant", "PKey CalendarKey PersonKey Notes Remind RemDate UserRecord TimeRecord"},
        {"users", common + "UserName UPassword PersonKey Status ProjectShow ProjectEdit ProjectNew "
                           "TaskShow TaskShowOnly TaskEdit TaskNew CompanyShow CompanyEdit "
                           "CompanyNew PersonShow PersonEdit PersonNew MaterialShow MaterialEdit "
                           "MaterialNew AccountShow AccountEdit AccountNew DocumentShow "
                           "DocumentShowOnly DocumentEdit DocumentNew Disabled"},
        {"VelmoraSession", "SessionKey TokenHash UserKey Address Since LastRequest"},
        {"Statusn", "pKey StatusDesc"},
        {"StatusRepl", "pKey ReplDesc"},
        {"Priority", "pKey PriorityDesc"},
        {"PredType", "pKey PreTypeDescr"},
        {"Department", "PKey DepartmentDesc Parent Ierarch"},
        {"VelmoraViewColumns", "ViewName ColumnName TypeName"},
    };
    // Each stem is joined with Group, ABC and Type. For example, "Project" yields ProjectGroup,
    // ProjectABC and ProjectType. The capitalised "Users" yields UsersGroup and so on, not the
    // lower-case users table.
    static const char *const stems[] = {"Project",  "Task",       "Person",   "Company",
                                        "Material", "MonAccount", "Document", "Users"};
    // TableCase keeps a raw const char* taken from constData, so the byte arrays must outlive the
    // returned vector and are kept in a function-static vector. clear() rebuilds the vector on
    // each call, so pointers in an earlier result stay valid only until the next call.
    static std::vector<QByteArray> classNames;
    classNames.clear();
    for (const char *stem : stems)
        for (const char *kind : {"Group", "ABC", "Type"})
            classNames.push_back(QByteArray(stem) + kind);
    for (const QByteArray &name : classNames)
        t.push_back({name.constData(), QString::fromLatin1(kClassification)});
    return t;
}

// positional: the columns from 0 in order ("*" = any name); count: exact number of columns or
// -1; named: columns that must be present anywhere (read by name, or used by clauses).
struct ViewCase
{
    const char *view;
    const char *positional;
    int count;
    const char *named;
};

// One entry per view. For example, TaskInfo must have exactly 14 columns. Its column 0 must be
// PKey and column 11 must be Project, while columns 1, 2, 12 and 13 may have any name. Names are
// compared with case, so "PrFullName" here differs from the table field "PrFullname".
const ViewCase kViews[] = {
    {"ProjectList", "", -1,
     "PKey ProjectName PrFullName Department StartDate DeliveryDate EstimateCost CompanyName "
     "ManagerName PriorityDesc StatusDesc Percent PrType PrCategory Client Parent Manager Status "
     "Priority Categories cType"},
    {"TaskList", "", -1,
     "PKey TskName StartDate DeliveryDate Duration Department EstimateCost ActualCost ProjectName "
     "StatusDesc PriorityDesc LastName TaskCategory PercentComplete TaskType Project Status "
     "StatusR "
     "Manager Priority Categories cType"},
    {"PersonList", "", -1,
     "PKey Title FirstName MiddleName LastName Suffix CompanyName Department JobTitle Street "
     "Street2 Street3 City State PostalCode Country Phone Phone2 MobilePhone Fax Birthday "
     "EmailAddress WebPage Category PersonType HourlyRate Company CompanyKey Parent Categories "
     "cType"},
    {"CompanyList", "", -1,
     "PKey CompanyName FullName BillingAddress1 BillingAddress2 BillingAddress3 BillingAddress4 "
     "BillingCity BillingState BillingCountry BillingPostalCode Phone1 Phone2 Fax Email WebPage "
     "AccountNumber Bank CreditLimit CurrBalance Contact AltContact CompanyType ResaleNumber "
     "Category Parent Categories cType"},
    {"MaterialList", "", -1,
     "PKey MaterialName MUnit Cost SumQuantity SalesPrice Category BarCode MaterialLabel "
     "MaterialType CompanyName MaterialID OnHand Vendor Categories cType"},
    {"MonAccountList", "", -1,
     "PKey AccountName CurrencyName BankName BankAddress BankCity Category BankCountry "
     "BankPostalCode AccountType CompanyName Swift OnHand PersonName Categories cType"},
    {"DocumentList", "", -1,
     "PKey DocumentName Subject DateCreate DateRec DateRepl Category PersonFromN CompanyFromN "
     "PersonToN CompanyToN DocumentType StatusDesc StatusR PriorityDesc ReplDesc Replied "
     "ProjectName TskName ParentD PersonFrom PersonTo CompanyFrom CompanyTo ProjectKey TaskKey "
     "Status Priority Categories cType"},
    {"UserList", "", -1, "PKey UserName PersonName Category UserType Categories cType"},
    {"TaskInfo",
     "PKey * * StartDate DeliveryDate EstimateJob ActualJob EstimateMat ActualMat EstimateExpenses "
     "ActualExpenses Project * *",
     14, ""},
    {"ProjectInfo",
     "PKey * * StartDate DeliveryDate EstimateJob ActualJob EstimateMat ActualMat EstimateExpenses "
     "ActualExpenses * *",
     13, "Parent"},
    {"JobSumTask", "", -1,
     "TaskKey TaskName PersonKey PersonName Estimate Actual AvEstRate AvActRate"},
    {"MatActionSumTask", "TaskKey TaskName * Estimate Actual AvEstPrice AvActPrice *", 8,
     "MaterialKey MaterialName"},
    {"JobProject", "", -1, "Project PersonKey PersonName Estimate Actual AvEstRate AvActRate"},
    {"PlanMaterial", "", -1,
     "Project MaterialKey MaterialName Estimate Actual AvEstPrice AvActPrice"},
    {"MoneyCompProject", "", -1,
     "Project Company FullName CurrencyName Estimate Actual AvgEstCurrRate AvgCurrRate"},
    {"MoneyPersProject", "", -1,
     "Project Person FullName CurrencyName Estimate Actual AvgEstCurrRate AvgCurrRate"},
    {"MaterialOnHand", "", -1, "MaterialKey SumQuantity"},
    {"MonAccountOnHand", "", -1, "AccountKey SumofAmount"},
    {"MaterialStock", "PKey MaterialName SumQuantity", -1, "Categories cType MaterialName Vendor"},
    {"PersonUsage", "", -1,
     "PersonKey PersonName TaskName Estimate Actual TaskKey Categories cType LastName CompanyKey"},
    {"PersonUsageAct", "", -1,
     "PersonKey TaskKey DateFrom DateTo EstJobHours JobHours Categories cType LastName CompanyKey"},
    {"PersonJobEst", "", -1, "PKey DateFrom DateTo JobHours ActRate TaskKey PersonKey"},
    {"MaterialUsage", "", -1, "DateAct Categories cType MaterialName Vendor"},
    {"MaterialUsageEstAct", "", -1,
     "MaterialKey TaskKey DateAct EstQuantity Quantity Categories cType MaterialName Vendor"},
    {"MoneyActionList", "", -1,
     "PKey AccountKey AccountName CurrencyName CompanyName PersonName Company DateAct EstAmount "
     "Amount Categories cType"},
    {"materialactionlist", "", -1, "PKey MaterialName EstQuantity DateAct"},
    {"PredTaskList", "* * * * Lag PredType * * *", 9, "TaskKey"},
    {"PredTaskO", "", -1, "TaskKey StartTask DeliveryTask StartPred DeliveryPred PredType Lag"},
    {"ProjTaskName", "", -1, "PKey TaskName"},
    {"MoneyTaskCompany",
     "PKey DateAct AccountName CurrencyName EstAmount Amount EstCurrRate CurrRate * DocumentName * "
     "DocumentKey * AccountKey *",
     15, "TaskKey Company TaskName"},
    {"MoneyTaskPerson",
     "PKey DateAct AccountName CurrencyName EstAmount Amount EstCurrRate CurrRate * DocumentName * "
     "DocumentKey * AccountKey",
     14, "TaskKey"},
    {"MoneyPerson", "* DateAct * * EstAmount Amount EstCurrRate CurrRate", 14, "Person"},
    {"MaterialCompany", "", 10, "MaterialKey"},
    {"MaterialActionCompany", "", -1,
     "PKey DateAct MaterialName MUnit EstQuantity Quantity EstPrice Price DocumentName "
     "MaterialKey Company"},
    {"MonActionCompany", "", 13, "AccountKey"},
    {"MonActionPerson", "", 13, "AccountKey"},
    {"MaterialDocument", "", 12, "DocumentKey"},
    {"MonAccountDocument", "", 13, "DocumentKey"},
    {"DocumentAssignList", "* * DateAssign DateEnd Resolution Notes", 11,
     "DocumentKey PersonKey Status StatusDesc"},
    {"MarketingList", "", -1, "PersonKey DocumentKey DocumentName DateSent SendType Notes"},
    {"PersonCompanyList", "", 9, "CompanyKey"},
    {"calendarlist", "", -1, "PKey ESubject StatusDesc StartDate Status Initiator UserRecord"},
    {"CalendarRepr", "", -1,
     "PKey ESubject StatusDesc StartDate Status Initiator PersonKey Remind RemDate SDate STime "
     "CalPartKey"},
    {"CalendarRem", "", -1, "PKey ESubject SDate STime UserRecord Remind RemDate"},
    {"calparticipantlist", "", 6, "CalendarKey"},
    {"personproject", "", -1, "PKey PrFullname StartDate DeliveryDate PersonKey"},
    {"persontask", "", -1, "PKey TskName ProjectName StartDate DeliveryDate StatusR PersonKey"},
    {"persondocument", "", -1, "PersonKey DocumentName DateEnd StatusR Replied"},
};

} // namespace

TEST(Schema, HoldsEveryTableWithItsFieldsAndNothingElse)
{
    QTemporaryDir dir;
    TestDb db(newDatabase(dir));
    ASSERT_TRUE(db.isOpen());

    QStringList expectedNames;
    for (const TableCase &t : expectedTables()) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        expectedNames << table;
        QStringList fields;
        for (const auto &row : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            fields << row.at(1).toString();
        QStringList expected = t.fields.split(u' ', Qt::SkipEmptyParts);
        expected.sort();
        fields.sort();
        EXPECT_EQ(fields, expected);
    }
    QStringList actual = names(db, "table");
    actual.sort();
    expectedNames.sort();
    EXPECT_EQ(actual, expectedNames);
}

// For each view, checks the leading columns by position, optionally the exact column count, and
// the presence of named columns anywhere. It then requires the set of views to equal kViews
// exactly.
TEST(Schema, HoldsEveryViewWithTheColumnsItsReadersUse)
{
    QTemporaryDir dir;
    TestDb db(newDatabase(dir));
    QStringList expectedNames;
    for (const ViewCase &v : kViews) {
        SCOPED_TRACE(v.view);
        const QString view = QString::fromLatin1(v.view);
        expectedNames << view;
        const QStringList columns = db.columns(QStringLiteral("SELECT * FROM ") + view);
        // This ASSERT ends the whole test at the first view that yields no columns, so later views
        // go unchecked until that one is fixed.
        ASSERT_FALSE(columns.isEmpty());
        const QStringList positional = words(v.positional);
        for (int i = 0; i < positional.size(); ++i) {
            // Guards columns[i] below. A view with fewer columns than positional words stops here,
            // not with an out-of-range access.
            ASSERT_LT(i, columns.size());
            // A "*" word checks only that a column exists at that position, not what it is called.
            if (positional[i] != u'*') {
                EXPECT_EQ(columns[i], positional[i]) << "column " << i;
            }
        }
        // A count of -1 skips the size check. For example, MoneyPerson lists 8 positional words
        // but must have exactly 14 columns.
        if (v.count >= 0) {
            EXPECT_EQ(columns.size(), v.count);
        }
        // contains is case-sensitive here, so a named column must match the view's spelling
        // exactly.
        for (const QString &name : words(v.named))
            EXPECT_TRUE(columns.contains(name)) << name.toStdString();
    }
    QStringList actual = names(db, "view");
    actual.sort();
    expectedNames.sort();
    EXPECT_EQ(actual, expectedNames);
}

// Checks the VelmoraViewColumns registry in both directions. Every view column must either have a
// type reported by the database or a registry entry, and every registry entry must name a column
// that still exists. Keys are lower-cased "view.column" strings, for example "projectlist.pkey",
// so case differences between the registry and the views do not matter.
TEST(Schema, KnowsTheTypeOfEveryViewColumn)
{
    QTemporaryDir dir;
    TestDb db(newDatabase(dir));
    QSet<QString> registered;
    for (const auto &row :
         db.rows(QStringLiteral("SELECT ViewName, ColumnName, TypeName FROM VelmoraViewColumns"))) {
        registered << (row.at(0).toString() + u'.' + row.at(1).toString()).toLower();
        // The type name must be one of the five words exactly, with case, so "integer" in the
        // registry would fail.
        EXPECT_TRUE(words("INTEGER REAL DATE TEXT BOOLEAN").contains(row.at(2).toString()))
            << row.at(2).toString().toStdString();
    }
    QSet<QString> existing;
    for (const QString &view : names(db, "view")) {
        QStringList types;
        // types is filled in parallel with columns and is indexed with the same i below. An empty
        // type means the database reported no declared type for that column.
        const QStringList columns = db.columns(QStringLiteral("SELECT * FROM ") + view, &types);
        for (int i = 0; i < columns.size(); ++i) {
            const QString key = (view + u'.' + columns[i]).toLower();
            existing << key;
            EXPECT_TRUE(!types[i].isEmpty() || registered.contains(key))
                << "no type for " << key.toStdString();
        }
    }
    // Any registry row whose view or column is gone fails here as stale.
    for (const QString &key : registered)
        EXPECT_TRUE(existing.contains(key)) << "stale type entry " << key.toStdString();
}

// Checks the application_id and user_version stamps against the constants from schemaversion.h. It
// also checks the seeded lookup rows: Statusn holds key 1, PredType holds exactly keys 1 to 4, and
// Priority, StatusRepl and Department are not empty.
TEST(Schema, IsStampedAndCarriesTheLookupRowsAndTheAdministrator)
{
    QTemporaryDir dir;
    TestDb db(newDatabase(dir));
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA application_id")).toInt(), kVelmoraApplicationId);
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);

    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Statusn WHERE pKey = 1")).toInt(), 1);
    // group_concat joins the keys in scan order. Any other key set, an extra key or a different
    // order gives a string other than "1,2,3,4".
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(pKey) FROM PredType")).toString(),
              QStringLiteral("1,2,3,4"));
    for (const char *table : {"Priority", "StatusRepl", "Department"})
        EXPECT_GT(db.value(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt(),
                  0)
            << table;

    // The login looks the name up without case; the administrator has every right.
    const auto admin = db.rows(QStringLiteral(
        "SELECT u.UPassword, u.Status, p.FirstName, p.LastName, u.ProjectNew + u.TaskEdit + "
        "u.AccountNew FROM users u JOIN Person p ON p.PKey = u.PersonKey WHERE UserName = "
        "'ADMIN'"));
    // Exactly one row must come back, so the administrator exists and its PersonKey joins to a
    // Person row.
    ASSERT_EQ(admin.size(), 1u);
    // The comparison with a default QString passes for both a NULL and an empty password.
    EXPECT_EQ(admin[0][0].toString(), QString());
    // Status 0 marks the administrator, in contrast to the status 1 that a plain insert gets in
    // the next test.
    EXPECT_EQ(admin[0][1].toInt(), 0);
    EXPECT_EQ(admin[0][2].toString(), QStringLiteral("Admin"));
    EXPECT_EQ(admin[0][3].toString(), QStringLiteral("Administrator"));
    // The three right columns must add up to 3, as 1 + 1 + 1 does.
    EXPECT_EQ(admin[0][4].toInt(), 3);
}

// Inserts and updates NULL into numeric Task columns and expects zeros back, while a date stays
// NULL. It checks the default status of a new user, that a second user named Admin is refused, and
// that a letter-bearing Swift code reads back unchanged through MonAccountList. db.exec returns an
// empty string on success and error text otherwise.
TEST(Schema, KeepsNullOutOfNumbersAndUserNamesUnique)
{
    QTemporaryDir dir;
    TestDb db(newDatabase(dir));
    ASSERT_EQ(db.exec(QStringLiteral("INSERT INTO Task (TskName, Project, EstimateCost) "
                                     "VALUES ('t', NULL, NULL)")),
              QString());
    const auto task = db.rows(
        QStringLiteral("SELECT Project, EstimateCost, Status, UnitDuration, StartDate FROM Task"));
    ASSERT_EQ(task.size(), 1u);
    // Project and EstimateCost were written as explicit NULLs yet read back as 0 and 0.0, so the
    // schema replaces NULL in these numeric fields.
    EXPECT_EQ(task[0][0].toInt(), 0);
    EXPECT_EQ(task[0][1].toDouble(), 0.0);
    EXPECT_EQ(task[0][2].toInt(), 1); // a new task's status
    // Not given in the insert, so this checks the column's default value.
    EXPECT_EQ(task[0][3].toInt(), 3);
    EXPECT_FALSE(task[0][4].isValid()); // no date stays no date
    // The NULL-to-number rule must hold for UPDATE as well as INSERT: typeof must report
    // "integer", not "null".
    ASSERT_EQ(db.exec(QStringLiteral("UPDATE Task SET Manager = NULL")), QString());
    EXPECT_EQ(db.value(QStringLiteral("SELECT typeof(Manager) FROM Task")).toString(),
              QStringLiteral("integer"));

    // A user written without a status is an ordinary user, not an administrator.
    EXPECT_EQ(db.exec(QStringLiteral("INSERT INTO users (UserName) VALUES ('clerk')")), QString());
    EXPECT_EQ(db.value(QStringLiteral("SELECT Status FROM users WHERE UserName = 'clerk'")).toInt(),
              1);
    // Must fail because a user under this name already exists from the schema seed.
    EXPECT_NE(db.exec(QStringLiteral("INSERT INTO users (UserName) VALUES ('Admin')")), QString());

    // A SWIFT code keeps its letters.
    ASSERT_EQ(db.exec(QStringLiteral("INSERT INTO MonAccount (AccountName, Swift) "
                                     "VALUES ('a', 'DEUTDEFF500')")),
              QString());
    // The value is read through the MonAccountList view, so the view's column must also pass the
    // text through unchanged.
    EXPECT_EQ(db.value(QStringLiteral("SELECT Swift FROM MonAccountList")).toString(),
              QStringLiteral("DEUTDEFF500"));
}

// Runs EXPLAIN QUERY PLAN on queries the program issues and requires the plan detail to name the
// expected index. It then checks that every table with a UserRecord column has an index that leads
// with UserRecord.
TEST(Schema, ServesTheProgramsQueriesFromIndexes)
{
    QTemporaryDir dir;
    TestDb db(newDatabase(dir));
    struct Case
    {
        const char *query;
        const char *index;
    };
    // Most cases name an index. The MaterialCompany case instead requires only the search term
    // "MaterialKey=?" somewhere in the plan, whichever index or key serves it.
    const Case cases[] = {
        {"SELECT PKey, TskName FROM TaskList WHERE Project=5", "ix_Task_Project"},
        {"SELECT PKey, TskName FROM TaskList WHERE Categories=0", "ix_Task_Categories"},
        {"SELECT PKey, TskName FROM TaskList WHERE CType=3", "ix_Task_cType"},
        {"SELECT PKey, TskName FROM TaskList WHERE TskName Like 'M%'", "ix_Task_TskName"},
        {"SELECT PKey FROM PersonList WHERE LastName Like 'M%'", "ix_Person_LastName"},
        {"SELECT PKey FROM PersonList WHERE CompanyKey=7", "ix_Person_CompanyKey"},
        {"SELECT PKey FROM CompanyList WHERE FullName Like 'M%'", "ix_Company_Fullname"},
        {"SELECT PKey FROM MaterialList WHERE Vendor=7", "ix_Material_Vendor"},
        {"SELECT PKey FROM DocumentList WHERE TaskKey=7", "ix_Document_TaskKey"},
        {"SELECT PKey FROM ProjectList WHERE Client=7", "ix_Project_Client"},
        {"SELECT * FROM ProjectInfo WHERE Parent=7", "ix_Project_Parent"},
        {"SELECT * FROM TaskInfo WHERE Project=7", "ix_Task_Project"},
        {"SELECT * FROM TaskInfo WHERE PKey=7", "ix_PersonJob_TaskKey"},
        {"SELECT * FROM JobSumTask WHERE TaskKey=7", "ix_PersonJob_TaskKey"},
        {"SELECT * FROM JobSumTask WHERE PersonKey=7", "ix_PersonJob_PersonKey"},
        {"SELECT * FROM MatActionSumTask WHERE MaterialKey=7", "ix_MaterialAction_MaterialKey"},
        {"SELECT * FROM MaterialOnHand WHERE MaterialKey=7", "ix_MaterialAction_MaterialKey"},
        {"SELECT * FROM MonAccountOnHand WHERE AccountKey=7", "ix_MonAccountAction_AccountKey"},
        {"SELECT CurrRate FROM MonAccountAction WHERE AccountKey=7 ORDER BY DateAct DESC LIMIT 1",
         "ix_MonAccountAction_AccountKey"},
        {"SELECT * FROM MaterialCompany WHERE MaterialKey=7", "MaterialKey=?"},
        {"SELECT * FROM MoneyTaskCompany WHERE TaskKey=7", "ix_MonAccountAction_TaskKey"},
        {"SELECT * FROM MoneyTaskPerson WHERE TaskKey=7", "ix_MonAccountAction_TaskKey"},
        {"SELECT * FROM MonActionCompany WHERE AccountKey=7", "ix_MonAccountAction_AccountKey"},
        {"SELECT * FROM MoneyCompProject WHERE Project=7", "ix_Task_Project"},
        {"SELECT * FROM MoneyPerson WHERE Person=7", "ix_MonAccountAction_Person"},
        {"SELECT * FROM PredTaskList WHERE TaskKey=7", "ix_Predecessor_TaskKey"},
        {"SELECT * FROM DocumentAssignList WHERE DocumentKey=7", "ix_DocumentAssign_DocumentKey"},
        {"SELECT * FROM calparticipantlist WHERE CalendarKey=7", "ix_CalParticipant_CalendarKey"},
        {"SELECT * FROM PersonUsage WHERE PersonKey=7", "ix_PersonJob_PersonKey"},
        {"SELECT * FROM JobProject WHERE Project=1 Or Project=2", "ix_Task_Project"},
        {"SELECT pkey, UserRecord, TimeRecord FROM task WHERE UserRecord=-5", "ix_Task_UserRecord"},
        {"SELECT * FROM ProjectGroup ORDER BY Parent, GroupName", "ix_ProjectGroup_Parent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        QString plan;
        for (const auto &row :
             db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(c.query)))
            plan += row.last().toString() + u'\n';
        EXPECT_TRUE(plan.contains(QLatin1String(c.index))) << plan.toStdString();
    }

    // The new-record protocol finds rows by UserRecord in every table that has one.
    for (const QString &table : names(db, "table")) {
        bool hasStamp = false;
        for (const auto &row : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            hasStamp = hasStamp || row.at(1).toString() == QLatin1String("UserRecord");
        if (!hasStamp) continue;
        bool indexed = false;
        for (const auto &index : db.rows(QStringLiteral("PRAGMA index_list(%1)").arg(table))) {
            const auto first =
                db.rows(QStringLiteral("PRAGMA index_info(%1)").arg(index.at(1).toString()));
            // Only the leading column counts, because an index can seek on its prefix alone. An
            // index with UserRecord in second place would not serve WHERE UserRecord = ?.
            indexed = indexed || (!first.empty() && first[0].at(2).toString() == "UserRecord");
        }
        EXPECT_TRUE(indexed) << table.toStdString();
    }
}

// Checks that createDatabaseFile refuses an existing file, keeping its content and naming the path
// in the error. It also must fail for a missing parent folder and for a folder without write
// permission. None of these failures may leave a file behind, and createDatabase must refuse a
// database that already holds the schema.
TEST(Schema, CreatingAFileNeverOverwritesAndLeavesNothingBehindOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taken.ddb"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    const Status st = createDatabaseFile(path);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));

    // The intermediate folders do not exist and must not be created, so this creation has to fail.
    EXPECT_FALSE(createDatabaseFile(dir.filePath(QStringLiteral("missing/folder/x.ddb"))).ok());
    // Skipped when running as root, because root ignores directory permission bits and the
    // creation would succeed.
    if (geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(locked));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(createDatabaseFile(locked + QStringLiteral("/x.ddb")).ok());
        // Write permission is restored so that QTemporaryDir can delete the folder afterwards.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // QDir::Files lists files only, so the "missing" and "locked" folders do not count. Any
    // journal or partial database left by a failed attempt would appear here and fail the check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("taken.ddb")});

    // The schema goes only into an empty database.
    TestDb db(newDatabase(dir, QStringLiteral("full.ddb")));
    // db already holds the schema from newDatabase, so writing the schema into it again must fail.
    EXPECT_FALSE(createDatabase(db.handle()).ok());
}

// The database files shipped in the build's share directory must match a freshly created schema.
// Their sqlite_master rows must be equal, ordered by type and name, including the exact SQL text,
// so any schema change requires regenerating both files. They must also carry the schema version,
// exactly one user row and the rollback journal mode "delete".
TEST(Schema, TheDeliveredFilesHoldTheSchema)
{
    QTemporaryDir dir;
    TestDb fresh(newDatabase(dir));
    const QString schemaSql =
        QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    const auto expected = fresh.rows(schemaSql);
    for (const char *name : {"plandb.ddb", "iplandb.ddb"}) {
        SCOPED_TRACE(name);
        const QString path = test::buildShare() + u'/' + QLatin1String(name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        TestDb delivered(path);
        ASSERT_TRUE(delivered.isOpen());
        // Rows are compared as whole lists, so a single differing character in any CREATE
        // statement, or an object present in only one database, fails the check.
        EXPECT_TRUE(delivered.rows(schemaSql) == expected);
        EXPECT_EQ(delivered.value(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
        EXPECT_EQ(delivered.value(QStringLiteral("SELECT count(*) FROM users")).toInt(), 1);
        // The journal mode is stored in the file only when it is WAL, so "delete" here means the
        // delivered file was not left in WAL mode.
        EXPECT_EQ(delivered.value(QStringLiteral("PRAGMA journal_mode")).toString(),
                  QStringLiteral("delete"));
    }
}
