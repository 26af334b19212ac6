/*
 * Holds the cells of an edit grid in a GridData table together with a kind, a text colour and
 * totals settings per column, and exposes them to the view as a Qt table model. Loading resets the
 * model and brings each number and date column to one kind of content; the set and commit calls
 * write through GridData and report each change with dataChanged, and every dataChanged, row
 * insertion, row removal and reset also emits totalsChanged. A set lock refuses typed and date
 * commits and takes the editable flag from every cell. The static parse, format and spin rules are
 * shared with the delegate, so what the editors accept and show matches what the model stores.
 */
#include "edit/editgridmodel.h"

#include "core/displayformat.h"
#include "core/conversions.h"
#include "core/typednumber.h"
#include "shell/winunits.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

QLocale displayLocale()
{
    QLocale locale;
    // Numbers show without group separators, for example 1234.5 with no thousands mark.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

EditGridModel::EditGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Totals depend on every cell, so any content or row change tells listeners to recompute them.
    connect(this, &QAbstractItemModel::dataChanged, this, &EditGridModel::totalsChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &EditGridModel::totalsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &EditGridModel::totalsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &EditGridModel::totalsChanged);
}

// --- content

void EditGridModel::loadGridData(GridData data)
{
    beginResetModel();
    m_data = std::move(data);
    if (m_data.rowCount() == 0) {
        // An empty result still shows one row to type into; its Nulls read as the fill shows them.
        m_data.appendRow();
        for (int c = 0; c < m_data.columnCount(); ++c) {
            // Numeric columns of the added row get the value 0 with the text "0".
            if (m_data.isNumericColumn(c)) m_data.setCell(0, c, 0.0, QStringLiteral("0"));
        }
    }
    // Resizing keeps the kinds already set for columns that remain.
    m_kinds.resize(m_data.columnCount());
    for (int c = 0; c < m_data.columnCount(); ++c) {
        // Dates are rewritten to the whole-year form before the column is normalised.
        if (m_data.isDateColumn(c)) wholeYears(c);
        normaliseColumn(c);
        // Only double columns get sign colours: negative numbers take the negative colour, others
        // the column colour when one is set, else the positive colour.
        if (m_data.fieldType(c) != GridData::adDouble) continue;
        for (int r = 0; r < m_data.rowCount(); ++r) {
            const long columnColour = columnColor(c);
            m_data.setForeColor(r, c,
                                number(r, c) < 0 ? m_negativeColor
                                                 : (columnColour ? columnColour : m_positiveColor));
        }
    }
    endResetModel();
}

void EditGridModel::setRowCount(int rows)
{
    // Negative counts become 0; going from 5 rows to 3 removes rows 3 and 4.
    rows = qMax(0, rows);
    const int old = m_data.rowCount();
    if (rows > old) {
        beginInsertRows({}, old, rows - 1);
        m_data.setRowCount(rows);
        endInsertRows();
    } else if (rows < old) {
        beginRemoveRows({}, rows, old - 1);
        m_data.setRowCount(rows);
        endRemoveRows();
    }
}

void EditGridModel::setColumnCount(int columns)
{
    columns = qMax(0, columns);
    const int old = m_data.columnCount();
    if (columns > old) {
        beginInsertColumns({}, old, columns - 1);
        m_data.setColumnCount(columns);
        m_kinds.resize(columns);
        endInsertColumns();
    } else if (columns < old) {
        beginRemoveColumns({}, columns, old - 1);
        m_data.setColumnCount(columns);
        m_kinds.resize(columns);
        endRemoveColumns();
    }
}

void EditGridModel::insertDataRow(int row)
{
    beginInsertRows({}, row, row);
    m_data.insertRow(row);
    endInsertRows();
}

void EditGridModel::removeDataRow(int row)
{
    beginRemoveRows({}, row, row);
    m_data.removeRow(row);
    endRemoveRows();
}

