/*
 * Asks the user about a refused certificate and carries out the answer in the trust store. Both
 * public functions go through askAboutCertificate(), which opens one CertificateTrustDialog and
 * reduces its outcome to yes or no. Only on yes do they touch the store: one pins the
 * certificate's fingerprint, the other removes the old pin, both under the same hostPort() key.
 * The dialog itself changes nothing; its question only selects the texts, colours and fields.
 */
#include "features/rivovur/widgets/certificate_trust_dialogs.h"

#include "core/api/trust_store.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>


namespace belmiq {

namespace {

// HexArgb puts the alpha first and keeps a translucent colour translucent: opaque red becomes
// "color: #ffff0000;".
QString colourCss(const QColor& colour) {
    return QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
}

// One labelled value the user can select and copy.
QWidget* certField(const QString& objectName, const QString& label, const QString& value, bool monospace) {
    auto* box = new QWidget;
    box->setObjectName(objectName);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* caption = new QLabel(label);
    QFont small = caption->font();
    small.setPixelSize(12);
    caption->setFont(small);
    caption->setStyleSheet(colourCss(AppColors::textSecondary()));
    auto* text = new QLabel(value);
    text->setObjectName(objectName + QStringLiteral("_value"));
    // The value can be text from the certificate, such as the issuer. Plain text shows any markup
    // in it literally, where QLabel's automatic detection could render it as rich text and so
    // disguise what the certificate says.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (monospace)
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(caption);
    layout->addWidget(text);
    return box;
}

QLabel* wrappedText(const QString& objectName, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The certificate is taken by value because the coroutine is suspended while the dialog is open,
// and a reference to the caller's object could dangle by then.
QCoro::Task<bool> askAboutCertificate(QWidget* parent, CertificateQuestion question, RejectedCertificate certificate,
                                      bool forMedia) {
    // The dialog deletes itself on closing, so the QPointer turns null instead of dangling.
    QPointer<CertificateTrustDialog> dialog = new CertificateTrustDialog(question, certificate, forMedia, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A click beside the dialog is a refusal, as the Cancel button is.
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    // An empty result means no answer was given and counts as no, as does any result other than
    // Accepted.
    co_return result && *result == QDialog::Accepted;
}

} // namespace

CertificateTrustDialog::CertificateTrustDialog(CertificateQuestion question, RejectedCertificate certificate,
                                               bool forMedia, QWidget* parent)
    : QDialog(parent) {
    // Every difference between the two questions hangs on this flag: true for a certificate never
    // pinned, false for one that differs from its pin.
    const bool trust = question == CertificateQuestion::trust;
    setObjectName(trust ? QStringLiteral("rivovur_cert_trust_dialog") : QStringLiteral("rivovur_cert_changed_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(trust ? QStringLiteral("rivovur_cert_title") : QStringLiteral("rivovur_cert_changed_title")));

    auto* title = new QLabel((trust ? QStringLiteral("⚠  ") : QStringLiteral("⛨  ")) + windowTitle());
    title->setObjectName(QStringLiteral("rivovur_cert_dialog_title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(colourCss(trust ? AppColors::warnFill() : AppColors::danger()));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);
    // Only the trust question has a separate host line and, for media, an extra note. The changed
    // question names the host within its sentence and ignores forMedia.
    if (trust) {
        auto* hostPort = wrappedText(QStringLiteral("rivovur_cert_host"), certificate.hostPort());
        QFont bold = hostPort->font();
        bold.setBold(true);
        hostPort->setFont(bold);
        column->addWidget(hostPort);
        if (forMedia) {
            auto* media = wrappedText(QStringLiteral("rivovur_cert_media"), l10n::tr(QStringLiteral("rivovur_cert_media")));
            media->setStyleSheet(colourCss(AppColors::textSecondary()));
            column->addWidget(media);
        }
        column->addWidget(wrappedText(QStringLiteral("rivovur_cert_body"), l10n::tr(QStringLiteral("rivovur_cert_body"))));
    } else {
        column->addWidget(wrappedText(
            QStringLiteral("rivovur_cert_changed_body"),
            l10n::trArgs(QStringLiteral("rivovur_cert_changed_body"), {{QStringLiteral("host"), certificate.hostPort()}})));
    }
    column->addWidget(certField(QStringLiteral("rivovur_cert_fingerprint"), l10n::tr(QStringLiteral("rivovur_cert_fingerprint")),
                                certificate.displayFingerprint(), true));
    column->addWidget(certField(QStringLiteral("rivovur_cert_issuer"), l10n::tr(QStringLiteral("rivovur_cert_issuer")),
                                certificate.issuer, false));
    // The expiry is optional and is left out when absent, rather than shown as an empty field. It
    // is converted to the user's local time, so the date can differ by a day from the one in UTC.
    if (trust && certificate.notAfter)
        column->addWidget(certField(QStringLiteral("rivovur_cert_valid_until"),
                                    l10n::tr(QStringLiteral("rivovur_cert_valid_until")),
                                    certificate.notAfter->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                    false));
    column->addStretch();
    // Only the content scrolls. The title and the buttons are added outside this area, so a long
    // issuer or translation cannot push the answer out of reach.
    auto* scroll = plainScrollArea(content);

    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = buttons->addButton(
        l10n::tr(trust ? QStringLiteral("rivovur_cert_trust") : QStringLiteral("rivovur_cert_forget")),
        QDialogButtonBox::AcceptRole);
    confirm->setObjectName(trust ? QStringLiteral("rivovur_cert_trust") : QStringLiteral("rivovur_cert_forget"));
    // Forgetting a pin is styled as a plain text button in the danger colour, while trusting keeps
    // the default button look.
    if (!trust) {
        confirm->setProperty("variant", QStringLiteral("text"));
        confirm->setStyleSheet(colourCss(AppColors::danger()));
    }
    // The button roles drive these signals: AcceptRole ends in accept(), whose result
    // askAboutCertificate() reads as yes, and RejectRole in reject().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    resize(440, 420);
}

QCoro::Task<bool> showCertificateTrustDialog(QWidget* parent, RejectedCertificate certificate, bool forMedia) {
    const bool trusted = co_await askAboutCertificate(parent, CertificateQuestion::trust, certificate, forMedia);
    if (!trusted)
        co_return false;
    // Awaited before returning, so a caller that sees true can rely on pin() having finished, for
    // example before it connects again. A refusal returns earlier and leaves the store untouched.
    co_await TrustStore::instance().pin(certificate.hostPort(), certificate.sha256);
    co_return true;
}

// Works like the trust question, but a yes only removes the pin stored for this host and port. The
// fingerprint in the certificate is shown to the user and not used for the removal.
QCoro::Task<bool> showCertificateChangedDialog(QWidget* parent, RejectedCertificate certificate) {
    const bool forget = co_await askAboutCertificate(parent, CertificateQuestion::changed, certificate, false);
    if (!forget)
        co_return false;
    co_await TrustStore::instance().unpin(certificate.hostPort());
    co_return true;
}

} // namespace belmiq
