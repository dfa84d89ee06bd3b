/*
 * Gives a caught error a type name and a message for reports. of() rethrows the error to reach the
 * object, and readableTypeName() makes its runtime type legible where the C++ ABI header exists,
 * otherwise returning the raw name.
 */
#include "core/analytics/error_description.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace belmiq {

namespace {

QString readableTypeName(const std::type_info& type) {
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the unique_ptr must release it with free
    // and not delete.
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                       std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
#endif
    return QString::fromUtf8(type.name());
}

} // namespace

ErrorDescription ErrorDescription::of(std::exception_ptr error) {
    // Rethrowing a null exception_ptr is undefined, so null goes straight to the "unknown" result.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& exception) {
            // typeid on a reference to a polymorphic class gives the dynamic type, so a derived
            // error keeps its own name.
            return {readableTypeName(typeid(exception)), QString::fromUtf8(exception.what())};
        } catch (...) {
            // Not a standard exception: nothing more can be told about it.
        }
    }
    return {QStringLiteral("unknown"), QStringLiteral("unknown error")};
}

} // namespace belmiq
