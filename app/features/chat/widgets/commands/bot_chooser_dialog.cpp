/*
 * Shows a modal list with one row per bot offering the same command and hands the picked command
 * back to a coroutine. ask() and the dialog hold separate copies of the list in the same order, so
 * only a row index passes between them. A click stores the index and then accepts; ask() copies it
 * out on acceptance and looks it up in its own list. Cancelling or dismissing gives nullopt.
 */
#include "features/chat/widgets/commands/bot_chooser_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/dialog_outcome.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kBotPictureSize = 28;

// One bot to choose: its picture, its name and the command's description.
class BotChoiceRow : public QAbstractButton {
public:
    // The height is fixed here, 40 px for a name alone or 48 px with a description, and both
    // sizeHint() and paintEvent() build on it.
    BotChoiceRow(const BotCommand& command, QWidget* parent)
        : QAbstractButton(parent)
        , _command(command) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent() reads underMouse(), so the row must repaint when the pointer enters or
        // leaves; this attribute brings that about.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(command.description.isEmpty() ? 40 : 48);
        setAccessibleName(shownName());
        // The picture may arrive after the first paint. The handler ignores which image is ready:
        // it repaints, and paintEvent() asks the store again.
        if (_command.botIconUrl)
            connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }
    QString shownName() const { return _command.botName.isEmpty() ? _command.botId : _command.botName; }
    QSize sizeHint() const override { return {320, height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus() || isDown()) {
            QColor wash = AppColors::onSurface();
            wash.setAlphaF(isDown() ? 0.10 : 0.06);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QRectF picture(8, (height() - kBotPictureSize) / 2.0, kBotPictureSize, kBotPictureSize);
        QPainterPath rounded;
        rounded.addRoundedRect(picture, 8, 8);
        std::optional<QImage> image;
        if (_command.botIconUrl) {
            ImageRequest request;
            request.url = *_command.botIconUrl;
            // Twice the drawn side, so 56 by 56, which leaves pixels to spare on a high-density
            // screen.
            request.decodeBound = QSize(2 * kBotPictureSize, 2 * kBotPictureSize);
            image = ImageStore::instance().image(request);
        }
        if (image) {
            painter.setClipPath(rounded);
            painter.drawImage(picture, *image);
            // Without this the name and description, which lie outside the picture, would be
            // clipped away.
            painter.setClipping(false);
        } else {
            QColor tint = AppColors::primary();
            tint.setAlphaF(0.18);
            painter.fillPath(rounded, tint);
            QFont initial = appFont(13);
            initial.setWeight(QFont::DemiBold);
            painter.setFont(initial);
            painter.setPen(AppColors::primary());
            painter.drawText(picture, Qt::AlignCenter, shownName().left(1).toUpper());
        }
        const qreal left = picture.right() + 10;
        // The picture ends at x 36, so the text starts at 46 and a 320 px row leaves it 266 px.
        // The floor of 0 rules out a negative width in a very narrow row.
        const int width = std::max(0, int(this->width() - left - 8));
        QFont nameFont = appFont(14);
        nameFont.setWeight(QFont::DemiBold);
        painter.setFont(nameFont);
        painter.setPen(palette().color(QPalette::WindowText));
        const bool twoLines = !_command.description.isEmpty();
        // With a description the name takes y 6 to 26 and the description 26 to 42; alone, the
        // name is centred over the full height.
        painter.drawText(QRectF(left, twoLines ? 6 : 0, width, twoLines ? 20 : height()),
                         Qt::AlignVCenter | Qt::AlignLeading,
                         painter.fontMetrics().elidedText(shownName(), Qt::ElideRight, width));
        if (twoLines) {
            painter.setFont(appFont(12));
            painter.setPen(AppColors::textSecondary());
            painter.drawText(QRectF(left, 26, width, 16), Qt::AlignVCenter | Qt::AlignLeading,
                             painter.fontMetrics().elidedText(_command.description, Qt::ElideRight, width));
        }
    }

private:
    BotCommand _command;
};

} // namespace

BotChooserDialog::BotChooserDialog(QList<BotCommand> matching, QWidget* parent)
    : QDialog(parent)
    , _matching(std::move(matching)) {
    setObjectName(QStringLiteral("bot_chooser_dialog"));
    setModal(true);
    // The rows are expected to share one command name, so the first speaks for them. front() needs
    // a non-empty list, hence the check.
    const QString name = _matching.isEmpty() ? QString() : QLatin1Char('/') + _matching.front().name;
    setWindowTitle(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(4);
    auto* title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("bot_chooser_title"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* question = new QLabel(l10n::tr(QStringLiteral("command_which_bot")), this);
    question->setFont(appFont(12));
    question->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(question);
    column->addSpacing(8);
    for (int i = 0; i < _matching.size(); ++i) {
        auto* row = new BotChoiceRow(_matching[i], this);
        row->setObjectName(QStringLiteral("bot_choice_%1").arg(i));
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            // Must come before accept(), which emits accepted; the handler in ask() reads chosen()
            // at that moment.
            _chosen = i;
            accept();
        });
        column->addWidget(row);
    }
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bot_chooser_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addSpacing(8);
    column->addWidget(buttons);
    setMinimumWidth(360);
}

QCoro::Task<std::optional<BotCommand>> BotChooserDialog::ask(QWidget* parent, QList<BotCommand> matching) {
    QPointer<BotChooserDialog> dialog = new BotChooserDialog(matching, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared between this coroutine and the handler below, so the index can still be read after
    // the dialog has deleted itself on close.
    auto chosen = std::make_shared<int>(-1);
    BotChooserDialog* shown = dialog.data();
    connect(shown, &QDialog::accepted, shown, [chosen, shown] { *chosen = shown->chosen(); });
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    // An index of -1 means no row was clicked. The upper bound keeps the lookup below inside the
    // list.
    if (!result || *result != QDialog::Accepted || *chosen < 0 || *chosen >= matching.size())
        co_return std::nullopt;
    co_return matching[*chosen];
}

} // namespace belmiq
