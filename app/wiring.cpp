#include "app/wiring.h"

#include "app/appnavigator.h"
#include "browse/listwindow.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "core/userauth.h"
#include "edit/documenteditor.h"
#include "edit/editorsupport.h"
#include "files/databaseupgrade.h"
#include "files/filedialogs.h"
#include "mail/emailsender.h"
#include "schedule/calendaroptions.h"
#include "schedule/calendarwindow.h"
#include "schedule/reminderwindow.h"
#include "schedule/timesheetview.h"
#include "shell/fontsettings.h"
#include "shell/logindialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>

namespace velmora {

namespace {

// One calendar for the run: the button, the menu item and every login bring it forward with
// today's plan for whoever is logged on now.
void showCalendar()
{
    MainWindow *main = MainWindow::instance();
    if (!main) return;
    if (CalendarWindow *open = CalendarWindow::instance()) {
        open->refresh();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            sub->showNormal();
            main->mdiArea()->setActiveSubWindow(sub);
        }
        main->ActiveButton(QStringLiteral("cmdCalendar"));
        return;
    }
    auto *calendar = new CalendarWindow;
    QMdiSubWindow *sub = main->addChild(calendar);
    const QSize inner = main->mdiArea()->viewport()->size();
    if (main->windowState() & Qt::WindowMaximized) {
        sub->showMaximized();
    } else {
        // The size the user gave it last; else the main window's inside less a margin, but never
        // so small that the day caption and the buttons are cut. The main window grows to hold
        // it where the screen has the room.
        QSize size = CalendarWindow::storedSize();
        if (size.isEmpty())
            size = QSize(inner.width() > 150 ? inner.width() - 100 : sub->width(),
                         inner.height() > 200 ? inner.height() - 100 : sub->height())
                       .expandedTo(sub->sizeHint()); // the calendar's own with the frame
        const QSize need = size + QSize(20, 20) - inner;
        if (need.width() > 0 || need.height() > 0) {
            QSize grown = main->size() + need.expandedTo(QSize(0, 0));
            if (const QScreen *screen = main->screen())
                grown = grown.boundedTo(screen->availableGeometry().size());
            main->resize(grown);
        }
        sub->setGeometry(10, 10, size.width(), size.height());
        sub->show();
    }
    main->ActiveButton(QStringLiteral("cmdCalendar"));
}

} // namespace

std::unique_ptr<MainWindow> createMainWindow()
{
    installListCharts();
    DocumentEditor::emailSender() = [](DocumentEditor *editor) {
        return EmailSender::sendDocument(editor, editor->recordKey(), editor->txtSubject->text(),
                                         editor->txtNotes->toPlainText(), editor->attachmentFiles(),
                                         EditorSupport::tagOf(editor->txtPersonTo),
                                         EditorSupport::tagOf(editor->txtCompanyTo));
    };
    MainWindow::Hooks hooks;
    hooks.buildConnectString = [](const QString &database) {
        return BuildConnectionString(QStringLiteral("1"), database, QString(), QString(),
                                     QString());
    };
    hooks.login = [](bool emptyPassword, QWidget *parent) {
        if (!LoginDialog::ask(parent, emptyPassword)) return false;
        // A database of an earlier version is upgraded (or left) before anything reads it.
        ProgressDialog progress(parent);
        if (offerDatabaseUpgrade(Session::current().prompter(), progress)) return true;
        Logout();
        return false;
    };
    hooks.loadRights = [] {
        Session &s = Session::current();
        if (Status st = LoadUserRights(s.CurrentUserKey); !st)
            s.prompter().message(st.error(), QStringLiteral("Velmora"), Prompter::Icon::Critical);
    };
    hooks.logout = [] { Logout(); };
    hooks.createList = [](const QString &mode) -> QWidget * {
        auto *list = new ListWindow(ListWindow::Form::Mdi);
        list->pbRegim = mode;
        list->load();
        return list;
    };
    hooks.reminderCheck = [] { runReminderCheck(MainWindow::instance()); };
    hooks.openCalendar = [] { showCalendar(); };
    auto window = std::make_unique<MainWindow>(std::move(hooks));
    CalendarWindow::setWindowHost(
        [w = window.get()](QWidget *child) { w->addChild(child)->show(); });
    CalendarOptionsDialog::setAppliedHook([w = window.get()](const ReminderSettings &settings) {
        w->applyReminderSettings(settings.period, settings.on);
    });
    new AppNavigator(window.get());
    // Data asked for while nobody is logged on brings up the login first; the frame applies
    // the rights of whoever logs in there as after any other login.
    Session::current().loginHook = [w = window.get()] { return w->askLogin(); };
    ApplyFont(window.get());
    return window;
}

} // namespace velmora
