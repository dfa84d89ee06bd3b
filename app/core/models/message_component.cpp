/*
 * Reads a bot message's buttons and selects into rows, skipping what it cannot use and capping
 * what it keeps. Limits apply at three levels: rows, controls in a row, and options in a select.
 * One counter is passed by reference through all of them, so a message that exceeds several limits
 * gives a single log line with the total.
 */
#include "core/models/message_component.h"

#include "core/models/record_reading.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

// What one message's controls may hold, whatever a bot or server sends: every control is a widget
// in every viewer's chat, and a message of 10,000 buttons froze it for seconds.
constexpr qsizetype kMaxRows = 5;
constexpr qsizetype kMaxRowComponents = 5;
// Together the limits allow 5 x 5 = 25 controls in a message and, if all are selects, 25 x 25 =
// 625 choices.
constexpr qsizetype kMaxSelectOptions = 25;

QString textOr(const JsonReader& r, const char* key, const QString& fallback = {}) {
    return r.nonEmptyText(key).value_or(fallback);
}

// A missing or unfamiliar style becomes secondary, so a button of a newer style still shows.
ComponentButtonStyle styleFrom(const QString& text) {
    if (text == u"primary")
        return ComponentButtonStyle::primary;
    if (text == u"danger")
        return ComponentButtonStyle::danger;
    if (text == u"link")
        return ComponentButtonStyle::link;
    return ComponentButtonStyle::secondary;
}

// Adds to `dropped` rather than setting it, since the caller's count already covers rows and other
// controls.
SelectComponent selectFrom(const Json& json, qsizetype& dropped) {
    const JsonReader r(json);
    SelectComponent select;
    select.customId = textOr(r, "custom_id");
    select.placeholder = textOr(r, "placeholder");
    const auto optionFrom = [](const Json& element) -> std::optional<SelectOption> {
        const JsonReader option(element);
        const auto value = option.nonEmptyText("value");
        // The value is what identifies a choice, so an option without one is left out. A missing
        // label is replaced by the value.
        if (!value)
            return std::nullopt;
        return SelectOption{textOr(option, "label", *value), *value, option.nonEmptyText("description")};
    };
    select.options = boundedObjects<SelectOption>(r.find("options"), kMaxSelectOptions, dropped, optionFrom);
    select.disabled = r.boolean("disabled");
    return select;
}

std::optional<MessageComponent> componentFrom(const Json& json, qsizetype& dropped) {
    // A missing type becomes an empty text, which matches neither kind, so the control is skipped
    // like one of an unknown type.
    const QString type = JsonReader(json).nonEmptyText("type").value_or(QString());
    if (type == u"button")
        return ButtonComponent::fromJson(json);
    if (type == u"select")
        return selectFrom(json, dropped);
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

// A URL without a custom id makes a link whatever the style, as there is no id to start an
// interaction with. A secondary button with both is not a link; one styled link is, even without a
// URL.
bool ButtonComponent::isLink() const {
    return style == ComponentButtonStyle::link || (customId.isEmpty() && !url.isEmpty());
}

// The option limit still applies here, but the count of dropped options is discarded and nothing
// is logged.
SelectComponent SelectComponent::fromJson(const Json& json) {
    qsizetype dropped = 0;
    return selectFrom(json, dropped);
}

QList<ComponentRow> ComponentRow::listFrom(const Json& json) {
    QList<ComponentRow> rows;
    if (!json.is_array())
        return rows;
    qsizetype dropped = 0;
    for (const Json& element : json) {
        if (!element.is_object())
            continue;
        const JsonReader r(element);
        const auto components = r.find("components");
        // The null test has to precede is_array, because find returns a pointer that is null when
        // the member is absent.
        if (r.nonEmptyText("type") != QStringLiteral("row") || !components || !components->is_array())
            continue;
        // Compares with the rows kept so far, so rows that turned out empty take no place. Of
        // seven rows with one button each, five are kept and two are counted, without their
        // controls being read.
        if (rows.size() == kMaxRows) {
            ++dropped;
            continue;
        }
        // The lambda captures the same counter that boundedObjects receives, so choices cut from a
        // select join the controls cut from the row.
        const ComponentRow row{boundedObjects<MessageComponent>(
            components, kMaxRowComponents, dropped,
            [&](const Json& component) { return componentFrom(component, dropped); })};
        // A row whose controls were all unusable is left out, which keeps the rule that a row is
        // never empty.
        if (!row.components.isEmpty())
            rows.append(row);
    }
    if (dropped > 0)
        debugPrint(
            QStringLiteral(
                "[components] a message carried more than it may: %1 rows, controls or choices left out")
                .arg(dropped));
    return rows;
}

} // namespace belmiq
