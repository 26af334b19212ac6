/*
 * Saves a widget's rendering as name.png under testOutputPath and returns that path even when
 * saving fails.
 */
#include "tests/support/testsupport.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace velmora::test {

QString savePng(QWidget *widget, const QString &name)
{
    const QString path = testOutputPath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

} // namespace velmora::test
