#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

// PrFullname: the path of a project from the top of its tree, names joined by ":" ("A:B:C").
namespace ProjectName {

// The full name of a project named `name` under a parent whose full name is `parentFullName`
// (empty for a project at the top).
QString fullName(const QString &parentFullName, const QString &name);

// The full name a project passes on to its subprojects: its stored PrFullname, or its
// ProjectName when that is empty; "" when there is no such project.
Result<QString> storedFullName(long project);

// Whether `candidate` may become the parent of `project`: neither the project itself nor one
// of its descendants (that would cut the branch off the tree into a loop). 0 (no parent) may.
Result<bool> canBeParent(long project, long candidate);

// Rewrites the PrFullname of every descendant of `project` from the project's new full name,
// in one statement that joins the caller's transaction.
Status updateDescendants(long project, const QString &projectFullName);

} // namespace ProjectName

} // namespace velmora
