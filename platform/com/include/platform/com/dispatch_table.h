// The server's side of dispatch: a table of members by number, so an
// object's Invoke and GetIDsOfNames are one call each into the table.
//
// A member is a method (called with DISPATCH_METHOD, and also with
// DISPATCH_PROPERTYGET as the original platform allows for methods) or a
// property (get and, when it has a setter, put). Each lists its parameter
// types; the table checks the count (DISP_E_BADPARAMCOUNT), converts each
// argument to its type (VT_VARIANT takes any) or answers
// DISP_E_TYPEMISMATCH with the argument's index, and answers
// DISP_E_MEMBERNOTFOUND for an unknown number or a kind the member does not
// have. A handler that fails with DispatchCall::Fail makes the call answer
// DISP_E_EXCEPTION with its exception information. A property may have a
// change notification that runs after every successful put.
//
// The table is filled once, before the object is used, and then only read,
// so calls from several threads may share it. A call allocates nothing when
// its arguments already have their parameters' types.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace plat::com {

class DispatchCall {
public:
    uint16_t kind() const { return kind_; }
    size_t size() const { return count_; }
    // Argument i (natural order), converted to its parameter's type.
    const Variant& operator[](size_t i) const { return *args_[i]; }
    int32_t I4(size_t i) const { return args_[i]->lVal; }
    int16_t I2(size_t i) const { return args_[i]->iVal; }
    bool Bool(size_t i) const { return args_[i]->boolVal != VARIANT_FALSE; }
    double R8(size_t i) const { return args_[i]->dblVal; }
    BSTR Text(size_t i) const { return args_[i]->bstrVal; }

    // The result (null when the caller wants none): set it with these.
    Variant* result() const { return result_; }
    void ReturnI4(int32_t value) const;
    void ReturnI2(int16_t value) const;
    void ReturnBool(bool value) const;
    void ReturnR8(double value) const;
    void ReturnUtf8(std::string_view text) const;
    void ReturnWide(WStringView text) const;

    // Fails the call with DISP_E_EXCEPTION carrying `code` and a description.
    HResult Fail(HResult code, std::string_view description) const;

private:
    friend class DispatchTable;
    uint16_t kind_ = 0;
    size_t count_ = 0;
    const Variant* const* args_ = nullptr;
    Variant* result_ = nullptr;
    ExcepInfo* exception_ = nullptr;
};

using DispatchHandler = std::function<HResult(const DispatchCall&)>;

class DispatchTable {
public:
    // A method with parameter types (in order).
    DispatchTable& Method(DispId id, std::string name, std::initializer_list<VarType> params,
                          DispatchHandler handler);
    // A property of `type`: get answers `get`'s result; put (when `put` is
    // given) passes the value as argument 0, then runs `changed`.
    DispatchTable& Property(DispId id, std::string name, VarType type, DispatchHandler get,
                            DispatchHandler put = nullptr, std::function<void()> changed = nullptr);

    HResult Invoke(DispId member, uint16_t flags, DispParams* params, Variant* result,
                   ExcepInfo* exception, uint32_t* argError) const;
    HResult GetIDsOfNames(const char16_t** names, uint32_t count, DispId* ids) const;

private:
    struct Member {
        DispId id = 0;
        std::string name;
        bool property = false;
        std::vector<VarType> params;  // a property's put value is one of `type`
        DispatchHandler method;       // method, or the property's get
        DispatchHandler put;
        std::function<void()> changed;
    };
    const Member* Find(DispId id) const;
    Member& Insert(DispId id);

    std::vector<Member> members_;  // ordered by id
};

// An object whose IDispatch is a table; the base of the probe objects and
// of the control base's dispatch.
template <typename Object>
class TableDispatch : public Object {
public:
    HResult GetTypeInfoCount(uint32_t* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HResult GetTypeInfo(uint32_t, uint32_t, void** typeInfo) override {
        if (typeInfo != nullptr) {
            *typeInfo = nullptr;
        }
        return E_NOTIMPL;
    }
    HResult GetIDsOfNames(const Iid&, const char16_t** names, uint32_t count, uint32_t,
                          DispId* ids) override {
        return table_.GetIDsOfNames(names, count, ids);
    }
    HResult Invoke(DispId member, const Iid&, uint32_t, uint16_t flags, DispParams* params,
                   Variant* result, ExcepInfo* exception, uint32_t* argError) override {
        return table_.Invoke(member, flags, params, result, exception, argError);
    }

protected:
    DispatchTable table_;
};

}  // namespace plat::com
