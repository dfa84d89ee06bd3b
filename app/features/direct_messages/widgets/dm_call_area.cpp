/*
 * Shows a conversation's call as one of three things: a join banner, the call panel, or a thin
 * strip when the panel has no room. setState stores the call and adopts the panel, and fitTo
 * stores the height the panel may take. Both end in relayout, which turns that state into
 * visibility through showsBanner and showsStrip. Mouse and paint handling ask the same state
 * again, so a click or a divider matches what is on screen.
 */
#include "features/direct_messages/widgets/dm_call_area.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

// A window of 900 gives 405. With 705 available, exactly 300 remain and 405 is returned; with 704
// there is no panel. A window of 400 gives 180, raised to 220, and one of 1200 gives 540, lowered
// to 520.
std::optional<int> dmCallPanelHeight(int windowHeight, int availableHeight) {
    const int panel = std::clamp(int(windowHeight * 0.45), 220, 520);
    if (availableHeight - panel < 300)
        return std::nullopt;
    return panel;
}

namespace {

// Counts only object entries whose "in_room" is the boolean true; an absent flag, a text or a
// number counts as not in the room. A call without "members" gives 0.
int inRoomCount(const Json& call) {
    int count = 0;
    for (const Json& member : call.value("members", Json::array()))
        if (member.is_object() && member.value("in_room", Json(false)) == Json(true))
            ++count;
    return count;
}

QLabel* stripText(QWidget* parent) {
    auto* text = new QLabel(parent);
    QFont font = appFont(13);
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    return text;
}

} // namespace

// The banner is created before its label and button because both take it as their parent; the
// member order in the class has to keep it that way.
DmCallArea::DmCallArea(std::function<void()> onJoin, QWidget* parent)
    : QWidget(parent)
    , _onJoin(std::move(onJoin))
    , _banner(new QWidget(this))
    , _bannerText(stripText(_banner))
    , _joinButton(new QPushButton(_banner))
    , _strip(new QWidget(this))
    , _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("dm_call_area"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    _banner->setObjectName(QStringLiteral("dm_call_join_banner"));
    _banner->setCursor(Qt::PointingHandCursor);
    auto* bannerRow = new QHBoxLayout(_banner);
    bannerRow->setContentsMargins(16, 8, 12, 8);
    auto* bannerIcon = new QLabel(QStringLiteral("📞"), _banner);
    bannerRow->addWidget(bannerIcon);
    bannerRow->addWidget(_bannerText, 1);
    _joinButton->setObjectName(QStringLiteral("dm_call_join"));
    _joinButton->setText(QStringLiteral("📞 ") + l10n::tr(QStringLiteral("dm_call_join")));
    _joinButton->setCursor(Qt::PointingHandCursor);
    // The button consumes a left click on itself, so it needs its own connection; clicks on the
    // rest of the banner reach mouseReleaseEvent.
    connect(_joinButton, &QPushButton::clicked, this, [this] {
        if (_onJoin)
            _onJoin();
    });
    bannerRow->addWidget(_joinButton);
    _layout->addWidget(_banner);

    _strip->setObjectName(QStringLiteral("dm_call_strip"));
    auto* stripRow = new QHBoxLayout(_strip);
    stripRow->setContentsMargins(16, 6, 16, 6);
    stripRow->addWidget(new QLabel(QStringLiteral("📞"), _strip));
    QLabel* ongoing = stripText(_strip);
    ongoing->setText(l10n::tr(QStringLiteral("dm_call_ongoing")));
    stripRow->addWidget(ongoing, 1);
    stripRow->addWidget(new QLabel(QStringLiteral("⌄"), _strip));
    _layout->addWidget(_strip);

    const QColor tint = AppColors::primary();
    QColor soft = tint;
    soft.setAlphaF(0.12);
    // The colours are written with their alpha, which a plain #rrggbb name would drop, and the
    // soft tint would turn opaque.
    const QString look = QStringLiteral("background: %1; color: %2;")
                             .arg(soft.name(QColor::HexArgb), AppColors::onSurface().name(QColor::HexArgb));
    for (QWidget* strip : {_banner, _strip})
        strip->setAttribute(Qt::WA_StyledBackground);
    _banner->setStyleSheet(QStringLiteral("QWidget#dm_call_join_banner { %1 } QLabel { background: transparent; }"
                                          "QPushButton { background: %2; color: white; border: none; "
                                          "border-radius: 14px; padding: 5px 14px; font-weight: 600; }")
                               .arg(look, tint.name()));
    _strip->setStyleSheet(QStringLiteral("QWidget#dm_call_strip { %1 } QLabel { background: transparent; }").arg(look));
    // With no call and no panel yet, this hides the whole area from the start.
    relayout();
}

void DmCallArea::setState(bool canCall, std::optional<Json> activeCall, QWidget* panel) {
    _canCall = canCall;
    _call = std::move(activeCall);
    // Passing the panel already held keeps it untouched, so repeated state updates don't rebuild
    // it. A replaced panel is deleted from the event loop, so it survives the current call even if
    // its own signal led here.
    if (_panel != panel) {
        if (_panel)
            _panel->deleteLater();
        _panel = panel;
        if (panel) {
            // Reparenting hides a widget in Qt; the relayout below shows the panel again if it has
            // a height.
            panel->setParent(this);
            _layout->addWidget(panel);
        }
    }
    relayout();
}

void DmCallArea::fitTo(int windowHeight, int availableHeight) {
    // Many sizes give the same height (windows of 1200 and 1300 both give 520), and those skip the
    // relayout. Until the first call there is no height, so a panel set earlier appears as the
    // strip.
    const std::optional<int> height = dmCallPanelHeight(windowHeight, availableHeight);
    if (height == _panelHeight)
        return;
    _panelHeight = height;
    relayout();
}

bool DmCallArea::showsBanner() const {
    return !_panel && _canCall && _call;
}

bool DmCallArea::showsStrip() const {
    return _panel && !_panelHeight;
}

// With two members in the room the text ends in " · 2"; with none, or without a call, no number is
// added.
QString DmCallArea::bannerText() const {
    QString text = l10n::tr(QStringLiteral("dm_call_ongoing"));
    if (const int inRoom = _call ? inRoomCount(*_call) : 0; inRoom > 0)
        text += QStringLiteral(" · ") + QString::number(inRoom);
    return text;
}

void DmCallArea::relayout() {
    _bannerText->setText(bannerText());
    _banner->setVisible(showsBanner());
    _strip->setVisible(showsStrip());
    if (_panel) {
        // A panel without room is only hidden, not released, so it comes back as it was when fitTo
        // finds a height.
        _panel->setVisible(_panelHeight.has_value());
        if (_panelHeight)
            _panel->setFixedHeight(*_panelHeight);
    }
    setVisible(showsBanner() || _panel);
    updateGeometry();
}

void DmCallArea::mouseReleaseEvent(QMouseEvent* event) {
    // The position is relative to this widget, as are the geometries of the banner and the strip,
    // so they compare directly.
    const QPoint at = event->position().toPoint();
    if (showsBanner() && _banner->geometry().contains(at)) {
        if (_onJoin)
            _onJoin();
    } else if (showsStrip() && _strip->geometry().contains(at)) {
        // The strip doesn't open the panel itself. It takes the focus from the widget that holds
        // it; the panel returns only once fitTo is given enough height.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    }
    QWidget::mouseReleaseEvent(event);
}

void DmCallArea::paintEvent(QPaintEvent*) {
    if (!_panel || !_panelHeight)
        return;
    // The panel's divider at its bottom.
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::divider());
}

} // namespace belmiq
