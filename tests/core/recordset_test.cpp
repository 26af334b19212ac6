/*
 * Tests the Recordset loaded through Database::openRecordset against a small Task and Project
 * database filled in SetUp. Each test opens a record set, moves, sorts, filters, searches or edits
 * it on the client, and checks the results in memory. Some tests then save through saveRecordset
 * and read the file back with scalar on a separate connection. otherConnection writes behind the
 * record set's back, so a save can be checked for conflicts and for which columns it writes and
 * compares.
 */
#include "core/conversions.h"
#include "core/database.h"
#include "core/recordset.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using velmora::test::TestDatabase;

namespace {

// Builds a local date and time with seconds at zero, so tests can compare values read from date
// columns with QDateTime.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class RecordsetTest : public TestDatabase
{
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        // Four tasks, each with a different mix of Nulls, empty text, case and doubles that are
        // not exact in binary: banana and Apple are in project 1, cherry and apple pie in project
        // 0.
        ASSERT_TRUE(m_db->executeScript(R"sql(
            INSERT INTO Project (PKey, ProjectName) VALUES (1, 'Alpha');
            INSERT INTO Task (PKey, TskName, Project, StartDate, EstimateCost, Done, Notes) VALUES
              (1, 'banana', 1, 39889.5, 0.1, 1, NULL),
              (2, 'Apple', 1, 39890, 2.5, 0, 'n'),
              (3, 'cherry', 0, NULL, 0.30000000000000004, 0, ''),
              (4, 'apple pie', 0, 40000.25, 10, 0, NULL);
        )sql")
                        .ok());
    }
    // Walks the whole visible set from the first row, so the result follows the current sort and
    // filter, and leaves the record set at EOF.
    QStringList names(Recordset &rs)
    {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value("TskName").toString();
        return out;
    }
};

} // namespace

TEST_F(RecordsetTest, FieldsCarryTypesBaseColumnsAndKeys)
{
    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task where PKey=1").ok());
    struct Case
    {
        const char *name;
        int type;
    };
    // TimeRecord is in the list although the INSERT leaves it Null, so the type comes from the
    // column declaration, not from the value.
    const Case cases[] = {{"PKey", AdoType::Integer},   {"TskName", AdoType::VarWChar},
                          {"StartDate", AdoType::Date}, {"EstimateCost", AdoType::Double},
                          {"Done", AdoType::Boolean},   {"TimeRecord", AdoType::Date}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int i = rs.fieldIndex(c.name);
        ASSERT_GE(i, 0);
        EXPECT_EQ(rs.field(i).type, c.type);
        EXPECT_EQ(rs.field(i).baseTable, "Task");
        EXPECT_EQ(rs.field(i).baseColumn, c.name);
    }
    // fieldIndex ignores case and surrounding spaces, and an empty or unknown name gives -1
    // instead of failing.
    EXPECT_TRUE(rs.field(rs.fieldIndex("pkey")).key) << "names are found without case";
    EXPECT_EQ(rs.fieldIndex("  TskName "), rs.fieldIndex("TSKNAME"));
    EXPECT_EQ(rs.fieldIndex(""), -1);
    EXPECT_EQ(rs.fieldIndex("Nope"), -1);

    EXPECT_EQ(rs.value("StartDate").toDateTime(), at(2009, 3, 17, 12));
    EXPECT_EQ(rs.value("Done").typeId(), QMetaType::Bool);
    EXPECT_TRUE(rs.value("Done").toBool());
    // Reading an unknown field name gives Null, the same as a Null cell.
    EXPECT_TRUE(isNull(rs.value("Notes")));
    EXPECT_TRUE(isNull(rs.value("Nope")));

    // A view: plain columns keep their table, computed ones take the registry, then the values.
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from TaskList order by PKey").ok());
    // ProjectName comes from the joined Project table, so each plain column keeps the table it
    // really comes from.
    EXPECT_EQ(rs.field(rs.fieldIndex("ProjectName")).baseTable, "Project");
    EXPECT_EQ(rs.field(rs.fieldIndex("StartDate")).type, AdoType::Date);
    // NextDay is computed, so its Date type can only come from its row in VelmoraViewColumns.
    // Twice has no such row and is typed Double from its value.
    EXPECT_EQ(rs.field(rs.fieldIndex("NextDay")).type, AdoType::Date);
    EXPECT_TRUE(rs.field(rs.fieldIndex("NextDay")).baseTable.isEmpty());
    EXPECT_EQ(rs.value("NextDay").toDateTime(), at(2009, 3, 18, 12));
    EXPECT_EQ(rs.field(rs.fieldIndex("Twice")).type, AdoType::Double);
}

