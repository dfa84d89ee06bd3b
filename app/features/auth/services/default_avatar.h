#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

// Gives the signed-in account a generated pixel-art picture drawn from `seed`: uploads it and
// sets it as the profile's avatar. Every failure is swallowed; the account simply has none.
QCoro::Task<> giveDefaultAvatar(QString seed);

// A seed that tells nothing about the account (the picture is public, the address is not).
QString randomAvatarSeed();

} // namespace belmiq
