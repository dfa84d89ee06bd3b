/*
 * Builds a modal form for a new channel, sends it to the channel service and hands the created
 * channel back to an awaiting caller. showCreateChannelDialog opens the dialog and waits; inside
 * it, the footer button or Return in the name field leads to submit, which checks the name and
 * starts create. That coroutine awaits the service and either shows an error and leaves the form
 * open, or stores the channel in _created and accepts. The enabled state of the submit button
 * doubles as the flag for a request in flight.
 */
#include "features/channels/widgets/create_channel_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/breakpoints.h"
#include "core/utils/spawn.h"
#include "features/channels/widgets/channel_choice_row.h"
#include "features/channels/widgets/channel_prompts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Takes a translation key, not the text to show.
QLabel* createChannelLabel(const char* key) {
    return channelText(l10n::tr(QString::fromLatin1(key)), 12, QFont::DemiBold, &AppColors::textSecondary);
}

// label and description are translation keys, resolved when the list is built; value stays
// untranslated because it goes into the request.
ChannelChoice createChannelChoice(const char* value, ChannelIcon icon, const char* label, const char* description,
                                  bool beta = false) {
    return {QString::fromLatin1(value), icon, l10n::tr(QString::fromLatin1(label)),
            l10n::tr(QString::fromLatin1(description)), beta};
}

// These values end up in NewChannelRequest::type and are matched again in channelTypeIcon, so a
// type added here needs a branch there or its name field shows the hash.
QList<ChannelChoice> channelTypeChoices() {
    return {createChannelChoice("text", ChannelIcon::hash, "text", "text_channel_desc"),
            createChannelChoice("voice", ChannelIcon::speaker, "voice", "voice_channel_desc"),
            createChannelChoice("game", ChannelIcon::dice, "game_channel", "game_channel_desc", true)};
}

QList<ChannelChoice> channelVisibilityChoices() {
    return {createChannelChoice("public", ChannelIcon::globe, "visibility_public", "visibility_public_desc"),
            createChannelChoice("private", ChannelIcon::lock, "visibility_private", "visibility_private_desc"),
            createChannelChoice("hidden", ChannelIcon::eyeOff, "visibility_hidden", "visibility_hidden_desc")};
}

// Anything other than "voice" and "game" falls back to the hash, which covers "text" as well as an
// unknown type.
ChannelIcon channelTypeIcon(const QString& type) {
    if (type == u"voice")
        return ChannelIcon::speaker;
    if (type == u"game")
        return ChannelIcon::dice;
    return ChannelIcon::hash;
}

} // namespace

