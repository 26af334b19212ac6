#include "report/gridpages.h"
#include "report/pageexport.h"
#include "tests/report/pagefiles.h"
#include "tests/support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A grid with two header rows and `dataRows` data rows; every cell reads "r<row>c<col>".
PrintGrid grid(const QVector<int> &widths, int dataRows, int rowHeight = 300)
{
    PrintGrid g;
    g.columnWidths = widths;
    g.rowHeights = QVector<int>(dataRows + 2, rowHeight);
    for (int r = 0; r < dataRows + 2; ++r) {
        QVector<PrintCell> row;
        for (int c = 0; c < widths.size(); ++c) {
            PrintCell cell;
            cell.text = QStringLiteral("r%1c%2").arg(r).arg(c);
            row << cell;
        }
        g.cells << row;
    }
    return g;
}

QStringList textsOf(const Page &page)
{
    QStringList texts;
    for (const PageText &t : page.texts)
        texts << t.text;
    return texts;
}

} // namespace

// Three strips of two columns each, rows for two blocks: pages 1-3 are the first block's
// strips, 4-6 the second's, each with the header rows.
TEST(GridPages, StripsAndBlocksAreNumberedBlockByBlock)
{
    const QVector<int> widths{0, 5000, 5000, 5000, 5000, 5000, 5000};
    PreviewSettings s; // 700 twips margins, portrait A4: 10466 twips between the margins
    const int rowsPerBlock = (16838 - 700 - 700 - 20) / 300 - 2;
    const PageSet set = buildGridPages(grid(widths, rowsPerBlock + 3), s);
    ASSERT_EQ(set.count(), 6);
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p + 1);
        const QStringList texts = textsOf(set.pages[p]);
        const int strip = p % 3;
        const int firstColumn = strip * 2 + 1;
        EXPECT_TRUE(texts.contains(QStringLiteral("r0c%1").arg(firstColumn)));
        EXPECT_TRUE(texts.contains(QStringLiteral("r1c%1").arg(firstColumn + 1)));
        EXPECT_FALSE(texts.contains(QStringLiteral("r2c%1").arg(firstColumn + 2)));
        const int firstData = p < 3 ? 2 : rowsPerBlock + 2;
        EXPECT_TRUE(texts.contains(QStringLiteral("r%1c%2").arg(firstData).arg(firstColumn)))
            << texts.join(u' ').toStdString();
        for (const PageText &t : set.pages[p].texts) {
            EXPECT_LE(t.rect.right(), set.widthTwips - s.leftMargin);
            EXPECT_LE(t.rect.bottom(), set.heightTwips - s.bottomMargin);
        }
    }
    EXPECT_FALSE(textsOf(set.pages[0]).contains(QStringLiteral("r1c1"))); // prints empty
}

TEST(GridPages, EdgeCases)
{
    PreviewSettings s;
    EXPECT_EQ(buildGridPages(grid({0, 1000, 1000}, 0), s).count(), 0); // headers only

    // One column wider than the page is cut to it: no blank page before it.
    const PageSet wide = buildGridPages(grid({0, 30000}, 2), s);
    ASSERT_EQ(wide.count(), 1);
    for (const PageText &t : wide.pages[0].texts)
        EXPECT_LE(t.rect.right(), wide.widthTwips - s.leftMargin);

    // A column of width 1 and column 0 are never printed; equal headers print once, over all
    // their cells, and again at the start of the next strip.
    PrintGrid g = grid({2000, 1, 1500, 1500, 6000, 1500}, 1);
    for (int c = 2; c <= 5; ++c)
        g.cells[0][c].text = QStringLiteral("May");
    const PageSet strips = buildGridPages(g, s);
    ASSERT_EQ(strips.count(), 2);
    const QStringList texts = textsOf(strips.pages[0]);
    EXPECT_FALSE(texts.contains(QStringLiteral("r2c0")));
    EXPECT_FALSE(texts.contains(QStringLiteral("r2c1")));
    EXPECT_EQ(texts.count(QStringLiteral("May")), 1);
    for (const Page &page : strips.pages) {
        int widths = 0;
        for (const PageText &t : page.texts)
            if (t.text == QStringLiteral("May")) widths += t.rect.width();
        EXPECT_EQ(widths, &page == &strips.pages[0] ? 1500 + 1500 + 6000 : 1500);
    }

    // Landscape from the settings.
    s.orientation = 2;
    const PageSet land = buildGridPages(grid({0, 1000}, 1), s);
    EXPECT_GT(land.widthTwips, land.heightTwips);
    EXPECT_EQ(land.orientation, QPageLayout::Landscape);
}

