/*
 * Lists network adapters with their hardware addresses, taken from the VXT_NETWORK_ADAPTERS
 * setting when it is set and from getifaddrs otherwise. ParseAdapterList reads ';'-separated
 * "name=address" entries, decodes each address with ParseAddress and numbers the adapters from 1
 * in order. SystemAdapters keeps AF_PACKET entries that are not loopback and sorts them by
 * interface index. A malformed setting gives nullopt and never falls back to the system list.
 */
#include "platform/network_adapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <cstdlib>

#include "platform/hex_digit.h"

namespace plat {
namespace {

std::optional<std::vector<uint8_t>> ParseAddress(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        // Each byte is exactly two hex digits: "0a:1b-2c" gives {0x0A, 0x1B, 0x2C}, empty text
        // gives no bytes, and a lone trailing digit fails.
        if (i + 1 >= text.size() || HexDigit(text[i]) < 0 || HexDigit(text[i + 1]) < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(HexDigit(text[i]) << 4 | HexDigit(text[i + 1])));
        i += 2;
        if (i < text.size()) {
            // A separator must be followed by another byte, so "0a:" fails.
            if ((text[i] != ':' && text[i] != '-') || i + 1 == text.size()) {
                return std::nullopt;
            }
            ++i;
        }
    }
    return bytes;
}

// The system's interfaces with a hardware address (AF_PACKET entries).
std::optional<std::vector<NetworkAdapter>> SystemAdapters() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::vector<NetworkAdapter> adapters;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        NetworkAdapter adapter;
        adapter.index = static_cast<uint32_t>(link->sll_ifindex);
        adapter.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        // sll_halen is clamped to the size of sll_addr so the copy stays inside the array.
        const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
        adapter.address.assign(link->sll_addr, link->sll_addr + length);
        adapters.push_back(std::move(adapter));
    }
    freeifaddrs(list);
    // The stable sort keeps getifaddrs order among equal indices.
    std::stable_sort(
        adapters.begin(), adapters.end(),
        [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.index < b.index; });
    return adapters;
}

}  // namespace

std::optional<std::vector<NetworkAdapter>> ParseAdapterList(std::string_view text) {
    std::vector<NetworkAdapter> adapters;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view entry = text.substr(start, end - start);
        // On the last entry this can pass text.size(), which ends the loop.
        start = end + 1;
        // Empty entries from ";;" or a trailing ';' are skipped and take no index.
        if (entry.empty()) {
            continue;
        }
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            return std::nullopt;
        }
        std::optional<std::vector<uint8_t>> address = ParseAddress(entry.substr(equals + 1));
        if (!address) {
            return std::nullopt;
        }
        NetworkAdapter adapter;
        // Indices count only kept entries: "a=01;;b=02" gives a index 1 and b index 2.
        adapter.index = static_cast<uint32_t>(adapters.size() + 1);
        adapter.name = std::string(entry.substr(0, equals));
        adapter.address = std::move(*address);
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::optional<std::vector<NetworkAdapter>> ListNetworkAdapters() {
    // A set but empty value parses to an empty list, not to the system adapters.
    if (const char* setting = std::getenv("VXT_NETWORK_ADAPTERS")) {
        return ParseAdapterList(setting);
    }
    return SystemAdapters();
}

}  // namespace plat
