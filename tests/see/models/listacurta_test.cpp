#include "see/models/listacurta.h"
#include "utils/list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

template <class L> std::vector<int> itens(const L &l)
{
  std::vector<int> r;
  for (int i = 1; i <= l.n; ++i)
    r.push_back(l[i]);
  EXPECT_EQ(std::vector<int>(l.begin(), l.end()), r);
  return r;
}

// Every operation, through the sizes where the item moves in and out of place, gives what List
// gives; copies and moves are lists of their own.
TEST(ListaCurta, ComoList)
{
  std::mt19937 g(7);
  ListaCurta<int> c;
  List<int> l;
  for (int passo = 0; passo < 4000; ++passo) {
    const int x = (int)(g() % 50) + 1;
    switch (g() % 9) {
    case 0:
    case 1:
    case 2:
      c.add(x);
      l.add(x);
      break;
    case 3:
      EXPECT_EQ(c.remove(x), l.remove(x));
      break;
    case 4: {
      const int pos = (int)(g() % (l.n + 2));
      EXPECT_EQ(c.removepos(pos), l.removepos(pos));
      break;
    }
    case 5: {
      const int pos = (int)(g() % (l.n + 2));
      c.insert(pos, x);
      l.insert(pos, x);
      break;
    }
    case 6: {
      // Mostly down to one item or none, where the list holds its item in place.
      const int cap = g() % 3 ? (int)(g() % 2) : l.n + (int)(g() % 3);
      c.setcapacidade(cap);
      l.setcapacidade(cap);
      EXPECT_EQ(c.capacidade(), cap);
      break;
    }
    case 7:
      if (g() % 4 == 0) {
        c.clear();
        l.clear();
      }
      break;
    case 8: {
      ListaCurta<int> copia(c);
      ListaCurta<int> atribuida;
      atribuida.add(99);
      atribuida = c;
      if (copia.n > 0)
        copia[1] = -1;
      copia.add(-2);
      EXPECT_EQ(itens(atribuida), itens(l));
      ListaCurta<int> movida(std::move(atribuida));
      EXPECT_EQ(itens(movida), itens(l));
      c = std::move(movida);
      break;
    }
    }
    ASSERT_EQ(itens(c), itens(l)) << "passo " << passo;
    ASSERT_EQ(c.IndexOf(x), l.IndexOf(x));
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
  EXPECT_EQ(l.n, 1);
  EXPECT_EQ(l[1], &a);
  l.removepos(1);
  EXPECT_EQ(l.n, 0);
  l.add(&b);
  EXPECT_EQ(l[1], &b);
  l.setcapacidade(0);
  EXPECT_EQ(l.n, 0);
  EXPECT_EQ(l.begin(), l.end());
}

} // namespace
