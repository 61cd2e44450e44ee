// The script reader: any text parses or fails with "line N: ..." for a line the text has; what
// parses is within the bounds the runner relies on.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/script.h"

// Parses the text once. A failed parse has just its message checked, a successful one has its
// actions walked in order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A newline at the end opens one more, empty line: "quit\n" counts as 2 lines, an empty text
    // as 1.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    plat::script::Script script;
    std::string error;
    if (!plat::script::parse(text, script, error)) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        // The number starts after the five characters of "line "; without digits atoi gives 0,
        // which the range check refuses.
        const int at = std::atoi(error.c_str() + 5);
        FUZZ_CHECK(at >= 1 && at <= lines);
        return 0;
    }
    int previous = 0;
    for (const plat::script::Action& a : script.actions) {
        // Starting from 0 and strictly rising, this also proves that lines count from 1 and that
        // no line gives two actions.
        FUZZ_CHECK(a.line > previous && a.line <= lines);
        previous = a.line;
        switch (a.kind) {
        case plat::script::Kind::key:
            FUZZ_CHECK(!a.keys.empty());
            for (int k : a.keys) FUZZ_CHECK(k >= 0);
            break;
        case plat::script::Kind::wait:
            // The upper bound is 8640000 hundredths, one day.
            FUZZ_CHECK(a.hundredths >= 0 && a.hundredths <= 100 * 60 * 60 * 24);
            break;
        case plat::script::Kind::mouse:
            // Pixel positions count from 0 in 640 x 480, text positions from 1 in 30 x 80.
            if (a.pixels)
                FUZZ_CHECK(a.a >= 0 && a.a <= 639 && a.b >= 0 && a.b <= 479);
            else
                FUZZ_CHECK(a.a >= 1 && a.a <= 30 && a.b >= 1 && a.b <= 80);
            FUZZ_CHECK(a.button == 0 || a.button == 1);
            break;
        case plat::script::Kind::expect:
            FUZZ_CHECK(a.row >= 1 && a.row <= 30 && !a.text.empty());
            break;
        case plat::script::Kind::shot:
            FUZZ_CHECK(!a.name.empty() && a.name.find('/') == std::string::npos && a.name != "." &&
                       a.name != "..");
            break;
        default:
            break;
        }
    }
    return 0;
}
