// The GEOS.INI lookup: any bytes give either no shared database (the path blank) or the path of
// its TOKEN_DA.000: upper case, no blank or NUL before the name, and a line of the file that
// names it.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "tokens/geospath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text<141> path;
    path.assign("untouched");
    const int16 status = shared_tdb_of(fuzz_bytes(data, size), path);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (status != 0) {
        FUZZ_CHECK(status == -1);
        FUZZ_CHECK(path.is_blank());
        return 0;
    }
    // The key is somewhere in the file (in any case, with blanks or NULs in it).
    FUZZ_CHECK(text.find('=') != std::string_view::npos);
    const std::string_view p = path.trim();
    FUZZ_CHECK(p.size() >= 13);
    // A value of at most 112 characters always leaves room for the name.
    FUZZ_CHECK(p.size() <= 112 + 13);
    FUZZ_CHECK(p.substr(p.size() - 13) == "\\TOKEN_DA.000");
    for (char c : p.substr(0, p.size() - 13)) {
        FUZZ_CHECK(c != ' ' && c != '\0');
        FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
    }
    return 0;
}
