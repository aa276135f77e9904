/*
 * Runs one host command at construction and reads its result afterwards. The command's layout
 * string gives one code per slot. Lowercase codes plus 'x' and 'D' take the next caller argument
 * in order, and 'I', 'T' and 'B' fill an empty slot of their type. The readers turn the status and
 * the answer slot into a value according to the command's convention. Without a host nothing runs,
 * and each reader returns its own no-host value. The destructor clears every slot.
 */
#include "kqz_call.h"

#include <cassert>

namespace tunerinput_detail {
namespace {

// Addresses travel in slots as wide as a pointer.
constexpr plat::com::VarType kAddressType =
    sizeof(void*) == 8 ? plat::com::VT_I8 : plat::com::VT_I4;

// Codes not listed here ('I', 'T', 'B') take no argument.
bool TakesArgument(char code) {
    return code == 'i' || code == 't' || code == 'd' || code == 'b' || code == 'a' || code == 'x' ||
           code == 'D';
}

void Fill(plat::com::Variant& slot, char code, const SlotArg* arg) {
    switch (code) {
        case 'i':
        case 'x':
            slot.vt = plat::com::VT_I4;
            // The argument must hold the matching alternative, or std::get throws
            // std::bad_variant_access.
            slot.lVal = std::get<int32_t>(*arg);
            break;
        case 'I':
            slot.vt = plat::com::VT_I4;
            slot.lVal = 0;
            break;
        case 't':
            slot.vt = plat::com::VT_BSTR;
            // The text is converted to a newly made BSTR, which the destructor's VariantClear of
            // each slot releases.
            slot.bstrVal = plat::com::BstrFromUtf16(std::get<plat::WStringView>(*arg));
            break;
        case 'T':
            slot.vt = plat::com::VT_BSTR;
            slot.bstrVal = nullptr;
            break;
        case 'd':
        case 'D':
            slot.vt = plat::com::VT_DATE;
            slot.date = std::get<plat::com::DATE>(*arg);
            break;
        case 'b':
            slot.vt = plat::com::VT_BOOL;
            slot.boolVal = std::get<bool>(*arg) ? 1 : 0;  // the argument's low byte
            break;
        case 'B':
            slot.vt = plat::com::VT_BOOL;
            slot.boolVal = 0;
            break;
        case 'a':
            // The address slot is as wide as a pointer in this build, and AddressOf accepts only
            // that same type.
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
    // Slots are filled in layout order, and the argument cursor moves only for codes that take
    // one. For example, layout "iTb" with arguments {5, true} gives the slots I4 5, an empty BSTR
    // and BOOL 1.
    for (size_t i = 0; i < command_.layout.size(); ++i) {
        const char code = command_.layout[i];
        const SlotArg* arg = TakesArgument(code) ? next++ : nullptr;
        assert(arg == nullptr || arg < args.end());
        Fill(slots_[i], code, arg);
        slots.push_back(&slots_[i]);
    }
    // The host gets pointers to the member slots, not copies of them.
    status_ = host->RunCommand(command_.name, &slots);
}

KqzCall::~KqzCall() {
    for (plat::com::Variant& slot : slots_) {
        plat::com::VariantClear(&slot);
    }
}

// A 64-bit value keeps only its low 32 bits. Any other type reads as 0.
int32_t KqzCall::IntOf(const plat::com::Variant& slot) {
    switch (slot.vt) {
        case plat::com::VT_I4:
            return slot.lVal;
        case plat::com::VT_BOOL:
            return slot.boolVal;
        case plat::com::VT_I8:
            return static_cast<int32_t>(slot.llVal);
        default:
            return 0;
    }
}

const void* KqzCall::AddressOf(const plat::com::Variant& slot) {
    if (slot.vt != kAddressType) {
        return nullptr;
    }
    return reinterpret_cast<const void*>(static_cast<intptr_t>(slot.llVal));
}

int32_t KqzCall::StatusOrValue() const {
    // With no host, or a negative status, the status itself is the result. Otherwise the result is
    // the answer slot's integer.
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
            // For example, a call made without a host gives -1 here, whatever status_ holds.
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
            // Without a host this is false and the answer slot is never read.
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
    // A missing answer, or one that is not a BSTR, gives an empty string.
    if (!Answered() || Answer().vt != plat::com::VT_BSTR) {
        return {};
    }
    return plat::WString(plat::com::BstrView(Answer().bstrVal));
}

plat::com::DATE KqzCall::Date() const {
    assert(command_.convention == Convention::Date);
    if (!Answered() || Answer().vt != plat::com::VT_DATE) {
        // A missing answer, or one that is not a date, gives kUnixEpochDate.
        return kUnixEpochDate;
    }
    return Answer().date;
}

}  // namespace tunerinput_detail
