/*
 * Parses vCard data into VCard records. The bytes are split into physical lines and unfolded into
 * logical lines. For each line, the head before the first unquoted colon is parsed into name,
 * group and parameters, and its value is decoded by ENCODING and CHARSET. readVCards tracks
 * BEGIN/END depth so only top-level cards collect properties; backslash escapes in values are left
 * in place and undone on demand by text() and components().
 */
#include "mail/vcardreader.h"

#include <QStringDecoder>

#include <cctype>

namespace velmora {
namespace {

// The physical lines of the file, CRLF, LF or a lone CR ending each.
QVector<QByteArray> physicalLines(const QByteArray &data)
{
    QVector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n') continue;
        // Each terminator closes a line, so blank lines come out as empty entries: "A\r\n\r\nB"
        // gives A, an empty line, then B.
        lines.append(data.mid(start, i - start));
        // CR LF counts as one terminator; a CR followed by anything else ends the line on its own.
        if (c == '\r' && i + 1 < n && data.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(data.mid(start));
    return lines;
}

// Where the value begins: the first colon outside double quotes; -1 when there is none.
qsizetype valueColon(const QByteArray &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        // Quotes toggle, so a colon inside a quoted parameter value does not end the head.
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return i;
    }
    return -1;
}

bool quotedPrintable(const QByteArray &line)
{
    const qsizetype colon = valueColon(line);
    // colon > 0 requires a non-empty head; the word is looked for anywhere in it, whether written
    // as ENCODING=QUOTED-PRINTABLE or as a bare parameter.
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// Unfolds continuation lines (a leading blank or tab) and the soft line breaks of
// quoted-printable values, on the bytes.
QVector<QByteArray> logicalLines(const QByteArray &data)
{
    QVector<QByteArray> out;
    bool softBreak = false;
    for (const QByteArray &line : physicalLines(data)) {
        // After a soft break, the next physical line is appended whole, even when empty or
        // starting with a blank.
        if (softBreak && !out.isEmpty()) {
            out.last().append(line);
        } else if (!out.isEmpty() && !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            out.last().append(line.mid(1));
        } else if (!line.isEmpty()) {
            out.append(line);
        } else {
            continue;
        }
        // The trailing '=' is removed only on quoted-printable lines, e.g.
        // "NOTE;QUOTED-PRINTABLE:ab=" followed by "cd" becomes "NOTE;QUOTED-PRINTABLE:abcd".
        softBreak = out.last().endsWith('=') && quotedPrintable(out.last());
        if (softBreak) out.last().chop(1);
    }
    return out;
}

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Only "=" and two hex digits is a byte: a number parser would also take "=-1" or "=+F".
        if (in.at(i) == '=' && i + 2 < in.size() && std::isxdigit(uchar(in.at(i + 1))) &&
            std::isxdigit(uchar(in.at(i + 2)))) {
            // E.g. "=4A" becomes the single byte 0x4A and i skips both digits; a lone "=" or "=4"
            // at the end is copied as it is.
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
            continue;
        }
        out.append(in.at(i));
    }
    return out;
}

// RFC 6868: ^n is a line break, ^' a double quote, ^^ a caret.
QString unescapeParam(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'^' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'n' || next == u'N') {
                out += u'\n';
                ++i;
                continue;
            }
            if (next == u'\'') {
                out += u'"';
                ++i;
                continue;
            }
            if (next == u'^') {
                out += u'^';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Splits at `separator` outside double quotes.
QStringList splitOutsideQuotes(const QString &text, QChar separator)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"') quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(current);
    return parts;
}

QString unquote(QString text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return unescapeParam(text);
}

bool parseHead(const QString &head, VCardProperty *property)
{
    const QStringList parts = splitOutsideQuotes(head, u';');
    QString name = parts.first().trimmed();
    // The last dot separates the group: "item1.TEL" gives group item1 and name TEL.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        property->group = name.left(dot);
        name = name.mid(dot + 1);
    }
    if (name.isEmpty()) return false;
    property->name = name.toUpper();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &param = parts.at(i);
        const qsizetype eq = param.indexOf(u'=');
        // A bare parameter ("TEL;WORK;VOICE") is a type in the 2.1 dialect.
        const QString key = eq < 0 ? QStringLiteral("TYPE") : param.left(eq).trimmed().toUpper();
        const QString values = eq < 0 ? param : param.mid(eq + 1);
        // operator[] creates the entry even when every value turns out empty, so a key can map to
        // an empty list; param() handles that case.
        QStringList &list = property->params[key];
        for (const QString &v : splitOutsideQuotes(values, u',')) {
            const QString value = unquote(v.trimmed());
            // TYPE="work,voice" lists types inside one quoted value.
            if (key == QLatin1String("TYPE"))
                list += value.split(u',', Qt::SkipEmptyParts);
            else
                list.append(value);
        }
    }
    return true;
}

