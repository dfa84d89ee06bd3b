/*
 * Draws the three order buttons and the soldier count control and keeps them in step with a
 * MarbleActionPicker, which holds the order itself. Clicks and slider moves go to the picker, its
 * changed signal runs MarbleActionBar::refresh, and that reads the step, hint and amounts back.
 * The bar then shows either its button page or the amount control, which it refreshes before
 * showing. The picker is kept by reference, so it must outlive these widgets.
 */
#include "features/voice/widgets/marble_world/marble_actions.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace belmiq {

using Step = MarbleActionStep;

// Worked out on each call. The button stores this function instead of a colour, so its next paint
// picks up a changed theme.
QColor marble_actions::musterColor() {
    return AppColors::pick(QColor::fromRgba(0xFF10B981), QColor::fromRgba(0xFF035E44));
}
QColor marble_actions::attackColor() {
    return QColor::fromRgba(0xFFFF7043);
}
QColor marble_actions::moveColor() {
    return QColor::fromRgba(0xFF4FC3F7);
}

// The default covers both muster steps and also idle. A step added to the enum lands there too
// unless it gets its own case.
QColor marble_actions::stepColor(Step step) {
    switch (step) {
    case Step::attackFrom:
    case Step::attackTo:
    case Step::attackAmount:
        return attackColor();
    case Step::moveFrom:
    case Step::moveTo:
    case Step::moveAmount:
        return moveColor();
    default:
        return musterColor();
    }
}

