// The program's own SQL texts on both engines over the same data: the demo database in a file,
// the same rows moved into PostgreSQL by the migration, and another such copy served by
// velmora-webdb to the program in remote mode. Each text is produced and run by the
// program's own code (list queries, trees, filters, charts, time sheets, roll-ups, the day plan,
// the editors' reads) once on the file and once on the server through the session's data source,
// and the two answers must be equal, stored totals included.

#include "bench/databasegenerator.h"
#include "browse/categorystore.h"
#include "browse/categorytree.h"
#include "browse/columncatalog.h"
#include "browse/filterclause.h"
#include "browse/filterstate.h"
#include "browse/listkind.h"
#include "browse/listmodel.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/pgdatabase.h"
#include "core/session.h"
#include "core/userauth.h"
#include "data/pgmigrate.h"
#include "edit/accounteditor.h"
#include "edit/companyeditor.h"
#include "edit/documenteditor.h"
#include "edit/editgrid.h"
#include "edit/materialeditor.h"
#include "edit/personeditor.h"
#include "edit/projecteditor.h"
#include "edit/projectrollup.h"
#include "edit/taskeditor.h"
#include "schedule/dayplan.h"
#include "schedule/ganttdata.h"
#include "schedule/timesheetdata.h"
#include "tests/support/pgcluster.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace velmora;
using velmora::test::PgCluster;

namespace {

// The demo's dates spread around this day, so that every query below finds rows.
const QDate kToday(2024, 5, 15);

// Renders one value so the engines' answers compare as text. Null is <null>, a date-time is ISO
// with milliseconds, and a boolean is 1 or 0. Every number goes through double with nine
// significant digits, so an integer 5 and a double 5.0 both give "5", and 1/3 gives "0.333333333".
// Other types use their own text.
QString canonical(const QVariant &v)
{
    if (isNull(v)) return QStringLiteral("<null>");
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toDouble(), 'g', 9);
    default:
        return v.toString();
    }
}

// The field names (without case) and every row, in the order read and sorted: the engines may
// order ties differently, so the order is compared only where the text asks for one.
struct Answer
{
    // Empty unless the query failed to open.
    QString error;
    // Each field as its lower-case name, ':' and its type number, joined by commas; a field PKey
    // of type 3 gives "pkey:3".
    QString names;
    // One line per row, with the cells joined by '|', sorted after reading.
    QStringList rows;
};

// `asServed`: password columns as velmora-webdb serves them, always Null.
Answer answerOf(const QString &sql, bool asServed = false)
{
    // Reads through the session's current connection, so the caller picks the engine first with
    // useFile, useServer or useWebServer. An open error is returned instead of rows.
    Answer a;
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st) {
        a.error = st.error();
        return a;
    }
    QStringList names;
    for (int f = 0; f < rs.fieldCount(); ++f)
        names << rs.field(f).name.toLower() + u':' + QString::number(rs.field(f).type);
    a.names = names.join(u',');
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int f = 0; f < rs.fieldCount(); ++f)
            cells << (asServed && rs.field(f).name.compare(u"UPassword", Qt::CaseInsensitive) == 0
                          ? canonical(QVariant())
                          : canonical(rs.value(f)));
        a.rows << cells.join(u'|');
    }
    // Sorting makes the answer independent of the order in which rows come back.
    std::sort(a.rows.begin(), a.rows.end());
    return a;
}

