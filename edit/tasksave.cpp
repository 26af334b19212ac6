/*
 * Saves what a task editor collected and removes an abandoned new task. save first checks that a
 * row is loaded, the user's right, the name and the person payments, and reschedules the dates
 * from the stored predecessors through scheduledDates. It then opens one transaction and writes
 * the task row through a copy of the caller's record set. On a full save it goes on to sync the
 * predecessor links and refuse any that close a cycle, save the pending lines, sync each money
 * grid it was given, and widen the parent projects. A pre-save writes only the row, and the
 * caller's pending work is overwritten only once the commit succeeds. discardNew deletes a task
 * still marked as being created, but first detaches the rows and documents that belong to
 * documents.
 */
#include "edit/tasksave.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/writerights.h"
#include "edit/detailsync.h"
#include "edit/newrecord.h"
#include "edit/pendingwork.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace velmora::TaskSave {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TaskSave", text);
}

QString num(long value)
{
    return QString::number(value);
}

QVariant moment(double serial)
{
    return dateTimeFromSerial(serial);
}

// Builds the MonAccountAction row for one grid entry: the party goes into Company when persons is
// false and into Person when it is true, with 0 in the other column, and an entry with an invalid
// date is dated today at midnight.
DetailRow moneyRow(const MoneyEntry &e, long task, bool persons, long user, const QDateTime &now)
{
    const QDate day = e.date.isValid() ? e.date : QDate::currentDate();
    DetailRow row;
    row.key = e.key;
    row.values = {{QStringLiteral("AccountKey"), qlonglong(e.account)},
                  {QStringLiteral("DateAct"), QDateTime(day, QTime(0, 0))},
                  {QStringLiteral("EstAmount"), e.estimate},
                  {QStringLiteral("Amount"), e.actual},
                  {QStringLiteral("EstCurrRate"), e.estimateRate},
                  {QStringLiteral("CurrRate"), e.actualRate},
                  {QStringLiteral("Company"), qlonglong(persons ? 0 : e.party)},
                  {QStringLiteral("Person"), qlonglong(persons ? e.party : 0)},
                  {QStringLiteral("TaskKey"), qlonglong(task)}};
    row.stamps = {{QStringLiteral("TimeRecord"), now},
                  {QStringLiteral("UserRecord"), qlonglong(user)}};
    return row;
}

// Rows with neither an estimate nor an actual amount are not kept, unless a document made them.
Result<QVector<long>> syncMoney(const QVector<MoneyEntry> &entries, long task, bool persons,
                                long user, const QDateTime &now, const DetailBaseline *base)
{
    QVector<DetailRow> rows;
    // An entry with estimate 0, actual 0 and document 0 is left out of rows, while an entry with
    // both amounts 0 but document 7 is still passed on.
    for (const MoneyEntry &e : entries)
        if (e.estimate != 0 || e.actual != 0 || e.document > 0)
            rows.append(moneyRow(e, task, persons, user, now));
    // The query selects the task's stored rows of the same kind (company or person), and the keys
    // returned are whatever syncDetails reports for these rows.
    return syncDetails(TaskSave::moneyRowsSql(task, persons), rows, base);
}

} // namespace

QString predecessorRowsSql(long task)
{
    // The key is formatted by QString::number, so only digits and a minus sign are appended to the
    // SQL.
    return QStringLiteral("select * from Predecessor where TaskKey=") + num(task);
}

QString moneyRowsSql(long task, bool persons)
{
    // Person rows are those with Person > 0 and company rows those with Person = 0, so a row with
    // a negative Person matches neither grid.
    return (persons ? QStringLiteral("select * from monaccountaction where Person > 0 and TaskKey=")
                    : QStringLiteral("select * from monaccountaction where Person=0 and TaskKey=")) +
           num(task);
}

bool canSave(bool creating)
{
    // A task being created needs TaskNew and a stored one needs TaskEdit; neither right implies
    // the other here.
    return Session::current().can(creating ? Right::TaskNew : Right::TaskEdit);
}

