#pragma once

#include "core/recordset.h"
#include "core/result.h"

#include <QByteArray>

namespace velmora {

// The XML rowset format in which record sets travel to and from the remote web database: the
// schema (s:Schema with one s:AttributeType per field), then rs:data with plain z:row rows and
// the pending changes (rs:insert, rs:update with rs:original, rs:delete).
//
// Nulls are absent attributes. Doubles are written with 17 significant digits and dates as
// "yyyy-MM-ddThh:mm:ss[.zzz]" (a moment finer than that as its serial day number), so values
// survive the trip. Field names that are not XML names
// are written as c<n> with the real name in rs:name. A field changed to Null in an update is
// listed in the attribute vm:null (namespace "urn:velmora:rowset"), which the format otherwise
// cannot express.

// `pendingOnly` keeps the added, changed and deleted rows only: what a save sends.
// Fails for a text holding a character that XML cannot carry.
Result<QByteArray> writeRowsetXml(const Recordset &rs, bool pendingOnly = false);

// Replaces `rs` with the record set of the document, pending changes included.
Status readRowsetXml(const QByteArray &xml, Recordset &rs);

} // namespace velmora
