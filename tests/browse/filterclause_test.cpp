// The condition each filter window builds from its saved state, and that state in the settings.
#include "browse/filterclause.h"
#include "browse/filterstate.h"
#include "core/inifile.h"
#include "tests/support/testsupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace velmora;

namespace {

// A fixed date is passed as today, so date clauses and the fallback for unreadable dates do not
// depend on the clock.
const QDate kToday(2023, 3, 15); // serial day 45000

using Keys = std::vector<std::pair<const char *, const char *>>;

// Starts from the definition's defaults and overlays the given pairs. Each key is checked against
// the definition, so a misspelt key in a table is reported.
FilterState stateOf(const char *regim, const Keys &keys)
{
    const FilterDefinition *definition = filterDefinition(QString::fromLatin1(regim));
    EXPECT_NE(definition, nullptr) << regim;
    FilterState state(*definition);
    for (const auto &[key, value] : keys) {
        EXPECT_TRUE(definition->keys.contains(QString::fromLatin1(key))) << regim << " " << key;
        state.setValue(QString::fromLatin1(key), QString::fromUtf8(value));
    }
    return state;
}

// what labels a failing row, regim picks the filter definition, and condition is the exact
// expected text with its leading blank.
struct Case
{
    const char *what;
    const char *regim;
    Keys keys;
    const char *condition;
};

} // namespace

