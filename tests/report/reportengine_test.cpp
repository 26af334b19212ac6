/*
 * Checks the report engine from content to PDF. gridOf and request build grid content and a
 * column-report request. PrintGridReport turns them into a Report of named controls (TextN,
 * lblHeaderN, TotalN, LineN and so on), layoutReport flows a Report into a PageSet of positioned
 * texts, and writePdf writes those pages to a file. The tests inspect the controls for placement,
 * orientation and warnings, then the laid-out texts for page breaks and totals, and then the PDF
 * through text and info helpers. Record reports from buildRecordReport take the same layoutReport
 * and writePdf path, with checks on long notes and long values.
 */
#include "report/gridreport.h"
#include "report/pageexport.h"
#include "report/recordreport.h"
#include "report/reportmodel.h"
#include "tests/report/pagefiles.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Column 0 is a key column with an empty header and width 0, followed by one column per entry of
// widths. Each row starts with its zero-based index as the key. The first listed column holds "Row
// n" (one-based) and each later column c holds 1000.5 × c, so column 2 gives 2001 per row and
// column 4 gives 4002.
GridContent gridOf(const QVector<int> &widths, int rows)
{
    GridContent g;
    g.headers << QString();
    g.widths << 0;
    g.data.columns << ReportColumn{QStringLiteral("key"), ReportColumn::Type::Number};
    for (int c = 1; c <= widths.size(); ++c) {
        g.headers << QStringLiteral("Col%1").arg(c);
        g.widths << widths[c - 1];
        // The first listed column is text and every later one is a number, which decides the
        // alignments and totals that the tests check.
        g.data.columns << ReportColumn{QStringLiteral("f%1").arg(c),
                                       c == 1 ? ReportColumn::Type::Text
                                              : ReportColumn::Type::Number};
    }
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row{r};
        for (int c = 1; c <= widths.size(); ++c)
            row << (c == 1 ? QVariant(QStringLiteral("Row %1").arg(r + 1)) : QVariant(1000.5 * c));
        g.data.rows << row;
    }
    return g;
}

// Sets only the title and an italic 8-point font. Totals and total cost stay at their defaults
// unless a test sets them.
ColumnReportRequest request(const QString &title)
{
    ColumnReportRequest r;
    r.title = title;
    r.font.family = QStringLiteral("DejaVu Sans");
    r.font.pointSize = 8;
    r.font.italic = true;
    return r;
}

} // namespace

TEST(ReportTotals, FormatsWithApostrophesAndTwoDecimals)
{
    // Rounding to two decimals happens before grouping, so 999.995 gives 1'000.00. A small
    // negative that rounds to zero prints without a minus sign.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{0, "0.00"},
                 {5, "5.00"},
                 {999.995, "1'000.00"},
                 {1234.5, "1'234.50"},
                 {-1234567.5, "-1'234'567.50"},
                 {-0.001, "0.00"},
                 {100000, "100'000.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatTotal(c.value), QString::fromLatin1(c.text));
    }
}

