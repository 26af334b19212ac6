#include "browse/categorytreeview.h"
#include "browse/filterstate.h"
#include "browse/listmodel.h"
#include "browse/listprint.h"
#include "browse/listwindow.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "report/printjob.h"
#include "schedule/ganttview.h"
#include "schedule/timesheetview.h"
#include "tests/browse/browsefixture.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;

namespace {

const QDate kMonday(2026, 3, 2);

QString serial(const QDate &day, int hour = 0)
{
    return QString::number(serialFromDate(day) + hour / 24.0, 'f', 6);
}

} // namespace

TEST(GanttChartData, ChartsTheNodesTasksAndTheLinksBetweenThem)
{
    test::BrowseDb db;
    auto task = [&](const char *name, int from, int to, int percent) {
        return db.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate, "
                                     "PercentComplete) values ('%1', %2, %3, %4)")
                          .arg(QLatin1String(name), serial(kMonday.addDays(from), 8),
                               serial(kMonday.addDays(to), 16))
                          .arg(percent));
    };
    const long design = task("Design", 0, 2, 40);
    const long build = task("Build", 3, 6, 0);
    const long paint = task("Paint", 6, 8, 0);
    const long test = task("Test", 4, 9, 0);
    const long elsewhere = task("Elsewhere", 1, 2, 0);
    auto link = [&](long pred, long succ, int type, const char *lag) {
        db.run(QStringLiteral("insert into Predecessor (PredTask, TaskKey, PredType, Lag) values "
                              "(%1, %2, %3, '%4')")
                   .arg(pred)
                   .arg(succ)
                   .arg(type)
                   .arg(QLatin1String(lag)));
    };
    link(design, build, 1, "1d");
    link(build, test, 2, "4h");
    link(build, paint, 3, "0");
    link(paint, test, 4, "2d");
    link(elsewhere, build, 1, "0"); // its predecessor is not charted
    const QString node = QStringLiteral("PKey <> %1").arg(elsewhere);

    auto data = loadGantt(false, node, ChartPeriod{});
    ASSERT_TRUE(data.ok()) << data.error().toStdString();
    EXPECT_EQ(data.value().range.first, kMonday.addDays(-1));
    EXPECT_EQ(data.value().range.last, kMonday.addDays(10));
    ASSERT_EQ(data.value().records.size(), 4);
    EXPECT_EQ(data.value().links.size(), 4);
    EXPECT_NEAR(data.value().records[0].bar.done - data.value().records[0].bar.from,
                0.4 * (2 + 8 / 24.0), 1e-9);

    // With the period shown, only the tasks that overlap it.
    ChartPeriod period{true, kMonday.addDays(7), kMonday.addDays(12)};
    auto inPeriod = loadGantt(false, node, period);
    ASSERT_TRUE(inPeriod.ok());
    ASSERT_EQ(inPeriod.value().records.size(), 2);
    EXPECT_EQ(inPeriod.value().records[0].name, "Test"); // by start
    EXPECT_EQ(inPeriod.value().records[1].name, "Paint");
    EXPECT_EQ(inPeriod.value().links.size(), 1);

    // A node without dates leaves an empty range.
    auto none = loadGantt(false, QStringLiteral("PKey < 0"), ChartPeriod{});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().range.isValid());

    GanttChart chart(QStringLiteral("Task"));
    chart.resize(900, 260);
    QString note;
    ASSERT_TRUE(chart.rebuild(node, &note).ok());
    EXPECT_TRUE(note.isEmpty());
    chart.grid()->setCurrentRow(1);
    EXPECT_EQ(chart.currentKey(), build);
    test::savePng(&chart, QStringLiteral("gantt-tasks"));
}

