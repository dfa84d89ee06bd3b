/*
 * Shows what a join link leads to and carries the user into that server. load() fetches the
 * preview for the slug and leaves at once for a user who is already a member; otherwise refresh()
 * draws the loading, error or preview view from the stored state, so methods change that state
 * first and then call it. The main button joins, through a guest account when signed out, and the
 * login button sends a signed-out user to sign in. Joining ends in goToServer() or in an error
 * line under the buttons. The ways out put what must be remembered into PendingJoin, then replace
 * the page stack with the sign-in gate.
 */
#include "features/servers/screens/join_preview_screen.h"

#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/pending_join.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/navigator.h"
#include "core/utils/spawn.h"
#include "features/auth/screens/auth_gate.h"
#include "features/auth/services/guest_accounts.h"
#include "features/auth/widgets/auth_form_parts.h"
#include "features/servers/widgets/server_glyphs.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kColumnWidth = 420;
constexpr int kIconSide = 80;
const QColor kOnlineGreen(0xFF43B581);

// A key's text; absent, null or of another type read as empty.
QString textOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                       : QString();
}

// Strict on type: an absent key, null, the number 1 or the text "true" all read as false.
bool isTrue(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// A count sent as a fraction is cut towards zero, so 12.9 gives 12; a missing or non-numeric value
// gives 0, which hides the online row.
qint64 countOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return 0;
    return found->is_number_integer() ? found->get<qint64>() : qint64(found->get<double>());
}

// The label comes back without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel* label(const QString& objectName, int pixelSize, const QColor& color, bool bold = false) {
    auto* text = new QLabel;
    text->setObjectName(objectName);
    QFont font = appFont(pixelSize);
    font.setBold(bold);
    text->setFont(font);
    // HexArgb keeps the alpha, which the translucent text colors such as onSurface70 rely on; the
    // plain name() would drop it.
    text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    text->setAlignment(Qt::AlignHCenter);
    return text;
}

// The page a way out of the preview leaves: the sign-in gate alone.
void replaceStackWithSignInGate(QWidget* from) {
    // The root navigator is preferred so that the whole stack goes; the one around the given
    // widget is the fallback, and with neither nothing happens.
    Navigator* pages = Navigator::root();
    if (!pages)
        pages = Navigator::of(from);
    if (pages)
        pages->replaceAll(new AuthGate);
}

} // namespace

// The server's icon in a rounded square, or its letter on the accent when there is no usable
// picture.
class JoinServerIcon : public QWidget {
public:
    JoinServerIcon() {
        setObjectName(QStringLiteral("join_server_icon"));
        setFixedSize(kIconSide, kIconSide);
        // Both handlers compare with the key of the current request, so an answer for an address
        // shown earlier does not repaint the tile. A failure repaints too, which brings back the
        // letter.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this](const QString& key) {
            if (key == request().entryKey())
                update();
        });
        connect(&ImageStore::instance(), &ImageStore::imageFailed, this, [this](const QString& key) {
            if (key == request().entryKey())
                update();
        });
    }
    // Sets the content, not the visibility. It hides QWidget::show() by name, so a call without
    // arguments on this type does not compile.
    void show(const QString& url, const QString& name, bool animate) {
        _url = url;
        _name = name;
        _animate = animate;
        update();
    }
    // Whether the letter tile stands in for the picture.
    bool showsLetter() const {
        // The letter also covers the time while the picture is still loading, not just a missing
        // address or a failed load.
        return _url.isEmpty() || ImageStore::instance().state(request()) != ImageState::ready;
    }
    // A first character outside the basic plane takes two UTF-16 units, and cutting after one
    // would leave half of it. " chess" gives "C", a leading emoji is kept whole, and a blank name
    // gives "?".
    static QString letterOf(const QString& name) {
        const QString trimmed = name.trimmed();
        return trimmed.isEmpty() ? QStringLiteral("?")
                                 : trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath square;
        square.addRoundedRect(box, 20, 20);
        std::optional<QImage> picture;
        if (!_url.isEmpty())
            picture = ImageStore::instance().image(request());
        // An absent or null picture falls through to the letter tile below, so the square is never
        // left unpainted.
        if (picture && !picture->isNull()) {
            painter.setClipPath(square);
            // The picture fills the square and its overhang is clipped: a 100 by 50 picture
            // becomes 160 by 80, centered, with 40 pixels cut off at the left and right.
            const QSizeF covered = QSizeF(picture->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(
                QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered), *picture);
            return;
        }
        painter.fillPath(square, AppColors::primary());
        QFont font = appFont(32);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, letterOf(_name));
    }

