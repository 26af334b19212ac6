#pragma once

// A database with the program's schema in a private program folder, for the edit tests.

#include "core/dataaccess.h"
#include "core/database.h"
#include "core/recordset.h"
#include "core/session.h"
#include "data/schema.h"
#include "tests/support/testsupport.h"

#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

namespace velmora::test {

class EditDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_home.file(QStringLiteral("plandb.mdb"));
        const Status created = createDatabaseFile(m_path);
        ASSERT_TRUE(created.ok()) << created.error().toStdString();
        auto opened = Database::open(m_path);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        m_db = opened.value();
    }
    void TearDown() override
    {
        Session::current().reset();
        Database::closeAll();
    }

    // The session works on this database, logged on as the administrator (user 1).
    void logOn()
    {
        Session &s = Session::current();
        s.reset();
        s.ConnectString = BuildConnectionString("1", m_path, "", "", "");
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
    }

    void run(const QString &sql)
    {
        const Status s = m_db->executeScript(sql);
        ASSERT_TRUE(s.ok()) << s.error().toStdString();
    }
    // Every row of a query, values as the record set gives them.
    QVector<QVariantList> rows(const QString &sql)
    {
        Recordset rs;
        const Status s = m_db->openRecordset(rs, sql);
        EXPECT_TRUE(s.ok()) << s.error().toStdString();
        QVector<QVariantList> out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QVariantList row;
            for (int f = 0; f < rs.fieldCount(); ++f)
                row.append(rs.value(f));
            out.append(row);
        }
        return out;
    }

    TempHome m_home;
    QString m_path;
    Database *m_db = nullptr;
};

} // namespace velmora::test
