/*
 * Reads what a bot's interaction sends back: the interaction's state, and the answer shown to the
 * user with its text, embeds, controls and form. The answer hands each nested part to that part's
 * own reader, and a form without a usable field is dropped as a whole. Unknown states fall back to
 * a value of their own instead of failing.
 */
#include "core/models/interaction.h"

#include "core/models/record_reading.h"

#include <utility>

namespace belmiq {

namespace {

constexpr std::pair<InteractionState, const char*> stateNames[] = {
    {InteractionState::pending, "pending"},     {InteractionState::deferred, "deferred"},
    {InteractionState::responded, "responded"}, {InteractionState::timedOut, "timed_out"},
};

InteractionState stateFrom(const std::optional<QString>& text) {
    for (const auto& [state, name] : stateNames) {
        // A missing state is an empty optional, which equals no name, so it ends as unknown just
        // like an unfamiliar text.
        if (text == QString::fromLatin1(name))
            return state;
    }
    return InteractionState::unknown;
}

std::optional<ModalField> modalFieldFrom(const Json& json) {
    const JsonReader r(json);
    ModalField field;
    field.customId = r.text("custom_id");
    // The custom id must already be read here, since it stands in for a missing label.
    field.label = r.text("label", field.customId);
    field.placeholder = r.text("placeholder");
    field.paragraph = r.nonEmptyText("style") == QStringLiteral("paragraph");
    field.required = r.boolean("required");
    field.value = r.text("value");
    // Without an id the field is dropped. The test comes after the reads, so the other members are
    // still read even for a field that is then left out.
    if (field.customId.isEmpty())
        return std::nullopt;
    return field;
}

} // namespace

QString toString(InteractionState state) {
    switch (state) {
    case InteractionState::pending:
        return QStringLiteral("InteractionState.pending");
    case InteractionState::deferred:
        return QStringLiteral("InteractionState.deferred");
    case InteractionState::responded:
        return QStringLiteral("InteractionState.responded");
    case InteractionState::timedOut:
        return QStringLiteral("InteractionState.timedOut");
    case InteractionState::unknown:
        return QStringLiteral("InteractionState.unknown");
    }
    // Reached only by a number cast to the enum that matches no enumerator. The switch has no
    // default, so compilers can warn when a new state is not handled.
    return {};
}

Interaction Interaction::fromJson(const Json& json) {
    const JsonReader r(json);
    // Carried by the answer but not kept; their types are still checked.
    for (const char* key : {"bot_id", "channel_id", "user_id", "type", "command"})
        r.optText(key);
    return {r.text("id"), stateFrom(r.nonEmptyText("state"))};
}

QList<ModalField> ModalField::listFrom(const Json& json) {
    QList<ModalField> fields;
    if (!json.is_array())
        return fields;
    for (const Json& element : json) {
        // Skips the odd element and keeps the rest: of a text, an object with an id and an object
        // without one, just the second becomes a field.
        if (!element.is_object())
            continue;
        if (auto field = modalFieldFrom(element))
            fields.append(std::move(*field));
    }
    return fields;
}

std::optional<InteractionModal> InteractionModal::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const JsonReader r(json);
    InteractionModal modal{r.text("custom_id"), r.text("title"), ModalField::listFrom(rawMember(r, "fields"))};
    // Keeps the promise that a form has at least one field. It also catches a list whose entries
    // were all skipped for lacking an id.
    if (modal.fields.isEmpty())
        return std::nullopt;
    return modal;
}

EphemeralResponse EphemeralResponse::fromJson(const Json& json) {
    const JsonReader r(json);
    EphemeralResponse response;
    response.type = r.text("type");
    response.content = r.text("content");
    response.embeds = MessageEmbed::listFrom(rawMember(r, "embeds"));
    response.components = ComponentRow::listFrom(rawMember(r, "components"));
    response.modal = InteractionModal::fromJson(rawMember(r, "modal"));
    return response;
}

// The type does not count: a "feedback" answer with blank content and nothing else is empty.
// Content of spaces or line breaks alone counts as blank too.
bool EphemeralResponse::isEmpty() const {
    return content.trimmed().isEmpty() && embeds.isEmpty() && components.isEmpty() && !modal;
}

} // namespace belmiq
