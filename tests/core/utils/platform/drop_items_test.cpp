/*
 * Runs dropped items, each a name with an optional MIME type, through the predicates that decide
 * whether to accept them and how to treat them. Name and type are judged together, and either can
 * be enough for acceptance.
 */
#include "core/utils/platform/drop_items.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

TEST(DropItems, AcceptanceAndKindFlags) {
    struct Case {
        QString name;
        std::optional<QString> mime;
        bool allowed, file, audio, video;
    };
    // The flags are independent. Images are accepted with all three kinds off, while clip.mp4 is
    // both file and video although its type says text. "voice" has no extension and passes on its
    // type alone; archive.tar.gz is judged by "gz" and refused.
    const Case cases[] = {
        {"README", std::nullopt, false, false, false, false},
        {"README", "application/pdf", true, true, false, false},
        {"photo.png", "IMAGE/PNG", true, false, false, false}, // accepted by its extension
        {"photo.HEIC", std::nullopt, true, false, false, false},
        {"scan.bmp", std::nullopt, true, false, false, false},
        {"clip.mp4", "text/plain", true, true, false, true},
        {"song.flac", std::nullopt, true, false, true, false},
        {"voice", "audio/ogg", true, false, true, false},
        {"data.json", "application/octet-stream", true, true, false, false},
        {"setup.exe", "application/x-msdownload", false, false, false, false},
        {"archive.tar.gz", std::nullopt, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.mime.value_or("(none)").toStdString());
        const DropItem item{c.name, c.mime};
        EXPECT_EQ(isAllowedDropItem(item), c.allowed);
        EXPECT_EQ(isFileDropItem(item), c.file);
        EXPECT_EQ(isAudioDropItem(item), c.audio);
        EXPECT_EQ(isVideoDropItem(item), c.video);
    }
}

TEST(DropItems, ExtensionIsTheLowerCasedTextAfterTheLastDot) {
    EXPECT_EQ(dropItemExt({"Archive.TAR.GZ", std::nullopt}), "gz");
    EXPECT_EQ(dropItemExt({"noext", std::nullopt}), "");
    // A dot with nothing after it counts the same as no dot: an empty extension.
    EXPECT_EQ(dropItemExt({"trailing.", std::nullopt}), "");
}

} // namespace
