#pragma once

#include "core/api/network_failure.h"
#include "core/utils/json.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace belmiq {

// The server answered with an error status.
class ApiException : public std::exception {
public:
    ApiException(int status, QString error, std::optional<QString> code = std::nullopt,
                 std::optional<QString> field = std::nullopt, Json body = nullptr);

    // "ApiException(" + status + ": " + error, then ", code: " and ", field: " when set, and ")".
    QString toString() const;
    const char* what() const noexcept override { return _what.c_str(); }

    int status;
    QString error;
    std::optional<QString> code;
    std::optional<QString> field;
    // The decoded error object, or null when the body was not a JSON object.
    Json body;

private:
    std::string _what;
};

// The exchange itself failed: nothing usable came back.
class NetworkException : public std::exception {
public:
    explicit NetworkException(QString message, NetworkFailureKind kind = NetworkFailureKind::unknown);

    // "NetworkException(" + message + ")".
    QString toString() const;
    const char* what() const noexcept override { return _what.c_str(); }

    QString message;
    NetworkFailureKind kind;

private:
    std::string _what;
};

} // namespace belmiq
