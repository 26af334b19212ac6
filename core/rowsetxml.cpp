/*
 * Turns a Recordset into an XML rowset and back. writeRowsetXml writes a schema with one
 * AttributeType per field, typed by typeInfo. It then writes the rows in storage order, grouping
 * neighbouring inserts and deletes and writing each update as its original row plus its changed
 * fields. readRowsetXml walks the same elements with a small state machine and rebuilds the rows
 * with their statuses. Attribute texts pass through encodeText and decodeText, and values are
 * turned to text by formatValue and back by parseValue.
 */
#include "core/rowsetxml.h"

#include "core/conversions.h"

#include <QCoreApplication>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace velmora {
namespace {

// Elements are matched by these URIs, not by prefix, so a reply may use any prefixes. kNsVm is
// this program's own namespace and carries only vm:null.
const QString kNsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kNsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kNsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kNsZ = QStringLiteral("#RowsetSchema");
const QString kNsVm = QStringLiteral("urn:velmora:rowset");

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// Accepts only names that can be an unprefixed XML attribute: a letter or "_" first, then letters,
// digits, "_", "-" or ".". No colon is allowed, so a field name never becomes a namespace prefix.
// QChar's letter test accepts any Unicode letter.
bool isXmlName(const QString &name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_')) return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) return false;
    }
    return true;
}

// Texts travel whole: a character XML cannot carry (a control character, U+FFFE, U+FFFF, half
// a surrogate pair) is written as kEscape and its four hex digits, and so is kEscape itself, so
// that no text, however odd, changes on the way. kEscape is the first private-use character.
constexpr char16_t kEscape = 0xE000;

// A surrogate half passes only next to its partner. A high half followed by a low half passes,
// while a lone high half at the end of the text is escaped.
bool needsEscape(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c == kEscape || c == 0xFFFE || c == 0xFFFF) return true;
    if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\r';
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
    if (QChar::isLowSurrogate(c)) return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
    return false;
}

// The first loop finds the first unit that needs escaping, and a text with none comes back as it
// is. Example: "a", U+0001, "b" becomes "a", kEscape, "0001", "b", and kEscape itself becomes
// kEscape, "e000".
QString encodeText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !needsEscape(text, i))
        ++i;
    if (i == text.size()) return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        if (needsEscape(text, i))
            out += QChar(kEscape) +
                   QStringLiteral("%1").arg(uint(text[i].unicode()), 4, 16, QLatin1Char('0'));
        else
            out += text[i];
    }
    return out;
}

// Reverses encodeText: kEscape followed by four hex digits becomes that code unit. A kEscape
// without four readable digits after it, for example too near the end, is copied as it is, and so
// are the characters after it.
QString decodeText(const QString &text)
{
    if (!text.contains(QChar(kEscape))) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        // The test i + 4 < size ensures the four digits at i+1..i+4 exist. toUInt reads them in
        // base 16 and accepts upper or lower case.
        const uint unit = text[i] == QChar(kEscape) && i + 4 < text.size()
                              ? text.mid(i + 1, 4).toUInt(&ok, 16)
                              : 0;
        if (ok) {
            out += QChar(char16_t(unit));
            // Skips the four digits; the loop's ++i then steps past the last one.
            i += 4;
        } else {
            out += text[i]; // not ours: kept as it came
        }
    }
    return out;
}

// What the schema says of one field type: its dt:type, an optional rs:dbtype, the dt:maxLength to
// write, and whether rs:fixedlength is set.
struct TypeInfo
{
    const char *dtType;
    const char *dbType; // rs:dbtype, or nullptr
    int maxLength;
    bool fixed;
};

