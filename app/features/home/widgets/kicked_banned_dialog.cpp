/*
 * Builds a modal notice whose whole look follows from one flag, and offers a coroutine that opens
 * it and waits for it to close. The constructor reduces the reason string to ban or kick, and that
 * flag picks the icon, the title, the body text and whether a reason line exists. Label texts and
 * colours are fixed at construction, while the icon reads its colour at each paint. inform() also
 * arranges deletion; a dialog constructed directly has to be deleted by its parent or its creator.
 */
#include "features/home/widgets/kicked_banned_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The orange of the "away" status.
constexpr QRgb kKickedIconColor = 0xFFFF9800;

// A no-entry sign for a ban, a leaving arrow for a kick.
class RemovalIcon : public QWidget {
public:
    explicit RemovalIcon(bool banned) : _banned(banned) {
        setObjectName(banned ? QStringLiteral("removal_icon_banned") : QStringLiteral("removal_icon_kicked"));
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The margin leaves room for the pen, half of whose 2.2 px width falls outside the
        // outline. In the 24 px widget the box runs from 3 to 21, so it is 18 px wide.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        const QColor color = _banned ? AppColors::danger() : QColor::fromRgba(kKickedIconColor);
        painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (_banned) {
            painter.drawEllipse(box);
            // 15% puts the ends of the slash on the circle: 18 * 0.15 = 2.7 px from the box's
            // sides, where a circle of radius 9 crosses the diagonal at about 2.64.
            const qreal inset = box.width() * 0.15;
            painter.drawLine(QPointF(box.left() + inset, box.bottom() - inset),
                             QPointF(box.right() - inset, box.top() + inset));
            return;
        }
        // A door frame open on the right, and an arrow leaving through it.
        QPainterPath frame(QPointF(box.center().x(), box.top()));
        frame.lineTo(box.topLeft());
        frame.lineTo(box.bottomLeft());
        frame.lineTo(QPointF(box.center().x(), box.bottom()));
        painter.drawPath(frame);
        const qreal y = box.center().y();
        // The shaft starts at x = 3 + 18 * 0.35 = 9.3, inside the frame that ends at x = 12, and
        // runs to x = 21. Both head strokes start 4.5 px back and 4.5 px above or below, and meet
        // at that tip.
        painter.drawLine(QPointF(box.left() + box.width() * 0.35, y), QPointF(box.right(), y));
        painter.drawLine(QPointF(box.right() - box.width() * 0.25, y - box.height() * 0.25), QPointF(box.right(), y));
        painter.drawLine(QPointF(box.right() - box.width() * 0.25, y + box.height() * 0.25), QPointF(box.right(), y));
    }

private:
    bool _banned;
};

} // namespace

KickedBannedDialog::KickedBannedDialog(const QString& reason, const QString& banReason, QWidget* parent)
    : QDialog(parent) {
    // The match is exact and case-sensitive; an empty or unknown reason counts as a kick.
    const bool banned = reason == u"ban";
    setObjectName(QStringLiteral("kicked_banned_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(banned ? QStringLiteral("banned_from_server") : QStringLiteral("kicked_from_server")));
    setMinimumWidth(360);

    // Reads back the window title, so it has to come after setWindowTitle().
    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("kicked_banned_title"));
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new RemovalIcon(banned));
    titleRow->addWidget(title, 1);

    const auto bodyLabel = [](const QString& text, const QString& name) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        // The moderator's text goes through here too. Plain text shows any markup in it as typed;
        // the label's automatic format could render it as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(appFont(14));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
        return label;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addLayout(titleRow);
    column->addWidget(bodyLabel(
        l10n::tr(banned ? QStringLiteral("banned_from_server_desc") : QStringLiteral("kicked_from_server_desc")),
        QStringLiteral("kicked_banned_body")));
    if (banned && !banReason.isEmpty())
        column->addWidget(bodyLabel(l10n::tr(QStringLiteral("reason")) + QStringLiteral(": ") + banReason,
                                    QStringLiteral("kicked_banned_reason")));

    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(l10n::tr(QStringLiteral("ok")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("kicked_banned_ok"));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}

// The strings are taken by value so that the coroutine frame holds its own copies and does not
// refer to the caller's temporaries.
QCoro::Task<> KickedBannedDialog::inform(QWidget* parent, QString reason, QString banReason) {
    // The dialog deletes itself when it closes, which turns this pointer null. Code added after
    // the wait must check it before use.
    QPointer<KickedBannedDialog> dialog = new KickedBannedDialog(reason, banReason, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
