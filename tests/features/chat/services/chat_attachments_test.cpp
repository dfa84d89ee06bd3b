/*
 * Follows an attachment from a picked file, a paste, a GIF address or a drop on the window to a
 * stored upload and a chat message. The preparation of an upload and the drop target are also
 * tested alone, while the other tests open a ChatView through the fixture and compare it with the
 * test server's state. Staging and uploading run asynchronously, so a test waits for the pending
 * count first, then for isUploading() to clear, and only then reads the stored files. The file
 * picker, video factory and image store are static hooks, which TearDown puts back. Uploads are
 * named after a clock that stands still, which makes their names predictable.
 */
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/platform/unsupported_image_message.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/widgets/composer/composer_attachment_chips.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/fullscreen_video_viewer.h"
#include "shared/widgets/window_drop_target.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::pngBytes;
using belmiq::testing::waitUntil;

namespace {

// The start of an MP4 file: its "ftyp" box.
QByteArray mp4Bytes() {
    // The length must be given because the literal holds zero bytes, at which a plain C string
    // would end. It counts 4 size bytes, 8 for "ftypisom", 4 more and 8 for "isomiso2": 24, the
    // same 0x18 the box states as its size. The literal is split after \x18 because the "f" of
    // "ftyp" is a hex digit and would otherwise be read into the escape.
    return QByteArray("\x00\x00\x00\x18"
                      "ftypisom\x00\x00\x02\x00"
                      "isomiso2",
                      24) +
           QByteArray(64, '\0');
}

// The start of a HEIC picture: an "ftyp" box of the "heic" brand.
QByteArray heicBytes() {
    // Laid out like the MP4 box, with the same explicit length and the same split after \x18. Only
    // the brands tell the two apart, so code that stops at "ftyp" would take this picture for a
    // video.
    return QByteArray("\x00\x00\x00\x18"
                      "ftypheic\x00\x00\x00\x00"
                      "mif1heic",
                      24) +
           QByteArray(64, '\0');
}

// Runs prepareChannelUpload on one row at a time. The bytes, the name's extension and the given
// type can disagree, and the rows fix which of them wins.
TEST(ChannelUploadTest, TheUploadNameAndTypeFollowTheFileNotTheUsersName) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> mime;
        bool isVideo;
        QString ext; // empty: refused
        QString type;
    };
    // "clip" has no extension, so its bytes make it mp4. The x bytes of "movie.mov" say nothing,
    // so its name decides. "odd.bin" keeps its given type and gets mp4 from the video/ prefix,
    // while "data" keeps application/json but falls back to jpg. A BMP comes out as PNG.
    // "photo.HEIC" and "junk.png" are refused, whatever type or extension they claim.
    const QList<Case> cases = {
        {"clip", mp4Bytes(), std::nullopt, false, "mp4", "video/mp4"},
        {"movie.mov", QByteArray(32, 'x'), std::nullopt, false, "mov", "video/quicktime"},
        {"odd.bin", QByteArray(32, 'x'), QString("video/x-odd"), false, "mp4", "video/x-odd"},
        {"voice.M4A", QByteArray(32, 'x'), std::nullopt, false, "m4a", "audio/mp4"},
        {"notes.txt", QByteArray("hello"), std::nullopt, false, "txt", "text/plain"},
        {"data", QByteArray("{}"), QString("application/json"), false, "jpg", "application/json"},
        {"photo.png", pngBytes(), std::nullopt, false, "png", "image/png"},
        {"paint.bmp", belmiq::testing::encodedImage(QImage(5, 5, QImage::Format_RGB32), "BMP"), std::nullopt,
         false, "png", "image/png"},
        {"photo.HEIC", heicBytes(), QString("application/octet-stream"), false, "", ""},
        {"junk.png", QByteArray("not a picture"), std::nullopt, false, "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ChannelUploadPreparation prepared =
            QCoro::waitFor(prepareChannelUpload(test.bytes, test.name, test.mime, test.isVideo));
        // A refused row has no upload to look into, so it ends here, after checking that the
        // reason is the message made from those same bytes.
        if (test.ext.isEmpty()) {
            EXPECT_FALSE(prepared.upload);
            EXPECT_EQ(prepared.refusal, unsupportedImageMessage(test.bytes));
            continue;
        }
        // An ASSERT rather than an EXPECT, because the next lines dereference the optional.
        ASSERT_TRUE(prepared.upload);
        EXPECT_EQ(prepared.upload->ext, test.ext);
        EXPECT_EQ(prepared.upload->mime, test.type);
    }
    EXPECT_EQ(channelUploadName(1765900000123, "mp4"), "1765900000123.mp4");
}