// Any type without a case here, VarWChar included, is written as a string with maxLength 255.
TypeInfo typeInfo(int adoType)
{
    switch (adoType) {
    case AdoType::SmallInt:
        return {"i2", nullptr, 2, true};
    case AdoType::Integer:
        return {"int", nullptr, 4, true};
    case AdoType::BigInt:
        return {"i8", nullptr, 8, true};
    case AdoType::Single:
        return {"r4", nullptr, 4, true};
    case AdoType::Double:
        return {"float", nullptr, 8, true};
    case AdoType::Currency:
        return {"number", "currency", 8, true};
    case AdoType::Date:
        return {"dateTime", "variantdate", 16, true};
    case AdoType::Boolean:
        return {"boolean", nullptr, 2, true};
    case AdoType::LongVarWChar:
        return {"string", nullptr, 536870910, false};
    case AdoType::LongVarBinary:
        return {"bin.hex", nullptr, 2147483647, false};
    default:
        return {"string", nullptr, 255, false};
    }
}

// Reverses typeInfo for the dt:type names a reply may use. Unsigned and small signed integers are
// widened: ui1, ui2 and i1 become Integer, while ui4 and ui8 become BigInt. "number" is Currency
// only with rs:dbtype "currency". Any other name is text, and it is long when rs:long is "true".
int adoTypeOf(const QString &dtType, const QString &dbType, bool isLong)
{
    if (dtType == u"int" || dtType == u"i4" || dtType == u"ui2" || dtType == u"ui1" ||
        dtType == u"i1")
        return AdoType::Integer;
    if (dtType == u"i2") return AdoType::SmallInt;
    if (dtType == u"i8" || dtType == u"ui4" || dtType == u"ui8") return AdoType::BigInt;
    if (dtType == u"r4") return AdoType::Single;
    if (dtType == u"float" || dtType == u"r8") return AdoType::Double;
    if (dtType == u"number") return dbType == u"currency" ? AdoType::Currency : AdoType::Double;
    if (dtType == u"dateTime" || dtType == u"date" || dtType == u"dateTime.tz")
        return AdoType::Date;
    if (dtType == u"boolean") return AdoType::Boolean;
    if (dtType == u"bin.hex" || dtType == u"bin.base64") return AdoType::LongVarBinary;
    return isLong ? AdoType::LongVarWChar : AdoType::VarWChar;
}

bool isWholeNumberType(int t)
{
    return t == AdoType::SmallInt || t == AdoType::Integer || t == AdoType::BigInt;
}

// The text of a stored value; false when XML cannot carry it.
bool formatValue(const Field &f, const QVariant &raw, QString *out)
{
    const int t = raw.typeId();
    // Bool counts as a number, so a Date or Boolean field holding true is read as 1.
    const bool number = t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int ||
                        t == QMetaType::Bool;
    // A Date stored as a number that does not convert back exactly falls through to the numeric
    // cases below. It is written as that number, which parseValue tries first when reading a Date.
    if (f.type == AdoType::Date && number) {
        const QDateTime dt = dateTimeFromSerial(raw.toDouble());
        // A moment finer than a millisecond (written by another tool) goes as its serial
        // number, so that the value compares equal when the server checks it.
        if (dt.isValid() && serialFromDateTime(dt) == raw.toDouble()) {
            *out = dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            return true;
        }
    }
    // Any nonzero number, -1 included, is written as "True".
    if (f.type == AdoType::Boolean && number) {
        *out = raw.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    }
    // Seventeen significant digits read back to the same double: 0.1 goes out as
    // "0.10000000000000001".
    if (t == QMetaType::Double) {
        *out = QString::number(raw.toDouble(), 'g', 17);
        return true;
    }
    if (t == QMetaType::LongLong || t == QMetaType::Int) {
        *out = QString::number(raw.toLongLong());
        return true;
    }
    // Bytes go out as lowercase hex, which parseValue turns back for LongVarBinary fields.
    if (t == QMetaType::QByteArray) {
        *out = QString::fromLatin1(raw.toByteArray().toHex());
        return true;
    }
    *out = encodeText(raw.toString());
    return true;
}

