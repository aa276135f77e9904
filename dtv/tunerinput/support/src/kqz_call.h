// One run of a host command: the slots built from the command's layout and
// the wrapper's arguments, the host's status, and the wrapper's result by
// the command's convention. The slots are cleared when the call goes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <variant>

#include "kqz_commands.h"
#include "tunerinput/kqz_host.h"

namespace tunerinput_detail {

// What a wrapper puts into its argument slots, in slot order: integers,
// texts, dates, booleans, addresses.
using SlotArg = std::variant<int32_t, plat::WStringView, plat::com::DATE, bool, const void*>;

inline constexpr int32_t kNoHostStatus = -10;

class KqzCall {
public:
    // Without a host nothing is built or called.
    KqzCall(CKqzHost* host, KqzCommandId id, std::initializer_list<SlotArg> args = {});
    ~KqzCall();
    KqzCall(const KqzCall&) = delete;
    KqzCall& operator=(const KqzCall&) = delete;

    // The wrapper's result by its convention.
    int32_t Int() const;
    bool Bool() const;
    plat::WString Text() const;
    plat::com::DATE Date() const;

    // True when a host ran the command and its status is not negative.
    bool Answered() const { return hasHost_ && status_ >= 0; }
    const plat::com::Variant& Slot(size_t index) const { return slots_[index]; }

    // A slot read as an integer: its 32-bit value, a boolean's value, the
    // low half of a pointer-sized value; 0 for other types.
    static int32_t IntOf(const plat::com::Variant& slot);
    // A slot's date; `fallback` when it holds no date.
    static plat::com::DATE DateOf(const plat::com::Variant& slot, plat::com::DATE fallback) {
        return slot.vt == plat::com::VT_DATE ? slot.date : fallback;
    }
    // A slot read as an address (pointer-sized slots only, else null).
    static const void* AddressOf(const plat::com::Variant& slot);

    static constexpr size_t kMaxSlots = 4;

private:
    int32_t StatusOrValue() const;
    const plat::com::Variant& Answer() const { return slots_[command_.AnswerIndex()]; }

    const KqzCommand& command_;
    bool hasHost_ = false;
    int32_t status_ = kNoHostStatus;
    std::array<plat::com::Variant, kMaxSlots> slots_{};
};

// 1970-01-01 00:00:00, the date a date wrapper answers without an answer.
inline constexpr plat::com::DATE kUnixEpochDate = 25569.0;

}  // namespace tunerinput_detail