TEST_F(RecordsetTest, PositionSortFilterAndFindBehaveAsClientRecordSets)
{
    Recordset rs;
    // The filter matches no row, so both BOF and EOF hold and no row is current.
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task where PKey > 100").ok());
    EXPECT_TRUE(rs.bof() && rs.eof()) << "an empty record set is at BOF and EOF";

    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task order by PKey").ok());
    EXPECT_EQ(rs.recordCount(), 4);
    // Positions start at 1. moveNext from the last row lands on EOF, and movePrevious from EOF
    // goes back to the last row.
    EXPECT_EQ(rs.absolutePosition(), 1);
    rs.moveLast();
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    rs.movePrevious();
    EXPECT_EQ(rs.value("PKey").toInt(), 4);

    // The sort ignores case, so Apple and apple pie come before banana although a comes after
    // capital letters in binary order.
    ASSERT_TRUE(rs.setSort("TskName asc").ok());
    EXPECT_EQ(names(rs), QStringList({"Apple", "apple pie", "banana", "cherry"}));
    // Null sorts first in ascending order, so cherry, the only row with no StartDate, comes last
    // when the order is descending.
    ASSERT_TRUE(rs.setSort("StartDate desc, PKey").ok());
    EXPECT_EQ(names(rs).last(), "cherry") << "Null sorts first, so last descending";
    EXPECT_FALSE(rs.setSort("Nope").ok());

    ASSERT_TRUE(rs.setSort("PKey").ok());
    // Both rows of project 1 pass the first half, but banana costs 0.1, so only Apple passes the
    // cost test.
    ASSERT_TRUE(rs.setFilter("Project=1 AND EstimateCost > 1").ok());
    EXPECT_EQ(names(rs), QStringList({"Apple"}));
    // LIKE ignores case and * matches any run of characters. Cherry has empty Notes, which is not
    // Null, so it is the only row left out.
    ASSERT_TRUE(rs.setFilter("TskName like 'APPLE*' or Notes is null").ok());
    EXPECT_EQ(names(rs), QStringList({"banana", "Apple", "apple pie"}));
    // Dates in # accept both month/day/year and ISO forms. Banana is too early and cherry has a
    // Null date, so both drop out.
    ASSERT_TRUE(rs.setFilter("StartDate >= #3/18/2009# and StartDate < #2010-01-01#").ok());
    EXPECT_EQ(names(rs), QStringList({"Apple", "apple pie"}));
    ASSERT_TRUE(rs.setFilter("TskName = 'cherry' and not (Done = true)").ok());
    EXPECT_EQ(rs.recordCount(), 1);
    // An unknown column or an unterminated string makes setFilter fail. The empty filter then
    // brings back all four rows.
    EXPECT_FALSE(rs.setFilter("Nope = 1").ok());
    EXPECT_FALSE(rs.setFilter("TskName = 'open").ok());
    ASSERT_TRUE(rs.setFilter("").ok());
    EXPECT_EQ(rs.recordCount(), 4);

    // The sort is still PKey, so the forward search from banana finds apple pie as PKey 4. A
    // second forward search from there finds nothing, moves to EOF and returns false.
    rs.moveFirst();
    ASSERT_TRUE(rs.find("TskName = 'apple pie'"));
    EXPECT_EQ(rs.value("PKey").toInt(), 4);
    EXPECT_FALSE(rs.find("TskName = 'banana'")) << "find searches on from the current row";
    EXPECT_TRUE(rs.eof());
    rs.moveLast();
    // With false as the last argument the search runs backward from the last row, so it reaches
    // banana at PKey 1.
    EXPECT_TRUE(rs.find("TskName = 'banana'", 0, false));
    EXPECT_EQ(rs.value("PKey").toInt(), 1);

    // Project 0 selects cherry and apple pie. The copy holds them as loaded rows with nothing
    // pending.
    auto copy = CopyRecordset(rs, "Project = 0");
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->recordCount(), 2);
    EXPECT_FALSE(copy->hasPendingChanges());
}

