#pragma once
// The headless runner's script: one command per line, "at <seconds> <command>". Blank lines
// and lines starting with '#' are ignored.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace stomp {

// A place in the world named by a script: tag:T, name:"N", nearest:T or x,y,z.
struct ScriptTarget {
  enum class Kind { Tag, Name, Nearest, Point } kind = Kind::Point;
  std::string text;
  Vec3 point{0.0f};
};

struct ScriptCommand {
  enum class Kind {
    Key, Mouse, MouseMove, Axis, Joystick, JoystickRelease, Call, Click, Type, StoreSet, StoreDelete,
    LoadIndex, LoadName, Place, DumpStore, DumpGui, DumpScene, DumpFields, Screenshot, Quit, DumpNet, NetVanish, Net
  };
  int line = 0;
  double at = 0.0;
  Kind kind = Kind::Quit;
  std::string name;    // key, mouse button, axis, component, store key, scene, file, text
  std::string action;  // down / up / tap; the operation of a call
  Vec2 xy{0.0f};       // mouse position, joystick value
  float value = 0.0f;  // axis value
  int index = 0;       // load index
  Args args;           // call arguments
  Value stored;        // store value
  ScriptTarget who, where;
  bool hasWho = false;  // a call or field dump aimed at one carrier
  std::optional<Vec3> offset;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses a whole script; on the first bad line returns false with its number and why.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, ScriptError& error);

// Splits a line into words; "quoted text" is one word (quotes removed, \" and \\ escapes).
// Returns false on an unterminated quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted);

// A call argument: 3, 0.5, true, "text", or x,y,z.
bool parseValue(const std::string& word, bool quoted, Value& out);

}  // namespace stomp
