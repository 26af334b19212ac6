/*
 * Turns an HTML mail body into plain text in one pass over the markup. htmlToText decodes named
 * and numeric character references through decodeEntity and the name table. It drops comments,
 * declarations and the content of script, style, head and title, and folds white space outside pre
 * into single blanks. Block tags end lines and table cells are parted by a blank. A last pass
 * trims line ends, drops blank lines at both ends and keeps at most one blank line in a row.
 */
#include "mail/htmltext.h"

#include <QHash>
#include <QSet>

namespace velmora {

namespace {

// The HTML 4 names of U+00A0 .. U+00FF, in code order.
const char *const kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The table is built once, on first use. The 96 Latin-1 names map in order from U+00A0 (index 9,
// "copy", is U+00A9), then the other names are added. Lookups are case-sensitive, so "AMP" is not
// found.
const QHash<QString, char32_t> &entities()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        for (int i = 0; i < 96; ++i)
            t.insert(QString::fromLatin1(kLatin1Names[i]), char32_t(0xA0 + i));
        const std::pair<const char *, char32_t> more[] = {
            {"amp", U'&'},      {"lt", U'<'},       {"gt", U'>'},       {"quot", U'"'},
            {"apos", U'\''},    {"euro", 0x20AC},   {"hellip", 0x2026}, {"ndash", 0x2013},
            {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
            {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"bull", 0x2022},
            {"trade", 0x2122},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030},
            {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"OElig", 0x152},   {"oelig", 0x153},
            {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},    {"ensp", 0x2002},
            {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},
            {"lrm", 0x200E},    {"rlm", 0x200F},    {"minus", 0x2212},  {"larr", 0x2190},
            {"rarr", 0x2192},
        };
        for (const auto &[name, code] : more)
            t.insert(QString::fromLatin1(name), code);
        return t;
    }();
    return table;
}

// Tags that end a line of text where they open or close.
const QSet<QString> &blockTags()
{
    static const QSet<QString> tags = {
        QStringLiteral("p"),        QStringLiteral("div"),     QStringLiteral("br"),
        QStringLiteral("li"),       QStringLiteral("tr"),      QStringLiteral("table"),
        QStringLiteral("ul"),       QStringLiteral("ol"),      QStringLiteral("dl"),
        QStringLiteral("dt"),       QStringLiteral("dd"),      QStringLiteral("h1"),
        QStringLiteral("h2"),       QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),       QStringLiteral("h6"),      QStringLiteral("blockquote"),
        QStringLiteral("pre"),      QStringLiteral("hr"),      QStringLiteral("section"),
        QStringLiteral("article"),  QStringLiteral("header"),  QStringLiteral("footer"),
        QStringLiteral("address"),  QStringLiteral("center"),  QStringLiteral("form"),
        QStringLiteral("fieldset"), QStringLiteral("main"),    QStringLiteral("nav"),
        QStringLiteral("figure"),   QStringLiteral("caption"), QStringLiteral("body"),
        QStringLiteral("html"),     QStringLiteral("aside"),   QStringLiteral("tbody"),
    };
    return tags;
}

