/*
 * Lets an owner type a clan tag and saves it once it is whole, without a button. An edit first
 * passes the validator, which cleans it, and then textChanged, which redraws the preview and
 * decides whether to start a save. The save is a coroutine that waits for the server and may come
 * back to a widget that is gone. _savedValue, the last tag the server took, tells a real change
 * from text that needs no request.
 */
#include "features/servers/widgets/clan_tag_field.h"

#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "shared/clans/clan_tag.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/widgets/busy_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Caps what can be typed, while isValidClanTag decides when a tag is whole. A cap below what that
// check asks for would leave clearing as the one change that can be saved.
constexpr int kClanTagLength = 3;

QLabel* clanSecondaryLabel(const QString& text, int size, bool bold = false) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = appFont(size);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    // HexArgb keeps the colour's alpha, which a plain name() would drop.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

} // namespace

// Upper-casing comes first so that small letters pass the A-Z test: "n-o x7" becomes "N-O X7", the
// dash and the space are skipped, and the loop stops at "NOX" before it reaches the 7.
QString ClanTagInputFormatter::format(const QString& text) {
    QString kept;
    for (QChar c : text.toUpper()) {
        const char16_t unit = c.unicode();
        if ((unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
            kept += c;
        if (kept.size() == kClanTagLength)
            break;
    }
    return kept;
}

QValidator::State ClanTagInputFormatter::validate(QString& input, int& position) const {
    // The text is repaired in place rather than refused, so a pasted "no-x" ends up as "NOX"
    // instead of being rejected whole.
    input = format(input);
    position = int(input.size());
    return Acceptable;
}

ClanTagField::ClanTagField(QString serverId, std::optional<QString> clanTag, ServerService& service,
                           std::function<void(QString)> saved, QWidget* parent)
    : QWidget(parent)
    , _serverId(std::move(serverId))
    , _service(service)
    , _saved(std::move(saved))
    , _savedValue(clanTag.value_or(QString())) {
    setObjectName(QStringLiteral("clan_tag"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(clanSecondaryLabel(l10n::tr(QStringLiteral("clan_tag")), 12, true));

    _row = new QHBoxLayout;
    _row->setSpacing(0);
    _field = new QLineEdit(_savedValue);
    _field->setObjectName(QStringLiteral("clan_tag_field"));
    _field->setPlaceholderText(QStringLiteral("NOX"));
    _field->setFixedWidth(110);
    _field->setValidator(new ClanTagInputFormatter(_field));
    QFont font = appFont(16);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    _field->setFont(font);
    _row->addWidget(_field);
    _busyRing = new BusyRing(14);
    _busyRing->hide();
    _row->addSpacing(6);
    _row->addWidget(_busyRing);
    _row->addStretch(1);
    column->addLayout(_row);

    _error = new QLabel;
    _error->setObjectName(QStringLiteral("clan_tag_error"));
    _error->setFont(appFont(12));
    _error->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::statusText(AppColors::dangerFill()).name()));
    _error->hide();
    column->addWidget(_error);
    column->addWidget(clanSecondaryLabel(l10n::tr(QStringLiteral("clan_tag_desc")), 11));

    showPreview(_field->text());
    // Connected last, so putting the stored tag into the field starts no save. That is also why
    // the first preview is drawn by hand above.
    connect(_field, &QLineEdit::textChanged, this, &ClanTagField::onChanged);
}

QString ClanTagField::errorText() const {
    // isHidden reports the label's own hide() and show(), so the answer is right even while the
    // parent window is not on screen.
    return _error->isHidden() ? QString() : _error->text();
}

// The preview stands beside the field while it holds a whole tag.
void ClanTagField::showPreview(const QString& text) {
    // Deleting the widget also takes it out of the row and clears the QPointer, so an early return
    // below leaves null and the next delete does nothing.
    delete _preview;
    if (!isValidClanTag(text))
        return;
    _preview = new QWidget;
    auto* row = new QHBoxLayout(_preview);
    row->setContentsMargins(14, 0, 0, 0);
    row->setSpacing(6);
    QLabel* name = clanSecondaryLabel(l10n::tr(QStringLiteral("clan_tag_preview_name")), 13, true);
    name->setWordWrap(false);
    name->setStyleSheet(QString());
    row->addWidget(name);
    row->addWidget(new ClanTagChip(ClanTag{text, _serverId, QString()}, 10));
    // Index 1 is the place right after the field, ahead of the gap and the busy ring.
    _row->insertWidget(1, _preview);
}

void ClanTagField::onChanged(const QString& text) {
    _error->hide();
    showPreview(text);
    // One or two characters: nothing is saved until the tag is whole.
    if (!text.isEmpty() && !isValidClanTag(text))
        return;
    if (text == _savedValue)
        return;
    spawn(saveTag(text), this, QStringLiteral("saving the clan tag"));
}

QCoro::Task<> ClanTagField::saveTag(QString tag) {
    QPointer<ClanTagField> self(this);
    _saving = true;
    _busyRing->show();
    std::optional<QString> failure;
    try {
        auto saving = _service.setClanTag(_serverId, tag);
        co_await saving;
    } catch (const ApiException& refusal) {
        failure =
            refusal.status == 400 ? QStringLiteral("clan_tag_invalid") : QStringLiteral("action_failed");
    } catch (const std::exception&) {
        failure = QStringLiteral("action_failed");
    }
    // The widget may have been destroyed during the request, so the outcome is kept in a local and
    // no member is touched before this check.
    if (!self)
        co_return;
    if (failure) {
        _error->setText(l10n::tr(*failure));
        _error->show();
    } else {
        // Stored before the callback runs, because the callback may destroy this widget; hence the
        // second check after it.
        _savedValue = tag;
        if (_saved)
            _saved(tag);
        if (!self)
            co_return;
    }
    // The first save to end clears it: saves are neither queued nor cancelled.
    _saving = false;
    _busyRing->hide();
}

} // namespace belmiq
