/*
 * Edits a server's welcome settings in one form and sends changes as they are made. load fetches
 * the stored document into _settings, builds the form from it and then asks for the channel list;
 * until then a spinner shows. Each control first writes its value into _settings and then has save
 * send it, so that object is the state which form, picture rows and requests share. Picture
 * changes also go through refreshImages, which rebuilds the rows. The tab can be deleted during a
 * wait, so the coroutines check a guarded pointer before touching it again.
 */
#include "features/servers/widgets/server_welcome_tab.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/services/server_service.h"
#include "core/services/storage_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/widgets/server_general_tab.h"
#include "features/servers/widgets/server_settings_page_parts.h"
#include "features/servers/widgets/welcome_overlay_editor.h"
#include "features/servers/widgets/welcome_picture.h"
#include "features/settings/settings_seams.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/segmented_tabs.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kWelcomeThumbSide = 64;

// The download arrow turned upwards.
QIcon welcomeUploadIcon() {
    return QIcon(homeIcon(HomeIcon::download, AppColors::onSurface70(), 16)
                     .pixmap(16, 16)
                     .transformed(QTransform().rotate(180)));
}

// A row that opens something when clicked anywhere outside its own buttons.
class WelcomeImageRow : public QWidget {
public:
    explicit WelcomeImageRow(std::function<void()> onTap)
        : _onTap(std::move(onTap)) {
        // An empty callable makes the row inert: it keeps the plain arrow and ignores clicks.
        setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must happen inside the row, so pressing and then dragging off cancels the
        // click.
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The save runs on after the tab is gone (a pending text save when the screen closes); its
// outcome shows only while the tab is.
QCoro::Task<> sendWelcomeSettings(ServerSettingsChanges changes, QPointer<ServerSettingsScreen> screen,
                                  QPointer<QWidget> tab) {
    auto saving = ServerService::instance().updateServerSettings(std::move(changes));
    const bool saved = co_await saving;
    if (!screen || !tab)
        co_return;
    // The last argument marks the message as an error, as in addImage.
    screen->showStatus(
        l10n::tr(saved ? QStringLiteral("welcome_saved") : QStringLiteral("welcome_save_error")), !saved);
}

} // namespace

ServerWelcomeTab::ServerWelcomeTab(ServerSettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen) {
    // The name has to be set before the stack is made, because the spinner's name is built from
    // it.
    setObjectName(QStringLiteral("server_welcome_tab"));
    _stack = serverSettingsLoadingStack(this);
    // A QCoro task runs at once up to its first wait, so _loading is already set when the first
    // showEvent arrives, and that event does not send a second request while this one is pending.
    spawn(load(), this, QStringLiteral("loading the welcome settings"));
}

ServerWelcomeTab::~ServerWelcomeTab() {
    // This belongs in the destructor body, where _settings still exists: the pending callback
    // calls save, which hands the changes to a coroutine that can outlive the tab.
    _messageSave.flush();
}

void ServerWelcomeTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An unread document is asked for again whenever the tab shows.
    if (!_loaded && !_loading)
        spawn(load(), this, QStringLiteral("loading the welcome settings"));
}

QCoro::Task<> ServerWelcomeTab::load() {
    QPointer<ServerWelcomeTab> self(this);
    _loading = true;
    auto fetching = ServerService::instance().getServerSettings();
    const std::optional<Json> stored = co_await fetching;
    if (!self)
        co_return;
    // Cleared before the reply is judged, so that a failed load can be tried again the next time
    // the tab shows.
    _loading = false;
    // Without a usable document _loaded stays false and the spinner stays up, so no form with
    // default values can overwrite the stored settings.
    if (!stored || !stored->is_object())
        co_return;
    _settings.read(*stored);
    _loaded = true;
    // The order matters: buildForm takes its starting values from _settings, and fillChannels uses
    // the channel widgets that buildForm creates. Index 1 is the form, as the spinner holds index
    // 0.
    _stack->addWidget(plainScrollArea(buildForm()));
    _stack->setCurrentIndex(1);
    fillChannels();
}

