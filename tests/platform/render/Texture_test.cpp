/*
 * Checks texture and material data in memory, with no window or frame: block averaging when an
 * image is scaled down, the checker pattern, pixel arrays of the wrong length, and texture offsets
 * kept by property name. The size test also watches the revision number, which must move only when
 * pixels are accepted.
 */
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Material.h"

using namespace stomp;

TEST(Texture, DownsamplingHalvesEachStepAndAveragesBlocks) {
  Texture t(4, 2, Vec4(0, 0, 0, 1));
  // Left 2x2 block white, right block black.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) t.setPixel(x, y, {255, 255, 255, 255});
  const Texture half = t.downsampled(1);
  ASSERT_EQ(half.width(), 2);
  ASSERT_EQ(half.height(), 1);
  EXPECT_EQ(half.pixel(0, 0), (Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(half.pixel(1, 0), (Rgba8{0, 0, 0, 255}));
  const Texture quarter = t.downsampled(2);
  ASSERT_EQ(quarter.width(), 1);
  ASSERT_EQ(quarter.height(), 1);
  // Half white and half black average to 127.5, so either rounding passes.
  EXPECT_NEAR(quarter.pixel(0, 0).r, 128, 1);
  // Never below one pixel.
  const Texture tiny = t.downsampled(10);
  EXPECT_EQ(tiny.width(), 1);
  EXPECT_EQ(tiny.height(), 1);
}

TEST(Texture, CheckerAlternatesCells) {
  auto t = Texture::checker(8, 2, Vec4(1), Vec4(0, 0, 0, 1));
  EXPECT_EQ(t->pixel(0, 0), (Rgba8{255, 255, 255, 255}));
  // Eight pixels over two cells make cells 4 wide: (4, 0) is one cell on, and (4, 4) is one on in
  // both directions, back at the first colour.
  EXPECT_EQ(t->pixel(4, 0), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(t->pixel(4, 4), (Rgba8{255, 255, 255, 255}));
  // x = 9 is outside the width of 8 and reads as transparent black, neither wrapped nor clamped.
  EXPECT_EQ(t->pixel(9, 0), (Rgba8{0, 0, 0, 0}));
}

TEST(Texture, PixelsThatDoNotFitTheSizeAreRefused) {
  Texture t(2, 2);
  const uint64_t rev = t.revision();
  LogCapture log;
  // A 3 x 3 image needs 9 pixels and gets 4, so size and revision must stay as they were; 1 x 4
  // fits the same count.
  EXPECT_FALSE(t.setPixels(3, 3, std::vector<Rgba8>(4)));
  EXPECT_TRUE(log.contains("do not make a 3 x 3 image"));
  EXPECT_EQ(t.width(), 2);
  EXPECT_EQ(t.revision(), rev);
  EXPECT_TRUE(t.setPixels(1, 4, std::vector<Rgba8>(4)));
  EXPECT_EQ(t.height(), 4);
  EXPECT_GT(t.revision(), rev);
}

TEST(Material, TextureOffsetsAreKeptPerProperty) {
  Material m("water");
  auto tex = Texture::solid(Vec4(0, 0, 1, 1));
  m.setMainTexture(tex);
  m.setTextureOffset("_MainTex", {0.25f, 0.5f});
  m.setTextureOffset("_BumpMap", {1, 2});
  EXPECT_EQ(m.mainTexture(), tex);
  EXPECT_EQ(m.mainTextureOffset(), Vec2(0.25f, 0.5f));
  EXPECT_EQ(m.textureOffset("_BumpMap"), Vec2(1, 2));
  // An offset can be stored for a property that has no texture, and storing it does not create
  // one.
  EXPECT_EQ(m.texture("_BumpMap"), nullptr);
  EXPECT_EQ(m.textureOffset("_Other"), Vec2(0.0f));
  EXPECT_FALSE(m.hasProperty("_Other"));
  EXPECT_EQ(m.textureScale("_MainTex"), Vec2(1.0f));
}
