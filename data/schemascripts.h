#pragma once

namespace velmora {

// The schema's SQL files, compiled in (see embedsql.cmake), in the order they are run.
struct SchemaScriptText
{
    const char *name;
    const char *sql;
};

extern const SchemaScriptText kSchemaScripts[];
extern const int kSchemaScriptCount;

} // namespace velmora
