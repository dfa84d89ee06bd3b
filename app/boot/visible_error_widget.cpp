#include "boot/visible_error_widget.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

namespace belmiq {

VisibleErrorWidget::VisibleErrorWidget(const QString& error, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("visible_error"));
    setAutoFillBackground(true);
    QPalette red = palette();
    red.setColor(QPalette::Window, QColor(0x4A, 0x0E, 0x12));
    red.setColor(QPalette::WindowText, QColor(0xFF, 0xE4, 0xE4));
    red.setColor(QPalette::Base, QColor(0x33, 0x08, 0x0B));
    red.setColor(QPalette::Text, QColor(0xFF, 0xE4, 0xE4));
    setPalette(red);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(24, 24));
    heading->addWidget(icon);
    heading->addWidget(new QLabel(QStringLiteral("Something on this screen failed to draw."), this), 1);
    layout->addLayout(heading);

    auto* details = new QPlainTextEdit(error, this);
    details->setObjectName(QStringLiteral("visible_error_text"));
    details->setReadOnly(true);
    details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(details, 1);
}

QWidget* buildViewOrError(const std::function<QWidget*()>& build) {
    try {
        return build();
    } catch (const std::exception& error) {
        return new VisibleErrorWidget(QString::fromUtf8(error.what()));
    } catch (...) {
        return new VisibleErrorWidget(QStringLiteral("unknown error"));
    }
}

} // namespace belmiq
