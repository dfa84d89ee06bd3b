/*
 * Checks the cryptographic wrappers against known answers and then probes how they refuse bad
 * input. The HKDF, X25519 and AES-GCM vectors run as parameterized suites, where each vector's
 * name becomes the test name; the other checks are single tests. Outputs are mostly compared as
 * lowercase hex through hexOf, so a mismatch prints readably. Failures to open sealed data must
 * surface as DecryptionFailure, while refused Argon2 parameters and refused peer keys surface as
 * CryptoLibraryError.
 */
#include "core/crypto/crypto_primitives.h"

#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::byteRange;
using testing::decryptionFailure;
using testing::fromHex;
using testing::hexOf;

struct HkdfVector {
    const char* name;
    QByteArray ikm;
    QByteArray salt;
    QByteArray info;
    int length;
    const char* okm;
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing case would
// be printed as a raw dump of the struct's bytes.
void PrintTo(const HkdfVector& c, std::ostream* os) {
    *os << c.name;
}

class HkdfRfc5869Test : public ::testing::TestWithParam<HkdfVector> {};

TEST_P(HkdfRfc5869Test, DerivesTheOutputKeyingMaterial) {
    const HkdfVector& v = GetParam();
    // The salt goes last, after the length, while the vector lists it before info. All three are
    // plain byte arrays, so a swap would compile and only show up as a wrong result.
    EXPECT_EQ(hexOf(hkdfSha256(v.ikm, v.info, v.length, v.salt)), v.okm);
}

// SHA-256 gives 32 bytes per HKDF block: 42 needs two blocks with the second cut to 10 bytes, and
// 82 needs three, 32 + 32 + 18. The 80-byte salt is longer than the 64-byte HMAC block, so it is
// hashed before use as the key.
INSTANTIATE_TEST_SUITE_P(
    Rfc5869, HkdfRfc5869Test,
    ::testing::Values(
        HkdfVector{"Basic", QByteArray(22, '\x0b'), fromHex("000102030405060708090a0b0c"),
                   fromHex("f0f1f2f3f4f5f6f7f8f9"), 42,
                   "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        HkdfVector{"LongInputs", byteRange(0x00, 80), byteRange(0x60, 80), byteRange(0xb0, 80), 82,
                   "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c"
                   "59045a99cac7827271cb41c65e590e09da3275600c2f09b8367793a9aca3db71"
                   "cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        HkdfVector{"EmptySaltAndInfo", QByteArray(22, '\x0b'), {}, {}, 42,
                   "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"}),
    [](const auto& info) { return std::string(info.param.name); });

struct X25519Vector {
    const char* name;
    const char* scalar;
    const char* u;
    const char* out;
};

void PrintTo(const X25519Vector& c, std::ostream* os) {
    *os << c.name;
}

class X25519Rfc7748Test : public ::testing::TestWithParam<X25519Vector> {};

TEST_P(X25519Rfc7748Test, MultipliesThePoint) {
    const X25519Vector& v = GetParam();
    // The scalars are raw and X25519 clamps them: the first byte a5 of Vector1 counts as a0, since
    // the low three bits are cleared. The u of Vector2 ends in 93, whose top bit is ignored, so it
    // counts as 13.
    EXPECT_EQ(hexOf(x25519Agree(x25519FromSeed(fromHex(v.scalar)), fromHex(v.u))), v.out);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc7748, X25519Rfc7748Test,
    ::testing::Values(
        X25519Vector{"Vector1", "a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
                     "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
                     "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
        X25519Vector{"Vector2", "4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
                     "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
                     "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(X25519Test, DiffieHellmanOfRfc7748GivesBothSidesTheSameSecret) {
    const X25519Pair alice = x25519FromSeed(fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a"));
    const X25519Pair bob = x25519FromSeed(fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb"));
    EXPECT_EQ(hexOf(alice.publicKey()), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(hexOf(bob.publicKey()), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const char* shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    EXPECT_EQ(hexOf(x25519Agree(alice, bob.publicKey())), shared);
    EXPECT_EQ(hexOf(x25519Agree(bob, alice.publicKey())), shared);
}

// Points of small order make the shared secret zero, so anyone could compute it. They are
// refused by our own check (its message), not only by whatever the library refuses, in both
// values of the unused top bit.
TEST(X25519Test, RefusesEveryLowOrderPeerKeyItself) {
    const X25519Pair own = x25519FromSeed(byteRange(1, 32));
    for (const char* point : {
             "0000000000000000000000000000000000000000000000000000000000000000",
             "0100000000000000000000000000000000000000000000000000000000000000",
             "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
             "5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157",
             "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
             "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
             "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
         }) {
        for (const bool topBit : {false, true}) {
            QByteArray key = fromHex(point);
            // Keys are little-endian, so bit 255, which X25519 ignores, is the high bit of byte
            // 31: a last byte of 7f becomes ff. The point stays the same and must still be
            // refused.
            if (topBit)
                key[31] = char(key[31] | 0x80);
            // A plain EXPECT_THROW would check the type but not the text, and the text is what
            // tells our own check from a refusal by the library.
            try {
                x25519Agree(own, key);
                ADD_FAILURE() << point << " was accepted";
            } catch (const CryptoLibraryError& error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains("small order")) << point << " " << error.what();
            }
        }
    }
}

TEST(Ed25519Test, PublicKeysOfRfc8032Match) {
    const struct {
        const char* secret;
        const char* publicKey;
    } vectors[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025"},
        {"833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
         "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf"},
    };
    for (const auto& v : vectors)
        EXPECT_EQ(hexOf(ed25519PublicKeyFromSeed(fromHex(v.secret))), v.publicKey) << v.secret;
}

TEST(Argon2idTest, MatchesRfc9106WithSecretAndAssociatedData) {
    // Secret and associated data go in through this struct; the argon2id calls further down pass
    // neither. Argon2 wants at least 8 KiB per lane, so 32 KiB with 4 lanes sits exactly on the
    // minimum.
    Argon2idInput input;
    input.password = QByteArray(32, '\x01');
    input.salt = QByteArray(16, '\x02');
    input.secret = QByteArray(8, '\x03');
    input.associatedData = QByteArray(12, '\x04');
    input.iterations = 3;
    input.memoryKib = 32;
    input.parallelism = 4;
    input.outputLength = 32;
    EXPECT_EQ(hexOf(argon2idRaw(input)), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(Argon2idTest, MatchesTheReferenceVectorWithoutSecret) {
    EXPECT_EQ(hexOf(argon2id(2, 65536, 1, QStringLiteral("password"), QByteArray("somesalt"))),
              "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7");
}

TEST(Argon2idTest, PasswordIsTheTextCutToEightBitsPerCodeUnit) {
    // U+0170 cut to 8 bits is 0x70, "p".
    EXPECT_EQ(argon2id(1, 64, 1, QString::fromUtf16(u"\u0170ass"), QByteArray("somesalt")),
              argon2id(1, 64, 1, QStringLiteral("pass"), QByteArray("somesalt")));
}

TEST(Argon2idTest, LibraryRefusalIsAnError) {
    // Argon2 needs at least one pass, so zero iterations must raise an error and not return a key.
    EXPECT_THROW(argon2id(0, 64, 1, QStringLiteral("p"), QByteArray("somesalt")), CryptoLibraryError);
}

TEST(DigestTest, ShaOfAbcMatchesTheStandard) {
    EXPECT_EQ(hexOf(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexOf(sha512("abc")),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
}

// The fields other than name are hex. The sealed value is the ciphertext followed by the 16-byte
// tag, so an empty plaintext still gives 32 hex digits.
struct GcmVector {
    const char* name;
    const char* key;
    const char* nonce;
    const char* aad;
    const char* plaintext;
    const char* sealed;
};

void PrintTo(const GcmVector& c, std::ostream* os) {
    *os << c.name;
}

class AesGcmVectorTest : public ::testing::TestWithParam<GcmVector> {};

TEST_P(AesGcmVectorTest, SealsAndOpensTheKnownAnswer) {
    const GcmVector& v = GetParam();
    const QByteArray key = fromHex(v.key), nonce = fromHex(v.nonce), aad = fromHex(v.aad);
    EXPECT_EQ(hexOf(aesGcmSeal(aad, key, nonce, fromHex(v.plaintext))), v.sealed);
    // Opening starts from the published bytes, not from the output of aesGcmSeal, so a matching
    // mistake in both directions cannot pass.
    EXPECT_EQ(hexOf(aesGcmOpen(aad, QStringLiteral("test"), key, nonce, fromHex(v.sealed))), v.plaintext);
}

// WithAssociatedData has 60 bytes of plaintext, three full blocks and one of 12 bytes, so it
// covers a partial last block: 60 + 16 gives 76 sealed bytes.
INSTANTIATE_TEST_SUITE_P(
    NistGcm, AesGcmVectorTest,
    ::testing::Values(
        GcmVector{"EmptyPlaintext", "0000000000000000000000000000000000000000000000000000000000000000",
                  "000000000000000000000000", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        GcmVector{"OneBlock", "0000000000000000000000000000000000000000000000000000000000000000",
                  "000000000000000000000000", "", "00000000000000000000000000000000",
                  "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
        GcmVector{"WithAssociatedData", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
                  "cafebabefacedbaddecaf888", "feedfacedeadbeeffeedfacedeadbeefabaddad2",
                  "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                  "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
                  "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                  "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662"
                  "76fc6ece0f4e1768cddf8853bb2d551b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AesGcmTest, EveryFailureToOpenIsADecryptionFailureWithItsContext) {
    const QByteArray key(32, 'k'), nonce(12, 'n'), aad("aad");
    const QByteArray sealed = aesGcmSeal(aad, key, nonce, "secret");
    QByteArray badTag = sealed;
    badTag[badTag.size() - 1] = char(badTag.back() ^ 1);
    const auto open = [&](QByteArrayView a, QByteArrayView k, QByteArrayView n, QByteArrayView s) {
        return decryptionFailure([&] { aesGcmOpen(a, QStringLiteral("message"), k, n, s); });
    };
    EXPECT_EQ(open(aad, key, nonce, QByteArray(15, 'x')), "message");
    EXPECT_EQ(open(aad, key, nonce, badTag), "message");
    EXPECT_EQ(open("other", key, nonce, sealed), "message");
    EXPECT_EQ(open(aad, QByteArray(32, 'K'), nonce, sealed), "message");
    // A key of 31 bytes or a nonce of 11 is reported like a wrong key, so callers have a single
    // error to handle.
    EXPECT_EQ(open(aad, QByteArray(31, 'k'), nonce, sealed), "message");
    EXPECT_EQ(open(aad, key, QByteArray(11, 'n'), sealed), "message");
}

TEST(AesGcmTest, ExactlyATagOpensToAnEmptyPlaintext) {
    const QByteArray key(32, 'k'), nonce(12, 'n');
    const QByteArray sealed = aesGcmSeal({}, key, nonce, {});
    // No plaintext leaves only the tag. Together with the 15-byte case above this marks the
    // boundary: 16 bytes is the shortest input that can open.
    ASSERT_EQ(sealed.size(), 16);
    EXPECT_TRUE(aesGcmOpen({}, QStringLiteral("x"), key, nonce, sealed).isEmpty());
}

TEST(DecryptionFailureTest, TextNamesTheContextWhenThereIsOne) {
    EXPECT_STREQ(DecryptionFailure(QStringLiteral("attachment")).what(), "DecryptionFailure: attachment");
    EXPECT_STREQ(DecryptionFailure().what(), "DecryptionFailure");
    EXPECT_STREQ(EnvelopeException(QStringLiteral("bad")).what(), "EnvelopeException: bad");
}

TEST(ConstantTimeEqualsTest, ComparesLengthAndEveryCodeUnit) {
    // Only the results are checked, not the timing. The differing character sits at the end in one
    // pair and at the start in another, so a comparison that looked at part of the text would
    // fail.
    EXPECT_TRUE(constantTimeEquals(QString(), QString()));
    EXPECT_FALSE(constantTimeEquals(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_FALSE(constantTimeEquals(QStringLiteral("abd"), QStringLiteral("abc")));
    EXPECT_FALSE(constantTimeEquals(QStringLiteral("xbc"), QStringLiteral("abc")));
    EXPECT_TRUE(constantTimeEquals(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_TRUE(constantTimeEquals(QByteArrayView(), QByteArrayView()));
    EXPECT_FALSE(constantTimeEquals(QByteArrayView("ab"), QByteArrayView("abc")));
    EXPECT_FALSE(constantTimeEquals(QByteArrayView("abd"), QByteArrayView("abc")));
    EXPECT_TRUE(constantTimeEquals(QByteArrayView("abc"), QByteArrayView("abc")));
}

TEST(WipeTest, ZeroesTheArrayButNotACopySharingItsBuffer) {
    QByteArray secret("top secret");
    // QByteArray is implicitly shared, so both names point at one buffer here. Wiping must write
    // to a buffer of secret's own; whoever handed out copies has to clear them separately.
    const QByteArray sharedCopy = secret;
    wipe(secret);
    EXPECT_EQ(secret, QByteArray(10, '\0'));
    EXPECT_EQ(sharedCopy, QByteArray("top secret"));

    QByteArray scoped("scoped");
    { const WipeOnExit guard(scoped); }
    // The braces end the guard's life before this check, so the zeroing comes from its destructor.
    // The length stays at 6.
    EXPECT_EQ(scoped, QByteArray(6, '\0'));
}

TEST(RandomBytesTest, GivesTheLengthAskedForAndFreshBytesEachTime) {
    EXPECT_EQ(randomBytes(24).size(), 24);
    EXPECT_TRUE(randomBytes(0).isEmpty());
    // Two equal draws of 32 random bytes have a chance of 2^-256, so this does not fail by luck.
    EXPECT_NE(randomBytes(32), randomBytes(32));
}

} // namespace
} // namespace belmiq
