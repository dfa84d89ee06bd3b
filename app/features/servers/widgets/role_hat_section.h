#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace belmiq {

class HatSelectGrid;

// The hat that every member of a role wears: a preview of the role's name wearing it, what it
// means, and the grid to choose it from ("no hat" first). The section keeps the choice it is
// told; each tap goes to the owner, who saves it.
class RoleHatSection : public QWidget {
    Q_OBJECT
public:
    RoleHatSection(QString roleName, std::optional<QString> hatId,
                   std::function<void(std::optional<QString>)> onChoose, QWidget* parent = nullptr);

    // Every catalogue hat in the order the section offers them.
    static QList<QString> offeredHatIds();

    void setRoleName(const QString& name);
    void setHat(const std::optional<QString>& hatId);

private:
    void refreshPreview();

    QString _roleName;
    std::optional<QString> _hatId;
    QHBoxLayout* _previewRow = nullptr;
    QWidget* _avatar = nullptr;
    QLabel* _hatName = nullptr;
    QLabel* _description = nullptr;
    HatSelectGrid* _grid = nullptr;
};

} // namespace belmiq
