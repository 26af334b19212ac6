// Printing and exporting what a list window shows.
#include "browse/filterclause.h"
#include "browse/filterstate.h"
#include "browse/listchart.h"
#include "browse/listmodel.h"
#include "browse/listprint.h"
#include "browse/listwindow.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "report/previewwindow.h"
#include "report/printjob.h"
#include "tests/browse/browsefixture.h"
#include "tests/report/pagefiles.h"
#include "tests/support/scriptedprompter.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace velmora;

// buildListReport places each column after the previous one's width plus a gap. Text2 starts at 20
// + 3000 + 50: the left edge, the Name width, then a gap of 50.
TEST(ListReport, AlignsByTypeAndTurnsOrWrapsWhenWide)
{
    ListTable t;
    t.captions = {QStringLiteral("Name"), QStringLiteral("Rate"), QStringLiteral("Birthday")};
    t.widths = {3000, 1200, 1500};
    t.types = {AdoType::VarWChar, AdoType::Double, AdoType::Date};
    t.rows = {{QStringLiteral("Adams"), QStringLiteral("12.5"), QStringLiteral("1/2/1980")}};
    BuiltReport b = buildListReport(t, QStringLiteral("Person"), ReportFont());
    Report &r = b.report;
    // The report's heading and label are both worked from the list name "Person".
    EXPECT_EQ(r.control(QStringLiteral("Label1")).caption, QStringLiteral("Persons"));
    EXPECT_EQ(r.label, QStringLiteral("Persons -Report"));
    EXPECT_EQ(r.orientation, QPageLayout::Portrait);
    // Text cells sit left, doubles sit right and dates are centred. The Rate header is centred
    // even though its cells sit right.
    EXPECT_EQ(r.control(QStringLiteral("Text1")).alignment, Qt::AlignLeft);
    EXPECT_EQ(r.control(QStringLiteral("Text2")).alignment, Qt::AlignRight);
    EXPECT_EQ(r.control(QStringLiteral("Text3")).alignment, Qt::AlignHCenter);
    EXPECT_EQ(r.control(QStringLiteral("lblHeader2")).alignment, Qt::AlignHCenter);
    EXPECT_EQ(r.control(QStringLiteral("Text2")).left, 20 + 3000 + 50);

    // Three more columns 2500 wide bring the widths to 13200 plus gaps. That no longer fits in
    // portrait, so the page turns to landscape.
    for (int i = 0; i < 3; ++i) {
        t.captions << QStringLiteral("More%1").arg(i);
        t.widths << 2500;
        t.types << AdoType::VarWChar;
    }
    EXPECT_EQ(buildListReport(t, QStringLiteral("Person"), ReportFont()).report.orientation,
              QPageLayout::Landscape);
    // One more column, 4000 wide, does not fit even in landscape. Line5 becomes visible, and the
    // seventh column starts a new row at the left edge, 20.
    t.captions << QStringLiteral("Last");
    t.widths << 4000;
    t.types << AdoType::VarWChar;
    Report wrapped = buildListReport(t, QStringLiteral("Person"), ReportFont()).report;
    EXPECT_TRUE(wrapped.control(QStringLiteral("Line5")).visible);
    EXPECT_EQ(wrapped.control(QStringLiteral("Text7")).left, 20);
}

TEST(ListExport, CsvQuotesWhatNeedsIt)
{
    // A cell is quoted when it holds a comma, a quote or a line break, or when it starts with a
    // space. Quotes inside are doubled, rows end with CRLF, an empty last cell stays empty, and
    // other text is written as UTF-8.
    ListTable t;
    t.captions = {QStringLiteral("Name"), QStringLiteral("Note")};
    t.rows = {{QStringLiteral("O'Brien, Ann"), QStringLiteral("said \"hi\"")},
              {QStringLiteral("Zoë"), QStringLiteral("two\nlines")},
              {QStringLiteral(" padded"), QString()}};
    EXPECT_EQ(csvBytes(t), QByteArray("\xEF\xBB\xBF"
                                      "Name,Note\r\n"
                                      "\"O'Brien, Ann\",\"said \"\"hi\"\"\"\r\n"
                                      "Zo\xC3\xAB,\"two\nlines\"\r\n"
                                      "\" padded\",\r\n"));
}

