/*
 * Builds the program's main window: an MDI area holding one cached list window per record kind, a
 * toolbar and menus that open those lists or the calendar, and a per-minute timer for reminder
 * checks. Login, list creation, the calendar and connection strings come from the Hooks given to
 * the constructor, while the shared Session::current() holds the login, rights and connection
 * kind. load must run after construction to place the window, pick the connection from the
 * settings file and log in. Switching the local, remote or PostgreSQL database always closes child
 * windows first, drops the cached lists, resets the session, stores the choice and asks for a new
 * login. closeEvent stores the placement through MainPlacement.
 */
#include "app/mainwindow.h"

#include "app/aboutdialog.h"
#include "app/mainplacement.h"
#include "app/toolbaricons.h"
#include "core/dataaccess.h"
#include "core/httpget.h"
#include "core/inifile.h"
#include "core/pgdatabase.h"
#include "core/pgsettings.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/webaddress.h"
#include "files/filecommands.h"
#include "files/filedialogs.h"
#include "mail/mailclientimportwindows.h"
#include "schedule/reminders.h"
#include "shell/desktophelpers.h"
#include "shell/fontsettings.h"
#include "shell/formregistry.h"
#include "shell/help.h"
#include "shell/navigator.h"
#include "shell/pgconnectiondialog.h"
#include "shell/webservicedialog.h"
#include "shell/winunits.h"

#include <QAction>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {
namespace {

const QString kSection = QStringLiteral("PlanMain");
// Set by the constructor and cleared by the destructor only while it still points at that window,
// so the most recently built window is the one instance() returns.
MainWindow *g_instance = nullptr;

struct ButtonEntry
{
    const char *name;
    const char *caption;
    const char *mode; // "" for the calendar, "User" for the users list
};

// The order here is the toolbar's order. A non-empty mode is both the createList argument and the
// m_lists key.
constexpr ButtonEntry kButtons[] = {
    {"cmdProjects", "Projects", "Project"},
    {"cmdTask", "Tasks", "Task"},
    {"cmdCompany", "Companies", "Company"},
    {"cmdPersons", "Persons", "Person"},
    {"cmdMaterial", "Materials", "Material"},
    {"cmdMoney", "Money", "Account"},
    {"cmdDocument", "Documents", "Document"},
    {"cmdCalendar", "Calendar", ""},
    {"cmdUser", "Users", "User"},
};

// Windows during which the reminder check would get in the way.
const QStringList kBlockingWindows = {
    QStringLiteral("PersonListM"),    QStringLiteral("frmActual"),
    QStringLiteral("frmNew"),         QStringLiteral("frmLogin"),
    QStringLiteral("frmImportEmail"), QStringLiteral("ImportContacts"),
    QStringLiteral("ImportTasks"),    QStringLiteral("ImportCalendar")};

// Falls back to 96 when the widget reports no positive logical dpi, so twips conversions never
// divide by or multiply with zero.
double dpiOf(const QWidget *w)
{
    return w->logicalDpiX() > 0 ? w->logicalDpiX() : 96.0;
}

// A list window that has not been built yet.
QWidget *placeholderList(const QString &mode)
{
    auto *w = new QWidget;
    w->setWindowTitle(mode);
    auto *layout = new QVBoxLayout(w);
    // Translated in the "MainWindow" context because this helper is a free function with no tr of
    // its own.
    auto *label = new QLabel(
        QCoreApplication::translate("MainWindow", "This list is not available in this version."),
        w);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return w;
}

} // namespace

