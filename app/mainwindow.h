#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolButton;

namespace velmora {

class DatabaseFileCommands;

// The frame of the program: toolbar per kind, menus, the MDI area holding list windows and
// editors, and the minute timer.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the frame asks of the rest of the program; app/ fills these at start-up and tests
    // replace them.
    struct Hooks
    {
        std::function<QString(const QString &database)> buildConnectString;
        std::function<bool(bool emptyPassword, QWidget *parent)> login; // LoginSucceeded
        std::function<void()> loadRights;                               // for the current user
        std::function<void()> logout;
        std::function<QWidget *(const QString &mode)> createList;
        std::function<void()> reminderCheck;
        std::function<void()> openCalendar; // the Calendar button and menu item, every login
        // The "Open" dialog of "Local Database file"; "" when cancelled. A file dialog when unset.
        std::function<QString(const QString &current, QWidget *parent)> chooseDatabaseFile;
        // The "Web service" dialog of "Remote Web database": the address to keep, "" when
        // cancelled. WebServiceDialog when unset.
        std::function<QString(const QString &stored, QWidget *parent)> chooseWebAddress;
        // The "PostgreSQL database" dialog: the connection to use (password as typed), "" when
        // cancelled. PgConnectionDialog when unset.
        std::function<QString(const QString &current, QWidget *parent)> choosePgConnection;
        // Ends the program without any closing step ("Exit"). QCoreApplication::exit when unset.
        std::function<void()> endProgram;
    };

    explicit MainWindow(Hooks hooks, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Places the window, builds the connection, asks for the login and applies the rights.
    void load();

    QString datafile; // the local database file in use

    void ActiveButton(const QString &buttonName);
    void SetPermissions();
    // Opens (creating once) the list window of a mode; asks for the login first when needed.
    void openList(const QString &mode);
    QMdiArea *mdiArea() const { return m_mdi; }
    QToolButton *button(const QString &name) const;
    bool buttonShown(const QString &name) const;
    QAction *menuAction(const QString &caption) const;
    QTimer *reminderTimer() const { return m_timer; }
    int reminderPeriod() const { return m_reminderPeriod; }
    // The minute tick; public so that tests can run it for a given minute.
    void reminderTick(int minuteOfHour);
    // The calendar options changed how often the check runs, or switched it on or off.
    void applyReminderSettings(int period, bool on);
    // The Users button: a new login, then the users list for an administrator.
    void usersButton();
    // Adds a window as an MDI child (editors opened from lists use this).
    QMdiSubWindow *addChild(QWidget *window);
    // The login dialog when nobody is logged on; the rights of whoever logs in are applied.
    bool askLogin();
    // "Local Database file": closes every window, then works on the chosen file.
    void chooseLocalDatabase();
    // "Remote Web database": asks for the address, closes every window, then works on the
    // remote database after a login there.
    void chooseRemoteDatabase();
    // "PostgreSQL database": asks for the connection, closes every window, then works on that
    // database directly after a login there.
    void choosePostgresDatabase();
    // "Exit": ends the program at once, after one question when editors hold unsaved changes.
    void exitProgram();
    // Windows inside the frame whose changes are not saved (their OK button is enabled).
    int windowsWithUnsavedChanges() const;

    static MainWindow *instance();

signals:
    // Somebody logged on and the rights are loaded: windows that show buttons by right re-read.
    void userLoggedOn();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void buildMenus();
    void formFont();
    void runFileCommand(void (DatabaseFileCommands::*command)());
    // The mail client's imports by item type: 1 calendar, 2 contacts, 3 tasks.
    void importFromMailClient(int itemType);
    void dropLists();
    void about();
    void applyLoginResult(bool loggedOn);
    bool closeChildren();
    bool blockingWindowOpen() const;
    void startMinuteTimer();

    Hooks m_hooks;
    QMdiArea *m_mdi = nullptr;
    QTimer *m_timer = nullptr;
    int m_reminderPeriod = 5;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QAction *> m_buttonActions;
    QHash<QString, QPointer<QMdiSubWindow>> m_lists;
    QAction *m_localDb = nullptr;
    QAction *m_remoteDb = nullptr;
    QAction *m_pgDb = nullptr;
    void checkConnectionKind();
};

} // namespace velmora
