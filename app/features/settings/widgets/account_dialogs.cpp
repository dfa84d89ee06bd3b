/*
 * Builds two forms that collect text and pass it to a callback; submitting closes neither of them,
 * so closing after success is up to the code that opened them. The username form trims and checks
 * its text first, while the password form passes on exactly what was typed. Progress and failure
 * come back through setBusy or setLoading and through setError. Both forms share the helpers for
 * title, error line, frame and buttons, so a change there alters both.
 */
#include "features/settings/widgets/account_dialogs.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/username_rule.h"
#include "core/theme/app_fonts.h"
#include "features/settings/widgets/settings_switch.h"
#include "shared/widgets/busy_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kUsernameMaxLength = 32;

QLabel* dialogTitle(const QString& text) {
    auto* title = new QLabel(text);
    QFont font = appFont(18);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    return title;
}

// Starts hidden, so it takes no room in the column until setError() shows it. Long messages wrap
// instead of widening the dialog.
QLabel* errorLabel(const QString& name) {
    auto* error = new QLabel;
    error->setObjectName(name);
    error->setWordWrap(true);
    error->setFont(appFont(12));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::statusText(AppColors::danger()).name()));
    error->hide();
    return error;
}

void styleDialog(QDialog& dialog, const QString& name) {
    dialog.setObjectName(name);
    dialog.setAttribute(Qt::WA_StyledBackground);
    dialog.setWindowFlag(Qt::FramelessWindowHint);
    // The object name in the selector keeps the background and the rounded corners off the child
    // widgets, so it has to match the name set above.
    dialog.setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; }")
                             .arg(name, AppColors::cardBackground().name()));
    dialog.setMinimumWidth(380);
}

// Save, with a spinner in its place while busy.
QHBoxLayout* actionRow(QPushButton*& cancel, QPushButton*& save, BusyRing*& spinner, const QString& prefix) {
    // The widgets have no parent yet; they get the dialog as parent once the caller adds the
    // returned row to its column. The three pointers are out parameters, set here for the caller
    // to keep or connect.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cancel = new QPushButton(settingsButtonText(QStringLiteral("cancel")));
    cancel->setObjectName(prefix + QStringLiteral("_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    save = new QPushButton(settingsButtonText(QStringLiteral("save")));
    save->setObjectName(prefix + QStringLiteral("_save"));
    // A child of the button but in no layout, so it lies over the button's face and showBusy() has
    // to place it.
    spinner = new BusyRing(16, 2, save);
    spinner->hide();
    row->addWidget(cancel);
    row->addWidget(save);
    return row;
}

void showBusy(QPushButton* save, BusyRing* spinner, bool busy) {
    save->setText(busy ? QString() : l10n::tr(QStringLiteral("save")));
    // Centred by hand on each call, since the button's size is not final while the dialog is being
    // built. A 16 px ring in an 80 x 32 button goes to (32, 8).
    spinner->move((save->width() - spinner->width()) / 2, (save->height() - spinner->height()) / 2);
    spinner->setVisible(busy);
}

} // namespace

ChangeUsernameDialog::ChangeUsernameDialog(const QString& current, std::function<void(QString)> onSubmit,
                                           QWidget* parent)
    : QDialog(parent)
    , _onSubmit(std::move(onSubmit)) {
    styleDialog(*this, QStringLiteral("change_username_dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    column->addWidget(dialogTitle(l10n::tr(QStringLiteral("change_username"))));
    auto* description = new QLabel(l10n::tr(QStringLiteral("change_username_desc")));
    description->setWordWrap(true);
    column->addWidget(description);
    auto* label = new QLabel(l10n::tr(QStringLiteral("username_new")));
    label->setFont(appFont(12));
    column->addWidget(label);
    auto* fieldRow = new QHBoxLayout;
    auto* at = new QLabel(QStringLiteral("@"));
    fieldRow->addWidget(at);
    _field = new QLineEdit(current);
    _field->setObjectName(QStringLiteral("change_username_field"));
    // Also cuts a longer current name to its first 32 characters, not just what is typed later.
    _field->setMaxLength(kUsernameMaxLength);
    fieldRow->addWidget(_field, 1);
    column->addLayout(fieldRow);
    _error = errorLabel(QStringLiteral("change_username_error"));
    column->addWidget(_error);
    auto* warning = new QLabel(l10n::tr(QStringLiteral("change_username_tag_warning")));
    warning->setWordWrap(true);
    warning->setFont(appFont(11));
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textTertiary().name()));
    column->addWidget(warning);
    column->addLayout(actionRow(_cancel, _save, _spinner, QStringLiteral("change_username")));
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &ChangeUsernameDialog::submit);
    // Enter submits, also while a change runs.
    connect(_field, &QLineEdit::returnPressed, this, &ChangeUsernameDialog::submit);
    // Enter in a line edit also reaches the dialog, which would press its first auto-default
    // button, here cancel. With both off, Enter only runs the connection above.
    _save->setAutoDefault(false);
    _cancel->setAutoDefault(false);
    _field->setFocus();
}

