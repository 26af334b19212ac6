// An editor's detail grid saved on a PostgreSQL server while another connection changes its rows:
// a row changed there is a conflict and nothing of the save is written, the record's own fields
// and the other rows included; a row changed there that this editor left alone stays as it is.

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/session.h"
#include "core/userauth.h"
#include "data/pgschema.h"
#include "edit/editgrid.h"
#include "edit/personeditor.h"
#include "tests/support/pgcluster.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::PgCluster;

namespace {

// One server cluster serves the whole suite, and each test gets a fresh database. m_other is a
// second connection that seeds rows, changes them behind the editor and reads what was stored,
// while the Session logs on to the same database on its own.
class PgDetailSave : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_cluster = new PgCluster;
        ASSERT_EQ(s_cluster->error(), QString());
    }
    // The session's database connections are closed before the cluster they point at is deleted.
    static void TearDownTestSuite()
    {
        PgDatabase::closeAll();
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override
    {
        // The cluster outlives single tests, so each test needs a database name of its own:
        // detail1, detail2, and so on.
        static int serial = 0;
        const QString name = QStringLiteral("detail%1").arg(++serial);
        ASSERT_EQ(s_cluster->createDatabase(name), QString());
        const QString conninfo = s_cluster->conninfo(name);
        auto pg = PgConnection::open(conninfo);
        ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
        // The schema is built through this connection before it becomes m_other.
        ASSERT_TRUE(createPostgresDatabase(**pg).ok());
        m_other = std::move(pg).value();
        // DateAct holds the serial day number, written into the SQL with eight decimals. All three
        // payments share this day.
        const QString day = QString::number(serialFromDate(QDate(2024, 3, 20)), 'f', 8);
        // Person 23 paid from the operating account on three days.
        exec(QStringLiteral(
                 "INSERT INTO Person (PKey, FirstName, LastName) VALUES (23, 'Lena', 'Ortiz');"
                 "INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES"
                 " (51, 'Operating account', 'EUR');"
                 "INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person,"
                 " DocumentKey, DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord)"
                 " VALUES (901, 0, 51, 0, 23, 0, %1, -40, 1, -40, 1, 1),"
                 " (902, 0, 51, 0, 23, 0, %1, -70, 1, -70, 1, 1),"
                 " (903, 0, 51, 0, 23, 0, %1, -15, 1, -15, 1, 1);")
                 .arg(day));

        Session &s = Session::current();
        // The session is reset and its login hook cleared, so Logon connects only to this test's
        // database. The logon must both succeed and return true.
        s.reset();
        s.loginHook = nullptr;
        s.ConnectString = postgresConnectString(conninfo);
        const Result<bool> logon = Logon(QStringLiteral("ADMIN"), QString());
        ASSERT_TRUE(logon.ok()) << logon.error().toStdString();
        ASSERT_TRUE(*logon);
    }
    void TearDown() override
    {
        PgDatabase::closeAll();
        Session::current().reset();
    }

    void exec(const QString &sql)
    {
        const Status done = m_other->exec(sql);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }
    // Returns the first column of the first row as text, or an empty string when the query fails
    // or finds nothing.
    QString stored(const QString &sql)
    {
        const auto rows = m_other->query(sql);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        return rows.ok() && !rows->rows.isEmpty() ? rows->rows[0].value(0).toString() : QString();
    }
    double amount(long key)
    {
        return stored(QStringLiteral("select Amount from MonAccountAction where PKey=%1").arg(key))
            .toDouble();
    }
    // Searches grid rows from 1 for the payment key in column 0, and returns -1 when it is absent.
    static int rowOf(const EditGrid *grid, long key)
    {
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 0) == QString::number(key)) return r;
        return -1;
    }

    static PgCluster *s_cluster;
    std::unique_ptr<PgConnection> m_other; // someone else's connection
    test::ScriptedPrompter m_prompter;
};

PgCluster *PgDetailSave::s_cluster = nullptr;

// Tab index 3 is Payments, and column 5 holds a payment's amount.
constexpr int kPaymentsTab = 3;
constexpr int kAmountCell = 5;

} // namespace

TEST_F(PgDetailSave, ARowChangedElsewhereIsAConflictAndNothingIsWritten)
{
    // Another row changed there: both changes stay. The same row changed there: a conflict, and
    // neither the other payment nor the person's name is written.
    for (const bool sameRow : {false, true}) {
        SCOPED_TRACE(sameRow ? "same row" : "another row");
        // All rows are put back to their seeded values, so the second pass starts from the same
        // data as the first.
        exec(QStringLiteral("UPDATE MonAccountAction SET Amount = -40 WHERE PKey = 901;"
                            "UPDATE MonAccountAction SET Amount = -70 WHERE PKey = 902;"
                            "UPDATE MonAccountAction SET Amount = -15 WHERE PKey = 903;"
                            "UPDATE Person SET LastName = 'Ortiz' WHERE PKey = 23;"));
        m_prompter.clear();
        PersonEditor editor;
        editor.pbTekKey = 23;
        ASSERT_TRUE(editor.load());
        editor.show();
        // Selecting the Payments tab loads the payments grid, and processEvents lets that loading
        // run before the rows are looked up.
        editor.TabStrip1->setCurrentIndex(kPaymentsTab);
        QApplication::processEvents();
        EditGrid *grid = editor.EditGrid3;
        const int mine = rowOf(grid, 902), alsoMine = rowOf(grid, 903);
        ASSERT_GT(mine, 0);
        ASSERT_GT(alsoMine, 0);
        ASSERT_GT(rowOf(grid, 901), 0);

        const long theirs = sameRow ? 902 : 901;
        // This change comes after the editor has read the rows and before it saves.
        exec(QStringLiteral("UPDATE MonAccountAction SET Amount = -75 WHERE PKey = %1").arg(theirs));

        editor.txtLastName->setText(QStringLiteral("Ortiz-Berg"));
        // The editor changes 902 to -96 and 903 to -17 as well as the last name, so a refused save
        // must drop all three.
        for (const auto &[row, value] : {std::pair{mine, -96.0}, std::pair{alsoMine, -17.0}}) {
            grid->setCellValue(row, kAmountCell, value);
            emit grid->CellChanged(row, kAmountCell);
        }
        const bool saved = editor.save();
        const QString shown = m_prompter.texts().join('\n');
        // In both passes the other connection's -75 stays: on the first the editor never touches
        // that row, and on the second its save is refused.
        EXPECT_EQ(amount(theirs), -75.0) << "the other connection's change was overwritten";
        if (sameRow) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(shown.contains(QStringLiteral("someone else"))) << shown.toStdString();
            EXPECT_EQ(amount(903), -15.0) << "a row of a failed save was written";
            EXPECT_EQ(stored(QStringLiteral("select LastName from Person where PKey=23")),
                      QStringLiteral("Ortiz"))
                << "the record of a failed save was written";
            // The editor still holds unsaved edits, so the close below is answered No if it asks.
            m_prompter.answer(false);
        } else {
            EXPECT_TRUE(saved) << shown.toStdString();
            EXPECT_EQ(amount(902), -96.0);
            EXPECT_EQ(amount(903), -17.0);
            EXPECT_EQ(stored(QStringLiteral("select LastName from Person where PKey=23")),
                      QStringLiteral("Ortiz-Berg"));
        }
        editor.close();
    }
}
