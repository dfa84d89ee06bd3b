#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ChannelListController;
class ChannelService;

// The channel column's actions on channels and categories: each asks the user where it needs
// to (over `dialogHost`), writes through the channel service and reloads the column. Drops
// and moves show the new order at once; a failed store shows why and reloads the server's order.
class ChannelActions : public QObject {
    Q_OBJECT
public:
    ChannelActions(ChannelListController& controller, ChannelService& channels, QWidget* dialogHost);

    void createChannel();
    void createCategory();
    void editChannel(const Channel& channel);
    void editCategory(const Category& category);
    void deleteChannel(const Channel& channel);
    void deleteCategory(const Category& category);
    // `siblings` are the channels of the channel's category in list order, `index` its place there.
    void moveChannelUp(const Channel& channel, const QList<Channel>& siblings, int index);
    void moveChannelDown(const Channel& channel, const QList<Channel>& siblings, int index);
    void moveCategoryUp(int index);
    void moveCategoryDown(int index);
    void moveToCategory(const Channel& channel);
    void createThread(const Channel& channel);
    // The channel's permission overrides; the column reloads once the dialog closes.
    void editPermissions(const Channel& channel);
    // `index` counts among the target category's other channels; none: outside every category.
    void dropChannel(const Channel& channel, const std::optional<QString>& categoryId, int index);
    // `index` counts among the other categories.
    void dropCategory(const Category& category, int index);

signals:
    void channelSelected(const belmiq::Channel& channel);

private:
    void reload();
    void undoReorder(const QList<Channel>& channels, const QList<Category>& categories, const QString& reason);
    QCoro::Task<> runCreateChannel();
    QCoro::Task<> runCreateCategory();
    QCoro::Task<> runEditChannel(Channel channel);
    QCoro::Task<> runEditCategory(Category category);
    QCoro::Task<> runDeleteChannel(Channel channel);
    QCoro::Task<> runDeleteCategory(Category category);
    QCoro::Task<> runSwap(Channel channel, Channel neighbour, int channelIndex, int neighbourIndex);
    QCoro::Task<> runMoveToCategory(Channel channel);
    QCoro::Task<> runCreateThread(Channel channel);
    QCoro::Task<> runEditPermissions(Channel channel);
    QCoro::Task<> runDropChannel(Channel channel, std::optional<QString> categoryId, int index);
    QCoro::Task<> runDropCategory(Category category, int index);

    ChannelListController& _controller;
    ChannelService& _channels;
    QPointer<QWidget> _dialogHost;
};

} // namespace belmiq
