/*
 * Puts a ChannelListView over the controller that startColumn sets up, and reads back what it
 * draws. A test seeds channels or seats in the test community, calls showColumn, then looks at the
 * drawn lines with row and outline or clicks them with clickRow. These row helpers dereference
 * `view`, so showColumn, or a view the test builds itself, has to come first.
 */
#pragma once

#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "tests/features/channels/services/channel_list_fixture.h"

#include <QTest>

#include <memory>

namespace belmiq::testing {

inline Json textChannel(const char* id, const char* name, int position, const char* category = nullptr) {
    return {{"id", id}, {"name", name}, {"type", "text"}, {"visibility", "public"}, {"position", position},
            {"category_id", category ? Json(category) : Json(nullptr)}, {"topic", ""}};
}

inline Json voiceChannel(const char* id, const char* name, int position, const char* category = nullptr) {
    Json channel = textChannel(id, name, position, category);
    channel["type"] = "voice";
    return channel;
}

// The column over a devserver community: the controller, then the view drawn from it.
class ChannelColumnTest : public ChannelListTest {
protected:
    // The view is built from *column, so it goes first, before the base class clears up.
    void TearDown() override {
        view.reset();
        ChannelListTest::TearDown();
    }

    ChannelListView& showColumn(ChannelListInputs inputs) {
        startColumn(std::move(inputs));
        view = std::make_unique<ChannelListView>(*column, services());
        view->resize(ChannelListView::kWidth, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    const QList<ChannelListRow>& rows() const { return view->rows().rowsModel().rows(); }
    // The pointer leads into the model's list: look the row up again after any wait.
    const ChannelListRow* row(const QString& key) const {
        for (const ChannelListRow& each : rows())
            if (each.key == key)
                return &each;
        return nullptr;
    }
    // Each line as kind letter and title: H header, C channel, T thread, M voice member, + count line.
    QStringList outline() const {
        QStringList lines;
        for (const ChannelListRow& each : rows()) {
            // The row kind's number indexes this string, so the letters must keep the order of the
            // enumerators.
            const char* kind = "HCTM+";
            lines << QString(QChar::fromLatin1(kind[int(each.kind)])) + u':' + each.title;
        }
        return lines;
    }
    void clickRow(const QString& key, std::optional<QPoint> at = std::nullopt) {
        const QRect rect = view->rows().rowRect(key);
        // A failed assert leaves this helper alone; the calling test runs on.
        ASSERT_FALSE(rect.isEmpty()) << key.toStdString();
        QTest::mouseClick(view->rows().viewport(), Qt::LeftButton, {}, at.value_or(rect.center()));
    }
    void seat(const QString& channelId, const QString& userId) {
        // Keyed by user: seating someone again moves them.
        community(0).community().voice.seats[userId] = {
            channelId, {{"user_id", userId.toStdString()}, {"username", userId.toStdString()}, {"avatar_url", ""}}, nullptr, 0};
    }
    Channel channelNamed(const QString& id, const QString& type = QStringLiteral("text")) {
        Channel channel;
        channel.id = id;
        channel.type = type;
        return channel;
    }

    std::unique_ptr<ChannelListView> view;
};

} // namespace belmiq::testing
