/*
 * Tests writeRowsetXml and readRowsetXml, which turn a Recordset, its field schema and pending
 * changes into a rowset XML document and back. expectSameRecordset compares two record sets field
 * by field and stored row by stored row, statuses and originals included. One test round-trips a
 * database record set and then saves the read-back pending rows. One reads a hand-written document
 * in the rs: and z: namespaces. The last one sends texts XML cannot carry through a record set
 * built in memory.
 */
#include "core/conversions.h"
#include "core/rowsetxml.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::TestDatabase;

namespace {

// Compares stored rows, deleted ones included, not the visible ones. Values are compared as text,
// so two doubles match only if their printed digits match.
void expectSameRecordset(const Recordset &a, const Recordset &b)
{
    ASSERT_EQ(a.fieldCount(), b.fieldCount());
    for (int f = 0; f < a.fieldCount(); ++f) {
        SCOPED_TRACE(a.field(f).name.toStdString());
        EXPECT_EQ(a.field(f).name, b.field(f).name);
        EXPECT_EQ(a.field(f).type, b.field(f).type);
        EXPECT_EQ(a.field(f).baseTable, b.field(f).baseTable);
        EXPECT_EQ(a.field(f).baseColumn, b.field(f).baseColumn);
        EXPECT_EQ(a.field(f).key, b.field(f).key);
    }
    ASSERT_EQ(a.storedRowCount(), b.storedRowCount());
    for (int r = 0; r < a.storedRowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(a.storedStatus(r), b.storedStatus(r));
        for (int f = 0; f < a.fieldCount(); ++f) {
            SCOPED_TRACE(a.field(f).name.toStdString());
            const QVariant &x = a.storedValue(r, f), &y = b.storedValue(r, f);
            EXPECT_EQ(isNull(x), isNull(y));
            if (!isNull(x)) {
                EXPECT_EQ(x.toString(), y.toString()); // 17 digits: the same double
            }
            EXPECT_EQ(a.storedOriginal(r, f).toString(), b.storedOriginal(r, f).toString());
        }
    }
}

} // namespace

TEST_F(TestDatabase, RowsetXmlCarriesNullsDatesDoublesAndEveryKindOfChange)
{
    // The name needs XML escaping and Notes spans two lines. 1e-300 and 0.30000000000000004 need
    // every digit to come back as the same double.
    ASSERT_TRUE(m_db->executeScript(R"sql(
        INSERT INTO Task (PKey, TskName, StartDate, EstimateCost, Done, Notes) VALUES
          (1, 'O''Brien <&> "q"', 39889.5, 0.30000000000000004, 1, 'two
lines'),
          (2, 'Ünïcödé ✓', NULL, 1e-300, 0, NULL),
          (3, 'to delete', 45000.123456, 2.5, 0, 'x'),
          (4, 'to change', 45001, 3, 0, 'n');
    )sql")
                    .ok());
    Recordset rs;
    // The computed column's name has a space, so the document carries it in rs:name instead of as
    // a plain attribute name.
    ASSERT_TRUE(m_db->openRecordset(
                        rs, "select *, EstimateCost * 2 as [Total Cost] from Task order by PKey")
                    .ok());
    // PKey 4 is changed, a change to Null and a time with milliseconds included. PKey 3 is deleted
    // and one row is added, so the document holds an update, a delete and an insert.
    rs.moveLast();
    ASSERT_TRUE(rs.setValue("TskName", "changed"));
    ASSERT_TRUE(rs.setValue("Notes", QVariant())); // a change to Null
    ASSERT_TRUE(rs.setValue("StartDate", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 125))));
    rs.movePrevious();
    ASSERT_TRUE(rs.deleteRecord());
    rs.addNew();
    ASSERT_TRUE(rs.setValue("TskName", "inserted"));
    ASSERT_TRUE(rs.setValue("EstimateCost", 0.1));

    auto xml = writeRowsetXml(rs);
    ASSERT_TRUE(xml.ok()) << xml.error().toStdString();
    EXPECT_TRUE(xml->contains("rs:insert"));
    EXPECT_TRUE(xml->contains("rs:original"));
    EXPECT_TRUE(xml->contains("rs:delete"));
    EXPECT_TRUE(xml->contains("rs:name=\"Total Cost\""));
    // Doubles are written with enough digits to round-trip, and dates in ISO form without a zone.
    EXPECT_TRUE(xml->contains("EstimateCost=\"0.30000000000000004\""));
    EXPECT_TRUE(xml->contains("StartDate=\"2009-03-17T12:00:00\""));

    Recordset back;
    const Status read = readRowsetXml(xml.value(), back);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    expectSameRecordset(rs, back);
    // Rows 1, 2 and 4 plus the added row are visible. The deleted row is stored but not counted.
    EXPECT_EQ(back.recordCount(), 4) << "three rows as read, one added, one deleted";

    // What a save sends: the pending rows only; the server applies them as a batch.
    auto pending = writeRowsetXml(rs, true);
    ASSERT_TRUE(pending.ok());
    EXPECT_FALSE(pending->contains("Ünïcödé")) << "unchanged rows stay at home";
    ASSERT_TRUE(readRowsetXml(pending.value(), back).ok());
    EXPECT_EQ(back.storedRowCount(), 3);
    EXPECT_TRUE(back.hasPendingChanges());
    ASSERT_TRUE(m_db->saveRecordset(back).ok());
    EXPECT_EQ(scalar("select count(*) from Task"), 4);
    EXPECT_EQ(scalar("select count(*) from Task where PKey=4 and TskName='changed' and Notes is "
                     "null"),
              1);
    EXPECT_EQ(scalar("select count(*) from Task where PKey=3"), 0);
    EXPECT_EQ(scalar("select count(*) from Task where TskName='inserted'"), 1);
}

