#pragma once

#include "core/constants/app_colors.h"
#include "shared/widgets/home_icons.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// A centred explanation of why the centre shows no content: a 48 icon, a title, an optional
// detail and up to three ways out. Its buttons are named after the pane: "<name>_primary",
// "<name>_secondary", "<name>_destructive".
class StatusPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;

    // `iconColour` is the theme colour the icon is drawn in, read when it paints.
    StatusPane(const QString& objectName, HomeIcon icon, QColor (*iconColour)() = &AppColors::textTertiary,
               QWidget* parent = nullptr);

    void setIcon(HomeIcon icon, QColor (*iconColour)());
    void setTitle(const QString& title);
    // Empty hides it.
    void setDetail(const QString& detail);

    // A raised button with a 20 icon, a text button with an 18 icon, a red text button with an
    // 18 icon. Each is created on first use; hidden until given a label.
    QPushButton* primary();
    QPushButton* secondary();
    QPushButton* destructive();

    QString title() const;
    QString detail() const;

protected:
    void setAction(QPushButton* button, const QString& label, HomeIcon icon, bool enabled = true);

private:
    QPushButton* makeButton(const QString& role, bool raised);

    class IconView;
    IconView* _icon;
    QLabel* _title;
    QLabel* _detail;
    QVBoxLayout* _buttons;
    QPushButton* _primary = nullptr;
    QPushButton* _secondary = nullptr;
    QPushButton* _destructive = nullptr;
};

} // namespace belmiq
