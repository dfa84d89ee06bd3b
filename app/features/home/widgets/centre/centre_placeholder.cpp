/*
 * Shows one centred title on a plain page, with room for a header row above it. The title label
 * and the accessible name change together in setTitle, which the constructor also uses for the
 * first text.
 */
#include "features/home/widgets/centre/centre_placeholder.h"

#include "core/constants/app_colors.h"
#include "core/theme/follow_palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

CentrePlaceholder::CentrePlaceholder(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent), _title(new QLabel) {
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    // The rule selects by object name, so the background colour does not spread to the child
    // widgets.
    followPalette(this, [this, objectName] {
        setStyleSheet(QStringLiteral("#%1 { background-color: %2; }")
                          .arg(objectName, AppColors::background().name(QColor::HexArgb)));
    });
    QFont font = _title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    followTextColour(_title, &AppColors::textSecondary);
    _header = new QHBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(_header);
    layout->addStretch();
    layout->addWidget(_title);
    layout->addStretch();
    setTitle(title);
}

void CentrePlaceholder::setTitle(const QString& title) {
    _title->setText(title);
    setAccessibleName(title);
}

void CentrePlaceholder::setHeader(QWidget* header) {
    // The stretch takes the free width, so the header sits at the row's trailing end.
    _header->addStretch();
    _header->addWidget(header);
}

QString CentrePlaceholder::title() const {
    return _title->text();
}

} // namespace belmiq
