// The program state the tests of the GEOS header, the folder walks and the folder descriptors
// run in: the lists' test state (lists/lists_env.h) with the GEOS start-up values.
#pragma once

#include <cstring>
#include <string>

#include "geos/geosfile.h"
#include "lists/lists_env.h"

namespace genv {

using namespace test_support;
using lenv::generated_help;
using lenv::ok_box_script;
using lenv::returns;

// A 256-byte GEOS header: signature, long name (up to 32 bytes, NUL-padded), token characters
// and manufacturer at 56..61; the rest zero. `size` cuts or extends the file.
inline std::string header(std::string_view long_name, std::string_view token = "TEST",
                          int manufacturer = 0, std::size_t size = 256) {
    std::string h(256, '\0');
    const char signature[4] = {'\xC7', '\x45', '\xC1', '\x53'};
    h.replace(0, 4, signature, 4);
    h.replace(4, std::min<std::size_t>(long_name.size(), 32), long_name.substr(0, 32));
    h.replace(56, 4, std::string(token).append(4, '\0').substr(0, 4));
    h[60] = static_cast<char>(manufacturer & 0xFF);
    h[61] = static_cast<char>((manufacturer >> 8) & 0xFF);
    h.resize(size, '\0');
    return h;
}

struct Env : lenv::Env {
    void setup(const std::string& script = "") override {
        lenv::Env::setup(script);
        GEOSINIT();
    }
};

} // namespace genv