class ProgramTexts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The suite builds one demo file with its today set to kToday, then migrates it twice into
        // the cluster: demo for direct reads and demoweb for the web server, so all three engines
        // start from the same rows.
        s_dir = new QTemporaryDir;
        s_cluster = new PgCluster;
        ASSERT_EQ(s_cluster->error(), QString());
        s_file = s_dir->filePath(QStringLiteral("demo.mdb"));
        GeneratorOptions options;
        options.demo = true;
        // serialDay turns the date into the day number that the generator options take.
        options.today = double(serialDay(kToday));
        const auto generated = generateDatabase(s_file, options);
        ASSERT_TRUE(generated.ok()) << generated.error().toStdString();
        ASSERT_EQ(s_cluster->createDatabase(QStringLiteral("demo")), QString());
        s_conninfo = s_cluster->conninfo(QStringLiteral("demo"));
        const Status moved = migrateToPostgres(s_file, s_conninfo, false);
        ASSERT_TRUE(moved.ok()) << moved.error().toStdString();
        // A copy of its own behind velmora-webdb, as a client in remote mode sees it.
        ASSERT_EQ(s_cluster->createDatabase(QStringLiteral("demoweb")), QString());
        const QString webConninfo = s_cluster->conninfo(QStringLiteral("demoweb"));
        const Status copied = migrateToPostgres(s_file, webConninfo, false);
        ASSERT_TRUE(copied.ok()) << copied.error().toStdString();
        // The server's error output is forwarded to the test's, so only standard output remains to
        // read the address from.
        s_server = new QProcess;
        s_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Listening on port 0 lets the system choose a free port. --allow-empty-password lets the
        // administrator log on with an empty password in useWebServer.
        s_server->start(QStringLiteral(VELMORA_WEBDB),
                        {QStringLiteral("--pg"), webConninfo, QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:0"), QStringLiteral("--threads"),
                         QStringLiteral("2"), QStringLiteral("--allow-empty-password")});
        ASSERT_TRUE(s_server->waitForStarted(10000));
        // Waits until a full line has arrived, up to 20 seconds per wait. That first line,
        // trimmed, is the base URL the client uses.
        while (!s_server->canReadLine())
            ASSERT_TRUE(s_server->waitForReadyRead(20000)) << "velmora-webdb said nothing";
        s_url = QString::fromUtf8(s_server->readLine()).trimmed();
    }
    static void TearDownTestSuite()
    {
        // terminate asks the server to stop, and kill follows only if it has not ended within ten
        // seconds.
        if (s_server) {
            s_server->terminate();
            if (!s_server->waitForFinished(10000)) s_server->kill();
            delete s_server;
            s_server = nullptr;
        }
        // Connections are closed before the cluster and the directory holding the file are
        // deleted.
        PgDatabase::closeAll();
        Database::closeAll();
        delete s_cluster;
        delete s_dir;
        s_cluster = nullptr;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        // Each test starts as logged-on user 1 with every right and no login hook, so the
        // program's code reads data without asking for a logon.
        Session &s = Session::current();
        s.reset();
        s.loginHook = nullptr;
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.CurrentUserStatus = 0;
        s.rights.grantAll();
    }
    void TearDown() override { Session::current().reset(); }

    static void useFile()
    {
        Session &s = Session::current();
        s.WebMode = 0;
        // Points the session at the SQLite demo file.
        s.ConnectString = BuildConnectionString("1", s_file, "", "", "");
    }
    static void useServer()
    {
        Session &s = Session::current();
        s.WebMode = 0;
        // Points the session at the PostgreSQL copy demo directly, without the web server.
        s.ConnectString = postgresConnectString(s_conninfo);
    }
    // The PostgreSQL copy through velmora-webdb, logged on as the administrator once.
    static void useWebServer()
    {
        Session &s = Session::current();
        s.WebMode = 1;
        s.WebBaseUrl = s_url;
        s.WebCookie = s_cookie;
        // The cookie is kept for the whole suite, so only the first call logs on as admin and
        // later calls reuse it.
        if (s_cookie.isEmpty()) {
            ASSERT_TRUE(Logon(QStringLiteral("admin"), QString()).valueOr(false));
            s_cookie = s.WebCookie;
        }
        s.LoggedOn = true;
    }

    // Runs `produce` on each engine and expects the same text; counts what it compared.
    void expectSame(const QString &what, const std::function<QString()> &produce)
    {
        // The order is file, direct server, web server, then back to the file, so code after the
        // call, such as keys, reads the file. Each server's text is compared with the file's text.
        useFile();
        const QString file = produce();
        useServer();
        const QString server = produce();
        useWebServer();
        const QString web = produce();
        useFile();
        // The file's text is kept so a test can check its content after the call.
        m_last = file;
        EXPECT_EQ(server.toStdString(), file.toStdString()) << what.toStdString();
        EXPECT_EQ(web.toStdString(), file.toStdString())
            << "through velmora-webdb: " << what.toStdString();
        ++m_compared;
    }

    void expectSameRows(const QString &sql, int *rowsSeen = nullptr)
    {
        useFile();
        const Answer file = answerOf(sql);
        ASSERT_EQ(file.error, QString()) << sql.toStdString();
        // The file's answer is read a second time with passwords blanked, for comparison with the
        // web server.
        const Answer served = answerOf(sql, true);
        useServer();
        const Answer server = answerOf(sql);
        ASSERT_EQ(server.error, QString()) << sql.toStdString();
        // Without rows a file cannot tell the type of a computed column: then names only.
        auto names = [&](const Answer &a) {
            // When the file returned no rows, the type numbers are stripped on both sides, so
            // "pkey:3,total:6" becomes "pkey,total".
            return file.rows.isEmpty() ? QString(a.names).remove(QRegularExpression(":\\d+"))
                                       : a.names;
        };
        // The direct server must match the file exactly, in names and in rows.
        EXPECT_EQ(names(server).toStdString(), names(file).toStdString()) << sql.toStdString();
        EXPECT_EQ(server.rows.join(u'\n').toStdString(), file.rows.join(u'\n').toStdString())
            << sql.toStdString();
        useWebServer();
        const Answer web = answerOf(sql);
        useFile();
        ASSERT_EQ(web.error, QString()) << "through velmora-webdb: " << sql.toStdString();
        EXPECT_EQ(names(web).toStdString(), names(file).toStdString())
            << "through velmora-webdb: " << sql.toStdString();
        // The web server is compared with the blanked file answer, since it serves passwords as
        // Null.
        EXPECT_EQ(web.rows.join(u'\n').toStdString(), served.rows.join(u'\n').toStdString())
            << "through velmora-webdb: " << sql.toStdString();
        // Only the file's rows are counted, once per comparison.
        if (rowsSeen) *rowsSeen += int(file.rows.size());
        ++m_compared;
    }

    // Reads the first column of each row from the file as a key list; the session stays on the
    // file.
    QVector<long> keys(const QString &sql)
    {
        useFile();
        Recordset rs;
        EXPECT_TRUE(OpenRecordset(rs, sql).ok()) << sql.toStdString();
        QVector<long> out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << ToLong(rs.value(0));
        return out;
    }

    static QTemporaryDir *s_dir;
    static PgCluster *s_cluster;
    static QString s_file;
    static QString s_conninfo;
    static QProcess *s_server;
    static QString s_url;
    static QByteArray s_cookie;
    // Starts at zero in every test, since each test runs on its own test object.
    int m_compared = 0;
    QString m_last; // the file's answer of the last comparison
};