QString decodeValue(QByteArray bytes, const VCardProperty &property)
{
    if (property.param(QStringLiteral("ENCODING"))
            .compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0)
        bytes = decodeQuotedPrintable(bytes);
    const QString charset = property.param(QStringLiteral("CHARSET"));
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        // An unknown charset name falls back to UTF-8, like a property without CHARSET.
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

bool VCardProperty::hasType(const QString &type) const
{
    const auto it = params.constFind(QStringLiteral("TYPE"));
    if (it == params.constEnd()) return false;
    for (const QString &t : *it)
        if (t.compare(type, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString VCardProperty::param(const QString &name) const
{
    const auto it = params.constFind(name.toUpper());
    return it == params.constEnd() || it->isEmpty() ? QString() : it->first();
}

QString unescapeVCardText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        // Only n or N maps to a line break; any other escaped character stands for itself, e.g.
        // backslash-comma gives a comma, and a trailing lone backslash is kept.
        out += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
    }
    return out;
}

QStringList VCardProperty::components() const
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            // An escaped pair is kept whole so that an escaped semicolon does not split;
            // unescapeVCardText removes the backslash afterwards.
            current += c;
            current += value.at(++i);
        } else if (c == u';') {
            parts.append(unescapeVCardText(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last component is always added, so "Doe;John;;" gives four parts, the last two empty.
    parts.append(unescapeVCardText(current));
    return parts;
}

QString VCardProperty::text() const
{
    return unescapeVCardText(value);
}

const VCardProperty *VCard::first(const QString &name) const
{
    // Names are stored in upper case, so the name looked up must be upper case too.
    for (const VCardProperty &p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

QVector<const VCardProperty *> VCard::all(const QString &name) const
{
    QVector<const VCardProperty *> out;
    for (const VCardProperty &p : properties)
        if (p.name == name) out.append(&p);
    return out;
}

QVector<VCard> readVCards(const QByteArray &data)
{
    QByteArray bytes = data;
    // A UTF-8 byte-order mark at the start is dropped so it does not become part of the first
    // property name.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QVector<VCard> cards;
    int depth = 0; // cards nested in 2.1 AGENT properties are not read as cards of their own
    for (const QByteArray &line : logicalLines(bytes)) {
        const qsizetype colon = valueColon(line);
        // Skips lines without a colon or with nothing before it.
        if (colon <= 0) continue;
        VCardProperty property;
        if (!parseHead(QString::fromUtf8(line.left(colon)), &property)) continue;
        property.value = decodeValue(line.mid(colon + 1), property);
        if (property.name == QLatin1String("BEGIN") &&
            property.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            // Only the outermost BEGIN opens a card; inner ones just deepen the nesting.
            if (depth++ == 0) cards.append(VCard());
            continue;
        }
        if (property.name == QLatin1String("END") &&
            property.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            if (depth > 0) --depth;
            continue;
        }
        // Properties outside any card or inside a nested one are dropped; at depth 1, cards.last()
        // always exists because the outermost BEGIN appended it.
        if (depth != 1) continue;
        if (property.name == QLatin1String("VERSION"))
            cards.last().version = property.value.trimmed();
        cards.last().properties.append(std::move(property));
    }
    return cards;
}

} // namespace velmora
