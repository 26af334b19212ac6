/*
 * Routes the session's database work to one of three sources chosen from Session: the remote web
 * source when WebMode is 1, a PostgreSQL database when the connect string names one, otherwise a
 * database file. OpenRecordset, WebExecute and SaveRecordset check the login first, copy the
 * source's errors into a per-thread list read by lastDatabaseErrors and ShowAdoErrors, and show a
 * busy indicator on the thread that owns the application object. SaveRecordset checks write rights
 * and confirms rows granted as the user's own inside a transaction; OwnInsertLedger keeps in
 * Session which rows were inserted under a temporary mark. SaveNewRecord drives that protocol:
 * save with a mark, find the row by it, replace the mark with the real stamps, commit.
 */
#include "core/dataaccess.h"

#include "core/conversions.h"
#include "core/inifile.h"
#include "core/pgdatabase.h"
#include "core/programfolder.h"
#include "core/remoteclient.h"
#include "core/session.h"
#include "core/writerights.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <functional>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

const QString kDefaultDatabasePassword = QStringLiteral("wlbx4853");

QVector<DatabaseError> &errorList()
{
    thread_local QVector<DatabaseError> errors; // per thread: each acts for its own caller
    return errors;
}

Status recordFailure(const QString &message)
{
    // Replaces any earlier errors of this thread with a single one of number 1.
    errorList() = {{1, message}};
    return Status::failure(message);
}

std::function<void(bool)> &busyIndicator()
{
    // One indicator for the whole program; BusyCursor decides per use whether to invoke it.
    static std::function<void(bool)> indicator;
    return indicator;
}

// The hourglass while the database works; only on the thread that installed it.
class BusyCursor
{
public:
    BusyCursor()
    {
        const QCoreApplication *app = QCoreApplication::instance();
        // Only on the thread that owns the application object, and only when an indicator is set;
        // m_on remembers this, so the destructor turns off only what this object turned on.
        m_on = busyIndicator() && app && QThread::currentThread() == app->thread();
        if (m_on) busyIndicator()(true);
    }
    ~BusyCursor()
    {
        if (m_on) busyIndicator()(false);
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_on = false;
};

bool ensureLoggedOn(Session &s)
{
    if (s.LoggedOn) return true;
    // The login hook is called once, and counts as success only when it returns true and LoggedOn
    // is set afterwards.
    return s.loginHook && s.loginHook() && s.LoggedOn;
}

std::unique_ptr<DataSource> &remoteSlot()
{
    // Created on first use; installRemoteSource replaces it.
    static std::unique_ptr<DataSource> source = std::make_unique<RemoteDatabase>();
    return source;
}

} // namespace

// Keeps Session::ownInsert: which rows the session inserted by the temporary-mark protocol and
// the stamps it gave them when it finished creating them. Only SaveRecordset fills it, from what it
// has just written, so no caller can claim a row as its own.
class OwnInsertLedger
{
public:
    explicit OwnInsertLedger(const Recordset &rs, Session &session)
        : m_session(session)
    {
        // Without a UserRecord field there is nothing to track and both lists stay empty.
        const int user = rs.fieldIndex(QStringLiteral("UserRecord"));
        if (user < 0) return;
        // The last key field that names a base table is taken; UserRecord must come from that same
        // table, compared without regard to case.
        for (int f = 0; f < rs.fieldCount(); ++f)
            if (rs.field(f).key && !rs.field(f).baseTable.isEmpty()) m_keyField = f;
        if (m_keyField < 0 || rs.field(user).baseTable.compare(rs.field(m_keyField).baseTable,
                                                               Qt::CaseInsensitive) != 0)
            return;
        m_table = rs.field(m_keyField).baseTable.toLower();
        m_keyColumn = rs.field(m_keyField).baseColumn;
        int deleted = 0; // rows that the save drops from the record set before `row`
        for (int row = 0; row < rs.storedRowCount(); ++row) {
            const auto status = rs.storedStatus(row);
            if (status == Recordset::RowStatus::Deleted ||
                status == Recordset::RowStatus::Discarded)
                ++deleted;
            // A new row still holding a negative UserRecord is inserted under a temporary mark;
            // its index is the one it will have once the save drops deleted and discarded rows, so
            // rows Deleted, New, New give 0 and 1. A modified row whose UserRecord goes from
            // negative to non-negative, and that the session already holds as its own insert, has
            // finished its creation, as in the second save of SaveNewRecord.
            if (status == Recordset::RowStatus::New && ToLong(rs.storedValue(row, user)) < 0)
                m_inserted.append(row - deleted);
            else if (status == Recordset::RowStatus::Modified &&
                     ToLong(rs.storedOriginal(row, user)) < 0 &&
                     ToLong(rs.storedValue(row, user)) >= 0 &&
                     m_session.ownInsert(m_table, ToLong(rs.storedOriginal(row, m_keyField))))
                m_finished.append(ToLong(rs.storedOriginal(row, m_keyField)));
        }
    }

