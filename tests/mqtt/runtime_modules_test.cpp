/*
 * Pins the built-in runtime modules to known bytes and checks which of them a device is given. The
 * digest helper is written out here and proved on known texts by the first test, so that the
 * second can compare whole modules through one short string each. The last test uses
 * GetRuntimeModule as its reference: it asks GetBuiltinFirmwareModule with a platform, type and
 * flag, and expects the bytes that the numbered lookup returns.
 */
#include "resources/runtime_modules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "dataserver/mqtt/mqtt_download.h"

namespace {

// SHA-256 of a byte block, as lower-case hexadecimal.
std::string Sha256(std::span<const uint8_t> data) {
  static constexpr uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::vector<uint8_t> message(data.begin(), data.end());
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  // Padding brings the message to a multiple of 64 bytes: one 0x80, zeros up to 56 in the last
  // chunk, then the length in bits, high byte first. "abc" fills one chunk (3 + 1 + 52 + 8 = 64);
  // a text of 56 bytes leaves no room for the length and takes two.
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  for (int i = 7; i >= 0; --i) message.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t chunk = 0; chunk < message.size(); chunk += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      const uint8_t* p = &message[chunk + 4 * static_cast<size_t>(i)];
      w[i] = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
             static_cast<uint32_t>(p[2]) << 8 | p[3];
    }
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      // A new word draws on the 16 before it, w[16] on w[0], w[1], w[9] and w[14], so the loop
      // must run upward. Sums wrap at 32 bits, as the algorithm requires.
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
      uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
      uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
      uint32_t t1 = v[7] + s1 + ch + k[i] + w[i];
      uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
      uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      uint32_t t2 = s0 + maj;
      // The list is built from the old values before v is replaced, so the shift by one place
      // needs no copy.
      v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (int i = 0; i < 8; ++i) h[i] += v[i];
  }
  std::string out;
  char buffer[9];
  for (uint32_t word : h) {
    // Leading zeros must stay, 0xf giving 0000000f, or the digest would be short of 64 digits.
    // Eight digits and the terminator fill the buffer.
    std::snprintf(buffer, sizeof(buffer), "%08x", word);
    out += buffer;
  }
  return out;
}

std::span<const uint8_t> Text(const char* text) {
  return {reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text)};
}

TEST(RuntimeModules, DigestOfKnownTexts) {
  EXPECT_EQ(Sha256(Text("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256(Text("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256(Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(RuntimeModules, SizesHeadersAndDigests) {
  struct Module {
    size_t size;
    const char* digest;  // of the build's own stand-in
  };
  const Module modules[] = {
      {65148, "4ea909dd12b949ca2b11a3874b30c2488884d235413915a689bd6c7819d07e8f"},
      {65000, "6f7d34bcdc777b4ef72018184a527a67c4dae27af57c833c7f5771a9918fd3fa"},
      {65752, "283815a9e019bd41485a909598e6e817e3c8ab89d22317f57146869803588d13"},
  };
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("module " + std::to_string(n));
    const Module& expected = modules[n - 1];
    std::span<const uint8_t> module = GetRuntimeModule(n);
    EXPECT_EQ(module.size(), expected.size);
    if (!RuntimeModulesAreStandIns()) continue;  // real module files: only their sizes are known
    const std::string header = "TELVANE STAND-IN RUNTIME MODULE " + std::to_string(n) + " OF 3";
    // An ASSERT, since the checks below read the first 38 bytes of the module.
    ASSERT_GE(module.size(), header.size());
    EXPECT_EQ(std::string(module.begin(), module.begin() + header.size()), header);
    // The literal is split because "\x7fE" would take the E as a further hexadecimal digit.
    EXPECT_NE(std::string(module.begin(), module.begin() + 4),
              "\x7f"
              "ELF");
    EXPECT_EQ(Sha256(module), expected.digest);
  }
  // Numbers on either side of 1 to 3 give an empty span.
  EXPECT_TRUE(GetRuntimeModule(0).empty());
  EXPECT_TRUE(GetRuntimeModule(4).empty());
}

// Type 2 selects module 1 on platform 6 whatever the flag, and on platform 7 module 2 with the
// flag or 3 without. Other types there give a value holding no bytes, while platforms 5 and 0 give
// no value at all.
TEST(RuntimeModules, ChosenByPlatformTypeAndCapability) {
  struct Case {
    intptr_t platform;
    uint8_t type;
    bool second;
    int module;  // 0: no bytes, -1: none
  };
  const Case cases[] = {{6, 2, false, 1}, {6, 2, true, 1}, {7, 2, true, 2},  {7, 2, false, 3},
                        {6, 1, false, 0}, {7, 9, true, 0}, {5, 2, true, -1}, {0, 1, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.platform) + "/" + std::to_string(c.type));
    auto module = GetBuiltinFirmwareModule(c.platform, c.type, c.second);
    if (c.module < 0) {
      EXPECT_FALSE(module.has_value());
      continue;
    }
    ASSERT_TRUE(module.has_value());
    if (c.module == 0) {
      EXPECT_TRUE(module->empty());
    } else {
      // Comparing addresses shows that the same storage is handed out, which equal contents would
      // not.
      EXPECT_EQ(module->data(), GetRuntimeModule(c.module).data());
      EXPECT_EQ(module->size(), GetRuntimeModule(c.module).size());
    }
  }
}

}  // namespace
