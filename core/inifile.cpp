/*
 * Reads and writes INI-style settings files line by line, with no caching. Each read opens the
 * file anew, decodes it with decodeProgramText, splits it on any line ending and scans sections
 * and keys compared without case. Writes go through updateFile, which hands over the current
 * bytes; withKeys rebuilds the lines, and they are stored as UTF-8 with a final newline. Trimming
 * touches ASCII blanks only. The typed readers build on ReadIni, and iniBool and iniNumber produce
 * the text forms those readers accept.
 */
#include "core/inifile.h"

#include "core/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cmath>

namespace velmora {
namespace {

bool isAsciiBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Only ASCII blanks: the cipher's characters include U+00A0, which must survive.
QString trimAscii(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isAsciiBlank(s.at(b)))
        ++b;
    while (e > b && isAsciiBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QStringList splitLines(const QByteArray &bytes)
{
    QString text = decodeProgramText(bytes);
    // CRLF is replaced first, then a lone CR, so "a\r\nb" gives two lines and no empty one between
    // them.
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(u'\r', u'\n');
    // Text that ends in a newline yields a last empty element; withKeys drops it before adding
    // entries.
    return text.split(u'\n');
}

QStringList readLines(const QString &file, bool *exists)
{
    QFile f(file);
    *exists = f.open(QIODevice::ReadOnly);
    // A false exists makes ReadIni return the default; a readable empty file counts as existing.
    if (!*exists) return {};
    return splitLines(f.readAll());
}

// A line that opens a section: "[name]" or, damaged, "[name" without its bracket.
bool sectionName(const QString &line, QString *name)
{
    const QString t = trimAscii(line);
    if (!t.startsWith(u'[')) return false;
    // With no ']' the rest of the line is the name; text after ']' is ignored, so "[Main] x" names
    // Main.
    const qsizetype close = t.indexOf(u']');
    *name = trimAscii(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return true;
}

// Splits at the first '=', so a value may itself hold '='; a line with no '=' or with an empty key
// is no entry. value may be null when only the key is wanted.
bool keyOf(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    *key = trimAscii(line.left(eq));
    if (value) *value = trimAscii(line.mid(eq + 1));
    return !key->isEmpty();
}

QString stripQuotes(const QString &v)
{
    if (v.size() >= 2) {
        const QChar first = v.front();
        // Only a matching pair is removed: 'x' gives x, while "x' stays as it is; a single quote
        // character alone is kept.
        if ((first == u'"' || first == u'\'') && v.back() == first) return v.mid(1, v.size() - 2);
    }
    return v;
}

QString cutToLimit(const QString &v)
{
    if (v.size() <= kIniValueLimit) return v;
    qsizetype n = kIniValueLimit;
    // When the 199th code unit opens a surrogate pair, the cut falls before it and the value keeps
    // 198 units.
    if (v.at(n - 1).isHighSurrogate()) --n; // never split a character in two
    return v.left(n);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's lines with every entry of `keys` written into the section `section`.
QStringList withKeys(QStringList lines, const QString &section, const QVector<IniKey> &keys)
{
    // The empty element after the final newline is dropped so that appended entries do not follow
    // a blank line.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (const IniKey &k : keys) {
        QString clean = k.value;
        clean.replace(u'\r', u' ').replace(u'\n', u' '); // a line break would split the entry
        const QString entry = trimAscii(k.key) + u'=' + clean;
        qsizetype sectionLine = -1;
        qsizetype lastInSection = -1;
        qsizetype keyLine = -1;
        bool inSection = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString name;
            if (sectionName(lines[i], &name)) {
                if (inSection) break; // only the first section of that name is used, as readers do
                inSection = sameName(name, section);
                // lastInSection starts at the header, so a new key in an empty section goes right
                // below it.
                if (inSection) sectionLine = lastInSection = i;
                continue;
            }
            if (!inSection) continue;
            // Blank lines do not move lastInSection, so a new key goes after the section's last
            // non-blank line, ahead of any blank lines before the next section.
            if (!trimAscii(lines[i]).isEmpty()) lastInSection = i;
            QString existing;
            // The match ignores case and ASCII blanks; the rewritten line uses the caller's
            // trimmed key, so its spelling replaces the old one.
            if (keyOf(lines[i], &existing, nullptr) && sameName(existing, trimAscii(k.key))) {
                keyLine = i;
                break;
            }
        }
        if (keyLine >= 0) {
            lines[keyLine] = entry;
        } else if (sectionLine >= 0) {
            lines.insert(lastInSection + 1, entry);
        } else {
            // A new section at the end is set apart by one blank line unless the file is empty or
            // already ends in a blank line.
            if (!lines.isEmpty() && !trimAscii(lines.back()).isEmpty()) lines.append(QString());
            lines.append(u'[' + section + u']');
            lines.append(entry);
        }
    }
    return lines;
}

} // namespace

QString ReadIni(const QString &file, const QString &section, const QString &key, const QString &def)
{
    bool exists = false;
    const QStringList lines = readLines(file, &exists);
    if (!exists) return def;
    const QString wantSection = trimAscii(section);
    const QString wantKey = trimAscii(key);
    bool inSection = false;
    for (const QString &line : lines) {
        QString name;
        if (sectionName(line, &name)) {
            // Every header decides inSection afresh, so ReadIni searches every section of that
            // name, and the first matching key wins.
            inSection = sameName(name, wantSection);
            continue;
        }
        if (!inSection) continue;
        QString k, v;
        // Quotes are stripped before the cut, so the 199-character limit applies to the unquoted
        // text.
        if (keyOf(line, &k, &v) && sameName(k, wantKey)) return cutToLimit(stripQuotes(v));
    }
    return def;
}

Status writeIniKeys(const QString &file, const QString &section, const QVector<IniKey> &keys)
{
    const QString wantSection = trimAscii(section);
    // All keys are checked before any write: an empty section, an empty key or a key holding '='
    // fails the whole call and leaves the file untouched.
    bool valid = !wantSection.isEmpty();
    for (const IniKey &k : keys)
        valid = valid && !trimAscii(k.key).isEmpty() && !k.key.contains(u'=');
    if (!valid)
        return Status::failure(
            QCoreApplication::translate("velmora", "\"%1\" cannot hold an empty or invalid key.")
                .arg(QDir::toNativeSeparators(file)));
    // updateFile calls the lambda with the file's current content; an absent file starts from no
    // lines.
    return updateFile(file, [&](const FileContent &current) -> Result<QByteArray> {
        const QStringList lines =
            withKeys(current.exists ? splitLines(current.bytes) : QStringList(), wantSection, keys);
        // Lines are joined with \n only, so a file read with CRLF endings is rewritten with LF
        // endings.
        return (lines.join(u'\n') + u'\n').toUtf8();
    });
}

bool WriteIni(const QString &file, const QString &section, const QString &key, const QString &value)
{
    return writeIniKeys(file, section, {{key, value}}).ok();
}

double ReadIniNumber(const QString &file, const QString &section, const QString &key, double def)
{
    bool ok = false;
    const double v = ReadIni(file, section, key, QString()).toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

int ReadIniInt(const QString &file, const QString &section, const QString &key, int def)
{
    const double v = ReadIniNumber(file, section, key, def);
    // Values outside int's range return def; the rest round half away from zero, so 2.5 gives 3
    // and -2.5 gives -3.
    if (v < -2147483648.0 || v > 2147483647.0) return def;
    return static_cast<int>(std::lround(v));
}

bool ReadIniBool(const QString &file, const QString &section, const QString &key, bool def)
{
    const QString v = ReadIni(file, section, key, QString());
    // Besides "1" and "True" in any case, "-1" counts as true; any other text, the empty one
    // included, gives def.
    if (sameName(v, u"True"_qs) || v == u"1" || v == u"-1") return true;
    if (sameName(v, u"False"_qs) || v == u"0") return false;
    return def;
}

QString iniBool(bool value)
{
    return value ? u"True"_qs : u"False"_qs;
}

QString iniNumber(double value)
{
    // Whole numbers below 1e15 in size are written with no decimals, so 3.0 gives "3"; other
    // values take up to 15 significant digits, so 0.1 gives "0.1".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

} // namespace velmora
