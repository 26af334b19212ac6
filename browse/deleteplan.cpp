#include "browse/deleteplan.h"

#include "browse/listkind.h"

namespace velmora {

QString ReferenceCheck::query(long key) const
{
    return QStringLiteral("select top 1 PKey from ") + table + QStringLiteral(" where ") + field +
           QLatin1Char('=') + QString::number(key);
}

namespace {

ReferenceCheck check(const char *table, const char *field, const char *message)
{
    return {QString::fromLatin1(table), QString::fromLatin1(field),
            QStringLiteral("You can't delete. ") + QString::fromLatin1(message)};
}

} // namespace

DeletePlan deletePlan(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    DeletePlan p;
    if (!kind || kind->isUser()) return p;
    const QString r = kind->regim;
    p.deletable = true;
    if (r == QLatin1String("Account")) {
        p.checks = {
            check("MonAccountAction", "AccountKey", "You have transactions for this Account")};
        p.deleteStatement = QStringLiteral("Delete PKey from MonAccount where PKey=");
    } else if (r == QLatin1String("Material")) {
        p.checks = {check("MaterialAction", "MaterialKey", "You have actions for this Material")};
        p.deleteStatement = QStringLiteral("Delete PKey from Material where PKey=");
    } else if (r == QLatin1String("Document")) {
        p.checks = {check("DocumentAssign", "DocumentKey", "Document in use"),
                    check("Document", "ParentD", "Document in use"),
                    check("DocumentFiles", "DocumentKey", "Document in use"),
                    check("MaterialAction", "DocumentKey", "Document has material actions"),
                    check("MonAccountAction", "DocumentKey", "Document has money transactions"),
                    check("Marketing", "DocumentKey", "Document was sent to persons")};
        p.deleteStatement = QStringLiteral("Delete PKey from Document where PKey=");
    } else if (r == QLatin1String("Person")) {
        p.checks = {check("PersonJob", "PersonKey", "Person in work"),
                    check("Project", "Manager", "Manager use in project"),
                    check("Task", "Manager", "Manager use in task"),
                    check("Company", "ContactKey", "Person is contact of company"),
                    check("Company", "AltContactKey", "Person is contact of company"),
                    check("MonAccount", "PersonKey", "Person use in account"),
                    check("Document", "PersonFrom", "Person use in document"),
                    check("Document", "PersonTo", "Person use in document"),
                    check("MonAccountAction", "Person", "Person use in money transaction"),
                    check("DocumentAssign", "PersonKey", "Person has document assignments"),
                    check("Calendar", "Initiator", "Person use in calendar event"),
                    check("CalParticipant", "PersonKey", "Person takes part in calendar event"),
                    check("users", "PersonKey", "Person is a user")};
        // The record of mailings sent to the person is the person's own list.
        p.owned = {{QStringLiteral("Marketing"), QStringLiteral("PersonKey")}};
        p.deleteStatement = QStringLiteral("delete PKey from Person where PKey=");
    } else if (r == QLatin1String("Company")) {
        p.checks = {check("MaterialAction", "Company", "Company use in material action"),
                    check("MonAccountAction", "Company", "Company use in money transaction"),
                    check("Project", "Client", "Company use in project"),
                    check("Person", "CompanyKey", "Company use in person"),
                    check("Material", "Vendor", "Company use in material"),
                    check("MonAccount", "CompanyKey", "Company use in account"),
                    check("Document", "CompanyFrom", "Company use in document"),
                    check("Document", "CompanyTo", "Company use in document"),
                    check("Company", "Parent", "Company has subcompany")};
        p.deleteStatement = QStringLiteral("delete PKey from Company where PKey=");
    } else if (r == QLatin1String("Project")) {
        p.checks = {check("Project", "Parent", "Project has subproject"),
                    check("Document", "ProjectKey", "Project has document"),
                    check("Task", "Project", "Project has tasks")};
        p.deleteStatement = QStringLiteral("delete PKey from Project where PKey=");
    } else if (r == QLatin1String("Task")) {
        p.checks = {check("Document", "TaskKey", "Task has document"),
                    check("PersonJob", "TaskKey", "Task in use."),
                    check("MaterialAction", "TaskKey", "Task in use."),
                    check("MonAccountAction", "TaskKey", "Task in use."),
                    check("Predecessor", "PredTask", "Task is predecessor of another task")};
        // The task's own links to its predecessors.
        p.owned = {{QStringLiteral("Predecessor"), QStringLiteral("TaskKey")}};
        p.deleteStatement = QStringLiteral("delete PKey from Task where PKey=");
    }
    return p;
}

} // namespace velmora