QTemporaryDir *ProgramTexts::s_dir = nullptr;
PgCluster *ProgramTexts::s_cluster = nullptr;
QString ProgramTexts::s_file;
QString ProgramTexts::s_conninfo;
QProcess *ProgramTexts::s_server = nullptr;
QString ProgramTexts::s_url;
QByteArray ProgramTexts::s_cookie;

// Every table and view in the SQLite file is read with select * on all three engines.
TEST_F(ProgramTexts, EveryTableAndViewReadsTheSameStoredTotalsIncluded)
{
    useFile();
    Recordset objects;
    ASSERT_TRUE(
        OpenRecordset(objects, QStringLiteral("select name from sqlite_master where type in "
                                              "('table', 'view') and name not like 'sqlite%' "
                                              // the server's own, which no client reads
                                              "and name <> 'VelmoraSession'"))
            .ok());
    int rows = 0;
    for (objects.moveFirst(); !objects.eof(); objects.moveNext())
        expectSameRows(QStringLiteral("select * from ") + objects.value(0).toString(), &rows);
    // More than 60 comparisons and more than 500 rows show that the demo filled the database.
    EXPECT_GT(m_compared, 60);
    EXPECT_GT(rows, 500); // the demo fills the tables: no comparison of empty answers
}

TEST_F(ProgramTexts, ListQueriesOfEveryKindModeAndNode)
{
    test::TempHome home; // the column files of the lists are written there
    int rows = 0;
    for (const ListKind &kind : allListKinds()) {
        SCOPED_TRACE(kind.regim.toStdString());
        // Every column of the catalogue, so every field of the list view is read.
        const ColumnCatalog catalog = columnCatalog(kind.regim);
        // Slot 0 is skipped. Every later slot with a field name takes part, so the base query
        // reads every column the catalogue knows.
        QVector<int> all;
        for (int slot = 1; slot < ColumnCatalog::kSlots; ++slot)
            if (!catalog.field(slot).isEmpty()) all << slot;
        const BaseQuery base = queryForColumns(kind.regim, all);
        expectSameRows(base.sql, &rows);
        // The kind's standard list query is compared as well, without counting its rows.
        expectSameRows(QueryString(kind.regim).sql);
        for (const TreeModeItem &item : treeModeItems(kind)) {
            SCOPED_TRACE(item.text.toStdString());
            const TreeState state = treeStateFor(kind, item.mode);
            // The tree becomes one line per node, "key<parent text". An error returns its message,
            // so an error on one engine still compares against the nodes of another.
            auto treeText = [&] {
                const auto nodes = buildTree(kind, state);
                if (!nodes) return nodes.error();
                QStringList lines;
                for (const TreeNode &n : *nodes)
                    lines << n.key + u'<' + n.parentKey + u' ' + n.text;
                return lines.join(u'\n');
            };
            expectSame(QStringLiteral("tree"), treeText);
            useFile();
            const auto nodes = buildTree(kind, state);
            ASSERT_TRUE(nodes.ok()) << nodes.error().toStdString();
            int shown = 0;
            for (const TreeNode &node : *nodes) {
                if (isHeadingKey(node.key)) {
                    // A member mode's heading loads its records.
                    const long group = node.key.mid(5).toLong();
                    expectSame(QStringLiteral("members of ") + node.key, [&] {
                        const auto members = loadMembers(kind, item.mode, group, {});
                        if (!members) return members.error();
                        QStringList lines;
                        for (const TreeNode &n : *members)
                            lines << n.key + u'<' + n.parentKey + u' ' + n.text;
                        return lines.join(u'\n');
                    });
                    // Headings are compared by their members only, not by a node condition.
                    continue;
                }
                // Months and days of the time mode are many: a sample of them is enough.
                if (item.mode == kModeTime && ++shown % 29 != 1) continue;
                const QString condition = nodeCondition(kind, item.mode, node.key, node.text);
                // The node's condition goes into the tree slot of the list query, with no filter.
                expectSameRows(composeListQuery(base.sql, condition, QString()), &rows);
            }
        }
    }
    // These thresholds show that the trees and lists produced real rows.
    EXPECT_GT(rows, 400);
    EXPECT_GT(m_compared, 150);
}

