/*
 * Builds the header row once and then fills it from a single set of inputs. setInputs copies them,
 * pushes them into the avatar, labels and buttons, and decides which buttons are visible. User
 * actions leave as signals: the buttons through their clicks, the avatar and name through an event
 * filter that consults the stored inputs. The header starts no call, search or profile itself.
 */
#include "features/direct_messages/widgets/dm_header.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/e2ee_icons.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr double kHeaderAvatarRadius = 18;

// The button is created without a parent; adding it to the header's row layout gives it one.
QToolButton* headerButton(const QString& objectName, E2eeIcon icon) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(e2eeIcon(icon, AppColors::onSurface70(), 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    return button;
}

} // namespace

// The partner's avatar with their presence dot.
class DmHeaderAvatar : public QWidget {
public:
    DmHeaderAvatar() {
        // A radius of 18 gives a square of 40: the avatar's 36 and a margin of 2 on each side,
        // which is why painting starts at (2, 2).
        setFixedSize(int(kHeaderAvatarRadius * 2 + 4), int(kHeaderAvatarRadius * 2 + 4));
        // Pictures can arrive after the first paint, so any image that becomes ready triggers a
        // repaint. With this widget as context, the connection ends when it is destroyed.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }
    // Written directly by the header, which has to call update() afterwards since a change here
    // doesn't repaint by itself.
    UserAvatarSpec spec;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        UserAvatar::paint(painter, QPointF(2, 2), spec, ImageStore::instance());
    }
};

DmHeader::DmHeader(QWidget* parent)
    : QWidget(parent), _avatar(new DmHeaderAvatar), _name(new QLabel), _subtitle(new QLabel),
      _voice(headerButton(QStringLiteral("dm_call_voice"), E2eeIcon::call)),
      _video(headerButton(QStringLiteral("dm_call_video"), E2eeIcon::videoCall)),
      _search(headerButton(QStringLiteral("dm_search_toggle"), E2eeIcon::search)),
      _verify(headerButton(QStringLiteral("e2ee_verify_open"), E2eeIcon::shield)) {
    setObjectName(QStringLiteral("dm_header"));
    // A QWidget subclass doesn't draw its stylesheet border without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#dm_header { border-bottom: 1px solid %1; }")
                      .arg(AppColors::divider().name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    _name->setObjectName(QStringLiteral("dm_header_name"));
    QFont nameFont = appFont(15);
    nameFont.setWeight(QFont::Bold);
    _name->setFont(nameFont);
    // Names come from users; plain text shows any markup in them literally instead of rendering
    // it.
    _name->setTextFormat(Qt::PlainText);
    _subtitle->setObjectName(QStringLiteral("dm_header_subtitle"));
    _subtitle->setFont(appFont(12));
    _subtitle->setTextFormat(Qt::PlainText);
    // The label's text doesn't count towards the width of the header, so a long activity can't
    // widen it; setInputs elides the line to the space there is.
    _subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(_name);
    names->addWidget(_subtitle);
    row->addLayout(names, 1);
    // Neither a label nor a plain widget has a clicked signal, so eventFilter watches both for
    // releases.
    for (QWidget* target : {static_cast<QWidget*>(_avatar), static_cast<QWidget*>(_name)})
        target->installEventFilter(this);
    for (QToolButton* button : {_voice, _video, _search, _verify})
        row->addWidget(button);
    connect(_voice, &QToolButton::clicked, this, [this] { emit callRequested(false); });
    connect(_video, &QToolButton::clicked, this, [this] { emit callRequested(true); });
    connect(_search, &QToolButton::clicked, this, &DmHeader::searchToggled);
    connect(_verify, &QToolButton::clicked, this, &DmHeader::verifyRequested);
}

// What the label shows, which may be elided; the full line is in its tooltip.
QString DmHeader::subtitle() const {
    return _subtitle->text();
}

void DmHeader::setInputs(const DmHeaderInputs& inputs) {
    _inputs = inputs;
    _avatar->spec.name = inputs.name;
    _avatar->spec.avatarUrl = inputs.avatarUrl;
    _avatar->spec.radius = kHeaderAvatarRadius;
    // The user's own conversation carries no presence status.
    _avatar->spec.status = inputs.isSelf ? std::nullopt : std::optional<QString>(inputs.status);
    UserAvatar::dress(_avatar->spec, inputs.partnerId, inputs.hatId);
    // The header's avatar has no room around it: the hat and the weapon stay inside its square.
    _avatar->spec.fitCosmetics = true;
    _avatar->update();
    _name->setText(inputs.name);
    QColor color = AppColors::textSecondary();
    QString line;
    // The first match wins: a partner who is busy and in a game is shown as playing, in the
    // success colour. An unknown status falls through to offline and keeps the secondary colour.
    if (inputs.isSelf) {
        line = l10n::tr(QStringLiteral("share_self_subtitle"));
    } else if (inputs.activity) {
        line = l10n::tr(QStringLiteral("activity_playing")) + u' ' + *inputs.activity;
        color = AppColors::success();
    } else if (inputs.status == u"online") {
        line = l10n::tr(QStringLiteral("status_online"));
        color = AppColors::success();
    } else if (inputs.status == u"busy") {
        line = l10n::tr(QStringLiteral("status_busy"));
        color = AppColors::danger();
    } else if (inputs.status == u"away") {
        line = l10n::tr(QStringLiteral("status_away"));
        color = AppColors::warnFill();
    } else {
        line = l10n::tr(QStringLiteral("status_offline"));
    }
    // Measured against the label's width at the time of the call, with 80 as the least, so a label
    // that is still very narrow keeps some text.
    _subtitle->setText(_subtitle->fontMetrics().elidedText(line, Qt::ElideRight, qMax(80, _subtitle->width())));
    _subtitle->setToolTip(line);
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    const Qt::CursorShape cursor = inputs.isSelf ? Qt::ArrowCursor : Qt::PointingHandCursor;
    _avatar->setCursor(cursor);
    _name->setCursor(cursor);
    // With no call, both buttons show and start one. With a call running, the voice button becomes
    // the join button and the video button goes. Once the call panel is there, both are hidden.
    const bool callButtons = inputs.canCall && !inputs.hasCallPanel;
    _voice->setVisible(callButtons);
    _voice->setToolTip(l10n::tr(inputs.callActive ? QStringLiteral("dm_call_join") : QStringLiteral("dm_call_start")));
    _video->setVisible(callButtons && !inputs.callActive);
    _video->setToolTip(l10n::tr(QStringLiteral("dm_call_start_video")));
    _search->setToolTip(l10n::tr(QStringLiteral("search_messages")));
    _verify->setVisible(inputs.canVerify);
    _verify->setToolTip(l10n::tr(QStringLiteral("e2ee_verify_open")));
    // The buttons show only icons, so screen readers need a name. This runs after the tooltips are
    // set because it copies them.
    for (QToolButton* button : {_voice, _video, _search, _verify})
        button->setAccessibleName(button->toolTip());
}

bool DmHeader::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only on the avatar and the name, so `watched` needs no check. The
    // type test comes first because the cast is valid only for mouse events. The event is not
    // consumed.
    if (event->type() == QEvent::MouseButtonRelease && !_inputs.isSelf &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit profileRequested();
    return QWidget::eventFilter(watched, event);
}

} // namespace belmiq
