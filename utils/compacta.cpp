/*
 * Packs text by replacing repeats with references to earlier text, and unpacks it. compacta looks
 * up the latest position with the same 4-byte hash, confirms the bytes, then writes the pending
 * literals and the match. descompacta replays these runs into a buffer sized from the leading
 * length, checking counts and distances before each copy.
 */
#include "utils/compacta.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t MINIMO = 4;  // shortest match
constexpr int BITSHASH = 16;

void poenumero(std::string &z, uint64_t v)
{
  // Low seven bits go first; a set high bit means more follow: 300 becomes 0xAC 0x02.
  while (v >= 0x80) {
    z.push_back((char)((v & 0x7f) | 0x80));
    v >>= 7;
  }
  z.push_back((char)v);
}

bool lenumero(std::string_view z, size_t &p, uint64_t &v)
{
  v = 0;
  for (int d = 0; d < 64; d += 7) {
    if (p >= z.size())
      return false;
    const auto c = (unsigned char)z[p++];
    v |= (uint64_t)(c & 0x7f) << d;
    if (!(c & 0x80))
      return true;
  }
  return false;
}

uint32_t hash4(const char *p)
{
  uint32_t x;
  std::memcpy(&x, p, 4);
  return (x * 2654435761u) >> (32 - BITSHASH);
}
} // namespace

std::string compacta(std::string_view t)
{
  std::string z;
  poenumero(z, t.size());
  std::vector<int64_t> ultima((size_t)1 << BITSHASH, -1); // latest position of each hash
  const size_t n = t.size();
  size_t i = 0, literal = 0; // literal: first byte not yet written
  auto registra = [&](size_t p) {
    if (p + MINIMO <= n)
      ultima[hash4(t.data() + p)] = (int64_t)p;
  };
  while (i + MINIMO <= n) {
    const uint32_t h = hash4(t.data() + i);
    const int64_t c = ultima[h];
    ultima[h] = (int64_t)i;
    if (c < 0 || std::memcmp(t.data() + c, t.data() + i, MINIMO) != 0) {
      ++i;
      continue;
    }
    size_t m = MINIMO;
    while (i + m < n && t[(size_t)c + m] == t[i + m])
      ++m;
    // For abcabcabc, the match at 3 copies 6 bytes from 0, so this writes 3, abc, 2, 3.
    poenumero(z, i - literal);
    z.append(t.data() + literal, i - literal);
    poenumero(z, m - MINIMO);
    poenumero(z, i - (size_t)c);
    for (size_t k = i + 1; k < i + m; ++k)
      registra(k);
    i += m;
    literal = i;
  }
  // Written even when empty, because descompacta tests for the end only after a literal run.
  poenumero(z, n - literal);
  z.append(t.data() + literal, n - literal);
  z.shrink_to_fit();
  return z;
}

bool descompacta(std::string_view z, std::string &out)
{
  // z must not view out, which is overwritten from here on.
  out.clear();
  size_t p = 0;
  uint64_t n;
  if (!lenumero(z, p, n) || n > z.size() * 1024 + 64)
    return false;
  out.resize((size_t)n);
  char *o = out.data();
  size_t k = 0; // bytes written
  while (true) {
    uint64_t l, m, d;
    if (!lenumero(z, p, l) || l > z.size() - p || l > n - k)
      break;
    std::memcpy(o + k, z.data() + p, (size_t)l);
    k += (size_t)l;
    p += (size_t)l;
    if (k == n) {
      if (p == z.size())
        return true;
      break;
    }
    // m is compared alone first, so that a huge value cannot wrap round when MINIMO is added.
    if (!lenumero(z, p, m) || !lenumero(z, p, d) || d == 0 || d > k || m > n - k || m + MINIMO > n - k)
      break;
    const size_t c = (size_t)m + MINIMO, de = k - (size_t)d;
    if (d >= c) {
      std::memcpy(o + k, o + de, c);
    } else {
      // A match overlapping what it writes: byte by byte.
      for (size_t j = 0; j < c; ++j)
        o[k + j] = o[de + j];
    }
    k += c;
  }
  out.clear();
  return false;
}
