#include "core/crypto/crypto_errors.h"

#include <openssl/err.h>

namespace belmiq {

namespace {

// The library's queued error for `operation`, emptying the queue so it does not leak into
// the next call's report.
std::string libraryErrorText(const QString& operation) {
    std::string text = operation.toStdString();
    if (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

} // namespace

DecryptionFailure::DecryptionFailure(QString context)
    : _context(std::move(context)),
      _what(_context.isEmpty() ? std::string("DecryptionFailure")
                               : "DecryptionFailure: " + _context.toStdString()) {}

EnvelopeException::EnvelopeException(QString message)
    : _message(std::move(message)), _what("EnvelopeException: " + _message.toStdString()) {}

CryptoLibraryError::CryptoLibraryError(const QString& operation) : _what(libraryErrorText(operation)) {}

} // namespace belmiq