TEST_F(ProgramTexts, EveryFilterConditionOfEveryKind)
{
    for (const ListKind &kind : allListKinds()) {
        const FilterDefinition *definition = filterDefinition(kind.regim);
        // Kinds without a filter definition are skipped.
        if (!definition) continue;
        const BaseQuery base = QueryString(kind.regim);
        for (const FilterCondition &c : definition->conditions) {
            SCOPED_TRACE((kind.regim + u' ' + c.check).toStdString());
            // A fresh state for each condition, so only this one condition is ticked.
            FilterState state(*definition);
            state.setChecked(c.check, true);
            switch (c.type) {
            // Each condition type gets set values: a 120-day window around kToday, key 2, text
            // like "a", numbers above 10, or a range from "B" whose other end fillRangeEnds sets.
            case FilterCondition::Dates:
                state.setDate(c.first, kToday.addDays(-60));
                state.setDate(c.second, kToday.addDays(60));
                break;
            case FilterCondition::Pick:
            case FilterCondition::Lookup:
                state.setKey(c.first, 2);
                break;
            case FilterCondition::Text:
                state.setValue(c.first, QStringLiteral("Like"));
                state.setValue(c.second, QStringLiteral("a"));
                break;
            case FilterCondition::Number:
                state.setValue(c.first, QStringLiteral(">"));
                state.setValue(c.second, QStringLiteral("10"));
                break;
            case FilterCondition::Range:
                state.setValue(c.first, QStringLiteral("B"));
                state.setValue(c.second, QString());
                state.fillRangeEnds();
                break;
            }
            const QString condition = filterCondition(state, kToday);
            // The filter condition goes into the filter slot, with no tree condition.
            expectSameRows(composeListQuery(base.sql, QString(), condition));
        }
    }
    EXPECT_GT(m_compared, 30);
}

