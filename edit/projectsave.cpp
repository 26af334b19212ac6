#include "edit/projectsave.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "edit/newrecord.h"
#include "edit/projectname.h"
#include "edit/projectrollup.h"

#include <QCoreApplication>
#include <QDateTime>

namespace velmora::ProjectSave {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectSave", text);
}

} // namespace

bool canSave(bool creating)
{
    return Session::current().can(creating ? Right::ProjectNew : Right::ProjectEdit);
}

Result<ProjectSaveOutcome> save(const Recordset &record, const ProjectSaveRequest &request)
{
    using R = Result<ProjectSaveOutcome>;
    const Session &session = Session::current();
    const bool isNew = request.key <= 0;
    if (!record.isOpen() || record.bookmark() < 0)
        return R::failure(tr("The project is not loaded; it cannot be saved."));
    const bool creating = isNew || NewRecord::isMarked(record);
    if (!canSave(creating))
        return R::failure(creating ? tr("You have no right to create projects.")
                                   : tr("You have no right to change projects."));
    const ProjectFields &f = request.fields;
    if (f.name.trimmed().isEmpty())
        return R::failure(QStringLiteral("You should enter Project Name"));
    if (f.name.size() > 60)
        return R::failure(tr("A project name may be at most 60 characters long."));

    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());

    // The parent is checked and read inside the transaction, so the full name is built from
    // the parent as it is stored now and no other copy can move it under this project meanwhile.
    QString parentFullName;
    if (f.parent > 0) {
        auto allowed = ProjectName::canBeParent(request.key, f.parent);
        if (!allowed) return R::failure(allowed.error());
        if (!*allowed)
            return R::failure(tr("A project cannot be a subproject of itself or of one of its "
                                 "own subprojects."));
        auto full = ProjectName::storedFullName(f.parent);
        if (!full) return R::failure(full.error());
        if (full->trimmed().isEmpty())
            return R::failure(tr("The parent project no longer exists. Choose another parent."));
        parentFullName = *full;
    }
    ProjectSaveOutcome out;
    out.fullName = ProjectName::fullName(parentFullName, f.name);

    Recordset rs = record;
    const QString storedFullName = NullToEmpty(rs.value(QStringLiteral("PrFullname")));
    rs.setValue(QStringLiteral("ProjectName"), f.name);
    rs.setValue(QStringLiteral("PrFullname"), out.fullName);
    rs.setValue(QStringLiteral("Parent"), qlonglong(f.parent > 0 ? f.parent : 0));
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
        if (storedFullName != out.fullName) {
            if (Status st = ProjectName::updateDescendants(out.key, out.fullName); !st)
                return R::failure(st.error());
        }
    }
    if (!request.preSave) {
        if (Status st = applyParentDates(request.parentDates); !st) return R::failure(st.error());
    }
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    return out;
}

Status discardNew(long key)
{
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
    if (root.eof() || ToLong(root.value(1)) >= 0) return {}; // gone, or finished meanwhile

    const QString below = QStringLiteral("(") + ProjectRollup::subtreeCte(key) +
                          QStringLiteral("SELECT PKey FROM subtree WHERE PKey <> ") +
                          QString::number(key) + QLatin1Char(')');
    const QString projects = QStringLiteral("(") + ProjectRollup::subtreeCte(key) +
                             QStringLiteral("SELECT PKey FROM subtree)");
    const QString tasks =
        QStringLiteral("(SELECT PKey FROM Task WHERE Project IN ") + projects + QLatin1Char(')');
    // Statements on the records of other kinds run only when they have something to do, so a
    // user who may only create projects can still abandon an empty new one.
    struct Step
    {
        QString count;
        QString statement;
    };
    const Step steps[] = {
        {{},
         QStringLiteral("delete from Predecessor where TaskKey in ") + tasks +
             QStringLiteral(" or PredTask in ") + tasks},
        {{}, QStringLiteral("delete from PersonJob where TaskKey in ") + tasks},
        {{}, QStringLiteral("delete from MaterialAction where TaskKey in ") + tasks},
        {{}, QStringLiteral("delete from MonAccountAction where TaskKey in ") + tasks},
        {QStringLiteral("select count(*) from Document where TaskKey in ") + tasks,
         QStringLiteral("update Document set TaskKey=0 where TaskKey in ") + tasks},
        {QStringLiteral("select count(*) from Document where ProjectKey in ") + projects,
         QStringLiteral("update Document set ProjectKey=0 where ProjectKey in ") + projects},
        {QStringLiteral("select count(*) from Task where Project in ") + projects,
         QStringLiteral("delete from Task where Project in ") + projects},
        {QStringLiteral("select count(*) from Project where PKey in ") + below,
         QStringLiteral("delete from Project where PKey in ") + below},
    };
    for (const Step &step : steps) {
        if (!step.count.isEmpty()) {
            Recordset rs;
            if (Status st = OpenRecordset(rs, step.count); !st) return st;
            if (ToLong(rs.value(0)) == 0) continue;
        }
        if (Status st = WebExecute(step.statement); !st) return st;
    }
    if (Status st = NewRecord::deleteMarked(QStringLiteral("Project"), key); !st) return st;
    return tx.commit();
}

} // namespace velmora::ProjectSave
