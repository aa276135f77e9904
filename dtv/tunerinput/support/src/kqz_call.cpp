#include "kqz_call.h"

#include <cassert>

namespace tunerinput_detail {
namespace {

// Addresses travel in slots as wide as a pointer.
constexpr kqz::VarType kAddressType = sizeof(void*) == 8 ? kqz::VT_I8 : kqz::VT_I4;

bool TakesArgument(char code) {
    return code == 'i' || code == 't' || code == 'd' || code == 'b' || code == 'a' || code == 'x' ||
           code == 'D';
}

void Fill(kqz::Variant& slot, char code, const SlotArg* arg) {
    switch (code) {
        case 'i':
        case 'x':
            slot.vt = kqz::VT_I4;
            slot.lVal = std::get<int32_t>(*arg);
            break;
        case 'I':
            slot.vt = kqz::VT_I4;
            slot.lVal = 0;
            break;
        case 't':
            slot.vt = kqz::VT_BSTR;
            slot.bstrVal = kqz::SysAllocString(std::get<plat::WStringView>(*arg));
            break;
        case 'T':
            slot.vt = kqz::VT_BSTR;
            slot.bstrVal = nullptr;
            break;
        case 'd':
        case 'D':
            slot.vt = kqz::VT_DATE;
            slot.date = std::get<kqz::DATE>(*arg);
            break;
        case 'b':
            slot.vt = kqz::VT_BOOL;
            slot.boolVal = std::get<bool>(*arg) ? 1 : 0;  // the argument's low byte
            break;
        case 'B':
            slot.vt = kqz::VT_BOOL;
            slot.boolVal = 0;
            break;
        case 'a':
            slot.vt = kAddressType;
            slot.llVal =
                static_cast<int64_t>(reinterpret_cast<intptr_t>(std::get<const void*>(*arg)));
            break;
        default:
            assert(false && "unknown slot code");
    }
}

}  // namespace

KqzCall::KqzCall(CKqzHost* host, KqzCommandId id, std::initializer_list<SlotArg> args)
    : command_(KqzCommandOf(id)), hasHost_(host != nullptr) {
    if (!hasHost_) {
        return;
    }
    CKqzArgs slots;
    const SlotArg* next = args.begin();
    for (size_t i = 0; i < command_.layout.size(); ++i) {
        const char code = command_.layout[i];
        const SlotArg* arg = TakesArgument(code) ? next++ : nullptr;
        assert(arg == nullptr || arg < args.end());
        Fill(slots_[i], code, arg);
        slots.push_back(&slots_[i]);
    }
    status_ = host->RunCommand(command_.name, &slots);
}

KqzCall::~KqzCall() {
    for (kqz::Variant& slot : slots_) {
        kqz::VariantClear(&slot);
    }
}

int32_t KqzCall::IntOf(const kqz::Variant& slot) {
    switch (slot.vt) {
        case kqz::VT_I4:
            return slot.lVal;
        case kqz::VT_BOOL:
            return slot.boolVal;
        case kqz::VT_I8:
            return static_cast<int32_t>(slot.llVal);
        default:
            return 0;
    }
}

const void* KqzCall::AddressOf(const kqz::Variant& slot) {
    if (slot.vt != kAddressType) {
        return nullptr;
    }
    return reinterpret_cast<const void*>(static_cast<intptr_t>(slot.llVal));
}

int32_t KqzCall::StatusOrValue() const {
    if (!hasHost_ || status_ < 0) {
        return status_;
    }
    return IntOf(Answer());
}

int32_t KqzCall::Int() const {
    switch (command_.convention) {
        case Convention::StatusOrValue:
            return StatusOrValue();
        case Convention::Status:
            return status_;
        case Convention::StatusOrMinus1:
            return hasHost_ ? status_ : -1;
        case Convention::Value0:
            return Answered() ? IntOf(Answer()) : 0;
        case Convention::ValueMinus1:
            return Answered() ? IntOf(Answer()) : -1;
        default:
            assert(command_.convention == Convention::AlwaysZero);
            return 0;
    }
}

bool KqzCall::Bool() const {
    switch (command_.convention) {
        case Convention::Positive:
            return StatusOrValue() > 0;
        case Convention::Accepted:
            return Answered();
        case Convention::Flag:
            return hasHost_ && IntOf(Answer()) != 0;
        case Convention::NonZero:
            return hasHost_ && status_ != 0;
        default:
            assert(command_.convention == Convention::AlwaysTrue);
            return true;
    }
}

plat::WString KqzCall::Text() const {
    assert(command_.convention == Convention::Text);
    if (!Answered() || Answer().vt != kqz::VT_BSTR) {
        return {};
    }
    return plat::WString(kqz::BstrView(Answer().bstrVal));
}

kqz::DATE KqzCall::Date() const {
    assert(command_.convention == Convention::Date);
    if (!Answered() || Answer().vt != kqz::VT_DATE) {
        return UnixEpochDate();
    }
    return Answer().date;
}

kqz::DATE UnixEpochDate() {
    return kqz::DateFromCalendar(1970, 1, 1);
}

}  // namespace tunerinput_detail
