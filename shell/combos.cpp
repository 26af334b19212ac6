/*
 * Fills combo boxes from database tables and reads or sets their selection by record key. Each
 * fill clears the combo, opens a recordset and adds one item per row, with the row's text and its
 * key as item data. ComboKey and SelectComboKey then work on that item data. FillDepartments also
 * puts rows in tree order and indents them through IndentHierarchy, and keeps each row's
 * unindented name under kPlainTextRole.
 */
#include "shell/combos.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/hierarchy.h"

#include <QComboBox>

namespace velmora {
namespace {

// The combo is cleared before the query, so a failed open leaves it empty and returns false. The
// key column is looked up as "pKey", and a null text becomes empty through NullToEmpty.
bool fill(QComboBox *combo, const char *sql, const char *textField)
{
    combo->clear();
    Recordset rs;
    if (!OpenRecordset(rs, QLatin1String(sql)).ok()) return false;
    const int text = rs.fieldIndex(QLatin1String(textField));
    const int key = rs.fieldIndex(QStringLiteral("pKey"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(NullToEmpty(rs.value(text)), qlonglong(ToLong(rs.value(key))));
    return true;
}

} // namespace

long ComboKey(const QComboBox *combo)
{
    // A null combo and an empty selection both give 0, so a real key of 0 cannot be told apart
    // from no selection.
    if (!combo || combo->currentIndex() < 0) return 0;
    return ToLong(combo->currentData());
}

int SelectComboKey(QComboBox *combo, const QVariant &key)
{
    const long wanted = ToLong(key);
    // Linear scan where the first match wins: items with data 3, 7, 7 and key 7 select index 1.
    for (int i = 0; i < combo->count(); ++i) {
        if (ToLong(combo->itemData(i)) == wanted) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    // Clearing the selection makes ComboKey return 0 afterwards.
    combo->setCurrentIndex(-1);
    return -1;
}

bool FillStatus(QComboBox *combo)
{
    return fill(combo, "select * from Statusn", "StatusDesc");
}

bool FillStatusList(QComboBox *combo)
{
    return FillStatus(combo);
}

bool FillPriority(QComboBox *combo)
{
    return fill(combo, "select * from Priority", "PriorityDesc");
}

bool FillReplyStatus(QComboBox *combo)
{
    return fill(combo, "select * from StatusRepl", "ReplDesc");
}

bool FillDepartments(QComboBox *combo)
{
    combo->clear();
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select PKey,DepartmentDesc,Parent,Ierarch from "
                                          "Department"))
             .ok())
        return false;
    // Remember each row's own name before the tree order indents it.
    QHash<long, QString> names;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names.insert(ToLong(rs.value(0)), NullToEmpty(rs.value(1)));
    // After this call the recordset is read again from its first row, so items are added in the
    // order IndentHierarchy leaves the rows.
    IndentHierarchy(rs, QStringLiteral("PKey"), QStringLiteral("DepartmentDesc"),
                    QStringLiteral("Parent"), QStringLiteral("Ierarch"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const long key = ToLong(rs.value(0));
        combo->addItem(NullToEmpty(rs.value(1)), qlonglong(key));
        // Index count() - 1 is the item just added, and its plain name is looked up by key in the
        // map filled before indenting.
        combo->setItemData(combo->count() - 1, names.value(key), kPlainTextRole);
    }
    return true;
}

} // namespace velmora
