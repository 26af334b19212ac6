#pragma once

#include "browse/listprint.h"
#include "core/result.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace velmora {

// A view a list window shows in place of its grid (the Gantt chart, the time sheet). The list
// window only knows this face; the program fills in the views through setListChartFactory, so
// the list does not depend on the views that read its records.
class ListChart : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    // Rebuilds for the records under a node; `condition` is the node's, without "where" ("" for
    // all). A note the user must see (a period cut short) comes back in `note`.
    virtual Status rebuild(const QString &condition, QString *note) = 0;
    // The record of the current row, 0 when none.
    virtual long currentKey() const = 0;
    // Keeps the column widths the user set for the next time the view is shown.
    virtual void saveLayout() {}
    // Printing (list printing pages the view with these): the number of pages of size `page`,
    // and page `index` painted into `page`, both in the view's own pixels (scale the painter for
    // a printer). The headers and the name columns repeat on every page.
    virtual int pageCount(const QSize &page) const = 0;
    virtual void paintPage(QPainter &p, const QRect &page, int index) const = 0;
    // What the view shows, for the export: its record columns and its days, a row per row.
    virtual ListTable exportTable() const = 0;
    // Brings today into view (the "Today" button and Ctrl+T; a new build opens there too).
    virtual void showToday() {}
    // Makes the record's first row current and brings it into view; false when it is not shown.
    virtual bool showRecord(long key)
    {
        Q_UNUSED(key);
        return false;
    }

signals:
    // Double-click or Enter on a record's row.
    void recordActivated(long key);
};

struct ListChartProvider
{
    QString objectName; // "chkGantt", "chkGanttP", "chkTimeSheet"
    QString caption;
    QString toolTip;
    std::function<ListChart *(QWidget *parent)> create;
};

// The view a kind of list can switch to, when any.
using ListChartFactory = std::function<std::optional<ListChartProvider>(const QString &regim)>;
void setListChartFactory(ListChartFactory factory);
std::optional<ListChartProvider> listChartFor(const QString &regim);

} // namespace velmora
