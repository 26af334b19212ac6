/*
 * Turns a PrintGrid into preview pages, and keeps the preview settings in the "Printer" section of
 * an ini file. buildGridPages sizes the page in twips from the paper and the orientation.
 * GridPager then lays out rows from top to bottom: rows 0 and 1 are headers that are repeated at
 * the top of each vertical band, and data rows follow until the bottom margin. Columns that run
 * past the right edge continue on the pages after the band's first. Small helpers convert margins,
 * read a typed zoom and clamp a print range.
 */
#include "report/gridpages.h"

#include "core/inifile.h"

#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
const QString kSection = QStringLiteral("Printer");
}

PreviewSettings readPreviewSettings(const QString &file)
{
    PreviewSettings s;
    s.topMargin = ReadIniInt(file, kSection, QStringLiteral("TopMargin"), s.topMargin);
    s.leftMargin = ReadIniInt(file, kSection, QStringLiteral("LeftMargin"), s.leftMargin);
    s.bottomMargin = ReadIniInt(file, kSection, QStringLiteral("BottomMargin"), s.bottomMargin);
    s.wholeDoc = ReadIniInt(file, kSection, QStringLiteral("WholeDoc"), 0) != 0;
    // Any orientation other than 2 reads as 1, which buildGridPages prints as portrait.
    s.orientation = ReadIniInt(file, kSection, QStringLiteral("Orientation"), 1) == 2 ? 2 : 1;
    return s;
}

Status writePreviewSettings(const QString &file, const PreviewSettings &s)
{
    return writeIniKeys(
        file, kSection,
        {{QStringLiteral("TopMargin"), QString::number(s.topMargin)},
         {QStringLiteral("LeftMargin"), QString::number(s.leftMargin)},
         {QStringLiteral("BottomMargin"), QString::number(s.bottomMargin)},
         {QStringLiteral("WholeDoc"), s.wholeDoc ? QStringLiteral("1") : QStringLiteral("0")},
         {QStringLiteral("Orientation"), QString::number(s.orientation)}});
}

int marginTwips(double mm)
{
    // 56.7 twips per millimetre; margins below 2 mm are raised to 2 mm. 10 mm gives 567 twips.
    return int(std::max(mm, 2.0) * 56.7);
}

QString marginMillimetres(int twips)
{
    // Rounds to whole millimetres: 567 twips gives "10", and 113 gives "2".
    return QString::number(std::lround(twips / 56.7));
}

std::optional<int> typedZoom(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    // Rounded, then kept to 10 to 200: "350" gives 200, "7.6" gives 10, and text that is no number
    // gives none.
    return int(std::clamp(std::lround(v), 10L, 200L));
}

std::pair<int, int> printRange(bool all, int from, int to, int count)
{
    if (all) return {1, count};
    // From and to may come in either order and are clamped to 1..count. With 3 pages, 5 to 2 gives
    // 2..3, and 4 to 9 gives 4..3, where first is above last and no page is in range.
    const int first = std::max(1, std::min(from, to));
    const int last = std::min(std::max(from, to), count);
    return {first, last};
}

QString pageSizeText(int w, int h)
{
    // 567 twips per centimetre with two decimals: 11906 by 16838 gives "21.00cm x 29.70cm".
    return QStringLiteral("%1cm x %2cm")
        .arg(QString::number(w / 567.0, 'f', 2), QString::number(h / 567.0, 'f', 2));
}

namespace {

class GridPager
{
public:
    GridPager(const PrintGrid &grid, const PreviewSettings &s, QSize page)
        : m_grid(grid)
        , m_s(s)
        , m_page(page)
    {}

    QVector<Page> run()
    {
        // With only the two header rows, or fewer, there is nothing to print and no page.
        if (m_grid.rows() <= 2) return {};
        // block is the first page of the current vertical band, and each band restarts y at 0 and
        // repeats the headers.
        int block = 1;
        int y = 0;
        visitHeaders(block, y);
        bool dataInBlock = false;
        for (int r = 2; r < m_grid.rows(); ++r) {
            const int h = m_grid.rowHeights[r];
            // The break is tested only once the band holds a data row, so a row taller than the
            // page still gets a band of its own. The next band begins after the highest page any
            // column strip used, since a band can spread sideways over several pages.
            if (dataInBlock && m_s.topMargin + 20 + y + h > m_page.height() - m_s.bottomMargin) {
                block = m_lastPage + 1;
                y = 0;
                visitHeaders(block, y);
            }
            visitRow(r, block, y);
            y += h;
            dataInBlock = true;
        }
        // m_pages grows only through page(), so this keeps it at the highest page used.
        m_pages.resize(m_lastPage);
        return m_pages;
    }

private:
    void visitHeaders(int block, int &y)
    {
        for (int r = 0; r < 2; ++r) {
            visitRow(r, block, y);
            y += m_grid.rowHeights[r];
        }
    }