TEST_F(RecordsetTest, DeletingTheCurrentRowThenMovingNextVisitsEveryRowOnce)
{
    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task order by PKey").ok());
    QList<int> visited;
    // Rows 2 and 4 are deleted while the loop stands on them. moveNext still steps to the row
    // after each one, so no row is skipped or visited twice.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        visited << rs.value("PKey").toInt();
        if (rs.value("PKey").toInt() % 2 == 0) {
            ASSERT_TRUE(rs.deleteRecord());
            EXPECT_FALSE(rs.eof()) << "the deleted row stays current until the move";
            EXPECT_EQ(rs.status(), Recordset::RowStatus::Deleted);
        }
    }
    EXPECT_EQ(visited, QList<int>({1, 2, 3, 4}));
    // Deleted rows leave the count at once, and the save removes both from the file.
    EXPECT_EQ(rs.recordCount(), 2);
    ASSERT_TRUE(m_db->saveRecordset(rs).ok());
    EXPECT_EQ(scalar("select count(*) from Task"), 2);
    EXPECT_EQ(scalar("select count(*) from Task where PKey in (2, 4)"), 0);
}

TEST_F(RecordsetTest, SavingWritesAddedChangedAndDeletedRowsAndNumbersNewRows)
{
    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task order by PKey").ok());
    // These edits are all on banana, the first row. A text that cannot be read as a date or a
    // number is refused and the cell keeps its value.
    ASSERT_TRUE(rs.setValue("TskName", "BANANA split"));
    ASSERT_TRUE(rs.setValue("StartDate", at(2020, 1, 2, 3, 4)));
    ASSERT_TRUE(rs.setValue("Done", false));
    EXPECT_FALSE(rs.setValue("StartDate", "not a date")) << "refused, not turned into today";
    EXPECT_FALSE(rs.setValue("EstimateCost", "abc"));
    // originalValue keeps the value as read, no matter how often the cell is set.
    EXPECT_EQ(rs.originalValue(rs.fieldIndex("TskName")).toString(), "banana");
    rs.moveNext();
    // Apple is deleted. The added row becomes current and starts with every cell Null, PKey
    // included.
    ASSERT_TRUE(rs.deleteRecord());
    rs.addNew();
    ASSERT_TRUE(rs.setValue("TskName", "new one"));
    // Text with a thousands separator converts to 1234.5. 2.5 stored into the integer Project
    // rounds to 2, the even neighbour.
    ASSERT_TRUE(rs.setValue("EstimateCost", QString("1,234.5")));
    ASSERT_TRUE(rs.setValue("Project", 2.5)) << "whole numbers round halves to even";
    EXPECT_TRUE(isNull(rs.value("PKey")));
    EXPECT_TRUE(rs.hasPendingChanges());

    ASSERT_TRUE(m_db->saveRecordset(rs).ok())
        << m_db->lastErrors().value(0).description.toStdString();
    EXPECT_FALSE(rs.hasPendingChanges());
    // The save gives the added row the next key after 4 and writes it back into the record set.
    EXPECT_EQ(rs.value("PKey").toInt(), 5) << "the new row learns its key";
    // Dates are stored as day numbers with the time as a fraction. 03:04 is 184 of 1440 minutes,
    // about 0.128, so the window between .12 and .13 holds the stored value.
    EXPECT_EQ(scalar("select count(*) from Task where TskName='BANANA split' and Done=0 and "
                     "StartDate > 43832.12 and StartDate < 43832.13"),
              1);
    EXPECT_EQ(scalar("select count(*) from Task where PKey=2"), 0);
    EXPECT_EQ(scalar("select Project from Task where TskName='new one' and EstimateCost=1234.5"),
              2);
    // Notes and Done were never set on the new row, so the insert leaves them to the column
    // defaults instead of writing Null.
    EXPECT_EQ(scalar("select count(*) from Task where TskName='new one' and Notes is null and "
                     "Done = 0"),
              1)
        << "columns left Null take their defaults";
}

