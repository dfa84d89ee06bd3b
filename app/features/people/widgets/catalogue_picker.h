#pragma once

#include "core/models/person.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace belmiq {

class BusyRing;
class FlowRow;
class PeopleService;

// The footer under the catalogue's list for `results` answers of which `shown` are listed.
QString catalogueFooterText(qsizetype results, qsizetype shown, const QString& query);

// Picks answers of one facet from the server's curated catalogue: a search field, a list of
// matching entries with check boxes, a footer, the picked answers as removable pills and
// suggestions as chips. Every pick or removal goes to the caller at once; the picker keeps
// no selection of its own. The newest search alone may fill the list.
class CataloguePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLimit = 41;
    static constexpr int kShown = 40;
    static constexpr qint64 kDebounceMs = 300;

    // `service` none: the app's people service.
    CataloguePicker(Facet facet, const QString& hint, std::function<void(const Answer&)> onToggle,
                    PeopleService* service = nullptr, QWidget* parent = nullptr);
    ~CataloguePicker() override;

    void setPicked(QList<Answer> picked);
    void setSuggestions(QList<Answer> suggestions);

    bool isLoading() const { return _loading; }
    int requestsStarted() const { return _requests; }
    QLineEdit* searchField() const { return _search; }
    QList<Answer> shown() const { return _results.mid(0, kShown); }
    QString footerText() const;
    // The list body's note when nothing is listed (empty while rows show).
    QString emptyText() const;
    bool isTicked(const QString& slug) const;
    // The row of an answer in the list widget's coordinates, and that widget.
    QRect rowRect(const QString& slug) const;
    QWidget* listWidget() const;
    QList<QWidget*> pickedPills() const;
    QList<QWidget*> suggestionChips() const;

private:
    QCoro::Task<> fetch(QString text);
    void onChanged(const QString& text);
    void refresh();

    Facet _facet;
    std::function<void(const Answer&)> _onToggle;
    PeopleService& _service;
    QList<Answer> _picked;
    QList<Answer> _suggestions;
    QList<Answer> _results;
    QString _query;
    bool _loading = true;
    int _requests = 0;
    int _debounce = 0;
    QLineEdit* _search;
    class CatalogueIcon* _icon;
    QStackedWidget* _body;
    BusyRing* _loader;
    class CatalogueList* _list;
    QScrollArea* _scroll;
    QLabel* _empty;
    QLabel* _footer;
    QWidget* _pickedBlock;
    FlowRow* _pickedRow;
    QWidget* _suggestionBlock;
    FlowRow* _suggestionRow;
};

} // namespace belmiq
