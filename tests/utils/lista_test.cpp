/*
 * Checks List through its count n, its capacity and its indexing, which runs from 1 to n, so a
 * search can answer 0 for "not found". Adding grows the capacity in steps, inserting into a full
 * list grows it by one, and removing closes the gap while keeping the order. Storage and count are
 * separate: a copy survives the emptying of its source, and n can be written directly within the
 * capacity.
 */
#include "utils/list.h"

#include <gtest/gtest.h>

#include <vector>

TEST(List, CapacidadeCresceConformeARegra)
{
  List<int> l;
  EXPECT_EQ(l.n, 0);
  EXPECT_EQ(l.capacidade(), 0);
  std::vector<int> vistas;
  for (int i = 1; i <= 95; ++i) {
    l.add(i);
    if (vistas.empty() || vistas.back() != l.capacidade())
      vistas.push_back(l.capacidade());
  }
  // The step is 4 up to 12, then 16; from 76 it is a quarter, 76 + 19 = 95.
  EXPECT_EQ(vistas, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
  for (int i = 1; i <= 95; ++i)
    ASSERT_EQ(l[i], i);
}

TEST(List, RemoveEIndexOf)
{
  int a, b, c;
  List<int *> l;
  EXPECT_EQ(l.IndexOf(&a), 0);
  EXPECT_FALSE(l.remove(&a));
  l.add(&a);
  l.add(&b);
  l.add(&a);
  l.add(&c);
  EXPECT_EQ(l.IndexOf(&a), 1);
  EXPECT_EQ(l.find(&c), 4);
  EXPECT_TRUE(l.remove(&a)); // the first of the two only
  ASSERT_EQ(l.n, 3);
  EXPECT_EQ(l[1], &b);
  EXPECT_EQ(l[2], &a);
  EXPECT_FALSE(l.removepos(0));
  EXPECT_FALSE(l.removepos(4));
  EXPECT_TRUE(l.removepos(3));
  ASSERT_EQ(l.n, 2);
  EXPECT_EQ(l[1], &b);
  EXPECT_EQ(l[2], &a);
}

TEST(List, InsertNumaListaCheiaSobeUmaPosicao)
{
  List<int> l;
  for (int i = 1; i <= 4; ++i)
    l.add(i * 10);
  ASSERT_EQ(l.capacidade(), 4);
  l.insert(1, 5);
  // add would have gone from 4 to 8 here.
  EXPECT_EQ(l.capacidade(), 5);
  ASSERT_EQ(l.n, 5);
  EXPECT_EQ(l[1], 5);
  EXPECT_EQ(l[2], 10);
  EXPECT_EQ(l[5], 40);
  l.insert(0, 99); // out of range appends
  l.insert(l.n + 1, 98);
  EXPECT_EQ(l[6], 99);
  EXPECT_EQ(l[7], 98);
}

TEST(List, SetCapacidadeECopia)
{
  List<int> l;
  for (int i = 1; i <= 5; ++i)
    l.add(i);
  List<int> copia(l);
  l.setcapacidade(0);
  EXPECT_EQ(l.n, 0);
  EXPECT_EQ(l.capacidade(), 0);
  ASSERT_EQ(copia.n, 5);
  copia.setcapacidade(20);
  EXPECT_EQ(copia.n, 5);
  EXPECT_EQ(copia[5], 5);
  copia.n = 20; // slots beyond n are zero after a capacity change
  EXPECT_EQ(copia[20], 0);
}

TEST(ListDeathTest, IndiceForaDosLimitesAborta)
{
  List<int> l;
  l.add(1);
  // Each death check runs in a child process, so the list is intact for the next one.
  EXPECT_DEATH(l[2], "1 <= Index && Index <= n");
  EXPECT_DEATH(l[0], "1 <= Index && Index <= n");
  EXPECT_DEATH(l.setcapacidade(-1), "Size >= 0");
}
