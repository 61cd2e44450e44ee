// Fixed-length, blank-padded texts: every text field of the shared records.
//
// A Text<N> holds exactly N bytes of code page 437 text. Assignment cuts or pads with blanks;
// the trimmed length is the length without trailing blanks. Positions given to the 1-based
// helpers count from 1, like the columns of the screen.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The text without its trailing blanks.
constexpr std::string_view trim_right(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

template <std::size_t N> struct Text {
    static constexpr std::size_t size = N;
    char c[N];

    void blank() { std::memset(c, ' ', N); }
    void fill(char ch) { std::memset(c, ch, N); }

    // Cuts or pads with blanks.
    void assign(std::string_view s) {
        std::size_t n = std::min(N, s.size());
        if (n > 0) std::memmove(c, s.data(), n);
        std::memset(c + n, ' ', N - n);
    }
    template <std::size_t M> void assign(const Text<M>& t) { assign(t.view()); }
    Text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }

    // Length without trailing blanks.
    std::size_t trimmed() const {
        std::size_t n = N;
        while (n > 0 && c[n - 1] == ' ') --n;
        return n;
    }
    bool is_blank() const { return trimmed() == 0; }
    std::string_view view() const { return {c, N}; }
    std::string_view trim() const { return {c, trimmed()}; }
    std::string str() const { return std::string(trim()); }

    char& operator[](std::size_t i) { return c[i]; }
    char operator[](std::size_t i) const { return c[i]; }
    unsigned char byte(std::size_t i) const { return static_cast<unsigned char>(c[i]); }

    // 1-based character access, as the screen columns count.
    char& at1(std::size_t pos) { return c[pos - 1]; }
    char at1(std::size_t pos) const { return c[pos - 1]; }

    // Characters pos .. pos + len - 1 (1-based), cut at the end of the field.
    std::string_view sub(std::size_t pos, std::size_t len) const {
        if (pos < 1 || pos > N) return {};
        return {c + pos - 1, std::min(len, N - (pos - 1))};
    }
    // Overwrites from 1-based position pos with s, cut at the end of the field.
    void put(std::size_t pos, std::string_view s) {
        if (pos < 1 || pos > N) return;
        std::size_t n = std::min(s.size(), N - (pos - 1));
        if (n > 0) std::memmove(c + pos - 1, s.data(), n);
    }
    // Appends s right after the trimmed text (cut at the end of the field).
    void append(std::string_view s) { put(trimmed() + 1, s); }

    // NUL characters read from disk become blanks before comparison or display.
    void nul_to_blank() { std::replace(c, c + N, '\0', ' '); }

    // Equal when the trimmed texts are equal.
    bool equals(std::string_view s) const { return trim() == trim_right(s); }
};

template <std::size_t N> Text<N> make_text(std::string_view s) {
    Text<N> t;
    t.assign(s);
    return t;
}