TEST(GanttChartData, AMistypedYearIsCutAndSaid)
{
    test::BrowseDb db;
    db.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate) values ('A', %1, "
                          "%2)")
               .arg(serial(kMonday), serial(kMonday.addDays(2))));
    WriteIni(settingsFile(), QStringLiteral("ListTask"), QStringLiteral("ShowPeriod"),
             QStringLiteral("1"));
    WriteIni(settingsFile(), QStringLiteral("ListTask"), QStringLiteral("StartPeriod"),
             QStringLiteral("2026-03-01"));
    WriteIni(settingsFile(), QStringLiteral("ListTask"), QStringLiteral("FinishPeriod"),
             QStringLiteral("9026-03-01"));
    GanttChart chart(QStringLiteral("Task"));
    QString note;
    ASSERT_TRUE(chart.rebuild(QString(), &note).ok());
    EXPECT_FALSE(note.isEmpty());
    EXPECT_EQ(chart.grid()->range().days(), DayRange::kMaxDays);
    EXPECT_EQ(chart.grid()->rowCount(), 1);
}

// Hand calculation over the period Monday to Sunday: two jobs of 6 h on Monday; 10 h from the
// Thursday before to Tuesday (4 working days, 2.5 h each: Monday and Tuesday inside); 8 h from
// Wednesday 08:00 to Thursday 00:00 (Wednesday's alone); 12 h from Friday to the Tuesday after
// (3 working days, 4 h each: Friday inside). Monday 14.5, Tuesday 2.5, Wednesday 8, Friday 4.
TEST(TimeSheetData, PersonSheetCountsEveryJobThatTouchesThePeriod)
{
    test::BrowseDb db;
    const long ann =
        db.run(QStringLiteral("insert into Person (FirstName, LastName) values ('Ann', 'Lee')"));
    const long walls = db.run(QStringLiteral("insert into Task (TskName) values ('Walls')"));
    auto job = [&](int from, int fromHour, int to, double est) {
        db.run(QStringLiteral("insert into PersonJob (PersonKey, TaskKey, DateFrom, DateTo, "
                              "EstJobHours) values (%1, %2, %3, %4, %5)")
                   .arg(ann)
                   .arg(walls)
                   .arg(serial(kMonday.addDays(from), fromHour), serial(kMonday.addDays(to)))
                   .arg(est));
    };
    job(0, 0, 0, 6);
    job(0, 0, 0, 6);
    job(-4, 0, 1, 10); // starts before the period
    job(2, 8, 3, 8);   // ends at midnight
    job(4, 0, 8, 12);  // ends after the period
    job(-9, 0, -5, 40); // before the period: not on the sheet
    ChartPeriod period{true, kMonday, kMonday.addDays(6)};
    auto sheet = loadTimeSheet(QStringLiteral("Person"), QString(), period, kMonday);
    ASSERT_TRUE(sheet.ok()) << sheet.error().toStdString();
    ASSERT_EQ(sheet.value().rows.size(), 2);
    const SheetRow &total = sheet.value().rows[1];
    const double expected[] = {14.5, 2.5, 8, 0, 4, 0, 0};
    for (int day = 0; day < 7; ++day)
        EXPECT_DOUBLE_EQ(total.cell(day).estimate, expected[day]) << day;
    auto all = loadTimeSheet(QStringLiteral("Person"), QString(), ChartPeriod{}, kMonday);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value().range.first, kMonday.addDays(-10));

    TimeSheetChart chart(QStringLiteral("Person"));
    chart.resize(900, 200);
    ASSERT_TRUE(chart.rebuild(QString(), nullptr).ok());
    EXPECT_EQ(chart.currentKey(), ann);
    test::savePng(&chart, QStringLiteral("timesheet-persons"));

    // Its export: the record columns, then an estimate and an actual column per day, the figures
    // as the sheet shows them (the whole jobs now: Monday 14.5 and Tuesday 2.5 as above).
    const ListTable t = chart.exportTable();
    const int days = chart.grid()->range().days();
    ASSERT_EQ(t.captions.size(), 2 + 2 * days);
    const int monday = 2 + 2 * int(chart.grid()->range().first.daysTo(kMonday));
    EXPECT_EQ(t.captions[monday], kMonday.toString(Qt::ISODate) + QStringLiteral(" estimate"));
    EXPECT_EQ(t.captions[monday + 1], kMonday.toString(Qt::ISODate) + QStringLiteral(" actual"));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[1][1], QStringLiteral("Total:"));
    EXPECT_EQ(t.rows[1][0], t.rows[0][0]); // the name on every row
    EXPECT_EQ(t.rows[1][monday], QStringLiteral("14.5"));
    EXPECT_EQ(t.rows[1][monday + 1], QString());
    EXPECT_EQ(t.rows[1][monday + 2], QStringLiteral("2.5"));
}

