#include "testdb.h"

#include <QProcess>

#include <gtest/gtest.h>

using velmora::test::TestDatabase;

// Two copies of the program saving new records into one file at the same time: every row of
// both arrives with its own key and stamps, and no "database is locked" reaches anyone.
TEST_F(TestDatabase, TwoProcessesWriteToOneFileAtTheSameTime)
{
    constexpr int kEach = 300;
    QProcess first, second;
    for (QProcess *p : {&first, &second})
        p->setProcessChannelMode(QProcess::SeparateChannels);
    first.start(VELMORA_DBWRITER, {m_path, QString::number(kEach), "A", "3"});
    second.start(VELMORA_DBWRITER, {m_path, QString::number(kEach), "B", "4"});
    for (QProcess *p : {&first, &second}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_TRUE(p->readAllStandardError().isEmpty());
    }
    EXPECT_EQ(scalar("select count(*) from Task"), 2 * kEach);
    EXPECT_EQ(scalar("select count(distinct PKey) from Task"), 2 * kEach);
    EXPECT_EQ(scalar("select count(*) from Task where TskName like 'A-%' and UserRecord=3"), kEach);
    EXPECT_EQ(scalar("select count(*) from Task where TskName like 'B-%' and UserRecord=4"), kEach);
    EXPECT_EQ(scalar("select count(*) from Task where EstimateCost = cast(substr(TskName, 3) as "
                     "integer)"),
              2 * kEach)
        << "each row got its own update, none another's";
    EXPECT_EQ(scalar("select count(*) from Task where TimeRecord is null"), 0);
}
