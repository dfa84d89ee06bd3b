/*
 * Walks through three pages that share one column, of which refresh shows the one named by _step.
 * The intro's button runs prepare, which fills _pending and the word grid; the phrase page leads
 * to startConfirmation, which draws the positions; checkAndCommit compares the typed words and
 * hands _pending to the service. Handlers change the state members first and then call refresh,
 * which derives visibility, error texts and busy marks from them. Success leaves as the value the
 * dialog is closed with, which showE2eeEnrollFlow turns into its optional bool.
 */
#include "features/e2ee/widgets/e2ee_enroll_flow.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/e2ee/widgets/e2ee_dialog.h"
#include "features/e2ee/widgets/e2ee_parts.h"
#include "shared/widgets/rivovur_dialog_shell.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kWordCellWidth = 120;

// Maps a failed outcome to the translation key that setError stores. ok gives an empty key, which
// means no error. The switch has no default, so compilers with switch warnings can report a new
// outcome; until it gets a case it falls through to the general "unavailable" text.
QString enrollErrorKey(EnrollOutcome outcome) {
    switch (outcome) {
    case EnrollOutcome::ok:
        return {};
    case EnrollOutcome::storageFailed:
        return QStringLiteral("e2ee_err_storage");
    case EnrollOutcome::alreadyEnrolled:
        return QStringLiteral("e2ee_err_already");
    case EnrollOutcome::disabled:
        return QStringLiteral("e2ee_disabled_headline");
    case EnrollOutcome::unavailable:
    case EnrollOutcome::noSession:
        break;
    }
    return QStringLiteral("e2ee_err_unavailable");
}

// The phrase leaves the clipboard after a while, unless the user copied something else since.
void clearPhraseLater(Clock& clock, const QString& phrase) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The timer is bound to the clipboard and not to the flow, so closing the dialog does not
    // cancel the clearing. The phrase is captured by value for the same reason: _pending may be
    // gone by then.
    clock.singleShot(E2eeEnrollFlow::kClipboardClearMs, clipboard, [clipboard, phrase] {
        if (clipboard->text() == phrase)
            clipboard->clear();
    });
}

} // namespace

QList<int> drawConfirmPositions() {
    QRandomGenerator* secure = QRandomGenerator::system();
    // The upper bound of bounded() is exclusive, hence the + 1 to let the last word be drawn.
    const int first = int(secure->bounded(1, kRecoveryPhraseWords + 1));
    int second = first;
    // Draws again until the positions differ: 9, 9, 4 ends the loop at 4 and returns {4, 9}.
    while (second == first)
        second = int(secure->bounded(1, kRecoveryPhraseWords + 1));
    return {qMin(first, second), qMax(first, second)};
}