private:
    // Painting, state checks and the signal handlers all build their request here. They must agree
    // on it, since the handlers recognize their picture by the key derived from it.
    ImageRequest request() const {
        ImageRequest image;
        image.url = _url;
        // Twice the drawn side, 160 by 160, leaves enough pixels for screens with a scale factor
        // of 2.
        image.decodeBound = QSize(kIconSide * 2, kIconSide * 2);
        image.animate = _animate;
        return image;
    }

    QString _url;
    QString _name;
    bool _animate = false;
};

// Builds the three views side by side in one column; refresh() later shows one of them. They must
// all exist before the first refresh(), which writes to their widgets without null checks, and
// load() starts last, once the page is drawn as loading.
JoinPreviewScreen::JoinPreviewScreen(const QString& slug, std::optional<QString> inviteCode,
                                     std::optional<QString> channelId, QWidget* parent)
    : QWidget(parent)
    , _slug(slug)
    , _inviteCode(std::move(inviteCode))
    , _channelId(std::move(channelId)) {
    setObjectName(QStringLiteral("join_preview_screen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#join_preview_screen { background-color: %1; }")
                      .arg(AppColors::background().name(QColor::HexArgb)));

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("join_preview_column"));
    column->setMaximumWidth(kColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);

    auto* spinner = new BusyRing(32, 3);
    spinner->setObjectName(QStringLiteral("join_preview_loading"));
    _spinner = spinner;
    columnLayout->addWidget(_spinner, 0, Qt::AlignCenter);

    _errorView = new QWidget;
    _errorView->setObjectName(QStringLiteral("join_preview_error"));
    auto* errorLayout = new QVBoxLayout(_errorView);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(16);
    errorLayout->addWidget(new GlyphView(ServerGlyph::brokenLink, AppColors::textSecondary(), 48), 0,
                           Qt::AlignHCenter);
    _errorViewText = label(QStringLiteral("join_preview_error_text"), 16, AppColors::onSurface());
    _errorViewText->setWordWrap(true);
    errorLayout->addWidget(_errorViewText);
    QPushButton* continueButton = textButton(QStringLiteral("join_continue"));
    continueButton->setText(l10n::tr(QStringLiteral("join_continue")));
    connect(continueButton, &QPushButton::clicked, this, &JoinPreviewScreen::cancel);
    errorLayout->addWidget(continueButton, 0, Qt::AlignHCenter);
    columnLayout->addWidget(_errorView);

    _previewView = new QWidget;
    _previewView->setObjectName(QStringLiteral("join_preview"));
    columnLayout->addWidget(_previewView);
    buildPreview();

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The reported status is kept and from then on outranks the token check in signedIn(). The
    // refresh swaps the button texts and the login button when the user signs in or out while the
    // page is open.
    connect(&TokenManager::instance(), &TokenManager::authStateChanged, this, [this](AuthStatus status) {
        _authStatus = status;
        refresh();
    });
    refresh();
    spawn(load(), this, QStringLiteral("loading a join preview"));
}

