/*
 * Helpers for views that rebuild their content: a styled label that never interprets markup, and a
 * swap of the old content widget for an empty one.
 */
#include "shared/widgets/rebuilt_content.h"

#include "core/theme/app_fonts.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace belmiq {

QLabel* plainLabel(const QString& text, double size, const QColor& colour, QFont::Weight weight) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = appFont(size);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    // HexArgb keeps the colour's alpha, so a half-transparent red becomes #80ff0000.
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

QWidget* replaceContentLater(QWidget* old, QLayout& host) {
    if (old) {
        // Hidden at once, since the old widget stays in the layout until its deferred deletion.
        old->hide();
        old->deleteLater();
    }
    auto* fresh = new QWidget;
    host.addWidget(fresh);
    return fresh;
}

} // namespace belmiq