TEST_F(RecordsetTest, AConcurrentChangeIsAConflictAndNothingOfTheBatchIsWritten)
{
    Recordset first, second;
    // Both record sets read cherry with a Null StartDate and a cost of 0.30000000000000004, which
    // is not exact in binary.
    ASSERT_TRUE(m_db->openRecordset(first, "select * from Task where PKey=3").ok());
    ASSERT_TRUE(m_db->openRecordset(second, "select * from Task where PKey=3").ok());

    // Null originals compare with IS, doubles exactly: an untouched row saves fine.
    ASSERT_TRUE(first.setValue("StartDate", at(2021, 5, 6)));
    ASSERT_TRUE(first.setValue("EstimateCost", 7.0));
    ASSERT_TRUE(m_db->saveRecordset(first).ok());

    // The original cost that second compares against is now out of date. The whole batch fails,
    // the added row included, and the cost in the file stays 7.
    ASSERT_TRUE(second.setValue("EstimateCost", 9.0));
    second.addNew();
    ASSERT_TRUE(second.setValue("TskName", "should not appear"));
    Status st = m_db->saveRecordset(second);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains("Someone else changed or deleted the record 3 of table Task"))
        << st.error().toStdString();
    EXPECT_TRUE(second.hasPendingChanges()) << "the user's changes are kept for another try";
    EXPECT_EQ(scalar("select count(*) from Task where TskName='should not appear'"), 0);
    EXPECT_EQ(scalar("select EstimateCost from Task where PKey=3"), 7);

    // A change of case only is a change, although the column ignores case in queries.
    ASSERT_TRUE(m_db->openRecordset(first, "select PKey, TskName from Task where PKey=1").ok());
    otherConnection("update Task set TskName='BANANA' where PKey=1");
    ASSERT_TRUE(first.setValue("TskName", "mine"));
    EXPECT_FALSE(m_db->saveRecordset(first).ok());

    // A row deleted by someone else cannot be deleted again.
    ASSERT_TRUE(m_db->openRecordset(first, "select PKey from Task where PKey=4").ok());
    otherConnection("delete from Task where PKey=4");
    ASSERT_TRUE(first.deleteRecord());
    EXPECT_FALSE(m_db->saveRecordset(first).ok());
}

// A save writes only the columns whose values differ from what was read, and compares only
// those: a field set and set back is no change, and another user's change to it is kept.
TEST_F(RecordsetTest, OnlyFieldsThatDifferFromWhatWasReadAreWrittenAndCompared)
{
    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task order by PKey").ok());
    const int name = rs.fieldIndex("TskName"), cost = rs.fieldIndex("EstimateCost"),
              notes = rs.fieldIndex("Notes"), done = rs.fieldIndex("Done");
    // Name is set and then set back to its value as read, so only cost and notes count as changed.
    // Changing notes twice keeps it changed, and the original stays the Null that was read.
    ASSERT_TRUE(rs.setValue(name, "kiwi"));
    ASSERT_TRUE(rs.setValue(cost, 5.0));
    ASSERT_TRUE(rs.setValue(notes, "first"));
    ASSERT_TRUE(rs.setValue(name, "banana")); // back to the value as read
    ASSERT_TRUE(rs.setValue(notes, "second"));
    QVector<int> changed{cost, notes};
    std::sort(changed.begin(), changed.end());
    // changedFields returns field indexes in ascending order, so the expected list is sorted
    // first.
    EXPECT_EQ(rs.changedFields(0), changed);
    EXPECT_FALSE(rs.storedFieldChanged(0, name));
    EXPECT_TRUE(rs.storedFieldChanged(0, notes));
    EXPECT_FALSE(rs.storedFieldChanged(0, done));
    EXPECT_EQ(rs.storedOriginal(0, cost).toDouble(), 0.1);
    EXPECT_TRUE(isNull(rs.storedOriginal(0, notes)));
    EXPECT_EQ(rs.storedOriginal(0, done).toInt(), 1) << "an untouched field is its value as read";
    rs.moveNext();
    ASSERT_TRUE(rs.deleteRecord());
    // A deleted row lists no changed fields, but its originals remain, and the delete compares on
    // them.
    EXPECT_TRUE(rs.changedFields(1).isEmpty());
    EXPECT_EQ(rs.storedOriginal(1, name).toString(), "Apple");

    // The other connection changes TskName and Done, which this record set neither writes nor
    // compares. The save succeeds, keeps those values, and writes only EstimateCost and Notes.
    otherConnection("update Task set TskName='BANANA', Done=0 where PKey=1");
    ASSERT_TRUE(m_db->saveRecordset(rs).ok())
        << m_db->lastErrors().value(0).description.toStdString();
    EXPECT_EQ(scalar("select count(*) from Task where PKey=1 and TskName='BANANA' and Done=0 and "
                     "EstimateCost=5 and Notes='second'"),
              1);
    EXPECT_EQ(scalar("select count(*) from Task where PKey=2"), 0);
}

