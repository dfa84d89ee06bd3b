#pragma once

#include "features/chat/utils/slash_command_catalogue.h"
#include "features/chat/widgets/composer/composer_suggestion_list.h"

#include <functional>

namespace belmiq {

// The command list over the composer while a "/" command is typed (or a bot command's value):
// 52 px rows, six in view, each the command's glyph or bot picture, its name, its description
// and its usage where that says more than the name.
class SlashCommandOverlay : public ComposerSuggestionList {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;
    static constexpr int kVisibleRows = 6;

    SlashCommandOverlay(ComposerField* field, QWidget* box, int boxInset, std::function<void(int)> onPick);

    void setCommands(QList<SlashCommand> commands);
    const QList<SlashCommand>& commands() const { return _commands; }
    void pickAt(int index) override;

protected:
    void paintRow(QPainter& painter, int index, const QRectF& row, bool selected) override;
    void cleared() override { _commands.clear(); }

private:
    QList<SlashCommand> _commands;
    std::function<void(int)> _onPick;
};

} // namespace belmiq
