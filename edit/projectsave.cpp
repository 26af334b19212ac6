/*
 * Saves a project row with its derived full names in one transaction, and gives up a new project
 * that was abandoned while it was being edited. save checks that the record is loaded, that the
 * user has the right, and the name. Inside the transaction it then checks the parent, builds the
 * full name, writes the fields through a copy of the editor's record, inserts or updates, updates
 * descendants' full names and applies parent dates before it commits. discardNew walks the tree
 * below a project being created and splits what it finds into records this editing created and
 * records that existed before. If any of the latter are found it refuses; otherwise it unlinks or
 * deletes task details, clears document links and deletes the tasks, the subprojects and then the
 * project. In both functions, every failure returns before tx.commit().
 */
#include "edit/projectsave.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/writerights.h"
#include "edit/newrecord.h"
#include "edit/projectname.h"

#include <QCoreApplication>
#include <QDateTime>

namespace velmora::ProjectSave {

namespace {

// Translates text under the "ProjectSave" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectSave", text);
}

} // namespace

bool canSave(bool creating)
{
    // Creating checks ProjectNew and changing checks ProjectEdit, both against the current
    // session.
    return Session::current().can(creating ? Right::ProjectNew : Right::ProjectEdit);
}

Result<ProjectSaveOutcome> save(const Recordset &record, const ProjectSaveRequest &request)
{
    using R = Result<ProjectSaveOutcome>;
    const Session &session = Session::current();
    // Any key of 0 or below means a row that has not been stored yet.
    const bool isNew = request.key <= 0;
    // Refuses a record that is not open or that has a negative bookmark.
    if (!record.isOpen() || record.bookmark() < 0)
        return R::failure(tr("The project is not loaded; it cannot be saved."));
    // A project that was pre-saved and is still marked as being created counts as a creation, so
    // saving it needs ProjectNew, not ProjectEdit.
    const bool creating = isNew || NewRecord::isMarked(record);
    if (!canSave(creating))
        return R::failure(creating ? tr("You have no right to create projects.")
                                   : tr("You have no right to change projects."));
    const ProjectFields &f = request.fields;
    // A name of only spaces is refused, but the 60-character limit counts the name as typed,
    // spaces included.
    if (f.name.trimmed().isEmpty())
        return R::failure(QStringLiteral("You should enter Project Name"));
    if (f.name.size() > 60)
        return R::failure(tr("A project name may be at most 60 characters long."));

    // The transaction starts only after the checks that need no database.
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());

    // The parent is checked and read inside the transaction, so the full name is built from
    // the parent as it is stored now and no other copy can move it under this project meanwhile.
    QString parentFullName;
    if (f.parent > 0) {
        // request.key is 0 or below for a new project. The Result tells a query error apart from a
        // plain refusal (false).
        auto allowed = ProjectName::canBeParent(request.key, f.parent);
        if (!allowed) return R::failure(allowed.error());
        if (!*allowed)
            return R::failure(tr("A project cannot be a subproject of itself or of one of its "
                                 "own subprojects."));
        auto full = ProjectName::storedFullName(f.parent);
        if (!full) return R::failure(full.error());
        // An empty stored full name is taken to mean the parent row is gone.
        if (full->trimmed().isEmpty())
            return R::failure(tr("The parent project no longer exists. Choose another parent."));
        parentFullName = *full;
    }
    ProjectSaveOutcome out;
    // For a top-level project the parent part is empty.
    out.fullName = ProjectName::fullName(parentFullName, f.name);

    Recordset rs = record;
    // Read before any field changes, so that it can be compared below to decide whether
    // descendants need new full names.
    const QString storedFullName = NullToEmpty(rs.value(QStringLiteral("PrFullname")));
    rs.setValue(QStringLiteral("ProjectName"), f.name);
    // Derived, and rewritten when a parent is renamed elsewhere: a stored project's is written
    // on its own below, so that the rename is no conflict for a user who changed something else.
    if (isNew) rs.setValue(QStringLiteral("PrFullname"), out.fullName);
    // Any parent of 0 or below is stored as 0, which means a top-level project.
    rs.setValue(QStringLiteral("Parent"), qlonglong(f.parent > 0 ? f.parent : 0));
    // The editor holds dates as serial day numbers; they are converted here.
    rs.setValue(QStringLiteral("StartDate"), dateTimeFromSerial(f.start));
    rs.setValue(QStringLiteral("DeliveryDate"), dateTimeFromSerial(f.delivery));
    rs.setValue(QStringLiteral("EstimateCost"), f.budget);
    rs.setValue(QStringLiteral("Percent"), qlonglong(f.percent));
    rs.setValue(QStringLiteral("Client"), qlonglong(f.client));
    rs.setValue(QStringLiteral("Manager"), qlonglong(f.manager));
    rs.setValue(QStringLiteral("cType"), qlonglong(f.type));
    rs.setValue(QStringLiteral("Categories"), qlonglong(f.category));
    rs.setValue(QStringLiteral("Status"), qlonglong(f.status));
    rs.setValue(QStringLiteral("Priority"), qlonglong(f.priority));
    rs.setValue(QStringLiteral("Department"), f.department);
    rs.setValue(QStringLiteral("Comments"), f.comments);

    // A pre-save inserts the row marked as being created, so that the tabs have a key. A plain new
    // save inserts it finished. A stored project is updated with a user and time stamp.
    if (isNew && request.preSave) {
        auto saved = NewRecord::insertMarked(rs, QStringLiteral("project"));
        if (!saved) return R::failure(saved.error());
        out.key = *saved;
    } else if (isNew) {
        auto saved = SaveNewRecord(rs, QStringLiteral("project"));
        if (!saved) return R::failure(saved.error());
        out.key = *saved;
    } else {
        out.key = request.key;
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(session.CurrentUserKey));
        rs.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
        if (Status st = SaveRecordset(rs); !st) return R::failure(st.error());
        // This runs after SaveRecordset. QuoteSql escapes the name for the literal.
        if (Status st = WebExecute(QStringLiteral("update Project set PrFullname='") +
                                   QuoteSql(out.fullName) + QStringLiteral("' where PKey=") +
                                   QString::number(out.key));
            !st)
            return R::failure(st.error());
        // The descendant walk runs only when the full name really changed.
        if (storedFullName != out.fullName) {
            if (Status st = ProjectName::updateDescendants(out.key, out.fullName); !st)
                return R::failure(st.error());
        }
    }
    // Parent dates are applied only on the final save, not on the pre-save made for the tabs.
    if (!request.preSave) {
        if (Status st = applyParentDates(request.parentDates); !st) return R::failure(st.error());
    }
    // Nothing is committed until every step above has succeeded.
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    return out;
}

