#pragma once

#include "core/utils/json.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// The texts a spell's reference record gives: the level line and the chat summary.
QString spellLevelText(const Json& record);
QString spellShareText(const Json& record, const QString& name);
QString spellFallbackShareText(const QString& name, const QString& text);

// One spell's description: its reference record, else the description of a named source
// book, else a note that there is none. With `onShare` it can be sent to the channel.
class SpellInfoDialog : public QDialog {
    Q_OBJECT
public:
    SpellInfoDialog(QString name, std::optional<QString> ftSource, std::function<void(QString)> onShare,
                    QWidget* parent = nullptr);

    QCoro::Task<> load();
    // What the share button sends; empty until something is shown.
    QString shareText() const { return _shareText; }

signals:
    void loaded();

private:
    void showRecord(const Json& record);
    void showFallback(const QString& text);
    void showMessage(const QString& text);
    void addButtons();
    QVBoxLayout* fresh();

    QString _name;
    std::optional<QString> _ftSource;
    std::function<void(QString)> _onShare;
    QString _shareText;
    QWidget* _body = nullptr;
    QVBoxLayout* _outer = nullptr;
};

// Shows the dialog modally; completes when it closes.
QCoro::Task<> showSpellInfo(QWidget* context, QString name, std::optional<QString> ftSource = std::nullopt,
                            std::function<void(QString)> onShare = {});

} // namespace belmiq