// The person sheet names and orders its rows as the PersonUsage view does, though it joins the
// names itself: persons and tasks without case (ASCII letters only, as SQLite's NOCASE), equal
// names by key, no middle name, no task, a task without a project or with a blank project name,
// a name that is blanks alone, letters beyond ASCII; a node's condition narrows both alike.
TEST(TimeSheetData, PersonRowsAreNamedAndOrderedAsThePersonUsageView)
{
    test::BrowseDb db;
    // Keys from 101 on: a new database holds a person of its own.
    db.run(QStringLiteral("insert into Project (PKey, ProjectName) values (101, 'Hall'),"
                          " (102, ''), (103, 'hall b')"));
    db.run(QStringLiteral("insert into Task (PKey, TskName, Project) values (101, 'walls', 101),"
                          " (102, 'Roof', 101), (103, 'floor', 102), (104, 'Doors', 103),"
                          " (105, NULL, 101), (106, 'Äxe', 0), (107, 'axe', 0)"));
    db.run(QStringLiteral(
        "insert into Person (PKey, FirstName, MiddleName, LastName, Categories) values"
        " (101, 'ann', '', 'Lee', 1), (102, 'Ann', NULL, 'lee', 2), (103, 'Bo', 'J.', 'Berg', 1),"
        " (104, NULL, NULL, NULL, 1), (105, ' ', '', ' ', 2), (106, 'Émile', '', 'Roux', 1),"
        " (107, 'Zoe', '', 'Adams', 2)"));
    int day = 0;
    for (const auto &[person, task] : std::initializer_list<std::pair<int, int>>{
             {101, 101}, {101, 102}, {101, 102}, {102, 103}, {102, 109}, {103, 104}, {103, 105},
             {103, 106}, {103, 107}, {104, 101}, {105, 102}, {106, 0}, {107, 101}, {199, 101}}) {
        db.run(QStringLiteral("insert into PersonJob (PersonKey, TaskKey, DateFrom, DateTo, "
                              "EstJobHours) values (%1, %2, %3, %3, 1)")
                   .arg(person)
                   .arg(task)
                   .arg(serial(kMonday.addDays(day++ % 5), 0)));
    }
    for (const QString &condition : {QString(), QStringLiteral("Categories = 1")}) {
        SCOPED_TRACE(condition.toStdString());
        Recordset view;
        ASSERT_TRUE(OpenRecordset(view, QStringLiteral("select PersonKey,PersonName,TaskName,"
                                                       "TaskKey from PersonUsage") +
                                            (condition.isEmpty() ? QString()
                                                                 : QStringLiteral(" where ") +
                                                                       condition))
                        .ok());
        QStringList expected;
        for (view.moveFirst(); !view.eof(); view.moveNext())
            expected << QStringLiteral("%1|%2|%3")
                            .arg(ToLong(view.value(0)))
                            .arg(NullToEmpty(view.value(1)), NullToEmpty(view.value(2)));
        ASSERT_EQ(expected.size(), condition.isEmpty() ? 12 : 8);
        auto sheet = loadTimeSheet(QStringLiteral("Person"), condition,
                                   ChartPeriod{true, kMonday, kMonday.addDays(6)}, kMonday);
        ASSERT_TRUE(sheet.ok()) << sheet.error().toStdString();
        QStringList got;
        for (const SheetRow &row : sheet.value().rows)
            if (row.kind == SheetRow::Kind::Plain)
                got << QStringLiteral("%1|%2|%3").arg(row.key).arg(row.name, row.detail);
        EXPECT_EQ(got, expected);
    }
}

