#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>

#include <cstdint>

// Every fixed value that two clients must share to read each other's data. Changing any of
// them makes existing envelopes, backups and safety numbers unreadable or different, so the
// golden tests pin each one.
namespace belmiq::CryptoConstants {

// Domain-separation labels: product name, purpose, version.
inline constexpr QByteArrayView kIdentityX25519Label{"belmiq/x25519-id/v1"};
inline constexpr QByteArrayView kIdentityEd25519Label{"belmiq/ed25519-id/v1"};
inline constexpr QByteArrayView kIdentitySeedLabel{"belmiq/id-seed/v1"};
inline constexpr QByteArrayView kMessageLabel{"belmiq/dm/v1"};
inline constexpr QByteArrayView kFileLabel{"belmiq/file/v1"};
inline constexpr QByteArrayView kConversationKeyLabel{"belmiq/convkey/v1"};
inline constexpr QByteArrayView kBackupLabel{"belmiq/backup/v1"};

static_assert(kIdentityX25519Label.size() == 19);
static_assert(kIdentityEd25519Label.size() == 20);
static_assert(kIdentitySeedLabel.size() == 17);
static_assert(kMessageLabel.size() == 12);
static_assert(kFileLabel.size() == 14);
static_assert(kConversationKeyLabel.size() == 17);
static_assert(kBackupLabel.size() == 16);

// Sizes of the primitives.
inline constexpr int kKeyLength = 32;         // AES-256 keys, X25519/Ed25519 keys, seeds
inline constexpr int kNonceLength = 12;       // GCM nonce
inline constexpr int kTagLength = 16;         // GCM tag
inline constexpr int kKeyAndNonceLength = kKeyLength + kNonceLength;
inline constexpr int kUuidLength = 16;

// Envelopes.
inline constexpr std::uint8_t kEnvelopeVersion = 1;
inline constexpr std::uint8_t kEnvelopeAlgorithm = 1;
inline constexpr int kMessageSaltLength = 24;
inline constexpr int kFileSaltLength = 24;
inline constexpr int kWrapSaltLength = 16;
inline constexpr int kBackupSaltLength = 16;
inline constexpr int kMessageHeaderLength = 2 + 4 + kMessageSaltLength; // 30
inline constexpr int kFileHeaderLength = 2 + kFileSaltLength;           // 26
inline constexpr int kWrapEnvelopeLength = 2 + kKeyLength + kWrapSaltLength + kKeyLength + kTagLength; // 98
inline constexpr int kBackupEnvelopeLength = 2 + 4 + 2 + 1 + kBackupSaltLength + kKeyLength + kTagLength; // 73

// The identity public-key blob.
inline constexpr std::uint8_t kIdentityBlobPrefix = 1;
inline constexpr int kIdentityBlobLength = 1 + 2 * kKeyLength; // 65

// Argon2id parameters written into every new backup.
inline constexpr std::uint32_t kBackupMemoryKib = 32768;
inline constexpr std::uint16_t kBackupIterations = 3;
inline constexpr std::uint8_t kBackupParallelism = 1;
inline constexpr int kBackupKeyLength = 32;
// A downloaded backup names its own parameters; beyond these bounds it is refused before
// Argon2id runs, so a hostile server cannot make the client allocate gigabytes or spin for
// minutes. They leave room for stronger parameters of a later version.
inline constexpr std::uint32_t kBackupMaxMemoryKib = 262144; // 256 MiB
inline constexpr std::uint16_t kBackupMaxIterations = 16;

// Recovery phrase (BIP-39, 128 bits of entropy).
inline constexpr QLatin1StringView kWordlistAsset{"assets/crypto/bip39_english.txt"};
inline constexpr int kWordlistSize = 2048;
inline constexpr int kPhraseWordCount = 12;
inline constexpr int kPhraseEntropyLength = 16;

// Safety number.
inline constexpr char kSafetyNumberPrefixBytes[2] = {0x00, 0x01};
// Not constexpr: with the undefined-behaviour sanitizer g++ cannot fold the pointer check.
inline const QByteArrayView kSafetyNumberPrefix{kSafetyNumberPrefixBytes, 2};
inline constexpr int kSafetyNumberRounds = 5200;
inline constexpr std::uint8_t kSafetyNumberPayloadVersion = 1;

} // namespace belmiq::CryptoConstants
