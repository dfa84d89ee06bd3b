#pragma once

#include "shared/widgets/e2ee_icons.h"

#include <QColor>
#include <QPushButton>
#include <QString>

class QLabel;
class QHBoxLayout;

namespace belmiq {

class BusyRing;

// The colours the encryption screens speak in.
namespace e2eeColors {
QColor secondary(); // body texts
QColor muted();     // remarks
QColor faint();     // counters and small print
QColor warning();   // orange accent
QColor good();      // green accent
QColor bad();       // red accent
} // namespace e2eeColors

// A wrapped plain-text label of `pixelSize` in `color`; weight Normal unless given.
QLabel* e2eeText(const QString& objectName, int pixelSize, const QColor& color,
                 QFont::Weight weight = QFont::Normal);
// The monospace face of phrases, fingerprints and safety numbers.
QFont e2eeMonoFont(int pixelSize);
// The heading of a step: 18 bold.
QLabel* e2eeHeading(const QString& objectName);
// The failure above a step's main button: red accent, 13; hidden while empty.
QLabel* e2eeErrorLabel(const QString& objectName);
void showE2eeError(QLabel* label, const QString& text);
// A recovery phrase has this many words.
constexpr int kRecoveryPhraseWords = 12;

// A flat button that reads as a link, with an optional icon.
QPushButton* e2eeTextButton(const QString& objectName);
// The same, named after its text's translation key and showing that text.
QPushButton* e2eeKeyedTextButton(const QString& key);
// The icon and text row of a notice, both in `color`: a 14-pixel icon and 12-point text.
QWidget* e2eeNoticeRow(const QString& objectName, E2eeIcon icon, const QColor& color, const QString& text);
// Takes `widget` out of its parent now and deletes it once the event loop is back: a view that
// rebuilds from a click inside the part it replaces.
void discardLater(QWidget* widget);
// An icon-and-text row for bullets and headlines.
QHBoxLayout* e2eeIconRow(QLabel* icon, QLabel* text, int spacing = 10);

// A filled button that, while busy, is disabled and shows a 16-pixel spinner instead of its label.
class E2eeBusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit E2eeBusyButton(const QString& objectName, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    // Enabled when not busy and `ready`.
    void setReady(bool ready);

private:
    void refresh();

    QString _label;
    bool _busy = false;
    bool _ready = true;
    BusyRing* _ring;
};

} // namespace belmiq
