// Off-screen surface: the record's life, its header, its pixel format, and pixels read back whole.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>

#include "Pictures.h"
#include "RenderFixture.h"
#include "TestSupport.h"
#include "control/render/MSurface.h"

using namespace bksurface;
using render_test::CurrentSurface;

TEST(Surface, RowStrideIsTheWidthInBytesRoundedUpToFour) {
  struct Case { int64_t width, stride; };
  const Case cases[] = {{0, 0}, {-3, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {101, 304}, {1024, 3072}};
  for (const Case& c : cases) EXPECT_EQ(MSurface::DibStride(c.width), c.stride) << c.width;
}

TEST(Surface, CreationFillsTheHeaderAndMakesACompleteSurfaceWithNoContextCurrent) {
  DibSurface s;
  MSurface::CreateDibSurface(101, 7, s);
  ASSERT_TRUE(s.IsComplete()) << MSurface::GraphicsBackend();
  const BitmapInfoHeader& h = s.BitmapInfo.bmiHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 101);
  EXPECT_EQ(h.biHeight, 7);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, BI_RGB);
  EXPECT_EQ(h.biSizeImage, 304u * 7u);
  EXPECT_EQ(h.biXPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(s.BitmapInfo.bmiColors[0], 0u);
  ASSERT_NE(s.Bits, nullptr);
  for (uint32_t i = 0; i < h.biSizeImage; ++i) ASSERT_EQ(s.Bits[i], 0) << i;  // zero-filled
  EXPECT_EQ(MSurface::CurrentRenderContext(), nullptr);
}

TEST(Surface, PixelFormatHasColourDepthAndStencilAndStencilIsReported) {
  DibSurface s;
  MSurface::CreateDibSurface(16, 16, s);
  ASSERT_TRUE(s.IsComplete()) << MSurface::GraphicsBackend();
  PixelFormatDescriptor d;
  ASSERT_TRUE(MSurface::GetPixelFormatDescription(s, d));
  EXPECT_EQ(d.nSize, 40);
  EXPECT_EQ(d.cColorBits, 24);
  EXPECT_EQ(d.cRedBits, 8);
  EXPECT_EQ(d.cGreenBits, 8);
  EXPECT_EQ(d.cBlueBits, 8);
  EXPECT_GE(d.cDepthBits, 24);
  EXPECT_EQ(d.cStencilBits, 8);
  EXPECT_TRUE(MSurface::HasStencilBuffer(s));

  // The context agrees with the format it was chosen for.
  ASSERT_TRUE(MSurface::MakeCurrent(s));
  GLint depth = 0, stencil = 0, red = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  glGetIntegerv(GL_RED_BITS, &red);
  EXPECT_EQ(depth, d.cDepthBits);
  EXPECT_EQ(stencil, 8);
  EXPECT_EQ(red, 8);
  MSurface::MakeNoneCurrent();
}

TEST(Surface, EmptyAndReleasedRecordsHoldNothingAndHaveNoPixelFormat) {
  DibSurface never;
  PixelFormatDescriptor d;
  d.cStencilBits = 77;
  EXPECT_FALSE(MSurface::HasStencilBuffer(never));
  EXPECT_FALSE(MSurface::GetPixelFormatDescription(never, d));
  EXPECT_EQ(d.cStencilBits, 77);  // untouched
  MSurface::ReleaseDibSurface(never);  // releasing an empty record does nothing
  MSurface::ReleaseDibSurface(never);

  DibSurface s;
  MSurface::CreateDibSurface(10, 10, s);
  ASSERT_TRUE(s.IsComplete()) << MSurface::GraphicsBackend();
  ASSERT_TRUE(MSurface::MakeCurrent(s));
  MSurface::ReleaseDibSurface(s);
  EXPECT_EQ(MSurface::CurrentRenderContext(), nullptr);  // a current surface is let go first
  EXPECT_EQ(s.Bits, nullptr);
  EXPECT_EQ(s.hDC, nullptr);
  EXPECT_EQ(s.hRC, nullptr);
  EXPECT_EQ(s.BitmapInfo.bmiHeader.biWidth, 10);  // the header stays
  EXPECT_FALSE(MSurface::HasStencilBuffer(s));
  MSurface::ReleaseDibSurface(s);
  EXPECT_FALSE(MSurface::MakeCurrent(s));
}

TEST(Surface, AZeroSizedSurfaceIsEmptyAndCannotBeMadeCurrent) {
  for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {0, 0}, {-5, 4}}) {
    DibSurface s;
    MSurface::CreateDibSurface(w, h, s);
    EXPECT_EQ(s.Bits, nullptr) << w << "x" << h;
    EXPECT_EQ(s.hDC, nullptr) << w << "x" << h;
    EXPECT_EQ(s.hRC, nullptr) << w << "x" << h;
    EXPECT_EQ(s.BitmapInfo.bmiHeader.biSizeImage, 0u);
    EXPECT_FALSE(MSurface::MakeCurrent(s));
    EXPECT_EQ(MSurface::CurrentRenderContext(), nullptr);
    EXPECT_FALSE(MSurface::ReadBackPixels(s));
    EXPECT_TRUE(MSurface::PackedDib(s).empty());
  }
}

