/*
 * Holds the one table of columns that name rows of other tables, plus a second list of columns
 * that only look like such references. ref builds a blocking entry whose message says why the
 * referred record cannot go. owned builds an entry whose rows go with the record instead.
 * referencesTo filters the first list by referred table and keeps its order, so a caller checking
 * blocking references one by one meets them in list order. Both lists are function-local statics,
 * built on the first call and shared by every later call.
 */
#include "core/recordreferences.h"

namespace velmora {

namespace {

// A blocking reference: owned is false and the message is what the user sees when a row of `table`
// still names the record.
RecordReference ref(const char *table, const char *column, const char *refersTo,
                    const char *message)
{
    return {QString::fromLatin1(table), QString::fromLatin1(column), QString::fromLatin1(refersTo),
            QString::fromLatin1(message), false};
}

// An owned reference carries no message, because its rows never block a delete; they are removed
// together with the record.
RecordReference owned(const char *table, const char *column, const char *refersTo)
{
    return {QString::fromLatin1(table), QString::fromLatin1(column), QString::fromLatin1(refersTo),
            QString(), true};
}

} // namespace

// Entries for the same referred table sit together. Since a caller takes the first blocking
// reference that holds, moving an entry within its group changes which message the user sees.
const QVector<RecordReference> &recordReferences()
{
    // Within one referred table in the order the checks run: the first that holds is shown.
    static const QVector<RecordReference> list = {
        ref("MonAccountAction", "AccountKey", "MonAccount", "You have transactions for this Account"),

        ref("MaterialAction", "MaterialKey", "Material", "You have actions for this Material"),

        ref("DocumentAssign", "DocumentKey", "Document", "Document in use"),
        ref("Document", "ParentD", "Document", "Document in use"),
        ref("DocumentFiles", "DocumentKey", "Document", "Document in use"),
        ref("MaterialAction", "DocumentKey", "Document", "Document has material actions"),
        ref("MonAccountAction", "DocumentKey", "Document", "Document has money transactions"),
        ref("Marketing", "DocumentKey", "Document", "Document was sent to persons"),

        ref("PersonJob", "PersonKey", "Person", "Person in work"),
        ref("Project", "Manager", "Person", "Manager use in project"),
        ref("Task", "Manager", "Person", "Manager use in task"),
        ref("Company", "ContactKey", "Person", "Person is contact of company"),
        ref("Company", "AltContactKey", "Person", "Person is contact of company"),
        ref("MonAccount", "PersonKey", "Person", "Person use in account"),
        ref("Document", "PersonFrom", "Person", "Person use in document"),
        ref("Document", "PersonTo", "Person", "Person use in document"),
        ref("MonAccountAction", "Person", "Person", "Person use in money transaction"),
        ref("DocumentAssign", "PersonKey", "Person", "Person has document assignments"),
        ref("Calendar", "Initiator", "Person", "Person use in calendar event"),
        ref("CalParticipant", "PersonKey", "Person", "Person takes part in calendar event"),
        ref("users", "PersonKey", "Person", "Person is a user"),
        ref("Person", "Parent", "Person", "Person has persons under it"),
        // The record of mailings sent to the person is the person's own list.
        owned("Marketing", "PersonKey", "Person"),

        ref("MaterialAction", "Company", "Company", "Company use in material action"),
        ref("MonAccountAction", "Company", "Company", "Company use in money transaction"),
        ref("Project", "Client", "Company", "Company use in project"),
        ref("Person", "CompanyKey", "Company", "Company use in person"),
        ref("Material", "Vendor", "Company", "Company use in material"),
        ref("MonAccount", "CompanyKey", "Company", "Company use in account"),
        ref("Document", "CompanyFrom", "Company", "Company use in document"),
        ref("Document", "CompanyTo", "Company", "Company use in document"),
        ref("Company", "Parent", "Company", "Company has subcompany"),
        ref("PersonJob", "Company", "Company", "Company use in job"),

        ref("Project", "Parent", "Project", "Project has subproject"),
        ref("Document", "ProjectKey", "Project", "Project has document"),
        ref("Task", "Project", "Project", "Project has tasks"),

        ref("Document", "TaskKey", "Task", "Task has document"),
        ref("PersonJob", "TaskKey", "Task", "Task in use."),
        ref("MaterialAction", "TaskKey", "Task", "Task in use."),
        ref("MonAccountAction", "TaskKey", "Task", "Task in use."),
        ref("Predecessor", "PredTask", "Task", "Task is predecessor of another task"),
        // The task's own links to its predecessors.
        owned("Predecessor", "TaskKey", "Task"),
    };
    return list;
}

// Every entry is scanned on each call. "person" and "Person" both match the Person entries, and an
// unknown table gives an empty vector. Owned entries are returned along with the blocking ones, so
// callers must look at `owned` to tell them apart.
QVector<RecordReference> referencesTo(const QString &table)
{
    QVector<RecordReference> out;
    for (const RecordReference &r : recordReferences())
        if (r.refersTo.compare(table, Qt::CaseInsensitive) == 0) out.append(r);
    return out;
}

// An immediately invoked lambda builds the fixed entries and the generated classification entries
// into one static vector, once.
const QVector<NotAReference> &columnsThatAreNotReferences()
{
    static const QVector<NotAReference> list = [] {
        // An empty table means the column is exempt in every table, so "PKey" or "Status" in any
        // table is never taken for a reference.
        QVector<NotAReference> out = {
        {QString(), QStringLiteral("PKey"), QStringLiteral("the row's own key")},
        {QString(), QStringLiteral("UserRecord"),
         QStringLiteral("the saving user (a user whom a row names is switched off, not deleted)")},
        {QString(), QStringLiteral("Categories"), QStringLiteral("a classification group")},
        {QString(), QStringLiteral("cType"), QStringLiteral("a classification type")},
        {QString(), QStringLiteral("Status"), QStringLiteral("a lookup value")},
        {QString(), QStringLiteral("Priority"), QStringLiteral("a lookup value")},
        {QStringLiteral("Predecessor"), QStringLiteral("PredType"), QStringLiteral("a lookup value")},
        {QStringLiteral("CalParticipant"), QStringLiteral("CalendarKey"),
         QStringLiteral("a calendar event: its participants go with it in the event window")},
        {QStringLiteral("Document"), QStringLiteral("TypeMatOp"), QStringLiteral("a lookup value")},
        {QStringLiteral("Document"), QStringLiteral("TypeMonOp"), QStringLiteral("a lookup value")},
        {QStringLiteral("Document"), QStringLiteral("Replied"), QStringLiteral("a lookup value")},
        {QStringLiteral("Calendar"), QStringLiteral("RemUnit"), QStringLiteral("a lookup value")},
        {QStringLiteral("Person"), QStringLiteral("Company"), QStringLiteral("the company's name as text")},
        {QStringLiteral("VelmoraSession"), QStringLiteral("SessionKey"),
         QStringLiteral("the session's own key")},
        {QStringLiteral("VelmoraSession"), QStringLiteral("UserKey"),
         QStringLiteral("the logged-on user, whose sessions end with them")},
        {QStringLiteral("Department"), QStringLiteral("Parent"),
         QStringLiteral("the department above in its own tree")},
        };
        // The classification tables nest their own entries.
        for (const char *stem : {"Project", "Task", "Person", "Company", "Material", "MonAccount",
                                 "Document", "Users"})
            for (const char *kind : {"Group", "ABC", "Type"})
                out.append({QLatin1String(stem) + QLatin1String(kind), QStringLiteral("Parent"),
                            QStringLiteral("the entry above in the classification tree")});
        // The loop adds 8 stems times 3 kinds, 24 entries: "ProjectGroup", "ProjectABC",
        // "ProjectType" through "UsersType", each for its Parent column. Together with the 16
        // fixed entries the list holds 40.
        return out;
    }();
    return list;
}

} // namespace velmora
