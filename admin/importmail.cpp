/*
 * Runs the import-mail admin command. It checks the command line, builds a POP3 or IMAP account
 * when one is named, and takes the import rules from the import window's saved settings, with some
 * rules overridden from the command line. It then gathers messages from exactly one source and
 * passes each through one EmailImporter, with an ImportTally keeping the counts. Counts and
 * pending orders go to stdout; problems and the final failure line go to stderr. importMail reads
 * the options that importMailOptions declares, and the synopsis and summary supply the help text.
 */
#include "admin/importmail.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "mail/imapclient.h"
#include "mail/importsettings.h"
#include "mail/mailrecords.h"
#include "mail/mailsources.h"
#include "mail/pop3client.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace velmora::admin {
namespace {

// These values are returned directly as the process exit status.
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

// The option names are shared by importMailOptions and importMail, so the declaration and the
// lookup use the same string; a mismatch would make isSet report false.
const QString kFolder = QStringLiteral("folder");
const QString kMaildir = QStringLiteral("maildir");
const QString kMbox = QStringLiteral("mbox");
const QString kPop3 = QStringLiteral("pop3");
const QString kPop3User = QStringLiteral("pop3-user");
const QString kImap = QStringLiteral("imap");
const QString kImapUser = QStringLiteral("imap-user");
const QString kSince = QStringLiteral("since");
const QString kTls = QStringLiteral("tls");
const QString kStartTls = QStringLiteral("starttls");
const QString kPlain = QStringLiteral("plain");
const QString kCaFile = QStringLiteral("ca-file");
const QString kUpdate = QStringLiteral("update");
const QString kAttachDir = QStringLiteral("attach-dir");

// This is a free function, so it supplies the "velmora-admin" translation context itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora-admin", text);
}

// Text is converted to the local 8-bit encoding so it prints in the terminal's encoding, one line
// per call.
void printLine(std::FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

// simplified() folds newlines and runs of whitespace into single spaces, so every message stays on
// one stderr line. The status is returned so callers can write "return failWith(...)"; it defaults
// to Failed (1), and usage errors pass Usage (2).
int failWith(const QString &reason, int status = Failed)
{
    printLine(stderr, QStringLiteral("velmora-admin: ") + reason.simplified());
    return status;
}

// "host", "host:port" or "[v6 address]:port".
bool parseHost(const QString &text, QString *host, quint16 *port)
{
    // "[::1]:993" gives host "::1" and port 993. "[::1]" gives port 0, and "[::1]x" is rejected. A
    // bare "::1" has two colons, so it is taken whole as the host.
    QString rest;
    if (text.startsWith(u'[')) {
        const int close = text.indexOf(u']');
        if (close < 0) return false;
        *host = text.mid(1, close - 1);
        rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) return false;
        // Drops the colon; an empty rest stays empty, so no port is set.
        rest = rest.mid(1);
    } else if (text.count(u':') == 1) {
        *host = text.section(u':', 0, 0);
        rest = text.section(u':', 1);
        // "mail:" is rejected here, while plain "mail" takes the else branch below.
        if (rest.isEmpty()) return false;
    } else {
        *host = text;
    }
    *port = 0;
    // Port 0 means no port was given; "mail:0", "mail:abc" and "mail:99999" are all rejected.
    if (!rest.isEmpty()) {
        bool ok = false;
        const uint p = rest.toUInt(&ok);
        if (!ok || p == 0 || p > 65535) return false;
        *port = quint16(p);
    }
    // A blank or whitespace-only host fails, for example ":143" or "[]".
    return !host->trimmed().isEmpty();
}

} // namespace

// --folder is the only option with two meanings: DIR for files on disk, or NAME for an IMAP folder
// when --imap is given. --tls, --starttls, --plain and --update are flags that take no value.
QList<QCommandLineOption> importMailOptions()
{
    return {
        QCommandLineOption(kFolder,
                           QStringLiteral("Import the .eml and .msg files of DIR; with --imap, "
                                          "the IMAP folder NAME (default INBOX)."),
                           QStringLiteral("DIR|NAME")),
        QCommandLineOption(kMaildir, QStringLiteral("Import the messages of a Maildir folder."),
                           QStringLiteral("DIR")),
        QCommandLineOption(kMbox, QStringLiteral("Import the messages of an mbox file."),
                           QStringLiteral("FILE")),
        QCommandLineOption(kPop3,
                           QStringLiteral("Import the messages of a POP3 mailbox (they stay on "
                                          "the server); the password is read from "
                                          "VELMORA_POP3_PASSWORD."),
                           QStringLiteral("HOST[:PORT]")),
        QCommandLineOption(kPop3User, QStringLiteral("The POP3 user name."),
                           QStringLiteral("NAME")),
        QCommandLineOption(kImap,
                           QStringLiteral("Import the messages of an IMAP folder (read only: "
                                          "no flag changes, nothing deleted); the password is "
                                          "read from VELMORA_IMAP_PASSWORD."),
                           QStringLiteral("HOST[:PORT]")),
        QCommandLineOption(kImapUser, QStringLiteral("The IMAP user name."),
                           QStringLiteral("NAME")),
        QCommandLineOption(kSince,
                           QStringLiteral("With --imap: only messages received on or after DATE "
                                          "(YYYY-MM-DD)."),
                           QStringLiteral("DATE")),
        QCommandLineOption(kTls, QStringLiteral("POP3 or IMAP over TLS (port 995 or 993 unless "
                                                "given).")),
        QCommandLineOption(kStartTls,
                           QStringLiteral("POP3 with STLS or IMAP with STARTTLS (the default; "
                                          "port 110 or 143 unless given).")),
        QCommandLineOption(kPlain, QStringLiteral("POP3 or IMAP in plain text: the password "
                                                  "travels readable.")),
        QCommandLineOption(kCaFile,
                           QStringLiteral("Trust the certificates of PEM besides the system's."),
                           QStringLiteral("PEM")),
        QCommandLineOption(kUpdate,
                           QStringLiteral("Update documents imported before (else they are left "
                                          "as they are).")),
        QCommandLineOption(kAttachDir,
                           QStringLiteral("Save the HTML part and the attachments under DIR "
                                          "(default: the attachment folder of the import "
                                          "window's settings, else Documents in the program "
                                          "folder)."),
                           QStringLiteral("DIR")),
    };
}

