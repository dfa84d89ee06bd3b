#pragma once

#include "core/models/person.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace belmiq {

// The options of a facet that a query (trimmed, any case) finds in their labels, in order.
QList<FacetOption> facetMatches(const QList<FacetOption>& options, const QString& query);
// The panel's footer for `total` matches of which `shown` are listed.
QString facetFooterText(qsizetype total, qsizetype shown, const QString& query);

class FacetOptionList;

// The filter button of one facet: a pill with the facet's icon and label that opens a panel
// under it with a search field and the facet's values, each ticked when it is in the filter.
// A tap on a value toggles it at once; the panel stays until a tap lands outside it or on the
// button again.
class FacetDropdown : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kShown = 40;
    static constexpr int kPanelWidth = 300;

    FacetDropdown(Facet facet, std::function<void(const QString& slug)> onToggle, QWidget* parent = nullptr);
    ~FacetDropdown() override;

    // The directory's label, the facet's options in its order and the selected slugs; an open
    // panel follows at once.
    void setState(const QString& label, QList<FacetOption> options, QSet<QString> selected);

    Facet facet() const { return _facet; }
    bool isOpen() const { return _panel != nullptr; }
    QWidget* panel() const { return _panel; }
    QLineEdit* searchField() const { return _search; }
    // The listed rows' slugs, their rectangles in the list and the footer, while open.
    QStringList shownSlugs() const;
    QRect rowRect(const QString& slug) const;
    FacetOptionList* list() const { return _list; }
    QString footerText() const;
    bool hasListArea() const;

    void open();
    void close();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void placePanel();

    Facet _facet;
    std::function<void(const QString&)> _onToggle;
    QString _label;
    QList<FacetOption> _options;
    QSet<QString> _selected;
    QString _query;
    bool _hovered = false;
    QPointer<QWidget> _panel;
    QLineEdit* _search = nullptr;
    QScrollArea* _scroll = nullptr;
    FacetOptionList* _list = nullptr;
    QWidget* _listDivider = nullptr;
    QLabel* _footer = nullptr;
};

// The panel's rows: a check box, the label and the count; selected rows tinted.
class FacetOptionList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRow = 34;
    explicit FacetOptionList(QWidget* parent = nullptr);
    void setRows(QList<FacetOption> rows, QSet<QString> selected);
    const QList<FacetOption>& rows() const { return _rows; }
    QRect rowRect(int index) const { return {0, index * kRow, width(), kRow}; }
    QSize sizeHint() const override { return {FacetDropdown::kPanelWidth - 20, int(_rows.size()) * kRow}; }

signals:
    void toggled(const QString& slug);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<FacetOption> _rows;
    QSet<QString> _selected;
    int _hover = -1;
};

} // namespace belmiq
