/*
 * Converts between 16 bytes of entropy and a twelve-word BIP39 phrase, and checks how typed
 * phrases are judged. Conversion needs a word list that is loaded once into shared state, so the
 * fixture loads it before each test that uses it. Mistakes in a typed phrase come back as values
 * in PhraseValidation, while misuse by the program, such as a missing list or entropy of the wrong
 * length, throws.
 */
#include "core/crypto/recovery_phrase.h"

#include "core/crypto/crypto_primitives.h"
#include "tests/core/crypto/crypto_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::envelopeError;
using testing::hexOf;

class RecoveryPhraseTest : public ::testing::Test {
protected:
    // Loads the list for each test, so no test depends on another having run before it.
    void SetUp() override { loadWordlist(); }
};

TEST(WordlistAssetTest, IsThePublishedEnglishList) {
    // Read straight from beside the test binary and not through loadWordlist, so the shipped bytes
    // themselves are checked. That is also why this test does without the fixture.
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/crypto/bip39_english.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Each word stands for 11 bits, hence 2^11 = 2048 lines. The hash below also catches changed
    // order or line endings, which the count would miss.
    EXPECT_EQ(text.count('\n'), 2048);
    EXPECT_EQ(hexOf(sha256(text)), "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
}

// One known pair: the entropy in hex and the phrase it must give.
struct Bip39Vector {
    const char* entropy;
    const char* phrase;
};

// GoogleTest finds this by argument-dependent lookup and prints the entropy when a case fails, in
// place of the raw bytes of two pointers.
void PrintTo(const Bip39Vector& c, std::ostream* os) {
    *os << c.entropy;
}

class Bip39VectorTest : public RecoveryPhraseTest, public ::testing::WithParamInterface<Bip39Vector> {};

TEST_P(Bip39VectorTest, EntropyAndPhraseConvertBothWays) {
    const QByteArray entropy = QByteArray::fromHex(GetParam().entropy);
    EXPECT_EQ(entropyToPhrase(entropy).toStdString(), GetParam().phrase);
    // Checked in both directions, since a matching mistake in encoding and decoding would cancel
    // out in a round trip alone.
    const PhraseValidation validation = validatePhrase(QString::fromLatin1(GetParam().phrase));
    ASSERT_TRUE(validation.isValid());
    EXPECT_EQ(validation.entropy, entropy);
}

// 128 bits of entropy and 4 checksum bits make 132, or 12 words of 11 bits. For zero entropy,
// eleven words have index 0, "abandon". The last word holds 7 zero bits and the checksum 0011, so
// its index is 3, "about". The lambda names each case by its hex entropy, because test names must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Bip39, Bip39VectorTest,
    ::testing::Values(
        Bip39Vector{"00000000000000000000000000000000",
                    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"},
        Bip39Vector{"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
                    "legal winner thank year wave sausage worth useful legal winner thank yellow"},
        Bip39Vector{"80808080808080808080808080808080",
                    "letter advice cage absurd amount doctor acoustic avoid letter advice cage above"},
        Bip39Vector{"ffffffffffffffffffffffffffffffff", "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong"},
        Bip39Vector{"9e885d952ad362caeb4efe34a8e91bd2",
                    "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic"},
        Bip39Vector{"c0ba5a8e914111210f2bd131f3d5e08d",
                    "scheme spot photo card baby mountain device kick cradle pact join borrow"},
        Bip39Vector{"23db8160a31d3e0dca3688ed941adbf3",
                    "cat swing flag economy stadium alone churn speed unique patch report train"},
        Bip39Vector{"f30f8c1da665478f49b001d94c5fc452",
                    "vessel ladder alter error federal sibling chat ability sun glass valve picture"}),
    [](const auto& info) { return std::string(info.param.entropy); });

TEST_F(RecoveryPhraseTest, TypingVariantsValidateLikeTheNormalizedPhrase) {
    const QString typed = QStringLiteral("  Legal\tWINNER thank  year\nwave sausage worth useful legal winner thank YELLOW ");
    // Case, a tab, a newline, doubled spaces and outer spaces are all reduced to lower-case words
    // with single spaces between them.
    EXPECT_EQ(normalizePhrase(typed),
              QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow"));
    const PhraseValidation validation = validatePhrase(typed);
    ASSERT_TRUE(validation.isValid());
    EXPECT_EQ(hexOf(validation.entropy), "7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f");
}

TEST_F(RecoveryPhraseTest, PhraseErrorsAreResults) {
    const auto errorOf = [](const char* phrase) { return validatePhrase(QString::fromLatin1(phrase)).error; };
    // Eleven words, then thirteen, then none. The words used are all in the list, so length is the
    // only thing wrong.
    EXPECT_EQ(errorOf("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"),
              PhraseError::wrongLength);
    EXPECT_EQ(errorOf("zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong"), PhraseError::wrongLength);
    EXPECT_EQ(errorOf("   "), PhraseError::wrongLength);
    // "able" (index 2) differs from "about" (index 3) only in the checksum bits.
    EXPECT_EQ(errorOf("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon able"),
              PhraseError::badChecksum);
}

TEST_F(RecoveryPhraseTest, UnknownWordsAreListedInOrderWithRepeats) {
    const PhraseValidation validation = validatePhrase(
        QStringLiteral("abandon abandn abandon abandon abandon abandn abandon abandon abandon abandon abandon abot"));
    EXPECT_EQ(validation.error, PhraseError::unknownWord);
    // Words 2, 6 and 12 are unknown. The repeat is kept, so the list has one entry for each
    // mistyped position.
    EXPECT_EQ(validation.unknownWords, QStringList({"abandn", "abandn", "abot"}));
    EXPECT_TRUE(validation.entropy.isEmpty());
}

TEST_F(RecoveryPhraseTest, GeneratedPhraseValidatesToItsEntropy) {
    const GeneratedPhrase generated = generatePhrase();
    EXPECT_EQ(generated.entropy.size(), 16);
    EXPECT_EQ(generated.phrase.split(u' ').size(), 12);
    EXPECT_EQ(validatePhrase(generated.phrase).entropy, generated.entropy);
    // Two calls must not give the same entropy; a generator with a fixed seed would fail here.
    EXPECT_NE(generatePhrase().entropy, generated.entropy);
}

TEST_F(RecoveryPhraseTest, EntropyOfTheWrongLengthIsRefused) {
    EXPECT_EQ(envelopeError([] { entropyToPhrase(QByteArray(15, '\0')); }), "entropy is 15 bytes, want 16");
}

TEST_F(RecoveryPhraseTest, WithoutAWordListNothingConverts) {
    // The list is shared by the whole process, so it is loaded again at the end. The checks
    // between use EXPECT and not ASSERT, so a failed one still reaches that reload.
    unloadWordlistForTesting();
    const std::string notLoaded = "wordlist not loaded; call loadWordlist()";
    // One word would normally be a wrongLength result; the missing list is reported first, and as
    // an exception.
    EXPECT_EQ(envelopeError([] { validatePhrase(QStringLiteral("zoo")); }), notLoaded);
    EXPECT_EQ(envelopeError([] { entropyToPhrase(QByteArray(16, '\0')); }), notLoaded);
    // Blank lines are dropped, so this counts as three words. The refused list must not be left
    // installed.
    EXPECT_EQ(envelopeError([] { installWordlist(QStringLiteral("one\n two \n\nthree\n")); }),
              "wordlist has 3 words, want 2048");
    EXPECT_FALSE(isWordlistLoaded());
    loadWordlist();
    EXPECT_TRUE(isWordlistLoaded());
}

} // namespace
} // namespace belmiq
