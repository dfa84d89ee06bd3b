/*
 * Shows a modal form filled from a channel and sends the service only the fields that differ from
 * it. showEditChannelDialog opens the form, and its accepted handler copies the three fields out
 * while the dialog still exists. After the wait it compares that copy with the channel it was
 * given, awaits the update and then calls reload. The dialog class does no sending of its own.
 */
#include "features/channels/widgets/edit_channel_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "features/channels/widgets/channel_prompts.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Each value is compared with Channel::visibility and also completes translation keys and object
// names: "private" gives visibility_private, visibility_private_desc and
// edit_channel_visibility_private.
const QStringList kChannelVisibilities = {QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("hidden")};

QLabel* editChannelLabel(const QString& text, int size, QFont::Weight weight, QColor (*colour)()) {
    QLabel* label = channelText(text, size, weight, colour);
    label->setWordWrap(true);
    return label;
}

// A copy of the fields that outlives the dialog they were typed into.
struct EditedChannel {
    QString name;
    QString topic;
    QString visibility;
};

} // namespace

EditChannelDialog::EditChannelDialog(const Channel& channel, QWidget* parent)
    : QDialog(parent), _name(new QLineEdit(channel.name)), _topic(new QPlainTextEdit(channel.topic)),
      _visibility(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("edit_channel_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("edit_channel")));
    setMinimumWidth(420);

    _name->setObjectName(QStringLiteral("edit_channel_name"));
    _name->setPlaceholderText(l10n::tr(QStringLiteral("channel_name")));
    // Return accepts even with an empty name; showEditChannelDialog then leaves the name out of
    // the update.
    connect(_name, &QLineEdit::returnPressed, this, &QDialog::accept);
    _topic->setObjectName(QStringLiteral("edit_channel_topic"));
    _topic->setPlaceholderText(l10n::tr(QStringLiteral("channel_topic_hint")));
    // Tab moves on to the next field instead of putting a tab character into the topic.
    _topic->setTabChangesFocus(true);
    // One to three lines high.
    const int line = _topic->fontMetrics().lineSpacing();
    // With a line spacing of 16 the field is between 40 and 72 pixels high.
    _topic->setMinimumHeight(line + 24);
    _topic->setMaximumHeight(3 * line + 24);
    // Connected after the topic was filled in by the initialiser, so opening the dialog never cuts
    // an existing topic; the limit applies from the first edit.
    connect(_topic, &QPlainTextEdit::textChanged, this, &EditChannelDialog::keepTopicWithinLimit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(editChannelLabel(windowTitle(), 18, QFont::Bold, &AppColors::onSurface));
    column->addWidget(_name);
    column->addWidget(editChannelLabel(l10n::tr(QStringLiteral("channel_topic")), 12, QFont::DemiBold,
                                       &AppColors::textSecondary));
    column->addWidget(_topic);
    column->addWidget(editChannelLabel(l10n::tr(QStringLiteral("channel_visibility")), 12, QFont::DemiBold,
                                       &AppColors::textSecondary));
    for (const QString& value : kChannelVisibilities) {
        auto* radio = new QRadioButton(l10n::tr(QStringLiteral("visibility_") + value));
        radio->setObjectName(QStringLiteral("edit_channel_visibility_") + value);
        // visibility() reads the choice back from this property, so it does not depend on the
        // translated label or the button's position.
        radio->setProperty("value", value);
        radio->setChecked(value == channel.visibility);
        _visibility->addButton(radio);
        column->addWidget(radio);
        QLabel* subtitle = editChannelLabel(l10n::tr(QStringLiteral("visibility_") + value + QStringLiteral("_desc")), 12,
                                            QFont::Normal, &AppColors::textSecondary);
        subtitle->setContentsMargins(26, 0, 0, 4);
        column->addWidget(subtitle);
    }

    // Cancel, then the confirming button at the end, as in the create dialog.
    QHBoxLayout* footer = channelDialogFooter(this, QStringLiteral("edit_channel"), QStringLiteral("save"),
                                              l10n::tr(QStringLiteral("save")), [this] { accept(); });
    column->addSpacing(6);
    column->addLayout(footer);
}

// Cuts from the end whatever was typed or pasted past the limit: 1030 characters become the first
// 1024. Length is counted in UTF-16 units, so an emoji usually takes two or more. setPlainText
// emits textChanged and enters this method again, where the shortened text passes the check and
// ends the recursion.
void EditChannelDialog::keepTopicWithinLimit() {
    const QString text = _topic->toPlainText();
    if (text.size() <= kTopicMaxLength)
        return;
    _topic->setPlainText(text.left(kTopicMaxLength));
    // setPlainText puts the cursor at the start; without this, further typing would land in front
    // of the topic.
    _topic->moveCursor(QTextCursor::End);
}

QString EditChannelDialog::name() const {
    return _name->text();
}

QString EditChannelDialog::topic() const {
    return _topic->toPlainText();
}

QString EditChannelDialog::visibility() const {
    // A channel of a visibility this client does not know keeps it until one is picked.
    const QAbstractButton* chosen = _visibility->checkedButton();
    return chosen ? chosen->property("value").toString() : QString();
}

// channel and reload are taken by value because both are used after the awaits, when the caller's
// own objects may be gone.
QCoro::Task<bool> showEditChannelDialog(QWidget* parent, ChannelService& channels, Channel channel,
                                        std::function<void()> reload) {
    QPointer<EditChannelDialog> dialog = new EditChannelDialog(channel, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto edited = std::make_shared<std::optional<EditedChannel>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, edited] {
        *edited = EditedChannel{dialog->name(), dialog->topic(), dialog->visibility()};
    });
    co_await openDialogAndWait(dialog);
    // Still empty when the dialog was closed without being accepted.
    if (!*edited)
        co_return false;
    const EditedChannel& result = **edited;
    ChannelService::ChannelChanges changes;
    // The text is compared untrimmed, so an added space counts as a new name.
    if (!result.name.isEmpty() && result.name != channel.name)
        changes.name = result.name;
    // Unlike the name, an emptied topic is a change and is sent, which is how a topic gets
    // cleared.
    if (result.topic != channel.topic)
        changes.topic = result.topic;
    if (!result.visibility.isEmpty() && result.visibility != channel.visibility)
        changes.visibility = result.visibility;
    // Saving without a change sends no request and does not run reload.
    if (!changes.name && !changes.topic && !changes.visibility)
        co_return false;
    co_await channels.updateChannel(channel.id, changes);
    reload();
    co_return true;
}

} // namespace belmiq
