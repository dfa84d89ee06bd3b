#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The 12-word recovery phrase: BIP-39 over 16 bytes of entropy with the English word list.
// The word list is loaded once per process (UI thread only) and then kept.
namespace belmiq {

enum class PhraseError { wrongLength, unknownWord, badChecksum };

struct PhraseValidation {
    QByteArray entropy;             // 16 bytes when the phrase is valid
    std::optional<PhraseError> error;
    QStringList unknownWords;       // in phrase order, repeats kept; only for unknownWord

    bool isValid() const { return !error.has_value(); }
};

struct GeneratedPhrase {
    QByteArray entropy;
    QString phrase;
};

// Reads the word-list asset beside the application unless it is already loaded. Throws
// std::runtime_error when the asset cannot be read, EnvelopeException for a wrong count;
// a failure leaves the list unloaded so a later call tries again.
void loadWordlist();
// Installs a word list from its text (one word per line). Throws EnvelopeException
// "wordlist has N words, want 2048".
void installWordlist(const QString& text);
bool isWordlistLoaded();
// Forgets the list, so tests can check what happens before it is loaded.
void unloadWordlistForTesting();

// 16 random entropy bytes and their phrase.
GeneratedPhrase generatePhrase();
// Throws EnvelopeException "entropy is N bytes, want 16", or "wordlist not loaded; call
// loadWordlist()".
QString entropyToPhrase(QByteArrayView entropy);
// Trimmed, lower-cased, every run of white space one space.
QString normalizePhrase(const QString& text);
// Phrase problems are results; only a missing word list throws.
PhraseValidation validatePhrase(const QString& text);

} // namespace belmiq