    // After a successful save: the new keys are in `rs` now.
    void record(const Recordset &rs)
    {
        // Nothing to record leaves Session untouched, without creating an empty entry for the
        // table.
        if (m_inserted.isEmpty() && m_finished.isEmpty()) return;
        auto &rows = m_session.m_ownInserts[m_table];
        for (int row : std::as_const(m_inserted))
            rows.insert(ToLong(rs.storedValue(row, m_keyField)), {});
        for (long key : std::as_const(m_finished)) {
            // Finished rows get the stamps as now stored; a row that is gone, or that could not be
            // read, is dropped from the ledger.
            auto stored = storedRow(m_table, m_keyColumn, key);
            if (stored && !stored->isEmpty())
                rows.insert(key, *stored);
            else
                rows.remove(key);
        }
        // A table with no rows left is removed, so Session keeps no empty maps.
        if (rows.isEmpty()) m_session.m_ownInserts.remove(m_table);
    }

    static void forget(Session &session, const QVector<OwnInsertRemoval> &removed)
    {
        for (const OwnInsertRemoval &r : removed) {
            // Table names are keyed in lower case, as the constructor stores them.
            auto t = session.m_ownInserts.find(r.table.toLower());
            if (t != session.m_ownInserts.end()) t->remove(r.key);
        }
    }

    // The stamps of a row as stored now, column name in lower case -> value; empty when it is
    // gone.
    static Result<QHash<QString, QVariant>> storedRow(const QString &table,
                                                      const QString &keyColumn, long key)
    {
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select UserRecord,TimeRecord from ") +
                                              table + QStringLiteral(" where ") + keyColumn +
                                              QStringLiteral("=") + QString::number(key));
            !st)
            return Result<QHash<QString, QVariant>>::failure(st.error());
        QHash<QString, QVariant> row;
        // A read failure is passed on; a missing row gives an empty map, which record treats as
        // gone.
        if (rs.eof()) return row;
        for (int f = 0; f < rs.fieldCount(); ++f)
            row.insert(rs.field(f).name.toLower(), rs.storedOriginal(rs.bookmark(), f));
        return row;
    }

private:
    Session &m_session;
    int m_keyField = -1;
    QString m_table, m_keyColumn;
    QVector<int> m_inserted;
    QVector<long> m_finished;
};

static Status saveToSource(Recordset &rs, Session &s);

// Confirms, inside the caller's transaction, that rows granted for removal as the session's own
// creations still carry the stamps the session gave them.
static Status confirmOwnRemovals(const Session &session, const QVector<OwnInsertRemoval> &removals)
{
    for (const OwnInsertRemoval &r : removals) {
        // A removal stands only if the stamps read now equal those recorded when the row's
        // creation finished: the same number of columns and each value equal by sameStoredValue. A
        // row the session never recorded fails as well.
        auto stored = OwnInsertLedger::storedRow(r.table, r.keyColumn, r.key);
        if (!stored) return Status::failure(stored.error());
        const QHash<QString, QVariant> *finished = session.ownInsert(r.table, r.key);
        bool same = finished && stored->size() == finished->size();
        for (auto it = stored->cbegin(); same && it != stored->cend(); ++it)
            same = finished->contains(it.key()) &&
                   sameStoredValue(it.value(), finished->value(it.key()));
        if (!same)
            return Status::failure(
                tr("The record %1 of table %2 was changed after you created it; you have no "
                   "right to delete it, so nothing was saved.")
                    .arg(r.key)
                    .arg(r.table));
    }
    return {};
}

// Confirms, inside the caller's transaction, that the rows granted as the user's own (events,
// participations) are theirs as stored.
static Status confirmOwnership(const QVector<StoredOwnership> &rows)
{
    for (const StoredOwnership &row : rows) {
        Recordset rs;
        // Each grant carries its own query; any row returned confirms it, and none rejects the
        // whole save.
        if (Status st = OpenRecordset(rs, row.sql); !st) return st;
        if (rs.eof())
            return Status::failure(
                tr("The record %1 of table %2 belongs to another user; nothing was saved.")
                    .arg(row.key)
                    .arg(row.table));
    }
    return {};
}

