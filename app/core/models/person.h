#pragma once

#include "core/utils/json.h"

#include <QHashFunctions>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace belmiq {

// A facet of the people directory's answers.
enum class Facet { lang, game, interest };

inline constexpr Facet allFacets[] = {Facet::lang, Facet::game, Facet::interest};

// The first facet whose wire name ("lang", "game", "interest") equals the text.
std::optional<Facet> facetFromWire(const std::optional<QString>& text);
QString facetWireName(Facet facet);
// The translation key of the facet's label in the people views.
QString facetLabelKey(Facet facet);
// "Facet." and the value's name.
QString toString(Facet facet);

enum class FriendState { none, pendingOut, pendingIn, friends, blocked };

// "FriendState." and the value's name.
QString toString(FriendState state);

// One answer of a person in one facet; equal by slug.
struct Answer {
    QString slug;
    QString label;
    qint64 weight = 0;

    static Answer fromJson(const Json& json);

    bool operator==(const Answer& other) const { return slug == other.slug; }
};

// A person's answers, one list per facet.
struct PersonAnswers {
    QList<Answer> langs;
    QList<Answer> games;
    QList<Answer> interests;

    struct Changes {
        std::optional<QList<Answer>> langs = {};
        std::optional<QList<Answer>> games = {};
        std::optional<QList<Answer>> interests = {};
    };

    // Also takes JSON null, which gives no answers.
    static PersonAnswers fromJson(const Json& json);

    const QList<Answer>& of(Facet facet) const;
    qsizetype total() const { return langs.size() + games.size() + interests.size(); }
    bool isEmpty() const { return total() == 0; }
    bool contains(Facet facet, const QString& slug) const;
    // The facet's list loses the first answer of that slug, or gains the answer at its end.
    PersonAnswers toggle(Facet facet, const Answer& answer) const;
    PersonAnswers copyWith(const Changes& changes) const;
};

using FacetAnswer = QPair<Answer, Facet>;

// An entry of the people directory; reading it feeds the cosmetic caches.
struct Person {
    QString id;
    QString username;
    std::optional<QString> tag;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    std::optional<QString> wornHatId;
    std::optional<QString> accentColor;     // "#RRGGBB"
    std::optional<QString> accentSecondary; // "#RRGGBB"
    QString status = QStringLiteral("offline");
    std::optional<QString> statusMessage;
    std::optional<QString> lastSeen;
    PersonAnswers answers;
    qint64 sharedCount = 0;
    FriendState friendState = FriendState::none;

    static Person fromJson(const Json& json);
    Person copyWith(FriendState newState) const;

    // "name#tag" with the display name (else the username) when tagged; else the username.
    QString taggedName() const;
    // A profile-shaped map for the profile dialog; it carries no id.
    Json toProfileJson() const;
    // The person's answers that `mine` holds too, and the rest, facet by facet.
    QList<FacetAnswer> sharedWith(const PersonAnswers& mine) const;
    QList<FacetAnswer> notSharedDetailWith(const PersonAnswers& mine) const;

    bool operator==(const Person& other) const { return id == other.id; }
};

inline size_t qHash(const Person& person, size_t seed = 0) {
    return qHash(person.id, seed);
}

// The signed-in user's own directory listing.
struct MyListing {
    bool listed = false;
    bool visible = true;
    PersonAnswers answers;

    static MyListing fromJson(const Json& json);
    MyListing copyWith(bool newVisible) const;
};

// A selectable value of a facet and how many listed people gave it.
struct FacetOption {
    Facet facet = Facet::lang;
    QString slug;
    QString label;
    qint64 count = 0;

    // None when "facet" names no facet.
    static std::optional<FacetOption> fromJson(const Json& json);
};

} // namespace belmiq
