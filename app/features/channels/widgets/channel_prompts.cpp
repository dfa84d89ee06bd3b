/*
 * Builds the labels, close button, scroller and footer that the channel dialogs share, and two
 * prompts on top of them: one asks for a name, the other for a category. In both prompts the
 * static `ask` creates the dialog, copies the answer into a shared value when `accepted` fires,
 * and suspends until `openDialogAndWait` is done. The dialog deletes itself on close, so the
 * coroutine reads only that shared copy afterwards. Every way of confirming ends in `accept()`;
 * without it the caller gets none.
 */
#include "features/channels/widgets/channel_prompts.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "features/channels/widgets/channel_icons.h"
#include "shared/widgets/dialog_outcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

// The label has no parent yet; the layout it is added to gives it one. The colour is passed as a
// function rather than a value so it can be asked for again when the theme changes.
QLabel* channelText(const QString& text, int size, QFont::Weight weight, QColor (*colour)()) {
    auto* label = new QLabel(text);
    QFont font = appFont(size);
    font.setWeight(weight);
    label->setFont(font);
    followTextColour(label, colour);
    return label;
}

QToolButton* channelCloseButton(const QString& objectName, const QString& tooltip) {
    auto* close = new QToolButton;
    close->setObjectName(objectName);
    close->setToolTip(tooltip);
    // The icon's colour depends on the theme, so it is set in the callback; nothing else here
    // gives the button its icon.
    followPalette(close, [close] { close->setIcon(channelIcon(ChannelIcon::close, AppColors::onSurface60(), 18)); });
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    return close;
}

// `setWidget` hands `body` over to the scroll area, which deletes it along with itself.
QScrollArea* channelScroller(QWidget* body) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the body, which sits under the viewport and so is a grandchild
    // of the scroll area.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

// The returned layout and its buttons have no parent until the caller adds the layout to the
// dialog's own. `dialog` is the context of both connections, so `confirm` can't run once the
// dialog is destroyed.
QHBoxLayout* channelDialogFooter(QDialog* dialog, const QString& name, const QString& confirmPart,
                                 const QString& confirmText, std::function<void()> confirm) {
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(name + QStringLiteral("_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirming = new QPushButton(confirmText);
    confirming->setObjectName(name + QLatin1Char('_') + confirmPart);
    for (QPushButton* button : {cancel, confirming}) {
        button->setCursor(Qt::PointingHandCursor);
        // Push buttons in a QDialog are auto-default, so Enter could click one of them, Cancel
        // included. Switched off, Enter does only what the dialog wires up itself.
        button->setAutoDefault(false);
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirming, &QPushButton::clicked, dialog, std::move(confirm));
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(confirming);
    return footer;
}

namespace {

QLabel* promptTitle(const QString& text) {
    return channelText(text, 17, QFont::DemiBold, &AppColors::onSurface);
}

} // namespace

NameDialog::NameDialog(const NameQuestion& question, QWidget* parent) : QDialog(parent), _field(new QLineEdit) {
    // A question named "rename" gives "rename_dialog" and "rename_field"; the footer adds
    // "rename_cancel" and "rename_confirm".
    const auto named = [&](const char* part) { return question.name + QLatin1Char('_') + QLatin1String(part); };
    setObjectName(named("dialog"));
    setModal(true);
    setWindowTitle(question.title);
    setMinimumWidth(360);

    _field->setObjectName(named("field"));
    _field->setPlaceholderText(question.hint);
    _field->setText(question.initialText);

    // Enter in the field confirms, as the button at the end does.
    connect(_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    QHBoxLayout* footer = channelDialogFooter(this, question.name, QStringLiteral("confirm"),
                                              question.confirmText, [this] { accept(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(promptTitle(question.title));
    column->addWidget(_field);
    column->addLayout(footer);
    _field->setFocus();
}

QString NameDialog::text() const {
    return _field->text();
}

// The question is taken by value because the coroutine outlives the call that started it.
QCoro::Task<std::optional<QString>> NameDialog::ask(QWidget* parent, NameQuestion question) {
    QPointer<NameDialog> dialog = new NameDialog(question, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Read before the dialog closes and deletes itself.
    auto text = std::make_shared<QString>();
    // Lambda and coroutine both hold the string, so it stays valid whichever of them goes first.
    connect(dialog, &QDialog::accepted, dialog, [dialog, text] { *text = dialog->text(); });
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    // An accepted empty field still gives an empty string, which callers must tell apart from
    // none.
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *text;
}

CategoryPickerDialog::CategoryPickerDialog(const QList<Category>& categories, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("select_category_dialog"));
    setModal(true);
    const QString title = l10n::tr(QStringLiteral("select_category"));
    setWindowTitle(title);
    setMinimumWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(2);
    column->addWidget(promptTitle(title));
    column->addSpacing(10);
    // This none means "outside every category" and still counts as a choice, unlike a dismissed
    // dialog.
    addEntry(QStringLiteral("select_category_none"), l10n::tr(QStringLiteral("no_category")), std::nullopt);
    for (const Category& category : categories)
        addEntry(QStringLiteral("select_category_") + category.id, category.name, category.id);
}

// Appends to the layout, so the constructor has to create that first, and the order of calls is
// the order on screen.
void CategoryPickerDialog::addEntry(const QString& objectName, const QString& label, std::optional<QString> categoryId) {
    auto* entry = new QPushButton(label);
    entry->setObjectName(objectName);
    entry->setProperty("variant", QStringLiteral("text"));
    entry->setCursor(Qt::PointingHandCursor);
    entry->setStyleSheet(QStringLiteral("text-align: left; color: %1;").arg(AppColors::onSurface().name()));
    // `_choice` has to be set before `accept()`, because `ask` reads it while `accepted` is being
    // emitted.
    connect(entry, &QPushButton::clicked, this, [this, categoryId = std::move(categoryId)] {
        _choice = CategoryChoice{categoryId};
        accept();
    });
    layout()->addWidget(entry);
}

// The result has two levels: the outer optional is none when the dialog was dismissed, the inner
// one when "no_category" was tapped. The dialog's result code needs no check, since the choice is
// filled only on `accepted`.
QCoro::Task<std::optional<CategoryChoice>> CategoryPickerDialog::ask(QWidget* parent, QList<Category> categories) {
    QPointer<CategoryPickerDialog> dialog = new CategoryPickerDialog(categories, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto choice = std::make_shared<std::optional<CategoryChoice>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, choice] { *choice = dialog->choice(); });
    co_await openDialogAndWait(dialog);
    co_return *choice;
}

} // namespace belmiq
