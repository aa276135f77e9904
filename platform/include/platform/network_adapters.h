// The computer's network adapters as the original adapter query lists them:
// every interface but the loopback, in the order of their interface index,
// each with its hardware address.
//
// Tests and demos give the list instead through the setting
// VXT_NETWORK_ADAPTERS: entries "name=address" separated by ";", the address
// as hexadecimal bytes separated by ":" or "-" (any number of bytes, none
// for an adapter without one), in index order. Set but empty, it means a
// computer without adapters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct NetworkAdapter {
    uint32_t index = 0;
    std::string name;
    std::vector<uint8_t> address;  // hardware address, 6 bytes for Ethernet
};

// The adapters, first by index; nullopt when they cannot be read.
std::optional<std::vector<NetworkAdapter>> ListNetworkAdapters();

// The adapter list of the setting's form; nullopt for a malformed text.
std::optional<std::vector<NetworkAdapter>> ParseAdapterList(std::string_view text);

}  // namespace plat
