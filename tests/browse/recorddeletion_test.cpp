/*
 * Checks when deleteListRecord refuses to delete a record of a list kind and when it deletes it.
 * kReferences names each column that points at such a record, with the refusal text expected for
 * it. The first test walks that table: it makes a record, points one row at it, expects a refusal
 * that leaves the record in place, then removes the pointing row and expects the record to go. The
 * other tests cover rows that are deleted along with their record, a stamp value that blocks
 * nothing, the edit right, and records of the User kind, which are never deleted.
 */
#include "browse/listkind.h"
#include "browse/recorddeletion.h"
#include "tests/browse/browsefixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One column that points at a record: kind is the name findListKind takes, and table and field
// name the column that holds the record's key.
struct Reference
{
    const char *kind;
    const char *table;
    const char *field;
    const char *message; // "" where any "You can't delete. ..." will do
};

// Every field that refers to a record of a list kind.
const Reference kReferences[] = {
    {"Project", "Project", "Parent", "You can't delete. Project has subproject"},
    {"Project", "Document", "ProjectKey", "You can't delete. Project has document"},
    {"Project", "Task", "Project", "You can't delete. Project has tasks"},
    {"Company", "MaterialAction", "Company", "You can't delete. Company use in material action"},
    {"Company", "MonAccountAction", "Company",
     "You can't delete. Company use in money transaction"},
    {"Company", "Project", "Client", "You can't delete. Company use in project"},
    {"Company", "Person", "CompanyKey", ""},
    {"Company", "Material", "Vendor", ""},
    {"Company", "MonAccount", "CompanyKey", ""},
    {"Company", "Document", "CompanyFrom", ""},
    {"Company", "Document", "CompanyTo", ""},
    {"Company", "Company", "Parent", ""},
    {"Person", "PersonJob", "PersonKey", "You can't delete. Person in work"},
    {"Person", "Project", "Manager", "You can't delete. Manager use in project"},
    {"Person", "Task", "Manager", ""},
    {"Person", "Company", "ContactKey", ""},
    {"Person", "Company", "AltContactKey", ""},
    {"Person", "MonAccount", "PersonKey", ""},
    {"Person", "Document", "PersonFrom", ""},
    {"Person", "Document", "PersonTo", ""},
    {"Person", "MonAccountAction", "Person", ""},
    {"Person", "DocumentAssign", "PersonKey", ""},
    {"Person", "Calendar", "Initiator", ""},
    {"Person", "CalParticipant", "PersonKey", ""},
    {"Person", "users", "PersonKey", ""},
    {"Task", "Document", "TaskKey", "You can't delete. Task has document"},
    {"Task", "PersonJob", "TaskKey", "You can't delete. Task in use."},
    {"Task", "MaterialAction", "TaskKey", "You can't delete. Task in use."},
    {"Task", "MonAccountAction", "TaskKey", "You can't delete. Task in use."},
    {"Task", "Predecessor", "PredTask", ""},
    {"Material", "MaterialAction", "MaterialKey",
     "You can't delete. You have actions for this Material"},
    {"Account", "MonAccountAction", "AccountKey",
     "You can't delete. You have transactions for this Account"},
    {"Document", "DocumentAssign", "DocumentKey", "You can't delete. Document in use"},
    {"Document", "Document", "ParentD", "You can't delete. Document in use"},
    {"Document", "DocumentFiles", "DocumentKey", "You can't delete. Document in use"},
    {"Document", "Marketing", "DocumentKey", ""},
    {"Document", "MaterialAction", "DocumentKey", ""},
    {"Document", "MonAccountAction", "DocumentKey", ""},
};

// Adds a bare row to the kind's table with only Categories set to 0. It returns what fx.run gives
// back, which the tests use as the new record's key.
long newRecord(test::BrowseDb &fx, const ListKind &kind)
{
    return fx.run(QStringLiteral("insert into %1 (Categories) values (0)").arg(kind.table));
}

} // namespace

