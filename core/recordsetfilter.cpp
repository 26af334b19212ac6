/*
 * Parses record-set criteria text into a flat array of nodes and tests those nodes against a row's
 * stored values. FilterParser is a recursive-descent parser. OR binds loosest, then AND, then NOT
 * and brackets, then single comparisons. Each step appends its node and returns its index, so
 * children always precede their parent and the top-level result becomes the root. Literals are
 * converted once, at parse time: date texts become serial numbers and LIKE patterns become
 * case-insensitive regular expressions anchored to the whole text. Evaluation walks from the root
 * and compares numbers as numbers and texts without case, while compareStored gives the order that
 * sorting uses.
 */
#include "core/recordsetfilter.h"

#include "core/conversions.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace velmora {
namespace {

// Integer, floating and unsigned variants count as numbers, and bool counts as 1 or 0, the way
// Boolean fields are stored. Any other type returns false and leaves *out untouched.
bool storedNumber(const QVariant &v, double *out)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Float:
        *out = v.toDouble();
        return true;
    case QMetaType::Bool:
        *out = v.toBool() ? 1.0 : 0.0;
        return true;
    default:
        return false;
    }
}

// A QString variant is returned by reference without a copy; any other type is converted into
// scratch. The result therefore lives only as long as the caller's scratch string.
const QString &storedText(const QVariant &v, QString *scratch)
{
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString *>(v.constData());
    *scratch = v.toString();
    return *scratch;
}

// The shared date reader is tried first, then month/day/year forms in the C locale, so "3/4/2021"
// reads as March 4. When nothing matches, the result is an invalid QDateTime.
QDateTime dateLiteral(const QString &text)
{
    QDateTime dt = parseDateText(text);
    if (dt.isValid()) return dt;
    // Criteria have always written dates in the month/day/year order.
    const QLocale c = QLocale::c();
    for (const char *form : {"M/d/yyyy", "M/d/yyyy h:mm", "M/d/yyyy h:mm:ss", "M/d/yy"}) {
        dt = readDateTime(c, text.trimmed(), QLatin1String(form));
        if (dt.isValid()) return dt;
    }
    return {};
}

} // namespace

class FilterParser
{
public:
    FilterParser(const QString &text, const QVector<Field> &fields, RecordsetFilter &filter)
        : m_s(text)
        , m_fields(fields)
        , m_f(filter)
    {}

    // Blank criteria leave m_root at -1 and add no nodes, and matches() then accepts every row.
    // Text left over after a complete expression is an error that quotes up to 20 characters of
    // it.
    bool run()
    {
        skipBlanks();
        if (m_i >= m_s.size()) return true;
        m_f.m_root = parseOr();
        skipBlanks();
        if (m_error.isEmpty() && m_i < m_s.size())
            fail(QCoreApplication::translate("velmora", "unexpected text \"%1\"")
                     .arg(m_s.mid(m_i, 20)));
        return m_error.isEmpty();
    }
    const QString &error() const { return m_error; }

private:
    using Node = RecordsetFilter::Node;
    using Kind = RecordsetFilter::Kind;
    using Op = RecordsetFilter::Op;

