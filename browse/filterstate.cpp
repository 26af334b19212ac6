/*
 * Holds the filter window of each list kind and the saved state of one window. makeDefinitions
 * builds each FilterDefinition from helpers that derive control keys from a name. filterDefinition
 * builds that table once and hands out pointers into it, which stay valid for the program's life.
 * FilterState keeps every key of one definition as text, starting from defaults. It reads the
 * window's section of the settings file key by key and writes the whole section, plus
 * "FilterStatus", in one call. Typed accessors turn check states, keys and dates into their stored
 * text and back.
 */
#include "browse/filterstate.h"

#include "core/conversions.h"
#include "core/inifile.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

using C = FilterCondition;

// "StartDate" gives chkStartDate, StartDate1 and StartDate2, the names the keys lists use. Each
// helper's braces must follow FilterCondition's member order: type, check, first, second, field,
// field2, spaced, source, label.
C dates(const QString &name, const QString &field, bool spaced, const QString &label)
{
    return {C::Dates,
            QStringLiteral("chk") + name,
            name + QLatin1Char('1'),
            name + QLatin1Char('2'),
            field,
            {},
            spaced,
            {},
            label};
}

// Only one control, "txt"+name, holds the key. A non-empty field2 makes the clause test either
// field. source names the kind the picker offers.
C pick(const QString &name, const QString &field, const QString &field2, const QString &kind,
       const QString &label)
{
    return {C::Pick,
            QStringLiteral("chk") + name,
            QStringLiteral("txt") + name,
            {},
            field,
            field2,
            false,
            kind,
            label};
}

// "cmb"+name holds the operator and "txt"+name the typed value.
C text(const QString &name, const QString &field, bool spaced, const QString &label)
{
    return {C::Text,
            QStringLiteral("chk") + name,
            QStringLiteral("cmb") + name,
            QStringLiteral("txt") + name,
            field,
            {},
            spaced,
            {},
            label};
}

// Number conditions are never spaced.
C number(const QString &name, const QString &field, const QString &label)
{
    return {C::Number,
            QStringLiteral("chk") + name,
            QStringLiteral("cmb") + name,
            QStringLiteral("txt") + name,
            field,
            {},
            false,
            {},
            label};
}

// The "from" box is "txt"+name+"From" and the "to" box is plain "txt"+name, so "LastName" gives
// txtLastNameFrom and txtLastName.
C range(const QString &name, const QString &field, const QString &label)
{
    return {C::Range,
            QStringLiteral("chk") + name,
            QStringLiteral("txt") + name + QStringLiteral("From"),
            QStringLiteral("txt") + name,
            field,
            {},
            false,
            {},
            label};
}

// The name doubles as field and source. It must be "Status" or "Priority", because Form_Load fills
// any other Lookup as priority.
C lookup(const QString &name, const QString &label)
{
    return {C::Lookup,
            QStringLiteral("chk") + name,
            QStringLiteral("cmb") + name,
            {},
            name,
            {},
            false,
            name,
            label};
}

// Splits on single blanks only, so each joined literal below must end with exactly one blank
// before the next begins.
QStringList split(const char *keys)
{
    return QString::fromLatin1(keys).split(QLatin1Char(' '));
}

