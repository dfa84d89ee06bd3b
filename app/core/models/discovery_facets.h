#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

namespace belmiq {

struct CategoryFacet {
    QString slug;
    qint64 count = 0;

    static CategoryFacet fromJson(const Json& json);
};

struct TagFacet {
    QString tag;
    qint64 count = 0;

    static TagFacet fromJson(const Json& json);
};

// The counters and filter facets of public server discovery.
struct DiscoveryFacets {
    qint64 onlineTotal = 0;
    qint64 total = 0;
    qint64 officialTotal = 0;
    QList<CategoryFacet> categories;
    QList<TagFacet> topTags;

    // The all-zero value, for when the counters cannot be loaded.
    static const DiscoveryFacets& empty();
    static DiscoveryFacets fromJson(const Json& json);
};

} // namespace belmiq
