#pragma once

namespace velmora {

// The schema's SQL files (data/sql), compiled in (see data/embedsql.cmake), in run order.
struct SchemaScriptText
{
    const char *name;
    const char *sql;
};

extern const SchemaScriptText kSchemaScripts[];
extern const int kSchemaScriptCount;

// The upgrade steps (sql/upgrade), "v2" for the step from version 1 to 2, in version order.
extern const SchemaScriptText kUpgradeScripts[];
extern const int kUpgradeScriptCount;

} // namespace velmora