E2eeEnrollFlow::E2eeEnrollFlow(E2eeService& service, bool rotate, Clock* clock, QWidget* parent)
    : QWidget(parent), _service(service), _rotate(rotate), _clock(clock ? clock : &Clock::instance()) {
    setObjectName(QStringLiteral("e2ee_enroll_flow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // All three pages must exist before retranslate or refresh runs, since both use the widgets of
    // every page whatever the step.
    _intro = buildIntro();
    _phrase = buildPhrase();
    _confirm = buildConfirm();
    for (QWidget* page : {_intro, _phrase, _confirm})
        column->addWidget(page);
    l10n::followLanguage(this, [this] { retranslate(); });
    refresh();
}

QWidget* E2eeEnrollFlow::buildIntro() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("e2ee_enroll_intro"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _introTitle = e2eeHeading(QStringLiteral("e2ee_intro_title"));
    layout->addWidget(_introTitle);
    const std::pair<E2eeIcon, const char*> bullets[] = {{E2eeIcon::eyeOff, "e2ee_intro_metadata"},
                                                        {E2eeIcon::folderOff, "e2ee_intro_scope"},
                                                        {E2eeIcon::history, "e2ee_intro_history"},
                                                        {E2eeIcon::key, "e2ee_intro_phrase"}};
    for (const auto& [icon, key] : bullets) {
        QLabel* text = e2eeText(QString::fromLatin1(key), 13, e2eeColors::secondary());
        // Kept so that retranslate can reach the bullets, which have no members of their own.
        _introBullets << text;
        layout->addLayout(e2eeIconRow(e2eeIconLabel(icon, e2eeColors::muted(), 16), text));
    }
    _introError = e2eeErrorLabel(QStringLiteral("e2ee_enroll_intro_error"));
    layout->addWidget(_introError);
    _continue = new E2eeBusyButton(QStringLiteral("e2ee_intro_continue"));
    connect(_continue, &QPushButton::clicked, this, &E2eeEnrollFlow::prepare);
    layout->addWidget(_continue);
    return page;
}

QWidget* E2eeEnrollFlow::buildPhrase() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("e2ee_enroll_phrase"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _phraseTitle = e2eeHeading(QStringLiteral("e2ee_phrase_title"));
    _phraseBody = e2eeText(QStringLiteral("e2ee_phrase_body"), 13, e2eeColors::secondary());
    layout->addWidget(_phraseTitle);
    layout->addWidget(_phraseBody);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("e2ee_phrase_words"));
    panel->setStyleSheet(QStringLiteral("#e2ee_phrase_words { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::divider().name(QColor::HexArgb)));
    _words = new QGridLayout(panel);
    _words->setContentsMargins(14, 12, 14, 12);
    _words->setHorizontalSpacing(8);
    _words->setVerticalSpacing(8);
    layout->addWidget(panel);
    _copy = e2eeTextButton(QStringLiteral("e2ee_phrase_copy"));
    connect(_copy, &QPushButton::clicked, this, &E2eeEnrollFlow::copyPhrase);
    layout->addWidget(_copy, 0, Qt::AlignLeft);
    _phraseWarning = e2eeText(QStringLiteral("e2ee_phrase_warning"), 12, e2eeColors::warning());
    layout->addWidget(_phraseWarning);
    // Made without a text; retranslate sets it.
    _written = new QPushButton;
    _written->setObjectName(QStringLiteral("e2ee_phrase_written"));
    _written->setCursor(Qt::PointingHandCursor);
    connect(_written, &QPushButton::clicked, this, &E2eeEnrollFlow::startConfirmation);
    layout->addWidget(_written);
    return page;
}

QWidget* E2eeEnrollFlow::buildConfirm() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("e2ee_enroll_confirm"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _confirmTitle = e2eeHeading(QStringLiteral("e2ee_confirm_title"));
    _confirmBody = e2eeText(QStringLiteral("e2ee_confirm_body"), 13, e2eeColors::secondary());
    layout->addWidget(_confirmTitle);
    layout->addWidget(_confirmBody);
    // Stays empty until startConfirmation adds the fields for the drawn positions.
    _fieldColumn = new QVBoxLayout;
    _fieldColumn->setSpacing(8);
    layout->addLayout(_fieldColumn);
    _confirmError = e2eeErrorLabel(QStringLiteral("e2ee_confirm_error"));
    layout->addWidget(_confirmError);
    _done = new E2eeBusyButton(QStringLiteral("e2ee_confirm_done"));
    connect(_done, &QPushButton::clicked, this,
            [this] { spawn(checkAndCommit(), this, QStringLiteral("committing the enrolment")); });
    layout->addWidget(_done);
    _back = e2eeTextButton(QStringLiteral("e2ee_confirm_back"));
    // Going back keeps _pending, so the same phrase is shown again, and continuing from there
    // draws new positions.
    connect(_back, &QPushButton::clicked, this, [this] {
        _step = Step::phrase;
        refresh();
    });
    layout->addWidget(_back, 0, Qt::AlignLeft);
    return page;
}

void E2eeEnrollFlow::retranslate() {
    _introTitle->setText(l10n::tr(QStringLiteral("e2ee_intro_title")));
    // A bullet's object name doubles as its translation key, so renaming the label would change
    // its text.
    for (QLabel* bullet : std::as_const(_introBullets))
        bullet->setText(l10n::tr(bullet->objectName()));
    _continue->setLabel(l10n::tr(QStringLiteral("e2ee_intro_continue")));
    _phraseTitle->setText(l10n::tr(QStringLiteral("e2ee_phrase_title")));
    _phraseBody->setText(l10n::tr(QStringLiteral("e2ee_phrase_body")));
    _phraseWarning->setText(l10n::tr(QStringLiteral("e2ee_phrase_warning")));
    _written->setText(l10n::tr(QStringLiteral("e2ee_phrase_written")));
    _confirmTitle->setText(l10n::tr(QStringLiteral("e2ee_confirm_title")));
    _confirmBody->setText(l10n::tr(QStringLiteral("e2ee_confirm_body")));
    _done->setLabel(l10n::tr(QStringLiteral("e2ee_confirm_done")));
    // The back button carries the title of the page it returns to.
    _back->setText(l10n::tr(QStringLiteral("e2ee_phrase_title")));
    for (auto it = _fields.cbegin(); it != _fields.cend(); ++it)
        it.value()->setPlaceholderText(
            l10n::trArgs(QStringLiteral("e2ee_confirm_word"), {{QStringLiteral("n"), QString::number(it.key())}}));
    // Error texts and the copy button's label depend on state as well as language, so refresh sets
    // them.
    refresh();
}

void E2eeEnrollFlow::refresh() {
    _intro->setVisible(_step == Step::intro);
    _phrase->setVisible(_step == Step::phrase);
    _confirm->setVisible(_step == Step::confirm);
    // _error holds a key and is translated here, so a shown error follows a language change. Each
    // error label gets it only on its own step; the phrase page has none.
    const QString errorText = _error.isEmpty() ? QString() : l10n::tr(_error);
    showE2eeError(_introError, _step == Step::intro ? errorText : QString());
    showE2eeError(_confirmError, _step == Step::confirm ? errorText : QString());
    _continue->setBusy(_busy && _step == Step::intro);
    _done->setBusy(_busy && _step == Step::confirm);
    // No way back while a commit runs, so the step cannot change under it.
    _back->setEnabled(!_busy);
    _copy->setText(l10n::tr(_copied ? QStringLiteral("e2ee_phrase_copied") : QStringLiteral("e2ee_phrase_copy")));
    _copy->setIcon(e2eeIcon(_copied ? E2eeIcon::check : E2eeIcon::copy, AppColors::primary(), 16));
    // Fields from earlier draws stay in _fields; only those of the current positions are shown.
    for (auto it = _fields.cbegin(); it != _fields.cend(); ++it)
        it.value()->setVisible(_step == Step::confirm && _positions.contains(it.key()));
}

void E2eeEnrollFlow::setError(const QString& key) {
    _error = key;
    refresh();
}

void E2eeEnrollFlow::prepare() {
    _busy = true;
    setError({});
    try {
        // An exception and an empty result end in the same branch below: _pending is empty, the
        // step stays at intro and the button can be pressed again.
        _pending = _service.beginEnrollment();
    } catch (const std::exception& error) {
        // The word list or the key derivation failed: the intro stays usable.
        debugPrint(QStringLiteral("[e2ee] preparing the enrolment failed: ") + QString::fromUtf8(error.what()));
        _pending.reset();
    }
    _busy = false;
    if (!_pending) {
        setError(QStringLiteral("e2ee_err_unavailable"));
        return;
    }
    // The phrase is one string with single spaces between words; checkAndCommit splits it the same
    // way, so the numbers shown here match the positions asked for.
    const QStringList words = _pending->phrase.split(u' ');
    for (int index = 0; index < words.size(); ++index) {
        auto* cell = new QLabel(QString::number(index + 1) + QStringLiteral(". ") + words[index]);
        cell->setObjectName(QStringLiteral("e2ee_phrase_word_%1").arg(index + 1));
        cell->setFont(e2eeMonoFont(13));
        cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cell->setFixedWidth(kWordCellWidth);
        // Three words to a row: index 4, labelled "5.", lands in row 1, column 1.
        _words->addWidget(cell, index / 3, index % 3);
    }
    _step = Step::phrase;
    refresh();
}

void E2eeEnrollFlow::copyPhrase() {
    if (!_pending)
        return;
    QGuiApplication::clipboard()->setText(_pending->phrase);
    clearPhraseLater(*_clock, _pending->phrase);
    // Never reset, so the button keeps its "copied" look for the rest of the flow, even after the
    // clipboard was cleared.
    _copied = true;
    refresh();
}

void E2eeEnrollFlow::startConfirmation() {
    // Each entry to the page draws anew. After {4, 9} and a return, a draw of {2, 9} creates only
    // field 2 and reuses field 9 with whatever was typed in it, while field 4 gets hidden.
    _positions = drawConfirmPositions();
    for (int position : std::as_const(_positions)) {
        if (_fields.contains(position))
            continue;
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("e2ee_confirm_word_%1").arg(position));
        field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        field->setPlaceholderText(
            l10n::trArgs(QStringLiteral("e2ee_confirm_word"), {{QStringLiteral("n"), QString::number(position)}}));
        _fields.insert(position, field);
    }
    // Shown in ascending order, whatever order they were made in.
    for (QLineEdit* field : std::as_const(_fields))
        _fieldColumn->removeWidget(field);
    // QMap iterates by ascending key, so taking all fields out and adding them again sorts the
    // column. removeWidget only detaches a field from the layout; its text survives.
    for (auto it = _fields.cbegin(); it != _fields.cend(); ++it)
        _fieldColumn->addWidget(it.value());
    // Drops the message of an earlier wrong try before the page is shown again.
    _error.clear();
    _step = Step::confirm;
    refresh();
    // Focus comes after refresh, once the field is visible; _positions is ascending, so this is
    // the top field.
    _fields.value(_positions.first())->setFocus();
}

QCoro::Task<> E2eeEnrollFlow::checkAndCommit() {
    // The busy test keeps a second click from starting another commit while the first is awaited.
    if (!_pending || _busy)
        co_return;
    const QStringList words = _pending->phrase.split(u' ');
    for (int position : std::as_const(_positions)) {
        // Only the typed text is trimmed and lowercased, so capitals and outer spaces are forgiven
        // as long as the phrase itself is lowercase.
        const QString typed = _fields.value(position)->text().trimmed().toLower();
        // Positions count from 1 and the list from 0: position 4 is compared with words[3]. The
        // size test comes first so that a shorter phrase counts as a wrong answer and is not read
        // past its end.
        if (position > words.size() || typed != words[position - 1]) {
            setError(QStringLiteral("e2ee_confirm_wrong"));
            co_return;
        }
    }
    _busy = true;
    setError({});
    // The dialog can be closed during the commit, which destroys this widget while the coroutine
    // goes on. From the wait until the check of self, only locals such as result may be used.
    const QPointer<E2eeEnrollFlow> self(this);
    EnrollResult result;
    try {
        QCoro::Task<EnrollResult> committing = _service.completeEnrollment(*_pending, _rotate);
        result = co_await std::move(committing);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[e2ee] committing the enrolment failed: ") + QString::fromUtf8(error.what()));
        // An exception is reported like an outcome, so both take the same path below.
        result.outcome = EnrollOutcome::unavailable;
    }
    if (!self)
        co_return;
    if (result.outcome == EnrollOutcome::ok) {
        // _busy stays set on success, which keeps the page locked while the dialog closes.
        closeRivovurDialog(this, true);
        co_return;
    }
    // After a failure the page opens up again with _pending and the typed words intact, so the
    // user can retry with the same phrase.
    _busy = false;
    setError(enrollErrorKey(result.outcome));
}

// The page is built while the shell is made, before the first wait: its captures may be references.
QCoro::Task<std::optional<bool>> showE2eeEnrollFlow(QWidget* context, E2eeService& service, bool rotate) {
    RivovurPageBuilder page = [&service, rotate] {
        return e2eeDialogPage(QStringLiteral("e2ee_title"), new E2eeEnrollFlow(service, rotate));
    };
    const std::any closed = co_await showRivovurDialog(context, std::move(page));
    // Only the bool passed to closeRivovurDialog gives a value here; any closing without one
    // yields none.
    co_return e2eeDialogAnswer(closed);
}

} // namespace belmiq
