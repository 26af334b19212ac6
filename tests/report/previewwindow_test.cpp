// The print preview driven through its window: "Save As jpg" with the save dialog and the replace
// question answered by the test, the file read back by djpeg; what a report cannot hold.
#include "report/gridpages.h"
#include "report/gridreport.h"
#include "report/previewwindow.h"
#include "report/printjob.h"
#include "report/recordpreview.h"
#include "tests/report/pagefiles.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

using namespace velmora;

namespace {

// A time sheet as the preview pages it: names, a month over fourteen day columns, 80 rows on
// two pages.
PrintGrid timeSheet(int dataRows)
{
    PrintGrid g;
    g.columnWidths = {0, 2400};
    for (int d = 0; d < 14; ++d)
        g.columnWidths << 520;
    g.rowHeights = QVector<int>(dataRows + 2, 255);
    for (int r = 0; r < dataRows + 2; ++r) {
        QVector<PrintCell> row(g.columns());
        for (int c = 1; c < g.columns(); ++c) {
            PrintCell &cell = row[c];
            cell.font.family = QStringLiteral("DejaVu Sans");
            if (r == 0)
                cell.text = c == 1 ? QStringLiteral("Person") : QStringLiteral("December 2026");
            else if (r == 1)
                cell.text = c == 1 ? QString() : QString::number(c - 1);
            else
                cell.text =
                    c == 1 ? QStringLiteral("Person %1").arg(r - 1) : QString::number((r * c) % 9);
            cell.font.bold = r < 2;
        }
        g.cells << row;
    }
    return g;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What djpeg decodes, as an image; null when it cannot.
QImage decoded(const QString &jpeg, const QString &ppm)
{
    test::toolOutput(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), ppm, jpeg});
    return QImage(ppm, "PPM");
}

// The mean difference per channel between two images of one size (0 .. 255).
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A grid preview whose save dialog answers `chosen` and counts its calls.
struct JpegPreview
{
    test::TempHome home;
    test::ScriptedPrompter prompter;
    PreviewWindow preview;
    QString chosen;
    int dialogs = 0;

    explicit JpegPreview(int dataRows = 80)
    {
        setSaveDialog([this](const QString &title, const QString &filter, const QString &suffix,
                             QWidget *parent) {
            ++dialogs;
            EXPECT_EQ(title, QStringLiteral("Save document as jpg file"));
            EXPECT_EQ(filter, QStringLiteral("Image JPG Files (*.jpg)"));
            EXPECT_EQ(suffix, QStringLiteral("jpg"));
            EXPECT_EQ(parent, &preview);
            return chosen;
        });
        preview.setWindowTitle(QStringLiteral("Person time sheet"));
        preview.setGrid([dataRows](const PreviewSettings &s) {
            return buildGridPages(timeSheet(dataRows), s);
        });
        preview.resize(900, 700);
        preview.show();
        QApplication::processEvents();
    }
    ~JpegPreview() { setSaveDialog({}); }

    // Save As jpg as the user presses it.
    void saveAs(const QString &path)
    {
        chosen = path;
        preview.cmdExport->click();
    }
    // The pixel size the preview shows the page at: twips over the screen's twips per pixel.
    QSize shownSize(double zoom) const
    {
        const double scale = zoom * preview.logicalDpiX() / 1440.0;
        return QSize(int(std::lround(preview.pages().widthTwips * scale)),
                     int(std::lround(preview.pages().heightTwips * scale)));
    }
};

} // namespace

// The shown page (page 2 at 50 %) becomes a baseline 4:2:0 JPEG at quality 90 of the shown
// size, drawn from the page itself: it matches the second page, not the first.
TEST(PreviewJpeg, SavesTheShownPageAsABaselineJpegDjpegDecodes)
{
    JpegPreview p;
    ASSERT_EQ(p.preview.pages().count(), 2);
    p.preview.cmdNavigate[3]->click(); // ">>"
    p.preview.chooseZoom(QStringLiteral("50"));
    ASSERT_EQ(p.preview.txtPage->text(), QStringLiteral("2 / 2"));
    test::savePng(&p.preview, QStringLiteral("preview-jpeg-window"));

    p.saveAs(p.home.file(QStringLiteral("sheet"))); // the suffix is added
    const QString path = p.home.file(QStringLiteral("sheet.jpg"));
    EXPECT_EQ(p.dialogs, 1);
    EXPECT_TRUE(p.prompter.shown().isEmpty()) << p.prompter.texts().join(u'\n').toStdString();
    const QByteArray bytes = fileBytes(path);
    ASSERT_FALSE(bytes.isEmpty());
    const test::JpegHeader h = test::readJpegHeader(bytes);
    EXPECT_TRUE(h.baseline);
    EXPECT_EQ(h.sampling, QStringLiteral("2x2,1x1,1x1"));
    EXPECT_EQ(h.firstLuma, 3); // libjpeg's 16 scaled to 20 % at quality 90
    const QSize size = p.shownSize(0.5);
    EXPECT_EQ(QSize(h.width, h.height), size);

    const QImage image = decoded(path, p.home.file(QStringLiteral("sheet.ppm")));
    ASSERT_FALSE(image.isNull()) << "djpeg could not decode " << path.toStdString();
    EXPECT_EQ(image.size(), size);
    const double second = meanDifference(image, renderPage(p.preview.pages(), 1, 0.5));
    const double first = meanDifference(image, renderPage(p.preview.pages(), 0, 0.5));
    EXPECT_LT(second, 1.5);
    EXPECT_GT(first, second * 2) << first << " " << second;
    image.save(test::testOutput(QStringLiteral("preview-jpeg-page2.png")));
    EXPECT_EQ(entries(p.home.path()).filter(QStringLiteral("sheet")),
              QStringList({QStringLiteral("sheet.jpg"), QStringLiteral("sheet.ppm")}));
}

