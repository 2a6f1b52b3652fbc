#include "platform/store/DataDirs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace stomp {

namespace fs = std::filesystem;

namespace {

const char* systemEnv(const char* name) { return std::getenv(name); }

bool absolute(const char* v) { return v && v[0] == '/'; }

// "<N><suffix>" with N one or more digits.
bool numbered(const std::string& name, const std::string& prefix, const std::string& suffix) {
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// A free NAME.old-N beside `target`.
fs::path freeNameBeside(const fs::path& target) {
  std::error_code ec;
  for (int n = 1;; ++n) {
    fs::path p = target;
    p += ".old-" + std::to_string(n);
    if (!fs::exists(p, ec) && !ec) return p;
  }
}

// One file from `from` to `to`: a rename, or across file systems a copy to a temporary name in
// the target's directory, a rename over to the target and the removal of the old file. The
// target never holds half a file.
bool moveFile(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) {
    why = ec.message();
    return false;
  }
  fs::path tmp = to;
  tmp += ".moving";
  fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(tmp, to, ec);
  if (ec) {
    why = ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  fs::remove(from, ec);
  return true;
}

}  // namespace

DataDirs DataDirs::under(const std::string& dir) { return DataDirs{dir, dir, dir}; }

DataDirs DataDirs::fromEnvironment() { return fromEnvironment(systemEnv); }

DataDirs DataDirs::fromEnvironment(const Env& env) {
  const char* home = env("HOME");
  const bool haveHome = home && *home;
  auto place = [&](const char* var, const char* underHome) {
    if (const char* v = env(var); absolute(v)) return std::string(v) + "/stomptown";
    if (haveHome) return std::string(home) + underHome + "/stomptown";
    return std::string("./stomptown-data");
  };
  return DataDirs{place("XDG_CONFIG_HOME", "/.config"), place("XDG_CACHE_HOME", "/.cache"),
                  place("XDG_DATA_HOME", "/.local/share")};
}

std::vector<std::string> DataDirs::oldPlaces() const { return oldPlaces(systemEnv); }

std::vector<std::string> DataDirs::oldPlaces(const Env& env) const {
  std::vector<std::string> out{data};
  if (const char* v = env("XDG_DATA_HOME"); v && *v && !absolute(v)) out.push_back(std::string(v) + "/stomptown");
  return out;
}

const std::string& DataDirs::placeFor(const std::string& name) const {
  static const std::string none;
  if (name == "settings.json") return config;
  if (name == "json.json" || numbered(name, "", ".jpg")) return cache;
  if (name == "prefs.sqlite" || name == "prefs.sqlite-wal" || numbered(name, "screen", ".png") ||
      numbered(name, "prefs.sqlite.broken-", ""))
    return data;
  return none;
}

int DataDirs::moveFromOldPlaces(const std::vector<std::string>& oldDirs) const {
  int moved = 0;
  std::error_code ec;
  for (const std::string& old : oldDirs) {
    if (!fs::is_directory(old, ec)) continue;
    // The write-ahead log goes before its database, so a database is never where the log
    // that belongs to it is not.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(old, ec))
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      const bool wa = a.filename() == "prefs.sqlite-wal", wb = b.filename() == "prefs.sqlite-wal";
      return wa != wb ? wa : a < b;
    });
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      const std::string& dir = placeFor(name);
      if (dir.empty()) continue;
      if (fs::exists(dir, ec) && fs::equivalent(dir, old, ec)) continue;  // already in its place
      fs::create_directories(dir, ec);
      fs::path target = fs::path(dir) / name;
      // Where a database is already in place, the old database moves in under another name
      // and its log goes with it (below), never beside the database already there.
      if (name == "prefs.sqlite-wal" && fs::exists(fs::path(dir) / "prefs.sqlite", ec) &&
          fs::exists(file.parent_path() / "prefs.sqlite", ec))
        continue;
      const bool taken = fs::exists(target, ec);
      if (taken) target = freeNameBeside(target);
      if (name == "prefs.sqlite" && taken) {
        fs::path wal = file;
        wal += "-wal";
        fs::path walTarget = target;
        walTarget += "-wal";
        std::string why;
        if (fs::exists(wal, ec) && !moveFile(wal, walTarget, why))
          Log::warning("cannot move " + quotedForLog(wal.string()) + " to " + quotedForLog(walTarget.string()) + ": " + why);
      }
      std::string why;
      if (!moveFile(file, target, why)) {
        Log::warning("cannot move " + quotedForLog(file.string()) + " to " + quotedForLog(target.string()) + ": " + why +
                     "; it stays where it is");
        continue;
      }
      ++moved;
      if (taken)
        Log::warning("moved " + quotedForLog(file.string()) + " to " + quotedForLog(target.string()) + ": " +
                     quotedForLog((fs::path(dir) / name).string()) + " was there already");
      else
        Log::info("moved " + quotedForLog(file.string()) + " to " + quotedForLog(target.string()));
    }
    // The shared-memory index is rebuilt from the log; one left behind is only clutter.
    fs::path shm = fs::path(old) / "prefs.sqlite-shm";
    if (!fs::exists(fs::path(old) / "prefs.sqlite", ec)) fs::remove(shm, ec);
  }
  return moved;
}

}  // namespace stomp