// The stored value of an attribute's text; texts that do not read as the field's type are
// kept as texts, as the database would keep them.
QVariant parseValue(const Field &f, const QString &text)
{
    // Each typed branch falls through to returning the text when the text does not parse. For
    // example, "abc" in an Integer field stays the string "abc".
    bool ok = false;
    if (isWholeNumberType(f.type)) {
        const qlonglong v = text.toLongLong(&ok);
        if (ok) return v;
    } else if (f.type == AdoType::Double || f.type == AdoType::Single ||
               f.type == AdoType::Currency) {
        const double v = text.toDouble(&ok);
        if (ok) return v;
    } else if (f.type == AdoType::Date) {
        // A Date is read first as a serial number, then as an ISO date-time, then as a bare ISO
        // date taken at midnight. All three return a serial number.
        const double serial = text.toDouble(&ok);
        if (ok) return serial;
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        if (dt.isValid()) return serialFromDateTime(dt);
    } else if (f.type == AdoType::Boolean) {
        const QString b = text.trimmed().toLower();
        // "-1" is accepted as true as well as "1", and both are stored as 1.
        if (b == u"true" || b == u"1" || b == u"-1") return qlonglong(1);
        if (b == u"false" || b == u"0") return qlonglong(0);
    } else if (f.type == AdoType::LongVarBinary) {
        return QByteArray::fromHex(text.toLatin1());
    }
    return text;
}

} // namespace

