#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace belmiq {

// Bot components are read tolerantly: malformed parts are skipped, never an error.

enum class ComponentButtonStyle { primary, secondary, danger, link };

QString toString(ComponentButtonStyle style);

struct ButtonComponent {
    QString label;
    ComponentButtonStyle style = ComponentButtonStyle::secondary;
    QString customId;
    QString url;
    bool disabled = false;

    static ButtonComponent fromJson(const Json& json);
    // A link button opens its URL; any other starts an interaction with its custom id.
    bool isLink() const;
};

struct SelectOption {
    QString label; // the value when the bot gave none
    QString value;
    std::optional<QString> description;
};

struct SelectComponent {
    QString customId;
    QString placeholder;
    QList<SelectOption> options; // only options with a value
    bool disabled = false;

    static SelectComponent fromJson(const Json& json);
};

using MessageComponent = std::variant<ButtonComponent, SelectComponent>;

// A row of a bot message's controls.
struct ComponentRow {
    QList<MessageComponent> components; // never empty

    // The rows of type "row" with at least one button or select, in order.
    static QList<ComponentRow> listFrom(const Json& json);
};

} // namespace belmiq