// The sent clip's row shows the video's first frame: no platform player is needed for that here.
class NoVideo : public VideoBackend {
public:
    // The calls do nothing and the getters report a stopped, empty player: position and duration
    // stay 0 and the frame is a null image.
    void setSource(const QUrl&) override {}
    void play() override {}
    void pause() override {}
    void seek(qint64) override {}
    void setVolume(double) override {}
    bool isPlaying() const override { return false; }
    qint64 positionMs() const override { return 0; }
    qint64 durationMs() const override { return 0; }
    QImage frame() const override { return {}; }
};

// Adds to the chat fixture what attachments need: an image store without a network, a silent video
// backend, a window for notices and a temporary folder for the files.
class ChatAttachmentsTest : public ChatViewServicesTest {
protected:
    void SetUp() override {
        ChatViewServicesTest::SetUp();
        // The store is a member of this fixture and the static instance only points at it, so
        // TearDown has to clear that pointer before the fixture is destroyed.
        ImageStore::setInstance(&images);
        VideoBackend::setFactory([] { return std::make_unique<NoVideo>(); });
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override {
        // Tests install pickers that capture their own locals by reference. Left in place, such a
        // picker would point at dead variables once the test body has returned.
        ChatAttachments::setFilePicker({});
        VideoBackend::setFactory({});
        ChatViewServicesTest::TearDown();
        // Cleared after the base class's TearDown, so that whatever is taken down there still
        // finds an image store.
        ImageStore::setInstance(nullptr);
    }

    // Writes the file into the temporary folder and returns its full path. A failed write fails
    // the test but still returns the path, and a second call with the same name reuses the same
    // path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(belmiq::testing::writeTestFile(path, bytes));
        return path;
    }
    // Says only that no upload is running. That is also true before anything is staged and after a
    // refusal, so callers check the pending list or the stored files as well.
    bool uploadsSettled(const ChatView& view) {
        return waitUntil([&] { return !view.attachments().isUploading(); });
    }
    QStringList uploadedNames() {
        QStringList names;
        for (const auto& stored : state().attachments.files)
            names << stored.fileName;
        // Sorted so that the comparison does not depend on which upload finished first or on the
        // order the store keeps them in.
        names.sort();
        return names;
    }
    // An empty string stands for no notice on screen, so the text of one that has already gone is
    // not mistaken for a current one.
    QString notice() const { return notices.isShowing() ? notices.text() : QString(); }

    // Pictures from addresses (GIFs picked by their address) come from nowhere here.
    ImageStore images{[](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return QByteArray(); }};
    // Declared before the notice host, which is constructed with its address and, as members go in
    // reverse order, destroyed before it.
    QWidget window;
    TransientNoticeHost notices{&window};
    QTemporaryDir folder;
    // The time every upload of the test is named after: the manual clock stands still.
    QString uploadTime() const { return QString::number(clock.now().toMSecsSinceEpoch()); }
};

