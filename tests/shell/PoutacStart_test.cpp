/*
 * Starts the game with a stored banner count of INT_MAX and expects a warning as soon as the scene
 * loads, then the menu as active scene within 270 frames, 4.5 simulated seconds.
 */
#include "shell/PoutacStart.h"

#include <gtest/gtest.h>

#include <climits>

#include "content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

TEST(PoutacStart, AHugeStoredBannerCountIsCappedAndStartUpGoesOn) {
  PrefsStore store;
  Runtime rt(&store);
  registerContent(rt);
  LogCapture log;
  store.SetInt("CounterPoutacu", INT_MAX);
  rt.loadScene(0);
  EXPECT_TRUE(log.contains("warning: start-up: stored banner count"));
  for (int i = 0; i < 270; ++i) rt.frame(1.0f / 60.0f);
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");
}
