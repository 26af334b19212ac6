/*
 * Keeps a help context number on widgets as a dynamic property and shows HTML help pages in one
 * shared, non-modal window. helpContextOf walks up the parent chain to the nearest positive
 * number, and helpContextInFront picks the widget to ask. showHelp creates the window on first use
 * and reuses it until it is closed, which deletes it. Context 1000 is the fallback page
 * throughout.
 */
#include "shell/help.h"

#include "shell/startup.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {
namespace {

const char kProperty[] = "velmoraHelpContext";

class HelpWindow : public QDialog
{
public:
    explicit HelpWindow(QWidget *parent)
        : QDialog(parent)
        , m_browser(new QTextBrowser(this))
    {
        setObjectName(QStringLiteral("frmHelp"));
        setWindowTitle(QCoreApplication::translate("Help", "Velmora Help"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_browser);
        m_browser->setOpenExternalLinks(true);
        m_browser->setSearchPaths({helpFolder()});
        resize(560, 460);
    }

    void showPage(int context)
    {
        QString page = helpPage(context);
        // A context without a page shows the page of 1000; when that is missing too, a notice
        // naming the help folder is shown instead.
        if (!QFileInfo::exists(page)) page = helpPage(1000);
        if (QFileInfo::exists(page))
            m_browser->setSource(QUrl::fromLocalFile(page));
        else
            m_browser->setHtml(
                QCoreApplication::translate(
                    "Help", "<p>The help pages are not installed (looked in %1).</p>")
                    .arg(helpFolder().toHtmlEscaped()));
    }

private:
    QTextBrowser *m_browser;
};

// The QPointer turns null when the WA_DeleteOnClose window is destroyed, so the next showHelp
// builds a new window.
QPointer<HelpWindow> g_help;

} // namespace

void setHelpContext(QWidget *window, int context)
{
    if (window) window->setProperty(kProperty, context);
}

int helpContextOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        // Zero, negative or non-numeric values count as none, and the search goes on to the
        // parent.
        if (v.isValid() && v.toInt() > 0) return v.toInt();
    }
    return 0;
}

void showHelp(int context, QWidget *parent)
{
    if (!g_help) g_help = new HelpWindow(parent);
    g_help->showPage(context);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
}

int helpContextInFront()
{
    QWidget *front = QApplication::activeModalWidget();
    if (!front) front = QApplication::activeWindow();
    if (!front) return 1000;
    // For an MDI frame, the active subwindow's content is asked first, and its number wins over
    // the frame's own.
    if (auto *mdi = front->findChild<QMdiArea *>()) {
        if (QMdiSubWindow *sub = mdi->activeSubWindow()) {
            const int c = helpContextOf(sub->widget());
            if (c > 0) return c;
        }
    }
    const int c = helpContextOf(front);
    return c > 0 ? c : 1000;
}

} // namespace velmora