// Shared conditions are copied into each kind. conditions gives the clause order and keys gives
// the display order. For Project, Department's clause comes first but its row shows fifth, after
// StartDate, EndDate, Manager and Client. Key names can differ from fields: the Document window's
// Manager row is saved as chkManager/txtManager but tests PersonFrom or PersonTo.
QVector<FilterDefinition> makeDefinitions()
{
    const QString dept = QStringLiteral("Department");
    const C department = text(dept, dept, true, QStringLiteral("Department"));
    const C start = dates(QStringLiteral("StartDate"), QStringLiteral("StartDate"), false,
                          QStringLiteral("Start date"));
    const C end = dates(QStringLiteral("EndDate"), QStringLiteral("DeliveryDate"), true,
                        QStringLiteral("End date"));
    const C manager = pick(QStringLiteral("Manager"), QStringLiteral("Manager"), {},
                           QStringLiteral("Person"), QStringLiteral("Manager"));
    const C status = lookup(QStringLiteral("Status"), QStringLiteral("Status"));
    const C priority = lookup(QStringLiteral("Priority"), QStringLiteral("Priority"));
    const C state =
        text(QStringLiteral("State"), QStringLiteral("State"), false, QStringLiteral("State"));
    const C city =
        text(QStringLiteral("City"), QStringLiteral("City"), false, QStringLiteral("City"));
    const C onhand =
        number(QStringLiteral("Onhand"), QStringLiteral("Onhand"), QStringLiteral("On hand"));
    return {
        {QStringLiteral("Project"),
         QStringLiteral("FilterProject"),
         QStringLiteral("Project  Filter"),
         {department, start, end,
          pick(QStringLiteral("Client"), QStringLiteral("Client"), {}, QStringLiteral("Company"),
               QStringLiteral("Client")),
          manager, status, priority,
          number(QStringLiteral("Percent"), QStringLiteral("Percent"),
                 QStringLiteral("Percent complete"))},
         split("chkStartDate StartDate1 StartDate2 chkEndDate EndDate1 EndDate2 chkManager "
               "txtManager chkClient txtClient cmbDepartment chkDepartment txtDepartment "
               "chkStatus cmbStatus chkPriority cmbPriority chkPercent txtPercent cmbPercent")},
        {QStringLiteral("Task"),
         QStringLiteral("FilterTask"),
         QStringLiteral("Task  Filter"),
         {department, start, end,
          pick(QStringLiteral("Project"), QStringLiteral("Project"), {}, QStringLiteral("Project"),
               QStringLiteral("Project")),
          manager, status, priority,
          number(QStringLiteral("Percent"), QStringLiteral("PercentComplete"),
                 QStringLiteral("Percent complete"))},
         split("chkStartDate StartDate1 StartDate2 chkEndDate EndDate1 EndDate2 chkManager "
               "txtManager chkProject txtProject cmbDepartment chkDepartment txtDepartment "
               "chkStatus cmbStatus chkPriority cmbPriority chkPercent txtPercent cmbPercent")},
        {QStringLiteral("Document"),
         QStringLiteral("FilterDocument"),
         QStringLiteral("Document  Filter"),
         {text(QStringLiteral("Task"), QStringLiteral("TskName"), true, QStringLiteral("Task")),
          dates(QStringLiteral("Datecreate"), QStringLiteral("Datecreate"), false,
                QStringLiteral("Created")),
          dates(QStringLiteral("DateReply"), QStringLiteral("DateRepl"), true,
                QStringLiteral("Reply by")),
          pick(QStringLiteral("Project"), QStringLiteral("ProjectKey"), {},
               QStringLiteral("Project"), QStringLiteral("Project")),
          pick(QStringLiteral("Manager"), QStringLiteral("PersonFrom"), QStringLiteral("PersonTo"),
               QStringLiteral("Person"), QStringLiteral("Person")),
          pick(QStringLiteral("Client"), QStringLiteral("CompanyFrom"), QStringLiteral("CompanyTo"),
               QStringLiteral("Company"), QStringLiteral("Company")),
          status, priority},
         split("chkDatecreate Datecreate1 Datecreate2 chkDateReply DateReply1 DateReply2 "
               "chkManager txtManager chkClient txtClient chkProject txtProject cmbTask chkTask "
               "txtTask chkStatus cmbStatus chkPriority cmbPriority")},
        {QStringLiteral("Person"),
         QStringLiteral("FilterPerson"),
         QStringLiteral("Person Filter"),
         {department,
          range(QStringLiteral("LastName"), QStringLiteral("LastName"),
                QStringLiteral("Last name from")),
          text(QStringLiteral("Company"), QStringLiteral("Company"), false,
               QStringLiteral("Company")),
          state, city},
         split("chkLastName txtLastNameFrom txtLastName chkCompany cmbCompany txtCompany "
               "chkDepartment cmbDepartment txtDepartment chkState cmbState txtState chkCity "
               "cmbCity txtCity")},
        {QStringLiteral("Company"),
         QStringLiteral("FilterCompany"),
         QStringLiteral("Company Filter"),
         {range(QStringLiteral("Name"), QStringLiteral("FullName"), QStringLiteral("Name from")),
          text(QStringLiteral("Country"), QStringLiteral("BillingCountry"), false,
               QStringLiteral("Country")),
          text(QStringLiteral("State"), QStringLiteral("BillingState"), false,
               QStringLiteral("State")),
          text(QStringLiteral("City"), QStringLiteral("BillingCity"), false,
               QStringLiteral("City"))},
         split("chkName txtNameFrom txtName chkCountry cmbCountry txtCountry chkState cmbState "
               "txtState chkCity cmbCity txtCity")},
        {QStringLiteral("Material"),
         QStringLiteral("FilterMaterial"),
         QStringLiteral("Material Filter"),
         {range(QStringLiteral("Name"), QStringLiteral("MaterialName"),
                QStringLiteral("Name from")),
          text(QStringLiteral("Vendor"), QStringLiteral("CompanyName"), false,
               QStringLiteral("Vendor")),
          number(QStringLiteral("Cost"), QStringLiteral("Cost"), QStringLiteral("Cost")), onhand},
         split("chkName txtNameFrom txtName chkVendor cmbVendor txtVendor chkCost cmbCost "
               "txtCost chkOnhand cmbOnhand txtOnhand")},
        {QStringLiteral("Account"),
         QStringLiteral("FilterAccount"),
         QStringLiteral("Money Account Filter"),
         {range(QStringLiteral("Name"), QStringLiteral("AccountName"), QStringLiteral("Name from")),
          text(QStringLiteral("Company"), QStringLiteral("CompanyName"), false,
               QStringLiteral("Company")),
          text(QStringLiteral("Person"), QStringLiteral("PersonName"), false,
               QStringLiteral("Person")),
          text(QStringLiteral("Currency"), QStringLiteral("CurrencyName"), false,
               QStringLiteral("Currency")),
          onhand},
         split("chkName txtNameFrom txtName chkPerson cmbPerson txtPerson chkCompany cmbCompany "
               "txtCompany chkCurrency cmbCurrency txtCurrency chkOnhand cmbOnhand txtOnhand")},
    };
}

