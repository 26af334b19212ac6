#pragma once

#include <QString>

namespace velmora {

// The text of an HTML mail body for the notes of a message without a text part: tags removed,
// scripts, styles and comments dropped, entities decoded, blocks and line breaks as lines, runs
// of blanks as one.
QString htmlToText(const QString &html);

} // namespace velmora
