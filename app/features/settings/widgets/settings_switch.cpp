/*
 * Builds the small labels, gaps and dividers that the settings' pages are stacked from. Colours
 * are read from AppColors when a widget is made, so an existing one keeps its colour until it is
 * built again.
 */
#include "features/settings/widgets/settings_switch.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The alpha comes first, as #AARRGGBB, the form style sheets read, so a translucent colour stays
// translucent.
QString colorCss(const QColor& color) {
    return color.name(QColor::HexArgb);
}

} // namespace

// "Sound & video" becomes "Sound && video", which a button draws with a single ampersand.
QString settingsButtonText(const QString& key) {
    return l10n::tr(key).replace(u'&', QStringLiteral("&&"));
}

QLabel* settingsHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = appFont(15);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(AppColors::textSecondaryHigh())));
    return label;
}

QLabel* settingsHint(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(appFont(12));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(AppColors::textTertiary())));
    return label;
}

QWidget* settingsGap(int height) {
    auto* space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

QWidget* settingsDivider(int height) {
    auto* band = new QWidget;
    band->setFixedHeight(height);
    // The layout centres the line: a band 9 high has 4 free pixels on either side.
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(colorCss(AppColors::divider())));
    column->addWidget(line, 0, Qt::AlignVCenter);
    return band;
}

} // namespace belmiq
