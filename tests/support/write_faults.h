// Writes that fail part way, for the tests of what a full disk or a failing write leaves.
// Every test program but common's links write_faults.cpp, whose host writes take the place of
// the file services' own (platform/host_io.h); without a fault set they do what those do.
#pragma once

#include <cstdint>

namespace write_faults {

// After `bytes` more bytes have been written (by write_record or write_line, to any file),
// every write fails with the host error `error` (ENOSPC for a full disk). bytes < 0 ends it.
// Room set aside with reserve_records counts as written: a reservation beyond the bytes left
// fails with `error`, and the writes of that file then take the room set aside first.
void fail_writes_after(int64_t bytes, int error);

} // namespace write_faults
