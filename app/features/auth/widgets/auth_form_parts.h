#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRectF;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace belmiq {

class BusyRing;
class SteadyColumn;

// The parts the sign-in pages share, so that every page of the sign-in stack looks alike.

// A page's frame: a scrolled column with the logo beside the product name, the page's subtitle
// and a rounded card the form goes into. The page paints paintAuthBackdrop behind it.
struct AuthPage {
    QScrollArea* scroll;
    SteadyColumn* column; // "<name>_column"; more may follow the card in its body()
    QVBoxLayout* card;    // the layout of the card "<name>_card"
};
AuthPage buildAuthPage(QWidget* page, const QString& name, QLabel* subtitle, int cardMaxWidth);
// A small bold caption above a field.
QLabel* fieldCaption(const QString& objectName);
QLineEdit* authField(const QString& objectName, bool secret);
// A field with its caption above it and, when given, its error line under it.
QWidget* fieldBlock(QLabel* caption, QLineEdit* field, QLabel* error = nullptr);
// The full-width primary button.
QPushButton* primaryButton(const QString& objectName);
// Stands in for the button's label while its request runs; hidden at first.
BusyRing* busyRingIn(QPushButton* button);
QPushButton* textButton(const QString& objectName);
// The page's background: glows of the palette colours.
void paintAuthBackdrop(QPainter& painter, const QRectF& area);

} // namespace belmiq
