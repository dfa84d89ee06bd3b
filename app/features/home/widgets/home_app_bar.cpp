/*
 * Implements a fixed-height bar whose label and buttons are created on the first show event. Until
 * then the setters only store the title and the two visibility flags, and buildParts() applies
 * what was stored. Afterwards the same setters also update the live widgets, with a non-null
 * _title as the sign that all parts exist. Clicks are passed on as the bar's own signals, so it
 * knows nothing of the panels they open.
 */
#include "features/home/widgets/home_app_bar.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/chat_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace belmiq {

namespace {

constexpr int kBarHeight = 52;

// An icon-only button has no text to be announced, so its tooltip doubles as its accessible name.
QToolButton* barButton(ChatIcon icon, const QString& name, const QString& tipKey, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(l10n::tr(tipKey));
    button->setAccessibleName(button->toolTip());
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    // Icon and style sheet both have theme colours baked in, so both are remade in this callback.
    // It outlives the function, hence the captures by copy.
    followPalette(button, [button, icon] {
        button->setIcon(chatIcon(icon, AppColors::textSecondary(), 22));
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 8px; background: transparent; }"
                           "QToolButton:hover { background: %1; }"
                           "QToolButton:pressed { background: %2; }")
                .arg(AppColors::hover().name(QColor::HexArgb), AppColors::selected().name(QColor::HexArgb)));
    });
    return button;
}

} // namespace

HomeAppBar::HomeAppBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home_app_bar"));
    // Set here and not with the parts, so layouts know the height before the first show.
    setFixedHeight(kBarHeight);
}

void HomeAppBar::showEvent(QShowEvent* event) {
    // Show events recur, for instance after the bar was hidden; the check stops a second set of
    // buttons and a second layout.
    if (!_title)
        buildParts();
    QWidget::showEvent(event);
}

void HomeAppBar::buildParts() {
    auto* menu = barButton(ChatIcon::menu, QStringLiteral("home_menu_button"), QStringLiteral("home_menu"), this);
    _title = new QLabel(_titleText, this);
    _title->setObjectName(QStringLiteral("home_app_bar_title"));
    QFont font = appFont(16);
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    // Keeps a title such as "<b>x</b>" literal; by default QLabel would detect it as rich text.
    _title->setTextFormat(Qt::PlainText);
    // Ignoring the text's width lets a long title be cut off instead of widening the bar's minimum
    // width.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _threads = barButton(ChatIcon::forum, QStringLiteral("home_threads_button"), QStringLiteral("threads"), this);
    _pinned = barButton(ChatIcon::pin, QStringLiteral("home_pinned_button"), QStringLiteral("pinned_messages"), this);
    _search = barButton(ChatIcon::search, QStringLiteral("home_search_button"), QStringLiteral("search"), this);
    _members = barButton(ChatIcon::members, QStringLiteral("home_members_button"), QStringLiteral("members"), this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(2);
    row->addWidget(menu);
    row->addSpacing(6);
    row->addWidget(_title, 1);
    for (QToolButton* action : {_threads, _pinned, _search, _members})
        row->addWidget(action);
    // Parts made while the bar is on screen show only when told.
    menu->show();
    _title->show();
    // Applies the flags that setChannelActions() may have stored before the buttons existed.
    showChannelActions();

    connect(menu, &QToolButton::clicked, this, &HomeAppBar::menuRequested);
    connect(_threads, &QToolButton::clicked, this, &HomeAppBar::threadsRequested);
    connect(_pinned, &QToolButton::clicked, this, &HomeAppBar::pinnedRequested);
    connect(_search, &QToolButton::clicked, this, &HomeAppBar::searchRequested);
    connect(_members, &QToolButton::clicked, this, &HomeAppBar::membersRequested);
}

void HomeAppBar::setTitle(const QString& title) {
    _titleText = title;
    if (_title)
        _title->setText(title);
}

void HomeAppBar::setChannelActions(bool shown, bool threadsShown) {
    _channelActionsShown = shown;
    _threadsShown = threadsShown;
    if (_title)
        showChannelActions();
}

// Requires built parts, which both callers ensure. The threads button needs both flags: (true,
// false) shows the other three alone, and (false, true) shows none. The layout closes up over
// hidden buttons.
void HomeAppBar::showChannelActions() {
    _threads->setVisible(_channelActionsShown && _threadsShown);
    for (QToolButton* action : {_pinned, _search, _members})
        action->setVisible(_channelActionsShown);
}

void HomeAppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::panelBackground());
    // The divider is the bar's last pixel row, y = 51 at the fixed height.
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::dividerLight());
}

} // namespace belmiq
