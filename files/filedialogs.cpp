/*
 * Gives the File menu real dialogs. choose shows a QFileDialog unless a test chooser is installed.
 * ProgressDialog creates a modal QProgressDialog on the first begin, updates it at most every 50
 * ms, and deletes it in end or in the destructor.
 */
#include "files/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>

#include <algorithm>

namespace velmora {
namespace {

// Shared by every WidgetFileChooser. While it is set, no dialog is shown.
FileChooser *g_override = nullptr;

constexpr int kRange = 1000;
constexpr int kEventIntervalMs = 50;

} // namespace

void WidgetFileChooser::setOverride(FileChooser *chooser)
{
    g_override = chooser;
}

FileChooser *WidgetFileChooser::override()
{
    return g_override;
}

QString WidgetFileChooser::choose(const Request &request)
{
    if (g_override) return g_override->choose(request);
    QFileDialog dialog(m_parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    // cleanPath turns separators into "/", which the File menu's path splitting relies on.
    return files.isEmpty() ? QString() : QDir::cleanPath(files.first());
}

ProgressDialog::ProgressDialog(QWidget *parent)
    : m_parent(parent)
{}

ProgressDialog::~ProgressDialog()
{
    end();
}

void ProgressDialog::begin(const QString &label)
{
    // A later begin without end reuses the dialog, changing only its label and resetting the bar.
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setWindowTitle(QStringLiteral("Velmora"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(500);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumWidth(380);
        m_dialog->setRange(0, kRange);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_sinceEvents.start();
    }
    m_dialog->setLabelText(label);
    m_dialog->setRange(0, kRange);
    m_dialog->setValue(0);
}

bool ProgressDialog::update(qint64 done, qint64 total)
{
    if (!m_dialog) return true;
    // The work calls this very often: repaint and read the Cancel button now and then.
    if (m_sinceEvents.elapsed() < kEventIntervalMs) return !m_dialog->wasCanceled();
    m_sinceEvents.restart();
    if (total <= 0) {
        m_dialog->setRange(0, 0); // a busy bar when the end is not known
        m_dialog->setValue(0);
    } else {
        if (m_dialog->maximum() == 0) m_dialog->setRange(0, kRange);
        // For example, 250 of 1000 bytes gives 250. The value is capped at 999, so the bar never
        // shows full before end.
        m_dialog->setValue(int(std::clamp<qint64>(done * kRange / total, 0, kRange - 1)));
    }
    QApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void ProgressDialog::end()
{
    if (!m_dialog) return;
    QApplication::restoreOverrideCursor();
    // The QPointer becomes null, so the next begin creates a new dialog and the destructor's end
    // does nothing.
    delete m_dialog;
}

} // namespace velmora