// Creates the widgets of the preview once and leaves the server's data to refresh(), which fills
// them again on each change of state.
void JoinPreviewScreen::buildPreview() {
    auto* layout = new QVBoxLayout(_previewView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _inviter = label(QStringLiteral("join_inviter"), 13, AppColors::textSecondary());
    layout->addWidget(_inviter);
    layout->addSpacing(16);
    _icon = new JoinServerIcon;
    layout->addWidget(_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->addStretch(1);
    _name = label(QStringLiteral("join_preview_name"), 22, AppColors::onSurface(), true);
    nameRow->addWidget(_name);
    _verified = new GlyphView(ServerGlyph::verified, AppColors::primary(), 20);
    _verified->setObjectName(QStringLiteral("join_preview_verified"));
    nameRow->addWidget(_verified);
    nameRow->addStretch(1);
    layout->addLayout(nameRow);
    layout->addSpacing(6);

    _members = label(QStringLiteral("join_preview_members"), 13, AppColors::textSecondary());
    layout->addWidget(_members);
    _onlineRow = new QWidget;
    _onlineRow->setObjectName(QStringLiteral("join_preview_online"));
    auto* onlineLayout = new QHBoxLayout(_onlineRow);
    onlineLayout->setContentsMargins(0, 4, 0, 0);
    onlineLayout->setSpacing(6);
    onlineLayout->addStretch(1);
    auto* dot = new QWidget;
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(kOnlineGreen.name()));
    onlineLayout->addWidget(dot);
    _online = label(QStringLiteral("join_preview_online_text"), 12, kOnlineGreen);
    onlineLayout->addWidget(_online);
    onlineLayout->addStretch(1);
    layout->addWidget(_onlineRow);

    _description = label(QStringLiteral("join_preview_description"), 14, AppColors::onSurface70());
    _description->setWordWrap(true);
    layout->addSpacing(12);
    layout->addWidget(_description);
    layout->addSpacing(16);

    _inviteOnly = new QWidget;
    _inviteOnly->setObjectName(QStringLiteral("join_invite_only"));
    auto* inviteLayout = new QVBoxLayout(_inviteOnly);
    inviteLayout->setContentsMargins(0, 0, 0, 12);
    inviteLayout->setSpacing(8);
    auto* lockRow = new QHBoxLayout;
    lockRow->setSpacing(4);
    lockRow->addStretch(1);
    lockRow->addWidget(new GlyphView(ServerGlyph::lock, AppColors::textSecondary(), 14));
    QLabel* inviteOnlyText = label(QStringLiteral("join_invite_only_text"), 12, AppColors::textSecondary());
    inviteOnlyText->setText(l10n::tr(QStringLiteral("join_invite_only")));
    lockRow->addWidget(inviteOnlyText);
    lockRow->addStretch(1);
    inviteLayout->addLayout(lockRow);
    // The code from the link goes into the field at once, so for a private server the main button
    // is usable without typing. The text is set before textChanged is connected, hence no
    // refresh() runs while the later widgets are still missing.
    _codeField = new QLineEdit(_inviteCode.value_or(QString()));
    _codeField->setObjectName(QStringLiteral("join_code_field"));
    _codeField->setPlaceholderText(l10n::tr(QStringLiteral("paste_invite_code")));
    _codeField->setMinimumHeight(36);
    _codeField->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 0 10px; font-size: 14px; }")
            .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::onSurface().name()));
    // Each edit refreshes the page because needsCode() reads this field to enable or disable the
    // main button.
    connect(_codeField, &QLineEdit::textChanged, this, &JoinPreviewScreen::refresh);
    inviteLayout->addWidget(_codeField);
    layout->addWidget(_inviteOnly);

    _mainButton = primaryButton(QStringLiteral("join_main_button"));
    _mainBusy = busyRingIn(_mainButton);
    // The choice between joining and starting a guest account is made at the press, not when the
    // button is built, as the sign-in state can change in between.
    connect(_mainButton, &QPushButton::clicked, this, [this] {
        if (signedIn())
            spawn(onJoinPressed(), this, QStringLiteral("joining a server"));
        else
            spawn(joinAsGuest(), this, QStringLiteral("joining a server as a guest"));
    });
    layout->addWidget(_mainButton);
    layout->addSpacing(8);

    _loginButton = new QPushButton(l10n::tr(QStringLiteral("join_login_to_join")));
    _loginButton->setObjectName(QStringLiteral("join_login_to_join"));
    _loginButton->setMinimumHeight(44);
    _loginButton->setCursor(Qt::PointingHandCursor);
    _loginButton->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                       " border-radius: 10px; font-weight: 600; font-size: 14px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { color: %4; border-color: %4; }")
            .arg(AppColors::onSurface().name(), AppColors::onSurface24().name(QColor::HexArgb),
                 AppColors::hover().name(QColor::HexArgb), AppColors::onSurface24().name(QColor::HexArgb)));
    // The button is visible when signed out, where onJoinPressed() finds no access token and goes
    // to sign-in with the join remembered.
    connect(_loginButton, &QPushButton::clicked, this,
            [this] { spawn(onJoinPressed(), this, QStringLiteral("joining a server")); });
    layout->addWidget(_loginButton);
    layout->addSpacing(4);

    QPushButton* cancelButton = textButton(QStringLiteral("join_cancel"));
    cancelButton->setText(l10n::tr(QStringLiteral("cancel")));
    connect(cancelButton, &QPushButton::clicked, this, &JoinPreviewScreen::cancel);
    layout->addWidget(cancelButton, 0, Qt::AlignHCenter);

    _errorLine = label(QStringLiteral("join_error"), 13, AppColors::statusText(AppColors::danger()));
    _errorLine->setWordWrap(true);
    layout->addWidget(_errorLine);
}

