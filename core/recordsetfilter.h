#pragma once

#include "core/recordset.h"
#include "core/result.h"

#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace velmora {

// A record-set filter or find criterion, parsed once and tested against stored rows:
// field op value, joined by AND, OR, NOT and brackets. Texts compare without case.
class RecordsetFilter
{
public:
    static Result<std::shared_ptr<const RecordsetFilter>> parse(const QString &criteria,
                                                                const QVector<Field> &fields);

    // `row` points at the row's stored values, one per field.
    bool matches(const QVariant *row) const { return m_nodes.isEmpty() || eval(m_root, row); }
    // The fields the criteria read, each once: the only ones `row` needs to hold.
    QVector<int> fields() const;

    // Orders two stored values as sorting does: Null first, numbers before texts, texts
    // without case.
    static int compareStored(const QVariant &a, const QVariant &b);

private:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, IsNotNull };
    enum class Kind { And, Or, Not, Compare };
    struct Node
    {
        Kind kind = Kind::Compare;
        int left = -1;
        int right = -1;
        int field = -1;
        int fieldType = 0;
        Op op = Op::Eq;
        QVariant literal; // Null, bool, double or QString (dates as serial doubles)
        QRegularExpression pattern;
    };
    friend class FilterParser;

    bool eval(int node, const QVariant *row) const;
    static bool compare(const Node &n, const QVariant &stored);

    QVector<Node> m_nodes;
    int m_root = -1;
};

} // namespace velmora
