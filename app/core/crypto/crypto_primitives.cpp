/*
 * Wraps OpenSSL's EVP interface and the Argon2 library behind plain functions that take and return
 * byte arrays. The cipher, key agreement and HKDF functions each hold a context in a scoped owner,
 * chain the library steps so that the first failure stops the rest, then return the result or wipe
 * the partly filled output and throw. Opening sealed data reports its failures as
 * DecryptionFailure, while the other operations throw CryptoLibraryError, whose constructor also
 * empties OpenSSL's error queue. Key agreement needs an X25519Pair made from a seed first. State
 * kept between calls is limited to the fetched algorithm objects and the table of refused points,
 * both set once on first use.
 */
#include "core/crypto/crypto_primitives.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>

namespace belmiq {

using namespace CryptoConstants;

namespace {

// The library objects are fetched once and live for the whole process.
EVP_CIPHER* aesGcmCipher() {
    // Initialisation of a function-local static runs once even when several threads arrive
    // together. The pointer is borrowed by callers, who must not free it.
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return cipher;
}

EVP_KDF* hkdfAlgorithm() {
    static EVP_KDF* const kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    return kdf;
}

const EVP_MD* sha256Digest() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

const EVP_MD* sha512Digest() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    return md;
}

// Lets unique_ptr release the context on return and on throw alike, so the sealing and opening
// code needs no cleanup branch.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree>;

struct KdfContextFree {
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

// Takes ownership of a freshly made key and turns the library's null result into an exception, so
// callers hold a non-null key afterwards. The deleter travels inside the shared_ptr, which is why
// the header manages with a forward declaration of evp_pkey_st.
std::shared_ptr<evp_pkey_st> ownedKey(EVP_PKEY* key, const char* operation) {
    if (!key)
        throw CryptoLibraryError(QString::fromLatin1(operation));
    return std::shared_ptr<evp_pkey_st>(key, EVP_PKEY_free);
}

const unsigned char* bytesOf(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytesOf(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// EVP update calls take an int length; large files go through in pieces.
constexpr qsizetype kCipherChunk = INT_MAX / 2;

// Encryption and decryption share this loop by passing their own update function. GCM emits as
// many bytes as it takes in, so one offset serves both buffers and a differing count is a failure.
// An input of 1610612736 bytes goes through as 1073741823 and then 536870913 bytes; an empty input
// makes no call and succeeds.
template <typename Update>
bool cipherInPieces(EVP_CIPHER_CTX* ctx, Update update, QByteArrayView input, unsigned char* output) {
    for (qsizetype offset = 0; offset < input.size(); offset += kCipherChunk) {
        const int piece = int(std::min(kCipherChunk, input.size() - offset));
        int written = 0;
        if (update(ctx, output + offset, &written, bytesOf(input) + offset, piece) != 1 || written != piece)
            return false;
    }
    return true;
}

QByteArray rawPublicKey(EVP_PKEY* key, const char* operation) {
    QByteArray publicKey(kKeyLength, Qt::Uninitialized);
    // In and out parameter: the buffer's capacity goes in and the number of bytes written comes
    // back, hence the second check against the key length.
    size_t length = size_t(publicKey.size());
    if (EVP_PKEY_get_raw_public_key(key, bytesOf(publicKey), &length) != 1 || length != size_t(kKeyLength))
        throw CryptoLibraryError(QString::fromLatin1(operation));
    return publicKey;
}

// The points of small order on Curve25519 (with the non-canonical encodings of 0 and 1): a
// shared secret with any of them is known to everyone. Compared with the unused top bit cleared.
bool isLowOrderPoint(QByteArrayView key) {
    static const std::array<QByteArray, 7> points = {
        QByteArray::fromHex("0000000000000000000000000000000000000000000000000000000000000000"),
        QByteArray::fromHex("0100000000000000000000000000000000000000000000000000000000000000"),
        QByteArray::fromHex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800"),
        QByteArray::fromHex("5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157"),
        QByteArray::fromHex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),
        QByteArray::fromHex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),
        QByteArray::fromHex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),
    };
    // A key of another length is not judged here; x25519Agree passes it on to the library, which
    // refuses it when building the peer key.
    if (key.size() != kKeyLength)
        return false;
    // X25519 ignores the top bit of the last byte, so a listed point could arrive with it set. A
    // key of ed, thirty ff bytes and a final ff becomes one ending in 7f and matches the sixth
    // entry. Masking happens on a deep copy, leaving the caller's bytes unchanged.
    QByteArray masked = key.toByteArray();
    masked[kKeyLength - 1] = char(masked[kKeyLength - 1] & 0x7f);
    return std::find(points.begin(), points.end(), masked) != points.end();
}

QByteArray digest(const EVP_MD* md, QByteArrayView data) {
    QByteArray out(EVP_MD_get_size(md), Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), size_t(data.size()), bytesOf(out), &length, md, nullptr) != 1)
        throw CryptoLibraryError(QStringLiteral("digest"));
    return out;
}

} // namespace

