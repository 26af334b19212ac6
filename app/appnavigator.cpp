#include "app/appnavigator.h"

#include "app/mainwindow.h"
#include "browse/listwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace velmora {

AppNavigator::AppNavigator(MainWindow *main)
    : QObject(main)
    , m_main(main)
{
    Navigator::install(this);
    connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        QWidget *w = sub ? sub->widget() : nullptr;
        if (w && w->objectName() == QLatin1String("PersonListF"))
            m_main->ActiveButton(buttonOfKind(w->property("pbRegim").toString()));
    });
}

AppNavigator::~AppNavigator()
{
    if (&Navigator::current() == this) Navigator::install(nullptr);
}

long AppNavigator::pickRecord(const QString &regim, long currentKey, QWidget *anchor)
{
    return ListWindow::pick(regim, currentKey, anchor);
}

long AppNavigator::openEditor(const QString &, long, bool, QWidget *)
{
    return 0; // the record editors are not part of the program yet
}

void AppNavigator::openList(const QString &kind)
{
    m_main->openList(kind);
}

QString AppNavigator::buttonOfKind(const QString &kind)
{
    static const QHash<QString, QString> buttons = {
        {QStringLiteral("Project"), QStringLiteral("cmdProjects")},
        {QStringLiteral("Task"), QStringLiteral("cmdTask")},
        {QStringLiteral("Company"), QStringLiteral("cmdCompany")},
        {QStringLiteral("Person"), QStringLiteral("cmdPersons")},
        {QStringLiteral("Material"), QStringLiteral("cmdMaterial")},
        {QStringLiteral("Account"), QStringLiteral("cmdMoney")},
        {QStringLiteral("Document"), QStringLiteral("cmdDocument")},
        {QStringLiteral("User"), QStringLiteral("cmdUser")},
    };
    return buttons.value(kind);
}

} // namespace velmora
