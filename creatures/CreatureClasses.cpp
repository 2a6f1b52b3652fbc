/*
 * Turns a species row into a live component: addCreature looks up the row's class name in a table
 * of factory functions and calls the one that adds that class to the object.
 */
#include "creatures/CreatureClasses.h"

#include "platform/core/GameObject.h"

namespace stomp {

namespace {

template <class C>
Creature* make(GameObject& on) {
  return on.addComponent<C>();
}

using Maker = Creature* (*)(GameObject&);
struct Entry {
  std::string_view className;
  Maker make;
};
// #C spells the type's own name as the text to match, so a table entry cannot pair a name with
// another class.
#define ENTRY(C) {#C, &make<C>}
constexpr Entry kMakers[] = {
    ENTRY(carn_cs),  ENTRY(bary_cs), ENTRY(pachy_cs), ENTRY(arge_cs),  ENTRY(kent_cs),  ENTRY(styra_cs), ENTRY(proto_cs),
    ENTRY(igua_cs),  ENTRY(oura_cs), ENTRY(troo_cs),  ENTRY(galli_cs), ENTRY(dimo_cs),  ENTRY(quet_cs),  ENTRY(rex_cs),
    ENTRY(spino_cs), ENTRY(brach_cs), ENTRY(anky_cs), ENTRY(steg_cs),  ENTRY(tric_cs),  ENTRY(para_cs),  ENTRY(dime_cs),
    ENTRY(rap_cs),   ENTRY(dilo_cs), ENTRY(ovi_cs),   ENTRY(comp_cs),  ENTRY(ptera_cs)};
#undef ENTRY

}  // namespace

Creature* addCreature(GameObject& on, const species::Row& row) {
  for (const Entry& e : kMakers)
    if (e.className == row.className) return e.make(on);
  return nullptr;
}

}  // namespace stomp
