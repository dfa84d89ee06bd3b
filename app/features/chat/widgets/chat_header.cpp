/*
 * Builds a fixed-height bar once, in the constructor, laying out its labels and buttons from left
 * to right. Colours are read inside palette callbacks rather than stored, and each button carries
 * its icon as a property, so a repaint can find the one in use. The notification button is created
 * hidden; setNotificationLevel later chooses its icon, tooltip, visibility and press action.
 */
#include "features/chat/widgets/chat_header.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace belmiq {

namespace {

// Takes the colour as a function, not a value, so the callback reads the current palette each time
// it runs.
QLabel* headerIconLabel(ChatIcon icon, QColor (*color)(), int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    followPalette(label, [=] { label->setPixmap(chatIcon(icon, color(), size).pixmap(size, size)); });
    label->setFixedSize(size, size);
    return label;
}

// The icon a header button shows is kept on the button, so a new palette repaints the current one.
constexpr char kIconProperty[] = "chat_header_icon";

// The property must be set before this is called, as it is the only source for the icon.
void paintHeaderIcon(QToolButton* button) {
    button->setIcon(chatIcon(ChatIcon(button->property(kIconProperty).toInt()), AppColors::textSecondary(), 20));
}

} // namespace

ChatHeader::ChatHeader(Content content, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chat_header"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the row's widgets off the divider that paintEvent draws on the
    // last pixel line.
    row->setContentsMargins(20, 0, 12, 1);
    row->setSpacing(8);
    row->addWidget(headerIconLabel(content.kind, &AppColors::textSecondary, 22, this));
    // The parent's name and the chevron after it come as a pair; without a parent the channel's
    // name follows the icon directly.
    if (content.parentName) {
        auto* parentLabel = new QLabel(*content.parentName, this);
        parentLabel->setObjectName(QStringLiteral("chat_header_parent"));
        parentLabel->setFont(appFont(15));
        followTextColour(parentLabel, &AppColors::textSecondary);
        parentLabel->setMaximumWidth(220);
        row->addWidget(parentLabel);
        row->addWidget(headerIconLabel(ChatIcon::chevron, &AppColors::textTertiary, 16, this));
    }
    auto* name = new QLabel(content.name, this);
    name->setObjectName(QStringLiteral("chat_header_name"));
    QFont nameFont = appFont(16);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    followTextColour(name, &AppColors::textBright);
    name->setMinimumWidth(40);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(name, 0);
    // The callback is looked up at the moment of the press, so setNotificationLevel can replace it
    // without connecting the button again.
    _levelButton = iconButton(ChatIcon::notificationsOff, QStringLiteral("chat_notification_level"), [this] {
        if (_onClearLevel)
            _onClearLevel();
    });
    _levelButton->hide();
    row->addWidget(_levelButton);
    // The stretch takes the free space and pushes what follows to the right edge.
    row->addStretch(1);
    // Adding these optional widgets to the layout makes them children of the header, which then
    // deletes them with itself.
    if (content.voiceChatToggle)
        row->addWidget(content.voiceChatToggle);
    if (content.threadActions)
        row->addWidget(content.threadActions);
    row->addWidget(iconButton(ChatIcon::pin, QStringLiteral("chat_pins_button"), content.onTogglePinned));
    if (content.onToggleThreads)
        row->addWidget(iconButton(ChatIcon::forum, QStringLiteral("chat_threads_button"), content.onToggleThreads));
    row->addWidget(iconButton(ChatIcon::search, QStringLiteral("chat_search_button"), content.onToggleSearch));
}

QToolButton* ChatHeader::iconButton(ChatIcon icon, const QString& name, std::function<void()> onPress) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    // Set before followPalette, whose callback reads it to paint the icon.
    button->setProperty(kIconProperty, int(icon));
    followPalette(button, [button] {
        paintHeaderIcon(button);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 8px; background: transparent; }"
                           "QToolButton:hover { background: %1; }"
                           "QToolButton:pressed { background: %2; }")
                .arg(AppColors::hover().name(QColor::HexArgb), AppColors::selected().name(QColor::HexArgb)));
    });
    // An empty callback is allowed and makes the press do nothing; calling an empty std::function
    // would throw.
    connect(button, &QToolButton::clicked, this, [onPress = std::move(onPress)] {
        if (onPress)
            onPress();
    });
    return button;
}

// The new callback replaces the old one at every level, normal included. For normal the button is
// only hidden and its last icon and tooltip stay.
void ChatHeader::setNotificationLevel(NotificationLevel level, std::function<void()> onClear) {
    _onClearLevel = std::move(onClear);
    _levelButton->setVisible(level != NotificationLevel::normal);
    if (level == NotificationLevel::normal)
        return;
    const bool muted = level == NotificationLevel::muted;
    // Storing the icon before painting means that a later palette change redraws this one, not the
    // one the button was built with.
    _levelButton->setProperty(kIconProperty, int(muted ? ChatIcon::notificationsOff : ChatIcon::atSign));
    paintHeaderIcon(_levelButton);
    _levelButton->setToolTip(l10n::tr(muted ? QStringLiteral("unmute_channel") : QStringLiteral("disable_mentions_only")));
}

// The divider goes over the background: at a height of 64 it fills y 63.
void ChatHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::background());
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::divider());
}

} // namespace belmiq
