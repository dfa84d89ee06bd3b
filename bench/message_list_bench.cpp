// Cost of the channel's message list with the painted bubble renderer over a long generated
// channel: opening it, scrolling one step, relaying out after a width change, and the memory a
// loaded message takes.

#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "features/chat/widgets/message_list_view.h"

#include "message_mix.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <memory>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr int kChannelMessages = 10000;
constexpr QSize kViewSize(800, 900);

QList<ChatMessage> channelMessages(int count) {
    static constexpr std::array kAuthors{"ada", "grace", "linus", "ken", "barbara", "edsger"};
    MessageMix mix(20240314);
    const QDateTime first(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    QList<ChatMessage> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Runs of a few messages per author, a message every couple of minutes.
        const QString author = QString::fromLatin1(kAuthors[(i / 3 + i / 7) % kAuthors.size()]);
        const QString at = first.addSecs(qint64(i) * 150).toString(Qt::ISODate);
        messages << ChatMessage(QStringLiteral("m%1").arg(i), QStringLiteral("c1"), author,
                                mix.message(mix.channelKindOf(i)), at);
    }
    return messages;
}

QList<ChatListRow> rowsOf(const QList<ChatMessage>& messages) {
    ChatRowInputs inputs;
    inputs.messages = messages;
    inputs.currentUserId = QStringLiteral("ada");
    inputs.authorName = [](const ChatMessage& message) { return message.authorId; };
    inputs.timeLabel = [](const QString& createdAt) { return createdAt.mid(11, 5); };
    return buildChatRows(inputs);
}

const QList<ChatListRow>& channelRows() {
    static const QList<ChatListRow> rows = rowsOf(channelMessages(kChannelMessages));
    return rows;
}

// A list showing the channel through the painted bubbles, as the chat view sets it up.
struct ChannelView {
    ChannelView() {
        list.setRenderer(&renderer);
        QObject::connect(&renderer, &BubbleRowRenderer::rowChanged, &list, &MessageListView::invalidateRow);
        list.resize(kViewSize);
        list.show();
    }

    void paint() {
        QPainter painter(&frame);
        list.render(&painter);
    }

    BubbleRowRenderer renderer;
    MessageListView list;
    QImage frame{kViewSize, QImage::Format_ARGB32_Premultiplied};
};

void BM_OpenChannelToFirstPaint(benchmark::State& state) {
    const QList<ChatListRow>& rows = channelRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<ChannelView>();
        state.ResumeTiming();
        view->list.setRows(rows);
        view->paint();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

// Scrolls up through the channel from the newest message, painting after every step; at the
// oldest end it starts again at the bottom (outside the timing), so later steps meet rows that
// are not laid out yet just as the first ones do.
void BM_ScrollStep(benchmark::State& state) {
    ChannelView view;
    view.list.setRows(channelRows());
    view.paint();
    for (auto _ : state) {
        view.list.scrollBy(40);
        view.paint();
        state.PauseTiming();
        if (view.list.isWithinFromTop(0))
            view.list.scrollToBottom();
        state.ResumeTiming();
    }
}

// Every iteration changes the width, so every row in view is measured and laid out again.
void BM_RelayoutAfterWidthChange(benchmark::State& state) {
    ChannelView view;
    view.list.setRows(channelRows());
    view.list.scrollBy(kViewSize.height() * 3);
    view.paint();
    static constexpr std::array kWidths{640, 720, 800, 960};
    size_t step = 0;
    for (auto _ : state) {
        view.list.resize(kWidths[++step % kWidths.size()], kViewSize.height());
        view.paint();
    }
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The resident memory `count` messages add: kept as the chat view keeps them (messages, rows, and
// the list showing them with its bubbles painted), after giving freed memory back first.
qint64 growthForLoading(int count) {
    malloc_trim(0);
    const qint64 before = residentBytes();
    auto messages = std::make_unique<QList<ChatMessage>>(channelMessages(count));
    ChannelView view;
    view.list.setRows(rowsOf(*messages));
    view.paint();
    return residentBytes() - before;
}

void BM_MemoryPerMessage(benchmark::State& state) {
    const int count = int(state.range(0));
    qint64 single = 0;
    qint64 twice = 0;
    for (auto _ : state) {
        single = growthForLoading(count);
        twice = growthForLoading(2 * count);
    }
    state.counters["bytes_per_msg_N"] = double(single) / count;
    state.counters["bytes_per_msg_2N"] = double(twice) / (2 * count);
    // About 2 when the growth is linear in the number of messages.
    state.counters["growth_2N_over_N"] = single > 0 ? double(twice) / double(single) : 0;
}

} // namespace

BENCHMARK(BM_OpenChannelToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutAfterWidthChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerMessage)->Arg(kChannelMessages)->Iterations(1)->Unit(benchmark::kMillisecond);