TEST_F(ProgramTexts, ChartsTimeSheetsAndTheDayPlan)
{
    // One default period serves the charts and the time sheets alike.
    ChartPeriod period;
    for (bool projects : {true, false}) {
        // The chart text is its date range, then each record with its start and finish to 12
        // significant digits and its percent, then each link as "pred>succ:type".
        expectSame(QStringLiteral("gantt"), [&] {
            const auto gantt = loadGantt(projects, QString(), period);
            if (!gantt) return gantt.error();
            QStringList lines{gantt->range.first.toString(Qt::ISODate) + u'-' +
                              gantt->range.last.toString(Qt::ISODate)};
            for (const GanttRecord &r : gantt->records)
                lines << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(r.key)
                             .arg(r.name)
                             .arg(r.start, 0, 'g', 12)
                             .arg(r.finish, 0, 'g', 12)
                             .arg(r.percent);
            for (const GanttLink &l : gantt->links)
                lines << QStringLiteral("%1>%2:%3").arg(l.pred).arg(l.succ).arg(l.type);
            return lines.join(u'\n');
        });
    }
    // A time sheet for people, materials and accounts. Each row lists its days in ascending order,
    // each as "day:estimate/actual".
    for (const char *regim : {"Person", "Material", "Account"}) {
        expectSame(QString::fromLatin1(regim), [&] {
            const auto sheet = loadTimeSheet(QString::fromLatin1(regim), QString(), period, kToday);
            if (!sheet) return sheet.error();
            QStringList lines;
            for (const SheetRow &row : sheet->rows) {
                QStringList days;
                QList<int> order = row.days.keys();
                // Sorting the day keys sets their order whatever order keys() returns.
                std::sort(order.begin(), order.end());
                for (int d : order)
                    days << QStringLiteral("%1:%2/%3")
                                .arg(d)
                                .arg(row.days[d].estimate, 0, 'g', 9)
                                .arg(row.days[d].actual, 0, 'g', 9);
                lines << QStringLiteral("%1 %2 %3 %4 %5 ")
                                 .arg(row.key)
                                 .arg(row.name, row.detail, row.label)
                                 .arg(row.current, 0, 'g', 9) +
                             days.join(u' ');
            }
            return lines.join(u'\n');
        });
    }
    // Seven days centred on kToday, each read for its events and its plan.
    for (int offset = -3; offset <= 3; ++offset) {
        const QDate day = kToday.addDays(offset);
        expectSame(QStringLiteral("day events"), [&] {
            const auto events = readDayEvents(day);
            if (!events) return events.error();
            QStringList lines;
            for (const DayEvent &e : *events)
                lines << QStringLiteral("%1 %2 %3 %4")
                             .arg(e.key)
                             .arg(e.subject, e.status, e.start.toString(Qt::ISODate));
            return lines.join(u'\n');
        });
        expectSame(QStringLiteral("today's plan"), [&] {
            const auto plan = readTodayPlan(day);
            if (!plan) return plan.error();
            QStringList lines;
            for (const PlanEntry &e : *plan)
                lines << e.text + u' ' + QString::number(e.color);
            // The plan's lines are sorted, so only its content is compared.
            std::sort(lines.begin(), lines.end());
            return lines.join(u'\n');
        });
    }
}

