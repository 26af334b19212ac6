/*
 * Text helpers for mail import: they pull an address, a display name and a split person name out
 * of header text, filter characters, read a leading number, match list entries, read header lines
 * by hand, and turn attachment names into file paths. Most functions stand alone.
 * DisplayNameOfAddress builds on CleanEmailAddress, and SplitPersonName builds on
 * DisplayNameOfAddress. freeFileIn relies on safeBaseName to strip path parts, then checks that
 * each candidate stays inside the target folder.
 */
#include "mail/mailtext.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

bool isAddressChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-';
}

QString upperFirst(const QString &s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

// Drops every character whose UTF-16 code is at or below `code`. With 45 this removes blanks, "-",
// ",", "+" and control characters but keeps "." and digits. "=20", a quoted-printable blank, is
// the one result turned into empty.
QString keepAbove(const QString &text, int code)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() > code) out += c;
    }
    return out == QStringLiteral("=20") ? QString() : out;
}

// The text between the first `open` after `from` and the next `close`; null when either is absent.
QString between(const QString &text, QChar open, QChar close, int from = 0)
{
    const int a = text.indexOf(open, from);
    if (a < 0) return QString();
    // The search for `close` starts after `open`, so the two may be the same character, as with a
    // pair of double quotes.
    const int b = text.indexOf(close, a + 1);
    if (b < 0) return QString();
    return text.mid(a + 1, b - a - 1);
}

} // namespace

QString CleanEmailAddress(const QString &text)
{
    const int at = text.indexOf(u'@');
    if (at < 0) return QString();
    int left = at;
    while (left > 0 && isAddressChar(text[left - 1]))
        --left;
    int right = at + 1;
    while (right < text.size() && isAddressChar(text[right]))
        ++right;
    if (left == at || right == at + 1) return QString();
    return text.mid(left, right - left);
}

AddressName DisplayNameOfAddress(const QString &text)
{
    AddressName out;
    out.address = CleanEmailAddress(text);
    // Exactly one quote gives no name at all, while the address is still taken.
    const int quotes = int(text.count(u'"'));
    if (quotes == 0)
        out.name = text.trimmed();
    else if (quotes >= 2)
        out.name = between(text, u'"', u'"').trimmed();
    if (out.name.contains(u'@')) out.name.clear();
    return out;
}

PersonName SplitPersonName(const QString &text)
{
    PersonName out;
    const QString name = DisplayNameOfAddress(text).name.trimmed();
    if (name.isEmpty()) return out;
    QStringList parts;
    // Separators are tried in turn, and the first that gives two or more parts wins.
    // "anna_maria_lind" has no blank, so it splits at "_" into first "Anna", middle "maria" and
    // last "Lind".
    for (QChar sep : {u' ', u'_', u','}) {
        parts = name.split(sep, Qt::SkipEmptyParts);
        for (QString &p : parts)
            p = p.trimmed();
        // A part made only of blanks trims to empty and is removed: this happens to the middle of
        // "a, ,b" when it is split at commas.
        parts.removeAll(QString());
        if (parts.size() > 1) break;
    }
    if (parts.size() == 1) {
        out.last = parts[0];
    } else if (parts.size() == 2) {
        out.first = parts[0];
        out.last = parts[1];
    } else if (parts.size() > 2) {
        out.first = parts[0];
        out.middle = parts[1];
        // Everything from the third part on is the last name: "Jan van der Berg" gives first
        // "Jan", middle "van" and last "Der Berg".
        out.last = parts.mid(2).join(u' ');
    }
    out.first = upperFirst(out.first);
    out.last = upperFirst(out.last);
    return out;
}

QString KeepAbove45(const QString &text)
{
    return keepAbove(text, 45);
}

QString KeepAbove30(const QString &text)
{
    return keepAbove(text, 30);
}

// Grows the text from the first digit one character at a time and keeps the last value that
// parsed. Runs ending in ".", "e", "-" or "+" may still become numbers, so they do not stop the
// search. In "ca. -3.5e2 kg" the "-" before the 3 is taken in, "-3.5e2" reads as -350, and the run
// fails once it reaches "k", so the result is -350.
double ExtractNumber(const QString &text)
{
    const QString t = text.trimmed();
    int start = 0;
    while (start < t.size() && !t[start].isDigit())
        ++start;
    // No digit at all gives 0, the same result as a text reading "0".
    if (start >= t.size()) return 0;
    // A sign or a decimal point just before the first digit belongs to the number.
    if (start > 0 && t[start - 1] == u'.') --start;
    if (start > 0 && t[start - 1] == u'-') --start;
    double best = 0;
    bool ok = false;
    for (int end = start + 1; end <= t.size(); ++end) {
        const QString run = t.mid(start, end - start);
        const double v = run.toDouble(&ok);
        if (ok)
            best = v;
        else if (!run.endsWith(u'.') && !run.endsWith(u'e') && !run.endsWith(u'E') &&
                 !run.endsWith(u'-') && !run.endsWith(u'+'))
            break; // "3.50 USD": the run stops reading as a number and never will again
    }
    return best;
}

QString FirstWord(const QString &text)
{
    const QString t = text.trimmed();
    // Only a blank separates words; a tab inside the text does not.
    const int blank = t.indexOf(u' ');
    return blank < 0 ? t : t.left(blank);
}

QString AfterFirstWord(const QString &text)
{
    const QString t = text.trimmed();
    const int blank = t.indexOf(u' ');
    return blank < 0 ? QString() : t.mid(blank + 1).trimmed();
}

