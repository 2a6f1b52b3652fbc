#pragma once
// Images for download tests: small PNG and JPEG files of a known size, and a PNG of a few
// hundred kilobytes that decodes to 8000 x 8000 (written by hand as one fixed-Huffman deflate
// block of long zero runs, so making it costs nothing).
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace stomp::testing {

inline void appendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// A gradient, so the encoders have something to keep.
inline std::vector<uint8_t> gradient(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = 128;
    }
  return px;
}

inline std::string makePng(int w, int h) {
  std::string out;
  const auto px = gradient(w, h);
  stbi_write_png_to_func(appendTo, &out, w, h, 3, px.data(), w * 3);
  return out;
}

inline std::string makeJpeg(int w, int h) {
  std::string out;
  const auto px = gradient(w, h);
  stbi_write_jpg_to_func(appendTo, &out, w, h, 3, px.data(), 90);
  return out;
}

namespace detail {

inline uint32_t crc32(const std::string& data) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

inline void be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
}

inline void chunk(std::string& png, const char* type, const std::string& data) {
  be32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  be32(png, crc32(body));
}

class BitWriter {
 public:
  void bits(uint32_t value, int count) {  // least significant bit first
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
  }
  void code(uint32_t code, int count) {  // Huffman codes go most significant bit first
    for (int i = count - 1; i >= 0; --i) put((code >> i) & 1);
  }
  std::string done() {
    if (used_) out_ += static_cast<char>(cur_);
    return out_;
  }

 private:
  void put(uint32_t bit) {
    cur_ |= static_cast<uint8_t>(bit << used_);
    if (++used_ == 8) {
      out_ += static_cast<char>(cur_);
      cur_ = 0;
      used_ = 0;
    }
  }
  std::string out_;
  uint8_t cur_ = 0;
  int used_ = 0;
};

}  // namespace detail

// A valid 4-bit grey PNG of side x side black pixels.
inline std::string makeZeroPng(uint32_t side) {
  const uint64_t rowBytes = 1 + (side + 1) / 2;  // filter byte, then two pixels a byte
  const uint64_t total = rowBytes * side;       // every byte is zero
  detail::BitWriter w;
  w.bits(1, 1);                          // last block
  w.bits(1, 2);                          // fixed Huffman codes
  w.code(0x30, 8);                       // literal 0
  uint64_t left = total - 1;
  for (; left >= 258; left -= 258) {
    w.code(0xc5, 8);                     // length 258
    w.code(0, 5);                        // distance 1
  }
  for (; left > 0; --left) w.code(0x30, 8);
  w.code(0, 7);                          // end of block
  std::string idat = "\x78\x01";
  idat += w.done();
  detail::be32(idat, static_cast<uint32_t>((total % 65521) << 16 | 1));  // Adler-32 of zeros
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  detail::be32(ihdr, side);
  detail::be32(ihdr, side);
  ihdr += std::string("\x04\x00\x00\x00\x00", 5);  // 4-bit grey, deflate, no filter set, no interlace
  detail::chunk(png, "IHDR", ihdr);
  detail::chunk(png, "IDAT", idat);
  detail::chunk(png, "IEND", "");
  return png;
}

}  // namespace stomp::testing
