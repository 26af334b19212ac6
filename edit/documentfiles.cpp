/*
 * Decides, for paths attached to a document, whether opening one may run code, which name it
 * travels or is shown under, and which paths still name existing files. The functions share no
 * state and each works only on its own argument. mayRunCode and existingFiles look at the file
 * system; the other three work on the string alone.
 */
#include "edit/documentfiles.h"

#include <QFileInfo>
#include <QSet>

namespace velmora::DocumentFiles {

bool mayRunCode(const QString &path)
{
    // Built once, on the first call. The suffix is lowercased before the lookup, so "SH" and "Py"
    // match as well. QFileInfo::suffix takes the text after the last dot, so "notes.txt.sh" counts
    // as "sh".
    static const QSet<QString> suffixes = {
        QStringLiteral("sh"),  QStringLiteral("bash"),    QStringLiteral("zsh"),
        QStringLiteral("csh"), QStringLiteral("ksh"),     QStringLiteral("py"),
        QStringLiteral("pl"),  QStringLiteral("rb"),      QStringLiteral("php"),
        QStringLiteral("js"),  QStringLiteral("jar"),     QStringLiteral("desktop"),
        QStringLiteral("run"), QStringLiteral("bin"),     QStringLiteral("appimage"),
        QStringLiteral("exe"), QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("vbs"),     QStringLiteral("ps1"),
        QStringLiteral("msi"), QStringLiteral("scr"),     QStringLiteral("deb"),
        QStringLiteral("rpm"), QStringLiteral("command"), QStringLiteral("lnk"),
    };
    const QFileInfo info(path);
    if (suffixes.contains(info.suffix().toLower())) return true;
    // A suffix not in the set counts only when the path exists as a regular file with an
    // executable permission, so a missing path returns false.
    return info.isFile() && info.isExecutable();
}

QString safeBaseName(const QString &path)
{
    QString name = path;
    // Backslashes become slashes first, so a path such as "C:\docs\a.txt" also loses its folder
    // part: section(-1) then keeps "a.txt". A trailing slash leaves nothing, which ends as
    // "attachment".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c != QChar(0x7F)) clean += c;
    // Dots and blanks are stripped in any mix until neither leads: ". .hidden" becomes "hidden".
    // trimmed() then removes trailing blanks too, and "..." ends as "attachment".
    while (clean.startsWith(QLatin1Char('.')) || clean.startsWith(QLatin1Char(' ')))
        clean.remove(0, 1);
    clean = clean.trimmed();
    return clean.isEmpty() ? QStringLiteral("attachment") : clean;
}

QString displayName(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c != QChar(0x7F)) clean += c;
    return clean;
}

QString storedPath(const QString &text)
{
    // Only a blank-only text becomes a null QString; any other text is returned unchanged.
    return text.trimmed().isEmpty() ? QString() : text;
}

QStringList existingFiles(const QStringList &paths)
{
    QStringList found;
    // Blank paths are skipped before the file system is asked, and folders fail isFile(). Order
    // and duplicates of the input are kept.
    for (const QString &p : paths)
        if (!p.trimmed().isEmpty() && QFileInfo(p).isFile()) found << p;
    return found;
}

} // namespace velmora::DocumentFiles
