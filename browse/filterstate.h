#pragma once

#include "core/result.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// One condition of a filter window: a check box switching it on and the controls it reads.
struct FilterCondition
{
    enum Type {
        Dates,  // two date pickers: from (first) and to (second)
        Pick,   // a record picked through the selection window; its key
        Text,   // an operator combo (first) and a text (second)
        Number, // an operator combo (first) and a number text (second)
        Range,  // a "from" text (first) and a "to" text (second)
        Lookup  // a status or priority combo holding the chosen key
    };
    Type type;
    QString check;       // the check box's key
    QString first;       // the first control's key
    QString second;      // the second control's key ("" when there is none)
    QString field;       // the list view's field
    QString field2;      // Pick: the second field of "(A =k OR B =k)"; "" for "A =k"
    bool spaced = false; // Text: " = '" / " <> '"; Dates: ">= " / "< "
    QString source;      // Pick: the kind picked ("Person", ...); Lookup: "Status" or "Priority"
    QString label;       // the check box's caption
};

// The filter window of one kind: its settings section and conditions in the order their
// clauses are written.
struct FilterDefinition
{
    QString regim;   // the list's kind
    QString form;    // the window's name, also its settings section
    QString caption; // the window's title
    QVector<FilterCondition> conditions;
    QStringList keys; // the saved keys, in the order the window shows them

    // The conditions in the order the window shows them.
    QVector<const FilterCondition *> shown() const;
};

// The definition of a kind's filter; nullptr for kinds without one (the user list).
const FilterDefinition *filterDefinition(const QString &regim);

// The text an empty "to" of a name range stands for.
inline constexpr char16_t kRangeEnd[] = u"ZZZZZZZZZZZZZZ";

// The saved state of a filter window: every control's value as the settings file keeps it.
// Check boxes "0"/"1", texts and operators as typed, picked and chosen keys as numbers, dates as
// yyyy-MM-dd.
class FilterState
{
public:
    explicit FilterState(const FilterDefinition &definition);

    // Every key from the settings file's section of the window; absent keys take their default.
    static FilterState read(const FilterDefinition &definition, const QString &iniFile);
    // Writes every key and "FilterStatus" ("On"/"Off") in one replace of the file.
    Status write(const QString &iniFile, bool on) const;

    // Whether the window's "FilterStatus" is "On" in the settings file.
    static bool isOn(const QString &iniFile, const FilterDefinition &definition);
    // Writes "FilterStatus" alone; the controls' states stay.
    static Status setOn(const QString &iniFile, const FilterDefinition &definition, bool on);

    const FilterDefinition &definition() const { return *m_definition; }
    QString value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }

    bool checked(const QString &key) const;
    void setChecked(const QString &key, bool on);
    long keyOf(const QString &key) const;
    void setKey(const QString &key, long value);
    // A stored date; a text that does not read as a date gives `today`.
    QDate date(const QString &key, const QDate &today = QDate::currentDate()) const;
    void setDate(const QString &key, const QDate &day);

    // An empty "to" of a ticked name range becomes kRangeEnd, as OK shows and saves it.
    void fillRangeEnds();

private:
    const FilterDefinition *m_definition;
    QHash<QString, QString> m_values;
};

} // namespace velmora