Result<QByteArray> writeRowsetXml(const Recordset &rs, bool pendingOnly)
{
    using R = Result<QByteArray>;
    // A closed record set produces no document.
    if (!rs.isOpen()) return R::failure(tr("The record set is not open."));
    const int n = rs.fieldCount();
    QStringList attrNames;
    QSet<QString> used;
    // A field whose name is not an XML name, or repeats an earlier one, is written as "c" plus its
    // index, with the real name in rs:name. Example: fields "Name", "Name", "1st" become "Name",
    // "c1", "c2".
    for (int i = 0; i < n; ++i) {
        QString name = rs.field(i).name;
        if (!isXmlName(name) || used.contains(name))
            name = QStringLiteral("c") + QString::number(i);
        used.insert(name);
        attrNames << name;
    }

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("xml"));
    w.writeNamespace(kNsS, QStringLiteral("s"));
    w.writeNamespace(kNsDt, QStringLiteral("dt"));
    w.writeNamespace(kNsRs, QStringLiteral("rs"));
    w.writeNamespace(kNsZ, QStringLiteral("z"));
    w.writeNamespace(kNsVm, QStringLiteral("vm"));

    w.writeStartElement(kNsS, QStringLiteral("Schema"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    w.writeStartElement(kNsS, QStringLiteral("ElementType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    w.writeAttribute(kNsRs, QStringLiteral("updatable"), QStringLiteral("true"));
    for (int i = 0; i < n; ++i) {
        const Field &f = rs.field(i);
        w.writeStartElement(kNsS, QStringLiteral("AttributeType"));
        w.writeAttribute(QStringLiteral("name"), attrNames[i]);
        if (attrNames[i] != f.name)
            w.writeAttribute(kNsRs, QStringLiteral("name"), encodeText(f.name));
        w.writeAttribute(kNsRs, QStringLiteral("number"), QString::number(i + 1));
        if (f.nullable) w.writeAttribute(kNsRs, QStringLiteral("nullable"), QStringLiteral("true"));
        w.writeAttribute(kNsRs, QStringLiteral("write"), QStringLiteral("true"));
        if (!f.baseTable.isEmpty()) {
            w.writeAttribute(kNsRs, QStringLiteral("basetable"), encodeText(f.baseTable));
            w.writeAttribute(kNsRs, QStringLiteral("basecolumn"), encodeText(f.baseColumn));
        }
        if (f.key) w.writeAttribute(kNsRs, QStringLiteral("keycolumn"), QStringLiteral("true"));
        if (f.autoIncrement)
            w.writeAttribute(kNsRs, QStringLiteral("autoincrement"), QStringLiteral("true"));
        const TypeInfo info = typeInfo(f.type);
        w.writeStartElement(kNsS, QStringLiteral("datatype"));
        w.writeAttribute(kNsDt, QStringLiteral("type"), QLatin1String(info.dtType));
        if (info.dbType)
            w.writeAttribute(kNsRs, QStringLiteral("dbtype"), QLatin1String(info.dbType));
        w.writeAttribute(kNsDt, QStringLiteral("maxLength"), QString::number(info.maxLength));
        if (info.fixed)
            w.writeAttribute(kNsRs, QStringLiteral("fixedlength"), QStringLiteral("true"));
        if (f.type == AdoType::LongVarWChar || f.type == AdoType::LongVarBinary)
            w.writeAttribute(kNsRs, QStringLiteral("long"), QStringLiteral("true"));
        // maybenull is always written, "false" included, because readRowsetXml takes a missing
        // maybenull to mean nullable.
        w.writeAttribute(kNsRs, QStringLiteral("maybenull"),
                         f.nullable ? QStringLiteral("true") : QStringLiteral("false"));
        w.writeEndElement(); // datatype
        w.writeEndElement(); // AttributeType
    }
    w.writeEmptyElement(kNsS, QStringLiteral("extends"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    w.writeEndElement(); // ElementType
    w.writeEndElement(); // Schema

    // Keeps the message of the last value that could not be written. Writing goes on to the end,
    // and then the document is dropped in favour of the failure.
    QString failure;
    // One z:row; `changedOnly` writes the fields that differ from the row's originals.
    auto writeRow = [&](int row, bool originals, bool changedOnly) {
        w.writeEmptyElement(kNsZ, QStringLiteral("row"));
        QStringList nulls;
        for (int i = 0; i < n; ++i) {
            // In an update's changed row, fields equal to their originals are left out; the reader
            // fills them in from rs:original.
            if (changedOnly && !rs.storedFieldChanged(row, i)) continue;
            const QVariant &v = originals ? rs.storedOriginal(row, i) : rs.storedValue(row, i);
            if (isNull(v)) {
                // In the changed row a missing attribute means "unchanged", so a field set to Null
                // is named in vm:null instead. In every other row, Null is simply a missing
                // attribute.
                if (changedOnly) nulls << attrNames[i];
                continue;
            }
            QString text;
            if (!formatValue(rs.field(i), v, &text)) {
                failure = tr("The value of field %1 holds a character that cannot travel in XML.")
                              .arg(rs.field(i).name);
                continue;
            }
            w.writeAttribute(attrNames[i], text);
        }
        if (!nulls.isEmpty()) w.writeAttribute(kNsVm, QStringLiteral("null"), nulls.join(u' '));
    };

    // Rows in storage order, so that the order of the query survives; neighbouring inserts
    // and deletes share one wrapper.
    using S = Recordset::RowStatus;
    w.writeStartElement(kNsRs, QStringLiteral("data"));
    // Unmodified here stands for no wrapper. openWrapper closes a different wrapper before it
    // opens the one wanted, so rows New, New, Deleted give one rs:insert with two rows, then one
    // rs:delete.
    S open = S::Unmodified; // the wrapper element that is open: New, Deleted or none
    auto openWrapper = [&](S wanted) {
        if (open == wanted) return;
        if (open != S::Unmodified) w.writeEndElement();
        open = wanted;
        if (wanted == S::New)
            w.writeStartElement(kNsRs, QStringLiteral("insert"));
        else if (wanted == S::Deleted)
            w.writeStartElement(kNsRs, QStringLiteral("delete"));
    };
    for (int r = 0; r < rs.storedRowCount(); ++r) {
        switch (rs.storedStatus(r)) {
        case S::Unmodified:
            // With pendingOnly, an unchanged row is skipped before openWrapper, so the inserts on
            // both sides of it stay in one rs:insert.
            if (pendingOnly) break;
            openWrapper(S::Unmodified);
            writeRow(r, false, false);
            break;
        // rs:update sits directly in rs:data, so any open insert or delete wrapper is closed
        // first. The original row goes inside rs:original, and the changed fields follow it.
        case S::Modified:
            openWrapper(S::Unmodified);
            w.writeStartElement(kNsRs, QStringLiteral("update"));
            w.writeStartElement(kNsRs, QStringLiteral("original"));
            writeRow(r, true, false);
            w.writeEndElement();
            writeRow(r, false, true);
            w.writeEndElement();
            break;
        case S::New:
            openWrapper(S::New);
            writeRow(r, false, false);
            break;
        case S::Deleted:
            openWrapper(S::Deleted);
            // A deleted row is written with its original values.
            writeRow(r, true, false);
            break;
        // Discarded rows write nothing and leave an open wrapper as it is.
        case S::Discarded:
            break;
        }
    }
    // Closes any wrapper still open after the last row.
    openWrapper(S::Unmodified);
    w.writeEndElement(); // data
    w.writeEndElement(); // xml
    w.writeEndDocument();
    if (!failure.isEmpty()) return R::failure(failure);
    return out;
}

Status readRowsetXml(const QByteArray &xml, Recordset &rs)
{
    // rs is closed at once, so it is left closed on any failure and receives the new record set
    // only on success.
    rs.close();
    QXmlStreamReader r(xml);
    QVector<Field> fields;
    QHash<QString, int> byAttr;
    Recordset result;
    bool inData = false, loaded = false;
    // section says which element the next z:row belongs to. It returns to Plain at the end of each
    // rs:insert, rs:delete and rs:update.
    enum class Section { Plain, Insert, Update, Original, Delete } section = Section::Plain;
    QVector<QVariant> originals, current;
    bool haveChanged = false;
    QString failure;

    // Starts from base padded with nulls to the field count, then lays each unprefixed attribute
    // onto it by attribute name. vm:null clears the fields it lists, and names it lists that are
    // missing from the schema are ignored. Other namespaced attributes are ignored. An attribute
    // with no schema field records a failure, which ends the read loop after this element.
    auto readRow = [&](const QVector<QVariant> &base) {
        QVector<QVariant> values = base;
        values.resize(fields.size());
        for (const QXmlStreamAttribute &a : r.attributes()) {
            if (!a.namespaceUri().isEmpty()) {
                if (a.namespaceUri() == kNsVm && a.name() == u"null") {
                    for (const QString &name :
                         a.value().toString().split(u' ', Qt::SkipEmptyParts)) {
                        const int i = byAttr.value(name, -1);
                        if (i >= 0) values[i] = QVariant();
                    }
                }
                continue;
            }
            const int i = byAttr.value(a.name().toString(), -1);
            if (i < 0) {
                failure = tr("The rowset names a field \"%1\" that its schema does not have.")
                              .arg(a.name().toString());
                continue;
            }
            values[i] = parseValue(fields[i], decodeText(a.value().toString()));
        }
        return values;
    };

    while (!r.atEnd() && failure.isEmpty()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto ns = r.namespaceUri();
            const auto name = r.name();
            const QXmlStreamAttributes attrs = r.attributes();
            if (ns == kNsS && name == u"AttributeType") {
                Field f;
                const QString attrName = attrs.value(QStringLiteral("name")).toString();
                // The field keeps its attribute name unless rs:name gives the real one.
                f.name = attrs.hasAttribute(kNsRs, QStringLiteral("name"))
                             ? decodeText(attrs.value(kNsRs, QStringLiteral("name")).toString())
                             : attrName;
                f.baseTable =
                    decodeText(attrs.value(kNsRs, QStringLiteral("basetable")).toString());
                f.baseColumn =
                    decodeText(attrs.value(kNsRs, QStringLiteral("basecolumn")).toString());
                f.key = attrs.value(kNsRs, QStringLiteral("keycolumn")) == u"true";
                f.autoIncrement = attrs.value(kNsRs, QStringLiteral("autoincrement")) == u"true";
                // Without rs:maybenull on the AttributeType, a field starts as nullable. The
                // datatype element's rs:maybenull, when present, then decides.
                f.nullable = attrs.value(kNsRs, QStringLiteral("nullable")) == u"true" ||
                             attrs.value(kNsRs, QStringLiteral("maybenull")) != u"false";
                byAttr.insert(attrName, int(fields.size()));
                fields.append(f);
            } else if (ns == kNsS && name == u"datatype" && !fields.isEmpty()) {
                Field &f = fields.last();
                f.type = adoTypeOf(attrs.value(kNsDt, QStringLiteral("type")).toString(),
                                   attrs.value(kNsRs, QStringLiteral("dbtype")).toString(),
                                   attrs.value(kNsRs, QStringLiteral("long")) == u"true");
                if (attrs.hasAttribute(kNsRs, QStringLiteral("maybenull")))
                    f.nullable = attrs.value(kNsRs, QStringLiteral("maybenull")) != u"false";
            } else if (ns == kNsRs && name == u"data") {
                // The record set takes its fields when rs:data starts, so the schema must come
                // before it. loaded tells a document with an empty rs:data apart from one with
                // none.
                inData = true;
                result.load(fields, {}, RecordsetSource());
                loaded = true;
            } else if (inData && ns == kNsRs && name == u"insert") {
                section = Section::Insert;
            } else if (inData && ns == kNsRs && name == u"delete") {
                section = Section::Delete;
            } else if (inData && ns == kNsRs && name == u"update") {
                // Each rs:update starts afresh, so values from an earlier update never carry into
                // this one.
                section = Section::Update;
                originals.clear();
                current.clear();
                haveChanged = false;
            } else if (inData && ns == kNsRs && name == u"original") {
                section = Section::Original;
            } else if (inData && ns == kNsZ && name == u"row") {
                switch (section) {
                case Section::Plain:
                    result.appendLoadedRow(readRow({}), Recordset::RowStatus::Unmodified);
                    break;
                case Section::Insert:
                    result.appendLoadedRow(readRow({}), Recordset::RowStatus::New);
                    break;
                // A deleted row's values also serve as its originals.
                case Section::Delete: {
                    const QVector<QVariant> values = readRow({});
                    result.appendLoadedRow(values, Recordset::RowStatus::Deleted, values);
                    break;
                }
                case Section::Original:
                    originals = readRow({});
                    break;
                case Section::Update:
                    // The changed row is read on top of the originals, so the fields it leaves out
                    // keep their original values.
                    current = readRow(originals);
                    haveChanged = true;
                    break;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const auto ns = r.namespaceUri();
            const auto name = r.name();
            if (ns == kNsRs && name == u"original") {
                section = Section::Update;
            } else if (ns == kNsRs && name == u"update") {
                // An update without a changed row is stored with its originals as its current
                // values.
                result.appendLoadedRow(haveChanged ? current : originals,
                                       Recordset::RowStatus::Modified, originals);
                section = Section::Plain;
            } else if (ns == kNsRs && (name == u"insert" || name == u"delete")) {
                section = Section::Plain;
            } else if (ns == kNsRs && name == u"data") {
                inData = false;
            }
        }
    }
    // A parse error is reported before a field failure, with the reader's message and line.
    if (r.hasError())
        return Status::failure(tr("The record set cannot be read: %1 (line %2).")
                                   .arg(r.errorString())
                                   .arg(r.lineNumber()));
    if (!failure.isEmpty()) return Status::failure(failure);
    if (!loaded) return Status::failure(tr("No record set was found."));
    // The new record set starts at its first row.
    result.moveFirst();
    rs = std::move(result);
    return {};
}

} // namespace velmora
