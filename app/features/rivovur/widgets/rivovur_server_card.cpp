/*
 * Builds the card of a probed server from its RivovurServerInfo and then fills in the icon. The
 * card is complete at once, with an initial in the avatar, and the icon request runs beside it.
 * When the request yields an image the avatar repaints with it; otherwise the initial stays. Name
 * and host are set once, while the subtitle is rebuilt on a language change.
 */
#include "features/rivovur/widgets/rivovur_server_card.h"

#include "core/api/http_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kServerAvatarSize = 44;

constexpr qint64 kServerIconTimeoutMs = 10000;

// A circle with the server's icon once it has loaded, else with the server's initial.
class ServerAvatar : public QWidget {
public:
    explicit ServerAvatar(QString initial) : _initial(std::move(initial)) {
        setFixedSize(kServerAvatarSize, kServerAvatarSize);
        setObjectName(QStringLiteral("rivovur_server_avatar"));
    }

    // Expects a non-null image, which is all that fetchServerIcon yields. With a null one the
    // property would say there is an icon while paintEvent still drew the initial.
    void setIcon(QImage icon) {
        _icon = std::move(icon);
        setProperty("hasIcon", true);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        if (!_icon.isNull()) {
            // The clip makes a square icon round. It lasts as long as the painter, so the early
            // return needs no restore.
            painter.setClipPath(circle);
            // Scaled in device pixels to cover the whole square, then cropped to its middle. A
            // 100x50 icon at a ratio of 2 needs 88x88, so it becomes 176x88, and the source
            // rectangle starts at x = 44, y = 0, dropping 44 pixels on either side.
            const QImage cover = _icon.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                              Qt::SmoothTransformation);
            const QRectF source((cover.width() - width() * devicePixelRatioF()) / 2,
                                (cover.height() - height() * devicePixelRatioF()) / 2, width() * devicePixelRatioF(),
                                height() * devicePixelRatioF());
            painter.drawImage(QRectF(rect()), cover, source);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary());
        painter.drawPath(circle);
        QFont font = painter.font();
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(AppColors::onFill(AppColors::primary()));
        painter.drawText(rect(), Qt::AlignCenter, _initial);
    }

private:
    QString _initial;
    QImage _icon;
};

// The icon as the server serves it; none when it cannot be had. Through the certificate
// pinning like every request to the server.
QCoro::Task<std::optional<QImage>> fetchServerIcon(QString address) {
    // The address is a value parameter because the coroutine outlives the call that starts it: the
    // copy lives in the coroutine's frame, where a reference could dangle after the first
    // suspension.
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address);
    std::unique_ptr<HttpClient> client = createHttpClient();
    std::optional<QImage> icon;
    try {
        const HttpResponse response = co_await client->send(std::move(request), kServerIconTimeoutMs);
        // Another status, or a body that does not decode as an image, leaves `icon` empty, just as
        // a thrown std::exception does. The caller cannot tell these cases apart and has no need
        // to.
        if (response.status == 200)
            if (QImage image = QImage::fromData(response.body); !image.isNull())
                icon = std::move(image);
    } catch (const std::exception&) {
        // The initial stays.
    }
    // Placed after the try block so that the client is closed both after a response and after a
    // caught failure.
    client->close();
    co_return icon;
}

QLabel* elidedLine(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(0);
    // With the Ignored policy the layout takes no notice of the text's width, so a long name sent
    // by a server cannot widen the card.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

std::optional<QString> rivovurIconAddress(const RivovurServerInfo& info) {
    if (info.iconUrl.isEmpty())
        return std::nullopt;
    if (info.iconUrl.startsWith(u"http://") || info.iconUrl.startsWith(u"https://"))
        return info.iconUrl;
    // A slash is added only if the path lacks one: "icons/a.png" and "/icons/a.png" give the same
    // address when the server's URL has no slash at its end.
    return info.url + (info.iconUrl.startsWith(u'/') ? QString() : QStringLiteral("/")) + info.iconUrl;
}

QString rivovurServerSubtitle(const RivovurServerInfo& info) {
    QStringList parts;
    // Tests whether a count is there, so a known count of zero is still shown. Without one the
    // subtitle is the mode alone, with no separator.
    if (info.memberCount)
        parts.append(l10n::trArgs(QStringLiteral("rivovur_members_count"),
                                  {{QStringLiteral("count"), QString::number(*info.memberCount)}}));
    // A mode other than "open" and "closed", including an empty or unfamiliar one, reads as
    // invitation only.
    if (info.registrationMode == u"open")
        parts.append(l10n::tr(QStringLiteral("rivovur_reg_open")));
    else if (info.registrationMode == u"closed")
        parts.append(l10n::tr(QStringLiteral("rivovur_reg_closed")));
    else
        parts.append(l10n::tr(QStringLiteral("rivovur_reg_invite")));
    return parts.join(QStringLiteral(" · "));
}

QString rivovurAvatarInitial(const QString& displayName) {
    if (displayName.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, displayName);
    // A grapheme may span several QChars, such as an emoji or a letter with a combining accent,
    // and taking only the first QChar could split it. Upper case may also lengthen the result: "ß"
    // becomes "SS".
    const qsizetype end = finder.toNextBoundary();
    return displayName.left(end > 0 ? end : 1).toUpper();
}

// `info` is moved into `_info` first, so the body must read `_info` and never the parameter.
RivovurServerCard::RivovurServerCard(RivovurServerInfo info, QWidget* parent)
    : QFrame(parent), _info(std::move(info)), _subtitle(elidedLine(QStringLiteral("rivovur_server_subtitle"))) {
    setObjectName(QStringLiteral("rivovur_server_card"));
    setProperty("card", true);
    // Limited by object name so that the labels inside do not get a border of their own.
    setStyleSheet(QStringLiteral("#rivovur_server_card { border: 1px solid %1; border-radius: 12px; background: %2; }")
                      .arg(AppColors::divider().name(QColor::HexArgb), AppColors::cardBackground().name(QColor::HexArgb)));

    auto* name = elidedLine(QStringLiteral("rivovur_server_name"));
    name->setText(_info.displayName());
    QFont semiBold = name->font();
    semiBold.setWeight(QFont::DemiBold);
    name->setFont(semiBold);
    auto* host = elidedLine(QStringLiteral("rivovur_server_host"));
    host->setText(_info.host());
    const QString secondary = QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb));
    for (QLabel* small : {host, _subtitle}) {
        QFont font = small->font();
        font.setPixelSize(12);
        small->setFont(font);
        small->setStyleSheet(secondary);
    }

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(name);
    lines->addWidget(host);
    lines->addWidget(_subtitle);
    // This layout is installed on the card, so the card becomes the parent of the avatar and,
    // through `lines`, of the labels created without one.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* avatar = new ServerAvatar(rivovurAvatarInitial(_info.displayName()));
    row->addWidget(avatar);
    row->addLayout(lines, 1);
    l10n::followLanguage(this, [this] { _subtitle->setText(rivovurServerSubtitle(_info)); });
    // Without an icon address no request is made.
    if (const std::optional<QString> address = rivovurIconAddress(_info))
        spawn(fetchServerIcon(*address), avatar, QStringLiteral("loading a server icon"),
              std::function<void(std::optional<QImage>)>([avatar](std::optional<QImage> icon) {
                  if (icon)
                      avatar->setIcon(std::move(*icon));
              }));
}

} // namespace belmiq
