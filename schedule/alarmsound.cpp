#include "schedule/alarmsound.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#ifdef VELMORA_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#endif

namespace velmora {

void PlaySoundFile(const QString &path)
{
#ifdef VELMORA_HAVE_MULTIMEDIA
    if (!QFileInfo(path).isFile() || QMediaDevices::audioOutputs().isEmpty()) return;
    // One effect for the run: a second alarm while the first plays starts it again.
    static QPointer<QSoundEffect> effect;
    if (!effect) effect = new QSoundEffect(qApp);
    if (effect->source() != QUrl::fromLocalFile(path)) effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
#else
    Q_UNUSED(path)
    QApplication::beep();
#endif
}

} // namespace velmora
