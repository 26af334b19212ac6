// The rows a filter lets through, on small databases: through the list query, through the list
// window with its Filter button, and the filter windows themselves.
#include "browse/categorytree.h"
#include "browse/columncatalog.h"
#include "browse/filterclause.h"
#include "browse/filterdialog.h"
#include "browse/listmodel.h"
#include "browse/listwindow.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "shell/combos.h"
#include "shell/navigator.h"
#include "tests/browse/browsefixture.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

using Keys = std::vector<std::pair<const char *, const char *>>;

// Builds a state from the definition's defaults plus the given pairs, in table order.
FilterState stateOf(const char *regim, const Keys &keys)
{
    FilterState state(*filterDefinition(QString::fromLatin1(regim)));
    for (const auto &[key, value] : keys)
        state.setValue(QString::fromLatin1(key), QString::fromUtf8(value));
    return state;
}

// The values of `field` in the rows a query returns, sorted.
QStringList valuesOf(const QString &sql, const char *field)
{
    // A negative field index skips the loop and yields an empty list.
    Recordset rs;
    const Status opened = OpenRecordset(rs, sql);
    EXPECT_TRUE(opened.ok()) << sql.toStdString() << ": " << opened.error().toStdString();
    QStringList out;
    const int f = rs.fieldIndex(QString::fromLatin1(field));
    for (rs.moveFirst(); f >= 0 && !rs.eof(); rs.moveNext())
        out << rs.value(f).toString();
    // QString sorts by code unit, so capitals precede lower case and lower-case names end up last
    // in these lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Builds the query as the list does: the kind's base select from its column file, the optional
// node clause, and the filter condition for 15 March 2023, day 45000.
QStringList listed(const char *regim, const FilterState &state, const char *field,
                   const QString &node = QString())
{
    const QString sql = composeListQuery(QueryString(QString::fromLatin1(regim)).sql, node,
                                         filterCondition(state, QDate(2023, 3, 15)));
    return valuesOf(sql, field);
}

// A modal dialog holds control until it closes, so the handler must be armed before the click that
// opens it. A parentless timer polls every 10 ms for the active modal widget. On the first hit it
// stops, schedules its own deletion and hands the dialog to handle.
void onNextDialog(std::function<void(QWidget *)> handle)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            handle(w);
        }
    });
    timer->start();
}

// Answers record pickers with a preset key and remembers the kind asked for; these tests use 0 as
// a cancelled pick. Opening an editor or a list does nothing.
struct PickingNavigator : Navigator
{
    long answer = 0;
    QString asked;
    long pickRecord(const QString &regim, long, QWidget *) override
    {
        asked = regim;
        return answer;
    }
    long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
    void openList(const QString &) override {}
};

