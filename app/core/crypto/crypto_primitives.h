#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>

struct evp_pkey_st;

// The one door to the cryptography library: every envelope, backup and safety number goes
// through these functions, so algorithms, sizes and failure behaviour are fixed here once.
// Library errors surface as CryptoLibraryError unless a function says otherwise.
namespace belmiq {

// n bytes from the operating system's secure generator.
QByteArray randomBytes(int length);

// Overwrites every byte of this array with zero in a way the compiler cannot drop. A buffer
// shared with another QByteArray is detached first, so only this array's copy is cleared.
void wipe(QByteArray& bytes);
void wipe(QString& text);
// Overwrites the buffer this array refers to in place, shared or not, so that every copy still
// sharing it reads zeros too: for secrets that no copy may outlive, such as everything
// decrypted when encryption locks at sign-out.
void wipeEveryCopy(QByteArray& bytes);
void wipeEveryCopy(QString& text);

// Wipes the array when the scope ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(QByteArray& bytes) : _bytes(bytes) {}
    ~WipeOnExit() { wipe(_bytes); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    QByteArray& _bytes;
};

// Equal lengths and equal contents, examined in full whatever the first difference.
bool constantTimeEquals(const QString& a, const QString& b);
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

QByteArray sha256(QByteArrayView data);
QByteArray sha512(QByteArrayView data);

// HKDF-SHA-256 extract and expand; an empty salt is a zero-length HMAC key.
QByteArray hkdfSha256(QByteArrayView ikm, QByteArrayView info, int length, QByteArrayView salt = {});

// AES-256-GCM: the ciphertext (as long as the plaintext) followed by the 16-byte tag.
QByteArray aesGcmSeal(QByteArrayView associatedData, QByteArrayView key, QByteArrayView nonce,
                      QByteArrayView plaintext);
// The reverse; every failure (short input, bad tag, any library error) is a
// DecryptionFailure carrying `context`, and nothing else leaves this function.
QByteArray aesGcmOpen(QByteArrayView associatedData, const QString& context, QByteArrayView key,
                      QByteArrayView nonce, QByteArrayView sealed);

// An X25519 key pair whose private scalar stays inside the library.
class X25519Pair {
public:
    const QByteArray& publicKey() const { return _publicKey; }

private:
    friend X25519Pair x25519FromSeed(QByteArrayView seed);
    friend QByteArray x25519Agree(const X25519Pair& own, QByteArrayView peerPublicKey);
    X25519Pair(std::shared_ptr<evp_pkey_st> key, QByteArray publicKey);

    std::shared_ptr<evp_pkey_st> _key;
    QByteArray _publicKey;
};

// The 32-byte seed is the private key (the library clamps it).
X25519Pair x25519FromSeed(QByteArrayView seed);
// The 32-byte shared secret. A peer key of small order (whose secret anyone could compute) is
// refused with CryptoLibraryError before the library is asked.
QByteArray x25519Agree(const X25519Pair& own, QByteArrayView peerPublicKey);

// The public half of the Ed25519 key pair of a 32-byte seed.
QByteArray ed25519PublicKeyFromSeed(QByteArrayView seed);

// Argon2id version 0x13 in its general form (secret and associated data included).
struct Argon2idInput {
    QByteArray password;
    QByteArray salt;
    QByteArray secret;
    QByteArray associatedData;
    std::uint32_t iterations = 0;
    std::uint32_t memoryKib = 0;
    std::uint32_t parallelism = 0;
    int outputLength = 32;
};
QByteArray argon2idRaw(const Argon2idInput& input);

// Argon2id with a 32-byte output and no secret or associated data. The password bytes are
// the text's UTF-16 code units cut to 8 bits. Synchronous and slow: run it off the UI thread.
QByteArray argon2id(std::uint32_t iterations, std::uint32_t memoryKib, std::uint32_t parallelism,
                    const QString& password, QByteArrayView salt);

} // namespace belmiq
