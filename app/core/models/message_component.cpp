#include "core/models/message_component.h"

#include "core/models/record_reading.h"

namespace belmiq {

namespace {

QString textOr(const JsonReader& r, const char* key, const QString& fallback = {}) {
    return r.nonEmptyText(key).value_or(fallback);
}

ComponentButtonStyle styleFrom(const QString& text) {
    if (text == u"primary")
        return ComponentButtonStyle::primary;
    if (text == u"danger")
        return ComponentButtonStyle::danger;
    if (text == u"link")
        return ComponentButtonStyle::link;
    return ComponentButtonStyle::secondary;
}

std::optional<MessageComponent> componentFrom(const Json& json) {
    const QString type = JsonReader(json).nonEmptyText("type").value_or(QString());
    if (type == u"button")
        return ButtonComponent::fromJson(json);
    if (type == u"select")
        return SelectComponent::fromJson(json);
    return std::nullopt;
}

} // namespace

QString toString(ComponentButtonStyle style) {
    switch (style) {
    case ComponentButtonStyle::primary:
        return QStringLiteral("ComponentButtonStyle.primary");
    case ComponentButtonStyle::secondary:
        return QStringLiteral("ComponentButtonStyle.secondary");
    case ComponentButtonStyle::danger:
        return QStringLiteral("ComponentButtonStyle.danger");
    case ComponentButtonStyle::link:
        return QStringLiteral("ComponentButtonStyle.link");
    }
    return {};
}

ButtonComponent ButtonComponent::fromJson(const Json& json) {
    const JsonReader r(json);
    return {textOr(r, "label"), styleFrom(textOr(r, "style")), textOr(r, "custom_id"), textOr(r, "url"),
            r.boolean("disabled")};
}

bool ButtonComponent::isLink() const {
    return style == ComponentButtonStyle::link || (customId.isEmpty() && !url.isEmpty());
}

SelectComponent SelectComponent::fromJson(const Json& json) {
    const JsonReader r(json);
    SelectComponent select;
    select.customId = textOr(r, "custom_id");
    select.placeholder = textOr(r, "placeholder");
    const auto optionFrom = [](const Json& element) -> std::optional<SelectOption> {
        const JsonReader option(element);
        const auto value = option.nonEmptyText("value");
        if (!value)
            return std::nullopt;
        return SelectOption{textOr(option, "label", *value), *value, option.nonEmptyText("description")};
    };
    select.options = keptElements<SelectOption>(r, "options", optionFrom);
    select.disabled = r.boolean("disabled");
    return select;
}

QList<ComponentRow> ComponentRow::listFrom(const Json& json) {
    QList<ComponentRow> rows;
    if (!json.is_array())
        return rows;
    for (const Json& element : json) {
        if (!element.is_object())
            continue;
        const JsonReader r(element);
        const auto components = r.find("components");
        if (r.nonEmptyText("type") != QStringLiteral("row") || !components || !components->is_array())
            continue;
        const ComponentRow row{keptElements<MessageComponent>(r, "components", componentFrom)};
        if (!row.components.isEmpty())
            rows.append(row);
    }
    return rows;
}

} // namespace belmiq
