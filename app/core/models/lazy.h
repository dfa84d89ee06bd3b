#pragma once

#include <optional>

namespace belmiq {

// A value derived from a record's members, computed on first use and then held. A copy
// starts empty and computes its own, so a copy whose members changed never shows a stale value.
// Copying cannot throw, so records holding one stay nothrow-movable: containers then move them
// when they grow instead of copying every record.
template <typename T>
class Lazy {
public:
    Lazy() = default;
    Lazy(const Lazy&) noexcept {}
    Lazy& operator=(const Lazy&) noexcept {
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
