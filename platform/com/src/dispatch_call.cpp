// Calling dispatch members: arguments reversed into the call's block on the
// stack (a heap block only past kMaxInlineArguments), nothing thrown.
#include <cstring>
#include <vector>

#include "platform/com/dispatch.h"

namespace plat::com {

// Frees the three strings and zeroes the structure so it can be refilled by another call; a null
// pointer is ignored.
void ClearExcepInfo(ExcepInfo* info) {
    if (info == nullptr) {
        return;
    }
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = ExcepInfo{};
}

const Variant& DispatchArgs::Value(size_t i) const {
    const Variant* v = &(*this)[i];
    // Follows VT_BYREF|VT_VARIANT references, stopping at a null reference or after 8 levels. For
    // example, a by-reference variant pointing to a VT_I4 yields that VT_I4.
    for (int depth = 0; v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal != nullptr && depth < 8;
         ++depth) {
        v = v->pvarVal;
    }
    return *v;
}

HResult Invoke(IDispatch* object, DispId member, uint16_t kind, std::span<const Variant> args,
               Variant* result, ExcepInfo* exception) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Raw room: every slot used is written below.
    alignas(Variant) unsigned char room[sizeof(Variant) * kMaxInlineArguments];
    std::vector<Variant> heap;
    // The stack room is used unless there are more than kMaxInlineArguments arguments, in which
    // case the vector supplies the block.
    Variant* block = reinterpret_cast<Variant*>(room);
    if (args.size() > kMaxInlineArguments) {
        heap.resize(args.size());
        block = heap.data();
    }
    // Shallow copies: the callee reads the caller's values and owns none.
    for (size_t i = 0; i < args.size(); ++i) {
        // Dispatch takes arguments last first: with args a, b, c, the block holds c, b, a.
        std::memcpy(static_cast<void*>(&block[args.size() - 1 - i]), &args[i], sizeof(Variant));
    }
    DispId putId = DISPID_PROPERTYPUT;
    DispParams params;
    // An empty call passes a null array with a count of zero.
    params.rgvarg = args.empty() ? nullptr : block;
    params.cArgs = static_cast<uint32_t>(args.size());
    // A property put must name its single value DISPID_PROPERTYPUT. putId outlives the call
    // because Invoke returns only after the callee is done.
    if ((kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    if (result != nullptr) {
        // Any earlier content of result is released so the callee writes into an empty variant.
        VariantClear(result);
    }
    uint32_t argError = 0;
    // The index of a bad argument reported in argError is not passed back to the caller.
    return object->Invoke(member, GUID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, exception,
                          &argError);
}

DispId DispIdOfName(IDispatch* object, std::string_view name) {
    if (object == nullptr) {
        return DISPID_UNKNOWN;
    }
    const WString wide = Utf8ToUtf16(name);
    const char16_t* names[] = {wide.c_str()};
    DispId id = DISPID_UNKNOWN;
    if (Failed(object->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
        return DISPID_UNKNOWN;
    }
    return id;
}

}  // namespace plat::com
