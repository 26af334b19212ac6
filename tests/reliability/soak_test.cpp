#include "soak.h"

#include "tests/support/testsupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace velmora;

// Four copies of the program save, change, delete and read on one database file at once, each
// a few hundred steps: afterwards every row any of them committed is there with the values it
// wrote last, nothing it deleted or failed to save is, no key is given twice, nobody met a
// "locked" error, and the file is whole. (Longer runs: scripts/soak.sh.)
TEST(ConcurrencySoak, FourProcessesOnOneFileLoseNothing)
{
    constexpr int kProcesses = 4;
    constexpr int kOperations = 300;
    test::TempHome home;
    const QString db = home.file("soak.mdb");
    const Status prepared = reliability::prepareSoakDatabase(db);
    ASSERT_TRUE(prepared.ok()) << prepared.error().toStdString();

    QStringList logs;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 1; i <= kProcesses; ++i) {
        logs << home.file(QStringLiteral("worker%1.log").arg(i));
        auto p = std::make_unique<QProcess>();
        p->start(VELMORA_RELIABILITY,
                 {"soak-worker", db, QString::number(i), QString::number(kOperations),
                  QString::number(100 + i), logs.last()});
        workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(p->readAllStandardError().isEmpty());
    }

    const reliability::SoakFigures f = reliability::checkSoak(db, logs);
    const std::string summary = reliability::soakSummary(f, 0).toStdString();
    EXPECT_TRUE(f.problems.isEmpty()) << summary << f.problems.join('\n').toStdString();
    EXPECT_EQ(f.operations, kProcesses * kOperations) << summary;
    EXPECT_EQ(f.rowsLost, 0);
    EXPECT_EQ(f.doubledKeys, 0);
    EXPECT_EQ(f.lockedErrors, 0);
    EXPECT_EQ(f.integrity, "ok");
    // Every kind of work happened, so the figures above mean something.
    EXPECT_GT(f.batchRows, 0) << summary;
    EXPECT_GT(f.editorSaves, 0) << summary;
    EXPECT_GT(f.updates, 0) << summary;
    EXPECT_GT(f.deletes, 0) << summary;
    EXPECT_GT(f.reads, 0) << summary;
    EXPECT_GT(f.touches, 0) << summary;
}

// The check itself finds what a broken save would leave: a row a worker logged but the file
// lacks, a row nobody logged, a key claimed twice, and an error a worker met.
TEST(ConcurrencySoak, CheckFindsLostExtraAndDoubledRows)
{
    test::TempHome home;
    const QString db = home.file("soak.mdb");
    ASSERT_TRUE(reliability::prepareSoakDatabase(db).ok());
    {
        QProcess p;
        p.start(VELMORA_RELIABILITY, {"soak-worker", db, "1", "40", "7", home.file("worker1.log")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0);
    }
    QFile log(home.file("worker1.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = log.readAll().split('\n');
    log.close();
    // A task the worker created and still has at the end.
    QByteArray firstNew;
    for (const QByteArray &line : lines) {
        if (!line.startsWith("new\tTask\t")) continue;
        const QByteArray key = line.split('\t').value(2);
        if (!lines.contains("del\tTask\t" + key)) {
            firstNew = line;
            break;
        }
    }
    ASSERT_FALSE(firstNew.isEmpty());

    auto writeLog = [&](const QString &name, const QByteArray &content) {
        QFile f(home.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return home.file(name);
    };
    const QByteArray whole = lines.join('\n');
    EXPECT_TRUE(reliability::checkSoak(db, {home.file("worker1.log")}).problems.isEmpty());
    // The row another worker claims too, a row no log has, a locked error.
    const auto doubled = reliability::checkSoak(
        db, {home.file("worker1.log"), writeLog("twice.log", firstNew + "\ndone\t1\n")});
    EXPECT_EQ(doubled.doubledKeys, 1);
    QByteArray withoutFirst = whole;
    withoutFirst.replace(firstNew + '\n', "");
    const auto extra = reliability::checkSoak(db, {writeLog("extra.log", withoutFirst)});
    EXPECT_EQ(extra.extraRows, 1);
    const auto lost = reliability::checkSoak(
        db, {home.file("worker1.log"),
             writeLog("lost.log", "new\tTask\t999999\tw2-1\t0\nerror\tlocked\tnew\tdatabase is "
                                  "locked\ndone\t2\n")});
    EXPECT_EQ(lost.rowsLost, 1);
    EXPECT_EQ(lost.lockedErrors, 1);
    EXPECT_FALSE(lost.problems.isEmpty());
}
