#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace velmora {

// The types of the computed columns of views, from the database's registry table, for result
// columns whose type the engine does not know. Names compare without case.
class ViewColumnTypes
{
public:
    // Notes one row of the registry; a declared type that means nothing is passed over.
    void add(const QString &view, const QString &column, const QString &declaredType);
    bool isEmpty() const { return m_byView.isEmpty(); }
    // The registered type of a view's column, 0 when it is not listed.
    int type(const QString &view, const QString &column) const;
    // The type of result column `column` of `sql`: that of the first view the text names that
    // lists it, else the one every view agrees on; 0 when neither is known. `words` keeps the
    // text's words between the columns of one read.
    int guess(const QString &sql, const QString &column, QStringList *words) const;

private:
    QHash<QString, QHash<QString, int>> m_byView; // view -> column -> type, lower case
    QHash<QString, int> m_byColumn;               // column -> type when every view agrees, else -1
};

} // namespace velmora
