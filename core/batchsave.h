#pragma once

#include "core/result.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace velmora {

class Recordset;
class Transaction;
struct Field;

// One insert of a batch save, with what an engine needs to learn or keep the new row's key.
struct BatchInsert
{
    QString sql;
    QVector<QVariant> values;
    QString table;
    const Field *keyField = nullptr; // null when the record set does not hold the table's key
    QVariant key;                    // the key the row brings; Null when the table hands one out
    bool wantsKey = false;           // the record set holds the key and the table hands it out
};

// What differs between the engines a record set is saved to: how statements are spelled and run.
// The save itself (which table each field belongs to, the order of the statements, the
// optimistic comparison, the messages) is one, in saveBatch.
class BatchSaveEngine
{
public:
    virtual ~BatchSaveEngine() = default;

    // The spelling of the n-th parameter of a statement, from 1.
    QString placeholder(int n) const { return m_parameterMark + QString::number(n); }
    virtual QString quoteName(const QString &name) const = 0;
    // The term that holds while `column` (quoted) still has the value of parameter n as read,
    // Null included; texts compare with case.
    virtual QString unchangedTerm(const QString &column, const Field &field, int n) const = 0;
    // Whether `field` is the key of its base table.
    virtual bool isKeyField(const Field &field) = 0;
    // Refuses a save before anything is planned (e.g. a transaction that could not begin).
    virtual Status usable() = 0;
    virtual Transaction begin() = 0;
    // Runs one DELETE or UPDATE; `changes` is the number of rows it touched.
    virtual Status run(const QString &sql, const QVector<QVariant> &values, int *changes) = 0;
    // Runs one INSERT; when the row leaves its key to the table, `newKey` gets the key given.
    virtual Status insert(const BatchInsert &insert, QVariant *newKey) = 0;
    // Called after the last statement, before the commit.
    virtual void finish() {}
    // Records a failure in the engine's error list and returns it; `conflict` for a row that
    // someone else changed or deleted.
    virtual Status fail(const QString &message, bool conflict) = 0;

protected:
    // `parameterMark` precedes a parameter's number: ?1 or $1.
    explicit BatchSaveEngine(QChar parameterMark)
        : m_parameterMark(parameterMark)
    {}

private:
    QChar m_parameterMark;
};

// Writes every pending change of `rs` in one transaction: deletes, then updates, then inserts,
// each row in order. A delete or update that finds its row changed or gone is a conflict and
// nothing is written. On success the new rows get their keys and every row becomes unmodified.
Status saveBatch(Recordset &rs, BatchSaveEngine &engine);

} // namespace velmora
