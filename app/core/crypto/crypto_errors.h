#pragma once

#include <QString>

#include <exception>
#include <string>

namespace belmiq {

// An authenticated decryption that failed: a wrong key, a changed byte or a bad tag.
// The context names what was being opened ("message", "attachment", "conversation key",
// "identity backup").
class DecryptionFailure : public std::exception {
public:
    explicit DecryptionFailure(QString context = {});

    const QString& context() const { return _context; }
    // "DecryptionFailure", then ": " and the context when there is one.
    QString text() const { return QString::fromStdString(_what); }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _context;
    std::string _what;
};

// Input of the wrong size, version or form: an envelope, key, seed, identity blob,
// message body or word list.
class EnvelopeException : public std::exception {
public:
    explicit EnvelopeException(QString message);

    const QString& message() const { return _message; }
    // "EnvelopeException: " and the message.
    QString text() const { return QString::fromStdString(_what); }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::string _what;
};

// An error reported by the cryptography library itself (or a result it should have refused).
class CryptoLibraryError : public std::exception {
public:
    explicit CryptoLibraryError(const QString& operation);

    const char* what() const noexcept override { return _what.c_str(); }

private:
    std::string _what;
};

} // namespace belmiq
