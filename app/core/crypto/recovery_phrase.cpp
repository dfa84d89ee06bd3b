/*
 * Converts 16 bytes of entropy to twelve words and back through one process-wide word list. The
 * 128 entropy bits and a 4-bit checksum make 132 bits, cut into twelve 11-bit list indexes;
 * validatePhrase reverses this and recomputes the checksum. A list must be installed before a
 * phrase is generated or validated, or those calls throw; normalizePhrase needs none.
 */
#include "core/crypto/recovery_phrase.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <stdexcept>

namespace belmiq {

using namespace CryptoConstants;

namespace {

constexpr int kBitsPerWord = 11;
constexpr int kChecksumBits = kPhraseEntropyLength * 8 / 32; // 4

struct Wordlist {
    QStringList words;
    QHash<QString, int> indexOf;
};

// A function-local static, built at first use; empty means no list is installed.
std::optional<Wordlist>& installedWordlist() {
    static std::optional<Wordlist> wordlist;
    return wordlist;
}

// The reference points into the installed list, so it must not be kept across installWordlist or
// unloadWordlistForTesting.
const Wordlist& requireWordlist() {
    const auto& wordlist = installedWordlist();
    if (!wordlist)
        throw EnvelopeException(QStringLiteral("wordlist not loaded; call loadWordlist()"));
    return *wordlist;
}

// The first four bits of the entropy's SHA-256, as a number 0 to 15.
int checksumOf(QByteArrayView entropy) {
    // The cast keeps the shift unsigned: byte 0xB7 gives 11, while a signed char would give a
    // negative number.
    return static_cast<unsigned char>(sha256(entropy)[0]) >> (8 - kChecksumBits);
}

QString binaryDigits(int value, int width) {
    return QString::number(value, 2).rightJustified(width, u'0');
}

} // namespace

void loadWordlist() {
    if (isWordlistLoaded())
        return;
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(kWordlistAsset);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    installWordlist(QString::fromUtf8(file.readAll()));
}

void installWordlist(const QString& text) {
    // Built aside and moved in after the count check, so a refused text leaves the installed list
    // as it was.
    Wordlist wordlist;
    for (const QString& line : text.split(u'\n')) {
        // Trimming drops the carriage return of CRLF text, and blank lines are not counted.
        const QString word = line.trimmed();
        if (!word.isEmpty())
            wordlist.words.append(word);
    }
    if (wordlist.words.size() != kWordlistSize)
        throw EnvelopeException(
            QStringLiteral("wordlist has %1 words, want %2").arg(wordlist.words.size()).arg(kWordlistSize));
    for (int i = 0; i < int(wordlist.words.size()); ++i)
        wordlist.indexOf.insert(wordlist.words[i], i);
    installedWordlist() = std::move(wordlist);
}

bool isWordlistLoaded() {
    return installedWordlist().has_value();
}

void unloadWordlistForTesting() {
    installedWordlist().reset();
}

GeneratedPhrase generatePhrase() {
    QByteArray entropy = randomBytes(kPhraseEntropyLength);
    QString phrase = entropyToPhrase(entropy);
    return {std::move(entropy), std::move(phrase)};
}

QString entropyToPhrase(QByteArrayView entropy) {
    if (entropy.size() != kPhraseEntropyLength)
        throw EnvelopeException(
            QStringLiteral("entropy is %1 bytes, want %2").arg(entropy.size()).arg(kPhraseEntropyLength));
    const int checksum = checksumOf(entropy);
    // Bit i of the 132: the entropy most significant bit first, then the checksum.
    const auto bit = [&](int i) {
        if (i < kPhraseEntropyLength * 8)
            return (static_cast<unsigned char>(entropy[i / 8]) >> (7 - i % 8)) & 1;
        return (checksum >> (kChecksumBits - 1 - (i - kPhraseEntropyLength * 8))) & 1;
    };
    const Wordlist& wordlist = requireWordlist();
    QStringList words;
    for (int group = 0; group < kPhraseWordCount; ++group) {
        // Group 0 takes bits 0 to 10: byte 0 and the top three bits of byte 1. Group 11 takes bits
        // 121 to 131: the last seven entropy bits and the checksum. Eleven bits give 0 to 2047,
        // which the 2048-word list covers.
        int index = 0;
        for (int b = 0; b < kBitsPerWord; ++b)
            index = (index << 1) | bit(group * kBitsPerWord + b);
        words.append(wordlist.words[index]);
    }
    return words.join(u' ');
}

QString normalizePhrase(const QString& text) {
    return text.simplified().toLower();
}

PhraseValidation validatePhrase(const QString& text) {
    const Wordlist& wordlist = requireWordlist();
    // Empty text gives no words and so ends as wrongLength.
    const QStringList words = normalizePhrase(text).split(u' ', Qt::SkipEmptyParts);
    PhraseValidation result;
    if (words.size() != kPhraseWordCount) {
        result.error = PhraseError::wrongLength;
        return result;
    }
    QList<int> indexes;
    for (const QString& word : words) {
        const auto found = wordlist.indexOf.constFind(word);
        if (found == wordlist.indexOf.cend())
            result.unknownWords.append(word);
        else
            indexes.append(*found);
    }
    // Past this point indexes holds twelve entries, one per word, which the bit loop relies on.
    if (!result.unknownWords.isEmpty()) {
        result.error = PhraseError::unknownWord;
        return result;
    }

    QByteArray entropy(kPhraseEntropyLength, '\0');
    int checksum = 0;
    for (int i = 0; i < kPhraseWordCount * kBitsPerWord; ++i) {
        // Bit 13 is bit 2 of word 1: shift 8 reads it from the index, and it lands in byte 1 with
        // shift 2.
        const int bit = (indexes[i / kBitsPerWord] >> (kBitsPerWord - 1 - i % kBitsPerWord)) & 1;
        if (i < kPhraseEntropyLength * 8)
            entropy[i / 8] = char(static_cast<unsigned char>(entropy[i / 8]) | (bit << (7 - i % 8)));
        else
            checksum = (checksum << 1) | bit;
    }
    // Both sides are padded to four digits, 5 becoming "0101", so the strings have equal length.
    if (!constantTimeEquals(binaryDigits(checksum, kChecksumBits), binaryDigits(checksumOf(entropy), kChecksumBits))) {
        wipe(entropy);
        result.error = PhraseError::badChecksum;
        return result;
    }
    result.entropy = std::move(entropy);
    return result;
}

} // namespace belmiq
