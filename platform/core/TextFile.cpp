/*
 * Opens the file, checks its type and size on the open descriptor, then reads until end of file or
 * one byte over the cap. Every failure sets error and leaves text empty, and Closer closes the
 * descriptor on each way out.
 */
#include "platform/core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace stomp {

bool readTextFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes) {
  text.clear();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno == ENOENT ? "does not exist" : std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Examining the descriptor rather than the path ensures that the file checked is the file read.
  if (::fstat(fd, &st) != 0) {
    error = std::string("cannot be examined: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file";
    return false;
  }
  const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    error = tooLarge;
    return false;
  }
  // Read one byte past the cap: the file may have grown since fstat.
  text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  while (got <= maxBytes) {
    // st_size is only a first guess: a file reporting 0 starts with a 1-byte buffer, which doubles
    // to 2, 4 and so on up to maxBytes + 1.
    if (got == text.size()) text.resize(std::min(text.size() * 2, maxBytes + 1));
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    // A signal came before any data, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot be read: ") + std::strerror(errno);
      text.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    error = tooLarge;
    text.clear();
    return false;
  }
  text.resize(got);
  return true;
}

}  // namespace stomp