// The field is overwritten just for a new, non-empty code. The same code again, an empty one or
// none leaves alone what the user has typed.
void JoinPreviewScreen::setInviteCode(std::optional<QString> inviteCode) {
    // Compared before the move below, which replaces the old value.
    const bool changed = inviteCode != _inviteCode;
    _inviteCode = std::move(inviteCode);
    if (changed && _inviteCode && !_inviteCode->isEmpty())
        _codeField->setText(*_inviteCode);
}

// A boolean is_public_effective decides, even against is_public: effective false with is_public
// true counts as private. When it is absent, null or of another type, is_public decides, and
// without that the server is private.
bool JoinPreviewScreen::effectivelyPublic(const Json& preview) {
    const auto effective = preview.find("is_public_effective");
    if (effective != preview.end() && effective->is_boolean())
        return effective->get<bool>();
    return isTrue(preview, "is_public");
}

// Until the first authStateChanged arrives there is no status, and a stored access token stands in
// for it.
bool JoinPreviewScreen::signedIn() const {
    if (_authStatus)
        return *_authStatus == AuthStatus::authenticated;
    return TokenManager::instance().hasAccessToken();
}

// True for a private server whose code field is blank; spaces alone count as blank. Without a
// preview it is false, but then the button is not on view and the join methods return early.
bool JoinPreviewScreen::needsCode() const {
    return _preview && !effectivelyPublic(*_preview) && _codeField->text().trimmed().isEmpty();
}

