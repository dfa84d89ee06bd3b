/*
 * Builds a server name by putting a place word and the user's name into a translated pattern. The
 * places come from one translated text split at "|". A random start index is drawn, then the
 * candidates are tried in list order, wrapping round, until one differs from the text to avoid.
 */
#include "core/models/server_name_suggestion.h"

#include <QRandomGenerator>
#include <QStringList>

namespace belmiq {

namespace {

constexpr qsizetype maxNameLength = 40;
constexpr qsizetype maxSuggestionLength = 100;

// Languages that change their wording before a vowel sound start it with one of these.
const QString vowelStarts = QStringLiteral("aeiouyhàâäáéèêëíîïóôöúùûüÿæœ");

QString cutAndTrim(const QString& text, qsizetype length) {
    // The second trim removes a space that the cut may leave at the end.
    return text.size() > length ? text.left(length).trimmed() : text;
}

QString candidate(const QString& place, const QString& name, const TextLookup& tr) {
    if (name.isEmpty())
        return place.left(1).toUpper() + place.mid(1);
    const bool vowel = vowelStarts.contains(name.left(1).toLower());
    QString text = tr(vowel ? QStringLiteral("server_name_pattern_vowel") : QStringLiteral("server_name_pattern"));
    // The place goes in first, so a user name that contains "{place}" keeps it as typed.
    text.replace(QStringLiteral("{place}"), place).replace(QStringLiteral("{name}"), name);
    return cutAndTrim(text, maxSuggestionLength);
}

} // namespace

QString suggestServerName(const std::optional<QString>& userName, const QString& avoid, const TextLookup& tr) {
    QStringList places;
    for (const QString& piece : tr(QStringLiteral("server_name_places")).split(u'|')) {
        if (const QString place = piece.trimmed(); !place.isEmpty())
            places.append(place);
    }
    if (places.isEmpty())
        return {};

    const QString name = cutAndTrim(userName.value_or(QString()).trimmed(), maxNameLength);
    const qsizetype start = qsizetype(QRandomGenerator::global()->bounded(quint32(places.size())));
    for (qsizetype step = 0; step < places.size(); ++step) {
        const QString suggestion = candidate(places[(start + step) % places.size()], name, tr);
        if (suggestion != avoid)
            return suggestion;
    }
    // Reached when every candidate equals the avoided text, for example with a single place whose
    // name is already in the field.
    return candidate(places[start], name, tr);
}

} // namespace belmiq
