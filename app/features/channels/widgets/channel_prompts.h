#pragma once

#include "core/models/server.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace belmiq {

// The small parts the channel dialogs and panels share: a text in the app font and a theme
// colour it follows, a close
// button with its icon, a frameless vertical scroller around `body`, and a dialog's footer of
// a cancel text button and its confirming button at the end (object names `<name>_cancel`
// and `<name>_<confirmPart>`), wired to reject and to `confirm`.
QLabel* channelText(const QString& text, int size, QFont::Weight weight, QColor (*colour)());
QToolButton* channelCloseButton(const QString& objectName, const QString& tooltip);
QScrollArea* channelScroller(QWidget* body);
QHBoxLayout* channelDialogFooter(QDialog* dialog, const QString& name, const QString& confirmPart,
                                 const QString& confirmText, std::function<void()> confirm);

// One name asked for: a title, a field with a hint and the confirm button's text.
struct NameQuestion {
    QString name; // object names `<name>_dialog`, `<name>_field`, `<name>_cancel`, `<name>_confirm`
    QString title;
    QString hint;
    QString confirmText;
    QString initialText;
};

// A small dialog with one text field; the text is given back as typed, untrimmed.
class NameDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameDialog(const NameQuestion& question, QWidget* parent = nullptr);
    QString text() const;

    // Opens it window-modal over `parent`; none when cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, NameQuestion question);

private:
    QLineEdit* _field;
};

// Where a channel goes: outside every category, or into one of them.
struct CategoryChoice {
    std::optional<QString> categoryId; // none: "no_category"
};

// The category picker: "no_category" first, then the categories in order; a tap chooses.
class CategoryPickerDialog : public QDialog {
    Q_OBJECT
public:
    CategoryPickerDialog(const QList<Category>& categories, QWidget* parent = nullptr);
    const std::optional<CategoryChoice>& choice() const { return _choice; }

    // None when dismissed.
    static QCoro::Task<std::optional<CategoryChoice>> ask(QWidget* parent, QList<Category> categories);

private:
    void addEntry(const QString& objectName, const QString& label, std::optional<QString> categoryId);

    std::optional<CategoryChoice> _choice;
};

} // namespace belmiq
