/*
 * Draws the column's popup menu: a title, an optional notification selector and a list of entries.
 * The host calls setContent, which may be repeated while the popup is open, and then popupAt,
 * which fits it to the screen and shows it. Clicking an entry closes the popup and then runs its
 * action, and a closed popup deletes itself, so a holder needs a guarded pointer. The layout holds
 * the current content alone, while replaced widgets linger as hidden children until the event loop
 * deletes them.
 */
#include "features/channels/widgets/channel_menu_popup.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/rounded_popup.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// Room for the notification mode selector and the margins beside it.
constexpr int kMenuWidth = NotificationModeSelector::kWidth + 12;
// Shared by the window's shape and the painted outline, which have to agree at the corners.
constexpr qreal kMenuRadius = 10;

// One entry: an 18 px icon and the label, 40 high, with hover and focus fills.
class ChannelMenuEntryButton : public QAbstractButton {
public:
    // The key becomes the object name, which is how entry and entryKeys identify the button later.
    // The hover attribute makes Qt repaint on entering and leaving, which the fill in paintEvent
    // depends on.
    ChannelMenuEntryButton(const ChannelMenuEntry& entry, QWidget* parent)
        : QAbstractButton(parent), _icon(entry.icon), _danger(entry.danger) {
        setObjectName(entry.key);
        setText(entry.label);
        setAccessibleName(entry.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::onSurfaceAlpha(isDown() ? 0.1 : 0.06));
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
        }
        const QColor colour = _danger ? AppColors::statusText(AppColors::dangerFill()) : AppColors::onSurface();
        // The icon spans 14 to 32 across and starts 11 from the top of the 40 px row, (40 - 18) /
        // 2. The label begins at 44, leaving a gap of 12.
        paintChannelIcon(p, _icon, QRectF(14, (height() - 18) / 2.0, 18, 18), colour);
        p.setPen(colour);
        p.setFont(appFont(14));
        p.drawText(rect().adjusted(44, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    ChannelIcon _icon;
    bool _danger;
};

} // namespace

ChannelMenuPopup::ChannelMenuPopup(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("channel_menu"));
    setAttribute(Qt::WA_DeleteOnClose);
    shapeAsRoundedPopup(this, kMenuRadius);
    setFixedWidth(kMenuWidth);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(6, 10, 6, 8);
    _layout->setSpacing(0);
}

void ChannelMenuPopup::setContent(const QString& title, std::optional<NotificationMode> mode,
                                  std::function<void(NotificationMode)> onModeChosen,
                                  const QList<ChannelMenuEntry>& entries) {
    // Deleting a layout item does not delete the widget it held, so the widgets are dealt with
    // separately below.
    while (QLayoutItem* item = _layout->takeAt(0))
        delete item; // a nested layout is its own item
    // The old content may be the sender of the call that asked for the new one.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The widget stays a child until the event loop runs, and its key may return in the new
        // content. With the name cleared, a lookup cannot find the outgoing button.
        child->setObjectName(QString());
        child->hide();
        child->deleteLater();
    }
    // The old selector is about to be deleted, so modeStop must not reach it if the new content
    // has none.
    _modes = nullptr;
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("channel_menu_title"));
    QFont font = appFont(14);
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: %1; padding: 0 8px 6px 8px;").arg(AppColors::onSurface().name()));
    // Names are typed by users, so markup in them is shown as written.
    heading->setTextFormat(Qt::PlainText);
    _layout->addWidget(heading);
    if (mode)
        addModeSelector(*mode, std::move(onModeChosen));
    // A divider parts an entry from the ones above it; right under the title it parts nothing.
    bool somethingAbove = mode.has_value();
    for (const ChannelMenuEntry& entry : entries) {
        if (entry.dividerBefore && somethingAbove) {
            auto* divider = new QFrame(this);
            divider->setFixedHeight(16);
            divider->setStyleSheet(QStringLiteral("background: transparent;"));
            auto* line = new QFrame(divider);
            // The line is inset by 8 at both ends: the menu width less the layout's margins of 6 +
            // 6 and the insets of 8 + 8 gives the 28.
            line->setGeometry(8, 7, kMenuWidth - 28, 1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name(QColor::HexArgb)));
            _layout->addWidget(divider);
        }
        auto* button = new ChannelMenuEntryButton(entry, this);
        const std::function<void()> action = entry.action;
        // The popup grabs input while open, so it closes before an action that may open a dialog.
        // The action is captured as a copy because the entry list belongs to the caller.
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            close();
            if (action)
                action();
        });
        _layout->addWidget(button);
        somethingAbove = true;
    }
    adjustSize();
}

void ChannelMenuPopup::addModeSelector(NotificationMode mode, std::function<void(NotificationMode)> onModeChosen) {
    // The host fills the menu again with the new mode.
    _modes = new NotificationModeSelector(mode, std::move(onModeChosen), this);
    _layout->addWidget(_modes, 0, Qt::AlignHCenter);
    _layout->addSpacing(8);
}

void ChannelMenuPopup::popupAt(const QPoint& globalPosition) {
    // The size must be settled first, since the clamping below uses the width and height.
    adjustSize();
    QPoint at = globalPosition;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPosition)) {
        const QRect area = screen->availableGeometry();
        // On an area from 0 to 1919, a menu 200 wide asked for at 1850 moves to 1719. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp does not
        // allow; a menu larger than the screen then starts at its left or top edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
}

// An empty key is refused because replaced widgets carry empty names and could match it.
QAbstractButton* ChannelMenuPopup::entry(const QString& key) const {
    return key.isEmpty() ? nullptr : findChild<QAbstractButton*>(key, Qt::FindDirectChildrenOnly);
}

QAbstractButton* ChannelMenuPopup::modeStop(NotificationMode mode) const {
    return _modes ? _modes->stop(mode) : nullptr;
}

// Walks the layout, so the keys come in display order and replaced buttons are left out. The
// title, dividers and spacing fail the cast and are skipped.
QStringList ChannelMenuPopup::entryKeys() const {
    QStringList keys;
    for (int i = 0; i < _layout->count(); ++i)
        if (auto* button = dynamic_cast<ChannelMenuEntryButton*>(_layout->itemAt(i)->widget()))
            keys << button->objectName();
    return keys;
}

void ChannelMenuPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::divider(), 1));
    p.setBrush(AppColors::cardBackground());
    // The half-pixel inset centres the 1 px outline on whole pixels inside the widget, so its
    // edges are not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kMenuRadius, kMenuRadius);
}

} // namespace belmiq
