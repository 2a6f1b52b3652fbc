/*
 * Compiles a text of timed commands into a list of ScriptCommand, one per line that is neither
 * blank nor a comment. parseScript reads line by line: splitWords breaks a line into words and
 * notes which ones held quotes, then the branch for the verb checks the word count and fills one
 * command through the small parse helpers. Words and quote flags run in parallel under the same
 * index. The first error stops the parse and reports its line; commands already appended to out
 * stay there.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/Log.h"

namespace stomp {

namespace {

// Numbers in a script are finite: "nan" or "inf" would never come due or would poison positions.
bool parseFloat(const std::string& s, float& out) {
  // out may be written even when the result is false: "1.5x" stores 1.5 and then fails on the
  // leftover x. Callers must look at the result first.
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}


bool parseVec3(const std::string& s, Vec3& out) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part has no comma after it, so it is added here. "1,2," therefore yields three parts
  // and fails on the empty third.
  parts.push_back(cur);
  if (parts.size() != 3) return false;
  return parseFloat(parts[0], out.x) && parseFloat(parts[1], out.y) && parseFloat(parts[2], out.z);
}

// The word arrives with its quotes already removed, so name:"Rex 2" comes in as name:Rex 2.
// Prefixes are tried first, and a word that matches none must be a point; t may be partly filled
// on failure.
bool parseTarget(const std::string& word, bool quotedTail, ScriptTarget& t, std::string& why) {
  auto prefixed = [&](const char* prefix, ScriptTarget::Kind kind) {
    const std::string p(prefix);
    if (word.rfind(p, 0) != 0) return false;
    t.kind = kind;
    t.text = word.substr(p.size());
    return true;
  };
  if (prefixed("tag:", ScriptTarget::Kind::Tag) || prefixed("name:", ScriptTarget::Kind::Name) ||
      prefixed("nearest:", ScriptTarget::Kind::Nearest)) {
    if (t.text.empty()) {
      why = quotedForLog(word) + " names nothing";
      return false;
    }
    return true;
  }
  t.kind = ScriptTarget::Kind::Point;
  if (!parseVec3(word, t.point)) {
    why = quotedForLog(word) + " is not tag:T, name:\"N\", nearest:T or x,y,z";
    return false;
  }
  return true;
}

}  // namespace

// The carrier named after "on" (call, dump fields): an object, never a point.
bool parseCarrier(const std::string& word, bool quotedTail, const char* verb, ScriptCommand& c, std::string& why) {
  if (!parseTarget(word, quotedTail, c.who, why)) return false;
  if (c.who.kind == ScriptTarget::Kind::Point) {
    why = std::string(verb) + ": <who> must be tag:, name: or nearest:";
    return false;
  }
  // Set only once the target is accepted, so hasWho implies that who names an object.
  c.hasWho = true;
  return true;
}

// Returns false only for a quote that never closes. The carriage return counts as blank, so files
// with Windows line endings parse the same.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted) {
  words.clear();
  quoted.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string w;
    // One quoted stretch marks the whole word, so name:"Rex 2" is flagged too. An empty "" still
    // produces a word, which is how a script passes empty text.
    bool q = false;
    // A word may be prefix:"quoted text", e.g. name:"Rex 2".
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] == '"') {
        q = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char c = line[i++];
          if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
            w += line[i++];
          } else if (c == '"') {
            closed = true;
            break;
          } else {
            w += c;
          }
        }
        if (!closed) return false;
      } else {
        w += line[i++];
      }
    }
    words.push_back(w);
    quoted.push_back(q);
  }
  return true;
}

bool parseValue(const std::string& word, bool quoted, Value& out) {
  // Quotes force text: "3" in quotes stays a string, while a bare 3 becomes an int.
  if (quoted) {
    out = word;
    return true;
  }
  int i = 0;
  float f = 0;
  Vec3 v;
  // Order decides the type. An int is tried before a float, so 3 is an int, 0.5 a float, and
  // 3000000000, too big for a 32-bit int, ends up a float. A bare word that fits nothing is
  // refused instead of being taken as text.
  if (word == "true") out = true;
  else if (word == "false") out = false;
  else if (parseInt(word, i)) out = i;
  else if (parseFloat(word, f)) out = f;
  else if (parseVec3(word, v)) out = v;
  else return false;
  return true;
}

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, ScriptError& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::vector<std::string> w;
  std::vector<bool> q;
  auto fail = [&](const std::string& why) {
    error.line = number;
    error.message = why;
    return false;
  };
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so reported numbers match the text.
    ++number;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!splitWords(line, w, q)) return fail("unterminated quote");
    if (w.size() < 3 || w[0] != "at") return fail("expected \"at <seconds> <command>\"");
    ScriptCommand c;
    c.line = number;
    if (!parseDouble(w[1], c.at) || c.at < 0)
      return fail(quotedForLog(w[1]) + " is not a time in seconds (a finite number, 0 or more)");
    const std::string& verb = w[2];
    // Cannot wrap below zero, as fewer than three words were refused above. Each branch has to
    // test n before calling word, which does no bounds check.
    const size_t n = w.size() - 3;  // words after the verb
    auto word = [&](size_t k) -> const std::string& { return w[3 + k]; };
    using K = ScriptCommand::Kind;
    if (verb == "key") {
      if (n != 2) return fail("key wants: key <KEY> down|up|tap");
      c.kind = K::Key;
      c.name = word(0);
      c.action = word(1);
      if (c.action != "down" && c.action != "up" && c.action != "tap") return fail("key action must be down, up or tap");
    } else if (verb == "mouse") {
      if (n == 3 && word(0) == "move") {
        c.kind = K::MouseMove;
        if (!parseFloat(word(1), c.xy.x) || !parseFloat(word(2), c.xy.y)) return fail("mouse move wants X Y in pixels");
      } else if (n == 2) {
        c.kind = K::Mouse;
        c.name = word(0);
        c.action = word(1);
        if (c.name != "left" && c.name != "right" && c.name != "middle") return fail("mouse button must be left, right or middle");
        if (c.action != "down" && c.action != "up") return fail("mouse action must be down or up");
      } else {
        return fail("mouse wants: mouse <left|right|middle> down|up, or mouse move X Y");
      }
    } else if (verb == "axis") {
      if (n != 2 || !parseFloat(word(1), c.value)) return fail("axis wants: axis <name> <value>");
      c.kind = K::Axis;
      c.name = word(0);
    } else if (verb == "joystick") {
      if (n == 1 && word(0) == "release") {
        c.kind = K::JoystickRelease;
      } else if (n == 2 && parseFloat(word(0), c.xy.x) && parseFloat(word(1), c.xy.y)) {
        c.kind = K::Joystick;
      } else {
        return fail("joystick wants: joystick X Y, or joystick release");
      }
    } else if (verb == "call") {
      if (n < 1) return fail("call wants: call <Component>.<operation> [args] [on <who>]");
      const auto dot = word(0).find('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 >= word(0).size())
        return fail("call wants <Component>.<operation>, got " + quotedForLog(word(0)));
      c.kind = K::Call;
      // The split is at the first dot: Shop.open.now gives Shop and open.now.
      c.name = word(0).substr(0, dot);
      c.action = word(0).substr(dot + 1);
      size_t argEnd = n;
      // An unquoted "on" in the second-to-last place starts the carrier; a quoted one is an
      // ordinary argument. In "at 2 call Shop.open 3 on tag:Player" n is 4, word(2) is "on" and
      // argEnd becomes 2, so the loop below takes just the 3.
      if (n >= 2 && word(n - 2) == "on" && !q[3 + n - 2]) {
        std::string why;
        if (!parseCarrier(word(n - 1), q[3 + n - 1], "call", c, why)) return fail(why);
        argEnd = n - 2;
      }
      for (size_t k = 1; k < argEnd; ++k) {
        Value v;
        if (!parseValue(word(k), q[3 + k], v)) return fail(quotedForLog(word(k)) + " is not an argument (3, 0.5, true, \"text\", x,y,z)");
        c.args.push_back(v);
      }
    } else if (verb == "click" || verb == "type") {
      if (n != 1 || !q[3]) return fail(verb + " wants one quoted text");
      c.kind = verb == "click" ? K::Click : K::Type;
      c.name = word(0);
    } else if (verb == "store") {
      // The word count keeps this apart from a key named delete: "store delete = int 3" has four
      // words and sets that key.
      if (n == 2 && word(0) == "delete") {
        c.kind = K::StoreDelete;
        c.name = word(1);
      } else if (n == 4 && word(1) == "=") {
        c.kind = K::StoreSet;
        c.name = word(0);
        const std::string& type = word(2);
        int i = 0;
        float f = 0;
        if (type == "int" && parseInt(word(3), i)) c.stored = i;
        else if (type == "float" && parseFloat(word(3), f)) c.stored = f;
        else if (type == "string" && q[6]) c.stored = word(3);
        else return fail("store wants: store <key> = int 3 | float 0.5 | string \"x\"");
      } else {
        return fail("store wants: store <key> = int 3 | float 0.5 | string \"x\", or store delete <key>");
      }
    } else if (verb == "load") {
      if (n != 1) return fail("load wants: load <index> or load \"<scene name>\"");
      // A quoted number is a name: load 3 picks by index, load "3" by scene name.
      if (!q[3] && parseInt(word(0), c.index)) {
        c.kind = K::LoadIndex;
      } else if (q[3]) {
        c.kind = K::LoadName;
        c.name = word(0);
      } else {
        return fail("load wants a build index or a quoted scene name");
      }
    } else if (verb == "place") {
      if (n != 3 && n != 6) return fail("place wants: place <who> at <where> [dx dy dz]");
      if (word(1) != "at") return fail("place wants: place <who> at <where>");
      std::string why;
      // word(0) and word(2) sit at w[3] and w[5], hence the two flags. where may be a plain point;
      // who may not, since a point names no object to place.
      if (!parseTarget(word(0), q[3], c.who, why) || !parseTarget(word(2), q[5], c.where, why)) return fail(why);
      if (c.who.kind == ScriptTarget::Kind::Point) return fail("place: <who> must be tag:, name: or nearest:");
      if (n == 6) {
        Vec3 o;
        if (!parseFloat(word(3), o.x) || !parseFloat(word(4), o.y) || !parseFloat(word(5), o.z))
          return fail("place offset wants three numbers");
        c.offset = o;
      }
      c.kind = K::Place;
    } else if (verb == "dump" && n >= 1 && word(0) == "fields") {
      // This branch must stay ahead of the plain dump below, which accepts exactly one word and
      // would refuse fields with its component.
      if (n != 2 && n != 4) return fail("dump fields wants: dump fields <Component> [on <who>]");
      c.kind = K::DumpFields;
      c.name = word(1);
      if (n == 4) {
        if (word(2) != "on") return fail("dump fields wants: dump fields <Component> [on <who>]");
        std::string why;
        if (!parseCarrier(word(3), q[6], "dump fields", c, why)) return fail(why);
      }
    } else if (verb == "dump") {
      if (n != 1) return fail("dump wants store, gui, scene, net or fields <Component>");
      if (word(0) == "store") c.kind = K::DumpStore;
      else if (word(0) == "gui") c.kind = K::DumpGui;
      else if (word(0) == "scene") c.kind = K::DumpScene;
      else if (word(0) == "net") c.kind = K::DumpNet;
      else return fail("dump wants store, gui, scene, net or fields <Component>");
    } else if (verb == "net") {
      // Until the lobby drives the session, a script can: connect, create or join a room, leave.
      const char* usage = "net wants: vanish, connect, create \"<room>\", join \"<room>\" or leave";
      // create and join carry the room in action; connect and leave use name alone. The commas
      // keep each set of assignments one statement in the unbraced chain.
      if (n == 1 && word(0) == "vanish") c.kind = K::NetVanish;
      else if (n == 1 && (word(0) == "connect" || word(0) == "leave")) c.kind = K::Net, c.name = word(0);
      else if (n == 2 && (word(0) == "create" || word(0) == "join")) c.kind = K::Net, c.name = word(0), c.action = word(1);
      else return fail(usage);
    } else if (verb == "screenshot") {
      if (n != 1) return fail("screenshot wants a file name");
      c.kind = K::Screenshot;
      c.name = word(0);
    } else if (verb == "quit") {
      if (n != 0) return fail("quit takes nothing");
      c.kind = K::Quit;
    } else {
      return fail("unknown command " + quotedForLog(verb));
    }
    // Commands keep the order of the text; their times are neither sorted nor compared here.
    out.push_back(std::move(c));
  }
  return true;
}

}  // namespace stomp
