/*
 * Helpers for tests: TempHome points VELMORA_HOME and VELMORA_SHARE at a temporary folder and
 * restores them on destruction, testOutputPath picks where files for inspection go, and queryText
 * reads one value from an SQLite file.
 */
#include "tests/support/testsupport.h"

#include "core/programfolder.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace velmora::test {

TempHome::TempHome()
    : m_oldHome(qgetenv("VELMORA_HOME"))
    , m_oldShare(qgetenv("VELMORA_SHARE"))
{
    qputenv("VELMORA_HOME", m_dir.path().toUtf8());
    // A test's program folder starts empty: no delivered files are seeded into it.
    qputenv("VELMORA_SHARE", m_dir.filePath(QStringLiteral(".no-share")).toUtf8());
    resetProgramFolder();
}

TempHome::~TempHome()
{
    // An old value that was empty leaves the variable unset rather than set to empty.
    if (m_oldHome.isEmpty())
        qunsetenv("VELMORA_HOME");
    else
        qputenv("VELMORA_HOME", m_oldHome);
    if (m_oldShare.isEmpty())
        qunsetenv("VELMORA_SHARE");
    else
        qputenv("VELMORA_SHARE", m_oldShare);
    resetProgramFolder();
}

QString buildShare()
{
    return qEnvironmentVariable("VELMORA_TEST_SHARE");
}

QString testOutputPath(const QString &name)
{
    QString dir = qEnvironmentVariable("VELMORA_TEST_OUTPUT");
    // Example: with VELMORA_TEST_OUTPUT unset, the name "x.png" gives
    // <tempPath>/velmora-test-output/x.png, and the folder is made if missing.
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/velmora-test-output");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

QString queryText(const QString &db, const QString &sql, int busyTimeoutMs)
{
    sqlite3 *c = nullptr;
    QString result;
    // The file is opened without SQLITE_OPEN_CREATE, so a missing file fails and yields "".
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &c, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        if (busyTimeoutMs > 0) sqlite3_busy_timeout(c, busyTimeoutMs);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(c, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    // Called on every path, since open can hand back a handle even when it fails.
    sqlite3_close(c);
    return result;
}

} // namespace velmora::test