    // Only the first message is kept, because later failures usually follow from it.
    void fail(const QString &message)
    {
        if (m_error.isEmpty()) m_error = message;
    }
    void skipBlanks()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    static bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
    // The keyword at the position (whole word, any case), consumed when present.
    bool keyword(const char *word)
    {
        skipBlanks();
        const QLatin1String w(word);
        // The match must be a whole word, so "order" is not taken as "or" because 'd' is a word
        // character. Blanks before the position are consumed even when the keyword is absent.
        if (m_s.mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const int end = m_i + int(w.size());
        if (end < m_s.size() && wordChar(m_s[end])) return false;
        m_i = end;
        return true;
    }
    // Parents hold indices rather than pointers, so the node vector may reallocate as it grows.
    int add(Node n)
    {
        m_f.m_nodes.append(std::move(n));
        return int(m_f.m_nodes.size()) - 1;
    }

    // Chains are left-associative: "A OR B OR C" builds Or(Or(A,B),C). Because parseAnd runs
    // first, "A OR B AND C" means A OR (B AND C).
    int parseOr()
    {
        int left = parseAnd();
        while (m_error.isEmpty() && keyword("or")) {
            Node n;
            n.kind = Kind::Or;
            n.left = left;
            n.right = parseAnd();
            left = add(std::move(n));
        }
        return left;
    }
    int parseAnd()
    {
        int left = parseUnary();
        while (m_error.isEmpty() && keyword("and")) {
            Node n;
            n.kind = Kind::And;
            n.left = left;
            n.right = parseUnary();
            left = add(std::move(n));
        }
        return left;
    }
    // NOT applies only to the next unary term, so "NOT A AND B" means (NOT A) AND B. Brackets add
    // no node of their own and return the inner expression's index.
    int parseUnary()
    {
        if (keyword("not")) {
            Node n;
            n.kind = Kind::Not;
            n.left = parseUnary();
            return add(std::move(n));
        }
        skipBlanks();
        if (m_i < m_s.size() && m_s[m_i] == u'(') {
            ++m_i;
            const int inner = parseOr();
            skipBlanks();
            if (m_i >= m_s.size() || m_s[m_i] != u')')
                fail(QCoreApplication::translate("velmora", "a closing bracket is missing"));
            else
                ++m_i;
            return inner;
        }
        return parseComparison();
    }

    // A bracketed name may hold blanks and any character up to ']'. A missing ']' gives an empty
    // name, which parseComparison reports. A bare name takes letters, digits, '_', '$' and dots.
    QString fieldName()
    {
        skipBlanks();
        if (m_i < m_s.size() && m_s[m_i] == u'[') {
            const int end = int(m_s.indexOf(u']', m_i + 1));
            if (end < 0) return QString();
            const QString name = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return name;
        }
        const int start = m_i;
        while (m_i < m_s.size() && (wordChar(m_s[m_i]) || m_s[m_i] == u'.'))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    int parseComparison()
    {
        const int at = m_i;
        const QString name = fieldName();
        Node n;
        // Names are compared trimmed and without case. Even on a lookup failure a node is added,
        // so callers always receive a valid index while the error ends the parse.
        for (int k = 0; k < m_fields.size(); ++k) {
            if (m_fields[k].name.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                n.field = k;
                n.fieldType = m_fields[k].type;
                break;
            }
        }
        if (name.isEmpty() || n.field < 0) {
            fail(
                name.isEmpty()
                    ? QCoreApplication::translate("velmora", "a field name is missing at \"%1\"")
                          .arg(m_s.mid(at, 20))
                    : QCoreApplication::translate("velmora", "there is no field \"%1\"").arg(name));
            return add(std::move(n));
        }
        if (keyword("is")) {
            n.op = keyword("not") ? Op::IsNotNull : Op::IsNull;
            if (!keyword("null"))
                fail(QCoreApplication::translate("velmora", "IS must be followed by NULL"));
            return add(std::move(n));
        }
        // NOT after a field name is accepted only before LIKE, so "Name NOT = 5" fails.
        const bool notLike = keyword("not");
        if (keyword("like")) {
            n.op = Op::Like;
            const QVariant pattern = literal(n.fieldType);
            // Escaping first and then replacing the escaped '*' and '%' leaves only those two as
            // wildcards: 'Sm*th' matches "Smith" and "SMOOTH", and every other character matches
            // itself.
            QString rx = QRegularExpression::escape(pattern.toString());
            rx.replace(QLatin1String("\\*"), QLatin1String(".*"));
            rx.replace(QLatin1String("\\%"), QLatin1String(".*"));
            n.pattern = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
            const int like = add(std::move(n));
            if (!notLike) return like;
            Node neg;
            neg.kind = Kind::Not;
            neg.left = like;
            return add(std::move(neg));
        }
        if (notLike)
            fail(QCoreApplication::translate("velmora", "NOT must be followed by LIKE here"));
        skipBlanks();
        static const struct
        {
            const char *text;
            Op op;
        } ops[] = {{"<>", Op::Ne}, {"!=", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
                   {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
        bool found = false;
        for (const auto &o : ops) {
            const QLatin1String t(o.text);
            if (m_s.mid(m_i, t.size()) == t) {
                n.op = o.op;
                m_i += int(t.size());
                found = true;
                break;
            }
        }
        if (!found) {
            fail(QCoreApplication::translate("velmora", "a comparison is missing after \"%1\"")
                     .arg(name));
            return add(std::move(n));
        }
        n.literal = literal(n.fieldType);
        return add(std::move(n));
    }

    QVariant literal(int fieldType)
    {
        skipBlanks();
        if (m_i >= m_s.size()) {
            fail(QCoreApplication::translate("velmora", "a value is missing at the end"));
            return {};
        }
        const QChar c = m_s[m_i];
        if (c == u'\'' || c == u'"') {
            QString text;
            ++m_i;
            while (m_i < m_s.size()) {
                if (m_s[m_i] == c) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == c) {
                        text += c;
                        m_i += 2;
                        continue;
                    }
                    break;
                }
                text += m_s[m_i++];
            }
            if (m_i >= m_s.size())
                fail(QCoreApplication::translate("velmora", "a text is not closed"));
            ++m_i;
            if (fieldType == AdoType::Date) {
                const QDateTime dt = dateLiteral(text);
                if (dt.isValid()) return serialFromDateTime(dt);
            }
            return text;
        }
        if (c == u'#') {
            const int end = int(m_s.indexOf(u'#', m_i + 1));
            const QDateTime dt =
                end < 0 ? QDateTime() : dateLiteral(m_s.mid(m_i + 1, end - m_i - 1));
            if (!dt.isValid()) {
                fail(QCoreApplication::translate("velmora", "\"%1\" is not a date")
                         .arg(m_s.mid(m_i, end < 0 ? 20 : end - m_i + 1)));
                return {};
            }
            m_i = end + 1;
            return serialFromDateTime(dt);
        }
        // Each of these must be a whole word; NULL yields an invalid QVariant, which compare()
        // treats as Null.
        if (keyword("null")) return {};
        if (keyword("true")) return true;
        if (keyword("false")) return false;
        const int start = m_i;
        if (c == u'-' || c == u'+') ++m_i;
        while (m_i < m_s.size() &&
               (m_s[m_i].isDigit() || m_s[m_i] == u'.' || m_s[m_i] == u'e' || m_s[m_i] == u'E'))
            ++m_i;
        bool ok = false;
        const double d = m_s.mid(start, m_i - start).toDouble(&ok);
        if (!ok) {
            fail(QCoreApplication::translate("velmora", "\"%1\" is not a value")
                     .arg(m_s.mid(start, 20)));
            return {};
        }
        return d;
    }

    const QString &m_s;
    const QVector<Field> &m_fields;
    RecordsetFilter &m_f;
    int m_i = 0;
    QString m_error;
};

// The filter is filled while mutable and then handed out as a shared const object. On failure the
// message wraps the criteria and the parser's first error.
Result<std::shared_ptr<const RecordsetFilter>> RecordsetFilter::parse(const QString &criteria,
                                                                      const QVector<Field> &fields)
{
    auto filter = std::make_shared<RecordsetFilter>();
    FilterParser parser(criteria, fields, *filter);
    if (!parser.run())
        return Result<std::shared_ptr<const RecordsetFilter>>::failure(
            QCoreApplication::translate("velmora", "The criteria \"%1\" cannot be used: %2.")
                .arg(criteria, parser.error()));
    return std::shared_ptr<const RecordsetFilter>(std::move(filter));
}

// AND and OR stop early. A comparison reads row[n.field], so `row` must reach at least the largest
// index that fields() lists.
bool RecordsetFilter::eval(int index, const QVariant *row) const
{
    const Node &n = m_nodes[index];
    switch (n.kind) {
    case Kind::And:
        return eval(n.left, row) && eval(n.right, row);
    case Kind::Or:
        return eval(n.left, row) || eval(n.right, row);
    case Kind::Not:
        return !eval(n.left, row);
    case Kind::Compare:
        return compare(n, row[n.field]);
    }
    return false;
}

// The checks run in this order: IS [NOT] NULL, then LIKE, which is false on Null, then a Null
// literal, which turns = and <> into Null tests. After that a stored Null fails every comparison,
// <> included.
bool RecordsetFilter::compare(const Node &n, const QVariant &stored)
{
    const bool storedNull = isNull(stored);
    if (n.op == Op::IsNull) return storedNull;
    if (n.op == Op::IsNotNull) return !storedNull;
    QString scratch;
    if (n.op == Op::Like)
        return !storedNull && n.pattern.match(storedText(stored, &scratch)).hasMatch();
    if (isNull(n.literal)) // "= Null" and "<> Null" test for Null, as criteria always have
        return n.op == Op::Eq ? storedNull : n.op == Op::Ne ? !storedNull : false;
    if (storedNull) return false;

    int cmp = 0;
    double a = 0, b = 0;
    bool numeric = storedNumber(stored, &a);
    // Any nonzero stored number counts as true, so a stored 5 meets "= true". A stored text never
    // meets a Boolean criterion.
    if (n.literal.typeId() == QMetaType::Bool) {
        if (!numeric) return false;
        a = a != 0 ? 1 : 0;
        b = n.literal.toBool() ? 1 : 0;
    } else if (n.literal.typeId() == QMetaType::Double) {
        b = n.literal.toDouble();
        if (!numeric) { // a number stored as text
            bool ok = false;
            a = storedText(stored, &scratch).trimmed().toDouble(&ok);
            numeric = ok;
            if (!ok) return n.op == Op::Ne;
        }
    } else if (numeric) { // text criterion on a number field
        bool ok = false;
        b = n.literal.toString().trimmed().toDouble(&ok);
        if (!ok) numeric = false;
    }
    if (numeric || n.literal.typeId() == QMetaType::Bool) {
        cmp = a < b ? -1 : a > b ? 1 : 0;
    } else {
        const QString &text = storedText(stored, &scratch);
        cmp = text.compare(n.literal.toString(), Qt::CaseInsensitive);
    }
    switch (n.op) {
    case Op::Eq:
        return cmp == 0;
    case Op::Ne:
        return cmp != 0;
    case Op::Lt:
        return cmp < 0;
    case Op::Gt:
        return cmp > 0;
    case Op::Le:
        return cmp <= 0;
    case Op::Ge:
        return cmp >= 0;
    default:
        return false;
    }
}

// Each field index appears once, in node order; nodes whose field lookup failed (-1) are skipped.
QVector<int> RecordsetFilter::fields() const
{
    QVector<int> fields;
    for (const Node &n : m_nodes) {
        if (n.kind == Kind::Compare && n.field >= 0 && !fields.contains(n.field))
            fields.append(n.field);
    }
    return fields;
}

// Null sorts first, and two Nulls are equal. Two qint64 values are compared exactly, so keys above
// 2^53 do not collapse through double rounding. A number sorts before a non-number:
// compareStored(5, "abc") is -1. Byte arrays compare bytewise, and anything else compares as text
// without case.
int RecordsetFilter::compareStored(const QVariant &a, const QVariant &b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn) return an == bn ? 0 : an ? -1 : 1;
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::LongLong && tb == QMetaType::LongLong) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = 0, y = 0;
    const bool xn = storedNumber(a, &x), yn = storedNumber(b, &y);
    if (xn && yn) return x < y ? -1 : x > y ? 1 : 0;
    if (xn != yn) return xn ? -1 : 1;
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        const QByteArray &p = *static_cast<const QByteArray *>(a.constData());
        const QByteArray &q = *static_cast<const QByteArray *>(b.constData());
        return p < q ? -1 : q < p ? 1 : 0;
    }
    QString s1, s2;
    return storedText(a, &s1).compare(storedText(b, &s2), Qt::CaseInsensitive);
}

} // namespace velmora
