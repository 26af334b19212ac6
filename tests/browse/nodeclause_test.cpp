// The rows a clicked tree node lists, read from a small database through the kind's list query.
#include "browse/categorytree.h"
#include "browse/columncatalog.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "tests/browse/browsefixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;

namespace {

constexpr long kDay = 45000; // Wednesday 15 March 2023

// gtest builds a new fixture, and so a new fx, for each test.
class NodeClause : public ::testing::Test
{
protected:
    // The names of the records the node lists, in name order.
    QStringList listed(const char *regim, int mode, const QString &key, const QString &text = {})
    {
        // findListKind's result is dereferenced unchecked, so regim must name a known kind. The
        // node's condition is composed into the kind's own list query, with the third argument
        // left empty.
        const ListKind &kind = *findListKind(QString::fromLatin1(regim));
        const QString sql = composeListQuery(QueryString(kind.regim).sql,
                                             nodeCondition(kind, mode, key, text), QString());
        Recordset rs;
        const Status opened = OpenRecordset(rs, sql);
        // On failure the message shows the composed SQL with the error, so a bad condition can be
        // read straight from the test output.
        EXPECT_TRUE(opened.ok()) << sql.toStdString() << ": " << opened.error().toStdString();
        QStringList names;
        const int field = rs.fieldIndex(QString::fromLatin1(nameField(regim)));
        EXPECT_GE(field, 0) << regim;
        // The loop does nothing when the name column is missing, so a wrong nameField gives a
        // failed check and an empty list, not reads at index -1.
        for (rs.moveFirst(); field >= 0 && !rs.eof(); rs.moveNext())
            names << rs.value(field).toString();
        // Sorting makes the result independent of the query's row order, and the expected lists
        // are written already sorted.
        std::sort(names.begin(), names.end());
        return names;
    }

    // project, category and type default to 0. The category root below lists tasks whose
    // Categories is 0.
    long task(const char *name, double start, double delivery, long project = 0, long category = 0,
              long type = 0)
    {
        return fx.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate, Project, "
                                     "Categories, cType) values ('%1', %2, %3, %4, %5, %6)")
                          .arg(QString::fromLatin1(name))
                          .arg(start, 0, 'f', 6)
                          .arg(delivery, 0, 'f', 6)
                          .arg(project)
                          .arg(category)
                          .arg(type));
    }

    // Maps each kind name to the column that holds its records' names, falling back to PKey.
    static const char *nameField(const char *regim)
    {
        const QString r = QString::fromLatin1(regim);
        if (r == u"Task") return "TskName";
        if (r == u"Person") return "LastName";
        if (r == u"Company") return "FullName";
        if (r == u"Material") return "MaterialName";
        if (r == u"Document") return "DocumentName";
        return "PKey";
    }

    test::BrowseDb fx;
};

// For example, day 45000 gives the key "gr45000".
QString dayKey(long day)
{
    return QStringLiteral("gr%1").arg(day);
}

} // namespace

// A task belongs to every day it touches, from the hour it starts to the hour it is delivered.
TEST_F(NodeClause, DayAndMonthNodesListTheTasksThatTouchThem)
{
    // Runs from 08:00 on the 15th to 16:48 on the 17th, so it appears on kDay and on kDay + 1.
    task("a starts at 8", kDay + 1.0 / 3, kDay + 2.7);
    task("b delivered at noon", kDay - 3.5, kDay + 0.5);
    // Ends at 16:48 on the 14th, so it lists on kDay - 1 but not on kDay.
    task("c delivered the day before", kDay - 2, kDay - 0.3);
    // Starts exactly at the midnight that opens the 16th. It lists on kDay + 1 and not on kDay,
    // because a day node runs from its own midnight up to, but not including, the next one.
    task("d starts next midnight", kDay + 1, kDay + 3);
    task("e spans the day", kDay - 10, kDay + 10);
    // Lasts no time at the midnight that opens the 15th. It counts for kDay but not for kDay - 1.
    task("f at midnight only", kDay, kDay);
    // 45016 is 31 March, and the task starts at 21:36 that day, so both the March and the April
    // nodes list it.
    task("g starts late on 31 March", 45016 + 0.9, 45020);
    task("h in April", 45017 + 1.0 / 3, 45020);
    // Ends at 09:36 on 1 March, so March lists it. j ends at 23:45 on 28 February and stays out.
    task("i ends on 1 March", 44980, 44986 + 0.4);
    task("j ends on 28 February", 44970, 44985 + 0.99);

    EXPECT_EQ(listed("Task", kModeTime, dayKey(kDay)),
              QStringList({"a starts at 8", "b delivered at noon", "e spans the day",
                           "f at midnight only"}));
    EXPECT_EQ(listed("Task", kModeTime, dayKey(kDay + 1)),
              QStringList({"a starts at 8", "d starts next midnight", "e spans the day"}));
    EXPECT_EQ(
        listed("Task", kModeTime, dayKey(kDay - 1)),
        QStringList({"b delivered at noon", "c delivered the day before", "e spans the day"}));
    EXPECT_EQ(listed("Task", kModeTime, dayKey(45016)), QStringList({"g starts late on 31 March"}));
    // A month node's key is "grmon" followed by the year and month. Its display text is passed
    // along too.
    EXPECT_EQ(listed("Task", kModeTime, "grmon2023-03", "March-2023"),
              QStringList({"a starts at 8", "b delivered at noon", "c delivered the day before",
                           "d starts next midnight", "e spans the day", "f at midnight only",
                           "g starts late on 31 March", "i ends on 1 March"}));
    EXPECT_EQ(listed("Task", kModeTime, "grmon2023-04", "April-2023"),
              QStringList({"g starts late on 31 March", "h in April"}));
}

