#!/bin/bash
# The documentation check on small trees: a documented header passes, and each kind of bare
# public declaration is caught while what needs no line of its own is let through.
#   check_docs_test.sh CHECK_SCRIPT
set -u
CHECK_RUN=(/usr/bin/python3 "$1")
# shellcheck source=check_cases.sh
. "$(dirname "$0")/check_cases.sh"

# header NAME TEXT: a tree whose only header is platform/core/Thing.h.
header() {
  mkdir -p "$WORK/$1/platform/core"
  printf '%s\n' "$2" >"$WORK/$1/platform/core/Thing.h"
}

DOCUMENTED='#pragma once
namespace stomp {
/// A thing.
class Thing {
 public:
  Thing() = default;
  /// Makes one this big.
  explicit Thing(int size);
  Thing(const Thing&) = delete;
  virtual ~Thing() = default;
  /// How big it is.
  int size() const { return size_; }
  int weight = 0;  ///< in grams
  /// Lets it grow.
  virtual void grow() {}

 private:
  int size_ = 0;
  void hidden();
};
/// Something it does.
class Bigger : public Thing {
 public:
  void grow() override;
};
/// Adds two.
int add(int a, int b);
namespace {
int helper();
}
}  // namespace stomp'
header documented "$DOCUMENTED"
expect documented 0 'every public declaration'

header bare_function "${DOCUMENTED/\/\/\/ Adds two./\/\/ Adds two.}"
expect bare_function 1 'Thing.h:[0-9]+: add has no /// line'

header bare_member "${DOCUMENTED/  \/\/\/ How big it is./}"
expect bare_member 1 'Thing.h:[0-9]+: size has no /// line'

header bare_field "${DOCUMENTED/  \/\/\/< in grams/}"
expect bare_field 1 'Thing.h:[0-9]+: weight has no /// line'

header bare_class "${DOCUMENTED/\/\/\/ A thing./}"
expect bare_class 1 'Thing.h:[0-9]+: Thing has no /// line'

header bare_constructor "${DOCUMENTED/  \/\/\/ Makes one this big./}"
expect bare_constructor 1 'Thing.h:[0-9]+: Thing has no /// line'

header public_nested "${DOCUMENTED/ private:/ public:}"
expect public_nested 1 'Thing.h:[0-9]+: hidden has no /// line'

header does_not_parse "${DOCUMENTED/int add(int a, int b);/int add(int a, int b)}"
expect does_not_parse 1 'Thing.h: does not parse on its own'

[ "$failures" = 0 ]
