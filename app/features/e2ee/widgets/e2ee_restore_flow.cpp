/*
 * Asks for the recovery phrase and hands it to the E2eeService, or leads to enrolling a new key
 * when the phrase is lost. Two pages sit in one column and _startOver picks the visible one.
 * Handlers change the flags and _error and then call refresh, which brings the widgets in line
 * with them. The work that waits runs in coroutines started through spawn, and each checks after
 * its wait that the widget still exists. Success on either path closes the surrounding dialog with
 * true, which showE2eeRestoreFlow turns into its answer.
 */
#include "features/e2ee/widgets/e2ee_restore_flow.h"

#include "core/constants/app_colors.h"
#include "core/crypto/recovery_phrase.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/e2ee/widgets/e2ee_dialog.h"
#include "features/e2ee/widgets/e2ee_enroll_flow.h"
#include "features/e2ee/widgets/e2ee_parts.h"
#include "shared/widgets/rivovur_dialog_shell.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Tells the user what is wrong with the typed phrase, listing the unknown words if there are some.
// A result without a phraseError gets the checksum message, so a text comes back in every case.
QString badPhraseText(const RestoreResult& result) {
    switch (result.phraseError.value_or(PhraseError::badChecksum)) {
    case PhraseError::wrongLength:
        return l10n::tr(QStringLiteral("e2ee_restore_err_length"));
    case PhraseError::unknownWord:
        return l10n::trArgs(QStringLiteral("e2ee_restore_err_unknown"),
                            {{QStringLiteral("words"), result.unknownWords.join(QStringLiteral(", "))}});
    case PhraseError::badChecksum:
        break;
    }
    return l10n::tr(QStringLiteral("e2ee_restore_err_checksum"));
}

QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

} // namespace

// The switch has no default, so the compiler can warn when an outcome is added; until it gets a
// case, such an outcome falls through to the "unavailable" message at the end.
QString restoreErrorText(const RestoreResult& result) {
    switch (result.outcome) {
    case RestoreOutcome::ok:
        return {};
    case RestoreOutcome::badPhrase:
        return badPhraseText(result);
    case RestoreOutcome::wrongPhrase:
        return l10n::tr(QStringLiteral("e2ee_restore_err_wrong"));
    case RestoreOutcome::noPublishedKey:
        return l10n::tr(QStringLiteral("e2ee_restore_err_none"));
    case RestoreOutcome::storageFailed:
        return l10n::tr(QStringLiteral("e2ee_err_storage"));
    case RestoreOutcome::disabled:
        return l10n::tr(QStringLiteral("e2ee_disabled_headline"));
    case RestoreOutcome::unavailable:
    case RestoreOutcome::noSession:
        break;
    }
    return l10n::tr(QStringLiteral("e2ee_err_unavailable"));
}

// Skipping empty parts makes an empty field count as 0 words; a plain split would give one empty
// part and count 1.
int phraseWordCount(const QString& text) {
    return int(normalizePhrase(text).split(u' ', Qt::SkipEmptyParts).size());
}

