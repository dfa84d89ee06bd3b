/*
 * Lets the user edit a message's text in place and reports the outcome by signals; it saves
 * nothing itself. The buttons and the keys caught in eventFilter end in the same two requests.
 * Height runs in a loop with the owner: a change in the document's layout makes the editor
 * announce a new wanted height, the owner resizes it, and resizeEvent then fits the field to its
 * lines.
 */
#include "features/chat/widgets/actions/inline_message_editor.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// wantedHeight adds this fixed amount for the buttons instead of measuring them, so it has to stay
// in step with their font and padding.
constexpr int kEditorButtonRow = 34;
constexpr int kEditorGap = 6;
constexpr int kEditorMinField = 38;

} // namespace

QString editableMessageText(const QString& content) {
    // The name is captured and the ids are dropped: "<a:wave:0123abcd>" becomes ":wave:". Text
    // that does not fit the pattern is copied as it is.
    static const QRegularExpression token(
        QStringLiteral("<a?:([a-z0-9_]{2,32}):[a-f0-9-]{8,}(?:@[a-f0-9-]{8,})?>"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (auto it = token.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += content.mid(at, match.capturedStart() - at);
        out += u':' + match.captured(1) + u':';
        at = match.capturedEnd();
    }
    // The text after the last token, or the whole content when there was none.
    out += content.mid(at);
    return out;
}

InlineMessageEditor::InlineMessageEditor(QString messageId, const QString& text, QWidget* parent)
    : QWidget(parent)
    , _messageId(std::move(messageId)) {
    setObjectName(QStringLiteral("inline_message_editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kEditorGap);
    _field = new QPlainTextEdit(this);
    _field->setObjectName(QStringLiteral("inline_edit_field"));
    _field->setPlainText(text);
    _field->setFont(appFont(15));
    // Tab moves on to the buttons instead of typing a tab character.
    _field->setTabChangesFocus(true);
    _field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 8px; padding: 4px 6px; }")
                              .arg(AppColors::inputFill().name(QColor::HexArgb),
                                   AppColors::onSurface().name(QColor::HexArgb),
                                   AppColors::primary().name(QColor::HexArgb)));
    // The filter sees the keys before the field does, which is what lets Enter save instead of
    // breaking the line.
    _field->installEventFilter(this);
    // Setting the text leaves the cursor at the start; typing should go on at the end.
    QTextCursor end = _field->textCursor();
    end.movePosition(QTextCursor::End);
    _field->setTextCursor(end);
    column->addWidget(_field);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    _cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")), this);
    _cancel->setObjectName(QStringLiteral("inline_edit_cancel"));
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 6px 12px; }"
                       "QPushButton:hover { color: %2; }")
            .arg(AppColors::textSecondary().name(QColor::HexArgb),
                 AppColors::onSurface().name(QColor::HexArgb)));
    _save = new QPushButton(l10n::tr(QStringLiteral("save")), this);
    _save->setObjectName(QStringLiteral("inline_edit_save"));
    _save->setCursor(Qt::PointingHandCursor);
    _save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                       "padding: 6px 14px; } QPushButton:hover { background: %2; }")
            .arg(AppColors::primary().name(QColor::HexArgb),
                 AppColors::primaryLight().name(QColor::HexArgb)));
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &InlineMessageEditor::cancelRequested);
    connect(_save, &QPushButton::clicked, this, [this] { emit saveRequested(this->text()); });
    // Tied to the field's present document and its layout: replacing either would end the height
    // updates.
    connect(_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] {
                const int wanted = wantedHeight();
                // The document's size can change while the line count stays the same, for instance
                // when a line gets wider. Such changes are not announced.
                if (wanted == _lastWanted)
                    return;
                _lastWanted = wanted;
                emit wantedHeightChanged(wanted);
            });
    // The opening height is stored without a signal, so an owner has to read it from
    // wantedHeight().
    _lastWanted = wantedHeight();
}

QString InlineMessageEditor::text() const {
    return _field->toPlainText();
}

int InlineMessageEditor::fieldHeight() const {
    // QPlainTextEdit's document counts lines, not pixels.
    const QFontMetrics metrics(_field->font());
    int lines = 0;
    // Wrapped lines count too, so the result depends on the field's current width. A block not
    // laid out yet reports no lines and is taken as one.
    for (QTextBlock block = _field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const QMargins margins = _field->contentsMargins();
    // With a line spacing of 18, no contents margins and a document margin of 4, three lines give
    // 54 + 8 + 10 = 72, while one line gives 36 and is raised to 38.
    return std::max(kEditorMinField, lines * metrics.lineSpacing() + margins.top() + margins.bottom() +
                                         int(_field->document()->documentMargin() * 2) + 10);
}

int InlineMessageEditor::wantedHeight() const {
    return fieldHeight() + kEditorGap + kEditorButtonRow;
}

void InlineMessageEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can wrap the text differently, so the height is worked out again on each resize.
    _field->setFixedHeight(fieldHeight());
}

bool InlineMessageEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the field, so no line break is added before saving.
        // With Shift held the event passes through and the field breaks the line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            emit saveRequested(text());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            emit cancelRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace belmiq