namespace {

// Ink for text on a solid action colour: derived from the fill in the light theme, one fixed
// colour otherwise.
QColor onAction(const QColor& c) {
    return AppColors::isLight() ? AppColors::onFill(c) : QColor::fromRgba(0xFF4A3A28);
}

// Style sheets read an eight-digit hex colour with alpha first, which is what HexArgb writes. The
// plain name() would drop the alpha that faded() sets.
QString colorCss(const QColor& c) {
    return c.name(QColor::HexArgb);
}

QColor faded(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

} // namespace

MarbleActionButton::MarbleActionButton(const QString& key, const QString& label, int glyph, QColor (*color)(),
                                       QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_color(color) {
    setObjectName(key);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The bar's refresh calls this on all three buttons for every picker change, so a repaint is asked
// for only when the state really flips.
void MarbleActionButton::setActive(bool active) {
    if (m_active != active) {
        m_active = active;
        update();
    }
}

// sizeHint depends on both flags, so the layout has to be told as well as the painting. When both
// are set, thumb wins.
void MarbleActionButton::setLook(bool compact, bool thumb) {
    m_compact = compact;
    m_thumb = thumb;
    updateGeometry();
    update();
}

// For a label 50 pixels wide, advance is 58: the thumb look gives 72 by 56, the compact look 58 by
// 44, and the wide look 58 + 18 + 24 = 100 by 36, where 18 is the glyph beside the text.
QSize MarbleActionButton::sizeHint() const {
    QFont bold = font();
    bold.setBold(true);
    const int advance = QFontMetrics(bold).horizontalAdvance(text()) + 8;
    if (m_thumb)
        return QSize(std::max(72, advance + 8), 56);
    if (m_compact)
        return QSize(std::max(48, advance), 44);
    return QSize(advance + 18 + 24, 36);
}

void MarbleActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QColor color = m_color();
    // An active button is filled solid. The others get a thin tint of the same colour, strongest
    // in the thumb look and weakest when disabled.
    const QColor fill = m_active ? color : faded(color, enabled ? (m_thumb ? 0.2 : 0.12) : 0.05);
    const QColor ink = !enabled   ? AppColors::textSecondary()
                       : m_active ? onAction(color)
                                  : AppColors::statusText(color);
    const double borderWidth = m_active && m_thumb ? 2 : 1.5;
    // A pen is centred on its path, so the box is pulled in by half the border width. Without this
    // the outer half of the border would be cut off at the widget's edge.
    const QRectF box =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    painter.setBrush(fill);
    painter.setPen(QPen(enabled ? color : faded(color, 0.3), borderWidth));
    painter.drawRoundedRect(box, 9, 9);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(m_thumb ? 13 : 12);
    painter.setFont(bold);
    painter.setPen(ink);
    const int glyph = m_thumb ? 22 : 18;
    // Stacked look, with the text centred in whatever height the icon leaves. In an inactive thumb
    // button 56 high the box runs from 0.75 to 55.25, the icon from 7.75 to 29.75, and the text
    // gets the last 25.5.
    if (m_thumb || m_compact) {
        const QRectF icon(box.center().x() - glyph / 2.0, box.top() + (m_thumb ? 7 : 4), glyph, glyph);
        paintMarbleGlyph(painter, MarbleGlyph(m_glyph), icon, ink);
        painter.drawText(QRectF(box.left(), icon.bottom(), box.width(), box.bottom() - icon.bottom()),
                         Qt::AlignCenter, text());
    } else {
        const QRectF icon(box.left() + 10, box.center().y() - glyph / 2.0, glyph, glyph);
        paintMarbleGlyph(painter, MarbleGlyph(m_glyph), icon, ink);
        painter.drawText(QRectF(icon.right() + 6, box.top(), box.right() - icon.right() - 6, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

MarbleAmountControl::MarbleAmountControl(MarbleActionPicker& picker, QWidget* parent)
    : QWidget(parent)
    , m_picker(picker) {
    setObjectName("marble_amount");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    m_title = new QLabel(this);
    m_count = new QLabel(this);
    m_count->setObjectName("marble_amount_count");
    header->addWidget(m_title, 1);
    header->addWidget(m_count);
    column->addLayout(header);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName("marble_amount_slider");
    m_slider->setAccessibleName(l10n::tr("marble_amount_slider"));
    column->addWidget(m_slider);
    // Fires for user moves only, because refresh blocks the slider's signals while it writes to
    // it.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_picker.setAmount(value); });
    auto* quick = new QHBoxLayout;
    const std::pair<const char*, double> fractions[] = {{"marble_amount_25", 0.25},
                                                        {"marble_amount_50", 0.5},
                                                        {"marble_amount_75", 0.75},
                                                        {"marble_amount_all", 1.0}};
    // The order of this array fixes the indexes in m_quick: refresh expects 25, 50 and 75 percent
    // at 0 to 2 and the all button at 3. The init capture gives each button its own copy of the
    // fraction, as a structured binding cannot be captured by name before C++20.
    for (auto [key, fraction] : fractions) {
        auto* button = new QPushButton(l10n::tr(key), this);
        button->setObjectName(key);
        button->setCursor(Qt::PointingHandCursor);
        quick->addWidget(button, 1);
        m_quick.push_back(button);
        connect(button, &QPushButton::clicked, this, [this, f = fraction] { m_picker.setFraction(f); });
    }
    column->addLayout(quick);
    auto* bottom = new QHBoxLayout;
    m_from = new QLabel(this);
    m_from->setObjectName("marble_amount_from");
    m_from->setWordWrap(true);
    bottom->addWidget(m_from, 1);
    auto* cancel = new QPushButton(l10n::tr("marble_amount_cancel"), this);
    cancel->setObjectName("marble_amount_cancel");
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_picker.cancel(); });
    bottom->addWidget(cancel);
    m_confirm = new QPushButton(l10n::tr("marble_amount_confirm"), this);
    m_confirm->setObjectName("marble_amount_confirm");
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_picker.confirm(); });
    bottom->addWidget(m_confirm);
    column->addLayout(bottom);
}

// Outside an amount step nothing is touched, and the control keeps its last texts while the bar
// hides it.
void MarbleAmountControl::refresh() {
    if (!m_picker.amountStep())
        return;
    const QColor c = marble_actions::stepColor(m_picker.step());
    const qint64 amount = m_picker.amount();
    const qint64 max = m_picker.amountMax();
    const bool all = m_picker.all();
    m_title->setText(l10n::tr(m_picker.hintKey()));
    m_count->setText(l10n::trArgs("marble_amount_count",
                                  {{"count", QString::number(amount)}, {"max", QString::number(max)}}));
    m_count->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 700;").arg(colorCss(AppColors::goldText())));
    // With a maximum of 1 or less there is nothing to slide between.
    m_slider->setVisible(max >= 2);
    {
        // Narrowing the range clamps the old value and would report it as a user choice. With the
        // slider at 80, a new maximum of 50 and a picker amount of 10, setRange would send 50 to
        // setAmount and overwrite the 10.
        const QSignalBlocker block(m_slider);
        // The floor of 1 keeps the range valid when the maximum is 0, giving 1 to 1.
        m_slider->setRange(1, int(std::max<qint64>(max, 1)));
        m_slider->setValue(int(amount));
    }
    m_slider->setAccessibleDescription(m_count->text());
    const double fractions[] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 4; ++i) {
        // The all flag beats the comparison, so a full order lights only the last button even if
        // its count equals one of the fractions. Two fractions can light together when fractionOf
        // gives both the same count.
        const bool selected = i == 3 ? all : (!all && amount == m_picker.fractionOf(fractions[i]));
        m_quick[i]->setProperty("selected", selected);
        m_quick[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                           "border-radius: 8px; padding: 4px 6px; }")
                .arg(colorCss(selected ? c : faded(c, 0.12)),
                     colorCss(selected ? onAction(c) : AppColors::statusText(c)), colorCss(c)));
    }
    const auto source = m_picker.sourceName();
    // Mustering has no line about a source city. Testing source here is also what makes reading
    // *source below valid.
    const bool showFrom = m_picker.step() != Step::musterAmount && source;
    m_from->setVisible(showFrom);
    if (showFrom)
        m_from->setText(
            l10n::trArgs("marble_amount_from_city", {{"count", QString::number(amount)}, {"city", *source}}));
    m_from->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(AppColors::textSecondary())));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; "
                                            "padding: 6px 14px; font-weight: 700; }")
                                 .arg(colorCss(c), colorCss(onAction(c))));
}

