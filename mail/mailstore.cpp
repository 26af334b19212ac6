#include "mail/mailstore.h"

#include "core/inifile.h"
#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

bool isMaildir(const QString &dir)
{
    return QFileInfo(dir + QStringLiteral("/cur")).isDir() &&
           QFileInfo(dir + QStringLiteral("/new")).isDir();
}

QString displayName(const QString &fileName)
{
    // Maildir++ names sub-folders ".Parent.Child"; the list shows the last part.
    QString name = fileName;
    if (name.startsWith(u'.')) name = name.mid(1);
    const int dot = name.lastIndexOf(u'.');
    return dot > 0 && fileName.startsWith(u'.') ? name.mid(dot + 1) : name;
}

void walk(const QString &root, const QString &dir, int depth, bool insideMaildir,
          QVector<MailFolder> &out)
{
    QDir d(dir);
    QFileInfoList entries = d.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden |
                                                QDir::NoDotAndDotDot | QDir::Readable,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : entries) {
        const QString fileName = info.fileName();
        const bool hidden = fileName.startsWith(u'.');
        // Inside a Maildir only its ".Sub" folders are mail; cur/new/tmp hold its messages.
        if (insideMaildir && !hidden) continue;
        if (!insideMaildir && hidden) continue;
        if (info.isSymLink())
            continue; // a link could lead the walk out of the store or round in a circle
        const QString path = info.absoluteFilePath();
        const QString entryId = QDir(root).relativeFilePath(path);
        if (info.isDir()) {
            if (isMaildir(path)) {
                out.append({displayName(fileName), path, entryId, MailFolderKind::Maildir, depth});
                walk(root, path, depth + 1, true, out);
            } else if (!insideMaildir) {
                // A plain directory groups folders: its mail folders are listed one level down
                // under its name, so that the name shows where they are.
                QVector<MailFolder> inner;
                walk(root, path, depth + 1, false, inner);
                if (!inner.isEmpty()) {
                    out.append({fileName, path, entryId, MailFolderKind::Maildir, depth});
                    out.back().path.clear(); // a group, not a folder one can import from
                    out += inner;
                }
            }
        } else if (!insideMaildir && info.isFile() && looksLikeMbox(path)) {
            out.append({fileName, path, entryId, MailFolderKind::Mbox, depth});
        }
    }
}

} // namespace

QString mailStoreRoot()
{
    QString root = ReadIni(settingsFile(), QStringLiteral("PlanMain"), QStringLiteral("MailStore"),
                           QStringLiteral("~/Mail"))
                       .trimmed();
    if (root.isEmpty()) root = QStringLiteral("~/Mail");
    if (root == u'~' || root.startsWith(QStringLiteral("~/")))
        root = QDir::homePath() + root.mid(1);
    return QDir::cleanPath(root);
}

QVector<MailFolder> listMailFolders(const QString &root)
{
    QVector<MailFolder> out;
    if (!root.isEmpty() && QFileInfo(root).isDir())
        walk(QFileInfo(root).absoluteFilePath(), root, 0, false, out);
    return out;
}

QString indentedFolderName(const MailFolder &folder)
{
    if (folder.depth <= 0) return folder.name;
    return QString(2 + 4 * (folder.depth - 1), u' ') + u'-' + folder.name;
}

bool looksLikeMbox(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(5) == "From ";
}

} // namespace velmora