Result<Span> scheduledDates(const TaskFields &fields, const QVector<PredecessorEntry> &links)
{
    // The typed dates are ordered so that start <= finish; for example, start 45010 and delivery
    // 45005 give the span 45005 to 45010.
    const Span typed{std::min(fields.start, fields.delivery),
                     std::max(fields.start, fields.delivery)};
    QStringList keys;
    // Entries with task <= 0 are skipped, and the remaining keys are the numbers for the IN list.
    for (const PredecessorEntry &e : links)
        if (e.task > 0) keys << num(e.task);
    // With no predecessor to read, no query is run and the ordered typed span is returned
    // unchanged.
    if (keys.isEmpty()) return typed;
    Recordset rs;
    const Status st = OpenRecordset(
        rs, QStringLiteral("select PKey,StartDate,DeliveryDate from Task where PKey in (") +
                keys.join(QLatin1Char(',')) + QLatin1Char(')'));
    if (!st) return Result<Span>::failure(st.error());
    QHash<long, Span> dates;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant s = rs.rawValue(1);
        const QVariant f = rs.rawValue(2);
        if (isNull(s) || isNull(f)) continue; // a predecessor without dates pins nothing
        dates.insert(ToLong(rs.value(0)), Span{ToDouble(s), ToDouble(f)});
    }
    QVector<PredecessorLink> predecessors;
    // Links are built in grid order, so a predecessor listed twice gives two links, while one that
    // is missing from Task or has no dates gives none.
    for (const PredecessorEntry &e : links) {
        const auto it = dates.constFind(e.task);
        if (it == dates.constEnd()) continue;
        // The link type is cast to int, and the lag text is turned into a lag value by parseLag.
        predecessors.append({it->start, it->finish, int(e.type), parseLag(e.lag)});
    }
    return scheduleTask(typed, predecessors);
}

