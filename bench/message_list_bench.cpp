// Cost of the channel's message list with the painted bubble renderer over a long generated
// channel of 10,000 or 100,000 messages: opening it, scrolling one step, relaying out after a
// width change, the live events that change one row (a new message at the bottom and while
// scrolled far up, a reaction, an echo settling), a hover move, and the memory a loaded message
// takes. Times per event are reported as median and 99th percentile. A live event is timed up to
// the repaint the list asks for, the way the window system paints it.

#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "features/chat/widgets/message_list_view.h"

#include "message_mix.h"
#include "percentiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <memory>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr int kChannelMessages = 10000;
constexpr int kLargeChannelMessages = 100000;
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

ChatRowInputs inputsOf(const QList<ChatMessage>& messages) {
    ChatRowInputs inputs;
    inputs.messages = messages;
    inputs.currentUserId = QStringLiteral("ada");
    inputs.authorName = [](const ChatMessage& message) { return message.authorId; };
    inputs.timeLabel = [](const QString& createdAt) { return createdAt.mid(11, 5); };
    return inputs;
}

NewestFirstRows rowsOf(const QList<ChatMessage>& messages) {
    return buildChatRows(inputsOf(messages));
}

const QList<ChatMessage>& storedMessages(int count) {
    static QHash<int, QList<ChatMessage>> byCount;
    auto found = byCount.find(count);
    if (found == byCount.end())
        found = byCount.insert(count, channelMessages(count));
    return *found;
}

const NewestFirstRows& channelRows(int count = kChannelMessages) {
    static QHash<int, NewestFirstRows> byCount;
    auto found = byCount.find(count);
    if (found == byCount.end())
        found = byCount.insert(count, rowsOf(storedMessages(count)));
    return *found;
}

// A list showing the channel through the painted bubbles, as the chat view sets it up.
struct ChannelView {
    ChannelView() {
        list.setRenderer(&renderer);
        QObject::connect(&renderer, &BubbleRowRenderer::rowChanged, &list, &MessageListView::invalidateRow);
        list.resize(kViewSize);
        list.show();
    }

    // Paints the whole list, as a scroll step or the first frame does.
    void paint() {
        QPainter painter(&frame);
        list.render(&painter);
    }
    // Paints what the list asked to repaint, as the window system would.
    static void paintWhatChanged() { QCoreApplication::processEvents(); }

    BubbleRowRenderer renderer;
    MessageListView list;
    QImage frame{kViewSize, QImage::Format_ARGB32_Premultiplied};
};

void BM_OpenChannelToFirstPaint(benchmark::State& state) {
    const NewestFirstRows& rows = channelRows(int(state.range(0)));
    Percentiles times;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<ChannelView>();
        // The chat view hands over rows it built for the list alone, never a list shared with a
        // cache as the suite's are.
        QList<ChatListRow> own = rows.oldestFirst();
        own.detach();
        state.ResumeTiming();
        times.start();
        view->list.setRows(NewestFirstRows::fromOldestFirst(std::move(own)));
        view->paint();
        times.stop();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    times.report(state);
}

// Scrolls up through the channel from the newest message, painting after every step; at the
// oldest end it starts again at the bottom (outside the timing), so later steps meet rows that
// are not laid out yet just as the first ones do. range(1): how many turns of the event loop
// run between steps (outside the timing), as between the frames of a real scroll, where the
// list measures rows ahead of the view; 0 gives it no idle time at all.
void BM_ScrollStep(benchmark::State& state) {
    ChannelView view;
    view.list.setRows(channelRows(int(state.range(0))));
    view.paint();
    const int idleTurns = int(state.range(1));
    Percentiles times;
    for (auto _ : state) {
        times.start();
        view.list.scrollBy(40);
        view.paint();
        times.stop();
        state.PauseTiming();
        for (int turn = 0; turn < idleTurns; ++turn)
            QCoreApplication::processEvents();
        if (view.list.isWithinFromTop(0))
            view.list.scrollToBottom();
        state.ResumeTiming();
    }
    times.report(state);
}

// A channel whose rows change as the chat view changes them: the rows that show one message,
// built with their neighbours and put in place by index.
struct LiveChannel {
    explicit LiveChannel(int count) : messages(storedMessages(count)) {
        // The copies are made here, not in the first timed event: the chat view's own lists are
        // never shared with a cache as the suite's are.
        messages.detach();
        QList<ChatListRow> rows = channelRows(count).oldestFirst();
        rows.detach();
        view.list.setRows(NewestFirstRows::fromOldestFirst(std::move(rows)));
        view.paint();
        ChannelView::paintWhatChanged();
    }

