#pragma once

#include <QColor>
#include <functional>

namespace belmiq {

// The theme colours that message text styling reads. The theme fills it from the active palette.
struct MarkupPalette {
    bool isLight = false;
    QColor primary;
    QColor primaryLight;
    QColor deepBackground;
    QColor divider;
    QColor textSecondary;
    // A role colour made readable as text on the message surfaces; the colour itself when unset.
    std::function<QColor(const QColor&)> roleText;

    QColor pick(const QColor& dark, const QColor& light) const { return isLight ? light : dark; }
    QColor readableRoleText(const QColor& role) const { return roleText ? roleText(role) : role; }
};

} // namespace belmiq