// While the sheet stands in for the list, the filter and the sort rest: the button is grey, every
// person of the node is on the sheet, the header shows no order; switched off, the list comes
// back filtered and sorted as before. Widths dragged on the sheet are kept for the next sheet.
TEST(TimeSheetInList, TheFilterAndSortRestWhileTheSheetShowsAndWidthsAreKept)
{
    test::BrowseDb db;
    test::ScriptedPrompter prompter;
    const long walls = db.run(QStringLiteral("insert into Task (TskName) values ('Walls')"));
    for (const char *name : {"Adams", "brown", "Cole", "Zed"}) {
        const long person = db.run(
            QStringLiteral("insert into Person (LastName) values ('%1')").arg(QLatin1String(name)));
        db.run(QStringLiteral("insert into PersonJob (PersonKey, TaskKey, DateFrom, DateTo, "
                              "EstJobHours) values (%1, %2, %3, %3, 4)")
                   .arg(person)
                   .arg(walls)
                   .arg(serial(kMonday)));
    }
    FilterState filter(*filterDefinition(QStringLiteral("Person")));
    filter.setValue(QStringLiteral("chkLastName"), QStringLiteral("1"));
    filter.setValue(QStringLiteral("txtLastNameFrom"), QStringLiteral("b"));
    filter.setValue(QStringLiteral("txtLastName"), QStringLiteral("d"));
    ASSERT_TRUE(filter.write(settingsFile(), true).ok());
    installListCharts();

    const auto shown = [](ListWindow &w) {
        QStringList names;
        const int c = int(w.model()->fields().indexOf(QStringLiteral("LastName")));
        for (int r = 0; r < w.model()->recordCount(); ++r)
            names << w.model()->textAt(r, c);
        return names;
    };
    QStringList onSheet;
    {
        ListWindow w(ListWindow::Form::Mdi);
        w.pbRegim = QStringLiteral("Person");
        w.resize(1000, 500);
        w.load();
        w.show();
        const int lastName = int(w.model()->fields().indexOf(QStringLiteral("LastName")));
        ASSERT_GT(lastName, 0);
        w.sortByColumn(lastName);
        w.sortByColumn(lastName); // descending
        EXPECT_EQ(shown(w), QStringList({"Cole", "brown"}));
        EXPECT_TRUE(w.cmdFilter->property("filterOn").toBool());
        QHeaderView *header = w.grid()->horizontalHeader();
        EXPECT_TRUE(header->isSortIndicatorShown());

        ASSERT_TRUE(w.chartButton());
        w.chartButton()->click();
        ASSERT_TRUE(w.chartShown());
        EXPECT_FALSE(w.cmdFilter->property("filterOn").toBool());
        EXPECT_FALSE(header->isSortIndicatorShown());
        auto *sheet = qobject_cast<TimeSheetChart *>(w.chart());
        ASSERT_TRUE(sheet);
        for (const SheetRow &r : sheet->grid()->data().rows)
            if (r.kind == SheetRow::Kind::Plain) onSheet << r.name;
        EXPECT_EQ(onSheet.size(), 4) << onSheet.join(',').toStdString();
        w.sortByColumn(lastName); // no header to click, and nothing happens if one did
        w.ReloadNode(w.nodeKey());
        EXPECT_FALSE(w.cmdFilter->property("filterOn").toBool());

        // The task column's border, dragged 60 pixels to the right.
        TimeSheetGrid *grid = sheet->grid();
        const int border = grid->columnWidths()[0] + grid->columnWidths()[1];
        const int taskWidth = grid->columnWidths()[1];
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(border - 1, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(border + 59, 5), QPointF(border + 59, 5),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(border + 59, 5));
        EXPECT_EQ(grid->columnWidths()[1], taskWidth + 60);
        grid->setDayColumnWidth(77);
        w.ReloadNode(w.nodeKey()); // a rebuild keeps them
        EXPECT_EQ(grid->columnWidths()[1], taskWidth + 60);
        EXPECT_EQ(grid->dayColumnWidth(), 77);

        w.chartButton()->click();
        EXPECT_FALSE(w.chartShown());
        EXPECT_EQ(shown(w), QStringList({"Cole", "brown"}));
        EXPECT_TRUE(w.cmdFilter->property("filterOn").toBool());
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), lastName);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // The list's own widths are not the sheet's.
        EXPECT_LT(ReadIniNumber(programFile(QStringLiteral("ProjectGr.ini")),
                                QStringLiteral("ListPersonGridColumn"), QStringLiteral("Column3"),
                                9999),
                  9999);
        w.chartButton()->click();
        w.close(); // with the sheet shown
    }
    // The next sheet opens with the widths of the last.
    TimeSheetChart next(QStringLiteral("Person"));
    ASSERT_TRUE(next.rebuild(QString(), nullptr).ok());
    EXPECT_EQ(next.grid()->dayColumnWidth(), 77);
    EXPECT_GT(next.grid()->columnWidths()[1], 200);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