void EditGridModel::setHeading(int column, const QString &text)
{
    m_data.setHeading(column, text);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void EditGridModel::setColumnWidth(int column, int twips)
{
    m_data.setColumnWidth(column, twips);
}

void EditGridModel::setKind(int column, int kind)
{
    // Grows the kinds list to cover this column and at least every data column.
    if (column >= m_kinds.size()) m_kinds.resize(qMax(column + 1, m_data.columnCount()));
    m_kinds[column] = kind;
    // A kind set for a column that does not exist yet is kept, and is used once the column is
    // added.
    if (column < m_data.columnCount()) {
        normaliseColumn(column);
        if (m_data.rowCount() > 0)
            emit dataChanged(index(0, column), index(m_data.rowCount() - 1, column));
    }
}

bool EditGridModel::isEditableKind(int column) const
{
    switch (kind(column)) {
    case kNumberColumn:
    case kDateColumn:
    case kTextColumn:
    case kTextChooserColumn:
    case kMemoColumn:
        return true;
    default:
        return false;
    }
}

void EditGridModel::setFixedColumns(int columns)
{
    m_fixedColumns = qMax(0, columns);
}

// Plain dates read from the database show as every edited date does, with the whole year.
void EditGridModel::wholeYears(int column)
{
    const QLocale locale;
    for (int r = 0; r < m_data.rowCount(); ++r) {
        const QVariant &v = m_data.value(r, column);
        QDate day;
        if (v.typeId() == QMetaType::QDateTime)
            day = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QDate)
            day = v.toDate();
        // Only text equal to the locale's short form is replaced, so dates given any other text
        // keep it.
        if (day.isValid() && m_data.text(r, column) == locale.toString(day, QLocale::ShortFormat))
            m_data.setCell(r, column, v, formatDate(day));
    }
}

// Cells loaded as text in a number or date column become values, so that the editors and the
// totals see one kind of content per column.
void EditGridModel::normaliseColumn(int column)
{
    const int k = kind(column);
    if (k != kNumberColumn && k != kDateColumn) return;
    for (int r = 0; r < m_data.rowCount(); ++r) {
        const QVariant &v = m_data.value(r, column);
        // Unreadable text stays as text; readable text gets its number as the value and keeps its
        // own text.
        if (k == kNumberColumn && !isNumberType(v)) {
            if (const auto n = parseNumber(m_data.text(r, column)))
                m_data.setCell(r, column, *n, m_data.text(r, column));
        } else if (k == kDateColumn && v.typeId() != QMetaType::QDate &&
                   v.typeId() != QMetaType::QDateTime) {
            if (isNumberType(v) || v.isNull())
                continue; // an empty date, or a serial number the owner keeps on purpose
            if (const auto d = parseDate(m_data.text(r, column)))
                m_data.setCell(r, column, *d, formatDate(*d));
        }
    }
}

void EditGridModel::setText(int row, int column, const QString &text)
{
    const int k = kind(column);
    if (k == kNumberColumn) {
        const auto n = parseNumber(text);
        if (n)
            m_data.setCell(row, column, *n, text);
        else
            m_data.setText(row, column, text);
    } else if (k == kDateColumn || m_data.isDateColumn(column)) {
        const auto d = parseDate(text);
        if (d)
            m_data.setCell(row, column, *d, formatDate(*d));
        else
            m_data.setText(row, column, text);
    } else {
        m_data.setText(row, column, text);
    }
    cellChanged(row, column);
}

void EditGridModel::setCellValue(int row, int column, const QVariant &value)
{
    // An invalid or null value clears both value and text.
    if (!value.isValid() || value.isNull()) {
        m_data.setCell(row, column, QVariant(), QString());
    } else if (value.typeId() == QMetaType::QDate) {
        m_data.setCell(row, column, value, formatDate(value.toDate()));
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        QString text = formatDate(dt.date());
        // The time is shown only when it is not midnight.
        if (dt.time() != QTime(0, 0))
            text += u' ' + QLocale().toString(dt.time(), QLocale::ShortFormat);
        m_data.setCell(row, column, value, text);
    } else if (isNumberType(value)) {
        m_data.setCell(row, column, value, formatNumber(value.toDouble()));
    } else {
        setText(row, column, value.toString());
        // setText already reported the change, so returning here avoids a second dataChanged.
        return;
    }
    cellChanged(row, column);
}

void EditGridModel::setCell(int row, int column, const QVariant &value, const QString &text)
{
    m_data.setCell(row, column, value, text);
    cellChanged(row, column);
}