// Checks the trimmed text, so "  nova " is judged and handed on as "nova"; the field itself keeps
// its spaces. A refused text shows its reason and never reaches the callback.
void ChangeUsernameDialog::submit() {
    const QString text = _field->text().trimmed();
    if (const std::optional<QString> refusal =
            usernameFieldError(text, [](const QString& key) { return l10n::tr(key); })) {
        setError(refusal);
        return;
    }
    // Cleared before the callback runs: a callback that reports an error at once would otherwise
    // have its message wiped.
    setError(std::nullopt);
    if (_onSubmit)
        _onSubmit(text);
}

// No value hides the line again, and the layout closes the gap.
void ChangeUsernameDialog::setError(const std::optional<QString>& error) {
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
}

QString ChangeUsernameDialog::errorText() const {
    // isVisible() is also false while the dialog itself is not shown, so an error set before
    // showing reads as empty here until then.
    return _error->isVisible() ? _error->text() : QString();
}

// Disables the buttons only. The field stays editable, and Escape still closes the dialog.
void ChangeUsernameDialog::setBusy(bool busy) {
    _cancel->setEnabled(!busy);
    _save->setEnabled(!busy);
    showBusy(_save, _spinner, busy);
}

ChangePasswordDialog::ChangePasswordDialog(OnSubmit onSubmit, QWidget* parent)
    : QDialog(parent)
    , _onSubmit(std::move(onSubmit)) {
    styleDialog(*this, QStringLiteral("change_password_dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(8);
    column->addWidget(dialogTitle(l10n::tr(QStringLiteral("change_password"))));
    // Adds a label and a masked field to the column and returns the field. The calls below
    // therefore fix both the order on screen and the tab order.
    const auto field = [&](const char* name, const char* labelKey) {
        auto* label = new QLabel(l10n::tr(QString::fromLatin1(labelKey)));
        label->setFont(appFont(12));
        column->addWidget(label);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        column->addWidget(edit);
        return edit;
    };
    _current = field("current_password_field", "current_password");
    _next = field("new_password_field", "new_password");
    _confirmation = field("confirm_password_field", "confirm_password");
    _error = errorLabel(QStringLiteral("change_password_error"));
    column->addWidget(_error);
    QPushButton* cancel = nullptr;
    column->addLayout(actionRow(cancel, _save, _spinner, QStringLiteral("change_password")));
    cancel->setAutoDefault(false);
    _save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &ChangePasswordDialog::submit);
    // Enter submits from the confirmation field alone; in the other two it does nothing. The key
    // bypasses the disabled save button, hence the check of _loading.
    connect(_confirmation, &QLineEdit::returnPressed, this, [this] {
        if (!_loading)
            submit();
    });
    _current->setFocus();
}

// Does not compare the new password with its confirmation, look for empty fields or trim, as
// spaces may belong to a password. Those checks fall to the callback. An earlier error stays up
// until setError() is called.
void ChangePasswordDialog::submit() {
    if (_onSubmit)
        _onSubmit(_current->text(), _next->text(), _confirmation->text());
}

void ChangePasswordDialog::setError(const std::optional<QString>& error) {
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
}

QString ChangePasswordDialog::errorText() const {
    return _error->isVisible() ? _error->text() : QString();
}

// The flag blocks Enter, the disabled button blocks clicks; both are needed. Cancel stays usable,
// so the dialog may already be closed when the result arrives.
void ChangePasswordDialog::setLoading(bool loading) {
    _loading = loading;
    _save->setEnabled(!loading);
    showBusy(_save, _spinner, loading);
}

} // namespace belmiq