// A chart printed in pages: rows in blocks down, days in strips across, the headers and names
// on every page, and each bar on the page of its row and days.
TEST(GanttChartData, PagesCutTheChartIntoBlocksAndStripsWithTheirHeaders)
{
    test::BrowseDb db;
    for (int i = 0; i < 30; ++i)
        db.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate) values ('T%1', "
                              "%2, %3)")
                   .arg(i)
                   .arg(serial(kMonday.addDays(i)), serial(kMonday.addDays(i + 1), 12)));
    GanttChart chart(QStringLiteral("Task"));
    ASSERT_TRUE(chart.rebuild(QString(), nullptr).ok());
    GanttGrid *grid = chart.grid();
    ASSERT_EQ(grid->range().days(), 33);
    const int frozen = grid->columnWidths()[0] + grid->columnWidths()[1];
    // Ten rows and ten days a page.
    const QSize page(frozen + 10 * grid->dayColumnWidth() + 5, (10 + 2) * grid->rowHeight() + 3);
    EXPECT_EQ(chart.pageCount(page), 3 * 4);

    QImage image(page, QImage::Format_RGB32);
    const QColor blue(0, 0, 255);
    const auto blueAt = [&](int row, int day) { // early in a day's cell, in page pixels
        const int x = frozen + day * grid->dayColumnWidth() + grid->dayColumnWidth() / 4;
        const int y = (row + 2) * grid->rowHeight() + grid->rowHeight() / 2;
        return image.pixelColor(x, y) == blue;
    };
    // Task 13 (row 13) runs on days 14 and 15 of the range: block 1, strip 1, row 3, days 4, 5.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        chart.paintPage(p, QRect(QPoint(0, 0), page), 1 * 4 + 1);
    }
    EXPECT_TRUE(blueAt(3, 4));
    EXPECT_TRUE(blueAt(3, 5));
    EXPECT_FALSE(blueAt(2, 5));
    EXPECT_FALSE(blueAt(4, 4));
    const QString screen = test::savePng(&chart, QStringLiteral("gantt-page-screen"));
    image.save(QFileInfo(screen).dir().filePath(QStringLiteral("gantt-page-6.png")));
    // The last strip holds the three days left and nothing beyond them.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        chart.paintPage(p, QRect(QPoint(0, 0), page), 2 * 4 + 3);
    }
    EXPECT_EQ(image.pixelColor(page.width() - 2, page.height() - 2), QColor(Qt::white));
}

