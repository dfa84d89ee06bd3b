#pragma once

#include <QString>

#include <exception>
#include <string>

namespace belmiq {

// The one failure of the world game's requests. The client's own codes are "failed",
// "bad_count", "unavailable" and "rate_limited"; any other code is the server's refusal text.
class MarbleWorldError : public std::exception {
public:
    explicit MarbleWorldError(QString code) : code(std::move(code)), _what(toString().toStdString()) {}

    QString toString() const { return QStringLiteral("MarbleWorldError(") + code + u')'; }
    const char* what() const noexcept override { return _what.c_str(); }

    QString code;

private:
    std::string _what;
};

} // namespace belmiq