TEST_F(ChatAttachmentsTest, PickedFilesUploadUnderTheirTimeAndGoOutAsMessagesOnSend) {
    const auto view = open("c1");
    QStringList offered;
    // Stands in for the file dialog: it notes the extensions it was offered and answers at once
    // with a picture and an extensionless video.
    ChatAttachments::setFilePicker([&](QWidget*, const QStringList& extensions) {
        offered = extensions;
        return QStringList{file("holiday photo.png", pngBytes()), file("clip", mp4Bytes())};
    });
    emit input->pickFileRequested();
    ASSERT_TRUE(waitUntil([&] { return view->attachments().pending().size() == 2; }));
    // Pins the number of extensions offered to the picker, so adding or removing an accepted type
    // means changing this count too.
    EXPECT_EQ(offered.size(), 28);
    EXPECT_TRUE(input->attachmentChips()->isVisibleTo(input));
    EXPECT_EQ(input->attachmentChips()->count(), 2);
    ASSERT_TRUE(uploadsSettled(*view));
    // Both files share one stem because the clock does not move, and only the extension keeps them
    // apart. "clip" gets its .mp4 from its content.
    EXPECT_EQ(uploadedNames(), QStringList({uploadTime() + ".mp4", uploadTime() + ".png"}));
    for (const auto& stored : state().attachments.files)
        EXPECT_EQ(stored.channelId, "c1");

    // Typing here also sends. The chips and the pending list are already empty when the call
    // returns, while the messages reach the server later and have to be waited for.
    type("look");
    EXPECT_TRUE(view->attachments().pending().isEmpty());
    EXPECT_FALSE(input->attachmentChips()->isVisibleTo(input));
    ASSERT_TRUE(waitUntil([&] { return storedContents("c1").size() == 3; }));
    EXPECT_EQ(storedContents("c1"), QStringList({"[Image]", "[Image]", "look"}))
        << "the extensionless clip had no video flag: only its upload knew it was a video";
    // The text message has no attachment address, so value() falls back to an empty string for it
    // and two of the three messages are counted.
    int withAddress = 0;
    for (const auto& stored : state().messages.messages)
        withAddress +=
            QString::fromStdString(stored.message.value("attachment_url", "")).startsWith("/attachments/");
    EXPECT_EQ(withAddress, 2);
}

// Whoever hears of a new attachment (the composer, a send in the same turn) must not take it for
// one that is ready to go out.
TEST_F(ChatAttachmentsTest, AFileIsUploadingFromTheMomentItIsStaged) {
    const auto view = open("c1");
    const ChatAttachments& staged = view->attachments();
    QList<bool> uploadingWhenStaged;
    qsizetype held = 0;
    // Records the upload state only when the list has grown. std::exchange keeps the last size:
    // going from 0 to 1 records an entry, a later signal with the size still at 1 records none,
    // and the paste from 1 to 2 records the second.
    QObject::connect(&staged, &ChatAttachments::changed, view.get(), [&] {
        const qsizetype now = staged.pending().size();
        if (now > std::exchange(held, now))
            uploadingWhenStaged << staged.isUploading();
    });
    ChatAttachments::setFilePicker([&](QWidget*, const QStringList&) { return QStringList{file("a.png", pngBytes())}; });
    emit input->pickFileRequested();
    ASSERT_TRUE(waitUntil([&] { return staged.pending().size() == 1; }));
    ASSERT_TRUE(uploadsSettled(*view));
    // Pasting is a second way into the list and must keep the same promise, hence two entries in
    // the expected list.
    view->attachments().addPasted(pngBytes(), QStringLiteral("pasted.png"));
    ASSERT_TRUE(uploadsSettled(*view));
    EXPECT_EQ(uploadingWhenStaged, QList<bool>({true, true}));
}

TEST_F(ChatAttachmentsTest, TenWaitAtMostAndWhatDoesNotFitIsLeftOutQuietly) {
    const auto view = open("c1");
    // Eight GIFs leave two places free. Of the five files picked next, f0 and f1 take indexes 8
    // and 9, and f2 to f4 are left out.
    for (int i = 0; i < 8; ++i)
        view->attachments().attachGif(QStringLiteral("https://gifs.example/%1.gif").arg(i));
    QStringList five;
    for (int i = 0; i < 5; ++i)
        five << file(QStringLiteral("f%1.txt").arg(i), "text");
    ChatAttachments::setFilePicker([&](QWidget*, const QStringList&) { return five; });
    view->attachments().pickFile();
    ASSERT_TRUE(waitUntil([&] { return view->attachments().pending().size() == 10; }));
    ASSERT_TRUE(uploadsSettled(*view));
    EXPECT_EQ(notice(), QString()) << "the extra three are ignored without a notice";
    EXPECT_EQ(view->attachments().pending()[9].name, "f1.txt");

    // A single GIF added to a full list is answered with the limit notice, unlike the surplus of a
    // picked batch.
    view->attachments().attachGif("https://gifs.example/eleventh.gif");
    EXPECT_EQ(notice(), l10n::trArgs("max_attachments", {{"limit", "10"}}));
}

