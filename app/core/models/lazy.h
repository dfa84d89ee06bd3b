#pragma once

#include <optional>

namespace belmiq {

// A value derived from a record's members, computed on first use and then held. A copy
// starts empty and computes its own, so a copy whose members changed never shows a stale value.
template <typename T>
class Lazy {
public:
    Lazy() = default;
    Lazy(const Lazy&) {}
    Lazy& operator=(const Lazy&) {
        _value.reset();
        return *this;
    }

    template <typename Make>
    const T& get(Make make) const {
        if (!_value)
            _value.emplace(make());
        return *_value;
    }

private:
    mutable std::optional<T> _value;
};

} // namespace belmiq
