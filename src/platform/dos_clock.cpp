// The DOS clock: time of day in hundredths and the date, from the local system clock, or in
// headless runs from a virtual clock that advances by one hundredth with every reading of the
// time (and with the script's waits), so that runs are repeatable and never wait for real time.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "platform/runtime.h"

namespace plat {

namespace {

constexpr std::int64_t per_day = 24LL * 60 * 60 * 100;

bool virtual_mode = false;
std::int64_t virtual_now = 0; // hundredths since 1970-01-01 00:00 local time
std::uint64_t reads = 0;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// The local wall clock as hundredths since 1970-01-01 00:00 local time. The program reads the
// clock at every poll; the conversion to local time (the time zone's rules) is made once per
// second of the system clock, since the offset can only change on a whole second.
std::int64_t local_now() {
    static time_t converted_second = -1;
    static std::int64_t second_start = 0; // hundredths at the start of that second
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec != converted_second) {
        std::tm tm{};
        localtime_r(&ts.tv_sec, &tm);
        const std::int64_t days =
            days_from_civil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                            static_cast<unsigned>(tm.tm_mday));
        second_start = days * per_day + ((tm.tm_hour * 60LL + tm.tm_min) * 60 + tm.tm_sec) * 100;
        converted_second = ts.tv_sec;
    }
    return second_start + ts.tv_nsec / 10'000'000;
}

// YYYY-MM-DDTHH:MM:SS; false when it does not read so.
bool parse_start(const std::string& s, std::int64_t& out) {
    int y, mo, d, h, mi, se;
    char t;
    if (s.size() != 19 ||
        std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &t, &h, &mi, &se) != 7 ||
        t != 'T' || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        se < 0 || se > 59)
        return false;
    out = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * per_day +
          ((h * 60LL + mi) * 60 + se) * 100;
    return true;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

namespace rt {

void clock_start(bool virtual_clock, const std::string& start) {
    virtual_mode = virtual_clock;
    reads = 0;
    if (!virtual_clock) return;
    if (start.empty() || !parse_start(start, virtual_now)) virtual_now = local_now();
}

bool clock_is_virtual() {
    return virtual_mode;
}

void clock_advance(std::int64_t hundredths) {
    if (virtual_mode && hundredths > 0) virtual_now += hundredths;
}

std::uint64_t clock_reads() {
    return reads;
}

std::int64_t script_time() {
    if (virtual_mode) return virtual_now;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

std::chrono::microseconds clock_until_next_hundredth() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    constexpr long ns_per_hundredth = 10'000'000;
    const long left = ns_per_hundredth - ts.tv_nsec % ns_per_hundredth;
    return std::chrono::microseconds((left + 999) / 1000);
}

} // namespace rt

void get_time(int16& hour, int16& minute, int16& second, int16& hundredths) {
    rt::idle_point(rt::Poll::clock, false);
    ++reads;
    std::int64_t now = virtual_mode ? virtual_now++ : local_now();
    std::int64_t t = now - floor_div(now, per_day) * per_day;
    hundredths = static_cast<int16>(t % 100);
    t /= 100;
    second = static_cast<int16>(t % 60);
    t /= 60;
    minute = static_cast<int16>(t % 60);
    hour = static_cast<int16>(t / 60);
}

void get_date(int16& year, int16& month, int16& day) {
    const std::int64_t now = virtual_mode ? virtual_now : local_now();
    int y, m, d;
    civil_from_days(floor_div(now, per_day), y, m, d);
    year = static_cast<int16>(y);
    month = static_cast<int16>(m);
    day = static_cast<int16>(d);
}

} // namespace plat