int FindComboText(const QStringList &items, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return -1;
    for (int i = 0; i < items.size(); ++i) {
        // Returns the first match, so among duplicate entries the lower index wins.
        if (items[i].trimmed().compare(t, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Splits the text at the first empty line, CRLF or LF form, whichever comes first. Each header
// line is then matched by searching for a keyword anywhere in it, in the order message-id,
// subject, from, date, to. A later matching line overwrites an earlier one, and continuation lines
// are not joined.
QStringList ParseEmlHeaders(const QString &text)
{
    QStringList f(MessageFieldCount);
    const int blank = text.indexOf(QStringLiteral("\r\n\r\n"));
    const int blankLf = text.indexOf(QStringLiteral("\n\n"));
    QString head = text;
    // Without an empty line, the whole text is header and the body stays empty.
    if (blank >= 0 && (blankLf < 0 || blank <= blankLf)) {
        f[FieldBody] = text.mid(blank + 4);
        head = text.left(blank);
    } else if (blankLf >= 0) {
        f[FieldBody] = text.mid(blankLf + 2);
        head = text.left(blankLf);
    }
    const QStringList lines = head.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QString lower = line.toLower();
        auto valueAfter = [&](int pos, int len) { return line.mid(pos + len).trimmed(); };
        int p;
        if ((p = lower.indexOf(QStringLiteral("message-id:"))) >= 0) {
            const QString id = between(line, u'<', u'>', p);
            // The id is the text inside the first "<...>" after the keyword, or else the whole
            // value; 11 is the length of "message-id:".
            f[FieldMessageId] = !id.isNull() ? id : line.mid(p + 11).trimmed();
        } else if ((p = lower.indexOf(QStringLiteral("subject:"))) >= 0) {
            f[FieldSubject] = valueAfter(p, 8);
        } else if ((p = lower.indexOf(QStringLiteral("from:"))) >= 0) {
            f[FieldFrom] = valueAfter(p, 5);
        } else if ((p = lower.indexOf(QStringLiteral("date:"))) >= 0) {
            f[FieldDate] = valueAfter(p, 5);
        } else if ((p = lower.indexOf(QStringLiteral("to:"))) >= 0) {
            // A "to:" preceded by "ly-" belongs to Reply-To, whose value is reduced to a bare
            // address; every other "to:" line fills To.
            if (p >= 3 && lower.mid(p - 3, 3) == QStringLiteral("ly-")) {
                const QString v = valueAfter(p, 3);
                const QString inner = between(v, u'<', u'>');
                f[FieldReplyTo] = inner.isNull() ? CleanEmailAddress(v) : inner;
            } else {
                f[FieldTo] = valueAfter(p, 3);
            }
        }
    }
    const QString inner = between(f[FieldFrom], u'<', u'>');
    f[FieldSender] = inner.isNull() ? f[FieldFrom].trimmed() : inner;
    f[FieldFrom].replace(u'>', u' ');
    f[FieldDate].replace(u'<', u' ').replace(u'>', u' ');
    return f;
}

QString safeBaseName(const QString &name, const QString &fallback)
{
    QString base = name;
    base.replace(u'\\', u'/');
    // Only the text after the last slash or backslash is kept, so "..\\a\\b.pdf" becomes "b.pdf".
    base = base.mid(base.lastIndexOf(u'/') + 1);
    QString out;
    for (QChar c : base) {
        // Control and format characters, such as bidirectional marks, are dropped rather than
        // replaced.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
        if (QStringLiteral("<>:\"|?*").contains(c))
            out += u'_';
        else
            out += c;
    }
    out = out.trimmed();
    // Leading dots would make a hidden file; trailing dots and blanks are trimmed as well.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    while (out.endsWith(u'.') || out.endsWith(u' '))
        out.chop(1);
    constexpr int kLimit = 120;
    if (out.size() > kLimit) {
        const int dot = out.lastIndexOf(u'.');
        // An extension survives the cut only if it is at most 16 characters long, dot included,
        // and its dot is not the first character. A 200-character name ending in ".pdf" keeps its
        // first 116 characters plus ".pdf".
        const QString ext = dot > 0 && out.size() - dot <= 16 ? out.mid(dot) : QString();
        qsizetype keep = kLimit - ext.size();
        if (out.at(keep - 1).isHighSurrogate()) --keep; // never cut a character in two
        out = out.left(keep) + ext;
    }
    return out.isEmpty() ? fallback : out;
}

// Tries the name as it is, then "stem (2).ext" up to "stem (9999).ext", and returns the first path
// with neither a file nor a link there. The path is free only at the time of the check; creating
// the file is a separate step.
Result<QString> freeFileIn(const QString &folder, const QString &name)
{
    // The folder is made absolute and cleaned so that it compares equal to the cleaned parent of
    // each candidate.
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString safe = safeBaseName(name, QStringLiteral("attachment"));
    const int dot = safe.lastIndexOf(u'.');
    const QString stem = dot > 0 ? safe.left(dot) : safe;
    const QString ext = dot > 0 ? safe.mid(dot) : QString();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            n == 1 ? safe : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        const QString path = QDir::cleanPath(root + u'/' + candidate);
        // A candidate whose parent is not the folder itself is refused outright rather than
        // skipped.
        if (QFileInfo(path).absolutePath() != root)
            return Result<QString>::failure(
                QStringLiteral("The file name \"%1\" leads outside the folder %2.")
                    .arg(name, root));
        // isSymLink also catches a link whose target is missing, which exists() reports as absent.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    }
    return Result<QString>::failure(
        QStringLiteral("No free file name for \"%1\" in %2.").arg(name, root));
}

} // namespace velmora
