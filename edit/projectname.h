#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

// The columns of a table whose rows form a tree by their Parent field and carry the path from
// the top as their full name ("A:B:C"): projects and companies.
struct TreeNames
{
    const char *table;
    const char *name;     // the row's own name
    const char *fullName; // the path
};
inline constexpr TreeNames kProjectTree{"Project", "ProjectName", "PrFullname"};
inline constexpr TreeNames kCompanyTree{"Company", "CompanyName", "Fullname"};

// PrFullname: the path of a project from the top of its tree, names joined by ":" ("A:B:C");
// the same for companies and their Fullname, given kCompanyTree.
namespace ProjectName {

// The full name of a project named `name` under a parent whose full name is `parentFullName`
// (empty for a project at the top).
QString fullName(const QString &parentFullName, const QString &name);

// The full name a project passes on to its subprojects: its stored PrFullname, or its
// ProjectName when that is empty; "" when there is no such project.
Result<QString> storedFullName(long project, const TreeNames &tree = kProjectTree);

// Whether `candidate` may become the parent of `project`: neither the project itself nor one
// of its descendants (that would cut the branch off the tree into a loop). 0 (no parent) may.
Result<bool> canBeParent(long project, long candidate, const TreeNames &tree = kProjectTree);

// Rewrites the PrFullname of every descendant of `project` from the project's new full name,
// in one statement that joins the caller's transaction.
Status updateDescendants(long project, const QString &projectFullName,
                         const TreeNames &tree = kProjectTree);

} // namespace ProjectName

} // namespace velmora