TEST(GridPages, ZoomRangeAndMarginInput)
{
    EXPECT_EQ(typedZoom(QStringLiteral("5")), 10);
    EXPECT_EQ(typedZoom(QStringLiteral("300")), 200);
    EXPECT_EQ(typedZoom(QStringLiteral("75")), 75);
    EXPECT_FALSE(typedZoom(QStringLiteral("big")).has_value());

    const struct
    {
        bool all;
        int from, to, count, first, last;
    } ranges[] = {{false, 5, 2, 10, 2, 5},
                  {false, 3, 40, 10, 3, 10},
                  {true, 0, 0, 7, 1, 7},
                  {true, 0, 0, 0, 1, 0},
                  {false, 12, 15, 10, 12, 10}};
    for (const auto &r : ranges) {
        const auto got = printRange(r.all, r.from, r.to, r.count);
        EXPECT_EQ(got.first, r.first);
        EXPECT_EQ(got.second, r.last);
    }

    EXPECT_EQ(marginTwips(0), 113);
    EXPECT_EQ(marginTwips(1), 113);
    EXPECT_EQ(marginTwips(10), 567);
    EXPECT_EQ(marginMillimetres(700), QStringLiteral("12"));
    EXPECT_EQ(pageSizeText(11906, 16838), QStringLiteral("21.00cm x 29.70cm"));
}

TEST(GridPages, SettingsRoundTrip)
{
    test::TempHome home;
    const QString ini = home.file(QStringLiteral("Planora.ini"));
    PreviewSettings s = readPreviewSettings(ini);
    EXPECT_EQ(s.topMargin, 700);
    EXPECT_EQ(s.orientation, 1);
    s.topMargin = 113;
    s.bottomMargin = 900;
    s.orientation = 2;
    s.wholeDoc = true;
    ASSERT_TRUE(writePreviewSettings(ini, s).ok());
    const PreviewSettings back = readPreviewSettings(ini);
    EXPECT_EQ(back.topMargin, 113);
    EXPECT_EQ(back.leftMargin, 700);
    EXPECT_EQ(back.bottomMargin, 900);
    EXPECT_EQ(back.orientation, 2);
    EXPECT_TRUE(back.wholeDoc);
}

// The page as the preview shows it, at the pixel size of twips / 15 times the zoom.
TEST(JpegPage, BaselineQuality90Subsampled420AtThePreviewsSize)
{
    test::TempHome home;
    const PageSet set = buildGridPages(grid({0, 3000, 3000}, 4), PreviewSettings());
    const QString path = home.file(QStringLiteral("page.jpg"));
    ASSERT_TRUE(writeJpegPage(set, 0, 0.5, path).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const test::JpegHeader h = test::readJpegHeader(bytes);
    EXPECT_TRUE(h.baseline);
    EXPECT_EQ(h.sampling, QStringLiteral("2x2,1x1,1x1"));
    // libjpeg's luminance table starts with 16; quality 90 scales it by 20 %.
    EXPECT_EQ(h.firstLuma, 3);
    EXPECT_EQ(h.width, qRound(11906 / 15.0 * 0.5));
    EXPECT_EQ(h.height, qRound(16838 / 15.0 * 0.5));
    // djpeg decodes it at that size.
    const QString ppm = home.file(QStringLiteral("page.ppm"));
    test::toolOutput(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), ppm, path});
    QFile p(ppm);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    const QByteArray head = p.read(20);
    EXPECT_TRUE(head.startsWith("P6\n397 561")) << head.toStdString();
    QFile::copy(path, test::testOutput(QStringLiteral("preview-page.jpg")));
}
