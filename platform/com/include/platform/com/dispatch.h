// Dispatch: calling an object's members by number (dispatch id) with
// variant arguments, as the player wrappers drive a vendor's control and
// as hosts call the system's own controls.
//
// Arguments travel in a DispParams block in reverse order (the last
// argument first), as on the original platform; a property put carries its
// value as the one named argument DISPID_PROPERTYPUT. The caller owns the
// arguments; the callee fills `result` (which the caller clears) and, for
// DISP_E_EXCEPTION, the exception information (which the caller clears).
//
// The caller helpers below take arguments in their natural order, never
// throw and allocate nothing for up to kMaxInlineArguments arguments: every
// failure is the result code they return.
#pragma once

#include <cstdint>
#include <span>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace plat::com {

using DispId = int32_t;
inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_VALUE = 0;
inline constexpr DispId DISPID_PROPERTYPUT = -3;
inline constexpr DispId DISPID_ABOUTBOX = -552;
inline constexpr DispId DISPID_READYSTATECHANGE = -609;

// Invoke kinds (flags).
inline constexpr uint16_t DISPATCH_METHOD = 0x1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr uint32_t LOCALE_USER_DEFAULT = 0x0400;

struct DispParams {
    Variant* rgvarg = nullptr;            // arguments, last one first
    DispId* rgdispidNamedArgs = nullptr;  // ids of the first cNamedArgs
    uint32_t cArgs = 0;
    uint32_t cNamedArgs = 0;
};

// What a member that failed with DISP_E_EXCEPTION says about it.
struct ExcepInfo {
    uint16_t wCode = 0;
    uint16_t wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    uint32_t dwHelpContext = 0;
    void* pvReserved = nullptr;
    void* pfnDeferredFillIn = nullptr;
    HResult scode = 0;
};
// Frees the texts and zeroes the record.
void ClearExcepInfo(ExcepInfo* info);

class IDispatch : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("00020400-0000-0000-C000-000000000046");
    using Base = IUnknown;

    // Type information is not modelled: count 0, GetTypeInfo E_NOTIMPL.
    virtual HResult GetTypeInfoCount(uint32_t* count) = 0;
    virtual HResult GetTypeInfo(uint32_t index, uint32_t locale, void** typeInfo) = 0;
    // Member numbers for names (the first name is the member; DISP_E_UNKNOWNNAME
    // for one the object does not know, its id set to DISPID_UNKNOWN).
    virtual HResult GetIDsOfNames(const Iid& reserved, const char16_t** names, uint32_t count,
                                  uint32_t locale, DispId* ids) = 0;
    // `argError`, when given, receives the index (in rgvarg) of an argument
    // that did not fit (DISP_E_TYPEMISMATCH, DISP_E_PARAMNOTFOUND).
    virtual HResult Invoke(DispId member, const Iid& reserved, uint32_t locale, uint16_t flags,
                           DispParams* params, Variant* result, ExcepInfo* exception,
                           uint32_t* argError) = 0;
};

// The arguments of a call in their natural order (a view over DispParams).
class DispatchArgs {
public:
    explicit DispatchArgs(const DispParams* params) : params_(params) {}
    size_t size() const { return params_ == nullptr ? 0 : params_->cArgs; }
    const Variant& operator[](size_t i) const { return params_->rgvarg[size() - 1 - i]; }
    // The argument read through a by-reference variant.
    const Variant& Value(size_t i) const;

private:
    const DispParams* params_;
};

// ---------------------------------------------------------------------------
// Caller helpers: arguments in natural order; `result` and `exception` may
// be null. A null object answers E_POINTER.

inline constexpr size_t kMaxInlineArguments = 16;

HResult Invoke(IDispatch* object, DispId member, uint16_t kind, std::span<const Variant> args,
               Variant* result = nullptr, ExcepInfo* exception = nullptr);

inline HResult CallMethod(IDispatch* object, DispId member, std::span<const Variant> args,
                          Variant* result = nullptr, ExcepInfo* exception = nullptr) {
    return Invoke(object, member, DISPATCH_METHOD, args, result, exception);
}
inline HResult GetProperty(IDispatch* object, DispId member, Variant* result,
                           ExcepInfo* exception = nullptr) {
    return Invoke(object, member, DISPATCH_PROPERTYGET, {}, result, exception);
}
inline HResult PutProperty(IDispatch* object, DispId member, const Variant& value,
                           ExcepInfo* exception = nullptr) {
    return Invoke(object, member, DISPATCH_PROPERTYPUT, std::span<const Variant>(&value, 1),
                  nullptr, exception);
}

// The member number for a name (UTF-8), DISPID_UNKNOWN when unknown.
DispId DispIdOfName(IDispatch* object, std::string_view name);

}  // namespace plat::com
