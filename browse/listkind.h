#pragma once

#include "core/rights.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// What a list window needs to know about one kind of record (`pbRegim`): the tables and view it
// reads, how it looks and which rights guard it.
struct ListKind
{
    QString regim;      // "Project", ..., "Account", "Document", "User"; also the settings key
    QString stem;       // classification tables are named stem + "Group" / "ABC" / "Type"
    QString table;      // the record table
    QString view;       // the list view the grid reads
    QString caption;    // window caption
    long backColor = 0; // Windows RGB
    QString icon;       // image key of the list window
    QString selectIcon; // image key of the selection window
    int helpContext = 0;
    std::optional<Right> newRight;  // none: New is always offered (users)
    std::optional<Right> editRight; // none: only an administrator changes the records
    QString letterField;            // what a letter node compares with its letter

    // "select * from Task where PKey=" and the like: one record of the kind.
    QString recordSelect() const
    {
        return QStringLiteral("select * from ") + table + QStringLiteral(" where PKey=");
    }
    bool isUser() const { return regim == QLatin1String("User"); }
};

// The eight kinds in toolbar order; nullptr for an unknown name (compared without case).
const ListKind *findListKind(const QString &regim);
const std::vector<ListKind> &allListKinds();

// Whether the current user may create, resp. change or delete, records of the kind.
bool canCreate(const ListKind &kind);
bool canChange(const ListKind &kind);

} // namespace velmora
