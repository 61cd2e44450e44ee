// A JSON writer for the commands' output: values written as they come (nothing is kept but the
// nesting), so that a list of any length streams. Texts are UTF-8: host texts (paths) as they
// are, with any byte sequence that is no UTF-8 written as U+FFFD; texts of GEOS files and
// databases from code page 437 (NUL as \u0000, the other codes as the screen shows them).
// The top-level array puts each element on a line of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cmd {

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : out_(out) {}
    void begin_array();
    void end_array();
    void begin_object();
    void end_object();
    void key(std::string_view name);
    void text(std::string_view utf8);
    void cp437_text(std::string_view bytes);
    void number(std::int64_t value);
    void boolean(bool value);
    void null();

    // The quoted JSON form of a UTF-8 text / of a code page 437 text.
    static std::string quoted(std::string_view utf8);
    static std::string quoted_cp437(std::string_view bytes);

private:
    void before_value();
    std::FILE* out_;
    std::vector<bool> has_items_; // per open array or object
    bool after_key_ = false;
};

} // namespace cmd