MainWindow::MainWindow(Hooks hooks, QWidget *parent)
    : QMainWindow(parent)
    , m_hooks(std::move(hooks))
{
    // Buttons and connection actions are made here; SetPermissions and checkConnectionKind depend
    // on them, so load and logins can only follow construction.
    g_instance = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Velmora"));
    setHelpContext(this, 1000);
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(0x8a, 0x98, 0xa8));
    // subWindowList's default order follows activation history; closeChildren asks explicitly for
    // creation order instead.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_mdi);
    buildToolbar();
    buildMenus();
    statusBar()->setSizeGripEnabled(true);

    // The timer ticks on the wall clock's minutes: each tick runs the minute it was meant for
    // (a tick a little early or late still counts as its minute) and aims at the next one.
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    // start(ms) in startMinuteTimer replaces this interval on every tick, so each tick is one-shot
    // in effect and re-aims itself at the next wall-clock minute.
    m_timer->setInterval(60000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        const QTime now = QTime::currentTime();
        startMinuteTimer();
        // The half minute added rounds to the nearest minute: a tick at 10:14:59.8 and one at
        // 10:15:00.3 both count as minute 15.
        reminderTick(now.addSecs(30).minute());
    });

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Application-wide so F1 works in any of the program's windows, giving help for whichever form
    // is in front.
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, [this] { showHelp(helpContextInFront(), this); });
}

MainWindow::~MainWindow()
{
    if (g_instance == this) g_instance = nullptr;
}

MainWindow *MainWindow::instance()
{
    return g_instance;
}

