#include "tests/support/testsupport.h"

#include "core/programfolder.h"

#include <QDir>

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

} // namespace velmora::test
