/*
 * Builds and paints the card for one running command, with the answer on the left and a close
 * button on the right. The details of the run are copied into the inputs of MessageComponents,
 * which does the work of showing the answer. The strip does not hide or delete itself: both the
 * close button and the answer's onDone call onClose, and the owner acts on it.
 */
#include "features/chat/widgets/commands/command_answer_strip.h"

#include "core/constants/app_colors.h"
#include "features/chat/widgets/components/message_components.h"
#include "shared/widgets/media_glyphs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace belmiq {

namespace {

constexpr int kCornerRadius = 8;
constexpr int kSpaceBelow = 6;
constexpr int kInset = 8; // in line with the composer's field

// A 16 px close mark in a muted colour, in a 28 px target.
class CloseButton : public QToolButton {
public:
    // The 16 px mark is painted 6 px in from the edges, which centres it in the fixed 28 px
    // square.
    explicit CloseButton(QWidget* parent) : QToolButton(parent) {
        setObjectName(QStringLiteral("command_strip_close"));
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setToolTip(tr("Close"));
        setAccessibleName(tr("Close"));
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown())
            painter.fillRect(rect(), AppColors::hover());
        const QColor muted = underMouse() ? AppColors::onSurface() : AppColors::textTertiary();
        paintMediaGlyph(painter, MediaGlyph::close, QRectF(6, 6, 16, 16), muted);
    }
};

} // namespace

CommandAnswerStrip::CommandAnswerStrip(const RunningCommand& running, ApiConfig& endpoints,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , _startedAtMicros(running.startedAtMicros) {
    setObjectName(QStringLiteral("command_answer_strip"));
    auto* row = new QHBoxLayout(this);
    // The extra kInset and kSpaceBelow cover the margin left around the painted card, so the
    // content sits 12 px inside its left edge, 6 px inside its right and 8 px from top and bottom.
    row->setContentsMargins(kInset + 12, 8, kInset + 6, 8 + kSpaceBelow);
    row->setSpacing(8);
    MessageComponentsInputs inputs;
    inputs.channelId = running.channelId;
    inputs.botId = running.command.botId;
    inputs.command = running.command.name;
    inputs.botName = running.command.botName;
    inputs.options = running.options;
    inputs.maxWidth = kAnswerMaxWidth;
    inputs.onDone = onClose;
    _answer = new MessageComponents(std::move(inputs), endpoints, this);
    row->addWidget(_answer, 1);
    auto* close = new CloseButton(this);
    // onClose is called without a check, so it must hold a callable.
    connect(close, &QToolButton::clicked, this, [onClose] { onClose(); });
    row->addWidget(close, 0, Qt::AlignTop);
}

void CommandAnswerStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half pixels centre the 1 px outline on whole pixels. A strip 400 px wide gets a card
    // from x 8.5 to 391.5.
    card.addRoundedRect(QRectF(rect()).adjusted(kInset + 0.5, 0.5, -kInset - 0.5, -kSpaceBelow - 0.5), kCornerRadius,
                        kCornerRadius);
    painter.fillPath(card, AppColors::panelBackground());
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.drawPath(card);
}

} // namespace belmiq
