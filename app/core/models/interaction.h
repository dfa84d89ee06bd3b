#pragma once

#include "core/models/message_component.h"
#include "core/models/message_embed.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

enum class InteractionState {
    pending,   // the bot has not answered yet
    deferred,  // acknowledged, the answer comes later
    responded, // answered
    timedOut,  // did not answer in time
    unknown,
};

// "InteractionState." and the value's name.
QString toString(InteractionState state);

// A user's interaction with a bot's command or component.
struct Interaction {
    QString id;
    InteractionState state = InteractionState::unknown;

    // Throws JsonFormatError when a text member has the wrong type; the state never fails.
    static Interaction fromJson(const Json& json);
};

// One text field of a bot's form.
struct ModalField {
    QString customId;
    QString label; // the custom id when the bot gave none
    QString placeholder;
    bool paragraph = false; // a multi-line field
    bool required = false;
    QString value;

    // The object elements with a custom id, in order; not a list gives none.
    static QList<ModalField> listFrom(const Json& json);
};

// A form a bot asks the user to fill in.
struct InteractionModal {
    QString customId;
    QString title;
    QList<ModalField> fields; // never empty

    // None for a value that is not an object or has no field.
    static std::optional<InteractionModal> fromJson(const Json& json);
};

// The part of a bot's answer that only the user who started the interaction sees.
struct EphemeralResponse {
    QString type; // "feedback" opens a feedback dialog prefilled with the content
    QString content;
    QList<MessageEmbed> embeds;
    QList<ComponentRow> components;
    std::optional<InteractionModal> modal;

    static EphemeralResponse fromJson(const Json& json);
    bool isEmpty() const;
};

} // namespace belmiq