QByteArray randomBytes(int length) {
    QByteArray bytes(length, Qt::Uninitialized);
    if (length > 0 && RAND_bytes(bytesOf(bytes), length) != 1)
        throw CryptoLibraryError(QStringLiteral("random bytes"));
    return bytes;
}

void wipe(QByteArray& bytes) {
    // Non-const data() is what detaches a shared buffer, so the other holders keep their contents.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

void wipe(QString& text) {
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
}

// Literals and raw data have no heap block of their own (and may be read-only): never secrets.
void wipeEveryCopy(QByteArray& bytes) {
    // constData() does not detach, unlike data(), so the write lands in the block that the other
    // copies still refer to. Switching to data() would clear a private copy and leave theirs
    // intact.
    if (!bytes.isEmpty() && bytes.data_ptr().d_ptr())
        OPENSSL_cleanse(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
}

void wipeEveryCopy(QString& text) {
    if (!text.isEmpty() && text.data_ptr().d_ptr())
        OPENSSL_cleanse(const_cast<QChar*>(text.constData()), size_t(text.size()) * sizeof(QChar));
}

// The length check returns early, so timing can reveal a length mismatch but not where the
// contents differ. Differences are gathered with OR: 0x61 against 0x63 leaves 0x02, and later
// equal characters cannot clear it.
bool constantTimeEquals(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a[i].unicode() ^ b[i].unicode();
    return difference == 0;
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    return a.isEmpty() || CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

QByteArray sha256(QByteArrayView data) {
    return digest(sha256Digest(), data);
}

QByteArray sha512(QByteArrayView data) {
    return digest(sha512Digest(), data);
}

// HKDF-SHA-256 can expand to at most 255 blocks of 32 bytes, 8160 in total; a longer request makes
// the derivation fail and throws.
QByteArray hkdfSha256(QByteArrayView ikm, QByteArrayView info, int length, QByteArrayView salt) {
    std::unique_ptr<EVP_KDF_CTX, KdfContextFree> ctx(EVP_KDF_CTX_new(hkdfAlgorithm()));
    if (!ctx)
        throw CryptoLibraryError(QStringLiteral("HKDF"));
    char digestName[] = "SHA256";
    // Room for the largest case: digest, key, salt, info and the end marker. The entries point at
    // the caller's buffers and at digestName without copying, so all of them must outlive the
    // derive call. The casts only satisfy a non-const field type.
    OSSL_PARAM params[5];
    int count = 0;
    params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0);
    params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(ikm.data()),
                                                        size_t(ikm.size()));
    // An absent salt is a zero-length HMAC key, which is what the empty salt means.
    if (!salt.isEmpty())
        params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.data()),
                                                            size_t(salt.size()));
    if (!info.isEmpty())
        params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()),
                                                            size_t(info.size()));
    params[count] = OSSL_PARAM_construct_end();
    QByteArray out(length, Qt::Uninitialized);
    if (EVP_KDF_derive(ctx.get(), bytesOf(out), size_t(length), params) != 1) {
        wipe(out);
        throw CryptoLibraryError(QStringLiteral("HKDF"));
    }
    return out;
}