QWidget* ServerWelcomeTab::buildForm() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(8);

    _enabled = new SwitchRow(l10n::tr(QStringLiteral("welcome_enabled")),
                             l10n::tr(QStringLiteral("welcome_enabled_desc")));
    _enabled->setObjectName(QStringLiteral("welcome_enabled"));
    _enabled->toggle()->setChecked(_settings.enabled);
    // clicked comes from user action and not from setChecked, so showing the stored value does not
    // count as a change.
    connect(_enabled->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        _settings.enabled = on;
        save();
    });
    column->addWidget(_enabled);

    column->addSpacing(8);
    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_channel")));
    auto* loadingBar = new QProgressBar;
    // An empty range turns the bar into a moving busy indicator, as the duration is unknown.
    loadingBar->setRange(0, 0);
    loadingBar->setFixedHeight(3);
    loadingBar->setTextVisible(false);
    _channelLoading = loadingBar;
    column->addWidget(_channelLoading);
    _channelError = serverSettingsNote(l10n::tr(QStringLiteral("error_prefix")),
                                       AppColors::statusText(AppColors::danger()));
    _channelError->hide();
    column->addWidget(_channelError);
    _channel = new QComboBox;
    _channel->setObjectName(QStringLiteral("welcome_channel"));
    _channel->setPlaceholderText(l10n::tr(QStringLiteral("welcome_channel_hint")));
    // Stays hidden until fillChannels has the list; after a failure the error note shows in its
    // place.
    _channel->hide();
    // activated fires only when the user picks an item, so the selection made in fillChannels does
    // not start a save.
    connect(_channel, &QComboBox::activated, this, [this](int index) {
        _settings.channelId = _channel->itemData(index).toString();
        save();
    });
    column->addWidget(_channel);

    column->addSpacing(8);
    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_message_body")));
    _message = new QPlainTextEdit(_settings.message);
    _message->setObjectName(QStringLiteral("welcome_message"));
    _message->setPlaceholderText(l10n::tr(QStringLiteral("welcome_message_hint")));
    // Room for three lines of text plus 20 px for the frame and margins: a line spacing of 16
    // gives 68.
    _message->setFixedHeight(_message->fontMetrics().lineSpacing() * 3 + 20);
    connect(_message, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for formatting, so the text itself is compared before a save is
        // scheduled.
        if (_message->toPlainText() == _settings.message)
            return;
        // The setting changes at once and only the sending waits. A save started by another
        // control in the meantime therefore already reads the new text.
        _settings.message = _message->toPlainText();
        _messageSave.schedule([this] { save(); });
    });
    column->addWidget(_message);

    column->addSpacing(8);
    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_mode")));
    _mode = new SegmentedTabs({l10n::tr(QStringLiteral("welcome_mode_default")),
                               l10n::tr(QStringLiteral("welcome_mode_name_on_image"))},
                              _settings.namesOnImage() ? 1 : 0, 38);
    _mode->setObjectName(QStringLiteral("welcome_mode_switch"));
    connect(_mode, &SegmentedTabs::chosen, this, [this](int index) {
        const QString mode =
            index == 1 ? QString::fromLatin1(WelcomeSettings::kNameOnImage) : QStringLiteral("default");
        // Choosing the current mode again neither rebuilds the rows nor sends anything.
        if (mode == _settings.mode)
            return;
        _settings.mode = mode;
        _mode->setSelected(index);
        // The rows look and behave differently in each mode, so they are built anew.
        refreshImages();
        save();
    });
    column->addWidget(_mode);
    _modeNote = serverSettingsNote(l10n::tr(QStringLiteral("welcome_mode_name_on_image_desc")),
                                   AppColors::textTertiary());
    column->addWidget(_modeNote);

    column->addSpacing(8);
    auto* imageArea = new QWidget;
    auto* imageColumn = new QVBoxLayout(imageArea);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->setSpacing(8);
    imageColumn->addWidget(serverSettingsCaption(QStringLiteral("welcome_images")));
    // The picture rows get a container of their own, so refreshImages can empty its layout without
    // touching the caption or the upload button.
    auto* rows = new QWidget;
    _images = new QVBoxLayout(rows);
    _images->setContentsMargins(0, 0, 0, 0);
    _images->setSpacing(8);
    imageColumn->addWidget(rows);
    auto* uploadRow = new QHBoxLayout;
    _upload = new QPushButton(welcomeUploadIcon(), l10n::tr(QStringLiteral("welcome_upload_image")));
    _upload->setObjectName(QStringLiteral("welcome_upload_image"));
    _upload->setProperty("variant", QStringLiteral("outlined"));
    _upload->setCursor(Qt::PointingHandCursor);
    connect(_upload, &QPushButton::clicked, this,
            [this] { spawn(pickImage(), this, QStringLiteral("picking a welcome image")); });
    _uploadSpinner = new BusyRing(14, 2);
    _uploadSpinner->hide();
    uploadRow->addWidget(_uploadSpinner);
    uploadRow->addWidget(_upload);
    uploadRow->addStretch(1);
    imageColumn->addLayout(uploadRow);
    // The drop zone keeps this callback itself, with no connection that ends with the tab, so the
    // callback holds a guarded pointer.
    QPointer<ServerWelcomeTab> self(this);
    auto* zone = new UploadDropZone(
        imageArea, l10n::tr(QStringLiteral("drop_welcome_images")),
        [self](const QList<DroppedFile>& files) {
            if (self)
                spawn(self->dropImages(files), self, QStringLiteral("dropping welcome images"));
        },
        true);
    zone->setObjectName(QStringLiteral("welcome_images_drop"));
    column->addWidget(zone);
    column->addStretch(1);
    // Must come after the mode note, the upload button and its spinner are created, because it
    // uses all three.
    refreshImages();
    return body;
}