// Kept in the same section as the control keys but not in any keys list, so the constructor and
// read leave it out of m_values.
const QString kStatusKey = QStringLiteral("FilterStatus");

// Check boxes and the key controls of Pick and Lookup default to "0". Texts, operators and dates
// default to "", and an empty date then reads as today.
QString defaultOf(const FilterDefinition &definition, const QString &key)
{
    for (const C &c : definition.conditions) {
        if (key == c.check) return QStringLiteral("0");
        if (key == c.first && (c.type == C::Pick || c.type == C::Lookup))
            return QStringLiteral("0");
    }
    return QString();
}

} // namespace

// Stable sort by where each check key stands in keys. A check key absent from keys gets index -1
// and sorts first. Ties keep the conditions order. The pointers are only valid while this
// definition lives.
QVector<const FilterCondition *> FilterDefinition::shown() const
{
    QVector<const FilterCondition *> list;
    for (const C &c : conditions)
        list.append(&c);
    std::stable_sort(list.begin(), list.end(), [this](const C *a, const C *b) {
        return keys.indexOf(a->check) < keys.indexOf(b->check);
    });
    return list;
}

// Built once on the first call. The vector never changes afterwards, so the returned pointers stay
// valid. The match ignores case, so "task" finds the Task window.
const FilterDefinition *filterDefinition(const QString &regim)
{
    static const QVector<FilterDefinition> all = makeDefinitions();
    for (const FilterDefinition &d : all)
        if (d.regim.compare(regim, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// Every key exists from the start, holding its default, so write always has a value for each key.
FilterState::FilterState(const FilterDefinition &definition)
    : m_definition(&definition)
{
    for (const QString &key : definition.keys)
        m_values.insert(key, defaultOf(definition, key));
}

// Each key is read from the window's section, and its default is passed along for when the file
// lacks it.
FilterState FilterState::read(const FilterDefinition &definition, const QString &iniFile)
{
    FilterState state(definition);
    for (const QString &key : definition.keys)
        state.m_values.insert(key,
                              ReadIni(iniFile, definition.form, key, defaultOf(definition, key)));
    return state;
}

// Keys are written in keys order, with the status last. A value set under a key that is not in
// keys is never written.
Status FilterState::write(const QString &iniFile, bool on) const
{
    QVector<IniKey> keys;
    for (const QString &key : m_definition->keys)
        keys.append({key, m_values.value(key)});
    keys.append({kStatusKey, on ? QStringLiteral("On") : QStringLiteral("Off")});
    return writeIniKeys(iniFile, m_definition->form, keys);
}

// Surrounding blanks and case are ignored, so " on " counts as on. Any other text counts as off.
bool FilterState::isOn(const QString &iniFile, const FilterDefinition &definition)
{
    return ReadIni(iniFile, definition.form, kStatusKey)
               .trimmed()
               .compare(QLatin1String("On"), Qt::CaseInsensitive) == 0;
}

Status FilterState::setOn(const QString &iniFile, const FilterDefinition &definition, bool on)
{
    return writeIniKeys(iniFile, definition.form,
                        {{kStatusKey, on ? QStringLiteral("On") : QStringLiteral("Off")}});
}

// Any stored number other than 0 counts as ticked.
bool FilterState::checked(const QString &key) const
{
    return ToLong(value(key).trimmed()) != 0;
}

void FilterState::setChecked(const QString &key, bool on)
{
    setValue(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Text that is not a number, is 0 or below, or is above the largest 32-bit int gives 0. For
// example, "42 " gives 42, and "3000000000" or "abc" gives 0.
long FilterState::keyOf(const QString &key) const
{
    bool ok = false;
    const qlonglong k = value(key).trimmed().toLongLong(&ok);
    return ok && k > 0 && k <= std::numeric_limits<qint32>::max() ? long(k) : 0;
}

void FilterState::setKey(const QString &key, long value)
{
    // Negative keys are stored as "0", the same as nothing chosen.
    setValue(key, QString::number(value > 0 ? value : 0));
}

// yyyy-MM-dd is tried first, then parseDateText's short local form. Text that matches neither,
// including "", gives today.
QDate FilterState::date(const QString &key, const QDate &today) const
{
    const QString text = value(key).trimmed();
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    if (iso.isValid()) return iso;
    // Files written before dates were kept as ISO dates hold the short local form.
    const QDateTime read = parseDateText(text);
    return read.isValid() ? read.date() : today;
}

void FilterState::setDate(const QString &key, const QDate &day)
{
    // An invalid QDate turns into an empty string, which date later reads as today.
    setValue(key, day.toString(Qt::ISODate));
}

// Only a ticked Range whose "from" is not empty and whose "to" is empty gets the kRangeEnd text. A
// "from" of "M" with an empty "to" then covers every name from M up to that end text. A "from" of
// only blanks still counts as not empty.
void FilterState::fillRangeEnds()
{
    for (const C &c : m_definition->conditions)
        if (c.type == C::Range && checked(c.check) && !value(c.first).isEmpty() &&
            value(c.second).isEmpty())
            setValue(c.second, QString::fromUtf16(kRangeEnd));
}

} // namespace velmora