// A nonce must not be used twice with one key, because GCM then loses both secrecy and
// authenticity; this function cannot detect reuse, so the caller has to supply a fresh one.
QByteArray aesGcmSeal(QByteArrayView associatedData, QByteArrayView key, QByteArrayView nonce,
                      QByteArrayView plaintext) {
    // Twelve bytes is also GCM's default nonce length in the library, so no call to set the length
    // is needed before the key and nonce go in.
    if (key.size() != kKeyLength || nonce.size() != kNonceLength)
        throw CryptoLibraryError(QStringLiteral("AES-GCM needs a 32-byte key and a 12-byte nonce"));
    CipherContext ctx(EVP_CIPHER_CTX_new());
    QByteArray sealed(plaintext.size() + kTagLength, Qt::Uninitialized);
    int written = 0;
    // The order is fixed: associated data, marked by a null output pointer, comes before the
    // plaintext, and the tag exists only after the final step. That step adds no bytes in GCM, so
    // a 100-byte plaintext fills offsets 0 to 99 and the tag takes 100 to 115.
    const bool ok = ctx && EVP_EncryptInit_ex2(ctx.get(), aesGcmCipher(), bytesOf(key), bytesOf(nonce), nullptr) == 1
        && (associatedData.isEmpty()
            || EVP_EncryptUpdate(ctx.get(), nullptr, &written, bytesOf(associatedData), int(associatedData.size())) == 1)
        && cipherInPieces(ctx.get(), EVP_EncryptUpdate, plaintext, bytesOf(sealed))
        && EVP_EncryptFinal_ex(ctx.get(), bytesOf(sealed) + plaintext.size(), &written) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, bytesOf(sealed) + plaintext.size()) == 1;
    if (!ok)
        throw CryptoLibraryError(QStringLiteral("AES-GCM seal"));
    return sealed;
}

QByteArray aesGcmOpen(QByteArrayView associatedData, const QString& context, QByteArrayView key,
                      QByteArrayView nonce, QByteArrayView sealed) {
    // An input of exactly 16 bytes is accepted here: it is the tag of an empty plaintext, still
    // checked below.
    if (sealed.size() < kTagLength || key.size() != kKeyLength || nonce.size() != kNonceLength)
        throw DecryptionFailure(context);
    const QByteArrayView ciphertext = sealed.first(sealed.size() - kTagLength);
    unsigned char tag[kTagLength];
    std::copy_n(bytesOf(sealed) + ciphertext.size(), kTagLength, tag);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    QByteArray plaintext(ciphertext.size(), Qt::Uninitialized);
    int written = 0;
    // Decrypted bytes are written before they are authenticated. The final call compares the tag,
    // so the tag has to be set before it and the plaintext may not be handed out until it
    // succeeds.
    const bool ok = ctx && EVP_DecryptInit_ex2(ctx.get(), aesGcmCipher(), bytesOf(key), bytesOf(nonce), nullptr) == 1
        && (associatedData.isEmpty()
            || EVP_DecryptUpdate(ctx.get(), nullptr, &written, bytesOf(associatedData), int(associatedData.size())) == 1)
        && cipherInPieces(ctx.get(), EVP_DecryptUpdate, ciphertext, bytesOf(plaintext))
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag) == 1
        && EVP_DecryptFinal_ex(ctx.get(), bytesOf(plaintext) + ciphertext.size(), &written) == 1;
    if (!ok) {
        // Unauthenticated output must not linger.
        wipe(plaintext);
        // DecryptionFailure does not read OpenSSL's queue, so an entry left there would turn up in
        // the text of a later, unrelated CryptoLibraryError.
        ERR_clear_error();
        throw DecryptionFailure(context);
    }
    return plaintext;
}

X25519Pair::X25519Pair(std::shared_ptr<evp_pkey_st> key, QByteArray publicKey)
    : _key(std::move(key)), _publicKey(std::move(publicKey)) {}

// The library refuses a seed that is not 32 bytes long, which surfaces as the exception thrown by
// ownedKey.
X25519Pair x25519FromSeed(QByteArrayView seed) {
    auto key = ownedKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(seed), size_t(seed.size())),
                        "X25519 private key");
    QByteArray publicKey = rawPublicKey(key.get(), "X25519 public key");
    return X25519Pair(std::move(key), std::move(publicKey));
}

