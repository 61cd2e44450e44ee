// What tests need from the file services beyond their public interface: the moment just
// before a locked file is written, for another program's change. Internal to the platform
// layer and its tests. (Writes that fail part way are the test programs' own host writes:
// tests/support/write_faults.h.)
#pragma once

#include <functional>

namespace plat::files::detail {

// Runs `hook` as LockedFile::unchanged() begins, as if another program acted on the file just
// before the write it guards; an empty hook ends it.
void on_unchanged_check(std::function<void()> hook);

} // namespace plat::files::detail