// Draws the whole page from the stored state and can be called at any time once the constructor
// has built the widgets. It changes no state itself, so repeated calls are harmless.
void JoinPreviewScreen::refresh() {
    _spinner->setVisible(_loading);
    // The full error view is for a link that gave no preview. Once there is a preview, a failed
    // join shows its text in the line below the buttons, and the user can try again.
    const bool errorView = !_loading && _error && !_preview;
    _errorView->setVisible(errorView);
    _previewView->setVisible(!_loading && !errorView);
    if (errorView)
        _errorViewText->setText(_error.value_or(l10n::tr(QStringLiteral("join_something_wrong"))));
    if (_loading || errorView)
        return;
    const Json preview = _preview.value_or(Json::object());
    // inviter_name comes first and inviter is the fallback when it is missing or blank; with
    // neither, a text without a name is used.
    QString inviter = textOf(preview, "inviter_name").trimmed();
    if (inviter.isEmpty())
        inviter = textOf(preview, "inviter").trimmed();
    _inviter->setText(inviter.isEmpty() ? l10n::tr(QStringLiteral("join_invited_to_join"))
                                        : l10n::trArgs(QStringLiteral("join_inviter"),
                                                       {{QStringLiteral("name"), inviter}}));
    QString name = textOf(preview, "name");
    // The slug replaces a missing or non-text name. A name sent as an empty string stays empty,
    // and the icon then shows "?".
    if (!preview.contains("name") || !preview["name"].is_string())
        name = _slug;
    _icon->show(textOf(preview, "icon_url"), name, isTrue(preview, "supercharged"));
    // The column has 420 - 2 * 24 = 372 pixels inside its margins; 340 for the name leaves 32 for
    // the badge of 20 and its gap of 6. The tooltip holds the full name.
    _name->setText(_name->fontMetrics().elidedText(name, Qt::ElideRight, kColumnWidth - 80));
    _name->setToolTip(name);
    _verified->setVisible(isTrue(preview, "is_official"));
    _members->setText(
        l10n::trArgs(QStringLiteral("join_members_count"),
                     {{QStringLiteral("count"), QString::number(countOf(preview, "member_count"))}}));
    const qint64 online = countOf(preview, "online_count");
    _onlineRow->setVisible(online > 0);
    _online->setText(l10n::trArgs(QStringLiteral("join_online_signal"),
                                  {{QStringLiteral("count"), QString::number(online)}}));
    const QString description = textOf(preview, "description").trimmed();
    _description->setVisible(!description.isEmpty());
    // Four lines at most, the rest elided.
    const QFontMetrics metrics(_description->font());
    // The column width less its left and right margins of 24, so 372 pixels.
    const int lineWidth = kColumnWidth - 48;
    QString shown;
    QString rest = description;
    for (int line = 0; line < 4 && !rest.isEmpty(); ++line) {
        int cut = rest.size();
        // Starts with all that is left and steps back to the previous space until the line fits.
        // If "one two six" is too wide, the cut goes from 11 to 7 and "one two" is tried next. A
        // single word wider than the line is shortened one character at a time.
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > lineWidth) {
            const int space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = space > 0 ? space : cut - 1;
        }
        // On the fourth line, text that does not fit is elided as a whole, so the dots stand for
        // all that follows. A remainder that fits takes the normal path below.
        if (line == 3 && cut < rest.size()) {
            shown += metrics.elidedText(rest, Qt::ElideRight, lineWidth);
            rest.clear();
            break;
        }
        shown += rest.left(cut) + (cut < rest.size() ? QStringLiteral("\n") : QString());
        // Trimming drops the space at the cut, which would otherwise indent the next line.
        rest = rest.mid(cut).trimmed();
    }
    _description->setText(shown);
    _inviteOnly->setVisible(_preview && !effectivelyPublic(*_preview));

    const bool signedInNow = signedIn();
    _mainButton->setEnabled(!_joining && !needsCode());
    // The text is emptied while joining because the busy ring takes its place inside the button.
    _mainButton->setText(
        _joining ? QString()
                 : l10n::tr(signedInNow ? QStringLiteral("join_accept") : QStringLiteral("join_as_guest")));
    _mainBusy->setVisible(_joining);
    _loginButton->setVisible(!signedInNow);
    _loginButton->setEnabled(!_joining);
    _errorLine->setVisible(_error.has_value());
    _errorLine->setText(_error.value_or(QString()));
}

// The screen can go away during a wait, so the guard is tested after each co_await before a member
// is touched. The spinner stays until the membership check is done, so a member is taken on
// without seeing the preview first.
QCoro::Task<> JoinPreviewScreen::load() {
    StillShown shown(this);
    auto fetching = ServerService::instance().fetchSlugPreview(_slug);
    std::optional<Json> preview = co_await fetching;
    if (!shown)
        co_return;
    // An answer that is not a JSON object is treated like no answer and ends in the invalid link
    // text.
    if (preview && !preview->is_object())
        preview.reset();
    const QString serverId = preview ? textOf(*preview, "server_id") : QString();
    // Without a server id there is nothing to look up, and the preview is shown straight away.
    if (!serverId.isEmpty()) {
        auto checking = isMember(serverId);
        const bool member = co_await checking;
        if (!shown)
            co_return;
        if (member) {
            goToServer(serverId);
            co_return;
        }
    }
    _preview = std::move(preview);
    _loading = false;
    _error = _preview ? std::nullopt : std::optional(l10n::tr(QStringLiteral("join_link_invalid")));
    refresh();
}

