/*
 * Fills a channel that has no messages with a soft glow and, on top of it, either an invitation to
 * bring people in or a prompt to write first. Both faces are built once in the constructor and
 * setFace only switches which is visible; faceFor works out the right one from member count and
 * permissions. The buttons do nothing themselves but emit signals for the owner to act on.
 * resizeEvent sets the width of the central column, and paintEvent draws the glow from that
 * column's geometry.
 */
#include "features/chat/widgets/empty_channel_placeholder.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/gamified_primary_button.h"
#include "shared/widgets/people_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kGlowReach = 80;
constexpr int kEdgeMargin = 24;
constexpr int kWidestColumn = 520;
constexpr int kWidestInviteText = 380;

// Made without a parent; the layout it is added to gives it one. The name is the object name, not
// shown text.
QLabel* centredText(const QString& text, int pixelSize, bool bold, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = appFont(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

// An unknown member count gives glowOnly, whatever the permissions. One member in a known server
// gives invite if either permission bit is set, otherwise firstMessage. Other known counts, such
// as 5, give firstMessage.
EmptyChannelPlaceholder::Face EmptyChannelPlaceholder::faceFor(std::optional<int> memberCount, bool serverKnown,
                                                               qint64 permissions) {
    // Comparing an empty optional with 1 is false, so an unknown count falls through to the last
    // line.
    if (memberCount == 1 && serverKnown && (permissions & (kAdministrator | kCreateInvite)))
        return Face::invite;
    return memberCount ? Face::firstMessage : Face::glowOnly;
}

// The faces have to exist before setFace runs, and building the invite face also sets _inviteSub,
// which resizeEvent relies on.
EmptyChannelPlaceholder::EmptyChannelPlaceholder(const QString& channelName, bool canOpenDiscovery, QWidget* parent)
    : QWidget(parent), _column(new QWidget(this)) {
    setObjectName(QStringLiteral("empty_channel_placeholder"));
    _inviteFace = buildInviteFace(canOpenDiscovery);
    _firstMessageFace = buildFirstMessageFace(channelName);
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_inviteFace);
    column->addWidget(_firstMessageFace);
    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(kEdgeMargin, kEdgeMargin, kEdgeMargin, kEdgeMargin);
    // Equal stretches above and below keep the column in the vertical middle.
    centre->addStretch(1);
    centre->addWidget(_column, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    // Starts with neither face showing, until setFace is called with another one.
    setFace(Face::glowOnly);
}

QWidget* EmptyChannelPlaceholder::buildInviteFace(bool canOpenDiscovery) {
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("empty_channel_invite_face"));
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(centredText(l10n::tr(QStringLiteral("lonely_hero_title")), 22, true,
                                  QStringLiteral("lonely_hero_title")));
    // Not placed with an alignment: a wrapped label placed so gets a narrow guessed width and the
    // height of that guess. It spans the column; its margins keep the lines within their width.
    _inviteSub = centredText(l10n::tr(QStringLiteral("lonely_hero_sub")), 13, false, QStringLiteral("lonely_hero_sub"));
    column->addWidget(_inviteSub);
    auto* invite = new GamifiedPrimaryButton(l10n::tr(QStringLiteral("lonely_invite_cta")));
    invite->setObjectName(QStringLiteral("lonely_invite_cta"));
    // The button's foreground colour is copied into the painter callback, so drawing the icon does
    // not need the button.
    invite->setIcon(paintedIcon(20, [colour = invite->foreground()](QPainter& painter, const QRectF& box) {
        paintPeopleIcon(painter, PeopleIcon::personAdd, box, colour);
    }));
    connect(invite, &QPushButton::clicked, this, &EmptyChannelPlaceholder::inviteRequested);
    column->addWidget(invite, 0, Qt::AlignHCenter);
    auto* discover = new QPushButton(l10n::tr(QStringLiteral("lonely_just_looking_discover")));
    discover->setObjectName(QStringLiteral("lonely_just_looking_discover"));
    discover->setProperty("variant", QStringLiteral("text"));
    // Without discovery the button stays in place but cannot be pressed; this is fixed when the
    // face is built.
    discover->setEnabled(canOpenDiscovery);
    connect(discover, &QPushButton::clicked, this, &EmptyChannelPlaceholder::discoveryRequested);
    column->addWidget(discover, 0, Qt::AlignHCenter);
    return face;
}

QWidget* EmptyChannelPlaceholder::buildFirstMessageFace(const QString& channelName) {
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("empty_channel_face"));
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(centredText(QStringLiteral("\"%1\"").arg(l10n::tr(QStringLiteral("empty_channel_headline"))), 22,
                                  true, QStringLiteral("empty_channel_headline")));
    // The label is rich text for the sake of the bold name, so each inserted piece is escaped: a
    // channel called "a<b" shows as written. Passing the three pieces in a single arg call also
    // matters, since a "%3" inside a channel name is then left alone instead of being filled in.
    QLabel* startOf = centredText(QStringLiteral("%1 <b>#%2</b>. %3")
                                      .arg(l10n::tr(QStringLiteral("empty_channel_start_of")).toHtmlEscaped(),
                                           channelName.toHtmlEscaped(),
                                           l10n::tr(QStringLiteral("empty_channel_subtitle_tail")).toHtmlEscaped()),
                                  13, false, QStringLiteral("empty_channel_start_of"));
    startOf->setTextFormat(Qt::RichText);
    followTextColour(startOf, &AppColors::textSecondary);
    column->addWidget(startOf);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Together with the stretch after the chips this keeps them centred as a group.
    chips->addStretch(1);
    QPushButton* wave = chip(QStringLiteral("\U0001F44B"), QStringLiteral("chip_wave_hello"));
    connect(wave, &QPushButton::clicked, this, [this] { emit composerTextRequested(QStringLiteral("\U0001F44B")); });
    QPushButton* roll = chip(QStringLiteral("\U0001F3B2"), QStringLiteral("chip_roll_dice"));
    // The trailing space ends the command word, so the user can go straight on to its value.
    connect(roll, &QPushButton::clicked, this, [this] { emit composerTextRequested(QStringLiteral("/roll ")); });
    QPushButton* gif = chip(QStringLiteral("\U0001F5BC\uFE0F"), QStringLiteral("chip_drop_gif"));
    connect(gif, &QPushButton::clicked, this, &EmptyChannelPlaceholder::gifPickerRequested);
    for (QPushButton* button : {wave, roll, gif})
        chips->addWidget(button);
    chips->addStretch(1);
    column->addSpacing(6);
    column->addLayout(chips);
    return face;
}