TEST_F(NodeClause, EntryRootAndHeadingNodesOfEveryMode)
{
    const long harbour = fx.run("insert into Project (ProjectName) values ('Harbour')");
    fx.run("insert into TaskGroup (GroupName) values ('Urgent')");
    fx.run("insert into TaskType (GroupName) values ('Design')");
    // Category 1 and type 1 are expected to be the Urgent and Design rows just inserted, as the
    // "gr1" cases below assume.
    task("in harbour", kDay, kDay, harbour, 0, 0);
    task("urgent", kDay, kDay, 0, 1, 0);
    task("design", kDay, kDay, 0, 0, 1);

    const long acme = fx.run("insert into Company (CompanyName, Fullname) values ('Acme', "
                             "'Mercury Acme Ltd')");
    const long other = fx.run("insert into Company (CompanyName, Fullname) values ('Mole', "
                              "'Other Mole Works')");
    const long smith =
        fx.run(QStringLiteral("insert into Person (LastName, FirstName, CompanyKey) values "
                              "('Miller', 'Ann', %1)")
                   .arg(acme));
    // The doubled apostrophe escapes the quote in the SQL literal, so the stored name is O'Brien.
    fx.run("insert into Person (LastName, FirstName) values ('O''Brien', 'Pat')");
    fx.run(QStringLiteral("insert into Material (MaterialName, Vendor) values ('Sand', %1)")
               .arg(acme));
    fx.run("insert into Material (MaterialName) values ('Gravel')");
    fx.run(QStringLiteral("insert into Document (DocumentName, CompanyFrom) values ('from acme', "
                          "%1)")
               .arg(acme));
    fx.run(QStringLiteral("insert into Document (DocumentName, CompanyTo, PersonFrom) values "
                          "('to acme', %1, %2)")
               .arg(acme)
               .arg(smith));
    fx.run(QStringLiteral("insert into Document (DocumentName, CompanyFrom, PersonTo, ProjectKey) "
                          "values ('for mole', %1, %2, %3)")
               .arg(other)
               .arg(smith)
               .arg(harbour));

    const QString acmeKey = QStringLiteral("gr%1").arg(acme);
    // Each case is a kind, a mode, a node key, the node's text, and the sorted names expected.
    struct Case
    {
        const char *kind;
        int mode;
        QString key;
        const char *text;
        QStringList names;
    };
    // The "grcat1" heading in project mode lists all three tasks, whatever their project. The
    // category root lists tasks with no category, while the project and company roots list
    // nothing. For documents, both CompanyFrom and CompanyTo tie a document to Acme, and both
    // PersonFrom and PersonTo tie one to Miller.
    const Case cases[] = {
        {"Task", kModeProjects, QStringLiteral("gr%1").arg(harbour), "Harbour", {"in harbour"}},
        {"Task", kModeProjects, "gr", "Tasks by Projects", {}}, // the root lists nothing
        {"Task", kModeProjects, "grcat1", "Building", {"design", "in harbour", "urgent"}},
        {"Task", kModeCategories, "gr1", "Urgent", {"urgent"}},
        {"Task", kModeCategories, "gr", "Task Categories", {"design", "in harbour"}},
        {"Task", kModeTypes, "gr1", "Design", {"design"}},
        {"Person", kModeLetters, "gr13", " M ", {"Miller"}},
        {"Person", kModeLetters, "gr15", "O'", {"O'Brien"}},
        {"Person", kModeCompanies, acmeKey, "Acme", {"Miller"}},
        {"Person", kModeCompanies, "gr", "Persons by Companies", {}},
        // Letters of companies go by the full name, not the short one.
        {"Company", kModeLetters, "gr13", "M", {"Mercury Acme Ltd"}},
        {"Company", kModeLetters, "gr15", "O", {"Other Mole Works"}},
        {"Material", kModeCompanies, acmeKey, "Acme", {"Sand"}},
        {"Document", kModeCompanies, acmeKey, "Acme", {"from acme", "to acme"}},
        {"Document",
         kModePersons,
         QStringLiteral("gr%1").arg(smith),
         "Miller Ann",
         {"for mole", "to acme"}},
        {"Document", kModeProjects, QStringLiteral("gr%1").arg(harbour), "Harbour", {"for mole"}},
        {"Document", kModeProjects, "gr", "Documents by Projects", {}},
    };
    for (const Case &c : cases) {
        // The trace names the kind and key, so a failing case can be told apart from the rest.
        SCOPED_TRACE(std::string(c.kind) + " " + c.key.toStdString());
        EXPECT_EQ(listed(c.kind, c.mode, c.key, QString::fromLatin1(c.text)), c.names);
    }
}
