/*
 * Turns a path into the list of folders that hold item files of one kind. collectMailClientFolders
 * treats a file as a one-file folder. For a directory it passes the kind's wildcard patterns to
 * walk, which recurses depth first: it adds a folder's own matching files, then descends into its
 * sub-folders in name order, and stops at the first folder it cannot read.
 */
#include "mail/mailclientfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MailClientImport", text);
}

// Contacts match both vCard suffixes; any other kind, tasks and calendar items alike, matches only
// iCalendar files.
QStringList suffixes(MailItemKind kind)
{
    if (kind == MailItemKind::Contact) return {QStringLiteral("*.vcf"), QStringLiteral("*.vcard")};
    return {QStringLiteral("*.ics")};
}

Status walk(const QString &folder, const QStringList &patterns, QVector<MailClientFolder> *out)
{
    QDir dir(folder);
    if (!dir.isReadable())
        return Status::failure(tr("The folder \"%1\" cannot be read.").arg(folder));
    const QFileInfoList files =
        dir.entryInfoList(patterns, QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    // A folder with no matching file adds no entry, but its sub-folders are still walked below.
    if (!files.isEmpty()) {
        MailClientFolder f;
        f.path = folder;
        for (const QFileInfo &file : files)
            f.files.append(file.absoluteFilePath());
        out->append(f);
    }
    const QFileInfoList subs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &sub : subs) {
        // Links are skipped, so a link pointing back up the tree cannot make the recursion loop.
        if (sub.isSymLink()) continue;
        if (Status st = walk(sub.absoluteFilePath(), patterns, out); !st) return st;
    }
    return {};
}

} // namespace

Result<QVector<MailClientFolder>> collectMailClientFolders(const QString &path, MailItemKind kind)
{
    using R = Result<QVector<MailClientFolder>>;
    const QFileInfo info(path);
    if (!info.exists()) return R::failure(tr("\"%1\" does not exist.").arg(path));
    QVector<MailClientFolder> folders;
    if (info.isFile()) {
        folders.append({info.absolutePath(), {info.absoluteFilePath()}});
        return folders;
    }
    if (Status st = walk(info.absoluteFilePath(), suffixes(kind), &folders); !st)
        return R::failure(st.error());
    return folders;
}

} // namespace velmora