void setBusyIndicator(std::function<void(bool)> indicator)
{
    busyIndicator() = std::move(indicator);
}

DataSource &remoteSource()
{
    return *remoteSlot();
}

void installRemoteSource(std::unique_ptr<DataSource> source)
{
    // A null source puts a fresh default remote source back.
    remoteSlot() = source ? std::move(source) : std::make_unique<RemoteDatabase>();
}

QString BuildConnectionString(const QString &kind, const QString &database, const QString &user,
                              const QString &password, const QString &server)
{
    // Sets the session's database kind as a side effect, for every kind including unknown ones.
    Session::current().DatabaseKind = kind;
    if (kind == u"0" || kind == u"1") {
        // Kinds 0 and 1 are files whose database password comes from the settings file, with a
        // built-in default when none is set; the user and password arguments are not used.
        const QString dbPassword =
            ReadIni(settingsFile(), QStringLiteral("PlanMain"), QStringLiteral("DatabasePassword"),
                    kDefaultDatabasePassword);
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=;User ID=Admin;Data "
                              "Source=") +
               database +
               QStringLiteral(
                   ";Mode=Share Deny None;Extended Properties='';Jet OLEDB:System database=;Jet "
                   "OLEDB:Registry Path='';Jet OLEDB:Database Password=") +
               dbPassword +
               QStringLiteral(
                   ";Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;Jet OLEDB:Global "
                   "Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New "
                   "Database Password='';Jet OLEDB:Create System Database=False;Jet "
                   "OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;Jet "
                   "OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False");
    }
    // Kind 2 names a server with user, password and catalogue.
    if (kind == u"2")
        return QStringLiteral("Provider= 'sqloledb.1' ;Persist Security Info=True;User ID= '") +
               user + QStringLiteral("';Password= '") + password +
               QStringLiteral("';Initial Catalog= '") + database +
               QStringLiteral("';Data Source=") + server + QStringLiteral(";Connect Timeout=0");
    // Kind 3 names a data source and catalogue without credentials.
    if (kind == u"3")
        return QStringLiteral("Provider= 'MSDASQL.1';Persist Security Info=False;Data Source= '") +
               server + QStringLiteral("';Connect Timeout=0;Initial Catalog= '") + database +
               QStringLiteral("'");
    // Kind 4 is kind 3 with user and password added.
    if (kind == u"4")
        return QStringLiteral("Provider= 'MSDASQL.1';Password= '") + password +
               QStringLiteral("';Persist Security Info=True;User ID= '") + user +
               QStringLiteral("';Data Source= '") + server +
               QStringLiteral("';Connect Timeout=0;Initial Catalog= '") + database +
               QStringLiteral("'");
    // Kind 5 is a file without a database password; any other kind gives an empty string.
    if (kind == u"5")
        return QStringLiteral("Provider= 'Microsoft.Jet.OLEDB.4.0';Persist Security "
                              "Info=False;Data Source= '") +
               database + QStringLiteral("'");
    return QString();
}

QString connectionDatabaseFile(const QString &connectString)
{
    if (!connectString.contains(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive))
        return QString(); // a server, not a file
    const QLatin1String key("Data Source=");
    const qsizetype at = connectString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0) return QString();
    const QString rest = connectString.mid(at + key.size());
    // The program's own string goes on with ";Mode="; a path may hold ";" itself.
    qsizetype end = rest.indexOf(QLatin1String(";Mode="), 0, Qt::CaseInsensitive);
    // Other strings end the value at the first semicolon, or take all the rest when there is none.
    if (end < 0) end = rest.indexOf(u';');
    QString file = (end < 0 ? rest : rest.left(end)).trimmed();
    // Apostrophes around the path are removed: "Data Source= 'plan.db'" gives plan.db.
    if (file.size() >= 2 && file.startsWith(u'\'') && file.endsWith(u'\''))
        file = file.mid(1, file.size() - 2).trimmed();
    return file;
}

Result<Database *> sessionDatabase()
{
    // Never the local file behind the user's back while the program works on the server.
    if (Session::current().WebMode == 1)
        return Result<Database *>::failure(
            tr("This works only on a local database file, and Velmora is connected to the "
               "remote web database."));
    const QString &connect = Session::current().ConnectString;
    if (connect.isEmpty()) return Result<Database *>::failure(tr("No database is open."));
    const QString file = connectionDatabaseFile(connect);
    if (file.isEmpty())
        return Result<Database *>::failure(
            tr("This connection names a database server; only database files can be opened."));
    // The file path alone decides which database is opened.
    return Database::open(file);
}

