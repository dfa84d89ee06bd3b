/*
 * Lets the user search a list of bots and pick one with a single click. The constructor builds the
 * search field and an empty list, then rebuildRows() fills it, and does so again on every change
 * of the search text. Clicking a row stores its bot in `_chosen` and accepts the dialog, so there
 * is no confirm button. ask() opens the dialog and resolves to that bot, or to nothing when the
 * dialog was dismissed.
 */
#include "features/servers/widgets/bot_picker_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/bot_listing.h"
#include "features/servers/models/bot_picker_choices.h"
#include "features/servers/widgets/bot_dialog_parts.h"
#include "shared/widgets/bot_avatar.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// One bot: its avatar, its name (else id) and its description on one line.
class BotPickRow : public QAbstractButton {
public:
    BotPickRow(const Json& bot, bool own) {
        setCursor(Qt::PointingHandCursor);
        // Hover makes Qt repaint the row when the pointer enters or leaves, which paintEvent()
        // needs because it draws by underMouse().
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        const QString name = bot_listing::shownName(bot);
        setAccessibleName(name);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(12);
        line->addWidget(new BotAvatar(bot_listing::text(bot, "icon_url"), BotAvatarLook{34, 9, own, {}}));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(botLineLabel(name, 14, &AppColors::onSurface70));
        const QString description = bot_listing::text(bot, "description").trimmed();
        // A description of nothing but spaces is empty after trimming and adds no second line.
        if (!description.isEmpty()) {
            texts->addWidget(botLineLabel(description, 12, &AppColors::textSecondary));
        }
        line->addLayout(texts, 1);
        // The avatar and labels would otherwise receive the mouse themselves instead of the
        // button. This must follow addLayout(), because the labels in `texts` become children of
        // the row only when that layout is attached.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Paints just the highlight, with the child widgets on top. Keyboard focus gets the same
        // one as hovering, and a press deepens it from 0.06 to 0.10.
        if (!underMouse() && !hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(isDown() ? 0.10 : 0.06));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

BotPickerDialog::BotPickerDialog(QList<Json> bots, QSet<QString> ownIds, QWidget* parent)
    : QDialog(parent)
    , _bots(std::move(bots))
    , _ownIds(std::move(ownIds)) {
    setObjectName(QStringLiteral("bot_picker_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("add_bot")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    column->addWidget(botDialogTitle(l10n::tr(QStringLiteral("add_bot"))));
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("bot_picker_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("search_bots")));
    _search->setMinimumHeight(36);
    _search->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 0 10px; font-size: 14px; }")
            .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::onSurface().name()));
    connect(_search, &QLineEdit::textChanged, this, &BotPickerDialog::rebuildRows);
    column->addWidget(_search);
    auto* list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(2);
    QScrollArea* scroll = plainScrollArea(list);
    scroll->setFixedSize(360, 320);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox;
    addBotCancelButton(*buttons, *this, QStringLiteral("bot_picker_cancel"));
    column->addWidget(buttons);
    // Fills the list for the first time, as textChanged has not fired yet. It needs both `_search`
    // and `_rows` to be set.
    rebuildRows();
    _search->setFocus();
}

void BotPickerDialog::rebuildRows() {
    // takeAt() passes the layout item to this loop, and deleting the item does not delete its
    // widget, so both are released separately. The trailing stretch has no widget.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QList<Json> matching = matchingBots(_bots, _search->text());
    if (matching.isEmpty()) {
        QLabel* none = botLabel(l10n::tr(QStringLiteral("no_public_bots")), 13, &AppColors::textSecondary);
        none->setObjectName(QStringLiteral("bot_picker_no_matches"));
        none->setAlignment(Qt::AlignCenter);
        // The stretch factor lets the centred label fill the list, so this branch returns before
        // the closing stretch is added.
        _rows->addWidget(none, 1);
        return;
    }
    for (const Json& bot : matching) {
        const QString id = bot_listing::id(bot);
        auto* row = new BotPickRow(bot, _ownIds.contains(id));
        row->setObjectName(QStringLiteral("bot_pick_") + id);
        // The bot is captured by value, so the click does not depend on the `matching` list, which
        // is gone by then. `_chosen` must be set before accept(), since ask() reads it from the
        // accepted dialog.
        connect(row, &QAbstractButton::clicked, this, [this, bot] {
            _chosen = bot;
            accept();
        });
        _rows->addWidget(row);
    }
    _rows->addStretch(1);
}

QCoro::Task<std::optional<Json>> BotPickerDialog::ask(QWidget* parent, QList<Json> bots,
                                                      QSet<QString> ownIds) {
    // Two optionals are nested: the outer one tells whether the dialog was accepted, the inner one
    // is chosen(). A cancel leaves the outer empty, a clicked row fills both.
    QCoro::Task<std::optional<std::optional<Json>>> asking = askAccepted<std::optional<Json>>(
        new BotPickerDialog(std::move(bots), std::move(ownIds), parent),
        [](BotPickerDialog& picker) { return picker.chosen(); }, OutsideClick::closes);
    const std::optional<std::optional<Json>> chosen = co_await std::move(asking);
    if (!chosen)
        co_return std::nullopt;
    // Strips the outer layer, so callers see one optional.
    co_return *chosen;
}

} // namespace belmiq