TEST(RowsetXml, ReadsTheDocumentsAdoWrites)
{
    // The attribute name c2 is only a key for the row elements. rs:name gives the field its
    // visible name Last Login.
    const QByteArray xml = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='pKey' rs:number='1' rs:basetable='users' rs:basecolumn='PKey'
			 rs:keycolumn='true' rs:autoincrement='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'
			 rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='UserName' rs:number='2' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='string' dt:maxLength='50'/>
		</s:AttributeType>
		<s:AttributeType name='c2' rs:name='Last Login' rs:number='3' rs:nullable='true'>
			<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16'/>
		</s:AttributeType>
		<s:AttributeType name='Active' rs:number='4'>
			<s:datatype dt:type='boolean' dt:maxLength='2'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row pKey='1' UserName='admin' c2='2009-03-17T10:00:00' Active='True'/>
	<z:row pKey='2' Active='False'/>
	<rs:update>
		<rs:original>
			<z:row pKey='3' UserName='old' Active='True'/>
		</rs:original>
		<z:row UserName='new'/>
	</rs:update>
</rs:data>
</xml>)";
    Recordset rs;
    const Status st = readRowsetXml(xml, rs);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    ASSERT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.field(2).name, "Last Login");
    EXPECT_EQ(rs.field(2).type, AdoType::Date);
    EXPECT_TRUE(rs.field(0).key);
    // Two plain rows and one update. The update's rs:original row gives the values as read and its
    // second row only the changed UserName, so the row reads as Modified with both values.
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.value("Last Login").toDateTime(), QDateTime(QDate(2009, 3, 17), QTime(10, 0)));
    EXPECT_TRUE(rs.value("Active").toBool());
    rs.moveNext();
    // A row element without a UserName attribute reads as Null.
    EXPECT_TRUE(isNull(rs.value("UserName")));
    rs.moveNext();
    EXPECT_EQ(rs.status(), Recordset::RowStatus::Modified);
    EXPECT_EQ(rs.value("UserName").toString(), "new");
    EXPECT_EQ(rs.originalValue(1).toString(), "old");

    // A document that is not a rowset, or not XML at all, is refused and leaves the record set
    // closed.
    EXPECT_FALSE(readRowsetXml("<html>Error connect</html>", rs).ok());
    EXPECT_FALSE(readRowsetXml("not xml at all", rs).ok());
    EXPECT_FALSE(rs.isOpen());
}

// Texts XML cannot carry, and texts that look like their encoding, come back unchanged, as
// values, originals and field names.
TEST(RowsetXmlText, EveryTextTravelsUnchanged)
{
    // Private-use character U+E000, used in the strings below that look like an escape, so they
    // must not be read back as one.
    const QChar esc(char16_t(0xE000));
    // Control characters, U+FFFF, U+FFFE, NUL and lone surrogates of either half cannot be written
    // as XML characters. A whole surrogate pair, tab, newline and carriage return can.
    const QString texts[] = {
        QStringLiteral("plain"),
        QString(QChar(char16_t(1))) + QStringLiteral("name"),
        QString(QChar(char16_t(0xFFFF))),
        QString(QChar(char16_t(0xFFFE))) + QChar(char16_t(0)),
        QString(QChar(char16_t(0xD800))) + QStringLiteral("half"),
        QStringLiteral("half") + QChar(char16_t(0xDC00)),
        QString::fromUtf8("\xF0\x9F\x98\x80 whole pair"),
        esc + QStringLiteral("0041"),
        QString(2, esc) + QStringLiteral("00"),
        QStringLiteral("tab\tline\nreturn\r bell\x07"),
        QString(esc),
    };
    Field text;
    text.name = QStringLiteral("Odd") + QChar(char16_t(2));
    text.type = AdoType::VarWChar;
    text.baseTable = QStringLiteral("Task");
    text.baseColumn = QStringLiteral("TskName");
    // Each row is loaded as Modified with an original that differs from its value by a trailing
    // U+001F, so both the value and the rs:original copy must round-trip. The field name with
    // U+0002 tests the schema as well.
    Recordset rs({text});
    for (const QString &t : texts)
        rs.appendLoadedRow({t}, Recordset::RowStatus::Modified, {t + QStringLiteral("\x1f")});
    const Result<QByteArray> xml = writeRowsetXml(rs);
    ASSERT_TRUE(xml.ok()) << xml.error().toStdString();
    Recordset back;
    const Status read = readRowsetXml(*xml, back);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    ASSERT_EQ(back.storedRowCount(), int(std::size(texts)));
    EXPECT_EQ(back.field(0).name, text.name);
    for (int r = 0; r < back.storedRowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(back.storedValue(r, 0).toString(), texts[r]);
        EXPECT_EQ(back.storedOriginal(r, 0).toString(), texts[r] + QStringLiteral("\x1f"));
    }
}