Result<PgDatabase *> sessionPgDatabase()
{
    const Session &s = Session::current();
    // In web mode no PostgreSQL connection is used even when the connect string names one.
    const QString info = s.WebMode == 1 ? QString() : connectionPostgresInfo(s.ConnectString);
    if (info.isEmpty())
        return Result<PgDatabase *>::failure(
            tr("Velmora is not connected to a PostgreSQL database."));
    return PgDatabase::open(info);
}

bool sessionOnPostgres()
{
    const Session &s = Session::current();
    return s.WebMode != 1 && !connectionPostgresInfo(s.ConnectString).isEmpty();
}

Result<DataSource *> sessionDataSource()
{
    // The order of choice is web source, then PostgreSQL, then the database file, as in the other
    // functions here.
    if (Session::current().WebMode == 1) return &remoteSource();
    if (sessionOnPostgres()) {
        auto pg = sessionPgDatabase();
        if (!pg) return Result<DataSource *>::failure(pg.error());
        return static_cast<DataSource *>(pg.value());
    }
    auto db = sessionDatabase();
    if (!db) return Result<DataSource *>::failure(db.error());
    return static_cast<DataSource *>(db.value());
}

Transaction BeginTransaction()
{
    // The web source gets a default Transaction, the same one SaveRecordset uses when it needs
    // none.
    if (Session::current().WebMode == 1) return Transaction();
    if (sessionOnPostgres()) {
        auto pg = sessionPgDatabase();
        if (!pg) return Transaction::failure(pg.error());
        return pg.value()->transaction();
    }
    auto db = sessionDatabase();
    if (!db) return Transaction::failure(db.error());
    return db.value()->transaction();
}

Status OpenRecordset(Recordset &rs, const QString &sql)
{
    Session &s = Session::current();
    // A request made while another runs on this session is refused, with its record set closed so
    // the caller sees no earlier rows in it.
    if (s.QueryBusy) {
        rs.close();
        return Status::failure(
            tr("Another database request is still running; this one was not carried out."));
    }
    s.QueryBusy = true;
    // Clears QueryBusy on every return path below, failures included.
    struct ClearBusy
    {
        Session &s;
        ~ClearBusy() { s.QueryBusy = false; }
    } clearBusy{s};
    rs.close();
    // rs is already closed here, so a refused login leaves it closed.
    if (!ensureLoggedOn(s)) return recordFailure(tr("Nobody is logged on."));
    BusyCursor cursor;

    if (s.WebMode == 1) {
        errorList().clear();
        // Two tries: after the first failure the session counts as logged off and the login hook
        // runs once; the query is tried again even when there is no hook.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (remoteSource().openRecordset(rs, sql).ok()) return {};
            s.LoggedOn = false;
            if (attempt == 0 && s.loginHook) s.loginHook();
        }
        rs.close();
        // The thread's error list holds only this message, not the remote source's own error.
        return recordFailure(QStringLiteral("Error connect"));
    }

    if (sessionOnPostgres()) {
        auto pg = sessionPgDatabase();
        if (!pg) {
            s.LoggedOn = false;
            return recordFailure(pg.error());
        }
        const Status st = pg.value()->openRecordset(rs, sql);
        // This thread's error list becomes the source's errors, whether the query succeeded or
        // not.
        errorList() = pg.value()->lastErrors();
        return st;
    }
    auto db = sessionDatabase();
    if (!db) {
        // A database that cannot be opened ends the login: the next call asks again.
        s.LoggedOn = false;
        return recordFailure(db.error());
    }
    const Status st = db.value()->openRecordset(rs, sql);
    errorList() = db.value()->lastErrors();
    return st;
}

