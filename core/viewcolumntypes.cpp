/*
 * Keeps the declared types of view columns both by view and by column name alone, for lookup by
 * view or by the views an SQL text names.
 */
#include "core/viewcolumntypes.h"

#include "core/database.h"

#include <QRegularExpression>

namespace velmora {

void ViewColumnTypes::add(const QString &view, const QString &column, const QString &declaredType)
{
    const int type = adoTypeOfDeclared(declaredType);
    // Zero means the declared type maps to nothing, so the row is skipped.
    if (type == 0) return;
    const QString name = column.toLower();
    m_byView[view.toLower()].insert(name, type);
    const int known = m_byColumn.value(name, 0);
    // A column seen with different types in different views becomes -1: "total" as 5 in one view
    // and 3 in another stores -1.
    m_byColumn.insert(name, known == 0 || known == type ? type : -1);
}

int ViewColumnTypes::type(const QString &view, const QString &column) const
{
    return m_byView.value(view.toLower()).value(column.toLower(), 0);
}

int ViewColumnTypes::guess(const QString &sql, const QString &column, QStringList *words) const
{
    if (m_byView.isEmpty()) return 0;
    // The text is split only while words is empty, so later columns of the same read reuse the
    // split.
    if (words->isEmpty())
        *words =
            sql.toLower().split(QRegularExpression(QStringLiteral("[^\\w$]+")), Qt::SkipEmptyParts);
    const QString name = column.toLower();
    for (const QString &w : std::as_const(*words)) {
        const auto view = m_byView.constFind(w);
        if (view != m_byView.constEnd() && view->contains(name)) return view->value(name);
    }
    // When no named view lists the column, the agreed type is used; -1 (views disagree) is read as
    // unknown.
    return qMax(m_byColumn.value(name, 0), 0);
}

} // namespace velmora
