#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

class PgConnection;

// The PostgreSQL form of the schema scripts (schemaScript), translated from the same text so
// the two engines never drift apart: keys become identity columns, text without case citext,
// dates and amounts double precision, "NOT NULL ON CONFLICT REPLACE DEFAULT v" a BEFORE trigger
// that stores the default for a Null, the stored-total triggers plpgsql functions, and the
// identity sequences start after the lookup rows' keys.
QString postgresSchemaScript(const QString &name);
// An upgrade step's statements (written in the file's dialect) as PostgreSQL runs them: new
// tables as postgresSchemaScript() writes them, added columns with their types mapped and the
// "ON CONFLICT REPLACE" left to the table's fill trigger (see postgresFillFunctionsSql()).
QString postgresStepScript(const QString &sql);
// The fill trigger functions of every table (CREATE OR REPLACE), as the current schema has them.
QString postgresFillFunctionsSql();

// Every script in run order, with the program's functions first and the stamp last.
QString postgresSchemaSql();

// The stamp that marks a PostgreSQL database as Velmora's, with its schema version (the
// counterpart of a file's application id and user version); PgDatabase refuses a newer one.
QString postgresStampSql(int schemaVersion);

// Moves every identity sequence past the largest key its table holds, after rows were written
// with their own keys (lookup rows, a migration).
QString postgresAdvanceSequencesSql();

// The tables with an identity key, in creation order, with the key column's name.
struct PgIdentityTable
{
    QString table;
    QString keyColumn;
};
QVector<PgIdentityTable> postgresIdentityTables();

// Writes the schema into an empty PostgreSQL database in one transaction; a database whose
// public schema already holds a table is refused.
Status createPostgresDatabase(PgConnection &db);

} // namespace velmora
