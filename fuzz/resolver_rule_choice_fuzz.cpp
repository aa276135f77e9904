// The rule chosen for an address: any address, category and extras (the
// input's NUL-separated fields) give script lines or the direct answer.
#include <cstdint>
#include <string>
#include <vector>

#include "resolver_state.h"
#include "site_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace linkprobe;
    if (size < 2) {
        return 0;
    }
    std::vector<std::string> fields(4);
    size_t field = 0;
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == 0 && field + 1 < fields.size()) {
            ++field;
        } else {
            fields[field] += static_cast<char>(data[i]);
        }
    }
    State() = ResolverState{};
    State().productVersion = data[1] % 4;
    RuleRequest request;
    request.type = static_cast<int8_t>(data[0]) * 4;
    request.url = fields[0];
    request.category = fields[1];
    request.extra1 = fields[2];
    request.extra2 = fields[3];
    ChooseSiteRule(request);
    ChooseParamRule(request);
    return 0;
}
