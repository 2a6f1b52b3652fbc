/*
 * Checks that loading a path builds one object from the template registered under that path and
 * renames it, whatever the builder called it, and that a path without a template builds nothing.
 * The tests register a builder on their own runtime first and compare its object count before and
 * after the load.
 */
#include "platform/core/Resources.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

using namespace stomp;

TEST(Resources, InstanceIsNamedAfterThePartAfterTheFirstSlash) {
  // Only the first slash splits, so "Effects/Fire/Big" keeps "Fire/Big", and a path with no slash
  // is the name as it stands.
  const std::pair<const char*, const char*> cases[] = {
      {"Effects/ExplosionDefault_Prefab", "ExplosionDefault_Prefab"},
      {"Effects/Fire/Big", "Fire/Big"},
      {"NoFolder", "NoFolder"},
      {"Trailing/", ""},
  };
  for (auto [path, name] : cases) EXPECT_EQ(resourceInstanceName(path), name) << path;
}

TEST(Resources, LoadingBuildsOneNamedInstanceOfTheTemplate) {
  Runtime rt;
  int built = 0;
  rt.registerTemplate("Effects/Boom", [&](Runtime& r) {
    ++built;
    GameObject* root = r.createObject("Boom(Clone)");
    r.createObject("Flash", root);
    return root;
  });
  const size_t before = rt.allObjects().size();
  GameObject* o = loadResource(rt, "Effects/Boom");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(o->name(), "Boom");
  EXPECT_EQ(o->templateName(), "Effects/Boom") << "so copies of it can be made";
  // Two more objects: the root and its Flash child.
  EXPECT_EQ(rt.allObjects().size(), before + 2);
}

TEST(Resources, AMissingResourceGivesNoneAndBuildsNothing) {
  Runtime rt;
  rt.registerTemplate("Effects/Boom", [](Runtime& r) { return r.createObject("Boom"); });
  const size_t before = rt.allObjects().size();
  EXPECT_EQ(loadResource(rt, "Effects/Bang"), nullptr);
  EXPECT_EQ(loadResource(rt, "Boom"), nullptr) << "the path names the template, not the instance";
  EXPECT_EQ(rt.allObjects().size(), before);
}
