/*
 * Fetches a partner's published key, computes the safety number from it and shows the progress
 * through widgets made by the host's builder. The constructor and retry() both present the loading
 * state and start fetch(), which goes on to present ready or unavailable. present() is the one
 * place that swaps the widget, and a generation counter keeps an answer overtaken by a retry from
 * reaching it. SafetyNumberBody is a widget that builders can use for a finished result.
 */
#include "features/e2ee/widgets/safety_number_view.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/crypto/e2ee_service.h"
#include "core/crypto/envelope.h"
#include "core/crypto/safety_number.h"
#include "core/l10n/translations.h"
#include "core/services/keys_api.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/e2ee/widgets/e2ee_parts.h"
#include "shared/widgets/qr_code_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kQrSide = 160;

// The white panel of the code; text in its place when the payload cannot be encoded.
QWidget* qrPanel(const QString& payload) {
    // Margins of 12 around the square of 160 make the panel 184 by 184. The fallback text has the
    // same fixed size, so the surrounding layout is the same in both cases.
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("e2ee_safety_qr"));
    panel->setStyleSheet(QStringLiteral("#e2ee_safety_qr { background: white; border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* code = new QrCodeView(payload, kQrSide);
    code->setFixedSize(kQrSide, kQrSide);
    if (code->modules() > 0) {
        layout->addWidget(code);
        return panel;
    }
    // It has no parent and was not added to the layout, so nobody else would delete it.
    delete code;
    auto* failed = new QLabel(l10n::tr(QStringLiteral("e2ee_keychange_qr_failed")));
    failed->setObjectName(QStringLiteral("e2ee_keychange_qr_failed"));
    failed->setFixedSize(kQrSide, kQrSide);
    failed->setAlignment(Qt::AlignCenter);
    failed->setWordWrap(true);
    failed->setFont(appFont(11));
    failed->setStyleSheet(QStringLiteral("color: #616161;"));
    layout->addWidget(failed);
    return panel;
}

} // namespace

