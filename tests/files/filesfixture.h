#pragma once

// Shared by the tests of database files: a small Velmora database with rows, archives written
// with libzip under any entry names, and the real zip tools.

#include "core/database.h"
#include "tests/core/testdb.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include <utility>
#include <vector>

namespace velmora::test {

// Runs a program and returns its exit code (-1 when it did not run), with its output.
inline int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr,
                   QByteArray *err = nullptr, const QStringList &env = {})
{
    QProcess p;
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : env) {
            const qsizetype eq = kv.indexOf(u'=');
            if (eq < 0)
                e.remove(kv);
            else
                e.insert(kv.left(eq), kv.mid(eq + 1));
        }
        p.setProcessEnvironment(e);
    }
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(180000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A zip archive with the given entries, names as given (libzip writes "../x" as it is).
inline void writeZip(const QString &path,
                     const std::vector<std::pair<QString, QByteArray>> &entries)
{
    QFile::remove(path);
    if (entries.empty()) {
        // Only the end record: libzip writes no file for an archive without entries.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        return;
    }
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, bytes] : entries) {
        void *copy = malloc(size_t(bytes.size()));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(bytes.size()), 1);
        ASSERT_GE(zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of a folder, hidden ones included.
inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

inline void execOn(const QString &db, const QString &sql)
{
    sqlite3 *c = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &c), SQLITE_OK);
    char *message = nullptr;
    const int rc = sqlite3_exec(c, sql.toUtf8().constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(c);
}

// A Velmora database of the test schema with `tasks` named rows ("T-0" ...).
inline void makeDatabase(const QString &path, int tasks, const QString &prefix = "T")
{
    const Status st = Database::create(path, QString::fromUtf8(kTestSchema));
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    if (tasks <= 0) return;
    execOn(path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n "
                                "WHERE i+1<%1) INSERT INTO Task (TskName, EstimateCost, Notes) "
                                "SELECT '%2-'||i, i, hex(randomblob(64)) FROM n")
                     .arg(tasks)
                     .arg(prefix));
}

} // namespace velmora::test