// Top-level text channels only: threads are left out.
void ServerWelcomeTab::fillChannels() {
    QPointer<ServerWelcomeTab> self(this);
    spawn<ChannelLoadResult>(
        ChannelService::instance().loadChannelsResult(), this, QStringLiteral("listing the welcome channels"),
        [self](ChannelLoadResult loaded) {
            if (!self)
                return;
            // The busy bar goes away on either outcome; the list or the error note then takes its
            // place.
            self->_channelLoading->hide();
            if (loaded.failed) {
                self->_channelError->show();
                return;
            }
            QComboBox* box = self->_channel;
            for (const Channel& channel : std::as_const(loaded.channels))
                if (channel.isText() && !channel.parentChannelId)
                    box->addItem(QStringLiteral("#") + channel.name, channel.id);
            // With no stored channel, or one that is not in the list, the index is -1 and the box
            // shows its placeholder. The stored id itself is left alone until the user picks a
            // channel.
            box->setCurrentIndex(self->_settings.channelId ? box->findData(*self->_settings.channelId) : -1);
            box->show();
        });
}

// Rebuilds the whole list from _settings and brings the upload button in line with _uploading.
// Call it after any change to the pictures, their overlays, the mode or the upload state.
void ServerWelcomeTab::refreshImages() {
    // The layout exists only once the form is built; before that there is nothing to refresh.
    if (!_images)
        return;
    // takeAt hands the item over but leaves its widget a child of the container, so both have to
    // be deleted.
    while (QLayoutItem* item = _images->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _modeNote->setVisible(_settings.namesOnImage());
    if (_settings.imageUrls.isEmpty())
        _images->addWidget(
            serverSettingsNote(l10n::tr(QStringLiteral("welcome_no_images")), AppColors::textTertiary()));
    for (int index = 0; index < _settings.imageUrls.size(); ++index)
        _images->addWidget(imageRow(index, _settings.imageUrls[index]));
    _upload->setEnabled(!_uploading);
    _upload->setIcon(_uploading ? QIcon() : welcomeUploadIcon());
    _uploadSpinner->setVisible(_uploading);
}

QWidget* ServerWelcomeTab::imageRow(int index, const QString& url) {
    const bool namesOnImage = _settings.namesOnImage();
    const std::optional<WelcomeOverlay> overlay = _settings.overlayFor(url);
    std::function<void()> onTap;
    // The row is tied to the address and not to its position, so the editor still refers to the
    // same picture if the list changes while it is open.
    if (namesOnImage)
        onTap = [this, url] { spawn(editOverlay(url), this, QStringLiteral("placing the welcome name")); };
    auto* row = new WelcomeImageRow(std::move(onTap));
    if (namesOnImage)
        row->setObjectName(QStringLiteral("welcome_image_place_") + QString::number(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* thumb = new WelcomePicture(url, QSize(kWelcomeThumbSide, kWelcomeThumbSide), true);
    // Clicks on the thumbnail fall through to the row, which opens the editor.
    thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The preview fills the overlay's text with a translated sample user name and this server's
    // name.
    if (namesOnImage && overlay)
        thumb->setOverlay(overlay, WelcomeOverlay::render(
                                       overlay->text, l10n::tr(QStringLiteral("welcome_overlay_username")),
                                       _screen.server().name));
    layout->addWidget(thumb);
    if (!namesOnImage) {
        QLabel* address = serverSettingsNote(url, AppColors::textSecondary());
        address->setWordWrap(false);
        // Cutting in the middle keeps both the start and the end of a long address within 320 px;
        // the tooltip has it in full.
        address->setText(address->fontMetrics().elidedText(url, Qt::ElideMiddle, 320));
        address->setToolTip(url);
        layout->addWidget(address, 1);
    } else {
        auto* mark = new QLabel;
        mark->setPixmap(overlay ? homeIcon(HomeIcon::check, AppColors::success(), 18).pixmap(18, 18)
                                : homeIcon(HomeIcon::edit, AppColors::primary(), 18).pixmap(18, 18));
        layout->addWidget(mark);
        QLabel* state = serverSettingsNote(l10n::tr(overlay ? QStringLiteral("welcome_overlay_placed")
                                                            : QStringLiteral("welcome_overlay_place")),
                                           AppColors::onSurface70());
        // At most two lines plus 2 px: a line spacing of 15 gives 32.
        state->setMaximumHeight(state->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(state, 1);
    }
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("welcome_image_delete_") + QString::number(index));
    remove->setIcon(homeIcon(HomeIcon::close, AppColors::statusText(AppColors::danger()), 18));
    remove->setToolTip(l10n::tr(QStringLiteral("delete")));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    // The index is right only until the list changes: after the first of three pictures is
    // removed, the former second is number 0. The refresh therefore rebuilds the remaining rows
    // with new numbers.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        _settings.removeImage(index);
        refreshImages();
        save();
    });
    layout->addWidget(remove);
    return row;
}

void ServerWelcomeTab::save() {
    // The task gets no owner, so deleting the tab does not end the request. The changes are taken
    // from _settings now, and later edits need a save of their own.
    spawn(sendWelcomeSettings(_settings.changes(), &_screen, this), nullptr,
          QStringLiteral("saving the welcome settings"));
}

QCoro::Task<> ServerWelcomeTab::pickImage() {
    // One upload at a time; the button is disabled meanwhile, but this method is public and can be
    // called without it.
    if (_uploading)
        co_return;
    QPointer<ServerWelcomeTab> self(this);
    auto picking = pickSettingsFile(this, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    const std::optional<ChosenFile> picked = co_await picking;
    // A cancelled dialog and an empty file both end here without a message.
    if (!self || !picked || picked->bytes.isEmpty())
        co_return;
    // The type comes from the part after the last dot: "team.photo.png" gives "png", and a name
    // without a dot is passed whole.
    co_await addImage(picked->bytes, imageMimeFromExtension(picked->name.section(u'.', -1)), picked->name);
}

// One after the other, so that each picture is confirmed by itself.
QCoro::Task<> ServerWelcomeTab::dropImages(QList<DroppedFile> files) {
    QPointer<ServerWelcomeTab> self(this);
    for (const DroppedFile& file : files) {
        // Checked before each file, since the previous one may have waited a long time. If the tab
        // is gone or another upload is running, the remaining files are skipped.
        if (!self || _uploading)
            co_return;
        // A type that came with the drop wins over the one guessed from the extension.
        const std::optional<QString> mimeType =
            file.mimeType ? file.mimeType : imageMimeFromExtension(file.extension());
        auto adding = addImage(file.bytes, mimeType, file.name);
        co_await adding;
    }
}

// Asks for confirmation, uploads, then appends the resulting address and saves. Both the file
// picker and the drop zone end up here.
QCoro::Task<> ServerWelcomeTab::addImage(QByteArray bytes, std::optional<QString> mimeType,
                                         QString fileName) {
    QPointer<ServerWelcomeTab> self(this);
    auto asking = _screen.confirmImageUpload(bytes);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    // Set only after the confirmation, so declining leaves no state to undo.
    _uploading = true;
    refreshImages();
    // The bytes are moved away here, which is why the confirmation has to read them earlier.
    auto uploading = StorageService::instance().uploadCommunityImage(
        std::move(bytes), std::move(fileName), std::move(mimeType), QStringLiteral("welcome_image"));
    const CommunityUploadResult result = co_await uploading;
    if (!self)
        co_return;
    // Reset before the result is examined, so that the refresh on either path enables the button
    // again.
    _uploading = false;
    // A missing address means failure: the list stays as it was, and the service's own message
    // shows if it gave one.
    if (!result.url) {
        refreshImages();
        _screen.showStatus(result.error.value_or(l10n::tr(QStringLiteral("error_prefix"))), true);
        co_return;
    }
    _settings.imageUrls << ApiConfig::instance().resolveAttachmentUrl(*result.url);
    refreshImages();
    save();
}

QCoro::Task<> ServerWelcomeTab::editOverlay(QString url) {
    QPointer<ServerWelcomeTab> self(this);
    auto editing = WelcomeOverlayEditor::edit(this, url, _settings.overlayFor(url), _screen.server().name);
    const std::optional<WelcomeOverlay> placed = co_await editing;
    // Closing the editor without a result leaves the earlier placement as it was and sends
    // nothing.
    if (!self || !placed)
        co_return;
    _settings.setOverlay(url, *placed);
    refreshImages();
    save();
}

} // namespace belmiq