// Looks for the id in the user's server list. Without an access token the answer is false with no
// request made. The id is taken by value so that the coroutine owns its copy across the wait.
QCoro::Task<bool> JoinPreviewScreen::isMember(QString serverId) {
    if (!TokenManager::instance().hasAccessToken())
        co_return false;
    try {
        auto loading = ServerService::instance().loadServers();
        const QList<Server> servers = co_await loading;
        for (const Server& server : servers)
            if (server.id == serverId)
                co_return true;
    } catch (...) {
    }
    co_return false;
}

// Asks for the token itself rather than signedIn(), since the join that follows is made with it.
QCoro::Task<> JoinPreviewScreen::onJoinPressed() {
    if (!_preview)
        co_return;
    if (!TokenManager::instance().hasAccessToken()) {
        bounceToLogin();
        co_return;
    }
    co_await performJoin();
}

// No text means success, which performJoin() relies on to tell the cases apart. Each result type
// has its own overload, so a type newly added to JoinResult does not compile until it gets a text
// here.
std::optional<QString> JoinPreviewScreen::joinResultText(const JoinResult& result) {
    struct Text {
        std::optional<QString> operator()(const JoinOk&) const { return std::nullopt; }
        std::optional<QString> operator()(const JoinFailed& failed) const {
            // A reason that came with the failure is shown as it is; an absent or empty one gives
            // the general text.
            if (failed.reason && !failed.reason->isEmpty())
                return *failed.reason;
            return l10n::tr(QStringLiteral("join_failed"));
        }
        std::optional<QString> operator()(const JoinRateLimited&) const {
            return l10n::tr(QStringLiteral("join_rate_limited"));
        }
        std::optional<QString> operator()(const JoinGuestsNotAllowed&) const {
            return l10n::tr(QStringLiteral("join_guests_not_allowed"));
        }
        std::optional<QString> operator()(const JoinFull& full) const {
            if (full.limit)
                return l10n::trArgs(QStringLiteral("server_full_limit"),
                                    {{QStringLiteral("limit"), QString::number(*full.limit)}});
            return l10n::tr(QStringLiteral("server_full_message"));
        }
        std::optional<QString> operator()(const JoinBanned&) const {
            return l10n::tr(QStringLiteral("banned_from_server_desc"));
        }
        std::optional<QString> operator()(const JoinInviteInvalid&) const {
            return l10n::tr(QStringLiteral("invalid_invite_code"));
        }
    };
    return std::visit(Text{}, result);
}

// Turns the exception back into its type to choose the text. Types other than these two pass
// through to the caller, and performJoin() hands over just these two.
QString JoinPreviewScreen::joinErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        // The error's own text wins; if it is empty the status is named instead, so a bare 403
        // puts "403" into the message.
        if (!refusal.error.isEmpty())
            return refusal.error;
        return l10n::trArgs(QStringLiteral("join_code_rejected"),
                            {{QStringLiteral("code"), QString::number(refusal.status)}});
    } catch (const NetworkException&) {
        return l10n::tr(QStringLiteral("join_failed"));
    }
}

