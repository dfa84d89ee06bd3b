#include "tests/support/hostile_text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

namespace belmiq::testing {

namespace {

QString tableNest(qsizetype bytes) {
    const QString open = QStringLiteral("<table><tr><td>");
    QString nest;
    while (nest.size() < bytes)
        nest += open;
    return nest + QStringLiteral("x");
}

} // namespace

QStringList hostileTexts() {
    return {QStringLiteral("<b>bold</b>"), QStringLiteral("<img src=x>"),
            QStringLiteral("<a href='belmiq://x'>x</a>"), tableNest(50 * 1024)};
}

QString shownAsWritten(QWidget& screen, const QString& text) {
    // An elided label keeps the text's start; 24 characters tell the cases apart.
    const QString start = text.left(24);
    // Labels added to a screen on show appear on the next event-loop turn.
    QCoreApplication::processEvents();
    if (screen.grab().isNull())
        return QStringLiteral("the screen did not render");
    QList<QLabel*> labels = screen.findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(&screen))
        labels << self;
    int showing = 0;
    for (QLabel* label : labels) {
        // A label is polished, and so made plain, before it is first shown.
        if (!label->isVisibleTo(&screen) && label != &screen)
            continue;
        const QString held = label->text();
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(held));
        if (!rich) {
            showing += held.contains(start) ? 1 : 0;
            continue;
        }
        if (held.contains(start))
            return QStringLiteral("%1 renders it as markup").arg(label->objectName());
        showing += held.contains(start.toHtmlEscaped()) ? 1 : 0;
    }
    return showing > 0 ? QString() : QStringLiteral("no label shows it");
}

} // namespace belmiq::testing
