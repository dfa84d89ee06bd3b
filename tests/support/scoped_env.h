#pragma once

#include <QByteArray>

#include <optional>

namespace belmiq::testing {

// Sets (or with nullopt unsets) a process environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : _name(name)
        , _old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        apply(value);
    }
    ~ScopedEnv() { apply(_old); }

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(_name, *value);
        else
            qunsetenv(_name);
    }
    const char* _name;
    std::optional<QByteArray> _old;
};

} // namespace belmiq::testing