TEST_F(ChatAttachmentsTest, AnOverLongTextSentAsAFileGoesOutOnceItsUploadIsDone) {
    const auto view = open("c1");
    // Answers the question whether to send the text as a file with yes, without opening a dialog.
    input->setSendAsFilePrompt([](QWidget*, int) -> QCoro::Task<bool> { co_return true; });
    const QString longText(4001, u'x');
    input->field()->setText(longText);
    input->send();
    // The test does not wait for the upload itself: the message may appear only after it. One
    // "[File]" and nothing else shows that the text is not sent a second time as a message.
    ASSERT_TRUE(waitUntil([&] { return storedContents("c1").size() == 1; }));
    EXPECT_EQ(storedContents("c1"), QStringList({"[File]"}));
    EXPECT_TRUE(composerText().isEmpty());
    EXPECT_TRUE(view->attachments().pending().isEmpty());
    // Guards the next line, since begin() of an empty container must not be dereferenced.
    ASSERT_EQ(state().attachments.files.size(), 1);
    const auto stored = state().attachments.files.begin().value();
    EXPECT_EQ(stored.fileName, uploadTime() + ".txt");
    EXPECT_EQ(stored.contentType, "text/plain");
    EXPECT_EQ(stored.bytes, longText.toUtf8());
}

TEST_F(ChatAttachmentsTest, RefusedFilesAreTakenOutAgainWithTheirReason) {
    const auto view = open("c1");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString file;
        QByteArray bytes;
        QString notice;
    };
    // The first case is refused for its content, the second by the server. The loop does not reset
    // the server's refusal, so a case added after it would start with that refusal set.
    const QList<Case> cases = {
        {"a HEIC picture", [] {}, "photo.HEIC", heicBytes(), unsupportedImageMessage(heicBytes())},
        {"the server refuses", [this] { state().attachments.refusal = "file type blocked"; }, "a.png",
         pngBytes(), "file type blocked"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.arrange();
        // Waits for the staging itself to finish. The upload may still be running then, so it is
        // waited for separately before the list is expected to be empty.
        QCoro::waitFor(view->attachments().stagePicked({file(test.file, test.bytes)}));
        ASSERT_TRUE(uploadsSettled(*view));
        EXPECT_TRUE(view->attachments().pending().isEmpty());
        EXPECT_EQ(notice(), test.notice);
    }
    EXPECT_TRUE(state().attachments.files.isEmpty());
}

TEST_F(ChatAttachmentsTest, APastedPictureBecomesAnAttachmentAndTextStillPastesAsText) {
    const auto view = open("c1");
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // The clipboard holds only a picture at this point, so the paste has no text to put into the
    // field, which must stay empty.
    QApplication::clipboard()->setImage(picture);
    input->field()->setFocus();
    QTest::keyClick(input->field(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return view->attachments().pending().size() == 1; }));
    EXPECT_EQ(view->attachments().pending()[0].name, "clipboard_image.png");
    EXPECT_EQ(input->field()->text(), QString());
    ASSERT_TRUE(uploadsSettled(*view));
    EXPECT_EQ(uploadedNames(), QStringList({uploadTime() + ".png"}));

    // Setting text replaces the picture on the clipboard. The same key now fills the field, and
    // the attachment from before stays the only one.
    QApplication::clipboard()->setText("just words");
    QTest::keyClick(input->field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(input->field()->text(), "just words");
    EXPECT_EQ(view->attachments().pending().size(), 1);
}

// Sends a drag of `paths` onto `shell` as the desktop would, then drops it there unless told not to.
void dragFiles(QWidget& shell, const QStringList& paths, bool drop = true) {
    // The events keep only a pointer to this object, so it has to outlive both of them. That holds
    // because sendEvent delivers before it returns.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    const QPoint at(shell.width() / 2, shell.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shell, &enter);
    // Leaves the drag hovering, so that the caller can look at the overlay. A caller that wants it
    // gone sends the leave event itself.
    if (!drop)
        return;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shell, &dropped);
}

