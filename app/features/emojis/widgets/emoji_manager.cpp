/*
 * Shows a list of custom emojis as a grid of tiles and lets a permitted user upload and delete
 * them. Loading, socket events, uploads and deletions change the one list _emojis; rebuildGrid
 * then makes new tiles from it, refresh brings the counter, button and labels into line, and
 * placeTiles sets the geometry. Uploads start from the file picker or a drop, and both end in
 * upload(), which checks type and size, asks for a name and then sends. This work runs in
 * coroutines that may resume after the widget is gone, so they test a QPointer after a wait before
 * touching members.
 */
#include "features/emojis/widgets/emoji_manager.h"

#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/emojis/services/emoji_picker_live.h"
#include "features/settings/settings_seams.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Pixel sizes for placeTiles and the tiles. kTileMax only decides the number of columns; the side
// of a tile follows from the width the columns share.
constexpr int kTileMax = 100;
constexpr int kTileGap = 8;
constexpr int kInset = 16;
constexpr double kPictureSize = 52;

// The emoji drop area: it takes drops only while the user may upload here.
class EmojiDropZone : public UploadDropZone {
public:
    EmojiDropZone(QWidget* child, OnFiles onFiles, std::function<bool()> active)
        : UploadDropZone(child, l10n::tr(QStringLiteral("drop_emoji")), std::move(onFiles), true, 12)
        , _active(std::move(active)) {
        setObjectName(QStringLiteral("emoji_drop"));
    }

protected:
    // The predicate is asked at each event, not once at construction, so a right granted or
    // withdrawn later counts without making a new zone.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (_active())
            UploadDropZone::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (_active())
            UploadDropZone::dragMoveEvent(event);
    }
    // Asked again here because the right may end between the start of a drag and its drop.
    void dropEvent(QDropEvent* event) override {
        if (_active())
            UploadDropZone::dropEvent(event);
    }

private:
    std::function<bool()> _active;
};

// Rethrowing is the only way to learn the type inside an exception_ptr. A null pointer and any
// exception other than ApiException both give nullopt, and nothing escapes to the caller.
std::optional<int> apiStatusOf(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return failure.status;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// Takes the extension without its dot, in any case: "PNG" gives image/png, while "jpg" gives
// nullopt, which upload() treats as a refused type.
std::optional<QString> emojiMimeFromExtension(const QString& extension) {
    const QString ext = extension.toLower();
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (ext == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return std::nullopt;
}

// Turns a file name into a suggestion that isValidEmojiName accepts. "My Cat!!.PNG" loses its
// extension, becomes "my cat!!", then "my_cat__", then "my_cat_" and at last "my_cat".
QString deriveEmojiName(const QString& fileName) {
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9_]"));
    static const QRegularExpression runs(QStringLiteral("_+"));
    static const QRegularExpression ends(QStringLiteral("^_|_$"));
    QString name = fileName;
    // A name that starts with its only dot (".png") keeps it, as nothing would be left.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Above 0, not 0 or above: ".png" stays whole here and ends up as "png".
    if (dot > 0)
        name.truncate(dot);
    // Lower case comes first, as the next pattern would turn capitals into underscores.
    name = name.toLower();
    name.replace(outside, QStringLiteral("_"));
    // Runs are collapsed before the ends are trimmed, since the trim takes just one underscore
    // from each end.
    name.replace(runs, QStringLiteral("_"));
    name.replace(ends, QString());
    // A name made of signs alone, such as "!!!.gif", is empty by now, and one character is below
    // the minimum of 2, so both get the fixed name.
    if (name.size() < 2)
        return QStringLiteral("emoji");
    // The cut comes last and keeps to the upper bound of 32. It may leave an underscore at the
    // end, which the name rule allows.
    return name.left(32);
}

// The anchored pattern must cover the whole text; without it "my cat" would pass because "my"
// matches on its own.
bool isValidEmojiName(const QString& name) {
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_]{2,32}")));
    return shape.match(name).hasMatch();
}

// Maps a failed upload to a translation key. Failures without an HTTP status count as 0 and so
// reach the default, like statuses not listed.
QString emojiUploadErrorKey(const std::exception_ptr& error) {
    switch (apiStatusOf(error).value_or(0)) {
    case 400:
        return QStringLiteral("emoji_rejected");
    case 403:
        return QStringLiteral("emoji_limit_reached");
    case 409:
        return QStringLiteral("emoji_name_taken");
    case 503:
        return QStringLiteral("emoji_storage_unavailable");
    default:
        return QStringLiteral("emoji_upload_failed");
    }
}

