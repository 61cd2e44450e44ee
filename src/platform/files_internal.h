// What tests need from the file services beyond their public interface: a way to make writes
// fail part way. Internal to the platform layer and its tests.
#pragma once

#include <cstdint>

namespace plat::files::detail {

// After `bytes` more bytes have been written (by write_record or write_line, to any file),
// every write fails with the host error `error` (ENOSPC for a full disk). bytes < 0 ends it.
// Room set aside with reserve_records counts as written: a reservation beyond the bytes left
// fails with `error`, and the writes of that file then take the room set aside first.
void fail_writes_after(int64_t bytes, int error);

} // namespace plat::files::detail
