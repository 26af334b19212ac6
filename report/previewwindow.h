#pragma once

#include "core/result.h"
#include "report/gridpages.h"
#include "report/pageitems.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace velmora {

// The print preview: pages shown one at a time with zoom and navigation, printed once per
// window, saved as PDF or the shown page as a JPEG. A report hands it finished pages; a grid
// hands it a builder that pages it again after the print options change.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    using GridBuilder = std::function<PageSet(const PreviewSettings &settings)>;

    explicit PreviewWindow(QWidget *parent = nullptr);
    ~PreviewWindow() override;

    void setPages(PageSet pages);
    // Grid mode: pages from the builder with the "Printer" settings; Print Options shown.
    void setGrid(GridBuilder builder);
    // What the report could not hold, shown under the page.
    void setNote(const QString &note);

    const PageSet &pages() const { return m_pages; }
    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    bool hasPrinted() const { return m_printed; }
    QString pageBoxText() const;

    // The actions of the controls.
    void goToPage(int page);
    void chooseZoom(const QString &entry); // an entry of the box or a typed number
    // Print: once per window; the dialog decides the range. False when nothing was printed.
    bool print();
    Status savePdf(const QString &path);
    Status saveJpeg(const QString &path);
    void exportJpeg(); // asks for the file, then saves
    void exportPdf();
    void showOptions(bool on);
    // OK of the options: margins in mm, orientation; writes the settings and pages again.
    void applyOptions();

    QPushButton *cmdExport = nullptr;
    QPushButton *cmdPdf = nullptr;
    QComboBox *cboZoom = nullptr;
    QPushButton *cmdNavigate[4] = {};
    QLineEdit *txtPage = nullptr;
    QPushButton *cmdPrintOptions = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lblRecord = nullptr;
    QLabel *lblPageSize = nullptr;
    QWidget *frmPrintOptions = nullptr;
    QLineEdit *txtTop = nullptr;
    QLineEdit *txtLeft = nullptr;
    QLineEdit *txtBottom = nullptr;
    QLineEdit *txtRight = nullptr;
    QRadioButton *optPortrait = nullptr;
    QRadioButton *optLandscape = nullptr;
    QCheckBox *chkWholeDoc = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void rebuild();
    void showPage();
    void updateNavigation();
    void fail(const QString &message);

    PageSet m_pages;
    GridBuilder m_builder;
    PreviewSettings m_settings;
    int m_page = 1;
    double m_zoom = 1.0;
    QString m_fit; // "Fit Width", "Fit Height", "Fit Page" while one is chosen
    bool m_printed = false;
    QScrollArea *m_area = nullptr;
    QLabel *m_picDoc = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace velmora