void MainWindow::buildToolbar()
{
    auto *bar = addToolBar(tr("Records"));
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    QFont captionFont = font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(7.8);
    for (const ButtonEntry &entry : kButtons) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(entry.name));
        b->setText(QLatin1String(entry.caption));
        b->setIcon(toolbarIcon(QLatin1String(entry.name)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFont(captionFont);
        b->setMinimumSize(twipsToPixels(1095), twipsToPixels(500) + 8);
        b->setAutoRaise(true);
        // Kept per button name because toolbar visibility goes through this action; buttonShown
        // and SetPermissions read it.
        m_buttonActions.insert(b->objectName(), bar->addWidget(b));
        m_buttons.insert(b->objectName(), b);
        const QString mode = QLatin1String(entry.mode);
        // Users get their own slot; an empty mode is the calendar, which needs a login and an
        // openCalendar hook; every other mode opens its list.
        if (mode == u"User")
            connect(b, &QToolButton::clicked, this, &MainWindow::usersButton);
        else if (mode.isEmpty())
            connect(b, &QToolButton::clicked, this, [this] {
                if (askLogin() && m_hooks.openCalendar) m_hooks.openCalendar();
            });
        else
            connect(b, &QToolButton::clicked, this, [this, mode] { openList(mode); });
    }
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("New")), &QAction::triggered, this,
            [this] { runFileCommand(&DatabaseFileCommands::newDatabase); });
    QMenu *connectMenu = file->addMenu(QStringLiteral("Connect"));
    // A checkable action flips its mark on each trigger; each choose method first calls
    // checkConnectionKind, so a cancelled choice leaves the marks matching the session.
    m_localDb = connectMenu->addAction(QStringLiteral("Local Database file"));
    m_localDb->setCheckable(true);
    connect(m_localDb, &QAction::triggered, this, &MainWindow::chooseLocalDatabase);
    m_remoteDb = connectMenu->addAction(QStringLiteral("Remote Web database"));
    m_remoteDb->setCheckable(true);
    connect(m_remoteDb, &QAction::triggered, this, &MainWindow::chooseRemoteDatabase);
    m_pgDb = connectMenu->addAction(tr("PostgreSQL database"));
    m_pgDb->setCheckable(true);
    connect(m_pgDb, &QAction::triggered, this, &MainWindow::choosePostgresDatabase);
    connect(file->addAction(QStringLiteral("Backup")), &QAction::triggered, this,
            [this] { runFileCommand(&DatabaseFileCommands::backup); });
    connect(file->addAction(QStringLiteral("Restore")), &QAction::triggered, this,
            [this] { runFileCommand(&DatabaseFileCommands::restore); });
    connect(file->addAction(QStringLiteral("Form Font")), &QAction::triggered, this,
            &MainWindow::formFont);
    connect(file->addAction(QStringLiteral("Import Contacts  from Mail Client")),
            &QAction::triggered, this, [this] { importFromMailClient(2); });
    connect(file->addAction(QStringLiteral("Import Tasks from Mail Client")), &QAction::triggered,
            this, [this] { importFromMailClient(3); });
    connect(file->addAction(QStringLiteral("Import Calendar from Mail Client")),
            &QAction::triggered, this, [this] { importFromMailClient(1); });
    connect(file->addAction(QStringLiteral("Import Documents from Emails ")), &QAction::triggered,
            this, [this] { Navigator::current().openEmailImport(this); });
    connect(file->addAction(tr("Export Contacts to vCard File")), &QAction::triggered, this,
            [this] {
                if (askLogin()) ExportContactsToFile(this);
            });
    connect(file->addAction(tr("Export Calendar to iCalendar File")), &QAction::triggered, this,
            [this] {
                if (askLogin()) ExportCalendarToFile(this);
            });
    file->addSeparator();
    connect(file->addAction(QStringLiteral("Send Email")), &QAction::triggered, this, [this] {
        // Read at each use, so a changed settings file takes effect without a restart.
        const QString address = ReadIni(settingsFile(), kSection, QStringLiteral("SupportEmail"),
                                        QStringLiteral("support@velmora.example"));
        if (!OpenMailTo(address, QStringLiteral("From_Velmora"), QString()))
            Session::current().prompter().message(tr("No mail program could be opened."),
                                                  QStringLiteral("Velmora"),
                                                  Prompter::Icon::Warning);
    });
    QAction *exit = file->addAction(QStringLiteral("Exit"));
    exit->setShortcut(QKeySequence::Quit);
    connect(exit, &QAction::triggered, this, &MainWindow::exitProgram);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    const std::pair<const char *, const char *> items[] = {
        {"Project List", "Project"}, {"Tasks of Project", "Task"}, {"Calendar", ""},
        {"Persons", "Person"},       {"Materials", "Material"},    {"Money", "Account"},
        {"Documents", "Document"},   {"Companies", "Company"}};
    for (const auto &[caption, mode] : items) {
        QAction *a = view->addAction(QLatin1String(caption));
        const QString m = QLatin1String(mode);
        if (m.isEmpty())
            connect(a, &QAction::triggered, this, [this] {
                if (askLogin() && m_hooks.openCalendar) m_hooks.openCalendar();
            });
        else
            connect(a, &QAction::triggered, this, [this, m] { openList(m); });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *contents = help->addAction(QStringLiteral("Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WidgetShortcut); // F1 itself is the application shortcut
    connect(contents, &QAction::triggered, this, [this] { showHelp(helpContextInFront(), this); });
    connect(help->addAction(QStringLiteral("About")), &QAction::triggered, this,
            &MainWindow::about);
}

QToolButton *MainWindow::button(const QString &name) const
{
    // Returns null for a name that is not a toolbar button.
    return m_buttons.value(name);
}

bool MainWindow::buttonShown(const QString &name) const
{
    const QAction *a = m_buttonActions.value(name);
    return a && a->isVisible();
}

QAction *MainWindow::menuAction(const QString &caption) const
{
    // Exact text match, including any '&' in the caption; the first action found is returned, or
    // null when none matches.
    const auto actions = findChildren<QAction *>();
    for (QAction *a : actions)
        if (a->text() == caption) return a;
    return nullptr;
}

void MainWindow::load()
{
    const QString ini = settingsFile();
    const MainPlacement place = MainPlacement::read(ini);
    // Geometry is set before the state so that a maximised or minimised window restores to the
    // stored normal place.
    setGeometry(place.geometryPx(dpiOf(this)));
    if (place.state == 2)
        setWindowState(Qt::WindowMaximized);
    else if (place.state == 1)
        setWindowState(Qt::WindowMinimized);

    Session &s = Session::current();
    // Only a stored 1 means web mode. A stored 2 (PostgreSQL) also gives WebMode 0 and is handled
    // below.
    s.WebMode = ReadIniInt(ini, kSection, QStringLiteral("Web"), 0) == 1 ? 1 : 0;
    s.WebBaseUrl = webBaseUrl(ReadIni(ini, kSection, QStringLiteral("WebService"), QString()));
    datafile = ReadIni(ini, kSection, QStringLiteral("Database"),
                       programFile(QStringLiteral("plandb.mdb")));
    setWindowTitle(QStringLiteral("Velmora"));
    // The file's connect string is built even in web mode; chooseRemoteDatabase keeps it for
    // switching back.
    if (m_hooks.buildConnectString) s.ConnectString = m_hooks.buildConnectString(datafile);
    if (s.WebMode != 1 && ReadIniInt(ini, kSection, QStringLiteral("Web"), 0) == 2) {
        // The direct PostgreSQL connection; a stored text that cannot be read leaves the file.
        const Result<QString> conninfo =
            decodePgConnection(ReadIni(ini, kSection, QStringLiteral("PgConnection"), QString()));
        // An empty decoded text keeps the file connection without a message. Only a decode error
        // is reported.
        if (conninfo && !conninfo->isEmpty())
            s.ConnectString = postgresConnectString(*conninfo);
        else if (!conninfo)
            s.prompter().message(conninfo.error(), QStringLiteral("Velmora"),
                                 Prompter::Icon::Warning);
    }
    checkConnectionKind();

    // Every 5 minutes unless the settings file says otherwise.
    m_reminderPeriod = ReadIniInt(ini, kSection, QStringLiteral("ReminderPeriod"), 5);
    // Without a login hook the user counts as not logged on, and the timer stays stopped.
    const bool loggedOn = m_hooks.login && m_hooks.login(false, this);
    applyLoginResult(loggedOn);
    if (loggedOn)
        startMinuteTimer();
    else
        m_timer->stop();
    // Checked after the timer has started, so reminders switched off in the settings file win over
    // a successful login.
    if (ReadIniInt(ini, kSection, QStringLiteral("Reminder"), 1) == 0) m_timer->stop();
}

void MainWindow::applyLoginResult(bool loggedOn)
{
    // A cancelled or failed login changes nothing: the buttons stay, and each asks for the login.
    if (!loggedOn) return;
    // Rights are loaded before SetPermissions, which reads them to show or hide the buttons.
    if (m_hooks.loadRights) m_hooks.loadRights();
    SetPermissions();
    emit userLoggedOn();
    // Each successful login opens the calendar, including the ones after a database switch.
    if (m_hooks.openCalendar) m_hooks.openCalendar();
}

void MainWindow::SetPermissions()
{
    const Session &s = Session::current();
    const std::pair<const char *, Right> shown[] = {
        {"cmdCompany", Right::CompanyShow},   {"cmdDocument", Right::DocumentShow},
        {"cmdMaterial", Right::MaterialShow}, {"cmdMoney", Right::AccountShow},
        {"cmdPersons", Right::PersonShow},    {"cmdProjects", Right::ProjectShow},
        {"cmdTask", Right::TaskShow}};
    // QToolBar hides its widgets through their actions, not the widgets themselves.
    auto setShown = [this](const char *name, bool visible) {
        if (QAction *a = m_buttonActions.value(QLatin1String(name))) a->setVisible(visible);
    };
    for (const auto &[name, right] : shown)
        setShown(name, s.LoggedOn && s.rights.has(right));
    setShown("cmdUser", s.isAdministrator());
    setShown("cmdCalendar", true);
}

void MainWindow::ActiveButton(const QString &buttonName)
{
    // Every highlight is cleared first; an unknown name therefore leaves no button highlighted.
    for (QToolButton *b : std::as_const(m_buttons))
        b->setStyleSheet(QString());
    if (QToolButton *b = button(buttonName))
        b->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid "
                                        "#8bb98b; border-radius: 3px; }")
                             .arg(colorFromWinRgb(14810821).name()));
}