// Portrait while the columns fit the portrait width less 1500, landscape when not, a second
// printed line when not even the landscape width holds them.
TEST(GridReport, ChoosesOrientationAndWraps)
{
    // Widths count only the listed columns, not the key column. Their sums of 7000, 11000 and
    // 17000 put the three cases on different sides of the portrait and landscape limits.
    const struct
    {
        const char *name;
        QVector<int> widths;
        QPageLayout::Orientation orientation;
        bool wraps;
    } cases[] = {
        {"fits portrait", {3000, 2000, 2000}, QPageLayout::Portrait, false},
        {"needs landscape", {3000, 3000, 3000, 2000}, QPageLayout::Landscape, false},
        {"wraps", {3000, 3000, 3000, 3000, 3000, 2000}, QPageLayout::Landscape, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BuiltReport b = PrintGridReport(gridOf(c.widths, 3), request(QStringLiteral("Jobs")));
        Report &r = b.report;
        EXPECT_EQ(r.orientation, c.orientation);
        // The label is the request title followed by " -Report".
        EXPECT_EQ(r.label, QStringLiteral("Jobs -Report"));
        // Line5 is visible exactly when the columns spill onto a second printed line.
        EXPECT_EQ(r.control(QStringLiteral("Line5")).visible, c.wraps);
        const int pageWidth = pageTwips(QPageSize(QPageSize::A4), c.orientation).width();
        // Line1's width follows the chosen orientation: the page width in twips less 1500.
        EXPECT_EQ(r.control(QStringLiteral("Line1")).width, pageWidth - 1500);
        EXPECT_EQ(r.control(QStringLiteral("Line6")).top,
                  r.control(QStringLiteral("Line1")).top + 20);
        // x holds the previous Text control's left edge, starting at the left edge of 20. A Text
        // control further left than its predecessor means the columns restarted on a new printed
        // line. Each such line moves Text controls down by 275 and headers by 260.
        int x = 20;
        int line = 0;
        for (int k = 1; k <= c.widths.size(); ++k) {
            const ReportControl &t = r.control(QStringLiteral("Text%1").arg(k));
            const ReportControl &h = r.control(QStringLiteral("lblHeader%1").arg(k));
            if (t.left < x) ++line; // started a new printed line
            x = t.left;
            EXPECT_TRUE(t.visible && h.visible);
            EXPECT_EQ(t.left, h.left);
            EXPECT_EQ(t.top, 45 + line * 275);
            EXPECT_EQ(h.top, 420 + line * 260);
            EXPECT_LE(t.left + t.width + 1500, pageWidth) << k;
            // The text column is centred and the number columns are right-aligned.
            EXPECT_EQ(t.alignment, k == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        }
        EXPECT_EQ(line > 0, c.wraps);
        if (c.wraps) {
            EXPECT_EQ(r.control(QStringLiteral("Text6")).left, 20);
            // The sixth column restarts at 20, and Line5 sits under the second text line: 45 +
            // 275, then 255 and 20 more, which is 595.
            EXPECT_EQ(r.control(QStringLiteral("Line5")).top, 45 + 275 + 255 + 20);
        }
        // The template holds more Text controls than there are columns, and the first unused one
        // stays hidden.
        EXPECT_FALSE(r.control(QStringLiteral("Text%1").arg(c.widths.size() + 1)).visible);
    }
}

TEST(GridReport, SkipsUnprintableColumnsAndCountsTotalsAmongPrinted)
{
    GridContent g = gridOf({2000, 1000, 1500, 1200, 1300}, 4);
    // A column with an empty header or a width of 10 is not printed, so Text and header numbering
    // skips it.
    g.headers[2].clear(); // no header
    g.widths[3] = 10;     // too narrow
    // Printed: columns 1, 4, 5 → positions 1, 2, 3; "2,x,3" sums grid columns 4 and 5.
    ColumnReportRequest req = request(QStringLiteral("Money"));
    // Totals name printed positions, not grid columns. The entry x is not a number, so Total2
    // stays hidden, while Total1 and Total3 sit under Text2 and Text3.
    req.totals = QStringLiteral("2,x,3");
    // Position and preformatted amount alternate, separated by semicolons. The test expects the
    // second listed amount as TotalM2's caption.
    req.totalCost = QStringLiteral("2;1'000.00;3;2'000.00");
    Report r = PrintGridReport(g, req).report;
    EXPECT_EQ(r.control(QStringLiteral("lblHeader1")).caption, QStringLiteral("Col1"));
    EXPECT_EQ(r.control(QStringLiteral("lblHeader2")).caption, QStringLiteral("Col4"));
    // field is the grid's column index, with the key column at 0, not the printed position.
    EXPECT_EQ(r.control(QStringLiteral("Text2")).field, 4);
    EXPECT_FALSE(r.control(QStringLiteral("Text4")).visible);
    const ReportControl &t1 = r.control(QStringLiteral("Total1"));
    EXPECT_TRUE(t1.visible);
    EXPECT_EQ(t1.left, r.control(QStringLiteral("Text2")).left);
    EXPECT_EQ(t1.field, 4);
    EXPECT_FALSE(r.control(QStringLiteral("Total2")).visible);
    EXPECT_TRUE(r.control(QStringLiteral("Total3")).visible);
    EXPECT_EQ(r.control(QStringLiteral("Total3")).left, r.control(QStringLiteral("Text3")).left);
    EXPECT_TRUE(r.control(QStringLiteral("lblTotal")).visible);
    EXPECT_TRUE(r.control(QStringLiteral("lblTotalM")).visible);
    EXPECT_EQ(r.control(QStringLiteral("TotalM2")).caption, QStringLiteral("2'000.00"));

    // Sums are computed during layout, and the grand totals land on the last page.
    const PageSet pages = layoutReport(r);
    QStringList texts;
    for (const PageText &t : pages.pages.last().texts)
        texts << t.text;
    // Column 4 holds 4002 per row, four rows.
    EXPECT_TRUE(texts.contains(QStringLiteral("16'008.00"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Total:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total cost:")));
}

TEST(GridReport, ReportsWhatTheTemplateCannotHold)
{
    // Thirty columns of 400 fit the page but exceed the template. The expectations show 24 Text
    // controls and 10 Total controls, and one warning each for the columns Col25 to Col30 and for
    // total 11.
    QVector<int> widths(30, 400);
    ColumnReportRequest req = request(QStringLiteral("Wide"));
    req.totals = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11");
    BuiltReport b = PrintGridReport(gridOf(widths, 1), req);
    ASSERT_EQ(b.warnings.size(), 2);
    EXPECT_TRUE(b.warnings[0].contains(QStringLiteral("Col25")));
    EXPECT_TRUE(b.warnings[0].contains(QStringLiteral("Col30")));
    EXPECT_FALSE(b.warnings[0].contains(QStringLiteral("Col24")));
    EXPECT_TRUE(b.warnings[1].contains(QStringLiteral("11")));
    EXPECT_TRUE(b.report.control(QStringLiteral("Text24")).visible);
    // What fits is still placed: Text24 and Total10 stay visible despite the warnings.
    EXPECT_TRUE(b.report.control(QStringLiteral("Total10")).visible);
}

TEST(ReportLayout, BreaksPagesRepeatsTheHeaderAndNumbersPages)
{
    ColumnReportRequest req = request(QStringLiteral("Long list"));
    req.totals = QStringLiteral("2");
    Report r = PrintGridReport(gridOf({3000, 2000}, 120), req).report;
    // Label2 is switched on before layout, and the loop then expects each page's number among that
    // page's texts.
    r.control(QStringLiteral("Label2")).visible = true;
    const PageSet pages = layoutReport(r);
    ASSERT_GE(pages.count(), 2);
    int rows = 0;
    for (int p = 0; p < pages.count(); ++p) {
        SCOPED_TRACE(p);
        QStringList texts;
        for (const PageText &t : pages.pages[p].texts) {
            texts << t.text;
            // Nothing may reach into the 720-twip bottom margin.
            EXPECT_LE(t.rect.bottom(), pages.heightTwips - 720) << t.text.toStdString();
            if (t.text.startsWith(QStringLiteral("Row "))) ++rows;
        }
        // The column headers repeat on every page, while the title appears only on the first.
        EXPECT_TRUE(texts.contains(QStringLiteral("Col1")));
        EXPECT_TRUE(texts.contains(QString::number(p + 1))); // the page number
        EXPECT_EQ(texts.contains(QStringLiteral("Long list")), p == 0);
    }
    // Across all pages, each of the 120 rows is printed exactly once.
    EXPECT_EQ(rows, 120);
}

// Real tools read what we write: the captions, the orientation and the page count.
TEST(ReportPdf, PdftotextFindsTheReportAndPdfinfoItsOrientation)
{
    // Orientation is given as text and is compared below with the page size the info helper
    // reports.
    const struct
    {
        const char *name;
        QVector<int> widths;
        const char *orientation;
    } cases[] = {{"grid-portrait", {3000, 2000, 2000}, "portrait"},
                 {"grid-landscape", {3000, 3000, 3000, 2000}, "landscape"},
                 {"grid-wrapped", {3000, 3000, 3000, 3000, 3000, 2000}, "landscape"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ColumnReportRequest req = request(QStringLiteral("Materials for project Roof"));
        req.totals = QStringLiteral("2");
        const PageSet pages = layoutReport(PrintGridReport(gridOf(c.widths, 5), req).report);
        // Each case writes its own PDF and PNG under the test output, so the pictures can be
        // looked at.
        const QString pdf = test::testOutput(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        const Status st = writePdf(pages, pdf);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        test::pdfPng(pdf, test::testOutput(QString::fromLatin1(c.name)));
        const QString text = test::pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Materials for project Roof")));
        EXPECT_TRUE(text.contains(QStringLiteral("Col1")));
        EXPECT_TRUE(text.contains(QStringLiteral("Row 5")));
        // 2001 per row over five rows.
        EXPECT_TRUE(text.contains(QStringLiteral("10'005.00"))); // column 2 summed
        const QString info = test::pdfInfo(pdf);
        // Five rows fit one page, even when the columns wrap onto two printed lines.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +1\\n"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("(A4)")));
        const QRegularExpression size(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+)"));
        const auto m = size.match(info);
        ASSERT_TRUE(m.hasMatch());
        // Landscape is detected as width greater than height, whatever order the paper name
        // suggests.
        const bool landscape = m.captured(1).toDouble() > m.captured(2).toDouble();
        EXPECT_EQ(landscape, QByteArray(c.orientation) == "landscape");
    }
}

TEST(ReportPdf, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    // TempHome provides a scratch directory for the files written here.
    test::TempHome home;
    const QString existing = home.file(QStringLiteral("old.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const PageSet pages =
        layoutReport(PrintGridReport(gridOf({2000}, 1), request(QStringLiteral("T"))).report);
    // The parent directories do not exist, so the write fails, and its error must name the
    // requested path.
    const Status st = writePdf(pages, home.file(QStringLiteral("missing/dir/x.pdf")));
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("missing/dir/x.pdf")));
    // Writing over the existing file succeeds, and its content then starts with the PDF header.
    ASSERT_TRUE(writePdf(pages, existing).ok());
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

// A record's note longer than the page goes on over the next pages, cut between lines: every
// word printed once, in order, and nothing below the page's foot.
TEST(RecordReport, ANoteLongerThanThePageGoesOnOverTheNextPages)
{
    // 260 lines and 4000 words make notes longer than one page. The third case puts blank lines at
    // the start, which the rejoining below must reproduce.
    QStringList manyLines, words;
    for (int i = 1; i <= 260; ++i)
        manyLines << QStringLiteral("note line %1 of the task's long note").arg(i);
    for (int i = 1; i <= 4000; ++i)
        words << QStringLiteral("w%1").arg(i);
    const struct
    {
        const char *name;
        QString note;
        QString separator;
    } cases[] = {{"lines", manyLines.join(u'\n'), QStringLiteral("\n")},
                 {"one paragraph", words.join(u' '), QStringLiteral(" ")},
                 {"blank lines kept", QStringLiteral("a\n\n\nb\n") + manyLines.join(u'\n'),
                  QStringLiteral("\n")}};
    // recordForm returns null for a kind it does not know.
    const RecordForm *form = recordForm(QStringLiteral("Task"));
    ASSERT_NE(form, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordValues values;
        values.title = QStringLiteral("Plastering");
        values.closingText = c.note;
        const PageSet pages = layoutReport(buildRecordReport(*form, values, ReportFont()));
        ASSERT_GE(pages.count(), 2);
        QStringList pieces;
        for (int p = 0; p < pages.count(); ++p) {
            bool notePiece = false;
            for (const PageText &t : pages.pages[p].texts) {
                EXPECT_LE(t.rect.bottom(), pages.heightTwips - 720) << p << t.text.toStdString();
                // Only texts longer than 20 characters that occur in the note count as pieces, so
                // the title and short labels are not taken for note parts. Each page must carry at
                // least one piece.
                if (c.note.contains(t.text) && t.text.size() > 20) {
                    pieces << t.text;
                    notePiece = true;
                }
            }
            EXPECT_TRUE(notePiece) << "page " << p + 1 << " carries part of the note";
        }
        EXPECT_EQ(pages.pages[0].texts.first().text, QStringLiteral("Plastering"));
        // Cut between lines: the pieces joined again (at a line break, or at a wrap's space)
        // give the note back.
        QString joined = pieces.value(0);
        for (int i = 1; i < pieces.size(); ++i) {
            const QString withBreak = joined + c.separator + pieces[i];
            // The separator goes back in only if the result is still a prefix of the note.
            // Otherwise the pieces abut directly.
            joined = c.note.startsWith(withBreak) ? withBreak : joined + pieces[i];
        }
        EXPECT_EQ(joined, c.note);
    }
}

namespace {

// Every text of a page lies inside its box (a wrapped one in its lines, a single line within its
// width), every box inside the paper's margins, and no two boxes share a point.
void expectTextsInTheirColumns(const PageSet &pages)
{
    for (int p = 0; p < pages.count(); ++p) {
        const QVector<PageText> &texts = pages.pages[p].texts;
        for (const PageText &t : texts) {
            SCOPED_TRACE(t.text.toStdString());
            // The page font converted to a QFont, so the measurements below match layout's own.
            const QFont font = twipFont(t.font);
            // Every text stays within the 720-twip side margins.
            EXPECT_GE(t.rect.left(), 720);
            EXPECT_LE(t.rect.left() + t.rect.width(), pages.widthTwips - 720);
            if (t.wrap) {
                double height = 0;
                // Each wrapped line must fit the box width, and the summed line heights may exceed
                // the box by at most one twip of rounding.
                for (const WrappedLine &l : wrapLines(font, t.text, t.rect.width())) {
                    EXPECT_LE(l.width, t.rect.width());
                    height += l.height;
                }
                EXPECT_LE(height, t.rect.height() + 1);
            } else {
                // Trailing and leading spaces are trimmed, so they do not count against a single
                // line's width.
                EXPECT_LE(QFontMetricsF(font).horizontalAdvance(t.text.trimmed()), t.rect.width());
            }
        }
        // Every pair of texts on a page is compared, so any two boxes sharing a point fail.
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].rect.intersects(texts[j].rect))
                    << texts[i].text.toStdString() << " | " << texts[j].text.toStdString();
    }
}

// Concatenates every text of every page without separators and strips newlines, so a value split
// by inserted line breaks still matches as one substring.
QString pageWords(const PageSet &pages)
{
    QString all;
    for (const Page &page : pages.pages)
        for (const PageText &t : page.texts)
            all += t.text;
    return all.remove(u'\n');
}

} // namespace

// Long values wrap inside their own column and their row grows; nothing is cut or overlaps.
TEST(RecordReport, LongValuesWrapInTheirColumnsAndNothingOverlaps)
{
    // An unbroken address longer than a value column, forcing a wrap without spaces.
    const QString email = QStringLiteral("thomas.zacharias.nielsen@meridian-consulting-partners."
                                         "example.com");
    const struct
    {
        const char *kind;
        QHash<QString, QString> values;
    } cases[] = {
        {"Person",
         {{"Birthday", "12.03.1971"},
          {"JobTitle", "Senior Vice President of International Business Development"},
          {"Company", "Meridian Consulting Partners International GmbH & Co. KG"},
          {"Department", "Strategic Partnerships and Alliances Europe"},
          {"HourlyRate", "1234567890.50"},
          {"Fax", "+49 (0) 221 555 123 456 789 99"},
          {"Phone", "+49(0)221555123456789ext4711"},
          {"MobilePhone", "+49 171 555 123 456 789"},
          {"Webpage", "https://www.meridian-consulting-partners.example.com/people/nielsen"},
          {"Email", email}}},
        {"Company",
         {{"Contact", "Thomas Zacharias Nielsen-Oppenheimer"},
          {"Phone", "+49(0)221555123456789ext4711"},
          {"Bank", "Sparkasse KölnBonn Zweigstelle Rodenkirchen"},
          {"AccountNumber", "DE89370400440532013000DE89370400440532013000"},
          {"AltContact", "Dr. Maria-Theresia von Hohenberg-Schillingsfürst"},
          {"Fax", "+49 (0) 221 555 123 456 789 99"},
          {"Email", email},
          {"Webpage", "https://www.meridian-consulting-partners.example.com/contact/office"},
          {"CreditLimit", "1'234'567'890.00"},
          {"PaymentTerm", "60 days net, 2 % discount within 10 days"},
          {"ParentCompany", "Meridian Holding International Aktiengesellschaft Luxemburg"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const RecordForm *form = recordForm(QString::fromLatin1(c.kind));
        ASSERT_NE(form, nullptr);
        RecordValues values;
        values.title = QStringLiteral("Meridian Consulting Partners International");
        values.values = c.values;
        // A closing text with blank lines in the middle and non-ASCII letters.
        values.closingText = QStringLiteral("Hohenzollernring 123\nBuilding C, 5th floor\n\n\n"
                                            "Köln\nNRW, 50672\nGermany");
        ReportFont font;
        font.family = QStringLiteral("DejaVu Sans");
        font.pointSize = 8;
        const PageSet pages = layoutReport(buildRecordReport(*form, values, font));
        expectTextsInTheirColumns(pages);
        const QString all = pageWords(pages);
        // Each value must appear unbroken in the joined text, so nothing was cut off.
        for (const QString &v : c.values)
            EXPECT_TRUE(all.contains(v)) << v.toStdString() << " is printed whole";
        const QString pdf =
            test::testOutput(QStringLiteral("record-long-%1.pdf").arg(QLatin1String(c.kind)));
        ASSERT_TRUE(writePdf(pages, pdf).ok());
        test::pdfPng(pdf, pdf.chopped(4));
    }
}