// A pill of an emoji and a label on a faint fill; the whole pill takes the tap.
QPushButton* EmptyChannelPlaceholder::chip(const QString& emoji, const QString& labelKey) {
    auto* button = new QPushButton(QStringLiteral("%1  %2").arg(emoji, l10n::tr(labelKey)));
    button->setObjectName(labelKey);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(appFont(13));
    // The fills carry their alpha in the colour name, so the glow shows through the pill. The
    // border colour is used again as the fill on hover.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 16px;"
                                         " padding: 6px 14px; color: %3; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(AppColors::onSurfaceAlpha(0.05).name(QColor::HexArgb),
                                   AppColors::onSurfaceAlpha(0.12).name(QColor::HexArgb),
                                   AppColors::textSecondary().name()));
    return button;
}

// The explicit update asks for a repaint of the glow, which belongs to this widget and not to the
// faces being switched.
void EmptyChannelPlaceholder::setFace(Face face) {
    _face = face;
    _inviteFace->setVisible(face == Face::invite);
    _firstMessageFace->setVisible(face == Face::firstMessage);
    update();
}

// Wrapped lines need a width to take their height from: the column's is set, not guessed.
void EmptyChannelPlaceholder::resizeEvent(QResizeEvent* event) {
    // Capped at 520 px and never negative: a width of 1000 gives 520, 400 gives 400 - 48 = 352,
    // and 40 gives 0.
    const int columnWidth = std::max(0, std::min(kWidestColumn, width() - 2 * kEdgeMargin));
    _column->setFixedWidth(columnWidth);
    // Splits what exceeds 380 px between both sides: a 520 px column gives margins of 70, while a
    // 352 px one gives 0 and the text uses it all.
    const int side = std::max(0, (columnWidth - kWidestInviteText) / 2);
    _inviteSub->setContentsMargins(side, 0, side, 0);
    QWidget::resizeEvent(event);
}

// The column stands on a soft primary glow that reaches past it on every side.
void EmptyChannelPlaceholder::paintEvent(QPaintEvent*) {
    // The reach is added on every side, so even a column of no height, with both faces hidden, has
    // a glow 160 px high.
    const QRectF glow = QRectF(_column->geometry()).adjusted(-kGlowReach, -kGlowReach, kGlowReach, kGlowReach);
    if (glow.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto stop = [](double opacity) {
        QColor colour = AppColors::primary();
        colour.setAlphaF(float(opacity));
        return colour;
    };
    // Gradient and shape are defined on a circle of radius 1; the translate and scale below
    // stretch both into an ellipse. A column of 520 x 200 has a glow of 680 x 360, so the scale is
    // 340 by 180.
    QRadialGradient gradient(QPointF(0, 0), 1);
    gradient.setColorAt(0, stop(0.22));
    gradient.setColorAt(0.45, stop(0.10));
    // Fully transparent at the rim, so the ellipse has no visible edge.
    gradient.setColorAt(1, stop(0));
    painter.translate(glow.center());
    painter.scale(glow.width() / 2, glow.height() / 2);
    // An outline would be scaled along with the circle, turning a pen of width 1 into a band
    // hundreds of pixels wide.
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(0, 0), 1, 1);
}

} // namespace belmiq
