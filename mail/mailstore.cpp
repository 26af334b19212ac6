/*
 * Finds the mail folders under a store root on disk, then lists and reads their messages.
 * mailStoreRoot reads the root from the settings. listMailFolders walks that root depth first, in
 * case-insensitive name order per level, and builds a flat list in which each folder is followed
 * by its sub-folders, with a depth for indenting. listStoredMessages takes one listed folder's
 * path and kind: for a Maildir it lists the files of new/ and cur/, and for an mbox it opens the
 * file and hands it to splitMbox, which keeps each message's bytes. readStoredMessage returns
 * those kept bytes, or reads a Maildir file from its path.
 */
#include "mail/mailstore.h"

#include "core/inifile.h"
#include "core/programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

// A directory counts as a Maildir when it has both cur and new sub-directories; tmp is not
// checked.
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
    // Only a name that began with a dot is cut at its last dot: ".Work.Clients" gives "Clients",
    // ".Work" gives "Work", and "my.box" stays "my.box" because it had no leading dot.
    return dot > 0 && fileName.startsWith(u'.') ? name.mid(dot + 1) : name;
}

// Appends the folders found in `dir` to `out` in listing order, recursing into each folder right
// after appending it so that sub-folders follow their parent. `root` stays fixed through the
// recursion and serves only for entry ids; `insideMaildir` switches between the rules for a store
// level (visible entries) and those for a Maildir's interior (dot-named sub-folders).
void walk(const QString &root, const QString &dir, int depth, bool insideMaildir,
          QVector<MailFolder> &out)
{
    QDir d(dir);
    // Hidden is needed to see Maildir++ ".Sub" folders; the sort makes the order per level
    // independent of case.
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
        // The entry id is relative to the root: root /home/u/Mail and path
        // /home/u/Mail/Work/.Clients give "Work/.Clients".
        const QString entryId = QDir(root).relativeFilePath(path);
        if (info.isDir()) {
            if (isMaildir(path)) {
                out.append({displayName(fileName), path, entryId, MailFolderKind::Maildir, depth});
                // Recursing with insideMaildir true means only dot-named sub-folders are taken
                // next, so cur, new and tmp never appear as folders.
                walk(root, path, depth + 1, true, out);
            } else if (!insideMaildir) {
                // A plain directory groups folders: its mail folders are listed one level down
                // under its name, so that the name shows where they are.
                QVector<MailFolder> inner;
                // Walked into a separate list so that the group entry can be placed before its
                // contents, and left out entirely when nothing below it is mail.
                walk(root, path, depth + 1, false, inner);
                if (!inner.isEmpty()) {
                    out.append({fileName, path, entryId, MailFolderKind::Maildir, depth});
                    // The group keeps kind Maildir along with its name, entry id and depth; only
                    // the empty path sets it apart.
                    out.back().path.clear(); // a group, not a folder one can import from
                    out += inner;
                }
            }
        } else if (!insideMaildir && info.isFile() && looksLikeMbox(path)) {
            // Only files outside Maildirs are checked, and only by their first five bytes; each
            // such file is one folder with no sub-folders.
            out.append({fileName, path, entryId, MailFolderKind::Mbox, depth});
        }
    }
}

} // namespace

// A blank setting falls back to ~/Mail just like a missing one; "~" alone or "~/..." is expanded,
// and other forms starting with "~" are left as written.
QString mailStoreRoot()
{
    QString root = ReadIni(settingsFile(), QStringLiteral("PlanMain"), QStringLiteral("MailStore"),
                           QStringLiteral("~/Mail"))
                       .trimmed();
    if (root.isEmpty()) root = QStringLiteral("~/Mail");
    if (root == u'~' || root.startsWith(QStringLiteral("~/")))
        root = QDir::homePath() + root.mid(1);
    // cleanPath removes doubled slashes and "." and ".." parts: "/home/u/./Mail/" becomes
    // "/home/u/Mail".
    return QDir::cleanPath(root);
}

QVector<MailFolder> listMailFolders(const QString &root)
{
    QVector<MailFolder> out;
    // An empty, missing or non-directory root yields an empty list rather than an error. The root
    // is made absolute for the entry ids, while the walk starts from the path as given.
    if (!root.isEmpty() && QFileInfo(root).isDir())
        walk(QFileInfo(root).absoluteFilePath(), root, 0, false, out);
    return out;
}

QString indentedFolderName(const MailFolder &folder)
{
    if (folder.depth <= 0) return folder.name;
    // Depth 1 gives two blanks before "-", depth 2 gives six, depth 3 gives ten.
    return QString(2 + 4 * (folder.depth - 1), u' ') + u'-' + folder.name;
}

bool looksLikeMbox(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // A file shorter than five bytes, or one that cannot be opened, is not taken as an mbox.
    return f.read(5) == "From ";
}

