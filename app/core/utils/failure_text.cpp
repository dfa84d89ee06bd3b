/*
 * Rethrows the stored exception to learn its type, so `failure` must hold one and not be null.
 */
#include "core/utils/failure_text.h"

#include "core/utils/debug_print.h"

namespace belmiq {

QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace belmiq
