/*
 * Builds the About box: a large bold title, the version from VELMORA_VERSION, a wrapped
 * description, and OK and System Info buttons. System Info starts an external program named in the
 * settings file, as a detached process. When no usable program is configured or it cannot start,
 * the session's prompter shows a message instead.
 */
#include "app/aboutdialog.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "shell/fontsettings.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

#ifndef VELMORA_VERSION
// Fallback for builds that do not define the macro, so the dialog still shows a version.
#define VELMORA_VERSION "0.0.0"
#endif

namespace velmora {

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Velmora"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Velmora"), this);
    QFont f = title->font();
    // The title is 1.8 times the dialog's default point size.
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    // Segments missing from the version string read as 0, so "2.1" is shown as "Version 2.1.0".
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(VELMORA_VERSION));
    layout->addWidget(new QLabel(QStringLiteral("Version %1.%2.%3")
                                     .arg(v.majorVersion())
                                     .arg(v.minorVersion())
                                     .arg(v.microVersion()),
                                 this));
    auto *description = new QLabel(
        tr("Projects, tasks, people, companies, materials, money and documents of a small firm in "
           "one database, with estimates and actuals rolled up per project."),
        this);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch();
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // As the default button, OK is triggered by Enter.
    ok->setDefault(true);
    QPushButton *info =
        buttons->addButton(QStringLiteral("&System Info..."), QDialogButtonBox::ActionRole);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(info, &QPushButton::clicked, this, &AboutDialog::systemInfo);
    layout->addWidget(buttons);
    resize(380, 200);
    ApplyFont(this);
}

// The checks short-circuit, so startDetached is tried only for an existing executable file. Any
// failure, including a failed start, ends in the same message. Running detached keeps the dialog
// from waiting on the program.
void AboutDialog::systemInfo()
{
    const QString program = ReadIni(settingsFile(), QStringLiteral("PlanMain"),
                                    QStringLiteral("SystemInfo"), QString());
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isFile() || !info.isExecutable() ||
        !QProcess::startDetached(info.absoluteFilePath(), {})) {
        Session::current().prompter().message(
            QStringLiteral("System Information Is Unavailable At This Time"), windowTitle(),
            Prompter::Icon::Information);
    }
}

} // namespace velmora
