/*
 * Reads web-shop order mails and keeps one options file per sender address in the program folder.
 * That file holds a subject filter, two delimiters, four category numbers and the rows that map an
 * order label to a destination code. A caller picks a delimiter with chooseOrderDelimiter, then
 * ParseOrderBody splits the body into label/value fields. applyOrderMapping then sends each field
 * through apply, which writes the OrderValues member that the row's code selects. orderOptionsOf
 * and saveOrderOptionsOf find the file under the lower-case address, and they still read, and then
 * remove, files named under other letter cases.
 */
#include "mail/weborder.h"

#include "core/conversions.h"
#include "core/programfolder.h"
#include "core/safefile.h"
#include "mail/mailtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace velmora {

namespace {

// Separates label, caption and code on one mapping row of the options file; LoadOrderOptions
// splits each row at this same string and takes the third part as the code.
const QString kRowSeparator = QStringLiteral("|~");
// Joins a field's continuation lines; case 30 of apply splits the address back apart at this same
// string.
const QString kJoin = QStringLiteral(" ~ ");

void appendJoined(QString &value, const QString &line)
{
    // The first line is taken as it is, so no separator leads: "" then "12 Oak Rd" then
    // "Springfield, IL 62701" gives "12 Oak Rd ~ Springfield, IL 62701".
    value = value.isEmpty() ? line : value + kJoin + line;
}

// Shops write numbers the C way; a number in the user's own form is read as well.
double number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : ToDouble(text.trimmed());
}