Status SaveRecordset(Recordset &rs)
{
    BusyCursor cursor;
    // Checks run in order: open, pending changes, login; a set with nothing to save succeeds
    // without any login.
    if (!rs.isOpen()) return Status::failure(tr("The record set is not open; nothing was saved."));
    if (!rs.hasPendingChanges()) return {};
    Session &s = Session::current();
    if (!ensureLoggedOn(s)) return Status::failure(tr("Nobody is logged on; nothing was saved."));
    QVector<OwnInsertRemoval> ownRemovals;
    QVector<StoredOwnership> ownership;
    // checkWriteRights fills the removals granted as the session's own creations and the rows
    // granted as the user's own; both are confirmed again below.
    if (Status allowed = checkWriteRights(rs, s, &ownRemovals, &ownership); !allowed)
        return allowed;
    // The check and the save are one transaction, so no other copy changes a row in between.
    const bool confirm = !ownRemovals.isEmpty() || !ownership.isEmpty();
    Transaction tx = confirm ? BeginTransaction() : Transaction();
    if (!tx.ok()) return Status::failure(tx.error());
    if (Status st = confirmOwnRemovals(s, ownRemovals); !st) return st;
    if (Status st = confirmOwnership(ownership); !st) return st;
    // The ledger reads row statuses and original values before the save changes them; record then
    // reads the keys the save assigned.
    OwnInsertLedger ledger(rs, s);
    if (Status st = saveToSource(rs, s); !st) return st;
    ledger.record(rs);
    // Removal grants are forgotten only once the save has succeeded.
    OwnInsertLedger::forget(s, ownRemovals);
    // Only a transaction begun here is committed.
    return confirm ? tx.commit() : Status{};
}

static Status saveToSource(Recordset &rs, Session &s)
{
    const QString switched =
        tr("The database was changed after this record was read; nothing was saved.");
    // rs.source() tells where the rows were read; each mismatch below fails with the same message
    // before anything is written.
    const RecordsetSource::Kind from = rs.source().kind;
    if (s.WebMode == 1) {
        if (from == RecordsetSource::Local) return Status::failure(switched);
        return remoteSource().saveRecordset(rs);
    }
    if (from == RecordsetSource::Remote) return Status::failure(switched);
    if (sessionOnPostgres()) {
        auto pg = sessionPgDatabase();
        if (!pg) return Status::failure(pg.error());
        // Rows of a file, or of another server, never go to this one.
        if (from != RecordsetSource::Postgres || rs.source().database != pg.value()->conninfo())
            return Status::failure(switched);
        return pg.value()->saveRecordset(rs);
    }
    if (from == RecordsetSource::Postgres) return Status::failure(switched);
    auto db = sessionDatabase();
    if (!db) return Status::failure(db.error());
    // Rows read from another database file are told apart by its path.
    if (from == RecordsetSource::Local && rs.source().database != db.value()->path())
        return Status::failure(switched);
    return db.value()->saveRecordset(rs);
}

Status WebExecute(const QString &sql)
{
    // Texts of three characters or fewer are rejected at once, such as "" or "abc".
    if (sql.size() <= 3) return Status::failure(tr("\"%1\" is not a statement.").arg(sql));
    Session &s = Session::current();
    if (!ensureLoggedOn(s)) return recordFailure(tr("Nobody is logged on."));
    // Statement rights are checked after the login and before the busy indicator shows.
    if (Status allowed = checkStatementRights(sql); !allowed) return allowed;
    BusyCursor cursor;
    if (s.WebMode == 1) {
        errorList().clear();
        return remoteSource().execute(sql);
    }
    if (sessionOnPostgres()) {
        auto pg = sessionPgDatabase();
        if (!pg) return recordFailure(pg.error());
        const Status st = pg.value()->execute(sql);
        errorList() = pg.value()->lastErrors();
        return st;
    }
    auto db = sessionDatabase();
    if (!db) return recordFailure(db.error());
    const Status st = db.value()->execute(sql);
    errorList() = db.value()->lastErrors();
    return st;
}

long MakeTempRecordMark()
{
    // Every mark of this run differs (an odd multiplier walks all 2^30 values); the seed mixes
    // the machine's identifier, the process and a random number, so that two copies started
    // at the same moment, on one machine or two, walk different sequences.
    static const quint32 seed = [] {
        const QByteArray machine = QSysInfo::machineUniqueId();
        return quint32(qHash(machine)) ^ quint32(QCoreApplication::applicationPid() * 2654435761u) ^
               QRandomGenerator::system()->generate() ^
               quint32(QDateTime::currentMSecsSinceEpoch());
    }();
    static std::atomic<quint32> counter{0};
    // fetch_add gives each call, on any thread, its own n.
    const quint32 n = counter.fetch_add(1);
    // Multiplying by an odd constant and masking to 30 bits maps n = 0..2^30-1 to distinct values,
    // and the XOR with the seed keeps them distinct.
    const quint32 v = ((n * 0x9E3779B1u) ^ seed) & 0x3FFFFFFFu;
    // v = 0 gives -2^30-1 and v = 2^30-1 gives -2^31, so every mark is negative, which is what
    // OwnInsertLedger looks for in UserRecord.
    return -long(v) - 1 - 0x40000000L; // -2^31 .. -2^30-1: never a user key, never 0
}