// An existing file is replaced only after Yes; No keeps it as it was and writes nothing.
TEST(PreviewJpeg, ReplacesAnExistingFileOnlyAfterYes)
{
    JpegPreview p;
    const QString path = p.home.file(QStringLiteral("kept.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older picture");
    }
    p.prompter.answer(false);
    p.saveAs(path);
    ASSERT_EQ(p.prompter.shown().size(), 1);
    const auto &question = p.prompter.shown().first();
    EXPECT_TRUE(question.question);
    EXPECT_FALSE(question.defaultYes);
    EXPECT_TRUE(question.text.contains(path)) << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("replace")));
    EXPECT_EQ(fileBytes(path), QByteArray("an older picture"));

    p.prompter.answer(true);
    p.saveAs(path);
    EXPECT_EQ(p.prompter.shown().size(), 2);
    EXPECT_EQ(p.prompter.unexpectedQuestions(), 0);
    EXPECT_TRUE(test::readJpegHeader(fileBytes(path)).baseline);
    EXPECT_EQ(entries(p.home.path()).filter(QStringLiteral("kept")),
              QStringList({QStringLiteral("kept.jpg")}));

    // Cancel in the dialog: nothing asked, nothing written.
    p.saveAs(QString());
    EXPECT_EQ(p.prompter.shown().size(), 2);
}

