#pragma once

#include <QString>

namespace velmora {

// Plays a wave file without waiting for it to end. A missing file or a machine without an audio
// output plays nothing and says nothing; a build without Qt Multimedia beeps instead.
void PlaySoundFile(const QString &path);

} // namespace velmora
