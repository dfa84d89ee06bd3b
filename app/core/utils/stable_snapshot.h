#pragma once

namespace belmiq {

// Snapshots that keep their identity while their content is unchanged: callers store the
// result, so dependants comparing by identity (or by Qt's shared data) see no change.

// `*previous` when it is not null and holds exactly the elements of `next`; else `next`.
template <typename Set>
const Set& keepSetWhileEqual(const Set* previous, const Set& next) {
    if (!previous || previous->size() != next.size())
        return next;
    for (const auto& element : *previous)
        if (!next.contains(element))
            return next;
    return *previous;
}

// `*previous` when it is not null, has the size of `next` and every one of its keys is in
// `next` with an equal value (plain ==, not deep); else `next`. For QHash and QMap.
template <typename Map>
const Map& keepMapWhileEqual(const Map* previous, const Map& next) {
    if (!previous || previous->size() != next.size())
        return next;
    for (auto it = previous->cbegin(); it != previous->cend(); ++it) {
        const auto other = next.constFind(it.key());
        if (other == next.cend() || !(*other == it.value()))
            return next;
    }
    return *previous;
}

} // namespace belmiq