Result<long> SaveNewRecord(Recordset &rs, const QString &table, NewRecordStamps stamps)
{
    using R = Result<long>;
    Session &s = Session::current();
    // Only an open record set on a new row is accepted; UserRecord must exist, and TimeRecord too
    // when both stamps are asked for.
    if (!rs.isOpen() || rs.status() != Recordset::RowStatus::New)
        return R::failure(tr("There is no new record to save."));
    const int userField = rs.fieldIndex(QStringLiteral("UserRecord"));
    const int timeField = rs.fieldIndex(QStringLiteral("TimeRecord"));
    if (userField < 0 || (stamps == NewRecordStamps::UserAndTime && timeField < 0))
        return R::failure(
            tr("The record of %1 cannot be saved: it lacks its stamp fields.").arg(table));

    const Recordset before = rs; // what the caller gets back when anything fails
    const long mark = MakeTempRecordMark();
    if (stamps == NewRecordStamps::UserAndTime) {
        rs.setValue(userField, qlonglong(s.CurrentUserKey));
        rs.setValue(timeField, QDateTime::currentDateTime());
    }
    // Both stamps are set first and UserRecord is then overwritten, so the row is saved with its
    // time stamp and the mark in place of the user.
    rs.setValue(userField, qlonglong(mark));

    auto failed = [&](const QString &message) {
        rs = before;
        return R::failure(message);
    };
    // The whole sequence runs in one transaction committed only at the end; every failure restores
    // rs from before.
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return failed(tx.error());
    if (Status st = SaveRecordset(rs); !st) return failed(st.error());
    const int keyField = rs.fieldIndex(QStringLiteral("PKey"));
    // The key the save put into rs, when the set has a PKey field, is compared below with the one
    // found by the mark.
    const QVariant insertedKey = keyField >= 0 ? rs.value(keyField) : QVariant();

    const QString readBack = (stamps == NewRecordStamps::UserAndTime
                                  ? QStringLiteral("select pkey,UserRecord,TimeRecord from ")
                                  : QStringLiteral("select pkey,UserRecord from ")) +
                             table + QStringLiteral(" where UserRecord=") + QString::number(mark);
    Recordset found;
    // The mark must match exactly one row: none means the insert cannot be found, more than one
    // means another row carries the same mark.
    if (Status st = OpenRecordset(found, readBack); !st) return failed(st.error());
    if (found.recordCount() != 1)
        return failed(
            found.recordCount() == 0
                ? tr("The new record of %1 could not be found again; it was not saved.").arg(table)
                : tr("Another record of %1 carries the same temporary mark; the new "
                     "record was not saved. Please save again.")
                      .arg(table));
    // pkey is the first column of the read-back query.
    const long key = ToLong(found.value(0));
    if (!isNull(insertedKey) && ToLong(insertedKey) != key)
        return failed(tr("The new record of %1 was confused with another one; it was not saved. "
                         "Please save again.")
                          .arg(table));
    // The mark is replaced by the real stamps, or by 0 when only the user stamp is kept;
    // OwnInsertLedger treats this save as the finished insert.
    if (stamps == NewRecordStamps::UserAndTime) {
        found.setValue(QStringLiteral("UserRecord"), qlonglong(s.CurrentUserKey));
        found.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
    } else {
        found.setValue(QStringLiteral("UserRecord"), 0);
    }
    if (Status st = SaveRecordset(found); !st) return failed(st.error());
    if (Status st = tx.commit(); !st) return failed(st.error());
    // On success rs is closed and only the key remains.
    rs.close();
    return key;
}

int FieldIndex(const Recordset &rs, const QString &name)
{
    return rs.fieldIndex(name);
}

QVector<DatabaseError> lastDatabaseErrors()
{
    return errorList();
}

void ShowAdoErrors()
{
    const QVector<DatabaseError> &errors = errorList();
    // Nothing is shown when this thread has no errors.
    if (errors.isEmpty()) return;
    QStringList lines;
    for (const DatabaseError &e : errors)
        lines << QString::number(e.number) + QStringLiteral(" - ") + e.description;
    Session::current().prompter().message(lines.join(u'\n'), QStringLiteral("Velmora"),
                                          Prompter::Icon::Critical);
}

} // namespace velmora