    Page &page(int p)
    {
        // Pages count from 1; asking for one beyond the end adds empty pages up to it.
        if (m_pages.size() < p) m_pages.resize(p);
        m_lastPage = std::max(m_lastPage, p);
        return m_pages[p - 1];
    }

    void visitRow(int r, int block, int y)
    {
        // Content begins 20 twips inside the left margin.
        const int right = m_page.width() - m_s.leftMargin; // the left margin, mirrored
        const int origin = m_s.leftMargin + 20;
        const int h = m_grid.rowHeights[r];
        const int h0 = m_grid.rowHeights[0];
        int p = block;
        int x = 0;
        QString lastHeader;
        int spanning = -1; // the header text that equal cells to its right widen, on page p
        for (int i = 1; i < m_grid.columns(); ++i) {
            int w = m_grid.columnWidths[i];
            // Column 0 is never printed, and columns 1 twip wide or less are skipped.
            if (w <= 1) continue;
            // A column that does not fit goes to the next page sideways, unless it is the first on
            // its page; the first is cut to the space left by the min below.
            if (x > 0 && origin + x + w > right) {
                ++p;
                x = 0;
                lastHeader.clear(); // each strip names the header it continues
                spanning = -1;
            }
            w = std::min(w, right - origin - x);
            Page &pg = page(p);
            const int left = origin + x;
            const int top = m_s.topMargin + 20 + y;
            if (r == 0) {
                pg.lines << PageLine{QPoint(left, m_s.topMargin + 20),
                                     QPoint(left + w, m_s.topMargin + 20), 2, Qt::black};
                pg.lines << PageLine{QPoint(left, m_s.topMargin + 10 + h0),
                                     QPoint(left + w, m_s.topMargin + 10 + h0), 1, Qt::black};
            }
            const PrintCell cell = m_grid.cells.value(r).value(i);
            PageText t;
            t.rect = QRect(left, top, w, h);
            t.text = cell.text;
            t.font = cell.font;
            t.color = cell.color;
            // The corner cell of the second header row stays blank.
            if (r == 1 && i == 1) t.text.clear();
            if (r == 0) {
                // spanning is the index of the header text being widened on this page, and -1 when
                // the header is blank, so blank repeats widen nothing.
                if (t.text == lastHeader) {
                    // Printed once over all its cells (a month over its days), not cut to one.
                    if (spanning >= 0) pg.texts[spanning].rect.setRight(left + w - 1);
                    t.text.clear();
                } else {
                    lastHeader = cell.text;
                    spanning = t.text.isEmpty() ? -1 : int(pg.texts.size());
                }
            }
            if (!t.text.isEmpty()) pg.texts << t;
            const int under = m_s.topMargin + 10 + y + h;
            pg.lines << PageLine{QPoint(left, under), QPoint(left + w, under), r == 1 ? 2 : 1,
                                 r == 1 ? QColor(Qt::black) : QColor(0xd4, 0xd0, 0xc8)};
            // Pictures are drawn only in data cells from column 2 on.
            if (r >= 2 && i > 1 && !cell.picture.isNull())
                pg.pictures << PagePicture{QRect(left, top, w, h), cell.picture};
            x += w;
        }
    }

    const PrintGrid &m_grid;
    PreviewSettings m_s;
    QSize m_page;
    QVector<Page> m_pages;
    int m_lastPage = 0;
};

} // namespace

PageSet buildGridPages(const PrintGrid &grid, const PreviewSettings &settings,
                       const QPageSize &paper)
{
    PageSet set;
    set.orientation = settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QSize size = pageTwips(paper, set.orientation);
    set.widthTwips = size.width();
    set.heightTwips = size.height();
    set.pages = GridPager(grid, settings, size).run();
    return set;
}

} // namespace velmora
