#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora {

// The content lines vCard (RFC 6350) and iCalendar (RFC 5545) files are made of.

// A text value with backslash, semicolon, comma and line breaks escaped.
QString escapeContentText(const QString &text);
// The components of a structured value ("N", "ADR", "ORG"), each escaped, joined by ";".
QString structuredValue(const QStringList &components);
// One line as UTF-8, folded so that no line passes 75 octets, never inside a character; ends
// in CR LF.
QByteArray foldContentLine(const QString &line);

} // namespace velmora
