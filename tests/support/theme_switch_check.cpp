#include "tests/support/theme_switch_check.h"

#include "core/theme/theme_provider.h"
#include "core/utils/pending_network_work.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace belmiq::testing {

namespace {

// Runs the event loop until no network work is out for a few turns in a row, so what a part
// fetches (facets, profiles, pictures) and the widgets that queued calls show are in its picture.
void settle() {
    int quietTurns = 0;
    waitUntil([&] {
        quietTurns = PendingNetworkWork::count() == 0 ? quietTurns + 1 : 0;
        return quietTurns >= 3;
    });
}

std::unique_ptr<QWidget> settled(std::unique_ptr<QWidget> built) {
    settle();
    return built;
}

void setBrightness(AppBrightnessMode mode) {
    ThemeProvider::instance().brightness().setMode(mode);
    settle();
}

QImage pictureOf(QWidget* screen, const QString& name) {
    // The offscreen platform activates each window it shows, so which picture holds a focus mark
    // or a text cursor is chance: no part keeps the keyboard focus when it is taken.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QWidget* part = name.isEmpty() ? screen : nullptr;
    for (QWidget* child : screen->findChildren<QWidget*>(name))
        if (!part && child->isVisibleTo(screen))
            part = child;
    return part ? part->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// With BELMIQ_SHOTS_DIR set, a picture to look at, named after the part, the switch and `kind`.
void saveShot(const QImage& picture, const char* what, AppBrightnessMode to, const char* kind) {
    const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR");
    if (shots.isEmpty())
        return;
    QString name = QString::fromUtf8(what).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                   QStringLiteral("_"));
    name += to == AppBrightnessMode::light ? QStringLiteral("_to_light") : QStringLiteral("_to_dark");
    name += QString::fromLatin1(kind) + QStringLiteral(".png");
    picture.save(QDir(QString::fromLocal8Bit(shots)).filePath(name));
}

} // namespace

std::unique_ptr<QWidget> shownAt(std::unique_ptr<QWidget> widget, QSize size) {
    widget->resize(size);
    widget->show();
    QCoreApplication::processEvents();
    return widget;
}

void expectPartsFollowTheBrightness(const std::vector<ThemedPart>& parts) {
    ThemeProvider::instance().restore(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark);
    for (const auto& [from, to] : {std::pair{AppBrightnessMode::dark, AppBrightnessMode::light},
                                   std::pair{AppBrightnessMode::light, AppBrightnessMode::dark}}) {
        for (const ThemedPart& part : parts) {
            SCOPED_TRACE(std::string(part.what) +
                         (to == AppBrightnessMode::light ? ", to light" : ", to dark"));
            setBrightness(from);
            const std::unique_ptr<QWidget> kept = settled(part.build());
            const QImage before = pictureOf(kept.get(), part.name);
            ASSERT_FALSE(before.isNull()) << "the part is shown";
            setBrightness(to);
            const QImage switched = pictureOf(kept.get(), part.name);
            saveShot(kept->grab().toImage(), part.what, to, "");
            const QImage fresh = pictureOf(settled(part.build()).get(), part.name);
            // A part that differs from its fresh build: both, to see how.
            if (switched != fresh) {
                saveShot(switched, part.what, to, "_part_switched");
                saveShot(fresh, part.what, to, "_part_fresh");
            }
            EXPECT_NE(before, fresh) << "the part has colours of the theme";
            EXPECT_EQ(switched, fresh) << "the part keeps colours of the theme before";
        }
    }
    setBrightness(AppBrightnessMode::dark);
}

} // namespace belmiq::testing
