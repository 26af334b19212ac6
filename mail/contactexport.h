#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

namespace velmora {

struct ContactExportOptions
{
    long personCategory = 0; // 0: every person and company; else the persons of this category
                             // and the companies they work at
};

struct ContactExportCount
{
    int persons = 0;
    int companies = 0;
};

// The persons and companies of the session's database as vCard 4.0: a person with names, title,
// company and department, job title, home address, telephones, e-mail, web page, birthday and
// notes; a company as a KIND:org card with its billing address, telephones, fax, e-mail, web
// page and comments. The contact import reads these back to the same rows, so importing the
// file again adds nothing.
Result<QByteArray> exportContacts(const ContactExportOptions &options,
                                  ContactExportCount *count = nullptr);

// Writes an export whole: a failed write leaves an older file as it was.
Status writeExportFile(const QString &path, const QByteArray &content);

} // namespace velmora
