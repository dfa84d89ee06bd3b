/*
 * Reads the records of the people directory from JSON and compares people's answers. Two mappings
 * tie it together: facetNames gives each facet its names, and listOf gives it the matching list of
 * PersonAnswers, so reading, toggling and comparing answers need no branch per facet. sharedWith
 * and notSharedDetailWith both run on answersWhere, which walks the facets in allFacets order.
 * toggle and the copyWith methods return altered copies and leave the original as it was.
 */
#include "core/models/person.h"

#include "core/models/cosmetic_cache_hooks.h"
#include "core/models/record_reading.h"

#include <algorithm>
#include <utility>

namespace belmiq {

namespace {

struct FacetNames {
    Facet facet;
    const char* wire;
    const char* answersKey;
    const char* labelKey;
};

// namesOf indexes this array by the enum's value, so the rows must stay in the order of Facet:
// lang 0, game 1, interest 2. A new facet needs a row here, an entry in allFacets and a case in
// listOf.
constexpr FacetNames facetNames[] = {
    {Facet::lang, "lang", "langs", "people_facet_speaks"},
    {Facet::game, "game", "games", "people_facet_plays"},
    {Facet::interest, "interest", "interests", "people_facet_into"},
};

const FacetNames& namesOf(Facet facet) {
    return facetNames[int(facet)];
}

// toString indexes this by the enum's value, so the order must follow FriendState. The names serve
// that text only; friendStateFromWire expects "pending_out", not "pendingOut".
constexpr std::pair<FriendState, const char*> friendStateNames[] = {
    {FriendState::none, "none"},
    {FriendState::pendingOut, "pendingOut"},
    {FriendState::pendingIn, "pendingIn"},
    {FriendState::friends, "friends"},
    {FriendState::blocked, "blocked"},
};

FriendState friendStateFromWire(const std::optional<QString>& text) {
    if (text == QStringLiteral("pending_out"))
        return FriendState::pendingOut;
    if (text == QStringLiteral("pending_in"))
        return FriendState::pendingIn;
    if (text == QStringLiteral("friends"))
        return FriendState::friends;
    if (text == QStringLiteral("blocked"))
        return FriendState::blocked;
    // A missing text and an unknown one both end here, as does "none".
    return FriendState::none;
}

// The facet's list of a const or a mutable PersonAnswers.
template <typename Answers>
auto& listOf(Answers& answers, Facet facet) {
    switch (facet) {
    case Facet::lang:
        return answers.langs;
    case Facet::game:
        return answers.games;
    case Facet::interest:
        break;
    }
    return answers.interests;
}

QList<FacetAnswer> answersWhere(const PersonAnswers& theirs, const PersonAnswers& mine, bool shared) {
    QList<FacetAnswer> result;
    for (Facet facet : allFacets) {
        for (const Answer& answer : theirs.of(facet)) {
            // Answers match by slug within the same facet, and label and weight come from
            // `theirs`. If `theirs` holds lang en, de and game go, and `mine` holds lang de, then
            // shared gives de, and not shared gives en, then go.
            if (mine.contains(facet, answer.slug) == shared)
                result.append({answer, facet});
        }
    }
    return result;
}

} // namespace

std::optional<Facet> facetFromWire(const std::optional<QString>& text) {
    for (const FacetNames& names : facetNames) {
        // An unset text equals no name, so it ends up as none.
        if (text == QString::fromLatin1(names.wire))
            return names.facet;
    }
    return std::nullopt;
}

QString facetWireName(Facet facet) {
    return QString::fromLatin1(namesOf(facet).wire);
}

QString facetLabelKey(Facet facet) {
    return QString::fromLatin1(namesOf(facet).labelKey);
}

QString toString(Facet facet) {
    return QStringLiteral("Facet.") + facetWireName(facet);
}

QString toString(FriendState state) {
    return QStringLiteral("FriendState.") + QString::fromLatin1(friendStateNames[int(state)].second);
}

Answer Answer::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.text("slug"), r.text("label"), r.integer("weight")};
}

PersonAnswers PersonAnswers::fromJson(const Json& json) {
    PersonAnswers answers;
    if (json.is_null())
        return answers;
    const JsonReader r(json);
    for (const FacetNames& names : facetNames)
        listOf(answers, names.facet) = r.list<Answer>(names.answersKey, &Answer::fromJson);
    return answers;
}

const QList<Answer>& PersonAnswers::of(Facet facet) const {
    return listOf(*this, facet);
}

