#pragma once

#include "shared/widgets/people_icons.h"
#include "shared/widgets/row_list_view.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

struct Friend;

// A small rounded button at the end of a person's row.
struct PersonRowAction {
    QString id;
    PeopleIcon icon = PeopleIcon::check;
    QColor color;
    QString tooltip;
    bool enabled = true;
    bool outlinedText = false; // a text button ("Unblock") instead of an icon square
    QString text;
};

PersonRowAction iconAction(QString id, PeopleIcon icon, QColor color, QString tooltip);

// What one person's row shows.
struct PersonRowSpec {
    QString key;
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<QString> status; // the presence dot; none: no dot
    QString userId;                // whose weapon the avatar shows, as their profiles told
    QString subtitle;
    double avatarRadius = 20;
    bool clickable = true;
    bool bordered = false; // a rounded outline instead of a hover fill
    QList<PersonRowAction> actions;
};

// The rows of the friend screens: section labels, gaps and people, painted.
namespace friend_rows {

constexpr int kRowGap = 4;
constexpr int kActionSize = 32;

// "ONLINE · 3" in the small upper-case label style.
ListRow sectionLabel(const QString& key, const QString& title, qsizetype count,
                     std::optional<QColor> color = {});
ListRow gap(int height);
// Laid out for a list `width` wide (its hotspots sit at the row's end).
ListRow person(const PersonRowSpec& spec, int width);
// The swipe under a row: a tinted box with the glyph at its side.
RowSwipe swipe(PeopleIcon icon, const QColor& color);

// A row's name: the profile's display name, else its username, else "User".
QString nameOf(const Friend& row);
// Whether the friend shows as connected (a profile whose effective status is not "offline").
bool isConnected(const Friend& row);

} // namespace friend_rows

} // namespace belmiq
