#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// Web-shop orders: e-mails whose body is a list of "label, delimiter, value" lines, read after a
// mapping per sender address into the program's fields.

struct OrderDestination
{
    int code;
    const char *caption;
};
// The destination fields in the order the mapping list offers them.
const QVector<OrderDestination> &orderDestinations();
QString orderDestinationCaption(int code);

struct OrderMappingRow
{
    QString label; // the order's label, compared exactly
    QString caption;
    int code = 0;
};

struct OrderOptions
{
    QString include; // text the subject must contain ("" matches every subject)
    QString delimiter;
    QString altDelimiter; // the alternative
    bool hasCategories = false;
    long orderCategory = 0; // documents
    long companyCategory = 0;
    long personCategory = 0;
    long materialCategory = 0;
    QVector<OrderMappingRow> rows;
};

// The options file of a sender address, in the program folder: named after the address in lower
// case with "@" as "_", reduced to a safe base name so that an address cannot name a path.
QString orderOptionsFile(const QString &address);
// The file that holds the options of `address`: its own name, else the name an older version gave
// it under another spelling of the address; empty when there is none.
QString existingOrderOptionsFile(const QString &address);
// The options of a sender address under any spelling; fails, saying why, when there is no file or
// it cannot be read.
Result<OrderOptions> orderOptionsOf(const QString &address);
// Writes the options under the address's own file name; files of other spellings are removed.
Status saveOrderOptionsOf(const QString &address, const OrderOptions &options);
// Writes the options (rows without a label or a code are left out). Nothing for a blank file name.
Status SaveOrderOptions(const QString &file, const OrderOptions &options);
// The options of a file; a missing file gives none. Lines that do not read are skipped.
std::optional<OrderOptions> LoadOrderOptions(const QString &file);

struct OrderField
{
    QString label;
    QString value;
};
// Splits the body into labelled fields. A Shopvane order joins continuation lines into the field
// that waits for them with " ~ ".
QVector<OrderField> ParseOrderBody(const QString &body, const QString &delimiter, bool shopvane);

// The delimiter to split `text` at: of the two, the longer (L) when it occurs at position 5 or
// later, else the shorter (S). A blank alternative takes the delimiter's value.
QString chooseOrderDelimiter(const QString &text, const QString &delimiter,
                             const QString &alternative);

// The order's values after the mapping.
struct OrderValues
{
    QString documentName;
    QString subject;
    bool hasDate = false;
    QDateTime date;
    QString fromCompany, toCompany, title;
    QString fromFirst, fromMiddle, fromLast;
    QString toFirst, toMiddle, toLast;
    QString email;
    QString address1, address2, address3, city, state, country, zip, phone1, phone2;
    QString productName, productId;
    double quantity = 0, price = 0, total = 0, estQuantity = 0;
    bool hasProductName = false;
};
// Applies every mapping row to every field with its label, then the rules that follow the
// mapping (capital first letters, price from total and quantity).
OrderValues applyOrderMapping(const QVector<OrderField> &fields,
                              const QVector<OrderMappingRow> &rows);

// True when the comma-separated id list of a material holds `id` as one of its entries.
bool materialIdListHas(const QString &list, const QString &id);

} // namespace velmora
