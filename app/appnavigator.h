#pragma once

#include "shell/navigator.h"

#include <QObject>

namespace velmora {

class MainWindow;

// The navigator of the running program: selection windows, the main window's lists, and (once
// they exist) the record editors. It also lights the toolbar button of the list in front.
class AppNavigator final : public QObject, public Navigator
{
    Q_OBJECT

public:
    // Installs itself as the program's navigator for as long as the main window lives.
    explicit AppNavigator(MainWindow *main);
    ~AppNavigator() override;

    long pickRecord(const QString &regim, long currentKey, QWidget *anchor) override;
    long openEditor(const QString &kind, long key, bool modal, QWidget *parent) override;
    long openEditorFor(const EditorRequest &request) override;
    void recordSaved(const QString &kind, long key, const QString &lastKey, int topRow) override;
    void openList(const QString &kind) override;
    void openListOn(const QString &kind, const QString &condition,
                    const QString &caption) override;
    void openEmailImport(QWidget *parent) override;

    // The toolbar button of a list kind ("cmdTask" for "Task"); "" for an unknown kind.
    static QString buttonOfKind(const QString &kind);

private:
    MainWindow *m_main;
};

} // namespace velmora