QString importMailSynopsis()
{
    return QStringLiteral("import-mail (--folder DIR | --maildir DIR | --mbox FILE | --pop3 "
                          "HOST[:PORT] --pop3-user NAME | --imap HOST[:PORT] --imap-user NAME "
                          "[--folder NAME] [--since DATE]) [--tls|--starttls|--plain] [--ca-file "
                          "PEM] [--update] [--attach-dir DIR] [--db FILE | --pg CONNINFO] "
                          "[--user NAME]");
}

QString importMailSummary()
{
    return QStringLiteral("Import e-mails as documents with the import window's rules (orders "
                          "that need a product name are listed, not asked for).");
}

// All command-line checks run first and return 2 before the settings are read or any server is
// contacted. The source is chosen, the rules are built, the messages are gathered, each message is
// imported and recorded, and then the report is printed.
int importMail(const QCommandLineParser &p)
{
    const bool imap = p.isSet(kImap);
    // "--imap h --folder Sent" counts 1, because that --folder is skipped. "--folder d --mbox f"
    // counts 2 and is a usage error.
    int sources = imap ? 1 : 0;
    // With --imap, --folder names the IMAP folder, not a folder on disk.
    for (const QString &o : {kFolder, kMaildir, kMbox, kPop3})
        sources += p.isSet(o) && !(imap && o == kFolder) ? 1 : 0;
    if (sources != 1)
        return failWith(
            tr("Give one of --folder, --maildir, --mbox, --pop3 or --imap (see --help)."), Usage);
    const bool pop3 = p.isSet(kPop3);
    int modes = 0;
    for (const QString &o : {kTls, kStartTls, kPlain})
        modes += p.isSet(o) ? 1 : 0;
    if (modes > 1) return failWith(tr("Give at most one of --tls, --starttls and --plain."), Usage);
    // The security flags and --ca-file only mean something for a network source, so they are
    // refused with file sources.
    if (!pop3 && !imap && (modes > 0 || p.isSet(kCaFile)))
        return failWith(tr("--tls, --starttls, --plain and --ca-file go with --pop3 or --imap."),
                        Usage);
    if (!pop3 && p.isSet(kPop3User)) return failWith(tr("--pop3-user goes with --pop3."), Usage);
    if (!imap && (p.isSet(kImapUser) || p.isSet(kSince)))
        return failWith(tr("--imap-user and --since go with --imap."), Usage);
    // With none of the three flags set, StartTls is used.
    const MailSecurity security = p.isSet(kTls)     ? MailSecurity::Tls
                                  : p.isSet(kPlain) ? MailSecurity::Plain
                                                    : MailSecurity::StartTls;
    ImapAccount imapAccount;
    // This stays a null date unless --since is given.
    QDate since;
    if (imap) {
        if (!parseHost(p.value(kImap), &imapAccount.host, &imapAccount.port))
            return failWith(tr("--imap \"%1\" is not HOST or HOST:PORT.").arg(p.value(kImap)),
                            Usage);
        if (p.value(kImapUser).isEmpty())
            return failWith(tr("--imap-user is missing (see --help)."), Usage);
        imapAccount.user = p.value(kImapUser);
        // The password comes only from the environment, never from the command line.
        imapAccount.password = qEnvironmentVariable("VELMORA_IMAP_PASSWORD");
        imapAccount.security = security;
        imapAccount.caFile = p.value(kCaFile);
        // Without --folder, the account's own default folder is kept.
        if (p.isSet(kFolder)) imapAccount.folder = p.value(kFolder);
        if (p.isSet(kSince)) {
            // The value is trimmed before parsing, so stray spaces around an ISO date are
            // accepted.
            since = QDate::fromString(p.value(kSince).trimmed(), Qt::ISODate);
            if (!since.isValid())
                return failWith(
                    tr("--since \"%1\" is not a date (YYYY-MM-DD).").arg(p.value(kSince)), Usage);
        }
    }
    Pop3Account account;
    if (pop3) {
        if (!parseHost(p.value(kPop3), &account.host, &account.port))
            return failWith(tr("--pop3 \"%1\" is not HOST or HOST:PORT.").arg(p.value(kPop3)),
                            Usage);
        if (p.value(kPop3User).isEmpty())
            return failWith(tr("--pop3-user is missing (see --help)."), Usage);
        account.user = p.value(kPop3User);
        account.password = qEnvironmentVariable("VELMORA_POP3_PASSWORD");
        account.security = security;
        account.caFile = p.value(kCaFile);
    }

    // Every rule the command line does not name comes from the import window's settings.
    const ImportSettings settings = ImportSettings::load(settingsFile());
    auto rules = rulesFromSettings(settings);
    // A settings error ends the run with status 1.
    if (!rules) return failWith(rules.error());
    ImportRules r = rules.value();
    r.update = p.isSet(kUpdate);
    // The admin command always saves the HTML part and the attachments.
    r.saveAttachments = true;
    // Fallback order: --attach-dir, then the settings' attachment folder, then Documents in the
    // program folder. Trimming lets a whitespace-only value fall through to the next choice.
    r.attachFolder = p.value(kAttachDir).trimmed();
    if (r.attachFolder.isEmpty()) r.attachFolder = settings.attachmentFolder.trimmed();
    if (r.attachFolder.isEmpty()) r.attachFolder = programFile(QStringLiteral("Documents"));

    ImportTally tally;
    // Starts as an empty successful result; each source branch replaces it.
    Result<QVector<IncomingMessage>> messages = QVector<IncomingMessage>();
    if (imap) {
        // Known messages come with their header only; with --update every one is fetched.
        QSet<QString> known;
        // Without --update, the ids already imported are passed as known, so those messages come
        // with their header only and are counted as skipped. With --update the set stays empty and
        // every message is fetched.
        if (!r.update) {
            auto ids = importedMessageIds();
            if (!ids) return failWith(ids.error());
            known = ids.value();
        }
        auto received = receiveImapMessages(imapAccount, since, known, nullptr, nullptr);
        if (!received) return failWith(received.error());
        QVector<IncomingMessage> list;
        for (const ImapMessage &m : received.value()) {
            // Known messages never reach the importer and are not part of the total counted below.
            if (m.known)
                ++tally.skipped;
            else
                list.append(
                    imapMessage(m.raw, imapAccount.host, imapAccount.user, imapAccount.folder));
        }
        messages = list;
    } else if (p.isSet(kFolder)) {
        messages = folderMessages(p.value(kFolder));
    } else if (p.isSet(kMaildir)) {
        // Messages the store cannot read are appended to tally.problems instead of failing the
        // whole run.
        messages = storeMessages(p.value(kMaildir), MailFolderKind::Maildir, &tally.problems);
    } else if (p.isSet(kMbox)) {
        messages = storeMessages(p.value(kMbox), MailFolderKind::Mbox, &tally.problems);
    } else {
        // POP3 has no known-id filter: every received message is handed to the importer.
        auto received = receivePop3Messages(account, nullptr, nullptr);
        if (!received) return failWith(received.error());
        QVector<IncomingMessage> list;
        for (const QByteArray &raw : received.value())
            list.append(pop3Message(raw, account.host, account.user));
        messages = list;
    }
    // A source-level error ends the run with status 1 before anything is imported.
    if (!messages) return failWith(messages.error());
    // Counted now, before the import loop, so this number covers only the problems that the
    // sources reported.
    const int unreadable = int(tally.problems.size());

    // A single importer is reused for every message.
    EmailImporter importer(r); // no prompt: an order that needs a name is listed instead
    for (const IncomingMessage &in : messages.value())
        tally.record(in, importIncoming(importer, in));

    // The counts line is printed even when some messages failed.
    printLine(stdout, tally.counts());
    if (!tally.pending.isEmpty()) {
        printLine(stdout, QStringLiteral("Orders whose product needs a name:"));
        for (const QString &order : tally.pending)
            printLine(stdout, QStringLiteral("  ") + order);
    }
    // Each problem goes on its own prefixed line; simplified() keeps multi-line texts to one line.
    for (const QString &problem : tally.problems)
        printLine(stderr, QStringLiteral("velmora-admin: ") + problem.simplified());
    // Example: 8 readable messages with 1 failed, plus 2 unreadable, gives "3 of 10 messages could
    // not be imported" and status 1.
    if (tally.failed > 0 || unreadable > 0)
        return failWith(tr("%1 of %2 messages could not be imported.")
                            .arg(tally.failed + unreadable)
                            .arg(messages->size() + unreadable));
    // Skipped messages alone do not make the run fail.
    return Ok;
}

} // namespace velmora::admin
