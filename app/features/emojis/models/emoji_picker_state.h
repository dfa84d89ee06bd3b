#pragma once

#include "features/emojis/models/emoji_picker_section.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace belmiq {

struct Server;

// What picking a cell hands to the host, and the value it adds to the most-used list (none
// for a most-used value that no longer reads as a token).
struct EmojiPick {
    QString text;
    std::optional<QString> mostUsed;

    bool operator==(const EmojiPick&) const = default;
};

// The emoji picker's sections and the server policy they are shown under: sections only grow
// (sorted by rank, equal ranks in the order they came), searches give one section of
// results, and each cell says whether the policy locks it and what picking it returns.
class EmojiPickerState : public QObject {
    Q_OBJECT
public:
    EmojiPickerState(bool isDm, bool preferShortcode, QObject* parent = nullptr);

    bool isDm() const { return _isDm; }
    bool preferShortcode() const { return _preferShortcode; }
    const QList<EmojiPickerSection>& sections() const { return _sections; }

    void addSections(const QList<EmojiPickerSection>& added);
    // The section of the same id takes the new contents where it stands.
    void replaceSection(const EmojiPickerSection& section);

    bool allowPersonal() const { return _allowPersonal; }
    bool allowExternal() const { return _allowExternal; }
    void setPolicy(bool allowPersonal, bool allowExternal);
    // The skin tone unicode emojis with variants are shown and picked in (0 the default).
    int skinTone() const { return _skinTone; }
    void setSkinTone(int tone);
    const QString& unicodeText(const UnicodeEmoji& emoji) const { return emoji.inTone(_skinTone); }

    const std::optional<QString>& currentServerId() const { return _currentServerId; }
    const std::optional<QString>& currentServerName() const { return _currentServerName; }
    void setCurrentServer(const QString& id, const QString& name);

    // The sections as shown for the search field's text: all of them for a blank query, else
    // one "results" section (custom matches by name, then unicode ones by English name) or none.
    QList<EmojiPickerSection> effectiveSections(const QString& searchText) const;

    bool isLocked(const EmojiPickerSection& section, qsizetype index) const;
    bool isMostUsedBlocked(const QString& value) const;
    // Valid for a cell that is not locked.
    EmojiPick pick(const EmojiPickerSection& section, qsizetype index) const;

    // "External emojis are blocked on <server>", alone (the footer's lock) and with the label
    // of the locked section (notices and the rail's tooltips).
    QString blockedText() const;
    QString lockedNotice(const QString& sectionLabel) const;

    // The sections a picker starts with and the ones its load adds.
    static EmojiPickerSection mostUsedSection(const QStringList& values);
    static QList<EmojiPickerSection> unicodeSections();
    static EmojiPickerSection personalSection(const QList<CustomEmoji>& emojis, bool locked);
    static EmojiPickerSection currentServerSection(const QList<CustomEmoji>& emojis,
                                                   const std::optional<QString>& serverName);
    static EmojiPickerSection externalServerSection(const Server& server, const QList<CustomEmoji>& emojis,
                                                    bool locked);

signals:
    void sectionsChanged();
    void policyChanged();
    void skinToneChanged();

private:
    EmojiPick pickCustom(const CustomEmoji& emoji, const std::optional<QString>& sectionServerId) const;
    EmojiPick pickMostUsed(const QString& value) const;

    bool _isDm;
    bool _preferShortcode;
    QList<EmojiPickerSection> _sections;
    bool _allowPersonal = true;
    bool _allowExternal = true;
    int _skinTone = 0;
    std::optional<QString> _currentServerId;
    std::optional<QString> _currentServerName;
};

} // namespace belmiq