TEST(FilterCondition, EachWindowBuildsItsClausesFromItsSavedState)
{
    // An unticked condition contributes nothing. A ticked one also contributes nothing when its
    // value is not a usable number, key or text: status 0, "fifty", "5,5" in the C locale, "1 OR
    // 1=1", key 0 or "x", or an empty start of a name range. Numbers are rewritten plainly ("
    // 12.50 " gives 12.5) and operators are trimmed. Texts and names double their apostrophes,
    // name ranges are upper-cased with an empty end read as 'ZZZZZZZZZZZZZZ', and Like wraps the
    // text in % signs.
    const std::vector<Case> cases = {
        {"nothing ticked", "Project", {{"txtPercent", "50"}, {"cmbPercent", ">"}}, ""},
        {"keys and numbers follow the operators without a blank",
         "Project",
         {{"chkStatus", "1"},
          {"cmbStatus", "3"},
          {"chkPercent", "1"},
          {"cmbPercent", ">"},
          {"txtPercent", "50"}},
         " Status =3 AND Percent >50"},
        {"a status ticked with nothing chosen",
         "Project",
         {{"chkStatus", "1"}, {"cmbStatus", "0"}},
         ""},
        {"a percent that is no number",
         "Project",
         {{"chkPercent", "1"}, {"cmbPercent", ">"}, {"txtPercent", "fifty"}},
         ""},
        {"a percent with a decimal comma is no number in the C locale",
         "Task",
         {{"chkPercent", "1"}, {"cmbPercent", "<"}, {"txtPercent", "5,5"}},
         ""},
        {"a typed number is written back plainly",
         "Task",
         {{"chkPercent", "1"}, {"cmbPercent", " < "}, {"txtPercent", " 12.50 "}},
         " PercentComplete <12.5"},
        {"a number after text that would change the query",
         "Task",
         {{"chkPercent", "1"}, {"cmbPercent", "="}, {"txtPercent", "1 OR 1=1"}},
         ""},
        {"an operator that is none of the four",
         "Material",
         {{"chkCost", "1"}, {"cmbCost", "Like"}, {"txtCost", "5"}},
         ""},
        {"on hand applies only when its own text is a number",
         "Material",
         {{"chkCost", "1"},
          {"cmbCost", ">"},
          {"txtCost", "10"},
          {"chkOnhand", "1"},
          {"cmbOnhand", "<"},
          {"txtOnhand", "some"}},
         " Cost >10"},
        {"on hand below a negative number",
         "Account",
         {{"chkOnhand", "1"}, {"cmbOnhand", "<"}, {"txtOnhand", "-5"}},
         " Onhand <-5"},
        {"person of a document, from or to",
         "Document",
         {{"chkManager", "1"}, {"txtManager", "7"}},
         " (PersonFrom =7 OR PersonTo =7)"},
        {"a picked key of 0 is no condition",
         "Document",
         {{"chkManager", "1"}, {"txtManager", "0"}, {"chkClient", "1"}, {"txtClient", "x"}},
         ""},
        {"every document clause in order",
         "Document",
         {{"chkPriority", "1"},
          {"cmbPriority", "2"},
          {"chkStatus", "1"},
          {"cmbStatus", "4"},
          {"chkClient", "1"},
          {"txtClient", "9"},
          {"chkManager", "1"},
          {"txtManager", "7"},
          {"chkProject", "1"},
          {"txtProject", "5"},
          {"chkDateReply", "1"},
          {"DateReply1", "2023-03-01"},
          {"DateReply2", "2023-03-15"},
          {"chkDatecreate", "1"},
          {"Datecreate1", "2023-03-15"},
          {"Datecreate2", "2023-03-15"},
          {"chkTask", "1"},
          {"cmbTask", "Like"},
          {"txtTask", "roof"}},
         " TskName LIKE '%roof%' AND Datecreate >=45000 AND Datecreate <45001 AND DateRepl >= "
         "44986 AND DateRepl < 45001 AND ProjectKey =5 AND (PersonFrom =7 OR PersonTo =7) AND "
         "(CompanyFrom =9 OR CompanyTo =9) AND Status =4 AND Priority =2"},
        {"every project clause in order",
         "Project",
         {{"chkPercent", "1"},
          {"cmbPercent", "<>"},
          {"txtPercent", "100"},
          {"chkManager", "1"},
          {"txtManager", "3"},
          {"chkClient", "1"},
          {"txtClient", "8"},
          {"chkEndDate", "1"},
          {"EndDate1", "2023-03-15"},
          {"EndDate2", "2023-03-16"},
          {"chkStartDate", "1"},
          {"StartDate1", "2023-03-14"},
          {"StartDate2", "2023-03-15"},
          {"chkDepartment", "1"},
          {"cmbDepartment", "="},
          {"txtDepartment", "Sales"}},
         " Department = 'Sales' AND StartDate >=44999 AND StartDate <45001 AND DeliveryDate >= "
         "45000 AND DeliveryDate < 45002 AND Client =8 AND Manager =3 AND Percent <>100"},
        {"a task's project", "Task", {{"chkProject", "1"}, {"txtProject", "12"}}, " Project =12"},
        {"a date that does not read is today",
         "Task",
         {{"chkStartDate", "1"}, {"StartDate1", "soon"}, {"StartDate2", ""}},
         " StartDate >=45000 AND StartDate <45001"},
        {"dates kept in the short local form by older files",
         "Task",
         {{"chkStartDate", "1"}, {"StartDate1", "15 Mar 2023"}, {"StartDate2", "2023-03-15"}},
         " StartDate >=45000 AND StartDate <45001"},
        {"a name range from B with an empty to",
         "Person",
         {{"chkLastName", "1"}, {"txtLastNameFrom", "B"}, {"txtLastName", ""}},
         " UCASE(LastName) Between 'B' AND 'ZZZZZZZZZZZZZZ'"},
        {"an apostrophe in a name range",
         "Person",
         {{"chkLastName", "1"}, {"txtLastNameFrom", "O'Brien"}, {"txtLastName", "o'neil"}},
         " UCASE(LastName) Between 'O''BRIEN' AND 'O''NEIL'"},
        {"a range needs its from",
         "Company",
         {{"chkName", "1"}, {"txtNameFrom", ""}, {"txtName", "K"}},
         ""},
        {"text conditions of the person window in order",
         "Person",
         {{"chkCity", "1"},
          {"cmbCity", "Like"},
          {"txtCity", "Port"},
          {"chkState", "1"},
          {"cmbState", "<>"},
          {"txtState", "NY"},
          {"chkCompany", "1"},
          {"cmbCompany", "="},
          {"txtCompany", "Smith's"},
          {"chkDepartment", "1"},
          {"cmbDepartment", "<>"},
          {"txtDepartment", "IT"}},
         " Department <> 'IT' AND Company ='Smith''s' AND State <>'NY' AND City LIKE '%Port%'"},
        {"a text needs an operator and a text",
         "Company",
         {{"chkCountry", "1"},
          {"cmbCountry", ""},
          {"txtCountry", "France"},
          {"chkCity", "1"},
          {"cmbCity", "="},
          {"txtCity", ""},
          {"chkState", "1"},
          {"cmbState", "about"},
          {"txtState", "x"}},
         ""},
        {"company window in order",
         "Company",
         {{"chkCity", "1"},
          {"cmbCity", "like"},
          {"txtCity", "100%"},
          {"chkCountry", "1"},
          {"cmbCountry", "="},
          {"txtCountry", "France"},
          {"chkName", "1"},
          {"txtNameFrom", "a"},
          {"txtName", "m"}},
         " UCASE(FullName) Between 'A' AND 'M' AND BillingCountry ='France' AND BillingCity LIKE "
         "'%100%%'"},
        {"material window in order",
         "Material",
         {{"chkOnhand", "1"},
          {"cmbOnhand", ">"},
          {"txtOnhand", "0"},
          {"chkVendor", "1"},
          {"cmbVendor", "="},
          {"txtVendor", "Acme"},
          {"chkName", "1"},
          {"txtNameFrom", "Bolt"}},
         " UCASE(MaterialName) Between 'BOLT' AND 'ZZZZZZZZZZZZZZ' AND CompanyName ='Acme' AND "
         "Onhand >0"},
        {"account window in order",
         "Account",
         {{"chkCurrency", "1"},
          {"cmbCurrency", "="},
          {"txtCurrency", "EUR"},
          {"chkPerson", "1"},
          {"cmbPerson", "Like"},
          {"txtPerson", "Ann"},
          {"chkCompany", "1"},
          {"cmbCompany", "<>"},
          {"txtCompany", "Bank"}},
         " CompanyName <>'Bank' AND PersonName LIKE '%Ann%' AND CurrencyName ='EUR'"},
    };
    // Dates become half-open day ranges: a range from 2023-03-01 (44986, fourteen days before
    // kToday) to 2023-03-15 ends before 45001. Each window joins its clauses with AND in a fixed
    // order of its own, which the "in order" rows pin down whatever order the keys are set in.
    for (const Case &c : cases)
        EXPECT_EQ(filterCondition(stateOf(c.regim, c.keys), kToday), QString::fromUtf8(c.condition))
            << c.what;
}

