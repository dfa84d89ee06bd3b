/*
 * Builds a form dialog from an InteractionModal, checks it on submit and hands the typed text back
 * as JSON keyed by custom id. The constructor makes one editor and one hidden error label per
 * field and keeps them in _fields, which the other methods walk. _missing holds the ids that are
 * marked at the moment, and showMarks turns that set into visible labels. ask opens the dialog and
 * waits; submit fills _values before it accepts, so the values are ready when ask collects them.
 */
#include "features/chat/widgets/components/component_modal.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/dialog_values.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kColumnWidth = 380;
constexpr int kMaxScrollHeight = 420;

// Pixel height for a number of text lines in the editor's own font, plus a fixed 18. With a line
// spacing of 20, three lines give 78 and four give 98.
int linesHigh(const QWidget* editor, int lines) {
    return QFontMetrics(editor->font()).lineSpacing() * lines + 18;
}

} // namespace

ComponentModal::ComponentModal(InteractionModal modal, QWidget* parent)
    : QDialog(parent)
    , _modal(std::move(modal)) {
    setObjectName(QStringLiteral("component_modal"));
    setModal(true);
    const QString titleText = _modal.title.isEmpty() ? l10n::tr(QStringLiteral("interaction_submit")) : _modal.title;
    setWindowTitle(titleText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("component_modal_title"));
    // The texts come from the modal, so they are shown literally; QLabel would otherwise detect
    // and render rich text.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* body = new QWidget;
    body->setFixedWidth(kColumnWidth);
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(14);
    for (const ModalField& field : _modal.fields) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        auto* label = new QLabel(field.label, body);
        label->setTextFormat(Qt::PlainText);
        label->setFont(appFont(13));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
        block->addWidget(label);
        Field entry{field};
        const QString id = field.customId;
        if (field.paragraph) {
            auto* editor = new QPlainTextEdit(field.value, body);
            editor->setPlaceholderText(field.placeholder);
            // Tab moves on to the next field instead of putting a tab character into the text.
            editor->setTabChangesFocus(true);
            editor->setMinimumHeight(linesHigh(editor, 3));
            editor->setMaximumHeight(linesHigh(editor, 4));
            // textChanged also fires for setPlainText, so setTextOf needs no extra signal here.
            // remove is true only for a marked field, so typing elsewhere refreshes nothing.
            connect(editor, &QPlainTextEdit::textChanged, this, [this, id] {
                if (_missing.remove(id))
                    showMarks();
            });
            entry.editor = editor;
        } else {
            auto* editor = new QLineEdit(field.value, body);
            editor->setPlaceholderText(field.placeholder);
            // textEdited fires for the user's typing but not for setText, which is why setTextOf
            // emits it by hand.
            connect(editor, &QLineEdit::textEdited, this, [this, id] {
                if (_missing.remove(id))
                    showMarks();
            });
            entry.editor = editor;
        }
        entry.editor->setObjectName(QStringLiteral("component_modal_field_") + id);
        entry.editor->setAccessibleName(field.label);
        label->setBuddy(entry.editor);
        block->addWidget(entry.editor);
        entry.mark = new QLabel(l10n::tr(QStringLiteral("interaction_required_field")), body);
        entry.mark->setObjectName(QStringLiteral("component_modal_missing_") + id);
        entry.mark->setFont(appFont(12));
        entry.mark->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
        entry.mark->hide();
        block->addWidget(entry.mark);
        fields->addLayout(block);
        _fields.append(entry);
    }
    fields->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(kColumnWidth + 12);
    // Measured while the error labels are hidden, so they add no height; marks shown later make
    // the form scroll instead of growing the dialog. A body of 300 gives 302, one of 600 is capped
    // at 420.
    scroll->setFixedHeight(std::min(kMaxScrollHeight, body->sizeHint().height() + 2));
    column->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("component_modal_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    auto* send = buttons->addButton(l10n::tr(QStringLiteral("interaction_submit")), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("component_modal_submit"));
    send->setCursor(Qt::PointingHandCursor);
    send->setDefault(true);
    // The accept role would close the dialog before the check.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(send, &QPushButton::clicked, this, &ComponentModal::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// The first field with this id wins. An unknown id gives the same empty string as an empty field.
// The static_cast relies on the constructor making only these two kinds of editor.
QString ComponentModal::textOf(const QString& customId) const {
    for (const Field& entry : _fields)
        if (entry.field.customId == customId) {
            if (const auto* line = qobject_cast<const QLineEdit*>(entry.editor))
                return line->text();
            return static_cast<const QPlainTextEdit*>(entry.editor)->toPlainText();
        }
    return {};
}

// Goes through the same signals as typing, so setting a marked field's text clears its mark too.
// An unknown id changes nothing.
void ComponentModal::setTextOf(const QString& customId, const QString& text) {
    for (const Field& entry : _fields)
        if (entry.field.customId == customId) {
            if (auto* line = qobject_cast<QLineEdit*>(entry.editor)) {
                line->setText(text);
                emit line->textEdited(text);
            } else {
                static_cast<QPlainTextEdit*>(entry.editor)->setPlainText(text);
            }
        }
}

// Trimming is only for the check: a required field holding two spaces is marked, while " Ann " is
// sent with its spaces. Blank optional fields are sent as empty strings.
void ComponentModal::submit() {
    QSet<QString> missing;
    for (const Field& entry : _fields)
        if (entry.field.required && textOf(entry.field.customId).trimmed().isEmpty())
            missing.insert(entry.field.customId);
    if (!missing.isEmpty()) {
        // Replaces the old set, so fields filled in since the last try are no longer marked.
        // showMarks reads _missing, so it has to run after this.
        _missing = missing;
        showMarks();
        return;
    }
    _values = Json::object();
    for (const Field& entry : _fields)
        _values[entry.field.customId.toStdString()] = textOf(entry.field.customId);
    // Comes last because closing the dialog is what lets ask read _values.
    accept();
}

void ComponentModal::showMarks() {
    for (const Field& entry : _fields)
        entry.mark->setVisible(_missing.contains(entry.field.customId));
}

// The dialog deletes itself once closed, so its values are taken through the callback and the
// pointer must not be used after the await.
QCoro::Task<std::optional<Json>> ComponentModal::ask(QWidget* parent, InteractionModal modal) {
    auto* dialog = new ComponentModal(std::move(modal), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<std::optional<Json>> asking =
        openDialogAndTakeValues(dialog, [dialog] { return dialog->values(); }, OutsideClick::closes);
    co_return co_await asking;
}

} // namespace belmiq
