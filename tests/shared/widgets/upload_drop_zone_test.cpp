/*
 * Checks which zone a dragged file lands in and what that zone keeps of a drop. The fixture nests
 * an inner zone in an outer one inside a shown window. Tests either ask the process-wide registry
 * about a point in that window or send drag events straight to a zone, whose callback stores the
 * files it was handed.
 */
#include "core/l10n/translations.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/upload_drop_zone.h"
#include "shared/widgets/window_drop_target.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

class UploadDropZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(500, 400);
        outer = new UploadDropZone(
            nullptr, "Drop to use as your banner",
            [this](const QList<DroppedFile>& files) { outerFiles = files; }, false, 12, &window);
        outer->setGeometry(0, 0, 400, 300);
        inner = new UploadDropZone(
            nullptr, "Drop to use as your avatar",
            [this](const QList<DroppedFile>& files) { innerFiles = files; }, false, 12, outer);
        // Relative to the outer zone, which sits at the window's origin, so in window coordinates
        // too the inner zone covers x from 100 up to 200 and y from 80 up to 160.
        inner->setGeometry(100, 80, 100, 80);
        window.show();
    }
    // The content need not be a real picture, as the zones go by the file's name: "cat.JPG"
    // holding the word "jpeg" is accepted. The file is closed on return, so its bytes are on disk
    // before the drop.
    QString file(const QString& name, const QByteArray& bytes = "bytes") {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // The point is in the coordinates of the widget that gets the events. sendEvent delivers at
    // once, so the mime data on the stack outlives both events.
    void drop(QWidget* on, QPoint at, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &dropped);
    }

    QTemporaryDir folder;
    QWidget window;
    TransientNoticeHost notices{&window};
    // Both zones belong to the window through their parents; a test that deletes one must clear
    // its pointer.
    UploadDropZone* outer = nullptr;
    UploadDropZone* inner = nullptr;
    QList<DroppedFile> outerFiles;
    QList<DroppedFile> innerFiles;
};

TEST_F(UploadDropZoneTest, TheSmallestShownZoneUnderTheLogicalPointWins) {
    DropZoneRegistry& zones = DropZoneRegistry::instance();
    // Qt hands over logical pixels: (150, 120) is inside the inner zone, whatever the screen's
    // pixel ratio; halving it again, as for physical pixels, would land in the outer one.
    EXPECT_EQ(zones.zoneAt(&window, QPointF(150, 120)), inner);
    EXPECT_EQ(zones.zoneAt(&window, QPointF(75, 60)), outer);
    EXPECT_EQ(zones.zoneAt(&window, QPointF(200, 120)), outer) << "the right edge is outside";
    // Inside the 500 by 400 window but beyond the outer zone's 400 by 300.
    EXPECT_EQ(zones.zoneAt(&window, QPointF(450, 350)), nullptr);
    inner->setEnabled(false);
    EXPECT_EQ(zones.zoneAt(&window, QPointF(150, 120)), outer);
    inner->setEnabled(true);

    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    EXPECT_EQ(zones.zoneAt(&window, QPointF(150, 120)), nullptr) << "a zone under a dialog takes nothing";
    dialog.close();
}

TEST_F(UploadDropZoneTest, ADragLightsUpOneZoneAndItsDropKeepsOnlyPictures) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file("a.png"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(inner, &enter);
    EXPECT_TRUE(inner->isHovered());
    EXPECT_FALSE(outer->isHovered());
    EXPECT_TRUE(inner->findChild<QWidget*>("upload_drop_zone_overlay")->isVisible());
    QDragLeaveEvent leave;
    QApplication::sendEvent(inner, &leave);
    EXPECT_FALSE(inner->isHovered());

    QDir(folder.path()).mkdir("album");
    // The folder and the text file are passed over, "cat.JPG" is the first picture left, and
    // "b.png" is dropped because this zone takes one. The extension comes back in lower case.
    drop(inner, QPoint(10, 10),
         {folder.filePath("album"), file("notes.txt"), file("cat.JPG", "jpeg"), file("b.png")});
    ASSERT_EQ(innerFiles.size(), 1) << "one picture when the zone takes one";
    EXPECT_EQ(innerFiles[0].name, "cat.JPG");
    EXPECT_EQ(innerFiles[0].extension(), "jpg");
    EXPECT_EQ(innerFiles[0].bytes, "jpeg");
    EXPECT_TRUE(outerFiles.isEmpty());
    EXPECT_EQ(DropZoneRegistry::instance().hovered(), nullptr);

    // With no picture in the drop the callback is not called, and a notice tells the user why.
    drop(outer, QPoint(300, 250), {file("notes.txt")});
    EXPECT_TRUE(outerFiles.isEmpty());
    EXPECT_EQ(notices.text(), l10n::tr("drop_images_only"));
}

TEST_F(UploadDropZoneTest, AHoveredZoneThatGoesLeavesNoneHovered) {
    DropZoneRegistry& zones = DropZoneRegistry::instance();
    // The registry serves the whole process, so the count is compared with its earlier value and
    // not with a fixed number.
    const int before = zones.zoneCount();
    zones.dragMoved(&window, QPointF(150, 120));
    ASSERT_EQ(zones.hovered(), inner);
    delete inner;
    inner = nullptr;
    EXPECT_EQ(zones.hovered(), nullptr);
    EXPECT_EQ(zones.zoneCount(), before - 1);
    zones.dragMoved(&window, QPointF(150, 120));
    EXPECT_EQ(zones.hovered(), outer) << "the next drag event chooses again";
    // Ends the drag, so that the registry, which outlives this test, does not keep the outer zone
    // hovered.
    zones.dragLeft();
}

} // namespace
