#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QStackedLayout;
class QWidget;

namespace belmiq {

// The pieces the server settings pages share.

// The page's layout: a centred spinner first, the page's content added after it once loaded.
QStackedLayout* serverSettingsLoadingStack(QWidget* page);
// An upper-cased 12 px bold caption of a translation key.
QLabel* serverSettingsCaption(const QString& key);
// A field's 12 px bold label in the secondary text colour.
QLabel* serverSettingsFieldLabel(const QString& text);
// A wrapped 12 px note.
QLabel* serverSettingsNote(const QString& text, const QColor& color);

} // namespace belmiq