// Cells that a spreadsheet would run as formulas are written as text; numbers, in the C form or
// the user's, stay numbers.
TEST(ListExport, CsvCellsNeverRunAsFormulas)
{
    // A cell starting with =, @, +, -, a tab or a carriage return gets a leading apostrophe.
    // Quoting follows the usual rules, so the apostrophe ends up inside the quotes. "-12.5" and
    // "+7" read as numbers and stay as they are. An = in the middle of a cell changes nothing, and
    // an apostrophe or a pipe alone does not force quotes.
    const struct
    {
        const char *cell;
        QByteArray written;
    } cases[] = {
        {"=HYPERLINK(\"http://x.test\",\"click\")",
         "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"click\"\")\""},
        {"@SUM(1+1)*cmd|' /C calc'!A0", "'@SUM(1+1)*cmd|' /C calc'!A0"},
        {"+1+cmd", "'+1+cmd"},
        {"-2+3", "'-2+3"},
        {"\tTab", "'\tTab"},
        {"\r=1", "\"'\r=1\""},
        {"-12.5", "-12.5"},
        {"+7", "+7"},
        {"Acme = best", "Acme = best"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        ListTable t;
        t.captions = {QStringLiteral("Company")};
        t.rows = {{QString::fromUtf8(c.cell)}};
        EXPECT_EQ(csvBytes(t), QByteArray("\xEF\xBB\xBF"
                                          "Company\r\n") +
                                   c.written + "\r\n");
    }
    // With German as the default locale, "-1,5" is a number in the user's form. It gets no
    // apostrophe, but it is quoted for its comma.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ListTable t;
    t.captions = {QStringLiteral("Amount")};
    t.rows = {{QStringLiteral("-1,5")}};
    const QByteArray german = csvBytes(t);
    // The locale is restored before checking, so a failed expectation cannot leave later tests in
    // German.
    QLocale::setDefault(before);
    EXPECT_EQ(german, QByteArray("\xEF\xBB\xBF"
                                 "Amount\r\n\"-1,5\"\r\n"));
}

namespace {

// A person list whose filter lets through names from "brown" to "o'neil".
struct FilteredPersons
{
    // Members are built in this order and destroyed in reverse, so the window goes before the
    // prompter and the database.
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    ListWindow w{ListWindow::Form::Mdi};

    FilteredPersons()
    {
        fx.run("insert into Person (LastName, HourlyRate) values ('Adams', 10), ('brown', 20), "
               "('O''Brien', 30.5), ('o''neil', 40), ('Zed', 50)");
        // The filter is written to the settings file before load, so the window applies it when it
        // opens the list.
        FilterState state(*filterDefinition(QStringLiteral("Person")));
        state.setValue(QStringLiteral("chkLastName"), QStringLiteral("1"));
        state.setValue(QStringLiteral("txtLastNameFrom"), QStringLiteral("brown"));
        state.setValue(QStringLiteral("txtLastName"), QStringLiteral("o'neil"));
        EXPECT_TRUE(state.write(settingsFile(), true).ok());
        w.pbRegim = QStringLiteral("Person");
        w.resize(900, 520);
        w.load();
        w.show();
    }
    // Both dialog hooks are cleared so that later tests never reach lambdas holding references to
    // this test's locals.
    ~FilteredPersons()
    {
        setSaveDialog({});
        setPrintDialog({});
    }
};

} // namespace

TEST(ListExport, WritesTheFilteredRowsOfTheShownColumns)
{
    FilteredPersons p;
    // The path has no extension; the export adds ".csv".
    const QString path = p.fx.home().file(QStringLiteral("persons"));
    setSaveDialog(
        [&](const QString &, const QString &, const QString &, QWidget *) { return path; });
    p.w.cmdExport->click();
    QFile f(path + QStringLiteral(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    // There are four lines: the header plus brown, O'Brien and o'neil. The range keeps its own
    // bounds and ignores case, since O'Brien is in and Zed is out.
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << csv.toStdString();
    // The header shows the model's caption for LastName, whatever that caption is.
    EXPECT_TRUE(lines[0].contains(
        p.w.model()
            ->headerData(p.w.model()->fields().indexOf(QStringLiteral("LastName")), Qt::Horizontal)
            .toString()));
    EXPECT_TRUE(csv.contains(QStringLiteral("O'Brien")));
    EXPECT_FALSE(csv.contains(QStringLiteral("Zed")));
    EXPECT_FALSE(csv.contains(QStringLiteral("Adams")));

    // A folder that cannot be written is reported, nothing is left behind.
    setSaveDialog([&](const QString &, const QString &, const QString &, QWidget *) {
        return p.fx.home().file(QStringLiteral("none/x.csv"));
    });
    p.w.cmdExport->click();
    ASSERT_EQ(p.prompter.texts().size(), 1);
    EXPECT_TRUE(p.prompter.texts()[0].contains(QStringLiteral("none/x.csv")));
}

TEST(ListPrint, PreviewsTheFilteredListPrintsOnceAndSavesPdf)
{
    FilteredPersons p;
    // printList opens a preview of the filtered rows; the report label becomes the window title.
    PreviewWindow *preview = p.w.printList();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Persons -Report"));
    ASSERT_EQ(preview->pages().count(), 1);
    EXPECT_EQ(preview->pageBoxText(), QStringLiteral("1 / 1"));
    preview->resize(900, 700);
    test::savePng(preview, QStringLiteral("report-list-preview"));

    const QString pdf = p.fx.home().file(QStringLiteral("list.pdf"));
    ASSERT_TRUE(preview->savePdf(pdf).ok());
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Persons")));
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien")));
    EXPECT_FALSE(text.contains(QStringLiteral("Zed")));

    // Printing goes through the dialog once; the second Print does nothing.
    const QString printed = p.fx.home().file(QStringLiteral("printed.pdf"));
    int dialogs = 0;
    // The print-dialog hook receives the printer and the page count. Pointing the printer at a PDF
    // file lets the printed text be read back.
    setPrintDialog([&](QPrinter &printer, int count, QWidget *) {
        ++dialogs;
        EXPECT_EQ(count, 1);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    EXPECT_TRUE(preview->print());
    EXPECT_TRUE(preview->hasPrinted());
    EXPECT_TRUE(test::pdfText(printed).contains(QStringLiteral("O'Brien")));
    // A second Print returns false without opening the dialog, so dialogs stays at 1.
    EXPECT_FALSE(preview->print());
    EXPECT_EQ(dialogs, 1);
    // Previewing, saving and printing must not have shown any message.
    EXPECT_TRUE(p.prompter.texts().isEmpty()) << p.prompter.texts().join(u'\n').toStdString();
    preview->close();
}

namespace {

// A chart that pages itself: three strips of two blocks, each page naming itself.
class PagedChart : public ListChart
{
public:
    using ListChart::ListChart;
    // rebuild and currentKey do nothing here; only paging and export are exercised.
    Status rebuild(const QString &, QString *) override { return {}; }
    long currentKey() const override { return 0; }
    ListTable exportTable() const override
    {
        ListTable t;
        t.captions = {QStringLiteral("Name"), QStringLiteral("2026-12-13")};
        t.rows = {{QStringLiteral("Chart row"), QStringLiteral("8")}};
        return t;
    }
    // The page size asked for is kept so the test can check the area the preview offers. The field
    // is mutable because pageCount is const.
    int pageCount(const QSize &page) const override
    {
        lastPage = page;
        return 6;
    }
    // Each page draws a border and "Chart page n", counted from 1, so the pages can be told apart
    // in the PDF.
    void paintPage(QPainter &p, const QRect &page, int index) const override
    {
        p.drawRect(page.adjusted(0, 0, -1, -1));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        p.drawText(page.adjusted(10, 10, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Chart page %1").arg(index + 1));
    }
    mutable QSize lastPage;
};

} // namespace

TEST(ListPrint, AChartPrintsItsOwnPagesThroughThePreview)
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    PagedChart *made = nullptr;
    // The factory offers a chart only for the Task list, and keeps the built PagedChart in made so
    // the test can inspect it.
    setListChartFactory([&](const QString &regim) -> std::optional<ListChartProvider> {
        if (regim != QStringLiteral("Task")) return std::nullopt;
        return ListChartProvider{QStringLiteral("chkGantt"), QStringLiteral("Gantt"), QString(),
                                 [&](QWidget *parent) { return made = new PagedChart(parent); }};
    });
    ListWindow w(ListWindow::Form::Mdi);
    w.pbRegim = QStringLiteral("Task");
    w.resize(900, 520);
    w.load();
    w.show();
    // While the chart is shown, printList prints the chart's own pages instead of the list rows.
    w.showChart(true);
    ASSERT_NE(made, nullptr);
    PreviewWindow *preview = w.printList();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Task Gantt Chart"));
    ASSERT_EQ(preview->pages().count(), 6);
    // Inside the 700-twip margins of A4 portrait, in screen pixels.
    EXPECT_EQ(made->lastPage, QSize((11906 - 1400) / 15, (16838 - 1400) / 15));
    preview->goToPage(2);
    EXPECT_EQ(preview->pageBoxText(), QStringLiteral("2 / 6"));
    preview->resize(700, 800);
    preview->chooseZoom(QStringLiteral("50"));
    test::savePng(preview, QStringLiteral("report-chart-preview"));
    const QString pdf = fx.home().file(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(preview->savePdf(pdf).ok());
    const QString text = test::pdfText(pdf);
    // The PDF's information must report six pages exactly once.
    EXPECT_EQ(test::pdfInfo(pdf).count(QStringLiteral("Pages:           6")), 1);
    test::pdfPng(pdf, test::testOutput(QStringLiteral("report-chart")));
    preview->close();

    // Export while the chart shows writes the chart's rows, not the list hidden behind it.
    const QString csv = fx.home().file(QStringLiteral("chart.csv"));
    setSaveDialog([&](const QString &, const QString &, const QString &, QWidget *) { return csv; });
    w.cmdExport->click();
    setSaveDialog({});
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The export writes the chart's exportTable, including its date-like caption, unchanged.
    EXPECT_EQ(written.readAll(), QByteArray("\xEF\xBB\xBFName,2026-12-13\r\nChart row,8\r\n"));
    // Hiding the chart and clearing the factory keep later tests on plain lists.
    w.showChart(false);
    setListChartFactory({});
}