double EditGridModel::number(int row, int column) const
{
    const QVariant &v = m_data.value(row, column);
    if (isNumberType(v)) return v.toDouble();
    // Text that does not read as a number counts as 0, as it does in the totals and colouring.
    return parseNumber(m_data.text(row, column)).value_or(0.0);
}

QDate EditGridModel::date(int row, int column) const
{
    const QVariant &v = m_data.value(row, column);
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return parseDate(m_data.text(row, column)).value_or(QDate());
}

bool EditGridModel::isBlank(int row, int column) const
{
    const QString t = m_data.text(row, column).trimmed();
    if (t.isEmpty()) return true;
    const auto n = parseNumber(t);
    // A cell reading as zero, such as "0", also counts as blank.
    return n && *n == 0;
}

bool EditGridModel::commitTyped(int row, int column, const QString &typed, QString *hint)
{
    // A locked cell refuses without a hint.
    if (m_cellLocked) return false;
    const QString text = typed.trimmed();
    const int k = kind(column);
    if (k == kNumberColumn) {
        if (text.isEmpty()) {
            m_data.setCell(row, column, QVariant(), QString());
        } else if (const auto n = parseNumber(text)) {
            // Keeps the trimmed text as typed rather than reformatting it.
            m_data.setCell(row, column, *n, text);
        } else {
            if (hint)
                *hint = tr("\"%1\" is not a number. Type a number such as %2, or press Esc.")
                            .arg(text, displayLocale().toString(12.5));
            return false;
        }
    } else if (k == kDateColumn) {
        if (text.isEmpty()) {
            m_data.setCell(row, column, QVariant(), QString());
        } else if (const auto d = parseDate(text)) {
            m_data.setCell(row, column, *d, formatDate(*d));
        } else {
            if (hint)
                *hint = tr("\"%1\" is not a date. Type a date such as %2, or press Esc.")
                            .arg(text, formatDate(QDate::currentDate()));
            return false;
        }
    } else {
        // Text kinds store the untrimmed input, and are refused only while the cell is locked.
        m_data.setText(row, column, typed); // text keeps its blanks and line breaks
    }
    cellChanged(row, column);
    return true;
}

bool EditGridModel::commitDate(int row, int column, const QDate &date)
{
    // An invalid date is refused and leaves the cell unchanged.
    if (m_cellLocked || !date.isValid()) return false;
    m_data.setCell(row, column, date, formatDate(date));
    cellChanged(row, column);
    return true;
}

void EditGridModel::cellChanged(int row, int column)
{
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

// --- colours

long EditGridModel::columnColor(int column) const
{
    // Columns with no colour set read 0, which callers take as no column colour.
    return column >= 0 && column < m_columnColors.size() ? m_columnColors.at(column) : 0;
}

void EditGridModel::setColumnColor(int column, long rgb)
{
    if (column < 0) return;
    if (column >= m_columnColors.size()) m_columnColors.resize(column + 1);
    m_columnColors[column] = rgb;
    // A colour for a column beyond the data or a table without rows is only stored.
    if (column >= m_data.columnCount() || m_data.rowCount() == 0) return;
    for (int r = 0; r < m_data.rowCount(); ++r)
        m_data.setForeColor(r, column, rgb);
    emit dataChanged(index(0, column), index(m_data.rowCount() - 1, column), {Qt::ForegroundRole});
}

void EditGridModel::setCellColor(int row, int column, long rgb)
{
    m_data.setForeColor(row, column, rgb);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::ForegroundRole});
}

void EditGridModel::colourCell(int row, int column)
{
    // Out-of-range cells are ignored; a value of exactly 0 leaves the colour as it is.
    if (row < 0 || row >= m_data.rowCount() || column < 0 || column >= m_data.columnCount()) return;
    const double v = number(row, column);
    if (v > 0) {
        const long columnColour = columnColor(column);
        setCellColor(row, column, columnColour ? columnColour : m_positiveColor);
    } else if (v < 0) {
        setCellColor(row, column, m_negativeColor);
    }
}

// --- totals

void EditGridModel::setEstimateColumns(int quantity, int rate)
{
    m_estNumber = quantity;
    m_estRateNumber = rate;
    emit totalsChanged();
}

void EditGridModel::setActualColumns(int quantity, int rate)
{
    m_actNumber = quantity;
    m_actRateNumber = rate;
    emit totalsChanged();
}

