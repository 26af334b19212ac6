/*
 * Reads one stored record of a given kind and turns it into the strings a record report prints.
 * readRecordValues picks a reader by the lower-cased kind. Each reader runs one joined query
 * through readOne, which appends the key and fails when no row comes back, then fills the title,
 * the values keyed by field name and the closing text from that row. The helpers text, date and
 * address trim, format or assemble column values, and the exported formatters fix how dates and
 * amounts look. Nothing is kept between calls: each read opens its own recordset.
 */
#include "report/recordvalues.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/displayformat.h"
#include "core/lookups.h"
#include "core/recordset.h"
#include "edit/projectrollup.h"
#include "edit/taskschedule.h"

#include <QLocale>

namespace velmora {

// Printed as the editors show them.
QString reportDate(const QDate &date)
{
    // Delegates to the shared formatDate, so a report's dates look like those formatted elsewhere
    // through it.
    return formatDate(date);
}

QString reportDateTime(const QDateTime &moment)
{
    return formatDateTime(moment);
}

QString reportMoney(double value)
{
    // Fixed two decimals with no group separator and the sign kept: 1234.5 gives "1234.50" and -3
    // gives "-3.00".
    return QString::number(value, 'f', 2);
}

QString comboCaption(const QString &shown)
{
    // Blanks are trimmed before and after the dashes are stripped: "  -Finishing" becomes
    // "-Finishing", then "Finishing", and " - x" becomes "- x", then " x", then "x".
    QString text = shown.trimmed();
    while (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text.trimmed();
}

namespace {

using R = Result<RecordValues>;

QString joined(const QStringList &parts)
{
    // Blank parts are dropped and the others trimmed, so no double spaces appear: {"Ann", "", "
    // Lee "} gives "Ann Lee".
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// One row of `sql` with the record's key; a missing record is named.
Result<Recordset> readOne(const QString &sql, const QString &kind, long key)
{
    Recordset rs;
    // The query text must end with the comparison, because the key is appended in decimal: key 42
    // turns "... where t.PKey = " into "... where t.PKey = 42". A failure to open passes its error
    // on unchanged.
    if (Status st = OpenRecordset(rs, sql + QString::number(key)); !st)
        return Result<Recordset>::failure(st.error());
    // No row means no record. The message uses the kind in lower case, for example "There is no
    // task with the key 42." The readers read only the row the recordset stands on.
    if (rs.eof())
        return Result<Recordset>::failure(
            QObject::tr("There is no %1 with the key %2.").arg(kind.toLower()).arg(key));
    return rs;
}

QString text(const Recordset &rs, const char *field)
{
    // A null column becomes "", and surrounding blanks are trimmed, so every value read through
    // this helper is trimmed.
    return NullToEmpty(rs.value(QLatin1String(field))).trimmed();
}

QString date(const Recordset &rs, const char *field)
{
    const QVariant v = rs.value(QLatin1String(field));
    // A null date prints as nothing; otherwise only the date part is kept and any time is dropped.
    return isNull(v) ? QString() : reportDate(v.toDateTime().date());
}

QString address(const Recordset &rs, const QStringList &fields)
{
    QStringList v;
    // Nulls become "" so each of the eight slots is filled. addressBlock reads the slots by
    // position, so every reader lists its columns in the same order of street, street 2, street 3,
    // phone 2, city, state, postal code, country.
    for (const QString &f : fields)
        v << NullToEmpty(rs.value(f));
    return addressBlock(v);
}

R readTask(long key)
{
    // Left joins keep the task when its status, group or project is missing; the looked-up names
    // then read as "".
    auto rs =
        readOne(QStringLiteral("select t.*, s.StatusDesc, g.GroupName as CategoryName, "
                               "p.PrFullname from Task t left join Statusn s on s.pKey = t.Status "
                               "left join TaskGroup g on g.GroupID = t.Categories "
                               "left join Project p on p.PKey = t.Project where t.PKey = "),
                QStringLiteral("Task"), key);
    if (!rs) return R::failure(rs.error());
    const Recordset &r = *rs;
    RecordValues v;
    // With project "Build" and task "Roof" the title is "Build:   Roof"; without a project it is
    // ":   Roof".
    v.title = text(r, "PrFullname") + QStringLiteral(":   ") + text(r, "TskName");
    // Start and finish are printed with their time, after ToDateOrToday converts the stored
    // values.
    v.values[QStringLiteral("StartDate")] =
        reportDateTime(ToDateOrToday(r.value(QStringLiteral("StartDate"))));
    v.values[QStringLiteral("Finish")] =
        reportDateTime(ToDateOrToday(r.value(QStringLiteral("DeliveryDate"))));
    // As the editor shows it: whole days between start and finish.
    v.values[QStringLiteral("Duration")] = QString::number(
        wholeDays(serialFromDateTime(ToDateOrToday(r.value(QStringLiteral("StartDate")))),
                  serialFromDateTime(ToDateOrToday(r.value(QStringLiteral("DeliveryDate"))))));
    v.values[QStringLiteral("Status")] = text(r, "StatusDesc");
    // The percent is printed as a whole number through ToLong.
    v.values[QStringLiteral("Percent")] =
        QString::number(ToLong(r.value(QStringLiteral("PercentComplete"))));
    v.values[QStringLiteral("Category")] = text(r, "CategoryName");
    // The stored manager is a person key, turned into a name by GetPersonName.
    v.values[QStringLiteral("Manager")] = GetPersonName(ToLong(r.value(QStringLiteral("Manager"))));
    v.values[QStringLiteral("Department")] = text(r, "Department");
    v.values[QStringLiteral("EstimateCost")] =
        reportMoney(ToDouble(r.value(QStringLiteral("EstimateCost"))));
    v.values[QStringLiteral("ActualCost")] =
        reportMoney(ToDouble(r.value(QStringLiteral("ActualCost"))));
    // The notes are printed untrimmed, unlike the values read through text.
    v.closingText = NullToEmpty(r.value(QStringLiteral("Notes")));
    return v;
}

R readProject(long key)
{
    // The parent join skips a project whose parent is itself, so such a project gets an empty
    // ParentName, as does one without a parent.
    auto rs = readOne(
        QStringLiteral(
            "select p.*, pp.PrFullname as ParentName, c.Fullname as ClientName, c.CompanyName "
            "from Project p left join Project pp on pp.PKey = p.Parent "
            "and p.Parent <> p.PKey left join Company c on c.PKey = "
            "p.Client where p.PKey = "),
        QStringLiteral("Project"), key);
    if (!rs) return R::failure(rs.error());
    const Recordset &r = *rs;
    RecordValues v;
    // For parent "Site" and project "Hall" the title is "Site:   Hall".
    v.title = text(r, "ParentName") + QStringLiteral(":   ") + text(r, "ProjectName");
    const QVariant start = r.value(QStringLiteral("StartDate"));
    const QVariant end = r.value(QStringLiteral("DeliveryDate"));
    v.values[QStringLiteral("StartDate")] = date(r, "StartDate");
    v.values[QStringLiteral("EndDate")] = date(r, "DeliveryDate");
    // Duration is set only when both dates are stored; otherwise the key is absent from values.
    // From 1 March to 15 March gives "14", and an end before the start gives a negative count.
    if (!isNull(start) && !isNull(end)) {
        v.values[QStringLiteral("Duration")] =
            QString::number(start.toDateTime().date().daysTo(end.toDateTime().date()));
    }
    // Unlike reportMoney, the budget uses the current locale, so it may carry group separators and
    // the locale's decimal mark.
    v.values[QStringLiteral("Budget")] =
        QLocale().toString(ToDouble(r.value(QStringLiteral("EstimateCost"))), 'f', 2);
    v.values[QStringLiteral("Percent")] =
        QString::number(ToLong(r.value(QStringLiteral("Percent"))));
    // The client's full name is preferred; the company name is used when it is empty.
    v.values[QStringLiteral("Client")] =
        text(r, "ClientName").isEmpty() ? text(r, "CompanyName") : text(r, "ClientName");
    v.values[QStringLiteral("Manager")] = GetPersonName(ToLong(r.value(QStringLiteral("Manager"))));
    v.values[QStringLiteral("Department")] = text(r, "Department");
    // The expense totals cover the project's subtree. If they cannot be read, the whole read fails
    // and no partial values are returned.
    auto sums = ProjectRollup::subtreeSums(key);
    if (!sums) return R::failure(sums.error());
    v.values[QStringLiteral("EstimateExpenses")] = reportMoney(sums->estimateTotal);
    v.values[QStringLiteral("ActualExpenses")] = reportMoney(sums->actualTotal);
    v.closingText = NullToEmpty(r.value(QStringLiteral("Comments")));
    return v;
}

R readPerson(long key)
{
    auto rs = readOne(QStringLiteral("select p.*, c.CompanyName from Person p left join Company c "
                                     "on c.PKey = p.CompanyKey where p.PKey = "),
                      QStringLiteral("Person"), key);
    if (!rs) return R::failure(rs.error());
    const Recordset &r = *rs;
    RecordValues v;
    v.title = joined({text(r, "FirstName"), text(r, "MiddleName"), text(r, "LastName")});
    v.values[QStringLiteral("Birthday")] = date(r, "Birthday");
    v.values[QStringLiteral("JobTitle")] = text(r, "JobTitle");
    const QString company = text(r, "CompanyName");
    // The joined company's name is preferred; the person's own Company text is the fallback when
    // no company is linked.
    v.values[QStringLiteral("Company")] = company.isEmpty() ? text(r, "Company") : company;
    v.values[QStringLiteral("Department")] = text(r, "Department");
    v.values[QStringLiteral("HourlyRate")] =
        reportMoney(ToDouble(r.value(QStringLiteral("HourlyRate"))));
    v.values[QStringLiteral("Fax")] = text(r, "Fax");
    v.values[QStringLiteral("Phone")] = text(r, "Phone");
    v.values[QStringLiteral("MobilePhone")] = text(r, "MobilePhone");
    v.values[QStringLiteral("Webpage")] = text(r, "Webpage");
    v.values[QStringLiteral("Email")] = text(r, "EmailAddress");
    // Phone2 fills the fourth slot of the address block, between the streets and the city.
    v.closingText =
        address(r, {QStringLiteral("Street"), QStringLiteral("Street2"), QStringLiteral("Street3"),
                    QStringLiteral("Phone2"), QStringLiteral("City"), QStringLiteral("State"),
                    QStringLiteral("PostalCode"), QStringLiteral("Country")});
    return v;
}

R readCompany(long key)
{
    auto rs = readOne(QStringLiteral("select c.*, p.CompanyName as ParentName from Company c "
                                     "left join Company p on p.PKey = c.Parent and c.Parent <> "
                                     "c.PKey where c.PKey = "),
                      QStringLiteral("Company"), key);
    if (!rs) return R::failure(rs.error());
    const Recordset &r = *rs;
    RecordValues v;
    v.title = text(r, "CompanyName");
    // Each pair is a report field name and then a column name. ParentCompany reads the ParentName
    // alias of the self join, which is empty for a company without a parent or whose parent is
    // itself.
    for (const auto &[field, column] : {std::pair{"Contact", "Contact"},
                                        {"Phone", "Phone1"},
                                        {"Bank", "Bank"},
                                        {"AccountNumber", "AccountNumber"},
                                        {"AltContact", "AltContact"},
                                        {"Fax", "Fax"},
                                        {"Email", "Email"},
                                        {"Webpage", "Webpage"},
                                        {"PaymentTerm", "PaymentTerm"},
                                        {"ParentCompany", "ParentName"}})
        v.values[QLatin1String(field)] = text(r, column);
    // The credit limit is numeric, so it goes through reportMoney rather than text.
    v.values[QStringLiteral("CreditLimit")] =
        reportMoney(ToDouble(r.value(QStringLiteral("CreditLimit"))));
    v.closingText =
        address(r, {QStringLiteral("BillingAddress1"), QStringLiteral("BillingAddress2"),
                    QStringLiteral("BillingAddress3"), QStringLiteral("BillingAddress4"),
                    QStringLiteral("BillingCity"), QStringLiteral("BillingState"),
                    QStringLiteral("BillingPostalCode"), QStringLiteral("BillingCountry")});
    return v;
}

R readMaterial(long key)
{
    auto rs = readOne(QStringLiteral("select m.*, g.GroupName as CategoryName, t.GroupName as "
                                     "TypeName, c.CompanyName as VendorName from Material m "
                                     "left join MaterialGroup g on g.GroupID = m.Categories "
                                     "left join MaterialType t on t.GroupID = m.cType left join "
                                     "Company c on c.PKey = m.Vendor where m.PKey = "),
                      QStringLiteral("Material"), key);
    if (!rs) return R::failure(rs.error());
    const Recordset &r = *rs;
    RecordValues v;
    v.title = text(r, "MaterialName");
    // On-hand stock is a quantity, so it is formatted by formatNumber rather than as money.
    v.values[QStringLiteral("OnHand")] = formatNumber(ToDouble(r.value(QStringLiteral("OnHand"))));
    v.values[QStringLiteral("Unit")] = text(r, "MUnit");
    v.values[QStringLiteral("Cost")] = reportMoney(ToDouble(r.value(QStringLiteral("Cost"))));
    v.values[QStringLiteral("SalesPrice")] =
        reportMoney(ToDouble(r.value(QStringLiteral("SalesPrice"))));
    v.values[QStringLiteral("Category")] = text(r, "CategoryName");
    v.values[QStringLiteral("Type")] = text(r, "TypeName");
    v.values[QStringLiteral("Vendor")] = text(r, "VendorName");
    v.values[QStringLiteral("MaterialLabel")] = text(r, "MaterialLabel");
    v.values[QStringLiteral("BarCode")] = text(r, "BarCode");
    v.closingText = NullToEmpty(r.value(QStringLiteral("Notes")));
    return v;
}

R readDocument(long key)
{
    // Company is joined twice under two aliases, so the sender's and the receiver's company names
    // stay apart.
    auto rs = readOne(QStringLiteral("select d.*, s.StatusDesc, g.GroupName as CategoryName, "
                                     "t.GroupName as TypeName, pr.PriorityDesc, cf.CompanyName as "
                                     "FromCompanyName, ct.CompanyName as ToCompanyName from "
                                     "Document d left join Statusn s on s.pKey = d.Status left "
                                     "join DocumentGroup g on g.GroupID = d.Categories left join "
                                     "DocumentType t on t.GroupID = d.cType left join Priority pr "
                                     "on pr.pKey = d.Priority left join Company cf on cf.PKey = "
                                     "d.CompanyFrom left join Company ct on ct.PKey = d.CompanyTo "
                                     "where d.PKey = "),
                      QStringLiteral("Document"), key);
    if (!rs) return R::failure(rs.error());
    const Recordset &r = *rs;
    RecordValues v;
    v.title = text(r, "DocumentName");
    // The subject comes from the lower-case column "subject".
    v.subtitle = text(r, "subject");
    v.values[QStringLiteral("DateCreate")] = date(r, "DateCreate");
    // The columns DateRec and DateRepl are stored under the keys DateRecord and DateReply.
    v.values[QStringLiteral("DateRecord")] = date(r, "DateRec");
    v.values[QStringLiteral("DateReply")] = date(r, "DateRepl");
    v.values[QStringLiteral("Status")] = text(r, "StatusDesc");
    v.values[QStringLiteral("Type")] = text(r, "TypeName");
    v.values[QStringLiteral("Category")] = text(r, "CategoryName");
    v.values[QStringLiteral("Priority")] = text(r, "PriorityDesc");
    v.values[QStringLiteral("FromPerson")] =
        GetPersonName(ToLong(r.value(QStringLiteral("PersonFrom"))));
    v.values[QStringLiteral("FromCompany")] = text(r, "FromCompanyName");
    v.values[QStringLiteral("ToPerson")] =
        GetPersonName(ToLong(r.value(QStringLiteral("PersonTo"))));
    v.values[QStringLiteral("ToCompany")] = text(r, "ToCompanyName");
    v.closingText = NullToEmpty(r.value(QStringLiteral("Notes")));
    return v;
}

R readAccount(long key)
{
    // OnHand is computed in the query as the sum of all the account's action amounts.
    auto rs = readOne(QStringLiteral("select a.*, g.GroupName as CategoryName, c.CompanyName, "
                                     "(select sum(Amount) from MonAccountAction x where "
                                     "x.AccountKey = a.PKey) as OnHand from MonAccount a left "
                                     "join MonAccountGroup g on g.GroupID = a.Categories left "
                                     "join Company c on c.PKey = a.CompanyKey where a.PKey = "),
                      QStringLiteral("Account"), key);
    if (!rs) return R::failure(rs.error());
    const Recordset &r = *rs;
    RecordValues v;
    v.title = text(r, "AccountName");
    v.values[QStringLiteral("Currency")] = text(r, "CurrencyName");
    // The balance summed in the query is printed as the Amount value.
    v.values[QStringLiteral("Amount")] = reportMoney(ToDouble(r.value(QStringLiteral("OnHand"))));
    v.values[QStringLiteral("Company")] = text(r, "CompanyName");
    v.values[QStringLiteral("Person")] =
        GetPersonName(ToLong(r.value(QStringLiteral("PersonKey"))));
    v.values[QStringLiteral("Category")] = text(r, "CategoryName");
    v.values[QStringLiteral("AccountNumber")] = text(r, "AccountNumber");
    v.values[QStringLiteral("Swift")] = text(r, "Swift");
    v.values[QStringLiteral("BankName")] = text(r, "BankName");
    v.values[QStringLiteral("Webpage")] = text(r, "BankWeb");
    v.values[QStringLiteral("Email")] = text(r, "BankEmail");
    // The bank's address fills the closing block; the fourth street line takes the phone-2 slot of
    // addressBlock.
    v.closingText = address(r, {QStringLiteral("BankAddress"), QStringLiteral("BankAddress2"),
                                QStringLiteral("BankAddress3"), QStringLiteral("BankAddress4"),
                                QStringLiteral("BankCity"), QStringLiteral("BankState"),
                                QStringLiteral("BankPostalCode"), QStringLiteral("BankCountry")});
    return v;
}

} // namespace

Result<RecordValues> readRecordValues(const QString &kind, long key)
{
    // The kind is matched without regard to case, so "TASK" and "Task" both read a task. The error
    // for an unknown kind quotes the kind as it was given.
    const QString k = kind.toLower();
    if (k == QLatin1String("task")) return readTask(key);
    if (k == QLatin1String("project")) return readProject(key);
    if (k == QLatin1String("person")) return readPerson(key);
    if (k == QLatin1String("company")) return readCompany(key);
    if (k == QLatin1String("material")) return readMaterial(key);
    if (k == QLatin1String("document")) return readDocument(key);
    if (k == QLatin1String("account")) return readAccount(key);
    return R::failure(QObject::tr("Unknown kind of record: %1").arg(kind));
}

} // namespace velmora