// A long chart of tasks in key order opens on today: the first task that runs through today is
// current and in view, with today's column near the left edge; the task chosen in the list wins
// over today; "Today" and Ctrl+T come back to today. Export writes the chart's rows and days.
TEST(GanttInList, OpensOnTodayOrTheChosenTaskAndExportsItsRowsAndDays)
{
    test::BrowseDb db;
    test::ScriptedPrompter prompter;
    const QDate today = QDate::currentDate();
    auto task = [&](const QString &name, int from, int to) {
        return db.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate) values "
                                     "('%1', %2, %3)")
                          .arg(name, serial(today.addDays(from), 8), serial(today.addDays(to), 16)));
    };
    task(QStringLiteral("Survey"), -400, -390);
    for (int i = 0; i < 30; ++i)
        task(QStringLiteral("Archive %1").arg(i, 2, 10, QLatin1Char('0')), -300 + i, -290 + i);
    const long now = task(QStringLiteral("Roof"), -2, 3);
    const long later = task(QStringLiteral("Windows"), 10, 12);
    task(QStringLiteral("Garden"), 300, 310); // days to scroll on beyond today
    installListCharts();

    ListWindow w(ListWindow::Form::Mdi);
    w.pbRegim = QStringLiteral("Task");
    w.resize(1000, 500);
    w.load();
    w.show();
    ASSERT_TRUE(w.chartButton());
    w.chartButton()->click();
    auto *chart = qobject_cast<GanttChart *>(w.chart());
    ASSERT_TRUE(chart);
    GanttGrid *grid = chart->grid();
    const int todayColumn = int(grid->range().first.daysTo(today));
    ASSERT_GT(todayColumn, 400);
    EXPECT_EQ(chart->currentKey(), now);
    const int rowInView = grid->currentRow() - grid->verticalScrollBar()->value();
    EXPECT_GE(rowInView, 0);
    EXPECT_LT(rowInView, (grid->viewport()->height() - 2 * grid->rowHeight()) / grid->rowHeight());
    const int todayX = (todayColumn - 2) * grid->dayColumnWidth();
    EXPECT_EQ(grid->horizontalScrollBar()->value(), todayX);
    ASSERT_TRUE(w.todayButton());
    EXPECT_TRUE(w.todayButton()->isVisible());
    test::savePng(&w, QStringLiteral("gantt-opens-on-today"));

    grid->horizontalScrollBar()->setValue(0);
    w.todayButton()->click();
    EXPECT_EQ(grid->horizontalScrollBar()->value(), todayX);
    grid->horizontalScrollBar()->setValue(0);
    QApplication::setActiveWindow(&w);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), todayX);

    // Export: a row per task, a column per day with the hours of the bar.
    const QString path = db.home().file(QStringLiteral("gantt.csv"));
    setSaveDialog([&](const QString &, const QString &, const QString &, QWidget *) { return path; });
    w.cmdExport->click();
    setSaveDialog({});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 34);
    const QStringList header = lines[0].split(u',');
    ASSERT_EQ(header.size(), 4 + grid->range().days());
    EXPECT_EQ(header[4 + todayColumn], today.toString(Qt::ISODate));
    const auto roof = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) {
        return l.startsWith(QStringLiteral("Roof,"));
    });
    ASSERT_NE(roof, lines.cend());
    const QStringList cells = roof->split(u',');
    EXPECT_EQ(cells[4 + todayColumn - 2], "16");   // from 08:00
    EXPECT_EQ(cells[4 + todayColumn], "24");       // a whole day
    EXPECT_EQ(cells[4 + todayColumn + 3], "16");   // to 16:00
    EXPECT_EQ(cells[4 + todayColumn + 4], "");

    // The task chosen in the list is where the chart opens next.
    w.chartButton()->click();
    ASSERT_FALSE(w.chartShown());
    for (int r = 0; r < w.model()->recordCount(); ++r)
        if (w.model()->keyAt(r) == later) w.setCurrentRow(r);
    ASSERT_EQ(w.currentKey(), later);
    w.chartButton()->click();
    EXPECT_EQ(chart->currentKey(), later);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), (todayColumn + 10 - 2) * grid->dayColumnWidth());
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

// The list the plan's "… and N more" opens: only the records of the condition, under the root
// node, until a node is chosen again.
TEST(ListShowOnly, ShowsTheRecordsOfAConditionUntilANodeIsChosen)
{
    test::BrowseDb db;
    test::ScriptedPrompter prompter;
    for (const char *name : {"Letter A", "Letter B", "Invoice"})
        db.run(QStringLiteral("insert into Document (DocumentName) values ('%1')")
                   .arg(QLatin1String(name)));
    ListWindow w(ListWindow::Form::Mdi);
    w.pbRegim = QStringLiteral("Document");
    w.resize(900, 400);
    w.load();
    w.show();
    ASSERT_EQ(w.model()->recordCount(), 3);
    w.showOnly(QStringLiteral("PKey in (select PKey from documentlist where DocumentName like "
                              "'Letter%')"),
               QStringLiteral("Today plan"));
    EXPECT_EQ(w.model()->recordCount(), 2);
    w.RefereshGrid();
    EXPECT_EQ(w.model()->recordCount(), 2);
    QTreeWidgetItem *root = w.tree()->currentItem();
    ASSERT_TRUE(root);
    emit w.tree()->itemClicked(root, 0);
    EXPECT_EQ(w.model()->recordCount(), 3);
    EXPECT_TRUE(w.onlyCondition().isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}