TEST_F(ProgramTexts, ProjectRollUpsAndTheEditorsReads)
{
    // Every project key, read from the file.
    const QVector<long> projects = keys(QStringLiteral("select PKey from Project"));
    ASSERT_FALSE(projects.isEmpty());
    for (long project : projects) {
        SCOPED_TRACE(project);
        expectSame(QStringLiteral("subtree sums"), [&] {
            // The six sums of the project's subtree are compared to nine significant digits.
            const auto sums = ProjectRollup::subtreeSums(project);
            if (!sums) return sums.error();
            return QStringLiteral("%1 %2 %3 %4 %5 %6")
                .arg(sums->estimateJob, 0, 'g', 9)
                .arg(sums->actualJob, 0, 'g', 9)
                .arg(sums->estimateMaterial, 0, 'g', 9)
                .arg(sums->actualMaterial, 0, 'g', 9)
                .arg(sums->estimateTotal, 0, 'g', 9)
                .arg(sums->actualTotal, 0, 'g', 9);
        });
        // The five roll-up queries of the project are compared row by row.
        for (const QString &sql :
             {ProjectRollup::subprojectsSql(project), ProjectRollup::staffSql(project),
              ProjectRollup::materialSql(project), ProjectRollup::companyMoneySql(project),
              ProjectRollup::personMoneySql(project)})
            expectSameRows(sql);
    }
    // Each list opens its records' editors with the kind's own select.
    for (const ListKind &kind : allListKinds()) {
        // Each record's editor select is the kind's recordSelect text followed by the key.
        for (long key : keys(QStringLiteral("select PKey from ") + kind.table))
            expectSameRows(kind.recordSelect() + QString::number(key));
    }
}

// Everything an editor shows once every tab has been opened: its boxes, labels and grids.
QString editorText(EditorFrame *editor)
{
    // Showing the editor and opening each tab in turn, with events processed after each, lets
    // every tab fill its widgets before they are read.
    editor->show();
    QApplication::processEvents();
    for (int tab = 0; tab < editor->TabStrip1->count(); ++tab) {
        editor->TabStrip1->setCurrentIndex(tab);
        QApplication::processEvents();
    }
    QStringList lines;
    const auto widgets = editor->findChildren<QWidget *>();
    // Widgets are read in the order findChildren returns them, one line per widget as
    // "name=value". A grid adds one line per row, with its cells joined by '|'.
    for (QWidget *w : widgets) {
        const QString name = w->objectName() + u'=';
        if (auto *grid = qobject_cast<EditGrid *>(w)) {
            for (int r = 0; r < grid->Rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->Cols(); ++c)
                    cells << grid->TextMatrix(r, c);
                lines << name + cells.join(u'|');
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            lines << name + edit->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            lines << name + combo->currentText();
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            lines << name + spin->text();
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            lines << name + QString::number(check->isChecked());
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            lines << name + label->text();
        }
    }
    return lines.join(u'\n');
}

