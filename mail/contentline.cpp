/*
 * Escaping and folding helpers for vCard and iCalendar content lines. Text values are escaped,
 * structured components are escaped one by one and joined by semicolons, and a finished line is
 * folded by counting UTF-8 octets.
 */
#include "mail/contentline.h"

namespace velmora {

QString escapeContentText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' || c == u';' || c == u',') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            // A CR LF pair becomes one "\n", and so does a lone CR.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            out += QStringLiteral("\\n");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c.unicode() < 0x20 && c != u'\t') {
            continue; // other control characters have no place in a content line
        } else {
            out += c;
        }
    }
    return out;
}

QString structuredValue(const QStringList &components)
{
    QStringList escaped;
    for (const QString &c : components)
        escaped << escapeContentText(c);
    return escaped.join(u';');
}

QByteArray foldContentLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    int used = 0; // octets on the current physical line
    for (qsizetype i = 0; i < bytes.size();) {
        // The length of the UTF-8 sequence that starts here.
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int n = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        if (used + n > 75) {
            out += "\r\n ";
            // The space that starts a continuation line counts as one octet, so continuation lines
            // also stay within 75. For example, 80 ASCII characters give 75 octets, a fold, then "
            // " plus 5.
            used = 1;
        }
        out += bytes.mid(i, n);
        used += n;
        i += n;
    }
    return out + "\r\n";
}

} // namespace velmora
