#include "tests/support/testsupport.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace velmora::test {

QString savePng(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("VELMORA_TEST_OUTPUT");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/velmora-test-output");
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace velmora::test