// The seven editors and the table each one edits.
struct EditorOfTable
{
    // The table whose keys the editor's records use.
    const char *table;
    // Makes a new editor, which the caller owns.
    std::function<EditorFrame *()> make;
};
// The seven editors with the tables they edit.
const EditorOfTable kEditors[] = {
    {"Task", [] { return new TaskEditor; }},
    {"Project", [] { return new ProjectEditor; }},
    {"Person", [] { return new PersonEditor; }},
    {"Company", [] { return new CompanyEditor; }},
    {"Material", [] { return new MaterialEditor; }},
    {"MonAccount", [] { return new AccountEditor; }},
    {"Document", [] { return new DocumentEditor; }},
};

TEST_F(ProgramTexts, EveryEditorShowsTheSameOnBothEngines)
{
    test::TempHome home;
    test::ScriptedPrompter prompter;
    // Any message an editor would show goes to the scripted prompter, and the test expects none.
    Session::current().setPrompter(&prompter);
    int shown = 0;
    for (const EditorOfTable &kind : kEditors) {
        // The first records of each kind; the demo gives them detail rows on every tab.
        QVector<long> all = keys(QStringLiteral("select PKey from ") + QLatin1String(kind.table) +
                                 QStringLiteral(" order by PKey"));
        // At most the first twelve records of each kind, in key order.
        if (all.size() > 12) all.resize(12);
        for (long key : all) {
            SCOPED_TRACE((QLatin1String(kind.table) + QString::number(key)).toStdString());
            expectSame(QStringLiteral("editor"), [&] {
                std::unique_ptr<EditorFrame> editor(kind.make());
                editor->pbTekKey = key;
                // A failed load yields the same "not loaded" text, which must then agree on all
                // engines.
                if (!editor->load()) return QStringLiteral("not loaded");
                return editorText(editor.get());
            });
            ++shown;
        }
    }
    // More than 40 editors must have been shown.
    EXPECT_GT(shown, 40);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();
    Session::current().setPrompter(nullptr);
}

