# One precompiled header of the Qt and standard headers almost every file includes.
set(BELMIQ_PCH_HEADERS
  <QObject> <QString> <QStringList> <QVariant> <QList> <QHash> <QPointer> <QTimer>
  <QWidget> <QDateTime> <QByteArray> <QUrl>
  <functional> <memory> <optional> <vector> <string>
  <nlohmann/json.hpp> <QCoro/QCoroTask>)

function(belmiq_use_pch target)
  target_precompile_headers(${target} PRIVATE ${BELMIQ_PCH_HEADERS})
endfunction()