TEST_F(RecordsetTest, ASaveJoinsTheOpenTransactionAndAFullDiskWritesNothing)
{
    {
        // The save joins the open transaction and leaves it open. Leaving the scope without a
        // commit rolls the insert back.
        Transaction tx = m_db->transaction();
        Recordset rs;
        ASSERT_TRUE(m_db->openRecordset(rs, "select * from Project").ok());
        rs.addNew();
        rs.setValue("ProjectName", "inside");
        ASSERT_TRUE(m_db->saveRecordset(rs).ok());
        EXPECT_TRUE(m_db->inTransaction());
    } // the caller gave up: the save goes with the transaction
    EXPECT_EQ(scalar("select count(*) from Project where ProjectName='inside'"), 0);

    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "PRAGMA page_count").ok());
    ASSERT_TRUE(
        m_db->executeScript(QStringLiteral("PRAGMA max_page_count=%1").arg(rs.value(0).toInt() + 1))
            .ok());
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task").ok());
    // 500 added rows of 200 characters each need far more than one free page.
    for (int i = 0; i < 500; ++i) {
        rs.addNew();
        rs.setValue("TskName", QString(200, QChar(u'a' + i % 26)));
    }
    // The failed save reports the full file by its path, writes none of the 500 rows, and leaves
    // no transaction open.
    Status st = m_db->saveRecordset(rs);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains("is full")) << st.error().toStdString();
    EXPECT_TRUE(st.error().contains(m_db->path()));
    EXPECT_EQ(scalar("select count(*) from Task"), 4);
    EXPECT_FALSE(m_db->inTransaction());
}

TEST_F(RecordsetTest, CancelBatchRestoresWhatWasRead)
{
    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Task order by PKey").ok());
    rs.setValue("TskName", "changed");
    rs.moveNext();
    rs.deleteRecord();
    rs.addNew();
    // cancelBatch drops the change to banana, undoes the delete and removes the added row, so four
    // rows read as before remain.
    rs.cancelBatch();
    EXPECT_FALSE(rs.hasPendingChanges());
    EXPECT_EQ(rs.recordCount(), 4);
    rs.moveFirst();
    EXPECT_EQ(rs.value("TskName").toString(), "banana");
}

