#pragma once

#include "core/models/interaction.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QWidget;

namespace belmiq {

// A bot's form: one text field per modal field, prefilled, with its placeholder; paragraph fields
// take several lines. Submitting with a required field blank (white space counts as blank) marks
// exactly those fields and keeps the dialog open; typing in a marked field clears its mark. Parts:
// "component_modal", "component_modal_field_<custom id>", "component_modal_missing_<custom id>",
// "component_modal_cancel" and "component_modal_submit".
class ComponentModal : public QDialog {
    Q_OBJECT
public:
    explicit ComponentModal(InteractionModal modal, QWidget* parent = nullptr);

    // Opens it over `parent`: each field's custom id with its text as typed once submitted,
    // none when cancelled or dismissed.
    static QCoro::Task<std::optional<Json>> ask(QWidget* parent, InteractionModal modal);

    void submit();
    const Json& values() const { return _values; }
    const QSet<QString>& missing() const { return _missing; }
    // The field's text as typed.
    QString textOf(const QString& customId) const;
    void setTextOf(const QString& customId, const QString& text);

private:
    struct Field {
        ModalField field;
        QWidget* editor = nullptr; // a QLineEdit or, for a paragraph, a QPlainTextEdit
        QLabel* mark = nullptr;
    };

    void showMarks();

    InteractionModal _modal;
    QList<Field> _fields;
    QSet<QString> _missing;
    Json _values = Json::object();
};

} // namespace belmiq