// Looks a control up by its saved key and casts it; a missing control, or one of another type,
// gives null and a reported failure.
template <typename T> T *child(const FilterDialog &d, const char *name)
{
    auto *w = qobject_cast<T *>(d.control(QString::fromLatin1(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST(FilterRows, EachConditionSelectsItsRows)
{
    test::BrowseDb fx;
    // The names mix case, apostrophes and a third category, and the NULL name falls in none of the
    // ranges below.
    fx.run("insert into Person (LastName, Categories) values ('Adams', 1), ('brown', 1), "
           "('Brown', 2), ('O''Brien', 1), ('o''neil', 2), ('Obst', 3), ('Smith', 1), "
           "('Zed', 2), (NULL, 1)");

    // An apostrophe in either end of the range, and names compared without case.
    EXPECT_EQ(listed("Person",
                     stateOf("Person", {{"chkLastName", "1"}, {"txtLastNameFrom", "O'Brien"}}),
                     "LastName"),
              QStringList({"O'Brien", "Obst", "Smith", "Zed", "o'neil"}));
    // The range from b to o'brien upper-cases both ends, so both spellings of brown and the
    // upper-case apostrophe name fall inside. The lower-case name, whose upper form has N after
    // the apostrophe, falls outside. In the next call the node clause for categories 1 or 2 is
    // parenthesised apart from the range B to P, so Obst in category 3 drops out although its name
    // is in range.
    EXPECT_EQ(listed("Person",
                     stateOf("Person", {{"chkLastName", "1"},
                                        {"txtLastNameFrom", "b"},
                                        {"txtLastName", "o'brien"}}),
                     "LastName"),
              QStringList({"Brown", "O'Brien", "brown"}));
    // Each in its own parentheses beside a node's OR clause.
    EXPECT_EQ(
        listed("Person",
               stateOf("Person",
                       {{"chkLastName", "1"}, {"txtLastNameFrom", "B"}, {"txtLastName", "P"}}),
               "LastName", QStringLiteral("Categories = 1 OR Categories = 2")),
        QStringList({"Brown", "O'Brien", "brown", "o'neil"}));

    // A typed text with an apostrophe is one value: Like finds the names that hold it.
    fx.run("insert into Person (LastName, City) values ('Hara1', 'O''Hara Falls'), "
           "('Hara2', 'Port O''Hara'), ('Hara3', 'Ohara'), ('Hara4', 'O Hara')");
    // Like with O'Hara matches only the two cities holding that exact text, not Ohara or O Hara. A
    // lone apostrophe then matches the same two, because the earlier Person rows have no city.
    EXPECT_EQ(listed("Person",
                     stateOf("Person",
                             {{"chkCity", "1"}, {"cmbCity", "Like"}, {"txtCity", "O'Hara"}}),
                     "LastName"),
              QStringList({"Hara1", "Hara2"}));
    EXPECT_EQ(listed("Person",
                     stateOf("Person", {{"chkCity", "1"}, {"cmbCity", "Like"}, {"txtCity", "'"}}),
                     "LastName"),
              QStringList({"Hara1", "Hara2"}));

    // The last day of a range counts whole, whatever the hour.
    fx.run("insert into Task (TskName, StartDate) values ('before', 44998.99), ('first', 44999), "
           "('evening', 45000.75), ('next', 45001)");
    // The range 14 to 15 March becomes StartDate >= 44999 and < 45001. So 45000.75, the evening of
    // the 15th, is in, while 44998.99 and 45001 are out.
    EXPECT_EQ(listed("Task",
                     stateOf("Task", {{"chkStartDate", "1"},
                                      {"StartDate1", "2023-03-14"},
                                      {"StartDate2", "2023-03-15"}}),
                     "TskName"),
              QStringList({"evening", "first"}));

    fx.run("insert into Project (ProjectName, Status, Percent) values ('P40', 3, 40), "
           "('P60', 3, 60), ('Q60', 2, 60)");
    // Status 3 and above 50 percent leaves P60: P40 fails the percent and Q60 fails the status.
    EXPECT_EQ(listed("Project",
                     stateOf("Project", {{"chkStatus", "1"},
                                         {"cmbStatus", "3"},
                                         {"chkPercent", "1"},
                                         {"cmbPercent", ">"},
                                         {"txtPercent", "50"}}),
                     "ProjectName"),
              QStringList({"P60"}));

    fx.run("insert into Document (DocumentName, PersonFrom, PersonTo) values ('from7', 7, 1), "
           "('to7', 2, 7), ('other', 2, 3)");
    // The person clause matches key 7 in either PersonFrom or PersonTo.
    EXPECT_EQ(listed("Document", stateOf("Document", {{"chkManager", "1"}, {"txtManager", "7"}}),
                     "DocumentName"),
              QStringList({"from7", "to7"}));
}

// The list applies the saved filter on every reload, shows its button green only while the
// filter narrows the list, and Cancel drops it at once.
TEST(FilterWindow, ListShowsWhatItsFilterLetsThrough)
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    fx.run("insert into Person (LastName) values ('Adams'), ('brown'), ('O''Brien'), "
           "('o''neil'), ('Zed')");
    // The range from brown to o'neil is saved with the filter on before the window loads, so the
    // first load already applies it.
    ASSERT_TRUE(
        stateOf("Person",
                {{"chkLastName", "1"}, {"txtLastNameFrom", "brown"}, {"txtLastName", "o'neil"}})
            .write(settingsFile(), true)
            .ok());
    WriteIni(settingsFile(), QStringLiteral("ListPerson"), QStringLiteral("PersonGroup"),
             QStringLiteral("1"));

    ListWindow w(ListWindow::Form::Mdi);
    w.pbRegim = QStringLiteral("Person");
    w.resize(900, 520);
    w.load();
    w.show();
    // Reads the LastName column of every row the window's model holds, sorted the same way as
    // valuesOf.
    auto shown = [&] {
        QStringList names;
        const int c = int(w.model()->fields().indexOf(QStringLiteral("LastName")));
        for (int r = 0; r < w.model()->recordCount(); ++r)
            names << w.model()->textAt(r, c);
        std::sort(names.begin(), names.end());
        return names;
    };
    // A separate query with upper() bounds gives the rows the filter should leave.
    const QStringList byHand =
        valuesOf(QStringLiteral("select LastName from Person where upper(LastName) >= 'BROWN' and "
                                "upper(LastName) <= 'O''NEIL'"),
                 "LastName");
    EXPECT_EQ(byHand, QStringList({"O'Brien", "brown", "o'neil"}));
    const QStringList everyone =
        valuesOf(QStringLiteral("select LastName from Person"), "LastName");
    EXPECT_EQ(shown(), byHand);
    EXPECT_TRUE(w.cmdFilter->isVisible());
    // filterOn is true while the saved filter narrows the list.
    EXPECT_TRUE(w.cmdFilter->property("filterOn").toBool());
    test::savePng(&w, "browse-filter-person-list");

    // Another node keeps the filter.
    w.ReloadNode(w.nodeKey());
    EXPECT_EQ(shown(), byHand);

    // The handler is armed before the click so it finds the dialog once it is modal. Cancel turns
    // the filter off and the list reloads with every row.
    onNextDialog([](QWidget *d) {
        auto *dialog = qobject_cast<FilterDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->cmdCancel->click();
    });
    w.cmdFilter->click();
    EXPECT_EQ(shown(), everyone);
    EXPECT_FALSE(w.cmdFilter->property("filterOn").toBool());

    // OK applies the kept conditions again.
    onNextDialog([](QWidget *d) { qobject_cast<FilterDialog *>(d)->cmdOK->click(); });
    w.cmdFilter->click();
    EXPECT_EQ(shown(), byHand);
    EXPECT_TRUE(w.cmdFilter->property("filterOn").toBool());

    // Unticked: on, narrowing nothing, grey.
    onNextDialog([](QWidget *d) {
        auto *dialog = qobject_cast<FilterDialog *>(d);
        child<QCheckBox>(*dialog, "chkLastName")->setChecked(false);
        dialog->cmdOK->click();
    });
    // Unticking the only condition and pressing OK keeps FilterStatus On while the list shows
    // every row.
    w.cmdFilter->click();
    EXPECT_EQ(
        ReadIni(settingsFile(), QStringLiteral("FilterPerson"), QStringLiteral("FilterStatus")),
        QStringLiteral("On"));
    EXPECT_EQ(shown(), everyone);
    EXPECT_FALSE(w.cmdFilter->property("filterOn").toBool());
    // No prompt may have been raised at any step.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'\n').toStdString();
}

TEST(FilterWindow, OkSavesEveryControlAndTheNextOpenShowsIt)
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    PickingNavigator navigator;
    // The picker buttons go through the installed navigator. It is removed at the end because it
    // lives on this test's stack.
    Navigator::install(&navigator);
    // run returns the new row's key, which is used as the expected client key.
    const long acme = fx.run("insert into Company (CompanyName, FullName) values ('Acme', '')");
    const FilterDefinition &project = *filterDefinition(QStringLiteral("Project"));
    {
        FilterDialog d(project);
        ASSERT_TRUE(d.Form_Load());
        d.show();
        // Conditions not ticked are shown disabled.
        EXPECT_FALSE(child<QLineEdit>(d, "txtPercent")->isEnabled());
        child<QCheckBox>(d, "chkClient")->setChecked(true);
        navigator.answer = acme;
        child<QPushButton>(d, "cmdClient")->click();
        EXPECT_EQ(navigator.asked, QStringLiteral("Company"));
        // The field shows the company name while the setting keeps the key, as the later read of
        // txtClient shows.
        EXPECT_EQ(child<QLineEdit>(d, "txtClient")->text(), QStringLiteral("Acme"));
        // A picker cancelled keeps the key picked before.
        navigator.answer = 0;
        child<QPushButton>(d, "cmdClient")->click();
        // A status ticked with nothing chosen is saved unticked, as the "0" read back for
        // chkStatus confirms.
        child<QCheckBox>(d, "chkStatus")->setChecked(true); // nothing chosen
        child<QCheckBox>(d, "chkEndDate")->setChecked(true);
        child<QDateEdit>(d, "EndDate1")->setDate(QDate(2024, 2, 1));
        child<QDateEdit>(d, "EndDate2")->setDate(QDate(2024, 2, 29));
        child<QCheckBox>(d, "chkPercent")->setChecked(true);
        child<QComboBox>(d, "cmbPercent")->setCurrentText(QStringLiteral(">="));
        child<QLineEdit>(d, "txtPercent")->setText(QStringLiteral("50"));
        test::savePng(&d, "browse-filter-project-filled");
        // Only the date range and the client form the condition. 1 February 2024 is 45323, and the
        // end is 45352, the day after 29 February.
        ASSERT_TRUE(d.cmdOK_Click());
        EXPECT_TRUE(d.pbFilterIni);
        EXPECT_EQ(d.pbFilter_String,
                  QStringLiteral(" DeliveryDate >= 45323 AND DeliveryDate < 45352 AND Client =%1")
                      .arg(acme));
    }
    const QString ini = settingsFile();
    const QString section = QStringLiteral("FilterProject");
    EXPECT_EQ(ReadIni(ini, section, QStringLiteral("txtClient")), QString::number(acme));
    EXPECT_EQ(ReadIni(ini, section, QStringLiteral("EndDate2")), QStringLiteral("2024-02-29"));
    EXPECT_EQ(ReadIni(ini, section, QStringLiteral("chkStatus")), QStringLiteral("0"));
    EXPECT_EQ(ReadIni(ini, section, QStringLiteral("cmbStatus")), QStringLiteral("0"));
    EXPECT_EQ(ReadIni(ini, section, QStringLiteral("cmbPercent")), QStringLiteral(">="));
    {
        FilterDialog d(project);
        ASSERT_TRUE(d.Form_Load());
        EXPECT_EQ(child<QLineEdit>(d, "txtClient")->text(), QStringLiteral("Acme"));
        EXPECT_EQ(child<QDateEdit>(d, "EndDate2")->date(), QDate(2024, 2, 29));
        EXPECT_EQ(child<QLineEdit>(d, "txtPercent")->text(), QStringLiteral("50"));
        EXPECT_TRUE(child<QLineEdit>(d, "txtPercent")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(d, "chkStatus")->isChecked());
        // Closing the window is a Cancel: off, the controls kept.
        d.reject();
        EXPECT_FALSE(d.pbFilterIni);
        EXPECT_TRUE(d.pbFilter_String.isEmpty());
    }
    EXPECT_EQ(ReadIni(ini, section, QStringLiteral("FilterStatus")), QStringLiteral("Off"));
    EXPECT_EQ(ReadIni(ini, section, QStringLiteral("txtPercent")), QStringLiteral("50"));

    // An empty "to" of a name range is shown and kept as the end of the alphabet.
    const FilterDefinition &person = *filterDefinition(QStringLiteral("Person"));
    {
        FilterDialog d(person);
        ASSERT_TRUE(d.Form_Load());
        child<QCheckBox>(d, "chkLastName")->setChecked(true);
        child<QLineEdit>(d, "txtLastNameFrom")->setText(QStringLiteral("B"));
        // OK fills the empty end of the ticked range, so both the condition and the next open show
        // ZZZZZZZZZZZZZZ.
        ASSERT_TRUE(d.cmdOK_Click());
        EXPECT_EQ(d.pbFilter_String,
                  QStringLiteral(" UCASE(LastName) Between 'B' AND 'ZZZZZZZZZZZZZZ'"));
    }
    {
        FilterDialog d(person);
        ASSERT_TRUE(d.Form_Load());
        EXPECT_EQ(child<QLineEdit>(d, "txtLastName")->text(), QStringLiteral("ZZZZZZZZZZZZZZ"));
    }
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'\n').toStdString();
    Navigator::install(nullptr);
}

TEST(FilterWindow, EveryWindowShowsItsConditions)
{
    test::BrowseDb fx;
    for (const char *regim :
         {"Project", "Task", "Person", "Company", "Material", "Account", "Document"}) {
        FilterDialog d(*filterDefinition(QString::fromLatin1(regim)));
        ASSERT_TRUE(d.Form_Load());
        // findChild returns the first QCheckBox under the dialog; ticking it enables one condition
        // for the screenshot.
        QCheckBox *first = d.findChild<QCheckBox *>();
        ASSERT_NE(first, nullptr);
        first->setChecked(true);
        d.show();
        test::savePng(&d, QStringLiteral("browse-filter-") + QString::fromLatin1(regim).toLower());
        // Every saved key must map to a control of the loaded window.
        for (const QString &key : filterDefinition(QString::fromLatin1(regim))->keys)
            EXPECT_NE(d.control(key), nullptr) << regim << " " << key.toStdString();
    }
}
