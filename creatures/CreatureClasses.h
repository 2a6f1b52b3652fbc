#pragma once
// The 26 creature classes: each is its engine and its table row, under its own name, so type
// lookups, field dumps and scripts see "carn_cs", "rap_cs" …
#include "creatures/Creature.h"
#include "creatures/Flight.h"

namespace stomp {

#define STOMP_CREATURE(Name, Engine, Prefix)                                                    \
  class Name : public Engine {                                                                 \
    STOMP_COMPONENT(Name)                                                                      \
   public:                                                                                     \
    Name() : Engine(Prefix) {}                                                                 \
    static void registerFields(FieldBuilder<Name>& b) { Creature::addFields(b); }              \
  };

STOMP_CREATURE(carn_cs, FixedStepCreature, "Carn")
STOMP_CREATURE(bary_cs, FixedStepCreature, "Bary")
STOMP_CREATURE(pachy_cs, FixedStepCreature, "Pachy")
STOMP_CREATURE(arge_cs, FixedStepCreature, "Arge")
STOMP_CREATURE(kent_cs, FixedStepCreature, "Kent")
STOMP_CREATURE(styra_cs, FixedStepCreature, "Styra")
STOMP_CREATURE(proto_cs, FixedStepCreature, "Proto")
STOMP_CREATURE(igua_cs, FixedStepCreature, "Igua")
STOMP_CREATURE(oura_cs, FixedStepCreature, "Oura")
STOMP_CREATURE(troo_cs, FixedStepCreature, "Troo")
STOMP_CREATURE(galli_cs, FixedStepCreature, "Galli")
STOMP_CREATURE(dimo_cs, FlyingFixedStep, "Dimo")
STOMP_CREATURE(quet_cs, FlyingFixedStep, "Quet")
STOMP_CREATURE(rex_cs, PerFrameCreature, "Rex")
STOMP_CREATURE(spino_cs, PerFrameCreature, "Spino")
STOMP_CREATURE(brach_cs, PerFrameCreature, "Brach")
STOMP_CREATURE(anky_cs, PerFrameCreature, "Anky")
STOMP_CREATURE(steg_cs, PerFrameCreature, "Steg")
STOMP_CREATURE(tric_cs, PerFrameCreature, "Tric")
STOMP_CREATURE(para_cs, PerFrameCreature, "Para")
STOMP_CREATURE(dime_cs, PerFrameCreature, "Dime")
STOMP_CREATURE(rap_cs, PerFrameCreature, "Rap")
STOMP_CREATURE(dilo_cs, PerFrameCreature, "Dilo")
STOMP_CREATURE(ovi_cs, PerFrameCreature, "Ovi")
STOMP_CREATURE(comp_cs, PerFrameCreature, "Comp")
STOMP_CREATURE(ptera_cs, FlyingPerFrame, "Ptera")

#undef STOMP_CREATURE

// Adds the class of a row to an object (the model builder's one switch over the classes).
Creature* addCreature(GameObject& on, const species::Row& row);

}  // namespace stomp
