/*
 * Builds a two-tab sidebar that holds one content widget at a time under a row of tab buttons. A
 * click on either button goes through showCharacters, which updates _showCharacters and then has
 * styleTabs repaint the buttons and rebuildContent replace the body. That flag is the single state
 * both of them read, so it has to change before they run. The stored parameters are kept for the
 * sidebar's lifetime because each switch builds the new content from them again.
 */
#include "features/dnd/widgets/game_sidebar.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "features/dnd/widgets/tabletop_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

GameSidebar::GameSidebar(GameSidebarParams params, TabletopProviders& providers, ProfileService& profiles,
                         QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params))
    , _providers(providers)
    , _profiles(profiles) {
    // Read from _params: the constructor's own argument has already been moved from by now.
    setObjectName(QStringLiteral("game_") + _params.channel.id);
    setAttribute(Qt::WA_StyledBackground);
    if (!_params.embedded)
        setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(8, 0, 8, 0);
    tabs->setSpacing(6);
    _charactersTab = tab(QStringLiteral("game_sidebar_characters"),
                         l10n::tr(QStringLiteral("dndside_characters")), QStringLiteral("die"), true);
    _membersTab = tab(QStringLiteral("game_sidebar_members"), l10n::tr(QStringLiteral("dndside_members")),
                      QStringLiteral("person"), false);
    tabs->addWidget(_charactersTab, 1);
    tabs->addWidget(_membersTab, 1);
    column->addLayout(tabs);
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_body, 1);
    // Registered after both buttons exist, since styleTabs dereferences them whenever the palette
    // callback runs.
    followPalette(this, [this] { styleTabs(); });
    rebuildContent();
}

QPushButton* GameSidebar::tab(const QString& objectName, const QString& label, const QString& icon,
                              bool value) {
    auto* button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // The icon name is kept on the button so that styleTabs can draw the icon again in another
    // colour without knowing which tab it belongs to.
    button->setProperty("iconName", icon);
    connect(button, &QPushButton::clicked, this, [this, value] { showCharacters(value); });
    return button;
}

void GameSidebar::showCharacters(bool characters) {
    // Pressing the tab that is already open keeps its content, with whatever state that widget
    // holds, instead of rebuilding it.
    if (characters == _showCharacters)
        return;
    _showCharacters = characters;
    styleTabs();
    rebuildContent();
}

void GameSidebar::styleTabs() {
    for (QPushButton* button : {_charactersTab, _membersTab}) {
        // True for exactly one button. With _showCharacters false, the members button gives false
        // == false and is selected, while the characters button gives true == false and is not.
        const bool selected = (button == _charactersTab) == _showCharacters;
        const QColor text = selected
                                ? (AppColors::isLight() ? QColor::fromRgba(0xFF111111) : QColor(Qt::white))
                                : AppColors::textSecondary();
        QColor fill = AppColors::onSurface();
        fill.setAlphaF(0.08f);
        button->setIcon(tabletopIconSet(button->property("iconName").toString(), text, 14));
        button->setProperty("selected", selected);
        // The translucent colours are written with HexArgb because the plain name() drops the
        // alpha, which would turn the 8 % fill into a solid one.
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                           " padding: 6px; font-size: 12px; font-weight: 600; }"
                           "QPushButton:hover { background: %3; }")
                .arg(text.name(), selected ? fill.name(QColor::HexArgb) : QStringLiteral("transparent"),
                     AppColors::hover().name(QColor::HexArgb)));
    }
}

void GameSidebar::rebuildContent() {
    // Deletion is deferred to the event loop, so the old widget may still exist while its
    // successor is being built. _content is reassigned in each branch below and never keeps
    // pointing at the old one.
    if (_content)
        _content->deleteLater();
    if (_showCharacters) {
        _content = new GameChannelPanel(_params.channel, _providers, _profiles, _params.characterViews);
    } else if (_params.membersSidebar) {
        _content = _params.membersSidebar(_params);
    } else {
        // Stand-in until the members sidebar is built.
        auto* standIn = new QLabel(l10n::tr(QStringLiteral("members")));
        standIn->setObjectName(QStringLiteral("members_") + _params.serverId);
        standIn->setAlignment(Qt::AlignCenter);
        followTextColour(standIn, &AppColors::textSecondary);
        _content = standIn;
    }
    _body->addWidget(_content, 1);
}

} // namespace belmiq
