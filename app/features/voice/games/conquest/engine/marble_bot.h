#pragma once

// The computer player of a room with fewer than three people: one order per round, chosen by a
// fixed list of rules from the game and the bot's marble pool.

#include <optional>
#include <string>

namespace belmiq {

class ConquestGame;

// One order: a muster has `city` and no `to`; a move or attack has `from` and `to`.
struct MarbleMove {
    std::optional<int> city;
    std::optional<int> from;
    std::optional<int> to;
    bool isMove = false;

    static MarbleMove moveOf(int from, int to) { return {std::nullopt, from, to, true}; }
    static MarbleMove attackOf(int from, int to) { return {std::nullopt, from, to, false}; }
    static MarbleMove musterOf(int city) { return {city, std::nullopt, std::nullopt, false}; }

    bool isMuster() const { return !to.has_value(); }
    bool operator==(const MarbleMove&) const = default;
    std::string text() const;
};

class MarbleBot {
public:
    static constexpr const char* kIdentity = "bot";

    static std::optional<MarbleMove> decide(const ConquestGame& game, int pool);
    static std::optional<MarbleMove> moveToFront(const ConquestGame& game);
    static std::optional<MarbleMove> gather(const ConquestGame& game, int source, double need);
};

} // namespace belmiq
