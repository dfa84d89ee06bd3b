#pragma once

#include "core/crypto/crypto_errors.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace belmiq::testing {

inline QByteArray fromHex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex));
}

inline std::string hexOf(const QByteArray& bytes) {
    return bytes.toHex().toStdString();
}

inline QString base64Of(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

inline QByteArray byteRange(int first, int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(first + i));
    return bytes;
}

// The text of the EnvelopeException `run` raises, or a note that it raised none.
inline std::string envelopeError(const std::function<void()>& run) {
    try {
        run();
    } catch (const EnvelopeException& error) {
        return error.message().toStdString();
    }
    return "<no EnvelopeException>";
}

// The context of the DecryptionFailure `run` raises, or a note that it raised none.
inline std::string decryptionFailure(const std::function<void()>& run) {
    try {
        run();
    } catch (const DecryptionFailure& failure) {
        return failure.context().toStdString();
    }
    return "<no DecryptionFailure>";
}

// Fixed participants; their golden values were computed by an independent implementation.
inline const QString kConversationId = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
inline const QString kUserA = QStringLiteral("11111111-2222-3333-4444-555555555555");
inline const QString kUserB = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
inline const QByteArray kConversationKey(32, '\x42');
inline QByteArray seedA() { return byteRange(0, 32); }
inline QByteArray seedB() { return byteRange(32, 32); }

} // namespace belmiq::testing

namespace belmiq::testing {

// Flips one bit of each byte in turn: every such copy must fail to open. The version and
// algorithm bytes fail as parse errors, every other byte as a DecryptionFailure `context`
// (or as a parse error where `parseErrorBytes` says the flipped value is refused unread).
inline void expectEveryFlippedByteFailsToOpen(const QByteArray& envelope,
                                              const std::function<void(const QByteArray&)>& open,
                                              const std::string& context,
                                              const std::function<bool(int)>& parseErrorAt = {}) {
    open(envelope); // the untouched envelope opens
    for (int i = 0; i < envelope.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i));
        QByteArray tampered = envelope;
        tampered[i] = char(tampered[i] ^ 0x01);
        if (i < 2 || (parseErrorAt && parseErrorAt(i)))
            EXPECT_NE(envelopeError([&] { open(tampered); }), "<no EnvelopeException>");
        else
            EXPECT_EQ(decryptionFailure([&] { open(tampered); }), context);
    }
}

} // namespace belmiq::testing
