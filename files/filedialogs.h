#pragma once

#include "files/filecommands.h"
#include "files/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

class QWidget;

namespace velmora {

// The system's open and save dialogs. The save dialog does not ask about replacing a file:
// the File menu asks in its own words.
class WidgetFileChooser final : public FileChooser
{
public:
    explicit WidgetFileChooser(QWidget *parent)
        : m_parent(parent)
    {}
    QString choose(const Request &request) override;

    // Tests answer the dialogs through their own chooser while it is installed.
    static void setOverride(FileChooser *chooser);
    static FileChooser * override();

private:
    QWidget *m_parent;
};

// A modal progress dialog with Cancel; while it is up no other window takes input, so nothing
// saves into a file that is being copied. It shows only for work that takes a while.
class ProgressDialog final : public Progress
{
public:
    explicit ProgressDialog(QWidget *parent);
    ~ProgressDialog() override;

    void begin(const QString &label) override;
    bool update(qint64 done, qint64 total) override;
    void end() override;

    QProgressDialog *dialog() const { return m_dialog; }

private:
    QWidget *m_parent;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
};

} // namespace velmora
