#pragma once

#include <QCoreApplication>
#include <QString>

namespace belmiq::testing {

// The tree's programs (the devserver, the runner, the app driver), the app library and its assets
// lie beside the test executables. They are found from the running executable, so that the test
// code names no build folder and compiles the same in every tree (the compiler cache then serves
// the second tree's test objects from the first's).
inline QString builtFile(const QString& name = {}) {
    const QString folder = QCoreApplication::applicationDirPath();
    return name.isEmpty() ? folder : folder + u'/' + name;
}

} // namespace belmiq::testing
