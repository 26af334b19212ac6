#include "app/wiring.h"

#include "app/appnavigator.h"
#include "browse/listwindow.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "core/userauth.h"
#include "shell/fontsettings.h"
#include "shell/logindialog.h"

#include <QApplication>

namespace velmora {

std::unique_ptr<MainWindow> createMainWindow()
{
    MainWindow::Hooks hooks;
    hooks.buildConnectString = [](const QString &database) {
        return BuildConnectionString(QStringLiteral("1"), database, QString(), QString(),
                                     QString());
    };
    hooks.login = [](bool emptyPassword, QWidget *parent) {
        return LoginDialog::ask(parent, emptyPassword);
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
    auto window = std::make_unique<MainWindow>(std::move(hooks));
    new AppNavigator(window.get());
    // Data asked for while nobody is logged on brings up the login first; the frame applies
    // the rights of whoever logs in there as after any other login.
    Session::current().loginHook = [w = window.get()] { return w->askLogin(); };
    ApplyFont(window.get());
    return window;
}

} // namespace velmora