QString upperFirst(const QString &s)
{
    // Only the first character changes: "mcBride" becomes "McBride", and the rest keeps its case.
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

// "First Middle Last": a second blank makes the next word the middle name.
void firstMiddleLast(const QString &value, QString &first, QString &middle, QString &last)
{
    // Only the outputs a branch reaches are written, and the others keep what they held. "Anna
    // Maria van Berg" gives first "Anna", middle "Maria" and last "van Berg". "Anna Berg" sets
    // first and last. A single word sets last alone.
    const QString v = value.trimmed();
    const int b1 = v.indexOf(u' ');
    if (b1 < 0) {
        last = v;
        return;
    }
    first = v.left(b1);
    const QString rest = v.mid(b1 + 1).trimmed();
    const int b2 = rest.indexOf(u' ');
    if (b2 < 0) {
        last = rest;
        return;
    }
    middle = rest.left(b2);
    last = rest.mid(b2 + 1).trimmed();
}

void lastFirst(const QString &value, QString &first, QString &last)
{
    // The first word is the last name and the rest is the first name: "Berg Anna Maria" gives last
    // "Berg" and first "Anna Maria"; a single word sets only last.
    const QString v = value.trimmed();
    const int b = v.indexOf(u' ');
    if (b < 0) {
        last = v;
        return;
    }
    last = v.left(b);
    first = v.mid(b + 1).trimmed();
}

void apply(OrderValues &o, int code, const QString &value)
{
    // The codes are those of orderDestinations, and an unknown code changes nothing. Several codes
    // write the same member (20, 25 and 31 all set quantity), so the row applied later wins.
    switch (code) {
    case 1:
        o.documentName = value;
        break;
    case 2:
        o.subject = value;
        break;
    case 3:
        // hasDate is set for any value, whatever ToDateOrToday makes of it.
        o.hasDate = true;
        o.date = ToDateOrToday(value);
        break;
    case 4:
        o.fromCompany = value.trimmed();
        break;
    case 5:
        o.toCompany = value.trimmed();
        break;
    case 6:
        o.title = value;
        break;
    case 7:
        o.fromFirst = value.trimmed();
        break;
    case 72:
        o.fromLast = value.trimmed();
        break;
    case 73:
        firstMiddleLast(value, o.fromFirst, o.fromMiddle, o.fromLast);
        break;
    case 74:
        lastFirst(value, o.fromFirst, o.fromLast);
        break;
    case 8:
        o.toFirst = value.trimmed();
        break;
    case 82:
        o.toLast = value.trimmed();
        break;
    case 83:
        firstMiddleLast(value, o.toFirst, o.toMiddle, o.toLast);
        break;
    case 84:
        lastFirst(value, o.toFirst, o.toLast);
        break;
    case 9:
        o.email = value.trimmed();
        break;
    case 10:
        o.address1 = value.trimmed();
        break;
    case 11:
        o.address2 = value.trimmed();
        break;
    case 12:
        o.address3 = value.trimmed();
        break;
    case 13:
        o.city = value.trimmed();
        break;
    case 14:
        o.state = value.trimmed();
        break;
    case 15:
        o.country = value.trimmed();
        break;
    case 16:
        o.zip = value.trimmed();
        break;
    case 17:
        o.phone1 = value.trimmed();
        break;
    case 18:
        o.phone2 = value.trimmed();
        break;
    case 19:
        o.productName = value.trimmed();
        // hasProductName marks that a row named the product, even when the value is blank.
        o.hasProductName = true;
        break;
    case 20:
        o.quantity = number(value);
        break;
    case 21:
        o.price = number(value);
        break;
    case 22:
        o.total = number(value);
        break;
    case 23:
        o.productId = value.trimmed();
        break;
    case 24:
        o.estQuantity = number(value);
        break;
    case 25:
        // The first word is read as the quantity and what follows it as the name, as in "3 Blue
        // mug".
        o.quantity = number(FirstWord(value));
        o.productName = AfterFirstWord(value);
        o.hasProductName = true;
        break;
    case 26:
        o.price = number(FirstWord(value));
        break;
    case 27:
        o.total = number(FirstWord(value));
        break;
    case 28:
        o.price = ExtractNumber(value);
        break;
    case 29:
        o.total = ExtractNumber(value);
        break;
    case 30: {
        // A value without the join string had no continuation lines and is left alone. The first
        // part is the street and the optional third part is the country. The second part, such as
        // "Springfield, IL 62701", is split at the first comma after index 0, giving the city,
        // then the state and zip from the words after the comma.
        if (!value.contains(kJoin)) break;
        const QStringList parts = value.split(kJoin);
        o.address1 = parts.value(0).trimmed();
        const QString cityLine = parts.value(1).trimmed();
        const int comma = cityLine.indexOf(u',', 1);
        if (comma > 0) {
            o.city = cityLine.left(comma).trimmed();
            const QString rest = cityLine.mid(comma + 1);
            o.state = FirstWord(rest);
            o.zip = AfterFirstWord(rest);
        } else {
            o.city = cityLine;
        }
        if (parts.size() > 2) o.country = parts.value(2).trimmed();
        break;
    }
    case 31: {
        // Form "(2)-Blue mug: 9.90". The text in the first parentheses gives the quantity. The
        // dash, searched from the closing parenthesis (or from the start when there is none), and
        // the next colon bound the name, and the rest after the colon gives the price. Without
        // both a dash and a colon, only the quantity is set.
        const int open = value.indexOf(u'(');
        const int close = value.indexOf(u')', open + 1);
        if (open >= 0 && close > open)
            o.quantity = ExtractNumber(value.mid(open + 1, close - open - 1));
        const int dash = value.indexOf(u'-', close > 0 ? close : 0);
        const int colon = value.indexOf(u':', dash + 1);
        if (dash >= 0 && colon > dash) {
            o.productName = value.mid(dash + 1, colon - dash - 1).trimmed();
            o.hasProductName = true;
            o.price = ExtractNumber(value.mid(colon + 1));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

const QVector<OrderDestination> &orderDestinations()
{
    // Built once on first use. The list runs in offering order, so the codes are not consecutive
    // (72 to 74 come after 7). Saved rows name destinations by code, so each code must keep its
    // meaning.
    static const QVector<OrderDestination> list{
        {1, "Document Name"},
        {2, "Subject"},
        {3, "Date create"},
        {4, "From Company"},
        {5, "To Company"},
        {6, "Title"},
        {7, "From Person First Name"},
        {72, "From Person Last Name"},
        {73, "From Person First, Middle and Last Name"},
        {74, "From Person Last and First Name"},
        {8, "To Person First Name"},
        {82, "To Person Last Name"},
        {83, "To Person First, Middle and Last Name"},
        {84, "To Person Last and First Name"},
        {9, "Email"},
        {10, "Address1"},
        {11, "Address2"},
        {12, "Address3"},
        {13, "City"},
        {14, "State"},
        {15, "Country"},
        {16, "Zip"},
        {17, "Phone 1"},
        {18, "Phone 2"},
        {19, "Product Name"},
        {20, "Quantity"},
        {21, "Price"},
        {22, "Total"},
        {23, "Product ID"},
        {24, "Estimate Quantity"},
        {25, "Quantity + Product Name"},
        {26, "Price + Currency"},
        {27, "Total + Currency"},
        {28, "Currency+Price"},
        {29, "Currency+Total"},
        {30, "Street+City, State Zip+Country (Shopvane order)"},
        {31, "(Quantity)-Product Name: Price (Shopvane order)"},
    };
    return list;
}

QString orderDestinationCaption(int code)
{
    // Linear search; an unknown code gives an empty string.
    for (const OrderDestination &d : orderDestinations()) {
        if (d.code == code) return QString::fromLatin1(d.caption);
    }
    return QString();
}

QString orderOptionsFile(const QString &address)
{
    // Mail arrives under any spelling of an address; the file is found by one of them.
    const QString a = address.trimmed().toLower();
    if (a.isEmpty()) return QString();
    QString name = a;
    // Only "@" is replaced here; the rest of the name is left to safeBaseName.
    name.replace(u'@', u'_');
    return programFile(safeBaseName(name, QStringLiteral("order")));
}

namespace {

// Files that older versions named after the address as it was typed ("Shop_PlainShop.com").
QStringList otherSpellings(const QString &own)
{
    QStringList out;
    const QFileInfo info(own);
    const QString name = info.fileName();
    const QDir dir = info.dir();
    // An entry counts when it differs from the own name but lowers to it, and hidden files are
    // listed too; the own file itself never matches.
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry != name && entry.toLower() == name) out << dir.filePath(entry);
    }
    return out;
}

} // namespace

QString existingOrderOptionsFile(const QString &address)
{
    const QString own = orderOptionsFile(address);
    if (own.isEmpty()) return QString();
    // The own name wins; among other spellings, the first one the directory lists is taken.
    if (QFileInfo::exists(own)) return own;
    const QStringList others = otherSpellings(own);
    return others.isEmpty() ? QString() : others.first();
}

Result<OrderOptions> orderOptionsOf(const QString &address)
{
    using R = Result<OrderOptions>;
    const QString file = existingOrderOptionsFile(address);
    // An empty name means either a blank address or no file under any spelling, and both give the
    // same message.
    if (file.isEmpty())
        return R::failure(QStringLiteral("%1 is listed for orders, but its order options were "
                                         "never saved. Save them on the order tab and import "
                                         "again.")
                              .arg(address.trimmed()));
    // The file is opened here only to get the system's error text for the message;
    // LoadOrderOptions opens it again to read it.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return R::failure(QStringLiteral("The order options of %1 cannot be read (%2): %3")
                              .arg(address.trimmed(), file, f.errorString()));
    auto options = LoadOrderOptions(file);
    if (!options)
        return R::failure(QStringLiteral("The order options of %1 cannot be read (%2).")
                              .arg(address.trimmed(), file));
    return *options;
}

Status saveOrderOptionsOf(const QString &address, const OrderOptions &options)
{
    const QString own = orderOptionsFile(address);
    if (own.isEmpty()) return Status();
    // The own file is written first, and other spellings are removed only after that succeeded, so
    // a failed write leaves the old file to be found. A failed removal stops the loop at that
    // file, with the new file already in place.
    if (Status s = SaveOrderOptions(own, options); !s) return s;
    for (const QString &old : otherSpellings(own)) {
        if (!QFile::remove(old))
            return Status::failure(
                QStringLiteral("The old order options file %1 cannot be removed.").arg(old));
    }
    return Status();
}

Status SaveOrderOptions(const QString &file, const OrderOptions &o)
{
    if (file.isEmpty()) return Status();
    QString text;
    // Line layout that LoadOrderOptions reads back: include, delimiter, alternative, the four
    // categories joined by ";", then one row per line.
    text += o.include.trimmed() + u'\n';
    text += o.delimiter.trimmed() + u'\n';
    text += o.altDelimiter.trimmed() + u'\n';
    text += QStringLiteral("%1;%2;%3;%4\n")
                .arg(o.orderCategory)
                .arg(o.companyCategory)
                .arg(o.personCategory)
                .arg(o.materialCategory);
    for (const OrderMappingRow &r : o.rows) {
        // Rows without a label or with code 0 are not written; LoadOrderOptions drops code 0 as
        // well.
        if (r.label.trimmed().isEmpty() || r.code == 0) continue;
        text +=
            r.label + kRowSeparator + r.caption + kRowSeparator + QString::number(r.code) + u'\n';
    }
    return replaceFile(file, text.toUtf8());
}

std::optional<OrderOptions> LoadOrderOptions(const QString &file)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    OrderOptions o;
    // Missing lines read as empty, and a trailing "\r" is dropped, so files with CR LF line ends
    // load the same.
    auto line = [&](int i) {
        QString s = lines.value(i);
        if (s.endsWith(u'\r')) s.chop(1);
        return s;
    };
    o.include = line(0).trimmed();
    o.delimiter = line(1).trimmed();
    o.altDelimiter = line(2).trimmed();
    const QStringList cats = line(3).split(u';');
    // Only a line with exactly four parts sets the categories and hasCategories; otherwise all
    // four stay 0.
    if (cats.size() == 4) {
        o.hasCategories = true;
        o.orderCategory = ToLong(cats[0]);
        o.companyCategory = ToLong(cats[1]);
        o.personCategory = ToLong(cats[2]);
        o.materialCategory = ToLong(cats[3]);
    }
    for (int i = 4; i < lines.size(); ++i) {
        const QStringList parts = line(i).split(kRowSeparator);
        if (parts.size() < 3) continue;
        const int code = int(ToLong(parts[2]));
        if (code == 0) continue;
        o.rows.append({parts[0], parts[1], code});
    }
    return o;
}

QVector<OrderField> ParseOrderBody(const QString &body, const QString &delimiter, bool shopvane)
{
    QVector<OrderField> fields;
    const QString d = delimiter.trimmed();
    // An empty delimiter would be found at index 0 of every line, so a blank one gives no fields.
    if (d.isEmpty()) return fields;
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The index of the last field whose label had no value on its own line, or -1; only Shopvane
    // bodies use it.
    int waiting = -1;
    for (const QString &line : text.split(u'\n')) {
        const int p = line.indexOf(d);
        // A line without the delimiter is no field. In a Shopvane body it is added to the waiting
        // field; otherwise it is dropped. Blank lines are dropped in both cases.
        if (p < 0) {
            if (shopvane && waiting >= 0 && !line.trimmed().isEmpty())
                appendJoined(fields[waiting].value, line.trimmed());
            continue;
        }
        // A waiting "Order details" field also takes the next delimited line whole, label and
        // delimiter included, before that line becomes a field of its own.
        if (waiting >= 0 && shopvane && fields[waiting].label == QStringLiteral("Order details"))
            appendJoined(fields[waiting].value, line.trimmed());
        // Split at the first delimiter only, so a value that holds the delimiter keeps the rest of
        // the line.
        OrderField f{line.left(p).trimmed(), line.mid(p + d.size()).trimmed()};
        fields.append(f);
        // A field waits only when it has a label and no value, and any delimited line ends the
        // waiting. So "Address:" followed by two plain lines collects both lines into its value.
        waiting = !f.label.isEmpty() && f.value.isEmpty() ? int(fields.size()) - 1 : -1;
    }
    return fields;
}

QString chooseOrderDelimiter(const QString &text, const QString &delimiter,
                             const QString &alternative)
{
    QString s = delimiter.trimmed();
    QString l = alternative.trimmed();
    if (l.isEmpty()) l = s;
    // After the swap, l is the longer string, or the alternative when both are the same length.
    // With delimiter ":" and alternative ": ", "Name: Anna" has ": " at index 4, so ": " is used.
    // In "Qty: 2" it sits at index 3, so ":" is used.
    if (l.size() < s.size()) std::swap(l, s);
    // Position 5 or later, counted from 1 as the order files were always read.
    const int at = l.isEmpty() ? -1 : text.indexOf(l);
    return at >= 4 ? l : s;
}

OrderValues applyOrderMapping(const QVector<OrderField> &fields,
                              const QVector<OrderMappingRow> &rows)
{
    OrderValues o;
    // Rows run in order, and each row takes every field with exactly its label. A field can feed
    // several rows, and a label that appears twice is applied twice, the later field winning.
    for (const OrderMappingRow &row : rows) {
        for (const OrderField &f : fields) {
            if (f.label == row.label) apply(o, row.code, KeepAbove30(f.value));
        }
    }
    // Only first and last names get a capital; middle names and companies stay as typed.
    o.fromFirst = upperFirst(o.fromFirst);
    o.fromLast = upperFirst(o.fromLast);
    o.toFirst = upperFirst(o.toFirst);
    o.toLast = upperFirst(o.toLast);
    // A number too large to hold, or a price from a quantity near zero, is no number at all:
    // an infinite price would be stored and summed into every total.
    for (double *v : {&o.quantity, &o.price, &o.total, &o.estQuantity})
        if (!std::isfinite(*v)) *v = 0;
    // Price is derived only while it is still 0 and quantity is not: a total of 30 and a quantity
    // of 4 give 7.5. A price that was already mapped is never replaced.
    if (o.quantity != 0 && o.price == 0) {
        const double price = o.total / o.quantity;
        if (std::isfinite(price)) o.price = price;
    }
    return o;
}

bool materialIdListHas(const QString &list, const QString &id)
{
    // A blank id is in no list. Entries are trimmed and compared without case, so "A12, b7" holds
    // "B7" but not "B".
    const QString wanted = id.trimmed();
    if (wanted.isEmpty()) return false;
    for (const QString &entry : list.split(u',')) {
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

} // namespace velmora
