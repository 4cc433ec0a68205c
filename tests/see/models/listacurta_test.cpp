#include "see/models/listacurta.h"
#include "utils/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

// Items are addresses in a pool (item x is &pool[x], 0 the null one), read back as numbers.
int pool[64];
int *item(int x) { return x ? &pool[x] : nullptr; }
int numero(const int *p) { return p ? (int)(p - pool) : 0; }

std::vector<int> itens(const List<int> &l)
{
  std::vector<int> r;
  for (int i = 1; i <= l.n; ++i)
    r.push_back(l[i]);
  return r;
}

std::vector<int> itens(const ListaCurta<int *> &l)
{
  std::vector<int> r, porbegin;
  for (int i = 1; i <= l.n(); ++i)
    r.push_back(numero(l[i]));
  for (const int *p : l)
    porbegin.push_back(numero(p));
  EXPECT_EQ(porbegin, r);
  return r;
}

// Every operation, through the sizes where the item moves in and out of place (a null item kept
// out of place), gives what List gives; copies and moves are lists of their own.
TEST(ListaCurta, ComoList)
{
  std::mt19937 g(7);
  ListaCurta<int *> c;
  List<int> l;
  for (int passo = 0; passo < 4000; ++passo) {
    const int x = (int)(g() % 50);
    switch (g() % 9) {
    case 0:
    case 1:
    case 2:
      c.add(item(x));
      l.add(x);
      break;
    case 3:
      EXPECT_EQ(c.remove(item(x)), l.remove(x));
      break;
    case 4: {
      const int pos = (int)(g() % (l.n + 2));
      EXPECT_EQ(c.removepos(pos), l.removepos(pos));
      break;
    }
    case 5: {
      const int pos = (int)(g() % (l.n + 2));
      c.insert(pos, item(x));
      l.insert(pos, x);
      break;
    }
    case 6: {
      // Mostly down to one item or none, where the list holds its item in place.
      const int cap = g() % 3 ? (int)(g() % 2) : l.n + (int)(g() % 3);
      c.setcapacidade(cap);
      l.setcapacidade(cap);
      EXPECT_EQ(c.capacidade(), std::max(cap, 1)); // one in place, empty or not
      break;
    }
    case 7:
      if (g() % 4 == 0) {
        c.clear();
        l.clear();
      }
      break;
    case 8: {
      ListaCurta<int *> copia(c);
      ListaCurta<int *> atribuida;
      atribuida.add(item(60));
      atribuida = c;
      if (copia.n() > 0)
        copia[1] = item(61);
      copia.add(item(62));
      EXPECT_EQ(itens(atribuida), itens(l));
      ListaCurta<int *> movida(std::move(atribuida));
      EXPECT_EQ(itens(movida), itens(l));
      c = std::move(movida);
      break;
    }
    }
    ASSERT_EQ(itens(c), itens(l)) << "passo " << passo;
    ASSERT_EQ(c.IndexOf(item(x)), l.IndexOf(x));
  }
}

TEST(ListaCurta, UmItemEmLugarEDepoisNaMemoria)
{
  int a = 1, b = 2, d = 3;
  ListaCurta<int *> l;
  EXPECT_EQ(l.begin(), l.end());
  l.add(&a);
  EXPECT_EQ(l.capacidade(), 1);
  EXPECT_EQ(l[1], &a);
  l.add(&b); // out of place, the first item kept
  l.add(&d);
  EXPECT_GT(l.capacidade(), 2);
  EXPECT_EQ(l.find(&d), 3);
  l.setcapacidade(1); // back in place: the first item stays
  EXPECT_EQ(l.n(), 1);
  EXPECT_EQ(l[1], &a);
  l.removepos(1);
  EXPECT_EQ(l.n(), 0);
  l.add(&b);
  EXPECT_EQ(l[1], &b);
  l.setcapacidade(0);
  EXPECT_EQ(l.n(), 0);
  EXPECT_EQ(l.begin(), l.end());
  l.add(nullptr); // a null item counts, out of place
  EXPECT_EQ(l.n(), 1);
  EXPECT_EQ(l[1], nullptr);
  l.setcapacidade(1);
  EXPECT_EQ(l.find(nullptr), 1);
  l[1] = &a;
  l.setcapacidade(1); // now in place
  EXPECT_EQ(l.n(), 1);
  EXPECT_EQ(l[1], &a);
}

} // namespace