Result<TaskSaveOutcome> save(const Recordset &record, const TaskSaveRequest &request)
{
    using R = Result<TaskSaveOutcome>;
    const Session &session = Session::current();
    // A key of 0 or below means the task has never been stored.
    const bool isNew = request.key <= 0;
    // A record set that is closed, or whose bookmark is negative, is refused before any right or
    // field is checked.
    if (!record.isOpen() || record.bookmark() < 0)
        return R::failure(tr("The task is not loaded; it cannot be saved."));
    // A row that a pre-save stored and still marks as being created counts as creating, so the New
    // right is checked even though the row already has a key.
    const bool creating = isNew || NewRecord::isMarked(record);
    if (!canSave(creating))
        return R::failure(creating ? tr("You have no right to create tasks.")
                                   : tr("You have no right to change tasks."));
    const TaskFields &f = request.fields;
    if (f.name.trimmed().isEmpty()) return R::failure(QStringLiteral("You should enter Task Name"));
    // Person payments are checked only on a full save, because a pre-save writes no money rows; an
    // entry with an amount but party <= 0 stops the save.
    if (!request.preSave && request.personMoney) {
        for (const MoneyEntry &e : *request.personMoney)
            if ((e.estimate != 0 || e.actual != 0) && e.party <= 0)
                return R::failure(
                    tr("A payment on the Person payments tab has no person. Choose the person "
                       "or clear the amounts."));
    }

    TaskSaveOutcome out;
    // A pre-save stores the ordered typed dates, while a full save replaces them with the
    // scheduled ones computed below.
    out.dates = {std::min(f.start, f.delivery), std::max(f.start, f.delivery)};
    if (!request.preSave) {
        // Scheduling reads the predecessors' dates before the transaction begins, and a failed
        // read stops the save before anything is written.
        auto scheduled = scheduledDates(f, request.predecessors);
        if (!scheduled) return R::failure(scheduled.error());
        out.dates = *scheduled;
    }

    const long user = session.CurrentUserKey;
    const QDateTime now = QDateTime::currentDateTime();
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());

    Recordset rs = record;
    rs.setValue(QStringLiteral("TskName"), f.name);
    rs.setValue(QStringLiteral("StartDate"), moment(out.dates.start));
    rs.setValue(QStringLiteral("DeliveryDate"), moment(out.dates.finish));
    rs.setValue(QStringLiteral("EstimateCost"), f.estimateCost);
    rs.setValue(QStringLiteral("ActualCost"), f.actualCost);
    rs.setValue(QStringLiteral("PercentComplete"), qlonglong(f.percent));
    rs.setValue(QStringLiteral("Project"), qlonglong(f.project));
    rs.setValue(QStringLiteral("Manager"), qlonglong(f.manager));
    rs.setValue(QStringLiteral("cType"), qlonglong(f.type));
    rs.setValue(QStringLiteral("Categories"), qlonglong(f.category));
    rs.setValue(QStringLiteral("restDay"), qlonglong(f.restDay));
    rs.setValue(QStringLiteral("UnitDuration"), qlonglong(f.unit));
    rs.setValue(QStringLiteral("Duration"), qlonglong(f.duration));
    rs.setValue(QStringLiteral("LabourHours"), qlonglong(f.labourHours));
    rs.setValue(QStringLiteral("Status"), qlonglong(f.status));
    rs.setValue(QStringLiteral("Priority"), qlonglong(f.priority));
    rs.setValue(QStringLiteral("Department"), f.department);
    rs.setValue(QStringLiteral("Notes"), f.notes);

    long key = request.key;
    // There are three paths here. A pre-save of a new task inserts it marked through NewRecord,
    // and a full save of a new task goes through SaveNewRecord. A stored task, including a marked
    // one now being completed, is saved in place and stamped with the current user and time.
    if (isNew && request.preSave) {
        auto saved = NewRecord::insertMarked(rs, QStringLiteral("task"));
        if (!saved) return R::failure(saved.error());
        key = *saved;
    } else if (isNew) {
        auto saved = SaveNewRecord(rs, QStringLiteral("task"));
        if (!saved) return R::failure(saved.error());
        key = *saved;
    } else {
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(user));
        rs.setValue(QStringLiteral("TimeRecord"), now);
        if (Status st = SaveRecordset(rs); !st) return R::failure(st.error());
    }
    out.key = key;

    PendingWork pending;
    if (!request.preSave) {
        QVector<DetailRow> links;
        QVector<long> predecessors;
        // Entries without a task are skipped both here and in the cycle check.
        for (const PredecessorEntry &e : request.predecessors) {
            if (e.task <= 0) continue;
            predecessors.append(e.task);
            // e.link is the stored Predecessor row, or 0 for a link that is not stored yet.
            links.append({e.link,
                          {{QStringLiteral("TaskKey"), qlonglong(key)},
                           {QStringLiteral("PredTask"), qlonglong(e.task)},
                           {QStringLiteral("PredType"), qlonglong(e.type)},
                           {QStringLiteral("Lag"), e.lag}},
                          {{QStringLiteral("TimeRecord"), now},
                           {QStringLiteral("UserRecord"), qlonglong(user)}}});
        }
        // The links are synced before the cycle check, so that the check reads the links just
        // written inside this transaction.
        auto linkKeys = syncDetails(predecessorRowsSql(key), links, request.predecessorBase);
        if (!linkKeys) return R::failure(linkKeys.error());
        out.predecessorLinks = *linkKeys;
        // Checked on what is stored now, so links saved meanwhile by another editor count too.
        for (long pred : predecessors) {
            // closesCycle follows the stored links back from pred; reaching key again means the
            // new link from key to pred would close a loop.
            auto cycle = closesCycle(key, pred, fetchStoredPredecessors);
            if (!cycle) return R::failure(cycle.error());
            if (*cycle) return R::failure(QStringLiteral("You cannot create circular link"));
        }

        if (request.pending) {
            pending = *request.pending; // the editor keeps its lines as they were on failure
            // For a new task, the lines are given the new key in place of 0.
            if (isNew) pending.replaceTaskKey(0, key);
            if (Status st = pending.save(user, now); !st) return R::failure(st.error());
        }
        // Each money grid is synced only when it was given, so a tab that was never loaded keeps
        // its stored rows as they are.
        if (request.companyMoney) {
            auto keys = syncMoney(*request.companyMoney, key, false, user, now,
                                  request.companyMoneyBase);
            if (!keys) return R::failure(keys.error());
            out.companyMoneyKeys = *keys;
        }
        if (request.personMoney) {
            auto keys = syncMoney(*request.personMoney, key, true, user, now,
                                  request.personMoneyBase);
            if (!keys) return R::failure(keys.error());
            out.personMoneyKeys = *keys;
        }
        // The parent project dates are written last and inside the same transaction, so a failure
        // here also fails the task save.
        if (Status st = applyParentDates(request.parentDates); !st) return R::failure(st.error());
    }
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    // The caller's pending work takes the saved copy only after a successful commit.
    if (request.pending && !request.preSave) *request.pending = pending;
    return out;
}