TEST(FilterCondition, OnlyTheUserListHasNoFilter)
{
    // Seven kinds have a filter, and each one's form is named Filter plus the kind.
    for (const char *regim :
         {"Project", "Task", "Person", "Company", "Material", "Account", "Document"}) {
        const FilterDefinition *d = filterDefinition(QString::fromLatin1(regim));
        ASSERT_NE(d, nullptr) << regim;
        EXPECT_EQ(d->form, QStringLiteral("Filter") + QString::fromLatin1(regim));
        // Every condition's controls are saved keys, and the window shows each condition once.
        EXPECT_EQ(d->shown().size(), d->conditions.size());
        for (const FilterCondition &c : d->conditions)
            for (const QString &key : {c.check, c.first, c.second})
                EXPECT_TRUE(key.isEmpty() || d->keys.contains(key))
                    << regim << " " << key.toStdString();
    }
    // User has no filter definition, so its lookup returns null.
    EXPECT_EQ(filterDefinition(QStringLiteral("User")), nullptr);
}

// OK saves every control and switches the filter on; Cancel switches it off and keeps them.
TEST(FilterState, SavedStateIsReadBackAndReappliedWhileOn)
{
    // The settings file lives in the temporary home; before anything is written, the Person filter
    // reads as off.
    test::TempHome home;
    const QString ini = home.file(QStringLiteral("Planora.ini"));
    const FilterDefinition &d = *filterDefinition(QStringLiteral("Person"));

    EXPECT_FALSE(appliedFilter(QStringLiteral("Person"), ini).on);
    const FilterState empty = FilterState::read(d, ini);
    // A never-saved checkbox reads as "0" and a never-saved text as empty.
    EXPECT_EQ(empty.value(QStringLiteral("chkLastName")), QStringLiteral("0"));
    EXPECT_EQ(empty.value(QStringLiteral("txtLastName")), QString());

    FilterState state(d);
    state.setChecked(QStringLiteral("chkLastName"), true);
    state.setValue(QStringLiteral("txtLastNameFrom"), QStringLiteral("O'Brien"));
    // fillRangeEnds writes the end of the alphabet into the empty end of the ticked range, the
    // same value a condition would assume.
    state.fillRangeEnds();
    EXPECT_EQ(state.value(QStringLiteral("txtLastName")), QStringLiteral("ZZZZZZZZZZZZZZ"));
    // write saves every key and, given true, sets FilterStatus to On; reading back must reproduce
    // each key.
    ASSERT_TRUE(state.write(ini, true).ok());

    const FilterState read = FilterState::read(d, ini);
    for (const QString &key : d.keys)
        EXPECT_EQ(read.value(key), state.value(key)) << key.toStdString();
    EXPECT_EQ(ReadIni(ini, QStringLiteral("FilterPerson"), QStringLiteral("FilterStatus")),
              QStringLiteral("On"));
    // appliedFilter rebuilds the condition from the saved values, upper-casing the name and
    // doubling its apostrophe.
    AppliedFilter applied = appliedFilter(QStringLiteral("Person"), ini);
    EXPECT_TRUE(applied.narrows());
    EXPECT_EQ(applied.condition,
              QStringLiteral(" UCASE(LastName) Between 'O''BRIEN' AND 'ZZZZZZZZZZZZZZ'"));

    // setOn(false) switches the filter off while the saved values stay.
    ASSERT_TRUE(FilterState::setOn(ini, d, false).ok());
    EXPECT_FALSE(appliedFilter(QStringLiteral("Person"), ini).on);
    EXPECT_EQ(FilterState::read(d, ini).value(QStringLiteral("txtLastNameFrom")),
              QStringLiteral("O'Brien"));

    // On with nothing ticked: the filter is on, narrows nothing, and the button stays grey.
    FilterState none(d);
    // narrows() is false while the filter is on with an empty condition, and true once a condition
    // exists.
    ASSERT_TRUE(none.write(ini, true).ok());
    applied = appliedFilter(QStringLiteral("Person"), ini);
    EXPECT_TRUE(applied.on);
    EXPECT_TRUE(applied.condition.isEmpty());
    EXPECT_FALSE(applied.narrows());

    // setDate stores the date, here a leap day, in ISO form, and date() reads it back.
    FilterState dated(*filterDefinition(QStringLiteral("Task")));
    dated.setDate(QStringLiteral("StartDate2"), QDate(2024, 2, 29));
    EXPECT_EQ(dated.value(QStringLiteral("StartDate2")), QStringLiteral("2024-02-29"));
    EXPECT_EQ(dated.date(QStringLiteral("StartDate2")), QDate(2024, 2, 29));
}

// Under a locale with a decimal comma the comma is read as such, and a plain point still is; the
// condition that reaches SQL writes the number with a point whatever the locale.
TEST(FilterCondition, ANumberTypedWithTheLocalesDecimalComma)
{
    // The default locale is swapped for one with a decimal comma and restored before any check, so
    // the rest of the suite runs under the locale it started with.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Germany));
    const QString comma = filterCondition(
        stateOf("Task", {{"chkPercent", "1"}, {"cmbPercent", "<"}, {"txtPercent", "1,5"}}), kToday);
    const QString point = filterCondition(
        stateOf("Material", {{"chkCost", "1"}, {"cmbCost", ">"}, {"txtCost", "12.25"}}), kToday);
    QLocale::setDefault(before);
    EXPECT_EQ(comma, QStringLiteral(" PercentComplete <1.5"));
    EXPECT_EQ(point, QStringLiteral(" Cost >12.25"));
}
