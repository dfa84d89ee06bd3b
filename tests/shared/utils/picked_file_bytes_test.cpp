/*
 * Checks reading a picked file under a size limit, from disk or from bytes the picker already
 * holds. The coroutine yields either the bytes or a too-large result, and a failed read arrives as
 * an exception. The tests share a 100-byte file in a temporary directory and block until the task
 * finishes.
 */
#include "shared/utils/picked_file_bytes.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

class ReadPickedFileTest : public ::testing::Test {
protected:
    // The file object is closed when the constructor returns, so the 100 bytes are on disk before
    // a test reads them.
    ReadPickedFileTest() {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(100, 'p'));
    }

    bool tooLarge(const PickedFile& file, qint64 limit) {
        return std::holds_alternative<PickedFileTooLarge>(QCoro::waitFor(readPickedFile(file, limit)));
    }

    // This has to stay above the path, whose initialiser uses it; members are initialised in the
    // order they are declared.
    QTemporaryDir dir;
    QString path = dir.filePath("picked.bin");
};

TEST_F(ReadPickedFileTest, LimitsOnDisk) {
    struct Case {
        qint64 declared;
        qint64 limit;
        bool tooLarge;
    };
    // A limit of zero or below means no limit, and a file of exactly the limit still passes. With
    // a declared size of 0 and a limit of 99, the real 100 bytes on disk decide, so an understated
    // size does not get through.
    for (const Case& c : {Case{100, 0, false}, Case{100, -5, false}, Case{100, 100, false}, Case{100, 99, true},
                          Case{0, 99, true}, Case{0, 100, false}}) {
        SCOPED_TRACE(::testing::Message() << c.declared << " / " << c.limit);
        EXPECT_EQ(tooLarge(PickedFile{c.declared, std::nullopt, path}, c.limit), c.tooLarge);
    }
}

TEST_F(ReadPickedFileTest, ADeclaredSizeOverTheLimitIsNotRead) {
    // The path does not exist, so opening it would fail. Getting the too-large result shows that
    // the declared size is compared first.
    EXPECT_TRUE(tooLarge(PickedFile{500, std::nullopt, dir.filePath("does-not-exist")}, 100));
}

TEST_F(ReadPickedFileTest, BytesThePickerHoldsAreUsedAsTheyAre) {
    const auto result = QCoro::waitFor(readPickedFile(PickedFile{3, QByteArray("abc"), QString()}, 3));
    ASSERT_TRUE(std::holds_alternative<PickedFileRead>(result));
    EXPECT_EQ(std::get<PickedFileRead>(result).bytes, "abc");
    // The held bytes are measured too: four of them exceed a limit of 3 although the declared size
    // is 0.
    EXPECT_TRUE(tooLarge(PickedFile{0, QByteArray("abcd"), QString()}, 3));
}

TEST_F(ReadPickedFileTest, AReadErrorReachesTheCaller) {
    bool threw = false;
    const PickedFile missing{0, std::nullopt, dir.filePath("missing")};
    // The lambda is kept in a variable because its coroutine reaches the captures through the
    // closure, which must outlive the wait below.
    auto probe = [&]() -> QCoro::Task<> {
        try {
            co_await readPickedFile(missing, 0);
        } catch (const PickedFileError&) {
            threw = true;
        }
    };
    QCoro::waitFor(probe());
    EXPECT_TRUE(threw);
}

TEST_F(ReadPickedFileTest, AnUnlimitedReadGetsTheWholeFile) {
    const auto result = QCoro::waitFor(readPickedFile(PickedFile{0, std::nullopt, path}, 0));
    EXPECT_EQ(std::get<PickedFileRead>(result).bytes.size(), 100);
}

} // namespace
