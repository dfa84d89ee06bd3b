/*
 * Turns a removal record into a small notice value and shows it in two sizes, a full status pane
 * and a compact sidebar widget. Both convert the record once through KickBanNotice::of() and then
 * draw their texts from the stored notice in retranslate(), which also serves language changes.
 * The pane can take a new record later; the sidebar widget has no setter, so a different record
 * needs a new widget. Neither removes anything itself: a click is passed on as removeRequested().
 */
#include "features/home/widgets/panes/kicked_banned_pane.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "features/home/widgets/panes/server_status_panes.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The pane's icon colour; the sidebar's smaller icon takes the warning's text shade of it.
auto kickBanIconColour(const KickBanNotice& notice) -> QColor (*)() {
    // Returns the palette function itself, not a colour, because that is what the pane's setIcon()
    // is given.
    return notice.banned ? &AppColors::danger : &AppColors::warnFill;
}

QColor kickBanSmallIconColour(const KickBanNotice& notice) {
    return notice.banned ? AppColors::danger() : AppColors::statusText(AppColors::warnFill());
}

HomeIcon kickBanIcon(const KickBanNotice& notice) {
    return notice.banned ? HomeIcon::block : HomeIcon::logOut;
}

} // namespace

KickBanNotice KickBanNotice::of(const RemovalRecord& record) {
    KickBanNotice notice;
    notice.banned = record.value(QStringLiteral("reason")) == u"ban";
    // The reason is copied for a ban only, so reasonLine() can test the text alone and needs no
    // check of `banned`.
    if (notice.banned)
        notice.banReason = record.value(QStringLiteral("ban_reason"));
    return notice;
}

QString KickBanNotice::reasonLine() const {
    if (banReason.isEmpty())
        return {};
    return l10n::tr(QStringLiteral("reason")) + QStringLiteral(": ") + banReason;
}

// The icon and colour given to the base are placeholders; retranslate() replaces them with those
// of the notice.
KickedBannedPane::KickedBannedPane(const RemovalRecord& record, bool selfHosted, QWidget* parent)
    : StatusPane(QStringLiteral("kicked_banned_pane"), HomeIcon::logOut, &AppColors::textTertiary, parent),
      _notice(KickBanNotice::of(record)), _selfHosted(selfHosted) {
    connect(destructive(), &QPushButton::clicked, this, &KickedBannedPane::removeRequested);
    l10n::followLanguage(this, [this] { retranslate(); });
}

void KickedBannedPane::setRecord(const RemovalRecord& record) {
    // Icon, title and detail all depend on the notice, so the whole pane is rebuilt from it.
    _notice = KickBanNotice::of(record);
    retranslate();
}

void KickedBannedPane::retranslate() {
    setIcon(kickBanIcon(_notice), kickBanIconColour(_notice));
    setTitle(l10n::tr(_notice.titleKey()));
    QString detail = l10n::tr(_notice.banned ? QStringLiteral("banned_from_server_desc")
                                             : QStringLiteral("kicked_from_server_desc"));
    // A blank line separates the reason from the description. Without a reason the detail ends
    // after the description, with no trailing line breaks.
    if (!_notice.reasonLine().isEmpty())
        detail += QStringLiteral("\n\n") + _notice.reasonLine();
    setDetail(detail);
    setAction(destructive(), removeServerLabel(_selfHosted), HomeIcon::remove);
}

class SidebarKickedBannedNotice::IconView : public QWidget {
public:
    explicit IconView(const KickBanNotice& notice) : _notice(notice) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The 3 px inset leaves a 34 px icon in the 40 px widget. Its colour is looked up at each
        // paint.
        paintHomeIcon(painter, kickBanIcon(_notice), QRectF(rect()).adjusted(3, 3, -3, -3),
                      kickBanSmallIconColour(_notice));
    }

private:
    // A reference, not a copy: it has to be bound to the enclosing widget's member, which stays
    // alive as long as the icon can be painted. A temporary would leave it dangling.
    const KickBanNotice& _notice;
};

SidebarKickedBannedNotice::SidebarKickedBannedNotice(const RemovalRecord& record, QWidget* parent)
    : QWidget(parent), _notice(KickBanNotice::of(record)), _title(new QLabel), _reason(new QLabel),
      _remove(new QPushButton) {
    setObjectName(QStringLiteral("sidebar_kicked_banned"));
    QFont titleFont = _title->font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface().name(QColor::HexArgb)));
    QFont small = _reason->font();
    small.setPixelSize(12);
    _reason->setFont(small);
    _reason->setAlignment(Qt::AlignCenter);
    _reason->setWordWrap(true);
    // HexArgb writes the alpha into the style sheet; the default name() format would drop it and
    // make a translucent colour opaque.
    _reason->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface54().name(QColor::HexArgb)));
    _remove->setObjectName(QStringLiteral("sidebar_kicked_banned_remove"));
    _remove->setProperty("variant", QStringLiteral("text"));
    _remove->setFont(small);
    _remove->setCursor(Qt::PointingHandCursor);
    _remove->setIconSize(QSize(16, 16));
    _remove->setIcon(homeIcon(HomeIcon::remove, AppColors::danger(), 16));
    _remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 4px 8px; }")
                               .arg(AppColors::danger().name(QColor::HexArgb)));
    connect(_remove, &QPushButton::clicked, this, &SidebarKickedBannedNotice::removeRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(new IconView(_notice), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(_title);
    layout->addSpacing(8);
    layout->addWidget(_reason);
    layout->addSpacing(16);
    layout->addWidget(_remove, 0, Qt::AlignHCenter);
    layout->addStretch();
    l10n::followLanguage(this, [this] { retranslate(); });
}

QString SidebarKickedBannedNotice::title() const {
    return _title->text();
}

QString SidebarKickedBannedNotice::reasonText() const {
    // isHidden() tells only whether the label itself was hidden. isVisible() would also be false
    // while a parent is not shown, and a present reason would then read as empty.
    return _reason->isHidden() ? QString() : _reason->text();
}

void SidebarKickedBannedNotice::retranslate() {
    _title->setText(l10n::tr(_notice.titleKey()));
    _reason->setText(_notice.reasonLine());
    // A hidden label takes no room in the layout, but the fixed spacings around it remain: 8 + 16
    // = 24 px between title and button.
    _reason->setVisible(!_notice.reasonLine().isEmpty());
    _remove->setText(l10n::tr(QStringLiteral("remove_from_list")));
}

} // namespace belmiq
