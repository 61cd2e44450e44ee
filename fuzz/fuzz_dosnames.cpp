// The DOS view of host names: the names of one folder (the input split at NUL bytes) get DOS
// names that are valid upper-case 8.3 names, distinct, the same whatever order the host lists
// them in, and a valid upper-case host name stands for itself.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/dosfs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> names;
    std::string name;
    std::set<std::string> seen;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            // A folder lists a name once, and never "." or "..", nor one with a slash.
            if (!name.empty() && name != "." && name != ".." && seen.insert(name).second)
                names.push_back(name);
            name.clear();
            if (names.size() >= 64) break;
        } else if (data[i] != '/') {
            name += static_cast<char>(data[i]);
        }
    }
    std::vector<std::string> out(names.size()), again(names.size());
    plat::dos::dos_names(names.data(), names.size(), out.data());
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    plat::dos::dos_names(reversed.data(), reversed.size(), again.data());
    std::reverse(again.begin(), again.end());
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < names.size(); ++i) {
        FUZZ_CHECK(out[i] == again[i]);
        FUZZ_CHECK(plat::dos::valid_name(out[i]));
        std::string upper = out[i];
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        FUZZ_CHECK(upper == out[i]);
        std::string host_upper = names[i];
        for (char& c : host_upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (plat::dos::valid_name(names[i]) && host_upper == names[i])
            FUZZ_CHECK(out[i] == names[i]);
        FUZZ_CHECK(distinct.insert(out[i]).second);
    }
    return 0;
}
