#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace velmora {

class Progress;
class Prompter;

// The open and save dialogs the File menu asks for; the program shows the system's, tests
// answer them.
class FileChooser
{
public:
    struct Request
    {
        bool save = false;
        QString title;
        QString filter;        // Qt form: "Zip Files (*.zip)"
        QString folder;        // where the dialog starts
        QString proposedName;  // the file name it proposes
        QString defaultSuffix; // added to a name typed without one
    };
    virtual ~FileChooser() = default;
    // The chosen file's full path, "" when the dialog was cancelled.
    virtual QString choose(const Request &request) = 0;
};

// "New", "Backup" and "Restore" of the File menu: the dialogs, questions and messages around
// the file operations, and the settings keys "Database" and "DatabaseC" of section "PlanMain".
// Paths are kept in the settings file in apostrophes, and only after the operation succeeded.
class DatabaseFileCommands
{
public:
    DatabaseFileCommands(FileChooser &chooser, Prompter &prompter, Progress &progress);

    // The database file the program has open, and what to do around writing over it: before
    // returns false when it may not be replaced now (an editor keeps unsaved work); after runs
    // once it was replaced or the attempt failed, so the program can log in to it afresh.
    QString databaseInUse;
    std::function<bool()> beforeReplacingInUse;
    std::function<void()> afterReplacingInUse;

    void newDatabase();
    void backup();
    void restore();

    // "plandb" + month and year as "mmyy" + ".mdb".
    static QString proposedNewName(const QDate &today);

private:
    bool confirmReplace(const QString &path, const QString &question);
    bool storePath(const QString &key, const QString &path);
    bool replacingInUse(const QString &target);
    void fail(const QString &message);
    // False, after saying why, when the settings file could not keep the path.
    bool keepableInSettings(const QString &path);

    FileChooser &m_chooser;
    Prompter &m_prompter;
    Progress &m_progress;
};

} // namespace velmora
