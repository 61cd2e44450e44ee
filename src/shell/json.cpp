// The JSON writer of the commands.
#include "shell/json.h"

#include "common/cp437.h"

namespace cmd {

namespace {

void escape_into(std::string& out, char32_t ch) {
    switch (ch) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default: break;
    }
    if (ch < 0x20 || ch == 0x7F) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04X", static_cast<unsigned>(ch));
        out += u;
        return;
    }
    out += cp437::utf8(ch);
}

// The next character of a UTF-8 text; U+FFFD (one byte used) for a sequence that is no UTF-8
// (overlong, a surrogate, beyond U+10FFFF, cut short).
char32_t next_utf8(std::string_view s, std::size_t& at) {
    // Needs at < s.size(); nothing here checks it.
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80) {
        ++at;
        return b0;
    }
    // n counts the continuation bytes. C0 and C1 could only start overlong forms, F5 and up only
    // values beyond U+10FFFF.
    const int n = b0 >= 0xC2 && b0 <= 0xDF   ? 1
                  : b0 >= 0xE0 && b0 <= 0xEF ? 2
                  : b0 >= 0xF0 && b0 <= 0xF4 ? 3
                                             : -1;
    if (n < 0 || at + static_cast<std::size_t>(n) >= s.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload. E2 82 AC: n = 2 leaves 2, then 0x82, then 0x20AC.
    char32_t ch = b0 & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
        // Only the lead byte is used up, so the offending byte is read again: in C3 22 the quote
        // still gets its escape.
        if ((b & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        ch = ch << 6 | (b & 0x3F);
    }
    const char32_t least = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += static_cast<std::size_t>(n) + 1;
    return ch;
}

} // namespace

std::string JsonWriter::quoted(std::string_view utf8) {
    std::string out = "\"";
    // Ends because next_utf8 moves at forward by at least one byte, even on bad input.
    for (std::size_t at = 0; at < utf8.size();) escape_into(out, next_utf8(utf8, at));
    return out + "\"";
}

std::string JsonWriter::quoted_cp437(std::string_view bytes) {
    std::string out = "\"";
    for (const char b : bytes) {
        // Without the cast, a signed char such as 0x84 would index the table with a negative
        // number.
        const auto code = static_cast<unsigned char>(b);
        if (code == 0)
            out += "\\u0000";
        else if (code >= 0x20 && code < 0x7F)
            escape_into(out, code);
        else
            escape_into(out, cp437::to_unicode[code]);
    }
    return out + "\"";
}

void JsonWriter::before_value() {
    // A value after its key gets no comma; key() already wrote the separator for the pair.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) return;
    if (has_items_.back()) std::fputc(',', out_);
    has_items_.back() = true;
    // At depth 1 this also puts each key of a top-level object on its own line.
    if (has_items_.size() == 1) std::fputc('\n', out_);
}

void JsonWriter::begin_array() {
    before_value();
    std::fputc('[', out_);
    has_items_.push_back(false);
}

void JsonWriter::end_array() {
    // Read before the pop, and needs an open array. A top-level 1, 2 comes out as "[", "1,", "2",
    // "]" on four lines; an empty one as "[]".
    const bool top = has_items_.size() == 1, items = has_items_.back();
    has_items_.pop_back();
    if (top && items) std::fputc('\n', out_);
    std::fputc(']', out_);
    if (has_items_.empty()) std::fputc('\n', out_);
}

void JsonWriter::begin_object() {
    before_value();
    std::fputc('{', out_);
    has_items_.push_back(false);
}

void JsonWriter::end_object() {
    has_items_.pop_back();
    std::fputc('}', out_);
    if (has_items_.empty()) std::fputc('\n', out_);
}

// The name takes the comma for the whole pair; setting after_key_ last keeps before_value from
// adding another ahead of the value.
void JsonWriter::key(std::string_view name) {
    before_value();
    const std::string q = quoted(name);
    std::fwrite(q.data(), 1, q.size(), out_);
    std::fputc(':', out_);
    after_key_ = true;
}

void JsonWriter::text(std::string_view utf8) {
    before_value();
    const std::string q = quoted(utf8);
    std::fwrite(q.data(), 1, q.size(), out_);
}

void JsonWriter::cp437_text(std::string_view bytes) {
    before_value();
    const std::string q = quoted_cp437(bytes);
    std::fwrite(q.data(), 1, q.size(), out_);
}

void JsonWriter::number(std::int64_t value) {
    before_value();
    // The cast matches %lld where int64_t is a plain long.
    std::fprintf(out_, "%lld", static_cast<long long>(value));
}

void JsonWriter::boolean(bool value) {
    before_value();
    std::fputs(value ? "true" : "false", out_);
}

void JsonWriter::null() {
    before_value();
    std::fputs("null", out_);
}

} // namespace cmd
