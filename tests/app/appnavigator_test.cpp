#include "app/appnavigator.h"
#include "app/mainwindow.h"
#include "browse/listmodel.h"
#include "browse/listwindow.h"
#include "tests/browse/browsefixture.h"
#include "tests/support/scriptedprompter.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmora;

TEST(AppNavigator, ListsOpenInTheMainWindowAndLightTheirButton)
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    fx.run("insert into Task (TskName) values ('Pour')");
    MainWindow::Hooks hooks;
    hooks.createList = [](const QString &mode) -> QWidget * {
        auto *list = new ListWindow(ListWindow::Form::Mdi);
        list->pbRegim = mode;
        list->load();
        return list;
    };
    MainWindow main(std::move(hooks));
    auto *navigator = new AppNavigator(&main);
    EXPECT_EQ(&Navigator::current(), navigator);
    main.resize(1000, 640);
    main.show();

    Navigator::current().openList("Task");
    ListWindow *tasks = ListWindow::listOf("Task");
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->objectName(), "PersonListF");
    EXPECT_EQ(tasks->model()->recordCount(), 1);
    Navigator::current().openList("Person");
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(tasks->parentWidget()));
    EXPECT_FALSE(main.button("cmdTask")->styleSheet().isEmpty());
    EXPECT_TRUE(main.button("cmdPersons")->styleSheet().isEmpty());
    EXPECT_EQ(AppNavigator::buttonOfKind("Account"), "cmdMoney");
    test::savePng(&main, "browse-main-window-task-list");
}