Result<QVector<StoredMessage>> listStoredMessages(const QString &path, MailFolderKind kind)
{
    using R = Result<QVector<StoredMessage>>;
    QVector<StoredMessage> out;
    if (kind == MailFolderKind::Maildir) {
        if (!QFileInfo(path).isDir())
            return R::failure(QStringLiteral("The mail folder %1 does not exist.").arg(path));
        // new/ is listed before cur/, each sorted by name, so entries from new/ come first.
        for (const char *sub : {"new", "cur"}) {
            QDir dir(path + u'/' + QLatin1String(sub));
            const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
            for (const QString &name : names) {
                if (name.startsWith(u'.')) continue;
                const int flags = name.indexOf(u':');
                // The id drops everything from the first colon, so "1234.abc:2,S", later renamed
                // "1234.abc:2,RS", keeps the id "1234.abc"; offset stays 0 and bytes stay empty,
                // so readStoredMessage reads the file.
                out.append({flags > 0 ? name.left(flags) : name, dir.filePath(name), 0, {}});
            }
        }
        return out;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return R::failure(
            QStringLiteral("The mail file %1 cannot be read: %2").arg(path, f.errorString()));
    // Any kind other than Maildir is read as an mbox file.
    return splitMbox(f, path);
}

Result<QVector<StoredMessage>> splitMbox(QIODevice &f, const QString &path)
{
    using R = Result<QVector<StoredMessage>>;
    QVector<StoredMessage> out;
    // Counts the leading ">" of a line that starts with "From " after them: ">>From x" gives 2,
    // ">From x" gives 1, and "From x" or ">To" give 0.
    auto quotedFrom = [](const QByteArray &line) {
        int gt = 0;
        while (gt < line.size() && line[gt] == '>')
            ++gt;
        return gt > 0 && line.mid(gt).startsWith("From ") ? gt : 0;
    };
    // mboxo writers quote "From " as ">From " and leave ">From " alone, so nothing can be taken
    // back; mboxrd writers quote every ">*From " once more. Only the latter leave ">>From ".
    bool mboxrd = false;
    // A first pass over the whole device decides the format and stops at the first line quoted
    // twice or more; the device must be seekable for the second pass.
    while (!mboxrd && !f.atEnd())
        mboxrd = quotedFrom(f.readLine()) > 1;
    if (!f.seek(0))
        return R::failure(
            QStringLiteral("The mail file %1 cannot be read: %2").arg(path, f.errorString()));

    StoredMessage current;
    bool inMessage = false;
    // Closes the message being collected. The id hashes the final bytes, after unquoting and
    // trimming, so two identical messages in one file get the same id.
    auto finish = [&] {
        if (!inMessage) return;
        // The blank line that separates messages belongs to the file, not to the message.
        if (current.bytes.endsWith("\n\n")) current.bytes.chop(1);
        current.id =
            QStringLiteral("mbox-") +
            QString::fromLatin1(QCryptographicHash::hash(current.bytes, QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(40));
        current.path = path;
        out.append(current);
    };
    bool lastBlank = true;
    while (!f.atEnd()) {
        const qint64 at = f.pos();
        QByteArray line = f.readLine();
        // A "From " line starts a message only after a blank line or at the top of the file; the
        // "From " line itself is not added to the bytes, and offset points at it.
        if (lastBlank && line.startsWith("From ")) {
            finish();
            current = StoredMessage();
            current.offset = at;
            inMessage = true;
        } else if (inMessage) {
            // In mboxrd one ">" is removed from each quoted From line: ">>From " becomes ">From ",
            // and ">From " becomes "From ". Lines before the first "From " line are dropped
            // because inMessage is still false.
            if (mboxrd && quotedFrom(line) > 0) line.remove(0, 1);
            current.bytes += line;
        }
        // Only a line that is exactly a newline counts as blank; a line of spaces does not.
        lastBlank = line == "\n" || line == "\r\n";
    }
    // Read errors are checked only on file devices; on any other device an early end simply ends
    // the list.
    if (auto *file = qobject_cast<QFileDevice *>(&f); file && file->error() != QFileDevice::NoError)
        return R::failure(
            QStringLiteral("The mail file %1 cannot be read: %2").arg(path, f.errorString()));
    // The last message has no following "From " line, so it is closed here.
    finish();
    return out;
}

Result<QByteArray> readStoredMessage(const StoredMessage &message)
{
    // Bytes kept from an mbox listing are returned as they are; a message with neither bytes nor a
    // path gives an empty result, not a failure.
    if (!message.bytes.isEmpty() || message.path.isEmpty()) return message.bytes;
    QFile f(message.path);
    if (!f.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(
            QStringLiteral("The message %1 cannot be read: %2").arg(message.path, f.errorString()));
    return f.readAll();
}

} // namespace velmora