std::optional<SafetyNumberResult> computeSafetyNumber(const QString& ownKey, const QString& ownId,
                                                      const QString& partnerKey, const QString& partnerId) {
    try {
        const PeerIdentity own = PeerIdentity::fromBase64(ownKey);
        const PeerIdentity partner = PeerIdentity::fromBase64(partnerKey);
        // The key text is kept exactly as received beside the number made from it, so a caller can
        // pin the very key that was compared. A std::exception from parsing or from either
        // computation ends in none.
        return SafetyNumberResult{partnerKey, safetyNumber(own, ownId, partner, partnerId),
                                  safetyNumberQrPayload(own, ownId, partner, partnerId)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

SafetyNumberView::SafetyNumberView(QString partnerId, Builder builder, E2eeService& service, QWidget* parent)
    : QWidget(parent), _partnerId(std::move(partnerId)), _builder(std::move(builder)), _service(service) {
    setObjectName(QStringLiteral("e2ee_safety_number_view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout must exist by now because present() adds to it. The signal for this first state
    // goes out before a host can connect, so a host reads load() instead.
    present(SafetyNumberLoad::loading);
    spawn(fetch(), this, QStringLiteral("loading a safety number"));
}

// An earlier request is not cancelled; the new fetch() raises the generation, and the earlier
// answer is then dropped.
void SafetyNumberView::retry() {
    present(SafetyNumberLoad::loading);
    spawn(fetch(), this, QStringLiteral("loading a safety number"));
}

void SafetyNumberView::present(SafetyNumberLoad load) {
    _load = load;
    // A retry can come from a button inside this widget whose click is still being handled, so the
    // widget must not be destroyed on the spot.
    discardLater(_shown);
    // The builder gets a reference to a temporary that lasts only for this call, so it must copy
    // whatever it keeps. It may return null, and then no widget is shown.
    _shown = _builder(load, load == SafetyNumberLoad::ready ? _result : std::nullopt, [this] { retry(); });
    if (_shown) {
        layout()->addWidget(_shown);
        _shown->show();
    }
    // Sent last, so that a listener finds load() and the new widget already in place.
    emit loadChanged(load);
}

QCoro::Task<> SafetyNumberView::fetch() {
    const qint64 generation = ++_generation;
    const QPointer<SafetyNumberView> self(this);
    // User and identity are read before the wait, so the number belongs to the account that made
    // the request.
    const std::optional<QString> me = _service.session().currentUserId();
    const std::optional<Identity> own = _service.identity();
    QCoro::Task<KeysResult<UserKeysLookup>> asking = _service.keys().getUserKeys({_partnerId});
    const KeysResult<UserKeysLookup> answer = co_await std::move(asking);
    // The self check comes first because _generation cannot be read once the view is gone. For
    // example, if fetch 1 is waiting when a retry starts fetch 2, _generation is 2, so answer 1 is
    // dropped and answer 2 is shown.
    if (!self || generation != _generation)
        co_return;
    // This stays empty when the request fails, the user or identity is absent, the partner is not
    // in the answer or a key is malformed. All of these end in the same unavailable state.
    std::optional<SafetyNumberResult> computed;
    if (answer.kind == KeysResultKind::ok && answer.value && me && own) {
        const auto record = answer.value->keys.constFind(_partnerId);
        if (record != answer.value->keys.cend())
            computed = computeSafetyNumber(own->publicKeyBase64(), *me, record->identityPub, _partnerId);
    }
    if (!computed) {
        present(SafetyNumberLoad::unavailable);
        co_return;
    }
    // present() reads _result for the ready state, so it has to be set first.
    _result = computed;
    present(SafetyNumberLoad::ready);
}

SafetyNumberBody::SafetyNumberBody(const SafetyNumberResult& result, const QString& label, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("e2ee_safety_number_body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel* caption = e2eeText(QStringLiteral("e2ee_safety_label"), 12, e2eeColors::muted());
    caption->setText(label);
    layout->addWidget(caption);

    // One grouped text serves the label, the accessible name and the clipboard; only the label
    // wraps it in markup.
    const QString grouped = formatSafetyNumber(result.number);
    auto* number = new QLabel;
    number->setObjectName(QStringLiteral("e2ee_safety_digits"));
    QFont mono = e2eeMonoFont(15);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    number->setFont(mono);
    number->setWordWrap(true);
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Line height 1.6 through the rich-text line height; the digits are ours, never markup.
    number->setTextFormat(Qt::RichText);
    number->setText(QStringLiteral("<div style=\"line-height: 160%;\">%1</div>").arg(grouped));
    number->setAccessibleName(grouped);
    layout->addWidget(number);

    QPushButton* copy = e2eeTextButton(QStringLiteral("e2ee_safety_copy"));
    copy->setText(l10n::tr(QStringLiteral("e2ee_phrase_copy")));
    copy->setIcon(e2eeIcon(E2eeIcon::copy, AppColors::primary(), 16));
    // The text is captured by value because result may be a temporary that is gone by the time of
    // the click.
    connect(copy, &QPushButton::clicked, this, [grouped] {
        QGuiApplication::clipboard()->setText(grouped);
        showTransientNotice(l10n::tr(QStringLiteral("e2ee_phrase_copied")));
    });
    layout->addWidget(copy, 0, Qt::AlignLeft);
    layout->addWidget(qrPanel(result.qrPayload), 0, Qt::AlignHCenter);

    QLabel* theirSide = e2eeText(QStringLiteral("e2ee_verify_their_side"), 12, e2eeColors::faint());
    theirSide->setText(l10n::tr(QStringLiteral("e2ee_verify_their_side")));
    layout->addLayout(e2eeIconRow(e2eeIconLabel(E2eeIcon::shield, e2eeColors::faint(), 14), theirSide, 6));
}

} // namespace belmiq
