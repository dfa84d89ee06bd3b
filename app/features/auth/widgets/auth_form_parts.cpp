/*
 * Builds the shared look of the sign-in pages from small factory functions. buildAuthPage lays out
 * the scrolled frame and hands back the card's layout, which a page fills with blocks made from
 * the caption, field and button helpers. Widgets are created without a parent and gain one when
 * they are put into a layout installed on a widget. Texts are mostly left to the caller, and
 * object names are derived from the given name, so style rules and lookups depend on them.
 */
#include "features/auth/widgets/auth_form_parts.h"

#include "core/constants/app_colors.h"
#include "shared/branding/app_logo.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/gamified_primary_button.h"
#include "shared/widgets/steady_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace belmiq {

namespace {

// The stretches at both ends keep the logo and name centred. The layout is returned without a
// parent; the addLayout call in buildAuthPage takes it over.
QLayout* brandRow() {
    auto* name = new QLabel(QStringLiteral("Belmiq"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(30);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    auto* brand = new QHBoxLayout;
    brand->setSpacing(12);
    brand->addStretch();
    brand->addWidget(new AppLogo(44));
    brand->addWidget(name);
    brand->addStretch();
    return brand;
}

} // namespace

AuthPage buildAuthPage(QWidget* page, const QString& name, QLabel* subtitle, int cardMaxWidth) {
    auto* card = new QFrame;
    // The style rule below selects by this name, so the border and background reach the card and
    // not the widgets inside it. The name must therefore be set before the rule is built.
    card->setObjectName(name + QStringLiteral("_card"));
    card->setMaximumWidth(cardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // HexArgb keeps the alpha of the two colours, which plain name() would drop.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
                            .arg(card->objectName(), AppColors::cardBackground().name(QColor::HexArgb),
                                 AppColors::divider().name(QColor::HexArgb)));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(28, 22, 28, 20);
    cardLayout->setSpacing(14);

    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppColors::textSecondary().name()));

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new SteadyColumn(*scroll);
    column->setObjectName(name + QStringLiteral("_column"));
    QVBoxLayout* body = column->body();
    // Sized so that the sign-in form fits a 720 high window with a note under the card.
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(8);
    body->addLayout(brandRow());
    body->addWidget(subtitle);
    body->addSpacing(8);
    auto* cardRow = new QHBoxLayout;
    cardRow->addStretch();
    // The spacers have stretch 0 against the card's 100, so the card takes the width first, up to
    // cardMaxWidth. Beyond that the rest is shared by the two sides and the card stays centred.
    cardRow->addWidget(card, 100);
    cardRow->addStretch();
    body->addLayout(cardRow);

    // The backdrop shows through the scroll area.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #%1 { background: transparent; }").arg(column->objectName()));
    // The viewport is a widget of its own between scroll area and column, so it has to be made
    // transparent as well or it would cover the backdrop.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    // The page must not have a layout yet, since Qt does not replace an existing one.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    return {scroll, column, cardLayout};
}

// Starts without text; the caller sets it, and can set it again when the language changes.
QLabel* fieldCaption(const QString& objectName) {
    auto* caption = new QLabel;
    caption->setObjectName(objectName);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                               .arg(AppColors::textSecondary().name()));
    return caption;
}

QLineEdit* authField(const QString& objectName, bool secret) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setMinimumHeight(40);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

// Spacing of 4 holds caption, field and error together as one unit. The block becomes the parent
// of what it is given, so those widgets are deleted with it.
QWidget* fieldBlock(QLabel* caption, QLineEdit* field, QLabel* error) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption);
    layout->addWidget(field);
    if (error)
        layout->addWidget(error);
    return block;
}

QPushButton* primaryButton(const QString& objectName) {
    auto* button = new GamifiedPrimaryButton;
    button->setObjectName(objectName);
    return button;
}

// Name the button before calling this, because the ring's name is taken from it at this moment.
// The button must also have no layout of its own, as one is installed here to centre the ring.
BusyRing* busyRingIn(QPushButton* button) {
    auto* ring = new BusyRing(20);
    ring->setObjectName(button->objectName() + QStringLiteral("_busy"));
    ring->setArcColor(Qt::white);
    ring->hide();
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    return ring;
}

QPushButton* textButton(const QString& objectName) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The disabled colour is written with its alpha, while the normal one is written as plain RGB.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 2px 4px; }"
                                         "QPushButton:hover { text-decoration: underline; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(AppColors::primary().name(), AppColors::onSurface38().name(QColor::HexArgb)));
    return button;
}

// Fills the area first and then draws three glows over it, so later glows blend with earlier ones.
void paintAuthBackdrop(QPainter& painter, const QRectF& area) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, AppColors::background());
    const auto blob = [&painter](QPointF centre, qreal radius, QColor colour) {
        QRadialGradient glow(centre, radius);
        colour.setAlphaF(AppColors::isLight() ? 0.14 : 0.22);
        glow.setColorAt(0, colour);
        // The same colour at alpha 0 on the rim lets the glow fade out without a visible edge.
        colour.setAlphaF(0);
        glow.setColorAt(1, colour);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    };
    const qreal w = area.width(), h = area.height();
    // Radii follow the longer side, so the glows stay circles in any window shape. For an area of
    // 1000 by 700 the reach is 1000, and the first glow has its centre at (150, 126) and a radius
    // of 350.
    const qreal reach = std::max(w, h);
    blob({w * 0.15, h * 0.18}, reach * 0.35, AppColors::primary());
    blob({w * 0.88, h * 0.3}, reach * 0.28, AppColors::secondary());
    blob({w * 0.6, h * 0.95}, reach * 0.3, AppColors::primaryLight());
}

} // namespace belmiq
