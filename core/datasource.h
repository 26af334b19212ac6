#pragma once

#include "core/result.h"

#include <QString>

#include <memory>

namespace velmora {

class Recordset;

// Where record sets come from and go back to: the local database file (Database) or the
// remote web database behind its server pages.
class DataSource
{
public:
    virtual ~DataSource() = default;
    // Reads the rows of one query into `rs`; the record set remembers where it came from.
    virtual Status openRecordset(Recordset &rs, const QString &sql) = 0;
    // Writes the pending changes of `rs` back as one batch.
    virtual Status saveRecordset(Recordset &rs) = 0;
    // Runs one command that returns no rows.
    virtual Status execute(const QString &sql) = 0;
};

// The remote web database in use: the client of the server pages (RemoteDatabase) unless a test
// installed another.
DataSource &remoteSource();
// Installs another remote source; nullptr puts the real client back.
void installRemoteSource(std::unique_ptr<DataSource> source);

} // namespace velmora