// Rows are held packed and become QVariants when read: every kind SQLite stores must come back
// as it was read, through changes, deletions, a save, a cancel and copies.
TEST_F(RecordsetTest, EveryKindOfValueComesBackAsReadAndAsSet)
{
    // V has no declared type, so each row stores a different kind of value. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so it must stay a 64-bit integer. Row 3 has a NUL
    // inside text, rows 4 and 5 are blobs, and 1e308 is near the top of the double range.
    ASSERT_TRUE(m_db->executeScript(R"sql(
        CREATE TABLE Mixed (PKey INTEGER PRIMARY KEY, V, W TEXT);
        INSERT INTO Mixed VALUES
          (1, 9007199254740993, 'Grüße, ☃ and 😀'), (2, -0.5, ''), (3, 'x' || char(0) || 'y', NULL),
          (4, X'00FF10', 'four'), (5, X'', 'five'), (6, NULL, 'six'), (7, 1e308, 'seven');
    )sql")
                    .ok());
    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "select * from Mixed order by PKey").ok());
    const int v = rs.fieldIndex("V"), w = rs.fieldIndex("W");
    // The expected values are indexed by PKey - 1. The type must match as well as the value, so an
    // integer must not come back as a double, or a blob as text.
    const QVariant expected[] = {QVariant(qlonglong(9007199254740993LL)),
                                 QVariant(-0.5),
                                 QVariant(QString::fromUtf8("x\0y", 3)),
                                 QVariant(QByteArray("\x00\xff\x10", 3)),
                                 QVariant(QByteArray("")),
                                 QVariant(),
                                 QVariant(1e308)};
    // Checks the record count, then walks the visible rows and compares each row's V and PKey with
    // the row numbers given, in order.
    auto check = [&](Recordset &r, const QList<int> &rows, const char *when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(r.recordCount(), rows.size());
        int i = 0;
        for (r.moveFirst(); !r.eof(); r.moveNext(), ++i) {
            const int row = rows[i];
            SCOPED_TRACE(row);
            const QVariant got = r.value(v);
            EXPECT_EQ(got.typeId(), expected[row - 1].typeId());
            EXPECT_EQ(got, expected[row - 1]);
            EXPECT_EQ(r.value("PKey").toInt(), row);
        }
    };
    check(rs, {1, 2, 3, 4, 5, 6, 7}, "as read");
    rs.moveFirst();
    EXPECT_EQ(rs.value(w).toString(), QString::fromUtf8("Grüße, ☃ and 😀"));
    EXPECT_EQ(rs.value(w).typeId(), QMetaType::QString);
    rs.moveNext();
    EXPECT_EQ(rs.value(w).toString(), "");
    // Row 2 holds an empty text and row 3 a Null W, and the two must stay different.
    EXPECT_FALSE(isNull(rs.value(w))) << "an empty text is not Null";
    rs.moveNext();
    EXPECT_TRUE(isNull(rs.value(w)));

    // A text set by the program comes back exactly, a lone surrogate included, and a cell set
    // again and again keeps only its last value.
    const QString odd = QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b");
    rs.moveFirst();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(rs.setValue(w, QStringLiteral("edit %1").arg(i)));
    // Only the last of the 1001 values set on the cell is kept, a lone high surrogate included,
    // and the original stays the value as read.
    ASSERT_TRUE(rs.setValue(w, odd));
    EXPECT_EQ(rs.value(w).toString(), odd);
    EXPECT_EQ(rs.originalValue(w).toString(), QString::fromUtf8("Grüße, ☃ and 😀"));
    // The filter takes PKey 1 and PKey 4 in that order, so the copy's second row holds the
    // three-byte blob.
    auto copied = CopyRecordset(rs, "W = 'four' or PKey = 1");
    ASSERT_TRUE(copied.ok());
    Recordset copy = copied.value();
    copy.moveFirst();
    EXPECT_EQ(copy.value(w).toString(), odd) << "a copy takes the current values";
    copy.moveNext();
    EXPECT_EQ(copy.value(v), expected[3]);
    // cancelBatch restores the first row of rs. The copy keeps its own values, since it shares
    // nothing with rs.
    rs.cancelBatch();
    rs.moveFirst();
    EXPECT_EQ(rs.value(w).toString(), QString::fromUtf8("Grüße, ☃ and 😀"));
    copy.moveFirst();
    EXPECT_EQ(copy.value(w).toString(), odd) << "the copy does not share the cancel";

    // Rows deleted by a save go, and the rows after them keep their own values.
    Recordset before = rs;
    // Positions count only visible rows. After PKey 2 is deleted, the visible rows are 1, 3, 4 and
    // 5, so position 4 is PKey 5.
    ASSERT_TRUE(rs.setAbsolutePosition(2));
    ASSERT_TRUE(rs.deleteRecord());
    ASSERT_TRUE(rs.setAbsolutePosition(4)); // PKey 5, after the deleted row
    ASSERT_TRUE(rs.setValue(w, QStringLiteral("FIVE")));
    rs.addNew();
    ASSERT_TRUE(rs.setValue(w, QStringLiteral("added")));
    // The save removes PKey 2 and adds PKey 8, so seven rows remain. The filter then hides the new
    // row so that check sees only rows with expected values.
    ASSERT_TRUE(m_db->saveRecordset(rs).ok());
    ASSERT_EQ(rs.recordCount(), 7);
    rs.moveLast();
    EXPECT_EQ(rs.value(w).toString(), "added");
    EXPECT_EQ(rs.value("PKey").toInt(), 8);
    ASSERT_TRUE(rs.setFilter("PKey < 8").ok());
    check(rs, {1, 3, 4, 5, 6, 7}, "after the save");
    rs.moveFirst();
    ASSERT_TRUE(rs.find("PKey = 5"));
    EXPECT_EQ(rs.value(w).toString(), "FIVE");
    // before was copied before the edits, so it still holds all seven rows.
    check(before, {1, 2, 3, 4, 5, 6, 7}, "a copy taken before the save");

    Recordset again;
    ASSERT_TRUE(
        m_db->openRecordset(again, "select * from Mixed where PKey < 8 order by PKey").ok());
    check(again, {1, 3, 4, 5, 6, 7}, "read again");
    // This sort also ignores case: four comes before FIVE, and both come after Grüße. PKey 3 has a
    // Null W, which sorts last in descending order and reads as the empty string.
    ASSERT_TRUE(again.setSort("W desc").ok());
    QStringList order;
    for (again.moveFirst(); !again.eof(); again.moveNext())
        order << again.value(w).toString();
    EXPECT_EQ(order, QStringList({"six", "seven", QString::fromUtf8("Grüße, ☃ and 😀"), "four",
                                  "FIVE", ""}));
}