TEST(Surface, AnImageBeyondTheSignedRangeIsAnOverflowAndLeavesTheRecordAsItWas) {
  DibSurface s;
  MSurface::CreateDibSurface(8, 8, s);
  ASSERT_TRUE(s.IsComplete()) << MSurface::GraphicsBackend();
  struct Case { int32_t w, h; };
  const Case cases[] = {{715827882, 1}, {715827883, 1}, {46341, 46341}, {1 << 20, 1 << 11}};
  for (const Case& c : cases) {
    const testing_support::Raised r = testing_support::Catch([&] { MSurface::CreateDibSurface(c.w, c.h, s); });
    EXPECT_EQ(r.number, 6) << c.w << "x" << c.h;
    EXPECT_TRUE(s.IsComplete());
    EXPECT_EQ(s.Width(), 8);
  }
}

TEST(Surface, PixelsComeBackBottomUpAsBlueGreenRedWithWholePaddedRows) {
  constexpr int32_t W = 101, H = 9;
  CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  // Left column red, right column blue, bottom row green (over the two), top row white.
  glBegin(GL_LINES);
  glColor3ub(255, 0, 0);
  glVertex2d(0.5, 0.0);
  glVertex2d(0.5, H);
  glColor3ub(0, 0, 255);
  glVertex2d(W - 0.5, 0.0);
  glVertex2d(W - 0.5, H);
  glEnd();
  glBegin(GL_QUADS);
  glColor3ub(0, 255, 0);
  glVertex2d(0, 0);
  glVertex2d(W, 0);
  glVertex2d(W, 1);
  glVertex2d(0, 1);
  glColor3ub(255, 255, 255);
  glVertex2d(0, H - 1);
  glVertex2d(W, H - 1);
  glVertex2d(W, H);
  glVertex2d(0, H);
  glEnd();
  ASSERT_TRUE(cs.ReadBack());
  const DibSurface& s = cs.Surface();
  ASSERT_EQ(s.Stride(), 304);
  for (int32_t y = 1; y < H - 1; ++y) {
    const uint8_t* row = s.Bits + y * s.Stride();
    EXPECT_EQ(row[0], 0) << y;  // blue byte first
    EXPECT_EQ(row[2], 255) << y;
    EXPECT_EQ(row[(W - 1) * 3 + 0], 255) << y;  // the last pixel of an odd-width row is there
    EXPECT_EQ(row[(W - 1) * 3 + 2], 0) << y;
    EXPECT_EQ(row[50 * 3], 0) << y;
    for (int32_t pad = W * 3; pad < s.Stride(); ++pad) EXPECT_EQ(row[pad], 0) << "padding of row " << y;
  }
  for (int32_t x = 0; x < W; ++x) {
    EXPECT_EQ(cs.At(x, 0), 0x00FF00) << x;    // the first row held is the bottom one
    EXPECT_EQ(cs.At(x, H - 1), 0xFFFFFF) << x;
  }

  // The packed bitmap is the header and every padded row.
  const std::vector<uint8_t> dib = MSurface::PackedDib(s);
  ASSERT_EQ(dib.size(), 40u + 304u * H);
  BitmapInfoHeader header;
  std::memcpy(&header, dib.data(), 40);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, W);
  EXPECT_EQ(header.biSizeImage, 304u * H);
  EXPECT_EQ(0, std::memcmp(dib.data() + 40, s.Bits, 304u * H));
}