bool PersonAnswers::contains(Facet facet, const QString& slug) const {
    const QList<Answer>& list = of(facet);
    return std::any_of(list.begin(), list.end(), [&slug](const Answer& answer) { return answer.slug == slug; });
}

PersonAnswers PersonAnswers::toggle(Facet facet, const Answer& answer) const {
    PersonAnswers copy = *this;
    QList<Answer>& list = listOf(copy, facet);
    // indexOf uses Answer's ==, so an answer with another label or weight still matches by slug.
    // Toggling b in [a, b] gives [a], and toggling it again gives [a, b]; toggling a twice gives
    // [b, a], since it comes back at the end.
    const qsizetype at = list.indexOf(answer);
    if (at >= 0)
        list.removeAt(at);
    else
        list.append(answer);
    return copy;
}

PersonAnswers PersonAnswers::copyWith(const Changes& changes) const {
    PersonAnswers copy = *this;
    // An unset change keeps the old list, while a set but empty one clears it.
    if (changes.langs)
        copy.langs = *changes.langs;
    if (changes.games)
        copy.games = *changes.games;
    if (changes.interests)
        copy.interests = *changes.interests;
    return copy;
}

Person Person::fromJson(const Json& json) {
    const JsonReader r(json);
    Person person;
    person.id = r.text("id");
    person.username = r.text("username");
    person.tag = r.optText("tag");
    person.displayName = r.optText("display_name");
    person.avatarUrl = r.optText("avatar_url");
    person.wornHatId = r.optText("worn_hat_id");
    person.accentColor = r.optText("accent_color");
    person.accentSecondary = r.optText("accent_secondary");
    person.status = r.text("status", person.status);
    person.statusMessage = r.optText("status_message");
    person.lastSeen = r.optText("last_seen");
    if (const auto answers = r.object("answers"))
        person.answers = PersonAnswers::fromJson(answers->json());
    person.sharedCount = r.integer("shared_count");
    person.friendState = friendStateFromWire(r.optText("friend_state"));
    // Reading a person therefore has an effect beyond the returned value. The call passes
    // person.id, so it must stay after the line that fills it.
    feedCosmeticCaches(person.id, r, ClanCache::skip);
    return person;
}

Person Person::copyWith(FriendState newState) const {
    Person copy = *this;
    // Equality looks at the id alone, so the copy still compares equal to the original despite its
    // new state.
    copy.friendState = newState;
    return copy;
}

QString Person::taggedName() const {
    if (!tag)
        return username;
    // Username kit, display name Kit B and tag 42 give "Kit B#42"; without a display name the
    // result is "kit#42". Untagged, it is "kit" even when a display name is set.
    return displayName.value_or(username) + u'#' + *tag;
}

Json Person::toProfileJson() const {
    Json json = {
        {"username", username},
        {"display_name", nullable(displayName)},
        {"avatar_url", nullable(avatarUrl)},
        {"status", status},
        {"status_message", nullable(statusMessage)},
        {"last_seen", nullable(lastSeen)},
        {"worn_hat_id", nullable(wornHatId)},
    };
    // Unlike the optional members above, which are written as null when unset, the accent keys are
    // then left out altogether.
    putIfSet(json, "accent_color", accentColor);
    putIfSet(json, "accent_secondary", accentSecondary);
    return json;
}

QList<FacetAnswer> Person::sharedWith(const PersonAnswers& mine) const {
    return answersWhere(answers, mine, true);
}

QList<FacetAnswer> Person::notSharedDetailWith(const PersonAnswers& mine) const {
    return answersWhere(answers, mine, false);
}

MyListing MyListing::fromJson(const Json& json) {
    const JsonReader r(json);
    MyListing listing;
    listing.listed = r.boolean("listed");
    listing.visible = r.boolDefaultTrue("visible");
    if (const auto answers = r.object("answers"))
        listing.answers = PersonAnswers::fromJson(answers->json());
    return listing;
}

MyListing MyListing::copyWith(bool newVisible) const {
    MyListing copy = *this;
    copy.visible = newVisible;
    return copy;
}

std::optional<FacetOption> FacetOption::fromJson(const Json& json) {
    const JsonReader r(json);
    const auto facet = facetFromWire(r.optText("facet"));
    const QString slug = r.text("slug");
    const QString label = r.text("label");
    const qint64 count = r.integer("count");
    // The check comes after all four members are read, so an entry with an unknown facet goes
    // through the same reads as one that is kept.
    if (!facet)
        return std::nullopt;
    return FacetOption{*facet, slug, label, count};
}

} // namespace belmiq
