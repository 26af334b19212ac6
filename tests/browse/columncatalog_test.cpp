/*
 * Checks how the chosen columns of each list kind become its base select. QueryString reads slot
 * numbers, one per line, from the kind's .ini file in the temporary home, and writes defaults when
 * that file is missing or holds nothing usable. It then maps each slot through the kind's
 * ColumnCatalog to a field placed after PKey. The catalogue test pins slot 0 as PKey and each
 * kind's last filled slot.
 */
#include "browse/columncatalog.h"
#include "browse/listkind.h"
#include "core/programfolder.h"
#include "tests/support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmora;

namespace {

// A missing file reads as a marker text, so a failed comparison shows that marker instead of an
// empty string.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(ColumnCatalog, FreshInstallationGetsDefaultColumnsAndFiles)
{
    test::TempHome home;
    struct Case
    {
        const char *kind;
        const char *file;
        const char *sql;
    };
    const Case cases[] = {
        {"Project", "ProjectList.ini",
         "select PKey , ProjectName, Department, StartDate, EstimateCost from ProjectList "},
        {"Task", "TaskList.ini",
         "select PKey , TskName, DeliveryDate, Duration, EstimateCost from TaskList "},
        {"Person", "PersonList.ini",
         "select PKey , FirstName, MiddleName, LastName, Phone from PersonList "},
        {"Company", "CompanyList.ini",
         "select PKey , FullName, BillingCity, BillingState, Phone1 from CompanyList "},
        {"Material", "MaterialList.ini",
         "select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList "},
        {"Account", "AccountList.ini",
         "select PKey , AccountName, CurrencyName, BankName, BankAddress from MonAccountList "},
        {"Document", "DocumentList.ini",
         "select PKey , DocumentName, Subject, DateCreate, DateRec from DocumentList "},
        {"User", "UserList.ini", "select PKey , UserName, PersonName from UserList "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const BaseQuery q = QueryString(QString::fromLatin1(c.kind));
        EXPECT_EQ(q.sql, QString::fromLatin1(c.sql));
        EXPECT_TRUE(q.warning.isEmpty());
        EXPECT_EQ(q.gridFields.first(), "PKey");
        // There is one grid field per select item: Task's select has four commas and so five
        // fields, with PKey first.
        EXPECT_EQ(q.gridFields.size(), q.sql.count(',') + 1);
        EXPECT_TRUE(QFile::exists(home.file(QString::fromLatin1(c.file))));
    }
    // The default Task file holds slots 1, 3, 4 and 6, each line ended by a newline.
    EXPECT_EQ(readFile(home.file("TaskList.ini")), "1\n3\n4\n6\n");
    const auto perms =
        std::filesystem::status(home.file("TaskList.ini").toStdString()).permissions();
    // Masking with perms::all compares permission bits only: the created file is readable and
    // writable by its owner alone.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ColumnCatalog, FileOrderIsKeptAndBadLinesSkipped)
{
    test::TempHome home;
    // CRLF endings still read. The entries 0, abc, -2 and 26 are dropped, since Person's last
    // filled slot is 25. The remaining 4, 2 and 1 keep file order as LastName, FirstName and
    // Title.
    writeFile(home.file("PersonList.ini"), "4\r\n0\nabc\n-2\n26\n2\n1\n");
    const BaseQuery q = QueryString("Person");
    EXPECT_EQ(q.sql, "select PKey , LastName, FirstName, Title from PersonList ");
    EXPECT_EQ(q.gridFields, QStringList({"PKey", "LastName", "FirstName", "Title"}));
    // A file holding only a 0 means "nothing chosen yet".
    writeFile(home.file("UserList.ini"), "0\n");
    EXPECT_EQ(QueryString("User").sql, "select PKey , UserName, PersonName from UserList ");
    // The lone 0 is replaced on disk by the default slots 1 and 2.
    EXPECT_EQ(readFile(home.file("UserList.ini")), "1\n2\n");
}

TEST(ColumnCatalog, AColumnChosenTwiceShowsTheLowerSlotsCaption)
{
    test::TempHome home;
    // Slots 14 and 10 both name CompanyName, and the select keeps both.
    writeFile(home.file("AccountList.ini"), "14\n10\n1\n");
    const BaseQuery q = QueryString("Account");
    EXPECT_EQ(q.sql, "select PKey , CompanyName, CompanyName, AccountName from MonAccountList ");
    const ColumnCatalog c = AccountColumns();
    // The lookup ignores case and answers with slot 10's caption rather than slot 14's "Company
    // Name".
    EXPECT_EQ(c.captionOfField("CompanyName"), "Company");
    EXPECT_EQ(c.captionOfField("companyname"), "Company");
    // PKey gets no caption from this lookup even though caption(0) is "Number".
    EXPECT_EQ(c.captionOfField("PKey"), ""); // the key is never a visible column
    EXPECT_EQ(c.slotOfField("Nothing"), -1);
}

TEST(ColumnCatalog, CataloguesHaveTheirSlots)
{
    struct Case
    {
        const char *kind;
        int lastSlot;
        const char *lastCaption;
        const char *lastField;
    };
    const Case cases[] = {
        {"Project", 13, "Category", "PrCategory"},
        {"Task", 14, "Task Type", "TaskType"},
        {"Person", 25, "Hourly rate", "HourlyRate"},
        {"Company", 24, "Category", "Category"},
        {"Material", 11, "Material ID", "MaterialID"},
        {"Account", 14, "Company Name", "CompanyName"},
        {"Document", 16, "Reply Status", "ReplDesc"},
        {"User", 4, "Type", "UserType"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const ColumnCatalog cat = columnCatalog(QString::fromLatin1(c.kind));
        EXPECT_EQ(cat.caption(0), "Number");
        EXPECT_EQ(cat.field(0), "PKey");
        EXPECT_EQ(cat.caption(c.lastSlot), QString::fromLatin1(c.lastCaption));
        EXPECT_EQ(cat.field(c.lastSlot), QString::fromLatin1(c.lastField));
        // Every slot after the last filled one, up to kSlots, is blank in both caption and field.
        for (int s = c.lastSlot + 1; s < ColumnCatalog::kSlots; ++s)
            EXPECT_TRUE(cat.caption(s).isEmpty() && cat.field(s).isEmpty());
    }
}