Status discardNew(long key)
{
    // Without a key there is nothing to remove, and an empty status is returned.
    if (key <= 0) return {};
    if (!canSave(true)) return Status::failure(tr("You have no right to create tasks."));
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    Recordset rs;
    const QString k = num(key);
    if (Status st =
            OpenRecordset(rs, QStringLiteral("select PKey,UserRecord from Task where PKey=") + k);
        !st)
        return st;
    // A negative UserRecord is what marks a row still being created, the same test
    // readProjectDates uses for projects.
    if (rs.eof() || ToLong(rs.value(1)) >= 0) return {}; // gone, or finished meanwhile: it stays
    // Only a task this session is creating is given up with the New right alone.
    const AbandoningCreation abandoning(QStringLiteral("Task"));
    // A task that this session did not insert can be removed only with general write rights on
    // Task.
    if (!Session::current().ownInsert(QStringLiteral("Task"), key) &&
        !checkTableWriteRights(QStringLiteral("Task"), false, Session::current()))
        return Status::failure(tr("This new task was not created here; it is left as it is."));
    // The statements run in this order: links in both directions and the PersonJob rows first,
    // then the rows that belong to a document are detached, so the deletes that follow remove only
    // the task's own rows.
    QStringList statements = {
        QStringLiteral("delete from Predecessor where TaskKey=") + k +
            QStringLiteral(" or PredTask=") + k,
        QStringLiteral("delete from PersonJob where TaskKey=") + k,
        // A document's rows are the document's: they stay with it and only lose the task.
        QStringLiteral("update MaterialAction set TaskKey=0 where DocumentKey>0 and TaskKey=") + k,
        QStringLiteral("update MonAccountAction set TaskKey=0 where DocumentKey>0 and TaskKey=") +
            k,
        QStringLiteral("delete from MaterialAction where TaskKey=") + k,
        QStringLiteral("delete from MonAccountAction where TaskKey=") + k,
    };
    // Documents are records of their own: they only lose the link, and only when there are any.
    Recordset docs;
    // The Document update is added only when the count finds at least one document linked to the
    // task.
    if (Status st =
            OpenRecordset(docs, QStringLiteral("select count(*) from Document where TaskKey=") + k);
        !st)
        return st;
    if (ToLong(docs.value(0)) > 0)
        statements << QStringLiteral("update Document set TaskKey=0 where TaskKey=") + k;
    // The statements run in order, and the first one that fails ends the function with its status.
    for (const QString &sql : statements)
        if (Status st = WebExecute(sql); !st) return st;
    // The task row itself is removed last, after every row that points to it.
    if (Status st = NewRecord::deleteMarked(QStringLiteral("Task"), key); !st) return st;
    return tx.commit();
}

} // namespace velmora::TaskSave
