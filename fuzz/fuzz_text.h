#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace belmiq::fuzz {

// Reports a broken result check of the target named `target` with the input text, then aborts
// so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* target, const char* what, const QString& text) {
    std::fprintf(stderr, "%s fuzz: %s\ntext (%lld code units): %s\n", target, what,
                 static_cast<long long>(text.size()), text.toUtf8().toHex(' ').constData());
    std::abort();
}

// The low bit of `mode` chooses how the bytes become text: UTF-8, or raw UTF-16 with unpaired
// surrogates.
inline QString textOf(const uint8_t* data, size_t size, uint8_t mode) {
    if (mode & 1) {
        QString text(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(text.data(), data, size / 2 * 2);
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace belmiq::fuzz