TEST_F(ChatAttachmentsTest, FilesDroppedOnTheWindowGoToTheChannelOnScreen) {
    QWidget shell;
    shell.resize(900, 700);
    auto* target = new WindowDropTarget(&shell);
    auto view = open("c1");
    view->setParent(&shell);
    shell.show();

    dragFiles(shell, {file("a.png", pngBytes())}, false);
    EXPECT_TRUE(target->isOver());
    EXPECT_EQ(target->shownLabel(), "#c1");
    QDragLeaveEvent leave;
    QApplication::sendEvent(&shell, &leave);
    EXPECT_FALSE(target->isOver());

    // A folder and a program come along with one picture: only the picture is staged. The next
    // drop has nothing usable in it and is answered with a notice instead.
    QDir(folder.path()).mkdir("a folder");
    dragFiles(shell,
              {folder.filePath("a folder"), file("b.png", pngBytes(Qt::green)), file("tool.exe", "MZ")});
    EXPECT_FALSE(target->isOver());
    ASSERT_TRUE(waitUntil([&] { return view->attachments().pending().size() == 1; }));
    EXPECT_EQ(view->attachments().pending()[0].name, "b.png");
    ASSERT_TRUE(uploadsSettled(*view));

    dragFiles(shell, {folder.filePath("a folder"), file("tool.exe", "MZ")});
    EXPECT_EQ(notice(), l10n::tr("only_images_upload"));
    EXPECT_EQ(view->attachments().pending().size(), 1);

    // A new conversation view claims the drops; once it goes, nobody does.
    {
        auto other = open("c2");
        other->setParent(&shell);
        dragFiles(shell, {file("c.png", pngBytes(Qt::black))});
        ASSERT_TRUE(waitUntil([&] { return other->attachments().pending().size() == 1; }));
        EXPECT_EQ(view->attachments().pending().size(), 1);
        // The view is destroyed at the end of this block, so its upload is allowed to finish
        // first.
        ASSERT_TRUE(uploadsSettled(*other));
    }
    // The first view is still open, yet the claim does not fall back to it when the later view
    // goes.
    dragFiles(shell, {file("d.png", pngBytes(Qt::white))}, false);
    EXPECT_FALSE(target->isOver()) << "no claim: no overlay";
    // The smart pointer owns the view. Taking it out of the shell leaves no second owner when both
    // go out of scope.
    view->setParent(nullptr);
}

TEST(WindowDropTargetTest, ADisabledClaimOrAnOpenDialogTakesNothing) {
    QWidget shell;
    shell.resize(600, 400);
    auto* target = new WindowDropTarget(&shell);
    shell.show();
    QTemporaryDir folder;
    const QString path = folder.filePath("a.png");
    // Only creates an empty file, so that the dragged path exists. The temporary QFile closes it
    // again at the end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    int delivered = 0;
    // The last argument starts the claim disabled, so neither hovering nor dropping may have an
    // effect until setEnabled(true).
    WindowDropClaim claim([&](const QList<DroppedItem>&) { ++delivered; }, QStringLiteral("#general"), false);
    dragFiles(shell, {path}, false);
    EXPECT_FALSE(target->isOver());
    dragFiles(shell, {path});
    EXPECT_EQ(delivered, 0);

    claim.setEnabled(true);
    claim.setLabel(QStringLiteral("#renamed"));
    dragFiles(shell, {path}, false);
    EXPECT_TRUE(target->isOver());
    EXPECT_EQ(target->shownLabel(), "#renamed") << "the label is read at every drag";
    QDragLeaveEvent leave;
    QApplication::sendEvent(&shell, &leave);

    // The drag is sent straight to the shell, so it is up to the drop target to turn it down while
    // a modal dialog is open. After the dialog closes, the same claim takes the next drop without
    // being set up again.
    QDialog dialog(&shell);
    dialog.setModal(true);
    dialog.show();
    dragFiles(shell, {path});
    EXPECT_FALSE(target->isOver());
    EXPECT_EQ(delivered, 0);
    dialog.close();
    dragFiles(shell, {path});
    EXPECT_EQ(delivered, 1);
}

TEST(DroppedItemTest, TheNameIsThePathsLastComponentWhicheverSeparator) {
    // Both separators must work on every platform, as must a bare name without one. The paths are
    // only taken apart as text, so no such file needs to exist.
    for (const QString path : {"/home/ada/pics/cat.png", "C:\\Users\\ada\\cat.png", "cat.png"}) {
        DroppedItem item;
        item.path = path;
        EXPECT_EQ(item.name(), "cat.png") << path.toStdString();
        EXPECT_EQ(pathLastComponent(path), "cat.png");
    }
}

} // namespace
