/*
 * Describes, for each list kind, which view fields its grid can show, and builds the select that
 * loads the grid. A catalogue is a ColumnCatalog of 26 caption and field slots filled by
 * makeCatalog, with slot 0 holding the key; a per-kind column file lists the slot numbers to show.
 * QueryString reads that file and keeps the numbers that name a field. When none survive, it falls
 * back to the kind's defaults and rewrites the file. It then passes the slots to queryForColumns,
 * which produces the SQL and the grid's field list.
 */
#include "browse/columncatalog.h"

#include "browse/listkind.h"
#include "core/conversions.h"
#include "core/programfolder.h"
#include "core/safefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <initializer_list>
#include <utility>

namespace velmora {
namespace {

using SlotList = std::initializer_list<std::pair<const char *, const char *>>;

// Slot 0 always holds the key, and the given pairs fill slots 1, 2, ... in order; set ignores any
// pair past the last slot, so at most 25 visible columns are kept.
ColumnCatalog makeCatalog(SlotList chosen)
{
    ColumnCatalog c;
    c.set(0, QStringLiteral("Number"), QStringLiteral("PKey"));
    int slot = 1;
    for (const auto &[caption, field] : chosen)
        c.set(slot++, QString::fromLatin1(caption), QString::fromLatin1(field));
    return c;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < ColumnCatalog::kSlots;
}

} // namespace

QString ColumnCatalog::caption(int slot) const
{
    // An out-of-range slot, including a negative one, gives "" instead of indexing past the
    // arrays.
    return validSlot(slot) ? m_captions[slot] : QString();
}

QString ColumnCatalog::field(int slot) const
{
    return validSlot(slot) ? m_fields[slot] : QString();
}

int ColumnCatalog::slotOfField(const QString &field) const
{
    // The first match wins, so a field listed twice, such as CompanyName in the account catalogue
    // (slots 10 and 14), always resolves to its lower slot.
    for (int i = 0; i < kSlots; ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString ColumnCatalog::captionOfField(const QString &field) const
{
    const int slot = slotOfField(field);
    // Slot 0 is excluded: captionOfField("pkey") finds slot 0 and returns "", because the key
    // column has no visible header.
    return slot > 0 ? m_captions[slot] : QString();
}

void ColumnCatalog::set(int slot, const QString &caption, const QString &field)
{
    if (!validSlot(slot)) return;
    m_captions[slot] = caption;
    m_fields[slot] = field;
}

ColumnCatalog ProjectColumns()
{
    // Slot numbers follow list order, so here ProjectName is 1, Department 3, StartDate 4 and
    // EstimateCost 6; these are the slots the default set {1, 3, 4, 6} picks.
    return makeCatalog({{"Project Name", "ProjectName"},
                        {"Full Project Name", "PrFullName"},
                        {"Department", "Department"},
                        {"Start Date", "StartDate"},
                        {"End Date", "DeliveryDate"},
                        {"Project Budget", "EstimateCost"},
                        {"Client", "CompanyName"},
                        {"Manager", "ManagerName"},
                        {"Priority", "PriorityDesc"},
                        {"Status", "StatusDesc"},
                        {"Percent", "Percent"},
                        {"Type", "PrType"},
                        {"Category", "PrCategory"}});
}

ColumnCatalog TaskColumns()
{
    return makeCatalog({{"Task Description", "TskName"},
                        {"Start Date", "StartDate"},
                        {"End Date", "DeliveryDate"},
                        {"Duration", "Duration"},
                        {"Department", "Department"},
                        {"Est.Cost", "EstimateCost"},
                        {"Actual cost", "ActualCost"},
                        {"Project", "ProjectName"},
                        {"Status", "StatusDesc"},
                        {"Priority", "PriorityDesc"},
                        {"Manager", "LastName"},
                        {"Task Category", "TaskCategory"},
                        {"Percent", "PercentComplete"},
                        {"Task Type", "TaskType"}});
}

ColumnCatalog PersonColumns()
{
    // These 25 pairs fill slots 1 to 25 exactly; Phone lands in slot 16, which the person defaults
    // use.
    return makeCatalog({{"Title", "Title"},
                        {"First Name", "FirstName"},
                        {"Middle Name", "MiddleName"},
                        {"Last Name", "LastName"},
                        {"Suffix", "Suffix"},
                        {"Company", "CompanyName"},
                        {"Department", "Department"},
                        {"Job Title", "JobTitle"},
                        {"Street", "Street"},
                        {"Street 2", "Street2"},
                        {"Street 3", "Street3"},
                        {"City", "City"},
                        {"State", "State"},
                        {"Zip", "PostalCode"},
                        {"Country", "Country"},
                        {"Phone", "Phone"},
                        {"Phone 2", "Phone2"},
                        {"Mobile Phone", "MobilePhone"},
                        {"Fax", "Fax"},
                        {"Birthday", "Birthday"},
                        {"Email", "EmailAddress"},
                        {"Web Page", "WebPage"},
                        {"Category", "Category"},
                        {"Type", "PersonType"},
                        {"Hourly rate", "HourlyRate"}});
}

ColumnCatalog CompanyColumns()
{
    return makeCatalog({{"Company Name", "CompanyName"},
                        {"Full Company Name", "FullName"},
                        {"Street 1", "BillingAddress1"},
                        {"Street 2", "BillingAddress2"},
                        {"Street 3", "BillingAddress3"},
                        {"Street 4", "BillingAddress4"},
                        {"City", "BillingCity"},
                        {"State", "BillingState"},
                        {"Country", "BillingCountry"},
                        {"Zip", "BillingPostalCode"},
                        {"Phone", "Phone1"},
                        {"Alt Phone", "Phone2"},
                        {"Fax", "Fax"},
                        {"Email", "Email"},
                        {"WebPage", "WebPage"},
                        {"Account Number", "AccountNumber"},
                        {"Bank", "Bank"},
                        {"Credit Limit", "CreditLimit"},
                        {"Curr.Balance", "CurrBalance"},
                        {"Contact", "Contact"},
                        {"Alt.Contact", "AltContact"},
                        {"Type", "CompanyType"},
                        {"Resale Number", "ResaleNumber"},
                        {"Category", "Category"}});
}

ColumnCatalog MaterialColumns()
{
    return makeCatalog({{"Material Name", "MaterialName"},
                        {"Unit", "MUnit"},
                        {"Cost", "Cost"},
                        {"On Hand", "SumQuantity"},
                        {"Sales Price", "SalesPrice"},
                        {"Category", "Category"},
                        {"Bar Code", "BarCode"},
                        {"Material Label", "MaterialLabel"},
                        {"Type", "MaterialType"},
                        {"Vendor", "CompanyName"},
                        {"Material ID", "MaterialID"}});
}

ColumnCatalog AccountColumns()
{
    return makeCatalog({{"Account Name", "AccountName"},
                        {"Currency", "CurrencyName"},
                        {"Bank Name", "BankName"},
                        {"Bank Address", "BankAddress"},
                        {"City", "BankCity"},
                        {"Category", "Category"},
                        {"Country", "BankCountry"},
                        {"PostalCode", "BankPostalCode"},
                        {"Type", "AccountType"},
                        {"Company", "CompanyName"},
                        {"Swift", "Swift"},
                        {"Balance", "OnHand"},
                        {"Person Name", "PersonName"},
                        {"Company Name", "CompanyName"}});
}

ColumnCatalog DocumentColumns()
{
    return makeCatalog({{"Document Name", "DocumentName"},
                        {"Subject", "Subject"},
                        {"Date creation", "DateCreate"},
                        {"Date record", "DateRec"},
                        {"Date reply", "DateRepl"},
                        {"Category", "Category"},
                        {"From person", "PersonFromN"},
                        {"From company", "CompanyFromN"},
                        {"Type", "DocumentType"},
                        {"Status", "StatusDesc"},
                        {"Priority", "PriorityDesc"},
                        {"Project", "ProjectName"},
                        {"Task", "TskName"},
                        {"To person", "PersonToN"},
                        {"To company", "CompanytoN"},
                        {"Reply Status", "ReplDesc"}});
}

ColumnCatalog UserColumns()
{
    return makeCatalog({{"User Name", "UserName"},
                        {"Person Name", "PersonName"},
                        {"Category", "Category"},
                        {"Type", "UserType"}});
}

ColumnCatalog columnCatalog(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    // Only a kind that findListKind knows is matched; anything else leaves r empty and gets a
    // catalogue with slot 0 only.
    const QString r = kind ? kind->regim : QString();
    if (r == QLatin1String("Project")) return ProjectColumns();
    if (r == QLatin1String("Task")) return TaskColumns();
    if (r == QLatin1String("Person")) return PersonColumns();
    if (r == QLatin1String("Company")) return CompanyColumns();
    if (r == QLatin1String("Material")) return MaterialColumns();
    if (r == QLatin1String("Account")) return AccountColumns();
    if (r == QLatin1String("Document")) return DocumentColumns();
    if (r == QLatin1String("User")) return UserColumns();
    return makeCatalog({});
}

QString columnFileName(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    // A known kind's file uses the kind's own regim, and an unknown one uses the text as given;
    // for example, "Task" gives "TaskList.ini".
    return (kind ? kind->regim : regim) + QStringLiteral("List.ini");
}

QVector<int> defaultColumns(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    const QString r = kind ? kind->regim : QString();
    // The numbers are catalogue slots: for Company, {2, 7, 8, 11} means FullName, BillingCity,
    // BillingState and Phone1. An unknown kind's {1, 2, 3, 4} names no field in its catalogue, so
    // its query holds PKey alone.
    if (r == QLatin1String("Project") || r == QLatin1String("Task")) return {1, 3, 4, 6};
    if (r == QLatin1String("Person")) return {2, 3, 4, 16};
    if (r == QLatin1String("Company")) return {2, 7, 8, 11};
    if (r == QLatin1String("User")) return {1, 2};
    return {1, 2, 3, 4};
}

QVector<long> ReadListFile(const QString &name)
{
    QFile file(programFile(name));
    // The {0} answer is never a usable column, so a missing file sends QueryString to the
    // defaults.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {0};
    QVector<long> values;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        values.append(ToLong(line.trimmed()));
    }
    return values;
}

Status WriteListFile(const QString &name, const QVector<long> &values)
{
    QByteArray text;
    for (long v : values)
        text += QByteArray::number(static_cast<qlonglong>(v)) + "\n";
    return replaceFile(programFile(name), text);
}

QVector<int> usableColumns(const QVector<long> &fileValues, const ColumnCatalog &catalog)
{
    QVector<int> result;
    for (long n : fileValues)
        if (n > 0 && n < ColumnCatalog::kSlots && !catalog.field(int(n)).isEmpty())
            result.append(int(n));
    return result;
}

BaseQuery queryForColumns(const QString &regim, const QVector<int> &chosen)
{
    const ColumnCatalog catalog = columnCatalog(regim);
    const ListKind *kind = findListKind(regim);
    BaseQuery q;
    q.sql = QStringLiteral("select PKey ");
    q.gridFields << QStringLiteral("PKey");
    for (int n : chosen) {
        const QString field = catalog.field(n);
        // Slot 0 is skipped because PKey already leads the select, and so is any slot with no
        // field in the catalogue.
        if (n <= 0 || field.isEmpty()) continue;
        q.sql += QStringLiteral(", ") + field;
        q.gridFields << field;
    }
    // Known kinds select from their list view and unknown ones from the regim followed by "List".
    // With Project's defaults the text becomes "select PKey , ProjectName, Department, StartDate,
    // EstimateCost from ", then the view and a trailing space.
    q.sql += QStringLiteral(" from ") + (kind ? kind->view : regim + QStringLiteral("List")) +
             QStringLiteral(" ");
    return q;
}

BaseQuery QueryString(const QString &regim)
{
    const QString name = columnFileName(regim);
    QVector<int> chosen = usableColumns(ReadListFile(name), columnCatalog(regim));
    QString warning;
    if (chosen.isEmpty()) {
        // A fresh installation, or a file that names no field: start from the default set.
        chosen = defaultColumns(regim);
        QVector<long> values;
        for (int n : chosen)
            values.append(n);
        // A failed write only sets the warning and the defaults still build the query; because the
        // file still yields no columns, the next call writes it again.
        if (Status st = WriteListFile(name, values); !st) warning = st.error();
    }
    BaseQuery q = queryForColumns(regim, chosen);
    q.warning = warning;
    return q;
}

} // namespace velmora