// A drawable with alpha hands its rows over whole and the read-back takes their colour bytes out
// itself (on threads for a large picture): every byte, padding included, is that of the library's
// own 24-bit read, on one record made again at other sizes (a larger and a smaller read after it).
TEST(Surface, ReadBackGivesTheBytesOfThePlainColourReadAtEverySize) {
  struct Case { int32_t w, h; };
  const Case cases[] = {{703, 401}, {101, 9}, {1, 1}, {2, 3}, {1280, 960}, {5, 2}};
  DibSurface s;
  for (const Case& c : cases) {
    MSurface::CreateDibSurface(c.w, c.h, s);
    ASSERT_TRUE(s.IsComplete()) << MSurface::GraphicsBackend();
    PixelFormatDescriptor d;
    ASSERT_TRUE(MSurface::GetPixelFormatDescription(s, d));
    EXPECT_EQ(d.cAlphaBits, 8) << "the four-byte read-back is not the one tested";
    ASSERT_TRUE(MSurface::MakeCurrent(s));
    // Every pixel its own colour bytes (a pattern no shift of a byte or a row maps onto itself).
    std::vector<uint8_t> rgb(static_cast<std::size_t>(c.w) * c.h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7919u + i / 3 * 31u + 17u) >> 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, c.w, c.h);
    glRasterPos2f(-1.0f, -1.0f);  // the lower left corner
    glDrawPixels(c.w, c.h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    ASSERT_TRUE(MSurface::ReadBackPixels(s)) << c.w << "x" << c.h;
    std::vector<uint8_t> plain(static_cast<std::size_t>(s.Stride()) * c.h, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, c.w, c.h, GL_BGR, GL_UNSIGNED_BYTE, plain.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(plain.size(), s.BitmapInfo.bmiHeader.biSizeImage);
    EXPECT_EQ(0, std::memcmp(plain.data(), s.Bits, plain.size())) << c.w << "x" << c.h;
    // And the bytes are the pixels drawn (blue first, rows from the bottom), the padding zero.
    const int32_t x = c.w - 1, y = c.h - 1;
    const std::size_t at = (static_cast<std::size_t>(y) * c.w + x) * 3;
    EXPECT_EQ(MSurface::PixelColor(s, x, y), rgb[at] | rgb[at + 1] << 8 | rgb[at + 2] << 16) << c.w << "x" << c.h;
    for (int32_t pad = c.w * 3; pad < s.Stride(); ++pad) EXPECT_EQ(s.Bits[pad], 0) << c.w << "x" << c.h;
    MSurface::MakeNoneCurrent();
  }
}

TEST(Surface, EachSurfaceHasItsOwnContextAndPicture) {
  DibSurface a, b;
  MSurface::CreateDibSurface(4, 4, a);
  MSurface::CreateDibSurface(6, 3, b);
  ASSERT_TRUE(a.IsComplete() && b.IsComplete()) << MSurface::GraphicsBackend();
  ASSERT_TRUE(MSurface::MakeCurrent(a));
  EXPECT_TRUE(MSurface::IsCurrent(a));
  EXPECT_FALSE(MSurface::IsCurrent(b));
  glClearColor(1, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(MSurface::MakeCurrent(b));
  EXPECT_FALSE(MSurface::ReadBackPixels(a));  // only the current surface reads back
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(MSurface::ReadBackPixels(b));
  ASSERT_TRUE(MSurface::MakeCurrent(a));
  ASSERT_TRUE(MSurface::ReadBackPixels(a));
  MSurface::MakeNoneCurrent();
  EXPECT_EQ(MSurface::PixelColor(a, 3, 3), 0x0000FF);
  EXPECT_EQ(MSurface::PixelColor(b, 5, 2), 0xFF0000);
  EXPECT_EQ(MSurface::CurrentRenderContext(), nullptr);
}

TEST(Surface, GluAndTheDepthBufferWorkInTheContext) {
  constexpr int32_t W = 64, H = 48;
  CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, static_cast<double>(W) / H, 1.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
  glEnable(GL_DEPTH_TEST);
  // A far red square drawn after a near green one stays hidden where they overlap.
  glBegin(GL_QUADS);
  glColor3ub(0, 255, 0);
  glVertex3d(-1, -1, 1);
  glVertex3d(0, -1, 1);
  glVertex3d(0, 1, 1);
  glVertex3d(-1, 1, 1);
  glColor3ub(255, 0, 0);
  glVertex3d(-1, -1, -1);
  glVertex3d(1, -1, -1);
  glVertex3d(1, 1, -1);
  glVertex3d(-1, 1, -1);
  glEnd();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_TRUE(cs.ReadBack());
  // The eye looks along -z at the origin: the centre left is the near square, right of it the far one.
  EXPECT_EQ(cs.At(W / 2 - 4, H / 2), 0x00FF00);
  EXPECT_EQ(cs.At(W / 2 + 4, H / 2), 0x0000FF);
  EXPECT_EQ(cs.At(1, 1), 0);
}

TEST(Surface, APictureFileCarriesEveryPixelOfAnOddWidthInItsPlace) {
  constexpr int32_t W = 101, H = 9;
  CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  glBegin(GL_POINTS);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      glColor3ub(static_cast<GLubyte>(x * 2), static_cast<GLubyte>(y * 25), static_cast<GLubyte>((x + y) % 256));
      glVertex2d(x + 0.5, y + 0.5);
    }
  glEnd();
  ASSERT_TRUE(cs.ReadBack());
  const std::string path = render_test::SavePicture(cs.Surface(), "surface-101x9-gradient");
  ASSERT_FALSE(path.empty());
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(render_test::ReadPng(path, w, h, rgb));
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint8_t* p = &rgb[static_cast<std::size_t>((H - 1 - y) * W + x) * 3];  // the file's top row first
      ASSERT_EQ(p[0], x * 2) << x << "," << y;
      ASSERT_EQ(p[1], y * 25) << x << "," << y;
      ASSERT_EQ(p[2], (x + y) % 256) << x << "," << y;
      ASSERT_EQ(cs.At(x, y), p[0] | p[1] << 8 | p[2] << 16) << x << "," << y;
    }
}