// A folder that cannot be written, and a disk that fills up: the reason the system gave is shown,
// and no file (not even a partial one) is left.
TEST(PreviewJpeg, AFailedWriteShowsTheRealReasonAndLeavesNoFile)
{
    JpegPreview p;
    const QString locked = p.home.file(QStringLiteral("locked"));
    test::ReadOnlyFolder readOnly(locked);
    if (!readOnly.usable()) GTEST_SKIP() << "no read-only folder can be made here";
    ASSERT_TRUE(readOnly.makeReadOnly());
    const QString path = locked + QStringLiteral("/page.jpg");
    p.saveAs(path);
    ASSERT_EQ(p.prompter.shown().size(), 1) << p.prompter.texts().join(u'\n').toStdString();
    const auto &shown = p.prompter.shown().first();
    EXPECT_EQ(shown.icon, Prompter::Icon::Critical);
    EXPECT_TRUE(shown.text.contains(path)) << shown.text.toStdString();
    const QString reason =
        QString::fromLocal8Bit(std::strerror(readOnly.mounted() ? EROFS : EACCES));
    EXPECT_TRUE(shown.text.contains(reason)) << shown.text.toStdString();
    EXPECT_TRUE(entries(locked).isEmpty()) << entries(locked).join(u' ').toStdString();

    const QString fullFolder = p.home.file(QStringLiteral("full"));
    test::ReadOnlyFolder full(fullFolder, "size=8k");
    if (!full.mounted()) return; // a full disk needs the mount
    p.prompter.clear();
    p.preview.chooseZoom(QStringLiteral("100")); // about 100 KB of JPEG
    p.saveAs(fullFolder + QStringLiteral("/page.jpg"));
    ASSERT_EQ(p.prompter.shown().size(), 1);
    EXPECT_TRUE(
        p.prompter.shown().first().text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << p.prompter.texts().first().toStdString();
    EXPECT_TRUE(entries(fullFolder).isEmpty()) << entries(fullFolder).join(u' ').toStdString();

    // The PDF too: a short write is a failure, never a cut document reported as saved.
    const Status pdf = p.preview.savePdf(fullFolder + QStringLiteral("/sheet.pdf"));
    EXPECT_FALSE(pdf.ok());
    EXPECT_TRUE(pdf.error().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << pdf.error().toStdString();
    EXPECT_TRUE(entries(fullFolder).isEmpty()) << entries(fullFolder).join(u' ').toStdString();
}

// The header rows alone make no page: the box reads "1 / 0" and nothing can be paged to.
TEST(PreviewWindow, AGridOfHeadersOnlyShowsNoPage)
{
    JpegPreview p(0);
    EXPECT_EQ(p.preview.pages().count(), 0);
    EXPECT_EQ(p.preview.txtPage->text(), QStringLiteral("1 / 0"));
    for (QPushButton *b : p.preview.cmdNavigate)
        EXPECT_FALSE(b->isEnabled());
}

// What the template cannot hold is told once and stays noted under the page.
TEST(PreviewWindow, AReportShowsWhatItCouldNotHold)
{
    test::ScriptedPrompter prompter;
    GridContent g;
    g.headers << QString();
    g.widths << 0;
    g.data.columns << ReportColumn{QStringLiteral("key"), ReportColumn::Type::Number};
    for (int c = 1; c <= 26; ++c) {
        g.headers << QStringLiteral("Col%1").arg(c);
        g.widths << 400;
        g.data.columns << ReportColumn{QStringLiteral("f%1").arg(c), ReportColumn::Type::Text};
    }
    g.data.rows << QVector<QVariant>(27, QStringLiteral("x"));
    ColumnReportRequest req;
    req.title = QStringLiteral("Wide");
    const BuiltReport built = PrintGridReport(g, req);
    PreviewWindow *preview = showReport(built.report, built.warnings, nullptr);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown().first().icon, Prompter::Icon::Warning);
    EXPECT_TRUE(prompter.texts().first().contains(QStringLiteral("Col25, Col26")));
    bool noted = false;
    for (const QLabel *l : preview->findChildren<QLabel *>())
        noted |= l->text().contains(QStringLiteral("Col25, Col26"));
    EXPECT_TRUE(noted);
    preview->close();
}

// A printer that cannot start says so, naming where it was to print; nothing claims success.
TEST(PreviewWindow, APrintThatCannotStartIsShown)
{
    JpegPreview p;
    const QString output = p.home.file(QStringLiteral("missing/printed.pdf"));
    setPrintDialog([&](QPrinter &printer, int, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return true;
    });
    EXPECT_FALSE(p.preview.print());
    setPrintDialog({});
    ASSERT_EQ(p.prompter.shown().size(), 1);
    EXPECT_EQ(p.prompter.shown().first().icon, Prompter::Icon::Critical);
    EXPECT_TRUE(p.prompter.texts().first().contains(output))
        << p.prompter.texts().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
}

// A typed zoom is applied on Enter, clamped to 10..200 and written back; Enter stays in the box
// and never prints.
TEST(PreviewWindow, ATypedZoomIsAppliedClampedAndWrittenBack)
{
    JpegPreview p;
    int dialogs = 0;
    setPrintDialog([&](QPrinter &, int, QWidget *) { return ++dialogs, false; });
    const struct
    {
        const char *typed;
        double zoom;
        const char *shown;
    } cases[] = {{"80", 0.8, "80"},
                 {"300", 2.0, "200"},
                 {"5", 0.1, "10"},
                 {"abc", 0.1, "abc"},
                 {" 125 ", 1.25, "125"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *edit = p.preview.cboZoom->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(p.preview.zoom(), c.zoom);
        EXPECT_EQ(p.preview.cboZoom->currentText(), QString::fromLatin1(c.shown));
        const QLabel *page = p.preview.findChild<QLabel *>(QStringLiteral("picDoc"));
        EXPECT_EQ(page->pixmap().size(), p.shownSize(c.zoom));
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(p.preview.hasPrinted());
    setPrintDialog({});
}

// With no printer, Print says so and offers the PDF, which is written when the user agrees.
TEST(PreviewWindow, PrintWithoutAPrinterOffersAPdf)
{
    JpegPreview p;
    setPrinterCheck([] { return false; });
    int dialogs = 0;
    setPrintDialog([&](QPrinter &, int, QWidget *) { return ++dialogs, false; });
    const QString pdf = p.home.file(QStringLiteral("sheet.pdf"));
    setSaveDialog(
        [&](const QString &, const QString &, const QString &, QWidget *) { return pdf; });
    p.prompter.answer(false);
    p.preview.cmdPrint->click();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    p.prompter.answer(true);
    p.preview.cmdPrint->click();
    setPrinterCheck({});
    setPrintDialog({});
    ASSERT_EQ(p.prompter.shown().size(), 2);
    EXPECT_TRUE(p.prompter.shown()[0].question);
    EXPECT_TRUE(p.prompter.texts()[0].startsWith(QStringLiteral("No printer is available")));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(fileBytes(pdf).startsWith("%PDF"));
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Person 1")));
}
