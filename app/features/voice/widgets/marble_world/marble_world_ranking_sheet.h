#pragma once

// The clans' ranking of the season or of all time, switchable at the top, and below it the past
// world games with their winners, usurpers and prizes. Reads only.

#include "features/voice/games/marble_world/client/core_marble_world_api.h"

#include <QDateTime>
#include <QDialog>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QPushButton;

namespace belmiq {

class MarbleWorldRankingSheet : public QDialog {
    Q_OBJECT
public:
    MarbleWorldRankingSheet(QString season, CoreMarbleWorldApi api = CoreMarbleWorldApi(),
                            QWidget* parent = nullptr);

    // "YYYY-MM" of the time in UTC, the year padded to four digits.
    static QString seasonOf(const QDateTime& time);
    // Opens the sheet over `parent`; it closes itself.
    static MarbleWorldRankingSheet* show(QWidget* parent, const QString& season,
                                         CoreMarbleWorldApi api = CoreMarbleWorldApi());

    bool allTime() const { return m_allTime; }
    void pick(bool allTime);

private:
    QCoro::Task<> loadRows();
    QCoro::Task<> loadGames();
    void note(QVBoxLayout* layout, const QString& key);

    QString m_season;
    CoreMarbleWorldApi m_api;
    bool m_allTime = false;
    int m_rowsRequest = 0;
    QVBoxLayout* m_rows;
    QVBoxLayout* m_games;
    QPushButton* m_seasonButton;
    QPushButton* m_allTimeButton;
};

} // namespace belmiq
