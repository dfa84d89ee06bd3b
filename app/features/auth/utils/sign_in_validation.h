#pragma once

#include "core/api/api_exception.h"

#include <QString>

#include <optional>

namespace belmiq {

// The local rules of the registration form; each gives the translated error or none.
std::optional<QString> registerEmailError(const QString& text);
std::optional<QString> registerPasswordError(const QString& text);
std::optional<QString> passwordConfirmError(const QString& password, const QString& confirmation);

// The text for a refused password sign-in.
QString signInRefusedMessage(const ApiException& error);

// Where a refused registration shows: under one field, or in the general error line.
struct RegisterRefusal {
    std::optional<QString> username;
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QString> errorLine;
    bool operator==(const RegisterRefusal&) const = default;
};

RegisterRefusal registerRefusal(const ApiException& error);

} // namespace belmiq
