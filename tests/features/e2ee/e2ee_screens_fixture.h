#pragma once

#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "shared/widgets/rivovur_dialog_body.h"
#include "shared/widgets/rivovur_dialog_shell.h"
#include "tests/core/crypto/e2ee_devices.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <any>
#include <functional>

namespace belmiq::testing {

// One encryption screen in the dialog shell, as the app opens it, and how it closed.
class ShownDialog {
public:
    explicit ShownDialog(std::function<QWidget*()> content)
        : _shell([content] { return new RivovurDialogBody(QStringLiteral("Encryption"), content()); }),
          _finished(&_shell, &QDialog::finished) {
        _shell.show();
    }
    RivovurDialogShell& shell() { return _shell; }
    bool closed() const { return _finished.count() > 0; }
    // What the screen closed the dialog with; none when it closed without a bool.
    std::optional<bool> answer() const {
        const bool* value = std::any_cast<bool>(&_shell.flowResult());
        return value ? std::optional<bool>(*value) : std::nullopt;
    }
    template <typename T = QWidget>
    T* find(const QString& name) const {
        return _shell.findChild<T*>(name);
    }
    // Clicks a visible, enabled button of that name.
    bool click(const QString& name) const {
        auto* button = find<QAbstractButton>(name);
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

private:
    RivovurDialogShell _shell;
    QSignalSpy _finished;
};

// Saves pictures of a screen in the dark and the light theme when BELMIQ_SHOTS_DIR is set.
inline void saveInBothThemes(const QString& name, const std::function<QWidget*()>& show) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        QWidget* widget = show();
        QTest::qWait(250);
        widget->grab().save(QDir(folder).filePath(name + (light ? "_light.png" : "_dark.png")));
    }
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
    applyAppTheme(buildAppTheme(AppColors::palette()));
}

} // namespace belmiq::testing
