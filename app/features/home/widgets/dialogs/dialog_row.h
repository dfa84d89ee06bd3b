#pragma once

#include "features/home/widgets/dialogs/dialog_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <optional>

namespace belmiq {

// One row of a shell dialog: an icon, a title and an optional description under it, and an
// optional trailing mark (a ring while something loads, or an icon). Without an action it is
// disabled and shows no hover.
class DialogRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Trailing { none, busy, refresh, lock };

    DialogRow(const QString& key, DialogIcon icon, const QString& title, QWidget* parent = nullptr);

    void setIconColor(const QColor& color);
    void setTitleColor(const QColor& color);
    void setDescription(const QString& description);
    void setTrailing(Trailing trailing);
    // Reacts to a click only while it has an action.
    void setActive(bool active);
    // Tinted and drawn without hover: a notice, not a button.
    void setNoticeTint(const QColor& tint);

    const QString& description() const { return _description; }
    Trailing trailing() const { return _trailing; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DialogIcon _icon;
    std::optional<QColor> _iconColor;
    std::optional<QColor> _titleColor;
    std::optional<QColor> _tint;
    QString _description;
    Trailing _trailing = Trailing::none;
};

} // namespace belmiq
