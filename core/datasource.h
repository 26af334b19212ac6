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

// The remote web database in use. Until the remote client is installed every call fails with
// "Error connect", as an unreachable server does. The remote client sends the SQL texts as they
// are ("%" written "%25" for "getdata.asp") and exchanges record sets in the XML rowset format.
DataSource &remoteSource();
// Installs the remote client; nullptr puts the failing stand-in back.
void installRemoteSource(std::unique_ptr<DataSource> source);

} // namespace velmora