MarbleActionBar::MarbleActionBar(MarbleActionPicker& picker, bool thumb, QWidget* parent)
    : QWidget(parent)
    , m_picker(picker)
    , m_thumb(thumb) {
    setObjectName(thumb ? "marble_action_bar_thumb" : "marble_action_bar");
    // One of the two shows at a time, and the bar is as tall as the one shown.
    auto* pages = new QVBoxLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    m_bar = bar;
    m_muster = new MarbleActionButton("marble_action_muster", l10n::tr("marble_muster"),
                                      int(MarbleGlyph::shield), &marble_actions::musterColor, bar);
    m_attack = new MarbleActionButton("marble_action_attack", l10n::tr("marble_attack"),
                                      int(MarbleGlyph::flag), &marble_actions::attackColor, bar);
    m_move = new MarbleActionButton("marble_action_move", l10n::tr("marble_move"), int(MarbleGlyph::swap),
                                    &marble_actions::moveColor, bar);
    m_hint = new QLabel(bar);
    m_hint->setObjectName("marble_action_hint");
    m_hint->setWordWrap(true);
    // Room for two lines and a little slack, so a long wrapped hint cannot push the bar taller.
    m_hint->setMaximumHeight(m_hint->fontMetrics().lineSpacing() * 2 + 2);
    followPalette(m_hint, [hint = m_hint] {
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(AppColors::goldText())));
    });
    // The thumb bar puts the hint above a row of equally wide buttons, so hint and buttons live in
    // different layouts. The other bar has them in one row, and both layout pointers name that
    // row. setRoundParts relies on this difference.
    if (thumb) {
        auto* column = new QVBoxLayout(bar);
        column->setContentsMargins(0, 0, 0, 0);
        m_hintHolder = column;
        column->addWidget(m_hint);
        auto* row = new QHBoxLayout;
        for (auto* button : {m_muster, m_attack, m_move}) {
            // Set once here, since resizeEvent leaves thumb buttons alone.
            button->setLook(false, true);
            row->addWidget(button, 1);
        }
        column->addLayout(row);
        m_buttonRow = row;
    } else {
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_muster);
        row->addWidget(m_attack);
        row->addWidget(m_move);
        row->addWidget(m_hint, 1);
        m_buttonRow = row;
        m_hintHolder = row;
    }
    pages->addWidget(bar);
    m_amount = new MarbleAmountControl(picker, this);
    pages->addWidget(m_amount);
    connect(m_muster, &QAbstractButton::clicked, this, [this] { m_picker.pressMuster(); });
    connect(m_attack, &QAbstractButton::clicked, this, [this] { m_picker.pressAttack(); });
    connect(m_move, &QAbstractButton::clicked, this, [this] { m_picker.pressMove(); });
    // Connected after everything is built, because refresh uses the buttons, the hint, both pages
    // and m_amount, which has no value before its creation above.
    connect(&picker, &MarbleActionPicker::changed, this, &MarbleActionBar::refresh);
    // The amount control styles itself in the theme's colours when refreshed.
    followPalette(this, [this] { refresh(); });
}

void MarbleActionBar::setOrdersEnabled(bool enabled) {
    m_enabled = enabled;
    for (auto* button : {m_muster, m_attack, m_move})
        button->setEnabled(enabled);
}

void MarbleActionBar::setRoundParts(QWidget* clock, QWidget* status) {
    if (clock) {
        clock->setParent(m_bar);
        // Index 3 is the place after the three buttons. The clock goes in before the status, whose
        // index is looked up afterwards: in the single row the clock pushes the hint from 3 to 4
        // and the status lands at 5, while in the thumb column the hint stays at 0 and the status
        // lands at 1.
        m_buttonRow->insertWidget(3, clock, 0, Qt::AlignVCenter);
    }
    if (status) {
        status->setParent(m_bar);
        m_hintHolder->insertWidget(m_hintHolder->indexOf(m_hint) + 1, status, 1);
    }
    m_status = status;
    refresh();
}

void MarbleActionBar::refresh() {
    const Step step = m_picker.step();
    // Only the steps that pick a city light a button. In the amount steps the whole button page is
    // hidden.
    m_muster->setActive(step == Step::muster);
    m_attack->setActive(step == Step::attackFrom || step == Step::attackTo);
    m_move->setActive(step == Step::moveFrom || step == Step::moveTo);
    const QString hint = m_picker.hintKey();
    m_hint->setText(hint.isEmpty() ? QString() : l10n::tr(hint));
    // In the wide bar without a status widget an empty hint stays visible, because its stretch
    // takes up the free width and keeps the buttons together on one side.
    m_hint->setVisible(!hint.isEmpty() || (!m_thumb && !m_status));
    if (m_status)
        m_status->setVisible(hint.isEmpty());
    const bool amount = m_picker.amountStep();
    if (amount)
        m_amount->refresh();
    m_amount->setVisible(amount);
    m_bar->setVisible(!amount);
    // The two pages differ in height, so the parent layout has to ask for the size again.
    updateGeometry();
}

// Below 480 pixels the buttons stack icon over text: at 479 they are 44 high, at 480 they are 36
// high with the icon beside the text.
void MarbleActionBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_thumb)
        for (auto* button : {m_muster, m_attack, m_move})
            button->setLook(width() < 480, false);
}

} // namespace belmiq