TEST(RecordDeletion, EveryReferenceKeepsTheRecord)
{
    // A single fixture serves every table row, so earlier rows stay in the database. Each row
    // makes its own new record and referrer, so their keys never meet.
    test::BrowseDb fx;
    for (const Reference &ref : kReferences) {
        SCOPED_TRACE(std::string(ref.table) + "." + ref.field + " -> " + ref.kind);
        const ListKind &kind = *findListKind(QString::fromLatin1(ref.kind));
        const long key = newRecord(fx, kind);
        // arg(ref.table, ref.field) fills %1 and %2 in one call, and the following .arg(key) fills
        // %3. The referrer has only that one field set.
        const long referrer = fx.run(
            QStringLiteral("insert into %1 (%2) values (%3)").arg(ref.table, ref.field).arg(key));
        const RecordDeletion refused = deleteListRecord(kind, key);
        EXPECT_EQ(refused.outcome, RecordDeletion::Refused);
        if (*ref.message)
            EXPECT_EQ(refused.message, QString::fromLatin1(ref.message));
        else
            EXPECT_TRUE(refused.message.startsWith("You can't delete. "))
                << refused.message.toStdString();
        // A count of 1 shows that the refusal left the record in its table.
        EXPECT_EQ(
            fx.scalar(
                QStringLiteral("select count(*) from %1 where PKey=%2").arg(kind.table).arg(key)),
            1);
        // Once nothing points at it any more, it goes.
        fx.run(QStringLiteral("delete from %1 where PKey=%2").arg(ref.table).arg(referrer));
        // The same record, asked again after its only referrer was removed, is now deleted.
        EXPECT_EQ(deleteListRecord(kind, key).outcome, RecordDeletion::Deleted);
        EXPECT_EQ(
            fx.scalar(
                QStringLiteral("select count(*) from %1 where PKey=%2").arg(kind.table).arg(key)),
            0);
    }
}

TEST(RecordDeletion, OwnRowsGoWithTheRecordAndStampsDoNotCount)
{
    test::BrowseDb fx;
    const ListKind &task = *findListKind("Task");
    const long other = fx.run("insert into Task (TskName) values ('Dig')");
    // t's UserRecord holds other's key, and that value must not stop t from being deleted.
    const long t =
        fx.run(QStringLiteral("insert into Task (TskName, UserRecord) values ('Pour', %1)")
                   .arg(other)); // a stamp that happens to equal another key
    // t is the successor in this row (TaskKey) and other is its predecessor. Only PredTask blocks
    // deletion, and only for other, so deleting t removes this row with it.
    fx.run(QStringLiteral("insert into Predecessor (TaskKey, PredTask) values (%1, %2)")
               .arg(t)
               .arg(other));
    EXPECT_EQ(deleteListRecord(task, t).outcome, RecordDeletion::Deleted);
    EXPECT_EQ(fx.scalar("select count(*) from Predecessor"), 0);

    const ListKind &person = *findListKind("Person");
    const long p = fx.run("insert into Person (LastName) values ('Smith')");
    // Marketing.PersonKey is not among the Person references above, so this row goes with the
    // person. DocumentKey is 0 and points at nothing.
    fx.run(QStringLiteral("insert into Marketing (PersonKey, DocumentKey) values (%1, 0)").arg(p));
    EXPECT_EQ(deleteListRecord(person, p).outcome, RecordDeletion::Deleted);
    EXPECT_EQ(fx.scalar("select count(*) from Marketing"), 0);
}

TEST(RecordDeletion, NeedsTheEditRightAndNeverDeletesUsers)
{
    test::BrowseDb fx;
    const ListKind &account = *findListKind("Account");
    const long a = fx.run("insert into MonAccount (AccountName) values ('Cash')");
    // Showing and adding accounts without the edit right is not enough to delete one. Edit alone
    // is enough, as the next login shows.
    test::BrowseDb::loginWith({Right::AccountShow, Right::AccountNew});
    EXPECT_EQ(deleteListRecord(account, a).outcome, RecordDeletion::Refused);
    test::BrowseDb::loginWith({Right::AccountEdit});
    EXPECT_EQ(deleteListRecord(account, a).outcome, RecordDeletion::Deleted);

    // With every right granted, the refusal below can only come from the record being of the User
    // kind. The unchanged count confirms that no user row went.
    Session::current().CurrentUserStatus = 0;
    Session::current().rights.grantAll();
    const long users = fx.scalar("select count(*) from users");
    EXPECT_EQ(deleteListRecord(*findListKind("User"), 1).outcome, RecordDeletion::Refused);
    EXPECT_EQ(fx.scalar("select count(*) from users"), users);
}
