#pragma once

#include <QString>

#include <exception>

namespace belmiq {

// A caught error as reports name it.
struct ErrorDescription {
    QString type;    // the runtime type, e.g. "belmiq::ApiException"; "unknown" for a non-standard one
    QString message; // what() of a standard exception, else "unknown error"

    static ErrorDescription of(std::exception_ptr error);
};

} // namespace belmiq
