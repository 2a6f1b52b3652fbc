#pragma once
// Reading a small file named from outside (a script, the settings file). Only a regular file
// up to `maxBytes` is read: a FIFO must not block start-up, and a device or a huge file must
// not exhaust memory. Opening never waits on the file.
#include <cstddef>
#include <string>

namespace stomp {

/// readTextFile's default limit (1 MiB): a bigger file is refused.
inline constexpr size_t kMaxTextFileBytes = 1 << 20;

/// True with the whole file in `text`; false with a short reason in `error` ("does not
/// exist", "is not a regular file", "is larger than 1048576 bytes" ...).
bool readTextFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes = kMaxTextFileBytes);

}  // namespace stomp
