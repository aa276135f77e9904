/*
 * Serves IDispatch calls from a table of members kept sorted by dispatch id, filled by Method and
 * Property. Invoke checks the call kind, the named arguments and the argument count, converts each
 * argument to its declared type, and then calls the handler with a DispatchCall. That DispatchCall
 * holds the arguments in declaration order, the result and the exception info used by the Return
 * and Fail helpers. Converted copies live in a fixed buffer that clears them when Invoke returns.
 * A successful property put also runs the member's changed callback. GetIDsOfNames matches member
 * names without regard to ASCII case.
 */
#include "platform/com/dispatch_table.h"

#include <algorithm>
#include <new>

namespace plat::com {
namespace {

// Converted copies of arguments whose type differs from the parameter's,
// made only when needed.
class Converted {
public:
    // Clears only the slots that were handed out; the rest of the room was never constructed.
    ~Converted() {
        for (size_t i = 0; i < used_; ++i) {
            VariantClear(&Slot(i));
        }
    }
    // Invoke asks for at most one slot per argument and rejects counts above kMaxInlineArguments,
    // so used_ never runs past the room.
    Variant& Next() { return *new (&Slot(used_++)) Variant(); }

private:
    Variant& Slot(size_t i) { return reinterpret_cast<Variant*>(room_)[i]; }
    alignas(Variant) unsigned char room_[sizeof(Variant) * kMaxInlineArguments];
    size_t used_ = 0;
};

// Lengths are compared in code units, and only A to Z are folded, so "Name" matches u"NAME" but
// other letters must match exactly.
bool EqualsNoCase(std::string_view a, WStringView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// Replaces the call's result (when the caller wants one).
template <typename Set>
void SetResult(Variant* result, VarType type, Set set) {
    // The old value is cleared first, so a string it held is freed before the new value is
    // written.
    if (result != nullptr) {
        VariantClear(result);
        result->vt = type;
        set(*result);
    }
}

}  // namespace

void DispatchCall::ReturnI4(int32_t value) const {
    SetResult(result_, VT_I4, [&](Variant& v) { v.lVal = value; });
}

void DispatchCall::ReturnI2(int16_t value) const {
    SetResult(result_, VT_I2, [&](Variant& v) { v.iVal = value; });
}

void DispatchCall::ReturnBool(bool value) const {
    SetResult(result_, VT_BOOL,
              [&](Variant& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}

void DispatchCall::ReturnR8(double value) const {
    SetResult(result_, VT_R8, [&](Variant& v) { v.dblVal = value; });
}

void DispatchCall::ReturnWide(WStringView text) const {
    // The new BSTR is owned by the result variant; a later SetResult or the caller's VariantClear
    // frees it.
    SetResult(result_, VT_BSTR, [&](Variant& v) { v.bstrVal = BstrFromUtf16(text); });
}

void DispatchCall::ReturnUtf8(std::string_view text) const {
    ReturnWide(Utf8ToUtf16(text));
}

// Replaces any earlier exception info and returns DISP_E_EXCEPTION, which tells the caller to read
// it. Without an ExcepInfo, the code and the description are dropped.
HResult DispatchCall::Fail(HResult code, std::string_view description) const {
    if (exception_ != nullptr) {
        ClearExcepInfo(exception_);
        exception_->scode = code;
        exception_->bstrDescription = BstrFromUtf8(description);
    }
    return DISP_E_EXCEPTION;
}

DispatchTable::Member& DispatchTable::Insert(DispId id) {
    // A binary search keeps members_ sorted. An id already present returns the existing member, so
    // registering again overwrites its fields.
    auto it = std::lower_bound(members_.begin(), members_.end(), id,
                               [](const Member& m, DispId key) { return m.id < key; });
    if (it == members_.end() || it->id != id) {
        it = members_.insert(it, Member{});
        it->id = id;
    }
    return *it;
}

DispatchTable& DispatchTable::Method(DispId id, std::string name,
                                     std::initializer_list<VarType> params,
                                     DispatchHandler handler) {
    Member& m = Insert(id);
    m.name = std::move(name);
    m.params.assign(params);
    m.method = std::move(handler);
    return *this;
}

DispatchTable& DispatchTable::Property(DispId id, std::string name, VarType type,
                                       DispatchHandler get, DispatchHandler put,
                                       std::function<void()> changed) {
    Member& m = Insert(id);
    m.name = std::move(name);
    m.property = true;
    // A property's single type is the type its put value is converted to.
    m.params = {type};
    m.method = std::move(get);
    m.put = std::move(put);
    m.changed = std::move(changed);
    return *this;
}

const DispatchTable::Member* DispatchTable::Find(DispId id) const {
    auto it = std::lower_bound(members_.begin(), members_.end(), id,
                               [](const Member& m, DispId key) { return m.id < key; });
    return it != members_.end() && it->id == id ? &*it : nullptr;
}

HResult DispatchTable::Invoke(DispId member, uint16_t flags, DispParams* params, Variant* result,
                              ExcepInfo* exception, uint32_t* argError) const {
    const Member* m = Find(member);
    if (m == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool get = (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0;
    // A put needs a property with a put handler. Anything else needs the method or get flag plus a
    // method or getter handler.
    if (put ? (!m->property || !m->put) : (!get || !m->method)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const uint32_t count = params == nullptr ? 0 : params->cArgs;
    const uint32_t named = params == nullptr ? 0 : params->cNamedArgs;
    // A put needs exactly one named argument, DISPID_PROPERTYPUT; gets and methods take none. A
    // null params gives named == 0, which fails a put before rgdispidNamedArgs is read.
    if (put ? (named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) : named != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // A property get takes no arguments, a put takes its one value, and a method takes its
    // declared parameters. For example, a property get called with one argument gives
    // DISP_E_BADPARAMCOUNT.
    const size_t expected = put || !m->property ? m->params.size() : 0;
    // The second test also keeps count within the fixed args array and the Converted room.
    if (count != expected || count > kMaxInlineArguments) {
        return DISP_E_BADPARAMCOUNT;
    }
    const Variant* args[kMaxInlineArguments];
    Converted converted;
    for (size_t i = 0; i < count; ++i) {
        const size_t slot = count - 1 - i;  // rgvarg holds the last argument first
        const Variant* arg = &params->rgvarg[slot];
        const VarType want = m->params[i];
        // VT_VARIANT parameters accept any type. Arguments that already have the wanted type are
        // passed through without a copy.
        if (want != VT_VARIANT && arg->vt != want) {
            Variant& into = converted.Next();
            if (Failed(VariantChangeType(&into, arg, 0, want))) {
                if (argError != nullptr) {
                    *argError = static_cast<uint32_t>(slot);
                }
                return DISP_E_TYPEMISMATCH;
            }
            arg = &into;
        }
        args[i] = arg;
    }
    DispatchCall call;
    call.kind_ = flags;
    call.count_ = count;
    call.args_ = args;
    // Puts never produce a result, so a handler's Return calls are ignored for them.
    call.result_ = put ? nullptr : result;
    call.exception_ = exception;
    HResult hr = E_FAIL;
    try {
        // An exception from a handler becomes DISP_E_EXCEPTION with scode E_FAIL.
        hr = put ? m->put(call) : m->method(call);
    } catch (...) {
        return call.Fail(E_FAIL, "the member failed");
    }
    // changed runs only after a put whose handler succeeded.
    if (Succeeded(hr) && put && m->changed) {
        m->changed();
    }
    return hr;
}

HResult DispatchTable::GetIDsOfNames(const char16_t** names, uint32_t count, DispId* ids) const {
    // A count of zero is rejected like a null pointer.
    if (names == nullptr || ids == nullptr || count == 0) {
        return E_POINTER;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    // Only the first name, the member, is resolved; the other slots stay DISPID_UNKNOWN.
    const WStringView wanted = names[0] != nullptr ? WStringView(names[0]) : WStringView();
    for (const Member& m : members_) {
        // Members with empty names can never be found by name.
        if (!m.name.empty() && EqualsNoCase(m.name, wanted)) {
            ids[0] = m.id;
            // Parameter names are not modelled.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

}  // namespace plat::com
