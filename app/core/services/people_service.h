#pragma once

#include "core/models/person.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ApiConfig;

// One page of the people directory.
struct PeoplePage {
    QList<Person> people;
    qint64 total = 0;
};

// The people directory of the core server: people listed by search text and chosen answers,
// the facet counts and answer catalogue, the user's own listing and its visibility, and
// hiding people from the user's own results. Core only: in self-hosted mode, and on any
// failure, each call answers its fallback.
class PeopleService {
public:
    static constexpr int kPageSize = 48;

    static PeopleService& instance();
    explicit PeopleService(ApiConfig& endpoints);

    QCoro::Task<PeoplePage> list(QString search, QStringList langs, QStringList games, QStringList interests);
    QCoro::Task<QList<FacetOption>> facets();
    QCoro::Task<QList<Answer>> catalogue(Facet facet, int limit, QString query = QString());
    QCoro::Task<MyListing> loadMine();
    // None without a language among the answers (no request), or on failure.
    QCoro::Task<std::optional<MyListing>> saveMine(PersonAnswers answers);
    QCoro::Task<bool> setVisible(bool visible);
    QCoro::Task<bool> hide(QString userId);
    QCoro::Task<bool> unhide(QString userId);

private:
    std::shared_ptr<class ApiClient> core() const;

    ApiConfig& _endpoints;
};

} // namespace belmiq