void MainWindow::importFromMailClient(int itemType)
{
    if (!askLogin()) return;
    if (itemType == 2) {
        ImportContacts(this).exec();
    } else if (itemType == 3) {
        ImportTasks(this).exec();
    } else {
        // The main window turns red while the calendar import runs.
        const QBrush back = m_mdi->background();
        ImportOutlookCalendar(this, [this, back](bool on) {
            m_mdi->setBackground(on ? QBrush(colorFromWinRgb(ColorByName(QStringLiteral("red"))))
                                    : back);
        });
    }
}

bool MainWindow::askLogin()
{
    Session &s = Session::current();
    if (s.LoggedOn) return true;
    const bool ok = m_hooks.login && m_hooks.login(false, this);
    if (ok) applyLoginResult(true);
    // A login hook that answers true is not enough: the session itself must show a logged-on user.
    return ok && s.LoggedOn;
}

QMdiSubWindow *MainWindow::addChild(QWidget *window)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(window);
    sub->setWindowIcon(window->windowIcon());
    return sub;
}

void MainWindow::openList(const QString &mode)
{
    if (!askLogin()) return;
    // operator[] inserts a null entry on first use. The QPointer also becomes null if the
    // sub-window is deleted, as dropLists does, so the list is then built afresh.
    QPointer<QMdiSubWindow> &sub = m_lists[mode];
    if (!sub) {
        QWidget *list = m_hooks.createList ? m_hooks.createList(mode) : nullptr;
        if (!list) list = placeholderList(mode);
        list->setAttribute(Qt::WA_DeleteOnClose, false); // one instance per kind for the run
        sub = addChild(list);
        // With delete-on-close off on both, closing a list only hides it, and the same instance
        // comes back on the next openList.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    const bool mainNormal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    const bool listNormal = !(sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    // The geometry is fitted only when both windows are in normal state. A maximised main window
    // maximises the list; a minimised one leaves the list's place alone.
    if (mainNormal && listNormal) {
        sub->setGeometry(listWindowGeometry(m_mdi->viewport()->size(), sub->size(), dpiOf(this)));
    } else if (windowState() & Qt::WindowMaximized) {
        sub->showMaximized();
    }
    sub->show();
    // The sub-window and its widget are shown separately because their visibility can differ, as
    // closeChildren also checks each.
    sub->widget()->show();
    m_mdi->setActiveSubWindow(sub);
    sub->raise();
}

void MainWindow::usersButton()
{
    Session &s = Session::current();
    // Clearing the login first forces a fresh login. If that is cancelled the previous user stays
    // logged out, and applyLoginResult gets false and changes nothing.
    s.LoggedOn = false;
    const bool ok = m_hooks.login && m_hooks.login(true, this);
    // Whoever logged in now acts with their own rights, never with the previous user's.
    applyLoginResult(ok && s.LoggedOn);
    if (!ok || !s.LoggedOn) return;
    if (!s.isAdministrator()) {
        s.prompter().message(tr("Only an administrator can open the list of users."),
                             QStringLiteral("Velmora"), Prompter::Icon::Information);
        return;
    }
    // Reached only after a successful login as an administrator; openList then sees LoggedOn and
    // does not ask again.
    openList(QStringLiteral("User"));
}

void MainWindow::checkConnectionKind()
{
    const Session &s = Session::current();
    const bool pg = sessionOnPostgres();
    // Exactly one mark is set: remote when WebMode is 1, else PostgreSQL when the session is on
    // it, else the local file.
    m_remoteDb->setChecked(s.WebMode == 1);
    m_pgDb->setChecked(pg);
    m_localDb->setChecked(s.WebMode != 1 && !pg);
}

void MainWindow::chooseLocalDatabase()
{
    Session &s = Session::current();
    checkConnectionKind();
    const QString chosen =
        m_hooks.chooseDatabaseFile
            ? m_hooks.chooseDatabaseFile(datafile, this)
            : QFileDialog::getOpenFileName(this, QStringLiteral("Open"), datafile,
                                           QStringLiteral("Velmora Database Files (*.mdb)"));
    // An empty choice is a cancel: nothing has been closed or changed yet.
    if (chosen.isEmpty()) return;
    if (!closeChildren()) return; // an editor kept its unsaved work: stay on the old file
    dropLists();
    // The order matters: windows close first, which may refuse, then the cached lists go, then the
    // old user is logged out and the session reset before the new file's connect string is built.
    if (m_hooks.logout) m_hooks.logout();
    s.reset();
    s.WebMode = 0;
    datafile = chosen;
    if (m_hooks.buildConnectString) s.ConnectString = m_hooks.buildConnectString(datafile);
    checkConnectionKind();
    // Written only now that the switch has happened, so that the next start opens the file
    // this run works on.
    const QString ini = settingsFile();
    if (!WriteIni(ini, kSection, QStringLiteral("Database"), chosen) ||
        !WriteIni(ini, kSection, QStringLiteral("Web"), QStringLiteral("0")))
        s.prompter().message(tr("Velmora works on %1 now, but the settings file %2 could not be "
                                "written: the next start opens the previous database.")
                                 .arg(QDir::toNativeSeparators(chosen), ini),
                             QStringLiteral("Velmora"), Prompter::Icon::Warning);
    // A user key of one file means nothing in another: log in again on the new database.
    const bool ok = m_hooks.login && m_hooks.login(false, this);
    applyLoginResult(ok && s.LoggedOn);
}

void MainWindow::chooseRemoteDatabase()
{
    Session &s = Session::current();
    checkConnectionKind();
    const QString ini = settingsFile();
    const QString stored = ReadIni(ini, kSection, QStringLiteral("WebService"), QString());
    // An empty address from either dialog is a cancel.
    const QString address = m_hooks.chooseWebAddress ? m_hooks.chooseWebAddress(stored, this)
                                                     : WebServiceDialog::ask(this, stored);
    if (address.isEmpty()) return;
    // A server that does not answer is told now, and nothing changes; any answer will do (the
    // login comes later), so the page asked for is the one that needs no session.
    HttpRequest probe;
    probe.address = webBaseUrl(address) + QStringLiteral("logout.asp");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Synchronous, under a wait cursor that is restored before any message is shown.
    const HttpReply reply = httpExchange(probe);
    QApplication::restoreOverrideCursor();
    if (!reply.answered) {
        s.prompter().message(tr("The remote database at %1 does not answer: %2\nVelmora goes on "
                                "working on the database it has open.")
                                 .arg(webBaseUrl(address), reply.error),
                             QStringLiteral("Velmora"), Prompter::Icon::Warning);
        return;
    }
    if (!closeChildren()) return; // an editor kept its unsaved work: stay where we are
    dropLists();
    if (m_hooks.logout) m_hooks.logout();
    const QString connectString = s.ConnectString;
    s.reset();
    s.ConnectString = connectString; // for the way back to the local file
    s.WebMode = 1;
    s.WebBaseUrl = webBaseUrl(address);
    checkConnectionKind();
    if (!WriteIni(ini, kSection, QStringLiteral("WebService"), address) ||
        !WriteIni(ini, kSection, QStringLiteral("Web"), QStringLiteral("1")))
        s.prompter().message(tr("Velmora works on the remote database now, but the settings file "
                                "%1 could not be written: the next start opens the previous "
                                "database.")
                                 .arg(ini),
                             QStringLiteral("Velmora"), Prompter::Icon::Warning);
    // A user key of one database means nothing in another: log in again on the server.
    const bool ok = m_hooks.login && m_hooks.login(false, this);
    applyLoginResult(ok && s.LoggedOn);
}

void MainWindow::choosePostgresDatabase()
{
    Session &s = Session::current();
    checkConnectionKind();
    const QString ini = settingsFile();
    const Result<QString> current =
        decodePgConnection(ReadIni(ini, kSection, QStringLiteral("PgConnection"), QString()));
    // A stored text that cannot be decoded offers an empty connection in the dialog.
    const QString chosen = m_hooks.choosePgConnection
                               ? m_hooks.choosePgConnection(current.valueOr(QString()), this)
                               : PgConnectionDialog::ask(this, current.valueOr(QString()));
    if (chosen.isEmpty()) return;
    // Encoded before any connection attempt, so a choice that cannot be stored stops with nothing
    // changed.
    const Result<QString> stored = encodePgConnection(chosen);
    if (!stored) {
        s.prompter().message(stored.error(), QStringLiteral("Velmora"), Prompter::Icon::Warning);
        return;
    }
    // A server that cannot be reached, or a database that is no Velmora database, is told now,
    // while the windows of the database in use are still open, and nothing changes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto reached = PgDatabase::open(chosen);
    QApplication::restoreOverrideCursor();
    if (!reached) {
        s.prompter().message(
            tr("%1\nVelmora goes on working on the database it has open.").arg(reached.error()),
            QStringLiteral("Velmora"), Prompter::Icon::Warning);
        return;
    }
    if (!closeChildren()) return; // an editor kept its unsaved work: stay where we are
    dropLists();
    if (m_hooks.logout) m_hooks.logout();
    s.reset();
    s.WebMode = 0;
    // WebMode 0 plus a PostgreSQL connect string is how the session marks a PostgreSQL connection;
    // the settings file stores it as Web=2.
    s.ConnectString = postgresConnectString(chosen);
    checkConnectionKind();
    if (!WriteIni(ini, kSection, QStringLiteral("PgConnection"), *stored) ||
        !WriteIni(ini, kSection, QStringLiteral("Web"), QStringLiteral("2")))
        s.prompter().message(tr("Velmora works on the PostgreSQL database now, but the settings "
                                "file %1 could not be written: the next start opens the "
                                "previous database.")
                                 .arg(ini),
                             QStringLiteral("Velmora"), Prompter::Icon::Warning);
    // A user key of one database means nothing in another: log in again on the server.
    const bool ok = m_hooks.login && m_hooks.login(false, this);
    applyLoginResult(ok && s.LoggedOn);
}

void MainWindow::dropLists()
{
    // The lists of the old data go for good; kept hidden they would still show its records and
    // be told of saves in the new one.
    for (const QPointer<QMdiSubWindow> &sub : std::as_const(m_lists))
        delete sub.data();
    // Cleared so that openList builds new lists for the new data.
    m_lists.clear();
}

void MainWindow::runFileCommand(void (DatabaseFileCommands::*command)())
{
    WidgetFileChooser chooser(this);
    ProgressDialog progress(this);
    Session &s = Session::current();
    DatabaseFileCommands commands(chooser, s.prompter(), progress);
    // Empty when the session is on the web or PostgreSQL, so no local file counts as in use by the
    // file commands.
    commands.databaseInUse = s.WebMode == 1 || sessionOnPostgres() ? QString() : datafile;
    // Writing over the open database is a switch to other data: no editor may keep rows of
    // the old one, and whoever works on it logs in to it afresh.
    commands.beforeReplacingInUse = [this] {
        // Returning false lets the command stop before it overwrites anything while an editor
        // still holds unsaved work.
        if (!closeChildren()) return false;
        dropLists();
        return true;
    };
    commands.afterReplacingInUse = [this] {
        if (m_hooks.logout) m_hooks.logout();
        Session &session = Session::current();
        // Cleared even without a logout hook, so the login that follows is a fresh one.
        session.LoggedOn = false;
        const bool ok = m_hooks.login && m_hooks.login(false, this);
        applyLoginResult(ok && session.LoggedOn);
    };
    (commands.*command)();
}

void MainWindow::formFont()
{
    FontSettings &f = programFont();
    QFont current = font();
    if (!f.FontName.isEmpty()) current.setFamily(f.FontName);
    // A stored size of 0 or less shows as 8 points in the dialog.
    current.setPointSizeF(f.FontSize > 0 ? f.FontSize : 8);
    current.setBold(f.FontBold);
    current.setItalic(f.FontItalic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, this, tr("Form Font"));
    if (!ok) return;
    f.FontName = chosen.family();
    // Sizes are stored whole: 9.5 points is stored as 10.
    f.FontSize = qRound(chosen.pointSizeF());
    f.FontBold = chosen.bold();
    f.FontItalic = chosen.italic();
    if (!WriteFontSettings(settingsFile(), f)) {
        QApplication::beep();
        Session::current().prompter().message(
            tr("Cannot write the settings file %1.").arg(settingsFile()),
            QStringLiteral("Error Message"), Prompter::Icon::Critical);
    }
}

void MainWindow::about()
{
    AboutDialog dialog(this);
    dialog.exec();
}

bool MainWindow::blockingWindowOpen() const
{
    // Any one of the listed forms being loaded is enough to skip the reminder check.
    return std::any_of(kBlockingWindows.cbegin(), kBlockingWindows.cend(),
                       [](const QString &name) { return IsFormLoaded(name); });
}

void MainWindow::reminderTick(int minuteOfHour)
{
    // A minute that is due but falls while such a form is open is skipped, not deferred.
    if (!reminderDue(minuteOfHour, m_reminderPeriod) || blockingWindowOpen()) return;
    if (m_hooks.reminderCheck) m_hooks.reminderCheck();
}

void MainWindow::startMinuteTimer()
{
    int ms = msecsToNextMinute(QTime::currentTime());
    // For example, called at 10:14:59.6, only 400 ms remain, but that tick already counted as
    // minute 15, so the timer aims at 10:16:00 instead (60400 ms).
    if (ms < 1000) ms += 60000; // this minute's tick has just run
    m_timer->start(ms);
}

void MainWindow::applyReminderSettings(int period, bool on)
{
    // The period is stored even when reminders are off, so switching them on later uses it.
    m_reminderPeriod = period;
    if (on && Session::current().LoggedOn)
        startMinuteTimer();
    else
        m_timer->stop();
}

int MainWindow::windowsWithUnsavedChanges() const
{
    // The editors' own rule: OK stays disabled until something changes and is disabled again
    // by a save, and closing asks "Save or don't save?" while it is enabled.
    int count = 0;
    const auto subs = m_mdi->subWindowList();
    for (const QMdiSubWindow *sub : subs) {
        const QWidget *w = sub->widget();
        if (!w || !w->isVisible()) continue;
        const auto buttons = w->findChildren<QPushButton *>();
        // Counts windows, not buttons: a window adds at most 1 however many enabled OK buttons it
        // has. "&OK" matches after the '&' is removed. Hidden cached lists are skipped above.
        count += std::any_of(buttons.cbegin(), buttons.cend(), [](const QPushButton *b) {
            return b->isEnabled() && b->text().remove(QLatin1Char('&')) == QLatin1String("OK");
        });
    }
    return count;
}

void MainWindow::exitProgram()
{
    if (const int n = windowsWithUnsavedChanges(); n > 0) {
        const QString text =
            n == 1 ? tr("Unsaved changes in 1 window will be lost. Exit anyway?")
                   : tr("Unsaved changes in %1 windows will be lost. Exit anyway?").arg(n);
        if (!Session::current().prompter().askYesNo(text, QStringLiteral("Velmora"), false, 0))
            return;
    }
    // At once: no window is asked to close, nothing is saved, nobody is logged out.
    if (m_hooks.endProgram)
        m_hooks.endProgram();
    else
        QCoreApplication::exit(0);
}

bool MainWindow::closeChildren()
{
    // The most recently opened first; an editor asks "Save or don't save?" in its own close.
    QList<QMdiSubWindow *> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // Working from the newest window, the first refusal stops the loop. Windows closed before it
    // stay closed, and false is returned.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QMdiSubWindow *sub = *it;
        // Lists already hidden by an earlier close are skipped, so they are not asked again. With
        // no windows at all the result is true.
        if (!sub->isVisible() && !sub->widget()->isVisible()) continue;
        if (!sub->close()) return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!closeChildren()) {
        // An editor that kept its unsaved work keeps the whole program open.
        event->ignore();
        return;
    }
    if (m_hooks.logout) m_hooks.logout();
    int state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    // In minimised or maximised state the geometry passed is not stored; MainPlacement::write uses
    // it only for state 0.
    MainPlacement::write(settingsFile(), state, geometry(), dpiOf(this));
    m_timer->stop();
    event->accept();
}

} // namespace velmora