// Joins with the code when there is one, else by slug. Both end the same way: goToServer() on
// success, or _joining cleared and an error shown, which makes the buttons usable again.
QCoro::Task<> JoinPreviewScreen::performJoin() {
    StillShown shown(this);
    if (!_preview)
        co_return;
    // Copied out before the first wait, so the rest of the join works on its own values.
    const QString apiUrl = textOf(*_preview, "api_url");
    const QString serverId = textOf(*_preview, "server_id");
    // A public server's field is hidden, yet a code the link carried still joins with it.
    const QString code = _codeField->text().trimmed();
    _joining = true;
    _error.reset();
    refresh();
    // Joining with a code needs the server's own address, so the attempt ends here before any
    // request. Joining by slug does not use that address.
    if (!code.isEmpty() && apiUrl.isEmpty()) {
        _joining = false;
        _error = QStringLiteral("This server is not deployed yet.");
        refresh();
        co_return;
    }
    bool joined = false;
    try {
        if (!code.isEmpty()) {
            auto joining = ServerService::instance().joinServerWithParams(apiUrl, code, serverId);
            const JoinResult result = co_await joining;
            // A text is a refusal and ends the join; no text is success. The guard is tested
            // before failJoin() because the screen may have gone during the request.
            if (const std::optional<QString> text = joinResultText(result)) {
                if (shown)
                    failJoin(*text);
                co_return;
            }
            joined = true;
        } else {
            auto joining = ServerService::instance().joinBySlug(_slug);
            const std::optional<QString> id = co_await joining;
            // No id back means the join did not go through, and the general failure text is set at
            // the end.
            joined = id.has_value();
        }
    } catch (const ApiException&) {
        if (shown)
            failJoin(joinErrorText(std::current_exception()));
        co_return;
    } catch (const NetworkException&) {
        if (shown)
            failJoin(joinErrorText(std::current_exception()));
        co_return;
    }
    if (!shown)
        co_return;
    _joining = false;
    if (joined) {
        goToServer(serverId);
        co_return;
    }
    _error = l10n::tr(QStringLiteral("join_failed"));
    refresh();
}

// Clears _joining before the refresh, as otherwise the buttons would stay disabled with the ring
// running.
void JoinPreviewScreen::failJoin(const QString& text) {
    _joining = false;
    _error = text;
    refresh();
}

// Starts a guest account first and joins with it in the same press. _joining is set from the
// start, so the buttons stay disabled through both steps and a second press cannot start another
// account.
QCoro::Task<> JoinPreviewScreen::joinAsGuest() {
    StillShown shown(this);
    if (!_preview)
        co_return;
    _joining = true;
    _error.reset();
    refresh();
    auto starting = continueAsGuest(QStringLiteral("join_link"));
    const GuestStart start = co_await starting;
    if (!shown)
        co_return;
    // performJoin() sets and clears _joining and _error itself from here on, so nothing is left to
    // do after it.
    if (start.ok) {
        co_await performJoin();
        co_return;
    }
    _joining = false;
    _error = guestStartFailureMessage(start);
    refresh();
}

// Remembers the slug, channel and code for after sign-in. A typed code wins over the one from the
// link: with "abc" from the link and "xyz" typed, "xyz" is kept, and if the field is cleared "abc"
// is.
void JoinPreviewScreen::bounceToLogin() {
    const QString typed = _codeField->text().trimmed();
    const QString code = typed.isEmpty() ? _inviteCode.value_or(QString()) : typed;
    PendingJoin::set(_slug, _channelId.value_or(QString()), code);
    // Comes last, since this screen is on the stack being replaced and its members must be read
    // before.
    replaceStackWithSignInGate(this);
}

// Used both after a join and for a user who was a member already. The waiting join is dropped so
// that it is not carried out again, and the server is marked with the link's channel when its id
// is known; the gate opens either way.
void JoinPreviewScreen::goToServer(const QString& serverId) {
    PendingJoin::clearWaiting();
    if (!serverId.isEmpty())
        PendingJoin::markJoined(serverId, _channelId);
    replaceStackWithSignInGate(this);
}

// Serves the cancel button and the button of the error view. The waiting join is dropped first, so
// the gate does not find the join the user has just turned down.
void JoinPreviewScreen::cancel() {
    PendingJoin::clearWaiting();
    replaceStackWithSignInGate(this);
}

} // namespace belmiq