// Returns the raw shared secret. Wiping it after use is up to the caller.
QByteArray x25519Agree(const X25519Pair& own, QByteArrayView peerPublicKey) {
    // Checked here, not left to the library: not every build of it refuses these.
    if (isLowOrderPoint(peerPublicKey))
        throw CryptoLibraryError(QStringLiteral("X25519 peer key of small order"));
    const auto peer = ownedKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytesOf(peerPublicKey), size_t(peerPublicKey.size())),
        "X25519 peer key");
    PkeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own._key.get(), nullptr));
    QByteArray secret(kKeyLength, Qt::Uninitialized);
    size_t length = size_t(secret.size());
    const bool ok = ctx && EVP_PKEY_derive_init(ctx.get()) == 1 && EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) == 1
        && EVP_PKEY_derive(ctx.get(), bytesOf(secret), &length) == 1 && length == size_t(kKeyLength);
    if (!ok) {
        wipe(secret);
        throw CryptoLibraryError(QStringLiteral("X25519"));
    }
    return secret;
}

QByteArray ed25519PublicKeyFromSeed(QByteArrayView seed) {
    const auto key = ownedKey(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(seed), size_t(seed.size())),
        "Ed25519 private key");
    return rawPublicKey(key.get(), "Ed25519 public key");
}

QByteArray argon2idRaw(const Argon2idInput& input) {
    QByteArray out(input.outputLength, Qt::Uninitialized);
    // The library wants writable buffers; these copies are ours to wipe.
    QByteArray password = input.password;
    QByteArray secret = input.secret;
    // Gives each copy its own block up front, so the guards below clear exactly the bytes the
    // library worked on and the input's arrays stay intact. The guards are declared after the
    // arrays and therefore run before these are destroyed, on a throw too.
    password.detach();
    secret.detach();
    const WipeOnExit wipePassword(password);
    const WipeOnExit wipeSecret(secret);
    QByteArray salt = input.salt;
    QByteArray associatedData = input.associatedData;
    argon2_context context{};
    context.out = bytesOf(out);
    context.outlen = std::uint32_t(out.size());
    context.pwd = bytesOf(password);
    context.pwdlen = std::uint32_t(password.size());
    context.salt = bytesOf(salt);
    context.saltlen = std::uint32_t(salt.size());
    // An absent optional input is passed as a null pointer with length zero.
    context.secret = secret.isEmpty() ? nullptr : bytesOf(secret);
    context.secretlen = std::uint32_t(secret.size());
    context.ad = associatedData.isEmpty() ? nullptr : bytesOf(associatedData);
    context.adlen = std::uint32_t(associatedData.size());
    context.t_cost = input.iterations;
    context.m_cost = input.memoryKib;
    // The lane count enters the Argon2 computation and changes the output, whereas the thread
    // count affects only how the work is scheduled. A backup must be opened with the lane count it
    // was made with.
    context.lanes = input.parallelism;
    // The lanes are computed one after another: the caller's worker is the only thread.
    context.threads = 1;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = argon2_ctx(&context, Argon2_id);
    if (result != ARGON2_OK) {
        wipe(out);
        throw CryptoLibraryError(QStringLiteral("Argon2id: ") + QString::fromLatin1(argon2_error_message(result)));
    }
    return out;
}

// The 8-bit cut means "é" (U+00E9) becomes the single byte E9, not the two bytes of UTF-8. Another
// encoding here would derive a different key from the same password.
QByteArray argon2id(std::uint32_t iterations, std::uint32_t memoryKib, std::uint32_t parallelism,
                    const QString& password, QByteArrayView salt) {
    Argon2idInput input;
    input.password.resize(password.size());
    for (qsizetype i = 0; i < password.size(); ++i)
        input.password[i] = char(password[i].unicode() & 0xff);
    // argon2idRaw wipes its own copies but not the caller's input, so this converted password
    // needs its own guard.
    const WipeOnExit wipePassword(input.password);
    input.salt = salt.toByteArray();
    input.iterations = iterations;
    input.memoryKib = memoryKib;
    input.parallelism = parallelism;
    input.outputLength = kBackupKeyLength;
    return argon2idRaw(input);
}

} // namespace belmiq