// The field widgets are created without a parent; the layouts they are added to give them one.
// _category is the exception: it stays null when the server has no categories.
CreateChannelDialog::CreateChannelDialog(ChannelService& channels, const QString& serverName,
                                         const QString& initialType, const QList<Category>& categories,
                                         QWidget* parent)
    : QDialog(parent)
    , _channels(channels)
    , _type(new ChannelChoiceRow(QStringLiteral("channel_type"), channelTypeChoices()))
    , _visibility(new ChannelChoiceRow(QStringLiteral("channel_visibility"), channelVisibilityChoices()))
    , _name(new QLineEdit)
    , _nameError(channelText(QString(), 12, QFont::Normal, &AppColors::danger))
    , _createError(channelText(QString(), 13, QFont::Normal, &AppColors::danger)) {
    setObjectName(QStringLiteral("create_channel_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("create_channel")));
    // The width has to be fixed before the server name is shortened below, since that step reads
    // width(). At the full 460 pixels the name gets 360.
    setFixedWidth(int(clampDialogWidth(parent, kMaxWidth)));

    QLabel* title = channelText(windowTitle(), 18, QFont::Bold, &AppColors::onSurface);
    // Created empty so that its own font metrics can measure the name before the text is set.
    QLabel* server = channelText(QString(), 13, QFont::Normal, &AppColors::textSecondary);
    server->setObjectName(QStringLiteral("create_channel_server"));
    server->setText(server->fontMetrics().elidedText(serverName, Qt::ElideRight, width() - 100));
    QToolButton* close = channelCloseButton(QStringLiteral("create_channel_close"), l10n::tr(QStringLiteral("cancel")));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(server);
    auto* header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(close, 0, Qt::AlignTop);

    _name->setObjectName(QStringLiteral("create_channel_name"));
    _name->setPlaceholderText(l10n::tr(QStringLiteral("new_channel_hint")));
    // An action without an icon reserves the leading place in the field. showTypeIcon takes the
    // first action of _name, so this one must be added before any other and before showTypeIcon is
    // called.
    _name->addAction(new QAction(_name), QLineEdit::LeadingPosition);
    _nameError->setObjectName(QStringLiteral("create_channel_name_error"));
    _nameError->hide();
    connect(_name, &QLineEdit::textEdited, this, [this] { _nameError->hide(); });
    connect(_name, &QLineEdit::returnPressed, this, &CreateChannelDialog::submit);
    // The initial type is selected before the signal is connected, so the explicit showTypeIcon
    // call below is what draws the first icon.
    _type->select(initialType);
    connect(_type, &ChannelChoiceRow::changed, this, &CreateChannelDialog::showTypeIcon);
    showTypeIcon();

    auto* body = new QWidget;
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    fields->addWidget(createChannelLabel("channel_name"));
    fields->addWidget(_name);
    fields->addWidget(_nameError);
    fields->addSpacing(8);
    fields->addWidget(createChannelLabel("channel_type"));
    fields->addWidget(_type);
    fields->addSpacing(8);
    fields->addWidget(createChannelLabel("channel_visibility"));
    fields->addWidget(_visibility);
    if (!categories.isEmpty()) {
        _category = new QComboBox;
        _category->setObjectName(QStringLiteral("create_channel_category"));
        // This entry carries no item data, unlike the categories after it, which carry their id.
        // submit tells the two apart by whether currentData() is valid.
        _category->addItem(l10n::tr(QStringLiteral("no_category")));
        for (const Category& category : categories)
            _category->addItem(category.name, category.id);
        fields->addSpacing(8);
        fields->addWidget(createChannelLabel("category_optional"));
        fields->addWidget(_category);
    }
    fields->addStretch(1);
    QScrollArea* scroll = channelScroller(body);

    // The confirming button runs submit rather than accept, so pressing it does not close the
    // dialog before the service has answered.
    QHBoxLayout* footer =
        channelDialogFooter(this, QStringLiteral("create_channel"), QStringLiteral("submit"),
                            l10n::tr(QStringLiteral("create_channel_btn")), [this] { submit(); });
    _createError->setObjectName(QStringLiteral("create_channel_error"));
    _createError->setWordWrap(true);
    _createError->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addLayout(header);
    column->addWidget(scroll, 1);
    column->addLayout(footer);
    // Placed outside the scroll area, so the message does not scroll away with the fields.
    column->addWidget(_createError);
    // The footer's buttons are the dialog's once its layout holds them.
    _submit = findChild<QPushButton*>(QStringLiteral("create_channel_submit"));
    // Opens 160 pixels higher than the fields ask for, but no higher than 640: fields of 400 give
    // 560, while fields of 500 would give 660 and are held to 640, with the rest reached by
    // scrolling.
    resize(width(), std::min(640, body->sizeHint().height() + 160));
    _name->setFocus();
}

// Colour and type are read at the moment of the call, so the icon changes only when this runs
// again, which the type row's changed signal sees to.
void CreateChannelDialog::showTypeIcon() {
    _name->actions().first()->setIcon(channelIcon(channelTypeIcon(_type->selected()), AppColors::onSurface54(), 18));
}

void CreateChannelDialog::submit() {
    // Return in the name field arrives here without passing through the button, so disabling the
    // button alone would not stop a second request.
    if (!_submit->isEnabled())
        return; // a create is in flight
    // "  general " is sent as "general", and a name of nothing but spaces counts as empty.
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) {
        _nameError->setText(l10n::tr(QStringLiteral("channel_name_required")));
        _nameError->show();
        return;
    }
    std::optional<QString> categoryId;
    // categoryId stays unset both when there is no combo box and when the entry without a category
    // is chosen.
    if (_category && _category->currentData().isValid())
        categoryId = _category->currentData().toString();
    spawn(create(NewChannelRequest{name, _type->selected(), _visibility->selected(), categoryId}), this,
          QStringLiteral("creating a channel"));
}

// The request is taken by value, so it lives in the coroutine's own frame and does not depend on
// the fields or on submit's locals while the service is awaited.
QCoro::Task<> CreateChannelDialog::create(NewChannelRequest request) {
    // Must exist before the await: the user can close the dialog meanwhile, and it is deleted on
    // close. After the await no member may be touched until this has been checked.
    StillShown shown(this);
    _submit->setEnabled(false);
    _createError->hide();
    ChannelCreation creation =
        co_await _channels.createChannel(request.categoryId, request.name, request.type, request.visibility);
    if (!shown)
        co_return;
    // Enabled again before the result is looked at, so a refused or failed request can be sent
    // once more from the same form.
    _submit->setEnabled(true);
    if (!creation.channel) {
        _createError->setText(l10n::tr(creation.refusedForRights ? QStringLiteral("create_channel_forbidden")
                                                                 : QStringLiteral("create_channel_failed")));
        _createError->show();
        co_return;
    }
    // Stored before accept(), because accept() emits the signal whose handler in
    // showCreateChannelDialog reads created().
    _created = std::move(creation.channel);
    accept();
}

QCoro::Task<std::optional<Channel>> showCreateChannelDialog(QWidget* parent, ChannelService& channels,
                                                            QString serverName, QList<Category> categories) {
    // The dialog deletes itself on close, so it is held by a QPointer, which turns null then
    // instead of dangling.
    QPointer<CreateChannelDialog> dialog =
        new CreateChannelDialog(channels, serverName, QStringLiteral("text"), categories, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The result is kept outside the dialog, shared between this coroutine and the accepted
    // handler, because the dialog may already be gone when the await returns. It stays empty when
    // the dialog is cancelled.
    auto created = std::make_shared<std::optional<Channel>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, created] { *created = dialog->created(); });
    co_await openDialogAndWait(dialog);
    co_return *created;
}

} // namespace belmiq
