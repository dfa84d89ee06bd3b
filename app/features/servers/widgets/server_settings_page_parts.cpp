/*
 * Builds a page's loading stack and three kinds of small label; the labels come back without a
 * parent, so the caller has to put them in a layout.
 */
#include "features/servers/widgets/server_settings_page_parts.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/busy_ring.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace belmiq {

// Set the page's object name before calling, because the spinner's name is derived from it once:
// "server_welcome_tab" gives "server_welcome_tab_loading". The spinner takes index 0, so the first
// content added later gets index 1.
QStackedLayout* serverSettingsLoadingStack(QWidget* page) {
    auto* stack = new QStackedLayout(page);
    auto* spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    auto* spinner = new BusyRing(32, 3);
    spinner->setObjectName(page->objectName() + QStringLiteral("_loading"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    stack->addWidget(spinnerPage);
    return stack;
}

QLabel* serverSettingsCaption(const QString& key) {
    auto* label = new QLabel(l10n::tr(key).toUpper());
    QFont font = appFont(12);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

QLabel* serverSettingsFieldLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = appFont(12);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

QLabel* serverSettingsNote(const QString& text, const QColor& color) {
    auto* label = new QLabel(text);
    // Callers also pass raw values such as picture addresses, which must appear literally and not
    // be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(appFont(12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace belmiq
