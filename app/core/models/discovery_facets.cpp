/*
 * Reads the discovery counters together with two lists of facets, each list entry being built by
 * its own type's fromJson.
 */
#include "core/models/discovery_facets.h"

namespace belmiq {

CategoryFacet CategoryFacet::fromJson(const Json& json) {
    const JsonReader r(json);
    // The braces fill the members in the order they are declared, so reordering the struct means
    // reordering this line.
    return {r.text("slug"), r.integer("count")};
}

TagFacet TagFacet::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.text("tag"), r.integer("count")};
}

const DiscoveryFacets& DiscoveryFacets::empty() {
    // Built on the first call and shared by all callers, so the returned reference stays valid
    // after the call.
    static const DiscoveryFacets facets;
    return facets;
}

DiscoveryFacets DiscoveryFacets::fromJson(const Json& json) {
    const JsonReader r(json);
    DiscoveryFacets facets;
    facets.onlineTotal = r.integer("online_total");
    facets.total = r.integer("total");
    facets.officialTotal = r.integer("official_total");
    facets.categories = r.list<CategoryFacet>("categories", &CategoryFacet::fromJson);
    facets.topTags = r.list<TagFacet>("top_tags", &TagFacet::fromJson);
    return facets;
}

} // namespace belmiq
