/*
 * Compares two JSON trees by recursion, looking object members up by key because the == of an
 * ordered object also compares key order.
 */
#include "core/utils/deep_equals.h"

namespace belmiq {

bool deepEquals(const Json& a, const Json& b) {
    if (&a == &b)
        return true;
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        // With equal sizes, finding each key of a in b is enough.
        for (const auto& [key, value] : a.items()) {
            const auto other = b.find(key);
            if (other == b.end() || !deepEquals(value, *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!deepEquals(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace belmiq
