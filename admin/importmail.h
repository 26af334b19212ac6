#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace velmora::admin {

// velmora-admin import-mail: the e-mail import of the File menu from scripts, with the same
// importer and the rules of the "ImportEmail" settings. It never asks anything: orders whose
// product would need a name are listed at the end.
QList<QCommandLineOption> importMailOptions();
QString importMailSynopsis();
QString importMailSummary();
// Runs with the session logged on; returns the exit status (0, 1 failed, 2 wrong command line).
int importMail(const QCommandLineParser &parser);

} // namespace velmora::admin
