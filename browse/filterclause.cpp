/*
 * Turns a list's saved filter settings into a SQL condition. filterCondition visits each condition
 * in the kind's filter definition whose check box is on. For each one, a helper chosen by the
 * condition's type appends clauses that start with a space, and the clauses are then joined with
 * AND. appliedFilter reads the saved state from the list's ini file and builds the condition only
 * when the filter is switched on.
 */
#include "browse/filterclause.h"

#include "core/conversions.h"
#include "core/typednumber.h"

#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

using C = FilterCondition;

QString dayNumber(const QDate &day)
{
    // Days are compared as serial day numbers, not as date text.
    return QString::number(qint64(serialFromDate(day)));
}

// The typed number, read as the user writes numbers ("1,5" with a decimal comma) or plainly
// ("1.5"), written back in the C form that SQL takes; "" when the text is no number.
QString numberText(const QString &typed)
{
    const std::optional<double> v = ReadTypedNumber(typed);
    // Fifteen significant digits are kept, so "1,5" becomes "1.5".
    return v ? QString::number(*v, 'g', 15) : QString();
}

void textClauses(const C &c, const FilterState &s, QStringList &out)
{
    const QString op = s.value(c.first).trimmed();
    const QString v = s.value(c.second);
    // An empty value adds no clause whatever the operator, and an operator other than =, Like or
    // <> adds none either.
    if (v.isEmpty()) return;
    const QString q = QuoteSql(v);
    const QString f = QLatin1Char(' ') + c.field;
    if (op == QLatin1String("="))
        out << f + (c.spaced ? QStringLiteral(" = '") : QStringLiteral(" ='")) + q + u'\'';
    else if (op.compare(QLatin1String("Like"), Qt::CaseInsensitive) == 0)
        out << f + QStringLiteral(" LIKE '%") + q + QStringLiteral("%'");
    else if (op == QLatin1String("<>"))
        out << f + (c.spaced ? QStringLiteral(" <> '") : QStringLiteral(" <>'")) + q + u'\'';
}

void numberClauses(const C &c, const FilterState &s, QStringList &out)
{
    const QString op = s.value(c.first).trimmed();
    static const QStringList ops = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="),
                                    QStringLiteral("<>")};
    if (!ops.contains(op)) return;
    const QString v = numberText(s.value(c.second));
    if (v.isEmpty()) return;
    // Operator ">" with typed "1,5" on field Cost gives " Cost >1.5".
    out << QLatin1Char(' ') + c.field + QLatin1Char(' ') + op + v;
}

void dateClauses(const C &c, const FilterState &s, const QDate &today, QStringList &out)
{
    const QString f = QLatin1Char(' ') + c.field;
    // This type always adds two clauses and has no empty case; both days come from s.date, which
    // is passed today.
    out << f + (c.spaced ? QStringLiteral(" >= ") : QStringLiteral(" >=")) +
               dayNumber(s.date(c.first, today));
    // Stored days may carry a time: "to" takes the whole of its day.
    out << f + (c.spaced ? QStringLiteral(" < ") : QStringLiteral(" <")) +
               dayNumber(s.date(c.second, today).addDays(1));
}

void rangeClauses(const C &c, const FilterState &s, QStringList &out)
{
    const QString from = s.value(c.first);
    if (from.isEmpty()) return;
    QString to = s.value(c.second);
    // An empty upper bound takes kRangeEnd, so the range runs from the first text upward.
    if (to.isEmpty()) to = QString::fromUtf16(kRangeEnd);
    // Names order without case, as people read them.
    out << QStringLiteral(" UCASE(") + c.field + QStringLiteral(") Between '") +
               QuoteSql(from.toUpper()) + QStringLiteral("' AND '") + QuoteSql(to.toUpper()) +
               u'\'';
}

void pickClauses(const C &c, const FilterState &s, QStringList &out)
{
    const long k = s.keyOf(c.first);
    // When no record has been picked (key 0 or less), nothing is added.
    if (k <= 0) return;
    const QString key = QString::number(k);
    if (c.field2.isEmpty())
        out << QLatin1Char(' ') + c.field + QStringLiteral(" =") + key;
    else
        out << QStringLiteral(" (") + c.field + QStringLiteral(" =") + key +
                   QStringLiteral(" OR ") + c.field2 + QStringLiteral(" =") + key + u')';
}

} // namespace

QString filterCondition(const FilterState &state, const QDate &today)
{
    QStringList clauses;
    for (const C &c : state.definition().conditions) {
        if (!state.checked(c.check)) continue;
        switch (c.type) {
        case C::Dates:
            dateClauses(c, state, today, clauses);
            break;
        case C::Pick:
        case C::Lookup:
            pickClauses(c, state, clauses);
            break;
        case C::Text:
            textClauses(c, state, clauses);
            break;
        case C::Number:
            numberClauses(c, state, clauses);
            break;
        case C::Range:
            rangeClauses(c, state, clauses);
            break;
        }
    }
    // Each clause begins with a space, so joining with " AND" gives "X AND Y"; with no checked
    // condition the result is "".
    return clauses.join(QStringLiteral(" AND"));
}

AppliedFilter appliedFilter(const QString &regim, const QString &iniFile)
{
    AppliedFilter applied;
    const FilterDefinition *definition = filterDefinition(regim);
    // An unknown kind or a switched-off filter returns on as false with an empty condition.
    if (!definition || !FilterState::isOn(iniFile, *definition)) return applied;
    applied.on = true;
    applied.condition = filterCondition(FilterState::read(*definition, iniFile));
    return applied;
}

} // namespace velmora
