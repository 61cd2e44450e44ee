// What tests need from the file services beyond their public interface: a way to make writes
// fail part way, and the moment just before a locked file is written, for another program's
// change. Internal to the platform layer and its tests.
#pragma once

#include <cstdint>
#include <functional>

namespace plat::files::detail {

// After `bytes` more bytes have been written (by write_record or write_line, to any file),
// every write fails with the host error `error` (ENOSPC for a full disk). bytes < 0 ends it.
// Room set aside with reserve_records counts as written: a reservation beyond the bytes left
// fails with `error`, and the writes of that file then take the room set aside first.
void fail_writes_after(int64_t bytes, int error);

// Runs `hook` as LockedFile::unchanged() begins, as if another program acted on the file just
// before the write it guards; an empty hook ends it.
void on_unchanged_check(std::function<void()> hook);

} // namespace plat::files::detail
