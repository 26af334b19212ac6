/*
 * Lists the eight kinds of records the list windows know, built once by make() in toolbar order.
 * It also answers which kind a name means, and whether the logged-on user may create or change
 * that kind's records, using the Session's administrator flag and rights.
 */
#include "browse/listkind.h"

#include "core/session.h"
#include "shell/desktophelpers.h"

namespace velmora {
namespace {

ListKind make(const char *regim, const char *stem, const char *view, const char *caption,
              long color, const char *icon, const char *selectIcon, int help,
              std::optional<Right> newRight, std::optional<Right> editRight, const char *letter)
{
    ListKind k;
    k.regim = QString::fromLatin1(regim);
    k.stem = QString::fromLatin1(stem);
    // The record table always takes the stem's name, so the Account kind reads the table
    // MonAccount.
    k.table = k.stem;
    k.view = QString::fromLatin1(view);
    k.caption = QString::fromLatin1(caption);
    k.backColor = color;
    k.icon = QString::fromLatin1(icon);
    k.selectIcon = QString::fromLatin1(selectIcon);
    k.helpContext = help;
    k.newRight = newRight;
    k.editRight = editRight;
    k.letterField = QString::fromLatin1(letter);
    return k;
}

} // namespace

const std::vector<ListKind> &allListKinds()
{
    static const std::vector<ListKind> kinds = {
        make("Project", "Project", "ProjectList", "Projects", 14403790, "enum", "project", 1007,
             Right::ProjectNew, Right::ProjectEdit, "ProjectName"),
        make("Task", "Task", "TaskList", "Task", 14937560, "const", "const", 1012, Right::TaskNew,
             Right::TaskEdit, "TskName"),
        make("Company", "Company", "CompanyList", "Companies", 12969959, "company", "company", 1005,
             Right::CompanyNew, Right::CompanyEdit, "FullName"),
        make("Person", "Person", "PersonList", "Persons", ColorByName(QStringLiteral("red")),
             "person", "person", 1010, Right::PersonNew, Right::PersonEdit, "LastName"),
        make("Material", "Material", "MaterialList", "Materials", 13759742, "product", "product",
             1015, Right::MaterialNew, Right::MaterialEdit, "MaterialName"),
        make("Account", "MonAccount", "MonAccountList", "Account", 13759742, "dollar", "product",
             1018, Right::AccountNew, Right::AccountEdit, "AccountName"),
        make("Document", "Document", "DocumentList", "Document",
             ColorByName(QStringLiteral("blue")), "project", "project", 2900, Right::DocumentNew,
             Right::DocumentEdit, "trim(DocumentName)"),
        make("User", "Users", "UserList", "Users", ColorByName(QStringLiteral("violet")), "user",
             "person", 1100, std::nullopt, std::nullopt, "UserName"),
    };
    return kinds;
}

const ListKind *findListKind(const QString &regim)
{
    for (const ListKind &k : allListKinds())
        if (k.regim.compare(regim.trimmed(), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

bool canCreate(const ListKind &kind)
{
    const Session &s = Session::current();
    // Nobody who is not logged on may create records, whatever the kind's rights.
    if (!s.LoggedOn) return false;
    // A kind without a New right, which here is only User, can be created by any logged-on user.
    return !kind.newRight || s.isAdministrator() || s.can(*kind.newRight);
}

bool canChange(const ListKind &kind)
{
    const Session &s = Session::current();
    if (!s.LoggedOn) return false;
    // Administrators may change every kind, including User, which has no edit right.
    if (s.isAdministrator()) return true;
    // Without an edit right, only the administrator check above lets a change through.
    return kind.editRight && s.can(*kind.editRight);
}

} // namespace velmora
