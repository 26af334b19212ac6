#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace velmora {

// The fields a list grid may show for one kind: 26 slots of caption and view field; slot 0 is
// always the record key "PKey", never a visible column.
class ColumnCatalog
{
public:
    static constexpr int kSlots = 26;

    QString caption(int slot) const;
    QString field(int slot) const;
    // First slot whose field equals `field` (without case), else -1 (`IndexOfText`).
    int slotOfField(const QString &field) const;
    // The header of a query field: the caption of its first slot; "" when it has none.
    QString captionOfField(const QString &field) const;
    void set(int slot, const QString &caption, const QString &field);

private:
    std::array<QString, kSlots> m_captions;
    std::array<QString, kSlots> m_fields;
};

// The catalogue of a kind ("Project", ..., "User"); an unknown kind gets an empty catalogue
// besides slot 0.
ColumnCatalog columnCatalog(const QString &regim);
ColumnCatalog ProjectColumns();
ColumnCatalog TaskColumns();
ColumnCatalog PersonColumns();
ColumnCatalog CompanyColumns();
ColumnCatalog MaterialColumns();
ColumnCatalog AccountColumns();
ColumnCatalog DocumentColumns();
ColumnCatalog UserColumns();

// The per-kind column file: kind + "List.ini" in the program folder, one slot number a line.
QString columnFileName(const QString &regim);
QVector<int> defaultColumns(const QString &regim);

// The numbers of a column file; {0} when the file does not exist. Lines that do not read as
// whole numbers count as 0.
QVector<long> ReadListFile(const QString &name);
Status WriteListFile(const QString &name, const QVector<long> &values);

// The slots of a column file that name a field of the catalogue, in file order.
QVector<int> usableColumns(const QVector<long> &fileValues, const ColumnCatalog &catalog);

// The kind's select over its list view with the chosen columns, and the grid's fields in query
// order ("PKey" first). A missing column file, or one that names no field, is written with the
// defaults first; a failure to write it is reported but the defaults are still used.
struct BaseQuery
{
    QString sql;
    QStringList gridFields;
    QString warning; // why the default columns could not be stored, else ""
};
BaseQuery QueryString(const QString &regim);
BaseQuery queryForColumns(const QString &regim, const QVector<int> &chosen);

} // namespace velmora