// The editors' saves on both engines: the same edits through the same controls leave the same
// row behind (the time of the save aside), and a second window on the record that saved the
// same box after the first is told of the conflict on both. Last in this file: it changes rows.
TEST_F(ProgramTexts, EveryEditorSavesTheSameOnBothEngines)
{
    test::TempHome home;
    test::ScriptedPrompter prompter;
    Session::current().setPrompter(&prompter);
    // The first box of the General tab that holds a text (not a number or a date) a user may
    // change, and its first tick box; the typed text is the same on both engines.
    auto edit = [](EditorFrame *editor, const QString &typed) {
        editor->show();
        QApplication::processEvents();
        QWidget *general = editor->TabStrip1->widget(0);
        // Text made only of digits, spaces and . , : / - counts as a number or a date and is left
        // alone.
        static const QRegularExpression numberOrDate(QStringLiteral("^[\\d\\s.,:/-]+$"));
        QString box;
        for (QLineEdit *e : general->findChildren<QLineEdit *>()) {
            // A box is skipped if it is hidden, disabled, read-only, empty, a number or a date, or
            // the edit field inside a spin box or combo box.
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || e->text().isEmpty() ||
                numberOrDate.match(e->text()).hasMatch() ||
                qobject_cast<QAbstractSpinBox *>(e->parentWidget()) ||
                qobject_cast<QComboBox *>(e->parentWidget()))
                continue;
            e->setFocus();
            // The cursor goes to the end without a selection, so the typed text is appended to
            // what is already there.
            e->end(false);
            QTest::keyClicks(e, typed);
            box = e->text();
            break;
        }
        for (QCheckBox *c : general->findChildren<QCheckBox *>()) {
            if (!c->isVisible() || !c->isEnabled()) continue;
            // Clicking toggles the first visible, enabled tick box of the tab.
            c->click();
            break;
        }
        // The box's whole new text, or an empty text if no box qualified.
        return box;
    };
    int saved = 0;
    for (const EditorOfTable &kind : kEditors) {
        const QString table = QLatin1String(kind.table);
        QVector<long> all =
            keys(QStringLiteral("select PKey from ") + table + QStringLiteral(" order by PKey"));
        // The first three records of each table.
        if (all.size() > 3) all.resize(3);
        // Every column but the time and user stamps of the save.
        useFile();
        Recordset columns;
        // The select with PKey=0 is read only for its field names.
        ASSERT_TRUE(OpenRecordset(columns, QStringLiteral("select * from ") + table +
                                               QStringLiteral(" where PKey=0"))
                        .ok());
        QStringList kept;
        for (const Field &f : columns.fields())
            if (f.name.compare(u"TimeRecord", Qt::CaseInsensitive) != 0 &&
                f.name.compare(u"UserRecord", Qt::CaseInsensitive) != 0)
                kept << f.name;
        for (long key : all) {
            SCOPED_TRACE((table + QString::number(key)).toStdString());
            // Each engine edits and saves its own copy of the record, so the texts agree only if
            // each save stored the same thing.
            expectSame(QStringLiteral("edited box"), [&] {
                std::unique_ptr<EditorFrame> editor(kind.make());
                editor->pbTekKey = key;
                if (!editor->load()) return QStringLiteral("not loaded");
                const QString box = edit(editor.get(), QStringLiteral(" - edited"));
                // When the save fails, the prompter's messages make up the answer.
                if (!editor->commit())
                    return QStringLiteral("not saved: ") + prompter.texts().join(u'/');
                // What was typed is in the row as read back.
                const Answer row = answerOf(QStringLiteral("select * from ") + table +
                                            QStringLiteral(" where PKey=") + QString::number(key));
                // The answer says whether the box's new text appears anywhere in the row as read
                // back.
                return box + QStringLiteral(" saved, ") +
                       (row.rows.join(u'|').contains(box) ? QStringLiteral("read back")
                                                          : QStringLiteral("not read back"));
            });
            // The file's answer must contain none of "not loaded", "not saved" or "not read back".
            EXPECT_FALSE(m_last.contains(u"not ")) << m_last.toStdString();
            // The saved row, without its time and user stamps, must then be the same on all
            // engines.
            expectSameRows(QStringLiteral("select ") + kept.join(u',') + QStringLiteral(" from ") +
                           table + QStringLiteral(" where PKey=") + QString::number(key));
            ++saved;
        }
        // A table without records has no record to open in two windows.
        if (all.isEmpty()) continue;
        // Two windows on the first record: the later save of the same box is refused.
        expectSame(QStringLiteral("two windows"), [&] {
            // Both windows load the record before either one saves.
            std::unique_ptr<EditorFrame> first(kind.make()), second(kind.make());
            first->pbTekKey = second->pbTekKey = all.first();
            if (!first->load() || !second->load()) return QStringLiteral("not loaded");
            edit(first.get(), QStringLiteral(" one"));
            edit(second.get(), QStringLiteral(" two"));
            // Only the messages shown from here on count.
            const int before = int(prompter.texts().size());
            const bool one = first->commit();
            const bool two = second->commit();
            const QString told = prompter.texts().mid(before).join(u'/');
            // The answer is the two save results as 1 or 0 and the new messages, reduced to
            // "conflict" when they start with the conflict text.
            return QStringLiteral("%1 %2 %3")
                .arg(one)
                .arg(two)
                .arg(told.startsWith(QLatin1String("Someone else changed"))
                         ? QStringLiteral("conflict")
                         : told);
        });
        // The first save succeeds, and the second is refused with the conflict message.
        EXPECT_EQ(m_last, "1 0 conflict");
    }
    // At least fifteen saves across all seven tables.
    EXPECT_GE(saved, 15);
    Session::current().setPrompter(nullptr);
}

} // namespace