// Takes the text between "&" and ";" and returns its character, or "" when it is no known
// reference, which makes the caller keep the "&" as text. "#65" and "#x41" both give "A"; "#"
// alone and "#xZZ" fail to parse and give "".
QString decodeEntity(const QString &name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (!ok) return QString();
        // Nothing a browser would not show: no NUL, no half of a surrogate pair.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(0xFFFD));
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    // Named references are looked up in the table and unknown names give "".
    const auto it = entities().constFind(name);
    if (it == entities().constEnd()) return QString();
    const char32_t c = *it;
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString htmlToText(const QString &html)
{
    QString out;
    out.reserve(html.size() / 2);
    // pendingBlank holds white space that was seen but not yet written. It becomes one blank only
    // before the next visible character on a line that already has text, so "a \n\t b" gives "a b"
    // and leading blanks on a line vanish.
    bool pendingBlank = false;
    // Counts the open pre tags; inside one, white space is kept as it is, except CR, which is
    // dropped.
    int preDepth = 0;
    auto lineBreak = [&] {
        while (out.endsWith(u' '))
            out.chop(1);
        out += u'\n';
        pendingBlank = false;
    };
    auto text = [&](const QString &t) {
        for (QChar c : t) {
            if (preDepth == 0 && c.isSpace() && c != QChar(0xA0)) {
                pendingBlank = true;
                continue;
            }
            if (preDepth > 0 && c == u'\r') continue;
            if (pendingBlank && !out.isEmpty() && !out.endsWith(u'\n')) out += u' ';
            pendingBlank = false;
            // A no-break space is never folded, but it is written as a plain blank.
            out += c == QChar(0xA0) ? QChar(u' ') : c;
        }
    };

    const qsizetype n = html.size();
    qsizetype i = 0;
    QString run;
    auto flushRun = [&] {
        text(run);
        run.clear();
    };
    while (i < n) {
        const QChar c = html[i];
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i + 1);
            // The name must be 1 to 11 characters long, so in "a & b; c" the text " b" fails the
            // lookup and the "&" stays as text.
            if (semi > i + 1 && semi - i <= 12) {
                const QString decoded = decodeEntity(html.mid(i + 1, semi - i - 1));
                if (!decoded.isEmpty()) {
                    run += decoded;
                    i = semi + 1;
                    continue;
                }
            }
            run += c;
            ++i;
            continue;
        }
        if (c != u'<') {
            run += c;
            ++i;
            continue;
        }
        // A comment, a declaration or a tag.
        if (html.mid(i, 4) == QStringLiteral("<!--")) {
            // A comment with no end swallows the rest of the input.
            const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', i + 1);
        // A "<" with no ">" after it ends the markup, and the rest is kept as text.
        if (close < 0) {
            run += html.mid(i);
            break;
        }
        qsizetype p = i + 1;
        const bool closing = p < n && html[p] == u'/';
        if (closing) ++p;
        qsizetype q = p;
        // The tag name is the run of letters and digits, lower-cased, so "<BR/>" and "<br>" both
        // give "br".
        while (q < close && (html[q].isLetterOrNumber()))
            ++q;
        const QString tag = html.mid(p, q - p).toLower();
        // An empty name is markup only after "<!" or "<?", as in a doctype; "< 3" stays text.
        if (tag.isEmpty() && !(p < n && (html[p] == u'!' || html[p] == u'?'))) {
            run += c; // a "<" that starts no tag is text
            ++i;
            continue;
        }
        // Text before the tag is written first, so any line break the tag causes comes after it.
        flushRun();
        i = close + 1;
        if (!closing &&
            (tag == u"script" || tag == u"style" || tag == u"head" || tag == u"title")) {
            // Their content is no text of the mail.
            const qsizetype end = html.indexOf(QStringLiteral("</") + tag, i, Qt::CaseInsensitive);
            // Without a matching close tag, found regardless of case, the rest of the input is
            // dropped.
            if (end < 0) {
                i = n;
            } else {
                const qsizetype gt = html.indexOf(u'>', end);
                i = gt < 0 ? n : gt + 1;
            }
            continue;
        }
        // The depth never goes below zero, so a stray "</pre>" changes nothing.
        if (tag == u"pre") preDepth = qMax(0, preDepth + (closing ? -1 : 1));
        if (tag == u"td" || tag == u"th") {
            // An opening cell after text on the line leaves a pending blank, so
            // "<td>a</td><td>b</td>" gives "a b".
            if (!closing && !out.isEmpty() && !out.endsWith(u'\n')) pendingBlank = true;
        } else if (blockTags().contains(tag)) {
            // br always breaks, so two in a row give an empty line; other block tags break only
            // after text, so "</p><p>" gives a single break.
            if (tag == u"br" || (!out.isEmpty() && !out.endsWith(u'\n'))) lineBreak();
        }
    }
    flushRun();
    // No blank lines at the ends and never more than one in a row.
    QStringList lines = out.split(u'\n');
    // Example of the cleanup: "a \n\n\n\nb\n\n" gives "a\n\nb".
    for (QString &l : lines) {
        while (l.endsWith(u' '))
            l.chop(1);
    }
    QStringList kept;
    for (const QString &l : lines) {
        if (l.isEmpty() && (kept.isEmpty() || kept.last().isEmpty())) continue;
        kept << l;
    }
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    return kept.join(u'\n');
}

} // namespace velmora
