/*
 * Supplies the widgets the self-hosted forms share and the way their messages are shown. The
 * button keeps its label and its busy state separately and redraws from both. The factory
 * functions return widgets without a parent, so the caller must put them in a layout or delete
 * them. Server texts pass through showRivovurText, which limits their length and decides whether
 * the label is visible.
 */
#include "features/rivovur/widgets/rivovur_form_widgets.h"

#include "core/constants/app_colors.h"

#include <QLabel>
#include <QLineEdit>

namespace belmiq {

RivovurBusyButton::RivovurBusyButton(QString objectName, QWidget* parent) : QPushButton(parent) {
    setObjectName(std::move(objectName));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(36);
}

void RivovurBusyButton::setLabel(const QString& label) {
    _label = label;
    refresh();
}

void RivovurBusyButton::setBusy(bool busy) {
    _busy = busy;
    refresh();
}

// Both setters end here, so a label changed while busy, for instance by a language switch, is kept
// and appears once the request ends. The accessible name stays the label even while the text is
// only a mark.
void RivovurBusyButton::refresh() {
    setEnabled(!_busy);
    setText(_busy ? QStringLiteral("…") : _label);
    setAccessibleName(_label);
}

QLabel* rivovurErrorLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
    label->hide();
    return label;
}

QLabel* rivovurNoteLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

QLineEdit* rivovurPlainField(const QString& objectName) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    return field;
}

QPushButton* rivovurTextButton(const QString& objectName) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

void showRivovurText(QLabel* label, const std::optional<QString>& text) {
    // The texts may come from the server; laying out a megabyte of them would hang the form.
    constexpr qsizetype kMaxShownLength = 500;
    QString shown = text.value_or(QString());
    if (shown.size() > kMaxShownLength) {
        // One place is kept for the ellipsis: 600 characters become 499 and the mark, 500 in all.
        // If the 499th is the first half of a surrogate pair, it goes too, since half a pair is
        // not a character.
        qsizetype cut = kMaxShownLength - 1;
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QChar(0x2026);
    }
    label->setText(shown);
    // Presence decides, not length: a text that is present but empty still shows the label.
    label->setVisible(text.has_value());
}

} // namespace belmiq
