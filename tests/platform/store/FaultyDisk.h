/*
 * Lets tests run SQLite on real files while refusing writes or counting syncs. The constructor
 * copies the default VFS, puts in its own open and registers the copy as default; files opened
 * through it get a method table that forwards to the real file. Those methods receive only the
 * file, so they find the object through a static pointer, which allows one instance at a time.
 * Connections must be closed before the object is destroyed, because their files still go through
 * it.
 */
#pragma once
// A SQLite VFS over the default one, installed as the default while it lives: it can refuse
// writes the way a full disk does, and it counts syncs (fsync reaching the disk).
#include <sqlite3.h>

#include <atomic>

namespace stomp::testing {

class FaultyDisk {
 public:
  FaultyDisk();
  ~FaultyDisk();
  // Not copyable, because SQLite holds the address of vfs_ and current_ holds the address of the
  // object.
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  std::atomic<bool> full{false};  // writes fail with SQLITE_FULL
  std::atomic<int> syncs{0};

 private:
  struct File {
    // Must stay first: SQLite sees this memory as a plain sqlite3_file, and the casts back to File
    // rely on both starting at the same address.
    sqlite3_file base;
    sqlite3_file* real;  // the default VFS's file, in the memory after this struct
  };
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags);
  static const sqlite3_io_methods kMethods;
  static FaultyDisk* current_;
  sqlite3_vfs vfs_{};
  sqlite3_vfs* base_ = nullptr;
};

inline FaultyDisk* FaultyDisk::current_ = nullptr;

inline FaultyDisk::FaultyDisk() {
  base_ = sqlite3_vfs_find(nullptr);
  // The copy keeps the remaining function pointers, so calls such as deleting a file still run the
  // default VFS's code.
  vfs_ = *base_;
  vfs_.pNext = nullptr;
  vfs_.zName = "faulty-disk";
  // SQLite allocates this many bytes per file, so the size has to cover the wrapper and the real
  // file behind it.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
  vfs_.xOpen = &FaultyDisk::open;
  // Set before registering, because open reads it and may be called as soon as the VFS is the
  // default.
  current_ = this;
  sqlite3_vfs_register(&vfs_, 1);
}

inline FaultyDisk::~FaultyDisk() {
  sqlite3_vfs_unregister(&vfs_);
  // Registering a VFS that SQLite already knows just makes it the default again.
  sqlite3_vfs_register(base_, 1);
  current_ = nullptr;
}

inline int FaultyDisk::open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  // The real file begins right after the wrapper, at offset 16 where pointers take 8 bytes.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  sqlite3_vfs* base = current_->base_;
  const int rc = base->xOpen(base, name, file->real, flags, outFlags);
  // SQLite makes no calls on a file whose pMethods is null, not even xClose, so a failed open does
  // not reach the forwarding table.
  file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

// The entries follow the order of sqlite3_io_methods. Interface version 3 tells SQLite that the
// shared memory and fetch entries are present.
inline const sqlite3_io_methods FaultyDisk::kMethods = {
    3,
    [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      // Checked before forwarding, so a refused write leaves the file unchanged. Reads, truncation
      // and syncs ignore the flag.
      if (current_->full) return SQLITE_FULL;
      return real(f)->pMethods->xWrite(real(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
    [](sqlite3_file* f, int flags) {
      // Counted before the real call, so a sync that fails is included.
      ++current_->syncs;
      return real(f)->pMethods->xSync(real(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
    [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); },
    [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
    [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return real(f)->pMethods->xFetch(real(f), o, n, out); },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); },
};

}  // namespace stomp::testing
