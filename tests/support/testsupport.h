#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

class QWidget;

namespace velmora::test {

// A private program folder for one test: VELMORA_HOME points at it while the object lives.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldShare;
};

// Where a test leaves a file for a look by eye: <build>/test-output/<name> under ctest, else a
// folder in /tmp, never the working folder.
QString testOutputPath(const QString &name);

// Saves what a window shows to <build>/test-output/<name>.png for a look by eye.
QString savePng(QWidget *widget, const QString &name);

// The build tree's share folder (delivered databases, help pages).
QString buildShare();

// The first value of a query on a database file, read on a plain connection of its own as the
// next program to open the file would see it; "" on any failure. `busyTimeoutMs` waits that
// long for another connection's lock.
QString queryText(const QString &db, const QString &sql, int busyTimeoutMs = 0);

} // namespace velmora::test

// Failure messages show texts as text rather than as UTF-16 code units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