namespace {

// Joins keys with commas; for example, {3, 7} gives "3,7". An empty vector gives "", so callers
// check for it before building "in (...)".
QString keyList(const QVector<long> &keys)
{
    QStringList parts;
    for (long k : keys)
        parts << QString::number(k);
    return parts.join(QLatin1Char(','));
}

// Deletes the rows of `table` with these keys as record-set deletions, so that the data layer
// can grant the removal of the session's own new records with the New right.
Status deleteRows(const QString &table, const QVector<long> &keys)
{
    // With no keys there is nothing to delete, so it succeeds without a query.
    if (keys.isEmpty()) return {};
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + table +
                                          QStringLiteral(" where PKey in (") + keyList(keys) +
                                          QLatin1Char(')'));
        !st)
        return st;
    // Each row is marked deleted, and SaveRecordset then writes all the deletions at once.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rs.deleteRecord();
    return SaveRecordset(rs);
}

} // namespace

Status discardNew(long key, const CreatedRecords &created)
{
    // A key of 0 or below means nothing was stored, so there is nothing to discard.
    if (key <= 0) return {};
    if (!canSave(true)) return Status::failure(tr("You have no right to create projects."));
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    Recordset root;
    if (Status st = OpenRecordset(root, QStringLiteral("select PKey,UserRecord from Project where "
                                                       "PKey=") +
                                            QString::number(key));
        !st)
        return st;
    // A negative UserRecord marks a project still being created. A missing row, or one that is
    // already finished, is left alone and counts as success.
    if (root.eof() || ToLong(root.value(1)) >= 0) return {}; // gone, or finished meanwhile
    // Only a project this session is creating is given up with the New right alone.
    const AbandoningCreation abandoning(QStringLiteral("Project"));
    // The project must either be this session's own insert or be writable under the general table
    // rights.
    if (!Session::current().ownInsert(QStringLiteral("Project"), key) &&
        !checkTableWriteRights(QStringLiteral("Project"), false, Session::current()))
        return Status::failure(tr("This new project was not created here; it is left as it is."));

    // Down the tree from the project: what this editing created goes, anything else found under
    // it stops the discard.
    QVector<long> projects{key};
    QVector<long> tasks;
    QStringList foreign;
    // The walk goes breadth-first, one level at a time, and descends only into created
    // subprojects; foreign ones are only named. For example, from 10, a created child 11 goes into
    // the next level, while a foreign child 12 is added to the list of names. The walk ends when a
    // level yields nothing new.
    for (QVector<long> level{key}; !level.isEmpty();) {
        Recordset rs;
        if (Status st =
                OpenRecordset(rs, QStringLiteral("select PKey,PrFullname,ProjectName from Project "
                                                 "where Parent in (") +
                                      keyList(level) + QLatin1Char(')'));
            !st)
            return st;
        QVector<long> next;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const long sub = ToLong(rs.value(0));
            if (projects.contains(sub)) continue; // a stored cycle ends the walk
            if (created.projects.contains(sub)) {
                next.append(sub);
            } else {
                // Uses the full name, or the plain name when the full name is empty.
                const QString full = NullToEmpty(rs.value(1));
                foreign
                    << tr("project \"%1\"").arg(full.isEmpty() ? NullToEmpty(rs.value(2)) : full);
            }
        }
        projects += next;
        level = next;
    }
    Recordset taskRows;
    // projects always holds at least the root, so the key list is never empty here.
    if (Status st = OpenRecordset(taskRows, QStringLiteral("select PKey,TskName from Task where "
                                                           "Project in (") +
                                                keyList(projects) + QLatin1Char(')'));
        !st)
        return st;
    for (taskRows.moveFirst(); !taskRows.eof(); taskRows.moveNext()) {
        const long task = ToLong(taskRows.value(0));
        if (created.tasks.contains(task))
            tasks.append(task);
        else
            foreign << tr("task \"%1\"").arg(NullToEmpty(taskRows.value(1)));
    }
    // Lists every foreign record at once, so the user can move them all before trying again.
    if (!foreign.isEmpty())
        return Status::failure(
            tr("The new project cannot be given up: %1 existed before and would be lost with it. "
               "Move them to another project first, or keep the new project with OK.")
                .arg(foreign.join(QStringLiteral(", "))));

    // Predecessor links are removed in both directions. Money and material rows that belong to a
    // document are unlinked first, so the deletes that follow remove only the task's own rows.
    QStringList statements;
    if (!tasks.isEmpty()) {
        const QString t = keyList(tasks);
        statements << QStringLiteral("delete from Predecessor where TaskKey in (") + t +
                          QStringLiteral(") or PredTask in (") + t + QLatin1Char(')')
                   << QStringLiteral("delete from PersonJob where TaskKey in (") + t +
                          QLatin1Char(')')
                   // A document's rows are the document's: they stay and only lose the task.
                   << QStringLiteral("update MaterialAction set TaskKey=0 where DocumentKey>0 and "
                                     "TaskKey in (") +
                          t + QLatin1Char(')')
                   << QStringLiteral("update MonAccountAction set TaskKey=0 where DocumentKey>0 "
                                     "and TaskKey in (") +
                          t + QLatin1Char(')')
                   << QStringLiteral("delete from MaterialAction where TaskKey in (") + t +
                          QLatin1Char(')')
                   << QStringLiteral("delete from MonAccountAction where TaskKey in (") + t +
                          QLatin1Char(')');
    }
    // Documents are records of their own: they only lose the link, and only when there are any,
    // so that a user who may not change documents can still give up a project without them.
    const QString docLinks[][2] = {
        {QStringLiteral("TaskKey"), tasks.isEmpty() ? QString() : keyList(tasks)},
        {QStringLiteral("ProjectKey"), keyList(projects)}};
    // Counting first means the update runs only when links exist.
    for (const auto &[field, keys] : docLinks) {
        if (keys.isEmpty()) continue;
        Recordset docs;
        const QString where =
            QStringLiteral(" where ") + field + QStringLiteral(" in (") + keys + QLatin1Char(')');
        if (Status st =
                OpenRecordset(docs, QStringLiteral("select count(*) from Document") + where);
            !st)
            return st;
        if (ToLong(docs.value(0)) > 0)
            statements << QStringLiteral("update Document set ") + field + QStringLiteral("=0") +
                              where;
    }
    // The statements run in order and stop at the first failure.
    for (const QString &sql : std::as_const(statements))
        if (Status st = WebExecute(sql); !st) return st;
    // Tasks go first, then the subprojects without the root (mid(1)), and the marked root last.
    if (Status st = deleteRows(QStringLiteral("Task"), tasks); !st) return st;
    if (Status st = deleteRows(QStringLiteral("Project"), projects.mid(1)); !st) return st;
    if (Status st = NewRecord::deleteMarked(QStringLiteral("Project"), key); !st) return st;
    return tx.commit();
}

} // namespace velmora::ProjectSave