    void refresh(qsizetype index) {
        const ChatRowInputs inputs = [&] {
            ChatRowInputs made = inputsOf(messages);
            made.reactions = reactions;
            return made;
        }();
        const ChatRowBuilder builder(inputs, [this](const QString& id) {
            const int row = view.list.indexOf(id);
            return row < 0 ? qsizetype(-1) : messages.size() - 1 - row;
        });
        const MessageSpan span = builder.spanAround(index);
        const QList<ChatListRow> rows = builder.rowsOf(span);
        for (qsizetype k = 0; k < rows.size(); ++k)
            view.list.replaceRow(int(messages.size() - 1 - (span.first + k)), rows[k]);
    }
    void append(ChatMessage message) {
        messages.append(std::move(message));
        ChatListRow placeholder;
        placeholder.key = messages.last().id;
        view.list.insertRow(0, std::move(placeholder));
        refresh(messages.size() - 1);
    }

    ChannelView view;
    QList<ChatMessage> messages;
    QHash<QString, Json> reactions;
    int sent = 0;
};

ChatMessage liveMessage(int n, bool pending = false) {
    ChatMessage message(QStringLiteral("live%1").arg(n), QStringLiteral("c1"), QStringLiteral("grace"),
                        QStringLiteral("a live message number %1").arg(n),
                        QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(n).toString(Qt::ISODate));
    message.isPending = pending;
    return message;
}

// range(0): the channel's size; range(1): 1 while scrolled far up.
void BM_LiveMessageArrives(benchmark::State& state) {
    LiveChannel channel(int(state.range(0)));
    if (state.range(1)) {
        channel.view.list.scrollBy(kViewSize.height() * 40);
        ChannelView::paintWhatChanged();
    }
    Percentiles times;
    for (auto _ : state) {
        times.start();
        channel.append(liveMessage(channel.sent++));
        if (!state.range(1))
            channel.view.list.scrollToBottom();
        ChannelView::paintWhatChanged();
        times.stop();
    }
    times.report(state);
}

void BM_ReactionChanges(benchmark::State& state) {
    LiveChannel channel(int(state.range(0)));
    const qsizetype index = channel.messages.size() - 3; // in view at the bottom
    const QString id = channel.messages[index].id;
    Percentiles times;
    int count = 0;
    for (auto _ : state) {
        times.start();
        channel.reactions.insert(id, Json::array({{{"emoji", "👍"}, {"count", ++count % 5 + 1}, {"user_ids", Json::array()}}}));
        channel.refresh(index);
        ChannelView::paintWhatChanged();
        times.stop();
    }
    times.report(state);
}

void BM_EchoSettles(benchmark::State& state) {
    LiveChannel channel(int(state.range(0)));
    Percentiles times;
    for (auto _ : state) {
        state.PauseTiming();
        channel.append(liveMessage(channel.sent++, true));
        ChannelView::paintWhatChanged();
        state.ResumeTiming();
        times.start();
        ChatMessage& echo = channel.messages.last();
        echo = echo.copyWith({.isPending = false});
        channel.refresh(channel.messages.size() - 1);
        ChannelView::paintWhatChanged();
        times.stop();
    }
    times.report(state);
}

// The pointer moves between two bubbles in view and within one, and the list repaints what
// changed, as the window system would ask it to.
void BM_HoverMove(benchmark::State& state) {
    ChannelView view;
    view.list.setRows(channelRows(int(state.range(0))));
    QCoreApplication::processEvents();
    const QRect newest = *view.list.rowRect(view.list.rows()[0].key);
    const QRect older = *view.list.rowRect(view.list.rows()[2].key);
    const std::array points{newest.center(), newest.center() + QPoint(3, 1), older.center(), older.center() + QPoint(-2, 1)};
    Percentiles times;
    std::size_t step = 0;
    for (auto _ : state) {
        const QPoint point = points[step++ % points.size()];
        times.start();
        QMouseEvent move(QEvent::MouseMove, point, view.list.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view.list, &move);
        QCoreApplication::processEvents();
        times.stop();
    }
    times.report(state);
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

BENCHMARK(BM_OpenChannelToFirstPaint)->Arg(kChannelMessages)->Arg(kLargeChannelMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)
    ->ArgsProduct({{kChannelMessages}, {0, 3}})
    ->ArgNames({"messages", "idle_turns"})
    ->Iterations(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)
    ->ArgsProduct({{kLargeChannelMessages}, {0, 3}})
    ->ArgNames({"messages", "idle_turns"})
    ->Iterations(5000)
    ->Unit(benchmark::kMillisecond);
// A fixed count, so that the first event, which grows the lists of a large channel once (every
// row moves), does not decide alone how many events are timed.
BENCHMARK(BM_LiveMessageArrives)
    ->ArgsProduct({{kChannelMessages, kLargeChannelMessages}, {0, 1}})
    ->ArgNames({"messages", "scrolled_up"})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReactionChanges)->Arg(kChannelMessages)->Arg(kLargeChannelMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoSettles)->Arg(kChannelMessages)->Arg(kLargeChannelMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverMove)->Arg(kChannelMessages)->Arg(kLargeChannelMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutAfterWidthChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerMessage)->Arg(kChannelMessages)->Iterations(1)->Unit(benchmark::kMillisecond);