EditGridModel::Totals EditGridModel::calcJob() const
{
    Totals t;
    const int columns = m_data.columnCount();
    // Both columns must be above 0 and inside the table, so column 0 can never be a totals column.
    auto pairSet = [columns](int a, int b) { return a > 0 && b > 0 && a < columns && b < columns; };
    const bool est = pairSet(m_estNumber, m_estRateNumber);
    const bool act = pairSet(m_actNumber, m_actRateNumber);
    for (int r = 0; r < m_data.rowCount(); ++r) {
        // Each total sums quantity times rate per row; rows holding 3 and 2.5 add 7.5.
        if (est) t.estimate += number(r, m_estNumber) * number(r, m_estRateNumber);
        if (act) t.actual += number(r, m_actNumber) * number(r, m_actRateNumber);
    }
    return t;
}

QString EditGridModel::formatTotal(double value)
{
    // A value such as -0.004 becomes 0 and shows as 0.00.
    if (std::abs(value) < 0.005) value = 0; // no "-0.00"
    return displayLocale().toString(value, 'f', 2);
}

// --- rules

QString EditGridModel::spin(const QString &text, int step)
{
    // A value of 2.4 rounds to 2, so a step of +1 gives 3; unreadable text counts as 0 and becomes
    // 1.
    const double value = parseNumber(text).value_or(0.0);
    return displayLocale().toString(static_cast<qlonglong>(std::llround(value)) + step);
}

std::optional<double> EditGridModel::parseNumber(const QString &text)
{
    return ReadTypedNumber(text);
}

std::optional<QDate> EditGridModel::parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QLocale locale;
    // Formats are tried in this order, each first with the user's locale and then with the C
    // locale; the first valid date wins.
    const QString formats[] = {dateDisplayFormat(), locale.dateFormat(QLocale::ShortFormat),
                               QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd-MMM-yyyy")};
    for (const QString &format : formats) {
        QDate d = readDateTime(locale, t, format).date();
        if (!d.isValid()) d = readDateTime(QLocale::c(), t, format).date();
        if (d.isValid()) return d;
    }
    // Last, a date followed by a time is accepted and the time dropped.
    const QDateTime dt = QLocale::c().toDateTime(t, QStringLiteral("dd-MMM-yyyy hh:mm"));
    if (dt.isValid()) return dt.date();
    return std::nullopt;
}

QString EditGridModel::formatNumber(double value)
{
    return formatPlainNumber(value, displayLocale());
}

// The program's one date form, as the boxes above the grids and the reports show dates.
QString EditGridModel::dateDisplayFormat()
{
    return dateDisplayPattern();
}

QString EditGridModel::formatDate(const QDate &date)
{
    return velmora::formatDate(date);
}

// --- QAbstractItemModel

int EditGridModel::rowCount(const QModelIndex &parent) const
{
    // Items have no children, so any valid parent has no rows or columns.
    return parent.isValid() ? 0 : m_data.rowCount();
}

int EditGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_data.columnCount();
}

QVariant EditGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_data.text(r, c);
    case Qt::EditRole:
        // Date columns give a QDate for editing; every other kind gives the stored text.
        if (kind(c) == kDateColumn) return date(r, c);
        return m_data.text(r, c);
    case Qt::ForegroundRole: {
        const long rgb = m_data.foreColor(r, c);
        // Cells without their own colour return nothing, so the view uses its palette.
        if (rgb == GridData::kDefaultColor) return {};
        return colorFromWinRgb(rgb);
    }
    case Qt::TextAlignmentRole:
        // Number kinds and numeric data are right-aligned unless the column was set as text.
        if (kind(c) == kNumberColumn || (m_data.isNumericColumn(c) && kind(c) != kTextColumn))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Memo cells show their full text as a tooltip, since the cell shows only part of it.
        if (kind(c) == kMemoColumn && !m_data.text(r, c).isEmpty()) return m_data.text(r, c);
        return {};
    default:
        return {};
    }
}

QVariant EditGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_data.columnCount()) return {};
    if (role == Qt::DisplayRole) return m_data.heading(section);
    return {};
}

Qt::ItemFlags EditGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only while unlocked, right of the fixed columns and of an editable kind.
    if (!m_cellLocked && index.column() >= m_fixedColumns && isEditableKind(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace velmora