// The two pages start without a parent and are adopted when they go into the column; the labels
// and buttons are adopted in the same way by the page layouts. No visible texts are set here: they
// come from retranslate, so a language change and the first fill share one path.
E2eeRestoreFlow::E2eeRestoreFlow(E2eeService& service, std::optional<QString> knownFingerprint, QWidget* parent)
    : QWidget(parent), _service(service), _fingerprint(std::move(knownFingerprint)), _restorePage(new QWidget),
      _startOverPage(new QWidget) {
    setObjectName(QStringLiteral("e2ee_restore_flow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_restorePage);
    column->addWidget(_startOverPage);

    QVBoxLayout* restore = pageLayout(_restorePage);
    _headline = e2eeHeading(QStringLiteral("e2ee_restore_headline"));
    _body = e2eeText(QStringLiteral("e2ee_restore_body"), 13, e2eeColors::secondary());
    _knownKey = e2eeText(QStringLiteral("e2ee_restore_known_key"), 12, e2eeColors::muted());
    _knownKey->setFont(e2eeMonoFont(12));
    // Without a known fingerprint the line stays hidden, and retranslate leaves its text alone.
    _knownKey->setVisible(_fingerprint.has_value());
    _field = new QPlainTextEdit;
    _field->setObjectName(QStringLiteral("e2ee_restore_phrase"));
    _field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    // Tab moves on to the next control instead of being typed into the phrase.
    _field->setTabChangesFocus(true);
    // Up to three lines, then it scrolls.
    _field->setFixedHeight(_field->fontMetrics().lineSpacing() * 3 + 26);
    _counter = e2eeText(QStringLiteral("e2ee_restore_words_counted"), 12, e2eeColors::faint());
    _restoreError = e2eeErrorLabel(QStringLiteral("e2ee_restore_error"));
    _submit = new E2eeBusyButton(QStringLiteral("e2ee_restore_submit"));
    _lost = e2eeTextButton(QStringLiteral("e2ee_lost_phrase"));
    _lost->setFont(appFont(12));
    for (QWidget* part : std::initializer_list<QWidget*>{_headline, _body, _knownKey, _field, _counter,
                                                          _restoreError, _submit})
        restore->addWidget(part);
    restore->addWidget(_lost, 0, Qt::AlignLeft);

    QVBoxLayout* over = pageLayout(_startOverPage);
    _startOverTitle = e2eeHeading(QStringLiteral("e2ee_start_over_title"));
    QLabel* warningIcon = e2eeIconLabel(E2eeIcon::warning, e2eeColors::warning(), 22);
    QHBoxLayout* titleRow = e2eeIconRow(warningIcon, _startOverTitle);
    // e2eeIconRow puts the icon at the top, which suits wrapped text; beside this heading it is
    // centred instead.
    titleRow->setAlignment(warningIcon, Qt::AlignVCenter);
    over->addLayout(titleRow);
    _startOverBody = e2eeText(QStringLiteral("e2ee_start_over_body"), 13, e2eeColors::secondary());
    _ack = new QCheckBox;
    _ack->setObjectName(QStringLiteral("e2ee_start_over_ack"));
    _startOverError = e2eeErrorLabel(QStringLiteral("e2ee_start_over_error"));
    _createNew = new QPushButton;
    _createNew->setObjectName(QStringLiteral("e2ee_start_over_confirm"));
    _createNew->setCursor(Qt::PointingHandCursor);
    _createNew->setStyleSheet(QStringLiteral("QPushButton { background-color: #D32F2F; color: white; }"
                                             "QPushButton:disabled { background-color: %1; color: %2; }")
                                  .arg(AppColors::onSurface12().name(QColor::HexArgb),
                                       AppColors::onSurface38().name(QColor::HexArgb)));
    _cancel = e2eeTextButton(QStringLiteral("e2ee_start_over_cancel"));
    for (QWidget* part : std::initializer_list<QWidget*>{_startOverBody, _ack, _startOverError, _createNew})
        over->addWidget(part);
    over->addWidget(_cancel, 0, Qt::AlignLeft);

    // Each edit recounts the words, which updates the counter and decides whether the submit
    // button is enabled.
    connect(_field, &QPlainTextEdit::textChanged, this, &E2eeRestoreFlow::refresh);
    connect(_submit, &QPushButton::clicked, this,
            [this] { spawn(submit(), this, QStringLiteral("restoring the identity")); });
    // The error is cleared on changing pages because both pages show the same _error; a failed
    // restore would otherwise reappear above the start-over button.
    connect(_lost, &QPushButton::clicked, this, [this] {
        _startOver = true;
        _error.clear();
        refresh();
    });
    connect(_ack, &QCheckBox::stateChanged, this, [this](int state) {
        _acknowledged = state == Qt::Checked;
        refresh();
    });
    connect(_createNew, &QPushButton::clicked, this,
            [this] { spawn(startOver(), this, QStringLiteral("starting over with a new key")); });
    // Going back also withdraws the acknowledgement, so the warning has to be ticked again on the
    // next visit. Unticking the box emits stateChanged, and so refreshes, only if it was ticked;
    // the call at the end covers the other case.
    connect(_cancel, &QPushButton::clicked, this, [this] {
        _startOver = false;
        _acknowledged = false;
        _error.clear();
        _ack->setChecked(false);
        refresh();
    });
    l10n::followLanguage(this, [this] { retranslate(); });
}

void E2eeRestoreFlow::retranslate() {
    _headline->setText(l10n::tr(QStringLiteral("e2ee_restore_headline")));
    _body->setText(l10n::tr(QStringLiteral("e2ee_restore_body")));
    if (_fingerprint)
        _knownKey->setText(
            l10n::trArgs(QStringLiteral("e2ee_restore_known_key"), {{QStringLiteral("fingerprint"), *_fingerprint}}));
    _field->setPlaceholderText(l10n::tr(QStringLiteral("e2ee_restore_hint")));
    _submit->setLabel(l10n::tr(QStringLiteral("e2ee_restore_submit")));
    _lost->setText(l10n::tr(QStringLiteral("e2ee_lost_phrase")));
    _startOverTitle->setText(l10n::tr(QStringLiteral("e2ee_start_over_title")));
    _startOverBody->setText(l10n::tr(QStringLiteral("e2ee_start_over_body")));
    _ack->setText(l10n::tr(QStringLiteral("e2ee_start_over_ack")));
    _createNew->setText(l10n::tr(QStringLiteral("e2ee_start_over_confirm")));
    _cancel->setText(l10n::tr(QStringLiteral("cancel")));
    // The counter holds translated text but depends on the field, so it is left to refresh. An
    // _error already on show keeps the language it was made in.
    refresh();
}

// Derives visibility, texts and enabled states from _startOver, _busy, _acknowledged, _error and
// the field. It changes none of these, so it can be called after any change to them.
void E2eeRestoreFlow::refresh() {
    _restorePage->setVisible(!_startOver);
    _startOverPage->setVisible(_startOver);
    const int words = phraseWordCount(_field->toPlainText());
    _counter->setText(
        l10n::trArgs(QStringLiteral("e2ee_restore_words_counted"), {{QStringLiteral("n"), QString::number(words)}}));
    // The one _error goes to the page on show, and the other page's label gets an empty text,
    // which hides it.
    showE2eeError(_restoreError, _startOver ? QString() : _error);
    showE2eeError(_startOverError, _startOver ? _error : QString());
    _submit->setBusy(_busy);
    // Exactly twelve words are needed: 11 or 13 keep the button disabled. Whether the words are
    // right is found out only by the restore itself.
    _submit->setReady(words == kRecoveryPhraseWords);
    _lost->setEnabled(!_busy);
    _ack->setEnabled(!_busy);
    _createNew->setEnabled(!_busy && _acknowledged);
    _cancel->setEnabled(!_busy);
}

// Runs one restore attempt. The busy flag is set before the first wait, so a second call returns
// at once while the first is still under way.
QCoro::Task<> E2eeRestoreFlow::submit() {
    if (_busy)
        co_return;
    _busy = true;
    _error.clear();
    refresh();
    // The dialog may be closed and this widget destroyed during the wait. The QPointer lives in
    // the coroutine and turns null then, so it has to be tested before a member is touched.
    const QPointer<E2eeRestoreFlow> self(this);
    RestoreResult result;
    try {
        QCoro::Task<RestoreResult> restoring = _service.restore(_field->toPlainText());
        result = co_await std::move(restoring);
    } catch (const std::exception& error) {
        // A damaged backup on the server: the dialog stays usable.
        debugPrint(QStringLiteral("[e2ee] restore failed: ") + QString::fromUtf8(error.what()));
        result.outcome = RestoreOutcome::unavailable;
    }
    if (!self)
        co_return;
    // _busy stays set on success, so the controls remain disabled while the dialog closes.
    if (result.outcome == RestoreOutcome::ok) {
        closeRivovurDialog(this, true);
        co_return;
    }
    _busy = false;
    _error = restoreErrorText(result);
    refresh();
}

// Opens the enrolment on top of this page. If it ends without true, nothing here has changed: the
// page and the ticked box stay, and the user can try again or cancel.
QCoro::Task<> E2eeRestoreFlow::startOver() {
    const QPointer<E2eeRestoreFlow> self(this);
    QCoro::Task<std::optional<bool>> enrolling = showE2eeEnrollFlow(this, _service, true);
    const std::optional<bool> enrolled = co_await std::move(enrolling);
    if (self && enrolled.value_or(false))
        closeRivovurDialog(this, true);
}

// The page is built while the shell is made, before the first wait: its captures may be references.
QCoro::Task<std::optional<bool>> showE2eeRestoreFlow(QWidget* context, std::optional<QString> knownFingerprint,
                                                     E2eeService& service) {
    RivovurPageBuilder page = [&service, &knownFingerprint] {
        return e2eeDialogPage(QStringLiteral("e2ee_title"), new E2eeRestoreFlow(service, knownFingerprint));
    };
    const std::any closed = co_await showRivovurDialog(context, std::move(page));
    co_return e2eeDialogAnswer(closed);
}

} // namespace belmiq