QString emojiDeleteErrorKey(const std::exception_ptr& error) {
    // An empty optional never equals 404, so a failure without a status gets the general message.
    return apiStatusOf(error) == 404 ? QStringLiteral("emoji_already_gone")
                                     : QStringLiteral("emoji_delete_failed");
}

EmojiNameDialog::EmojiNameDialog(const QString& suggested, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("emoji_name_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("emoji_name_title")));
    setMinimumWidth(360);

    auto* title = new QLabel(windowTitle());
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    _field = new QLineEdit(suggested);
    _field->setObjectName(QStringLiteral("emoji_name_field"));
    _field->setPlaceholderText(QStringLiteral("my_emoji"));
    // The suggestion starts out selected, so typing replaces it at once.
    _field->selectAll();

    _error = new QLabel;
    _error->setObjectName(QStringLiteral("emoji_name_error"));
    _error->setFont(appFont(12));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
    // Stays hidden until tryAccept refuses a name.
    _error->hide();

    auto* helper = new QLabel(l10n::tr(QStringLiteral("emoji_name_helper")));
    helper->setFont(appFont(12));
    helper->setWordWrap(true);
    helper->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));

    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("emoji_name_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* upload = buttons->addButton(l10n::tr(QStringLiteral("upload")), QDialogButtonBox::AcceptRole);
    upload->setObjectName(QStringLiteral("emoji_name_upload"));
    // Makes Enter in the field press upload, and so run the same check as a click.
    upload->setDefault(true);
    // Checked only when upload is pressed: typing never shows the error.
    connect(buttons, &QDialogButtonBox::accepted, this, &EmojiNameDialog::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(_field);
    column->addWidget(_error);
    column->addWidget(helper);
    column->addSpacing(4);
    column->addWidget(buttons);
    _field->setFocus();
}

// Both the check in tryAccept and the result of ask() read the name through here, so spaces around
// it neither fail the check nor reach the upload.
QString EmojiNameDialog::name() const {
    return _field->text().trimmed();
}

// Stands between the upload button and accept(): a refused name leaves the dialog open with its
// text kept, so the accepted signal implies a valid name.
void EmojiNameDialog::tryAccept() {
    if (!isValidEmojiName(name())) {
        _error->setText(l10n::tr(QStringLiteral("emoji_name_invalid")));
        _error->show();
        return;
    }
    accept();
}

// Shows the dialog and waits for its end without blocking the event loop. Gives the checked name,
// or nullopt when the dialog was cancelled or ended without a result.
QCoro::Task<std::optional<QString>> EmojiNameDialog::ask(QWidget* parent, QString suggested) {
    QPointer<EmojiNameDialog> dialog = new EmojiNameDialog(suggested, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The name is read before the dialog goes: it deletes itself once closed.
    auto name = std::make_shared<QString>();
    // The string is shared by the lambda and this coroutine, so it survives the dialog. accepted
    // is emitted while the dialog still exists, which makes reading the field possible here.
    connect(dialog, &QDialog::accepted, dialog, [dialog, name] { *name = dialog->name(); });
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *name;
}

// An empty onDelete makes a tile without a delete button. That is settled here for the life of the
// tile, so a change of rights needs new tiles.
EmojiTile::EmojiTile(const CustomEmoji& emoji, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
    , _emoji(emoji)
    , _picture(
          new CustomEmojiInline(emoji.id, emoji.name, std::nullopt, emoji.animated, kPictureSize, this)) {
    setObjectName(QStringLiteral("emoji_tile"));
    setAttribute(Qt::WA_Hover);
    setToolTip(u':' + emoji.name + u':');
    // The tile paints the picture itself, so it has to repaint whenever the picture reports a
    // change.
    connect(_picture, &CustomEmojiInline::changed, this, qOverload<>(&QWidget::update));
    if (onDelete) {
        _delete = new QToolButton(this);
        _delete->setObjectName(QStringLiteral("emoji_tile_delete"));
        _delete->setFixedSize(20, 20);
        _delete->setIcon(homeIcon(HomeIcon::close, Qt::white, 12));
        _delete->setIconSize(QSize(12, 12));
        _delete->setCursor(Qt::PointingHandCursor);
        _delete->setStyleSheet(
            QStringLiteral("QToolButton { background: rgba(0,0,0,190); border: none; border-radius: 10px; }"
                           "QToolButton:hover { background: rgba(0,0,0,230); }"));
        // Shown by setHovered only while the pointer is over the tile.
        _delete->hide();
        connect(_delete, &QToolButton::clicked, this, std::move(onDelete));
    }
}

void EmojiTile::setHovered(bool hovered) {
    if (_hovered == hovered)
        return;
    _hovered = hovered;
    // _delete is null on tiles that can't be deleted; only the colours change there.
    if (_delete)
        _delete->setVisible(hovered);
    update();
}

void EmojiTile::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void EmojiTile::leaveEvent(QEvent*) {
    setHovered(false);
}

void EmojiTile::resizeEvent(QResizeEvent*) {
    // Keeps the button 4 pixels from the top corner at the end of the reading direction. A tile 93
    // wide puts it at x = 93 - 20 - 4 = 69, or at 4 in a right-to-left layout.
    if (_delete)
        _delete->move(isRightToLeft() ? 4 : width() - _delete->width() - 4, 4);
}

void EmojiTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the 1 pixel outline lies on whole pixels and isn't cut off
    // at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, _hovered ? AppColors::hover() : AppColors::onSurfaceAlpha(0.03));
    painter.setPen(QPen(_hovered ? AppColors::onSurface24() : AppColors::onSurface10(), 1));
    painter.drawPath(shape);

    QFont nameFont(QStringLiteral("monospace"));
    nameFont.setStyleHint(QFont::Monospace);
    nameFont.setPixelSize(10);
    const QFontMetricsF metrics(nameFont);
    const double nameHeight = metrics.height();
    // The 10 is the 4 pixels above the picture area plus the 6 below the name. For a tile 93 high
    // with a name 12 high the area is 71, and a picture 52 high starts at (71 - 52) / 2 + 4 =
    // 13.5.
    const double pictureArea = height() - nameHeight - 10;
    const QSizeF pictureSize = _picture->size();
    const QRectF picture(
        QPointF((width() - pictureSize.width()) / 2, (pictureArea - pictureSize.height()) / 2 + 4),
        pictureSize);
    _picture->paint(painter, picture);

    painter.setFont(nameFont);
    painter.setPen(AppColors::textSecondary());
    const QRectF nameBox(6, height() - nameHeight - 6, width() - 12, nameHeight);
    painter.drawText(nameBox, Qt::AlignCenter,
                     metrics.elidedText(_emoji.name, Qt::ElideRight, nameBox.width()));

    if (_emoji.animated) {
        QFont badgeFont = appFont(9);
        badgeFont.setWeight(QFont::Bold);
        const QFontMetricsF badgeMetrics(badgeFont);
        const QString gif = QStringLiteral("GIF");
        const double badgeWidth = badgeMetrics.horizontalAdvance(gif) + 8;
        // The badge takes the corner opposite the delete button in both layout directions, so the
        // two don't share a corner.
        const QRectF badge(isRightToLeft() ? width() - badgeWidth - 5 : 5, 5, badgeWidth,
                           badgeMetrics.height() + 2);
        QPainterPath pill;
        pill.addRoundedRect(badge, 4, 4);
        painter.fillPath(pill, AppColors::primary());
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, gif);
    }
}

// Builds the widgets, subscribes to events if the source has a server scope, and then starts the
// first load. refresh and rebuildGrid use these widgets without null checks, so they must all
// exist before the load begins.
EmojiManager::EmojiManager(EmojiManagerSource source, int limit, bool canManage, QWidget* parent)
    : QWidget(parent)
    , _source(std::move(source))
    , _limit(limit)
    , _canManage(canManage) {
    setObjectName(QStringLiteral("emoji_manager"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(kInset, kInset, kInset, 8);
    _counter = new QLabel;
    _counter->setObjectName(QStringLiteral("emoji_counter"));
    _counter->setFont(appFont(13));
    _counter->setWordWrap(true);
    top->addWidget(_counter, 1);
    _uploadSpinner = new BusyRing(16, 2);
    _uploadSpinner->setFixedSize(20, 20);
    _uploadSpinner->hide();
    top->addWidget(_uploadSpinner);
    _uploadButton = new QPushButton(l10n::tr(QStringLiteral("emoji_upload")));
    _uploadButton->setObjectName(QStringLiteral("emoji_upload_button"));
    _uploadButton->setIcon(homeIcon(HomeIcon::add, Qt::white, 16));
    _uploadButton->setCursor(Qt::PointingHandCursor);
    connect(_uploadButton, &QPushButton::clicked, this,
            [this] { spawn(pickAndUpload(), this, QStringLiteral("uploading an emoji")); });
    top->addWidget(_uploadButton);
    column->addLayout(top);

    _errorLabel = new QLabel;
    _errorLabel->setObjectName(QStringLiteral("emoji_error"));
    _errorLabel->setFont(appFont(13));
    _errorLabel->setContentsMargins(kInset, 0, kInset, 8);
    _errorLabel->hide();
    column->addWidget(_errorLabel);

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _gridHost = new QWidget;
    _gridHost->setObjectName(QStringLiteral("emoji_grid"));
    // Passes resizes of the host to placeTiles. That method reads the viewport of _scroll, so
    // _scroll has to be set by now.
    _gridHost->installEventFilter(this);
    _scroll->setWidget(_gridHost);
    _scroll->viewport()->setAutoFillBackground(false);
    _gridHost->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);

    _loadingRing = new BusyRing(28, 3, this);
    _emptyLabel = new QLabel(l10n::tr(QStringLiteral("emoji_empty")), this);
    _emptyLabel->setObjectName(QStringLiteral("emoji_empty"));
    _emptyLabel->setAlignment(Qt::AlignCenter);
    _emptyLabel->setWordWrap(true);
    _emptyLabel->setFont(appFont(14));
    // This layout holds just the ring and the empty text. Tiles are children of the same host but
    // stay out of the layout, as placeTiles gives them their geometry.
    auto* overlayColumn = new QVBoxLayout(_gridHost);
    overlayColumn->setContentsMargins(kInset, kInset, kInset, kInset);
    overlayColumn->addWidget(_loadingRing, 0, Qt::AlignCenter);
    overlayColumn->addWidget(_emptyLabel, 0, Qt::AlignCenter);

    auto* zone = new EmojiDropZone(
        content,
        [self = QPointer<EmojiManager>(this)](const QList<DroppedFile>& files) {
            if (self)
                spawn(self->drop(files), self, QStringLiteral("uploading dropped emojis"));
        },
        [self = QPointer<EmojiManager>(this)] { return self && self->_canManage; });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(zone);

    if (_source.serverScope)
        followEvents();
    refresh();
    spawn(load(), this, QStringLiteral("loading emojis"));
}

// The limit affects the counter and the upload button but no tile, so the grid stays as it is.
void EmojiManager::setLimit(int limit) {
    _limit = limit;
    refresh();
}

void EmojiManager::setCanManage(bool canManage) {
    if (_canManage == canManage)
        return;
    _canManage = canManage;
    refresh();
    // Tiles get their delete button on construction, so they have to be made again.
    rebuildGrid();
}

// Gives, for example, "12/50" with a limit of 50 and plain "12" when unlimited, set into the
// translated text in place of {count}.
QString EmojiManager::counterText() const {
    const QString count = unlimited() ? QString::number(_emojis.size())
                                      : QString::number(_emojis.size()) + u'/' + QString::number(_limit);
    return l10n::tr(_source.subtitleKey).replace(QStringLiteral("{count}"), count);
}

// Fetches the list and replaces _emojis with it. A failure leaves the list alone and sets the
// error line. emojisChanged goes out in both cases.
QCoro::Task<> EmojiManager::load() {
    QPointer<EmojiManager> self(this);
    _loading = true;
    _error.reset();
    refresh();
    try {
        auto loading = _source.load();
        QList<CustomEmoji> loaded = co_await loading;
        // The manager may have been destroyed during the wait; from here on a member may be
        // touched only if self is still set. The catch branch needs the same test.
        if (!self)
            co_return;
        _emojis = std::move(loaded);
        // Must be cleared before rebuildGrid runs, which makes no tiles while _loading is set.
        _loading = false;
    } catch (...) {
        if (!self)
            co_return;
        _loading = false;
        _error = l10n::tr(QStringLiteral("emoji_load_failed"));
    }
    refresh();
    rebuildGrid();
    emit emojisChanged();
}

// Keeps the list up to date with additions and removals reported by the socket. The source's own
// socket goes before the community one; with neither, the list changes only through loading and
// this manager's own actions.
void EmojiManager::followEvents() {
    WsClient* socket = _source.socket ? _source.socket : ApiConfig::instance().communityWs();
    if (!socket)
        return;
    // The connections end with this manager: it is their context.
    connect(socket->on(QStringLiteral("emoji_added")), &WsEventChannel::event, this,
            [this](const Json& event) {
                const std::optional<CustomEmoji> emoji = addedEmojiOf(event);
                if (!emoji)
                    return;
                // The record is known: its tile needs no look-up.
                CustomEmojiService::instance().primeCache({*emoji});
                putFirst(*emoji);
                rebuildGrid();
                emit emojisChanged();
            });
    connect(socket->on(QStringLiteral("emoji_removed")), &WsEventChannel::event, this,
            [this](const Json& event) {
                const std::optional<QString> id = removedEmojiIdOf(event);
                if (!id)
                    return;
                dropId(*id);
                rebuildGrid();
                emit emojisChanged();
            });
}

// Removing the id first keeps each id in the list once. If an upload is reported by both its reply
// and a socket event, the second report replaces the first instead of adding a tile.
void EmojiManager::putFirst(const CustomEmoji& emoji) {
    dropId(emoji.id);
    _emojis.prepend(emoji);
}

// Does nothing for an unknown id, so a removal may be reported more than once.
void EmojiManager::dropId(const QString& id) {
    _emojis.removeIf([&](const CustomEmoji& e) { return e.id == id; });
}

// Every notice of the manager tells of a refusal or a failure.
void EmojiManager::showNotice(const QString& key) {
    // An upload or deletion can fail after the user has left the page; its notice is then dropped.
    if (!isVisible())
        return;
    TransientNotice notice;
    notice.text = l10n::tr(key);
    notice.failure = true;
    showTransientNotice(notice);
}

QCoro::Task<> EmojiManager::pickAndUpload() {
    QPointer<EmojiManager> self(this);
    auto picking = pickSettingsFile(this, QStringLiteral("Images (*.gif *.png *.webp)"));
    std::optional<ChosenFile> file = co_await picking;
    // A cancelled choice and an empty file both end here without a notice.
    if (!self || !file || file->bytes.isEmpty())
        co_return;
    const qsizetype dot = file->name.lastIndexOf(QLatin1Char('.'));
    // "cat.min.PNG" gives "PNG". A name without a dot is taken as the extension itself, so "png"
    // is accepted further on and "photo" is refused as a type.
    const QString extension = dot < 0 ? file->name : file->name.mid(dot + 1);
    auto uploading = upload(file->bytes, file->name, extension);
    co_await uploading;
}

// Takes the files one after another, each with its own name dialog. The list is passed by value
// because it has to last across the waits.
QCoro::Task<> EmojiManager::drop(QList<DroppedFile> files) {
    QPointer<EmojiManager> self(this);
    for (const DroppedFile& file : files) {
        // Tested before each file, as the previous one may have filled the last place: with 49 of
        // 50 taken and three files dropped, a successful first upload ends the loop. An upload
        // already running ends it too.
        if (!self || _uploading || (!unlimited() && _emojis.size() >= _limit))
            co_return;
        auto uploading = upload(file.bytes, file.name, file.extension());
        co_await uploading;
    }
}

// The shared end of picking and dropping. Type and size are checked before the dialog opens, so
// the user isn't asked to name a file that will be refused.
QCoro::Task<> EmojiManager::upload(QByteArray bytes, QString fileName, QString extension) {
    QPointer<EmojiManager> self(this);
    const std::optional<QString> mimeType = emojiMimeFromExtension(extension);
    if (!mimeType) {
        showNotice(QStringLiteral("emoji_invalid_type"));
        co_return;
    }
    if (bytes.size() > kMaxEmojiBytes) {
        showNotice(QStringLiteral("emoji_too_large"));
        co_return;
    }
    auto asking = EmojiNameDialog::ask(this, deriveEmojiName(fileName));
    const std::optional<QString> name = co_await asking;
    if (!name || !self)
        co_return;
    // Set only after a name was given, so cancelling the dialog leaves no busy state behind.
    // refresh disables the button and shows the spinner.
    _uploading = true;
    refresh();
    std::exception_ptr failure;
    try {
        auto sending = _source.upload(EmojiUpload{*name, bytes, fileName, *mimeType});
        const CustomEmoji created = co_await sending;
        if (!self)
            co_return;
        putFirst(created);
    } catch (...) {
        // Kept for later so that success and failure share the lines that end the busy state.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Has to be reset before refresh, or the button would stay disabled and the spinner visible.
    _uploading = false;
    refresh();
    if (failure) {
        showNotice(emojiUploadErrorKey(failure));
        co_return;
    }
    rebuildGrid();
    emit emojisChanged();
}

// Takes the emoji by value: a socket event can rebuild the grid while the question is open, which
// deletes the tile and the handler that held the emoji.
QCoro::Task<> EmojiManager::remove(CustomEmoji emoji) {
    QPointer<EmojiManager> self(this);
    auto asking = ConfirmDialog::ask(
        this, ConfirmQuestion{
                  QStringLiteral("emoji_delete"), l10n::tr(QStringLiteral("emoji_delete_title")),
                  l10n::tr(QStringLiteral("emoji_delete_body")).replace(QStringLiteral("{name}"), emoji.name),
                  l10n::tr(QStringLiteral("cancel")), l10n::tr(QStringLiteral("delete")), true});
    const bool confirmed = co_await asking;
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        auto deleting = _source.remove(emoji.id);
        co_await deleting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure leaves the list and its tiles as they are; the tile goes only after the source has
    // confirmed the deletion.
    if (failure) {
        showNotice(emojiDeleteErrorKey(failure));
        co_return;
    }
    dropId(emoji.id);
    rebuildGrid();
    refresh();
    emit emojisChanged();
}

// Derives the state of every fixed widget from the members, so it can be called at any time and as
// often as needed. Call it after a change to _loading, _uploading, _error, _limit or _canManage.
void EmojiManager::refresh() {
    _counter->setText(counterText());
    _counter->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    _uploadButton->setVisible(_canManage);
    // With a limit of 50 the button works at 49 emojis and is disabled at 50.
    _uploadButton->setEnabled(!_uploading && (unlimited() || _emojis.size() < _limit));
    _uploadSpinner->setVisible(_canManage && _uploading);
    _errorLabel->setVisible(_error.has_value());
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
    _loadingRing->setVisible(_loading);
    _emptyLabel->setVisible(!_loading && _emojis.isEmpty());
    _emptyLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
}

// Throws away all tiles and makes new ones in the order of _emojis. Pointers to tiles don't stay
// valid across this call.
void EmojiManager::rebuildGrid() {
    qDeleteAll(_tiles);
    // The list still holds the deleted pointers, and placeTiles goes through it, so it must be
    // emptied at once.
    _tiles.clear();
    if (!_loading) {
        for (const CustomEmoji& emoji : _emojis) {
            std::function<void()> onDelete;
            // Without the right to manage, onDelete stays empty and the tile gets no button.
            if (_canManage)
                onDelete = [this, emoji] { spawn(remove(emoji), this, QStringLiteral("deleting an emoji")); };
            auto* tile = new EmojiTile(emoji, std::move(onDelete), _gridHost);
            // A child added to a parent that is already visible stays hidden until it is shown.
            tile->show();
            _tiles.append(tile);
        }
    }
    refresh();
    placeTiles();
}

// Square tiles at most kTileMax wide that fill the row, kTileGap apart, inside the inset.
void EmojiManager::placeTiles() {
    // At least 1, as the viewport can be narrower than the two insets before it has its final
    // size.
    const int inner = std::max(1, _scroll->viewport()->width() - 2 * kInset);
    // Rounds inner / 108 up. For a viewport 532 wide, inner is 500, which gives 607 / 108 = 5
    // columns and a side of (500 - 32) / 5 = 93.
    const int columns = std::max(1, (inner + kTileGap + kTileMax - 1) / (kTileMax + kTileGap));
    const int side = std::max(24, (inner - (columns - 1) * kTileGap) / columns);
    const bool rtl = isRightToLeft();
    for (int i = 0; i < int(_tiles.size()); ++i) {
        const int row = i / columns;
        const int col = i % columns;
        const int x = kInset + col * (side + kTileGap);
        // Right to left mirrors x within the full width: at 532 the first tile moves from 16 to
        // 532 - 16 - 93 = 423.
        _tiles[i]->setGeometry(rtl ? inner + 2 * kInset - x - side : x, kInset + row * (side + kTileGap),
                               side, side);
    }
    const int rows = (int(_tiles.size()) + columns - 1) / columns;
    // Tiles outside a layout don't give the host a size, so its height is set by hand to make the
    // area scroll. Seven tiles in 5 columns make 2 rows: 32 + 186 + 8 = 226.
    _gridHost->setMinimumHeight(rows == 0 ? 0 : 2 * kInset + rows * side + (rows - 1) * kTileGap);
}

bool EmojiManager::eventFilter(QObject* watched, QEvent* event) {
    // The host is resized with the viewport, so a new width leads to a new number of columns. The
    // event is then passed on to the base and not consumed here.
    if (watched == _gridHost && event->type() == QEvent::Resize)
        placeTiles();
    return QWidget::eventFilter(watched, event);
}

} // namespace belmiq
