// A program whose stages do not all compile leaves no shader object behind.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include "WindowedFixture.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

using namespace stomp;

namespace {

// Links good and broken sources in a real GL context and counts the shader names left alive
// afterwards. Each count needs a probe name taken just before the link.
class ShaderLink : public stomp::testing::WindowedTest<64, 64> {};

constexpr const char* kVs = "#version 330 core\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n";
constexpr const char* kFs = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
constexpr const char* kBroken = "#version 330 core\nvoid main() { this is not a shader }\n";

// Shader names still alive among the few after `probe`, the last name handed out before.
int liveShadersFrom(GLuint probe) {
  int n = 0;
  // Starts at the probe itself, since a deleted name may be handed out again. A shader named
  // outside these eight would go unseen.
  for (GLuint id = probe; id < probe + 8; ++id) n += glIsShader(id) == GL_TRUE;
  return n;
}

}  // namespace

TEST_F(ShaderLink, AStageThatCompiledGoesWhenItsPartnerFails) {
  struct Case {
    const char* what;
    const char* vs;
    const char* fs;
  };
  for (const Case& c : {Case{"broken fragment", kVs, kBroken}, Case{"broken vertex", kBroken, kFs},
                        Case{"both broken", kBroken, kBroken}}) {
    const GLuint probe = glCreateShader(GL_VERTEX_SHADER);
    glDeleteShader(probe);
    LogCapture log;
    EXPECT_EQ(linkShaderProgram(c.vs, c.fs), 0u) << c.what;
    EXPECT_TRUE(log.contains("shader does not compile")) << c.what;
    EXPECT_EQ(liveShadersFrom(probe), 0) << c.what << ": a compiled stage leaked";
  }
}

TEST_F(ShaderLink, AGoodPairLinksAndKeepsNoShaderObjects) {
  const GLuint probe = glCreateShader(GL_VERTEX_SHADER);
  glDeleteShader(probe);
  const GLuint program = linkShaderProgram(kVs, kFs);
  ASSERT_NE(program, 0u);
  EXPECT_EQ(glIsProgram(program), GL_TRUE);
  // The program goes before the count: GL only flags a shader for deletion while it is attached to
  // a program, and glIsShader stays true for it until then. A shader never deleted would still be
  // counted.
  glDeleteProgram(program);
  EXPECT_EQ(liveShadersFrom(probe), 0);
}
