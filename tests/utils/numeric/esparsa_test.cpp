// Sparse vectors and matrices: access, cursor walks, resizing, copies, blocks, exchanges, and the
// error texts of the three tables.
#include "utils/numeric/autoval.h"
#include "utils/numeric/erromat.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace
{
// Text of the EXCEPTION thrown by f, or "(nenhuma)".
std::string erro(const std::function<void()> &f)
{
  // Only EXCEPTION is turned into text; another type would escape and fail the test. The
  // std::string result copies the message before e is destroyed.
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhuma)";
}

// Keyed by (row, column). Stored zeros get an entry too, so comparing two maps compares structure
// as well as values.
typedef std::map<std::pair<unsigned, unsigned>, double> Mapa;

// Follows the row links only. A position linked twice would collapse into one key, which is why
// tests also compare nelem and call integra.
Mapa conteudo(const rMatriz &m)
{
  Mapa r;
  for (unsigned i = 1; i <= m.nlin(); ++i)
    for (const CelMat<double> *e = m.primlin(i); e; e = m.proxlin(e))
      r[{i, e->col}] = e->val;
  return r;
}

// n x n with element (i, j) = 10 i + j wherever the pattern string holds 'x' (row by row).
rMatriz padrao(unsigned n, const char *p)
{
  // p must hold n * n characters: with n = 3, position (3, 2) reads p[7] and stores 32.
  rMatriz m(n);
  for (unsigned i = 1; i <= n; ++i)
    for (unsigned j = 1; j <= n; ++j)
      if (p[(i - 1) * n + (j - 1)] == 'x')
        m.elem(i, j) = 10.0 * i + j;
  return m;
}
} // namespace

TEST(Erromat, TextosECodigosDeCadaUso)
{
  // The cases that capture by reference share these objects, so a call that throws must leave them
  // fit for the rows that follow.
  rMatriz m6(6);
  m6.elem(1, 1) = 1;
  rMatriz nula;
  rVetor v6(6, 1);
  rSisLin s3(3);
  // Texts are compared whole, spelling and index suffix included, so a changed message needs its
  // row changed here.
  struct Caso {
    const char *nome;
    std::function<void()> f;
    const char *texto;
  } casos[] = {
      {"busca zero", [&] { m6.busca(0, 5); }, "Indice para Selecao de Elemento da Matriz igual a ZERO"},
      {"linha alem", [&] { m6.valor(7, 1); },
       "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Linhas): [lin=7]"},
      {"coluna alem", [&] { m6.valor(1, 9); },
       "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Colunas): [col=9]"},
      {"elem alem", [&] { m6.elem(2, 7); },
       "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Colunas): [col=7]"},
      {"vetor alem", [&] { v6.valor(9); }, "Elemento Selecionado Excede a Dimensao Maxima do Vetor"},
      {"vetor elem alem", [&] { v6.elem(7); }, "Elemento Selecionado Excede a Dimensao Maxima do Vetor"},
      {"vetor 3x2", [] { rVetor v(3, 2); }, "Inconsistencia de Dimensao no Construtor do Vetor"},
      {"vetor redim 2x2", [&] { v6.redimensiona(2, 2, 1, 2); },
       "Inconsistencia de Dimensao no Construtor do Vetor"},
      {"vetor copia nulo",
       [] {
         rVetor n;
         rVetor v(n);
       },
       "Vetor Nulo passado como argumento do Construtor"},
      {"vetor atribui nulo",
       [] {
         // The target v is valid, so the error can only come from the null source.
         cVetor n, v(3, 1);
         v.copia(n);
       },
       "Vetor Nulo passado como argumento de Atribuicao"},
      {"inicio nula", [&] { nula.inicio(1, 1); }, "Matriz Nula passada como argumento de Multiplicacao"},
      {"inicio diagonal", [&] { m6.inicio(0, 7); },
       "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Diagonal): [lin=7]"},
      {"inicio diagonal col",
       [] {
         // With 6 rows and 4 columns the diagonal ends at 4. Position 5 still fits the rows, so
         // the suffix names only the column.
         rMatriz r(6, 4);
         r.inicio(0, 5);
       },
       "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Diagonal): [col=5]"},
      {"copia nula", [&] { rMatriz c(nula); }, "Matriz Nula passada como argumento do Construtor"},
      {"transfere nula",
       [&] {
         // A transfer from a null matrix reports the constructor's text, while copia from the same
         // source, in the next case, reports the assignment's.
         rMatriz c(2);
         c.transfere(nula);
       },
       "Matriz Nula passada como argumento do Construtor"},
      {"atribui nula",
       [&] {
         rMatriz c(2);
         c.copia(nula);
       },
       "Matriz Nula passada como argumento de Atribuicao"},
      {"submatriz nula", [&] { nula.submatriz(1, 1, 1, 1); },
       "Matriz Nula passada como argumento de Multiplicacao"},
      {"submatriz linha", [&] { m6.submatriz(1, 8, 1, 2); },
       "Linha Selecionada Excede a Dimensao Maxima da Matriz: [lin=8]"},
      {"submatriz coluna", [&] { m6.submatriz(1, 2, 7, 2); },
       "Coluna Selecionado Excede a Dimensao Maxima da Matriz: [col=7]"},
      {"troca nula", [&] { nula.trocalinhas(1, 2); },
       "Matriz Nula utilizada como argumento para extracao de linha"},
      {"trocacolunas nula", [&] { nula.trocacolunas(1, 2); },
       "Matriz Nula utilizada como argumento para extracao de linha"},
      {"troca linha", [&] { m6.trocalinhas(1, 9); },
       "Linha Selecionada Excede a Dimensao Maxima da Matriz: [lin=9]"},
      {"troca coluna", [&] { m6.trocacolunas(8, 1); },
       "Coluna Selecionado Excede a Dimensao Maxima da Matriz: [col=8]"},
      {"fatora nula", [&] { nula.fatora(); }, "Matriz Nula utilizada como argumento da Fatoracao LU"},
      {"elimina nula", [&] { nula.elimina(1); }, "Matriz Nula utilizada como argumento da Fatoracao LU"},
      {"fatora retangular",
       [] {
         rMatriz r(2, 3);
         r.fatora();
       },
       "Fatoracao LU de uma Matriz retangular"},
      {"diagonal ausente", [] { padrao(3, "xx.xx....").fatora(); },
       "Fatoracao LU (Elemento Diagonal Nulo): [lin=3, col=3]"},
      {"pivo zero",
       [] {
         // Eliminating row 1 leaves 1 - 1 * 1 = 0 at (2, 2). The element is stored but worth zero,
         // which has its own text, distinct from that of the absent diagonal above.
         rMatriz r(2);
         r.elem(1, 1) = 1;
         r.elem(1, 2) = 1;
         r.elem(2, 1) = 1;
         r.elem(2, 2) = 1;
         r.fatora();
       },
       "Fatoracao LU (Elemento Diagonal Zero): [lin=2, col=2]"},
      {"elimina sem diagonal", [] { padrao(3, "xx.xx....").elimina(3); },
       "Fatoracao LU (Elemento Diagonal Nulo): [lin=3, col=3]"},
      {"elimina pivo zero",
       [] {
         rMatriz r(2);
         r.elem(1, 1) = 0;
         r.elimina(1);
       },
       "Fatoracao LU (Elemento Diagonal Zero): [lin=1, col=1]"},
      {"sislin set nula", [&] { s3.setmatriz(nula); }, "Matriz Nula associada ao Sistema Linear"},
      {"sislin set 3x4",
       [&] {
         // The system has order 3, so a fourth column is refused when the matrix is handed over.
         rMatriz r(3, 4);
         s3.setmatriz(r);
       },
       "Inconsistencia na Dimensao da Matriz"},
      {"sislin get nula",
       [] {
         rSisLin s;
         rMatriz r;
         s.getmatriz(r);
       },
       "Matriz Nula associada ao Sistema Linear"},
      {"sislin fatora vazia", [&] { s3.fatora(); }, "Tentativa de Fatoracao LU com uma Matriz Nula"},
      {"sislin resolve sem fatorar",
       [] {
         // Matrix and right-hand side are both filled in, so the missing fatora call is the only
         // thing left to report.
         rSisLin s(1);
         s.A.elem(1, 1) = 2;
         s.b.elem(1) = 1;
         s.resolve();
       },
       "Tentativa de Solucao Direta-Inversa sem Fatorar a Matriz"},
      {"sislin resolve b vazio",
       [] {
         // Factorised, but no element of b was ever stored; that counts as a null vector here.
         rSisLin s(1);
         s.A.elem(1, 1) = 2;
         s.fatora();
         s.resolve();
       },
       "Tentativa de Solucao Direta-Inversa com Vetor Nulo"},
      {"sislin fatora duas vezes",
       [] {
         // The second fatora finds the matrix already factorised, since nothing such as reinicia
         // came between the calls.
         rSisLin s(1);
         s.A.elem(1, 1) = 2;
         s.fatora();
         s.fatora();
       },
       "Tentativa de Fatoracao LU de uma uma Matriz Fatorada"},
      {"sislin ordem errada",
       [] {
         // Resizing A directly bypasses the system, which still has order 2; the disagreement is
         // noticed by fatora.
         rSisLin s(2);
         s.A.elem(1, 1) = 2;
         s.A.redimensiona(3, 3, 1);
         s.fatora();
       },
       "Inconsistencia na Dimensao da Matriz"},
      {"autovalores 2x3",
       [] {
         // The eigenvalue routines need a square matrix and answer a rectangular one with the same
         // generic text that code 0 gives in the next test.
         rMatriz r(2, 3);
         r.autovalores();
       },
       "Erro nao Registrado"},
      {"autovalores nula", [&] { nula.autovalores(); }, "Erro nao Registrado"},
      {"balanceia 2x3",
       [] {
         rMatriz r(2, 3);
         r.balanceia();
       },
       "Erro nao Registrado"},
      {"hessenberg 2x3",
       [] {
         rMatriz r(2, 3);
         r.hessenberg();
       },
       "Erro nao Registrado"},
  };
  // A failing comparison prints the name of its case, since the loop would otherwise not tell
  // which row it was on.
  for (const Caso &c : casos)
    EXPECT_EQ(erro(c.f), c.texto) << c.nome;
}

TEST(Erromat, CodigoZeroDesconhecidoESufixos)
{
  // Code 0 yields the generic text and an unknown code yields an empty one. The index suffix is
  // added in both cases, and an index of 0 is left out of it.
  EXPECT_EQ(textoerromat(ERRVET, 0, 0, 0), "Erro nao Registrado");
  EXPECT_EQ(textoerromat(ERRSIS, 0, 4, 0), "Erro nao Registrado: [lin=4]");
  EXPECT_EQ(textoerromat(ERRMAT, 999, 0, 0), "");
  EXPECT_EQ(textoerromat(ERRMAT, 999, 0, 2), ": [col=2]");
  EXPECT_EQ(textoerromat(ERRMAT, 270, 4294967295u, 4294967295u),
            "Memoria Insuficiente (Elementos da Matriz - [fill-ins]): [lin=4294967295, col=4294967295]");
  EXPECT_EQ(textoerromat(ERRVET, 302, 0, 0), "Matriz Nula passada como argumento de Atribuicao");
  EXPECT_EQ(textoerromat(ERRSIS, 130, 0, 0), "Inconsistencia na Dimensao do Vetor");
  // Both indices are at the largest 32-bit value, so the suffix is at its longest for the length
  // limit.
  EXPECT_LE(textoerromat(ERRMAT, 323, 4294967295u, 4294967295u).size(), 127u);
}

TEST(Vetor, LeituraNaoInsereEscritaInsere)
{
  // One of the two dimensions must be 1: 1 x 6 gives a vector of 6, whereas the 3 x 2 in the error
  // table is refused.
  cVetor v(1, 6);
  EXPECT_EQ(v.N(), 6u);
  complex &z = v.valor(4);
  EXPECT_EQ(z, complex(0, 0));
  z = complex(5, 5); // writes into the reader's zero, never into the vector
  EXPECT_EQ(v.nelem(), 0u);
  // The value written through z does not survive into this read, so the reader's zero is cleared
  // again on every such call.
  EXPECT_EQ(v.valor(4), complex(0, 0));
  EXPECT_EQ(v.busca(4), nullptr);

  // The first access creates the element at zero, so the two additions give (1, 2) and then (2, 2)
  // in a single element.
  v.elem(4) += complex(1, 2);
  v.elem(4) += complex(1, 0);
  EXPECT_EQ(v.nelem(), 1u);
  EXPECT_EQ(v.valor(4), complex(2, 2));
  // Asking for the reference is enough to store the element, even with nothing assigned to it.
  v.elem(2);
  EXPECT_EQ(v.nelem(), 2u);
  EXPECT_TRUE(v.guardado(2));

  // zera keeps the elements and clears their values; limpa drops the elements but keeps the
  // dimension.
  v.zera();
  EXPECT_EQ(v.nelem(), 2u);
  EXPECT_EQ(v.valor(4), complex(0, 0));
  v.limpa();
  EXPECT_EQ(v.nelem(), 0u);
  EXPECT_EQ(v.N(), 6u);
}

TEST(Vetor, RedimensionaCopiaEDenso)
{
  rVetor v(6, 1);
  v.elem(5) = 3;
  // Cutting to 3 drops element 5. The last argument, 1, asks to keep what still fits.
  v.redimensiona(3, 1, 1, 1);
  EXPECT_EQ(v.nelem(), 0u);
  // A third argument of 2 stores every position, zeros included, so nelem becomes 3 although
  // nothing was written.
  v.redimensiona(1, 3, 2, 1);
  EXPECT_EQ(v.nelem(), 3u);
  for (unsigned i = 1; i <= 3; ++i)
    EXPECT_TRUE(v.guardado(i));
  // Growing again brings no trace of the element cut away.
  v.redimensiona(6, 1, 1, 1);
  EXPECT_EQ(v.nelem(), 3u);
  EXPECT_EQ(v.valor(5), 0.0);
  v.elem(2) = 7;
  // The size does not change, yet the last argument, 2, discards all three elements, the 7 among
  // them.
  v.redimensiona(6, 1, 1, 2);
  EXPECT_EQ(v.nelem(), 0u);

  rVetor d(4, 1, 2);
  EXPECT_EQ(d.nelem(), 4u);
  d.elem(3) = 1.5;
  rVetor c(d);
  EXPECT_EQ(c.nelem(), 4u);
  EXPECT_EQ(c.valor(3), 1.5);
  // Starts with another size, so the assignment has to bring over the dimension as well as the
  // elements.
  rVetor e(2, 1);
  e = d;
  EXPECT_EQ(e.N(), 4u);
  EXPECT_EQ(e.valor(3), 1.5);
}

TEST(Matriz, LeituraEscritaECursor)
{
  rMatriz m(6);
  double &z = m.valor(2, 3);
  EXPECT_EQ(z, 0.0);
  z = 9;
  EXPECT_EQ(m.nelem(), 0u);
  EXPECT_EQ(m.valor(2, 3), 0.0);

  // elem leaves the cursor on the element it created or found, which the three checks after nelem
  // read back.
  m.elem(2, 3) += 1;
  m.elem(2, 3) += 1;
  EXPECT_EQ(m.nelem(), 1u);
  EXPECT_EQ(m.linatual(), 2u);
  EXPECT_EQ(m.colatual(), 3u);
  EXPECT_EQ(m.valatual(), 2.0);

  // Elements written out of order still walk in order.
  for (unsigned j : {6u, 1u, 4u})
    m.elem(2, j) = j;
  m.elem(5, 3) = 53;
  m.elem(1, 3) = 13;
  std::vector<unsigned> cols;
  // The first argument of inicio chooses the walk: 1 follows a row, 2 a column and 0 the diagonal.
  // This loop ends when colatual becomes 0 past the last element, so the result of proximo can be
  // ignored.
  for (int ok = m.inicio(1, 2); ok && m.colatual(); m.proximo(1))
    cols.push_back(m.colatual());
  EXPECT_EQ(cols, (std::vector<unsigned>{1, 3, 4, 6}));
  std::vector<unsigned> lins;
  // The column walk ends on the 0 that proximo returns. Rows 2, 5 and 1 were written in that order
  // and must come out sorted.
  if (m.inicio(2, 3))
    do
      lins.push_back(m.linatual());
    while (m.proximo(2));
  EXPECT_EQ(lins, (std::vector<unsigned>{1, 2, 5}));
  EXPECT_TRUE(m.integra());

  // Empty row: nothing found, no current element.
  EXPECT_EQ(m.inicio(1, 4), 0);
  // A start that finds nothing leaves the cursor empty: indices and value read as 0, and a step
  // from there returns 0 as well.
  EXPECT_EQ(m.colatual(), 0u);
  EXPECT_EQ(m.valatual(), 0.0);
  EXPECT_EQ(m.proximo(1), 0u);
  EXPECT_EQ(m.inicio(1, 7), 0); // beyond the rows: no error, nothing found

  // Diagonal walk: gaps return 0, the end returns 0.
  m.elem(1, 1) = 1;
  m.elem(3, 3) = 3;
  m.elem(6, 6) = 6;
  EXPECT_EQ(m.inicio(0, 1), 1);
  EXPECT_EQ(m.proximo(0), 0u); // (2, 2) absent
  // A 0 from a diagonal step may be just a gap. The walk remembers that it stood at 2, so the next
  // step reaches 3.
  EXPECT_EQ(m.proximo(0), 3u);
  EXPECT_EQ(m.valatual(), 3.0);
  EXPECT_EQ(m.inicio(0, 6), 1);
  EXPECT_EQ(m.proximo(0), 0u);
  EXPECT_EQ(m.linatual(), 0u);
}

TEST(Matriz, RemoveERedimensiona)
{
  rMatriz m = padrao(5, "xx..x"
                        "xxx.."
                        "xxxxx"
                        "..xxx"
                        "x.x.x");
  Mapa antes = conteudo(m);
  m.remove(1, 3); // absent
  EXPECT_EQ(conteudo(m), antes);
  // The removed element had no predecessor in its row, so the cursor is left empty.
  m.remove(3, 1); // first of its row
  EXPECT_EQ(m.linatual(), 0u);
  EXPECT_EQ(m.valor(3, 2), 32.0);
  m.remove(3, 3); // diagonal
  EXPECT_EQ(m.inicio(0, 3), 0);
  // Elements 1 and 3 of this row are already gone, so the cursor falls back to the nearest one
  // before column 4, at column 2.
  m.remove(3, 4);
  EXPECT_EQ(m.linatual(), 3u);
  EXPECT_EQ(m.colatual(), 2u);
  EXPECT_EQ(m.nelem(), antes.size() - 3);
  EXPECT_TRUE(m.integra());
  m.elem(3, 3) = 33; // the diagonal header takes it again
  EXPECT_EQ(m.inicio(0, 3), 1);

  // A third argument of 1 keeps the elements inside the new bounds; the 2 used further down
  // discards them all.
  m.redimensiona(3, 3, 1);
  Mapa esperado;
  // Starts from the original pattern, because m has changed. Element (3, 1) was removed above and
  // must not come back; (3, 3) was restored with the same 33, which leaves seven elements.
  for (auto &[k, v] : conteudo(padrao(5, "xx..xxxx..xxxxx..xxxx.x.x")))
    if (k.first <= 3 && k.second <= 3 && !(k.first == 3 && k.second == 1))
      esperado[k] = v;
  EXPECT_EQ(conteudo(m), esperado);
  EXPECT_EQ(m.nelem(), esperado.size());
  EXPECT_EQ(m.inicio(0, 3), 1);
  EXPECT_EQ(m.valatual(), 33.0);
  EXPECT_TRUE(m.integra());
  // Growing keeps what is there and new positions are usable at once.
  m.redimensiona(4, 6, 1);
  // These positions lie outside the earlier 3 x 3 bounds, in a new row, a new column or both.
  m.elem(4, 6) = 46;
  m.elem(1, 5) = 15;
  m.elem(3, 6) = 36;
  EXPECT_EQ(m.nelem(), esperado.size() + 3);
  EXPECT_TRUE(m.integra());
  m.redimensiona(4, 4, 2);
  EXPECT_EQ(m.nelem(), 0u);
  EXPECT_TRUE(m.integra());

  // A default-constructed matrix is null, and resizing must set up whatever its first element
  // needs.
  rMatriz vazia;
  vazia.redimensiona(2, 2, 1);
  vazia.elem(2, 2) = 1;
  EXPECT_TRUE(vazia.integra());
}

TEST(Matriz, CopiaSubmatrizETransfere)
{
  rMatriz m = padrao(4, "xx.."
                        "x.x."
                        ".xxx"
                        "...x");
  m.elem(2, 1) = 0; // stored zero
  rMatriz c(m);
  EXPECT_EQ(conteudo(c), conteudo(m));
  EXPECT_EQ(c.nelem(), m.nelem());
  EXPECT_TRUE(c.integra());
  // The old element and the smaller size must both give way to those of m.
  rMatriz d(1);
  d.elem(1, 1) = 5;
  d = m;
  EXPECT_EQ(conteudo(d), conteudo(m));
  EXPECT_EQ(d.linatual(), 1u); // cursor on the first element of row 1
  EXPECT_EQ(d.colatual(), 1u);

  // Rows 2 to 4 and columns 1 to 3 are renumbered from 1, so (3, 2) becomes (2, 2). It was off the
  // diagonal in m, and the diagonal walk of s must still find it.
  rMatriz s = m.submatriz(2, 4, 1, 3);
  EXPECT_EQ(s.nlin(), 3u);
  EXPECT_EQ(s.ncol(), 3u);
  Mapa esp = {{{1, 3}, 23}, {{2, 2}, 32}, {{2, 3}, 33}};
  EXPECT_EQ(conteudo(s), esp); // (2, 1) held a zero and is dropped
  EXPECT_EQ(s.inicio(0, 2), 1);
  EXPECT_TRUE(s.integra());
  rMatriz r = m.submatriz(1, 2, 2, 4);
  EXPECT_EQ(r.nlin(), 2u);
  EXPECT_EQ(r.ncol(), 3u);
  EXPECT_EQ(r.valor(2, 2), 23.0);
  EXPECT_TRUE(m.submatriz(3, 2, 3, 2).nula()); // empty block

  // transfere takes the elements over and leaves m null, so the copy c made earlier serves as the
  // reference.
  rMatriz t(2);
  t.transfere(m);
  EXPECT_TRUE(m.nula());
  EXPECT_EQ(m.nelem(), 0u);
  EXPECT_EQ(conteudo(t), conteudo(c));
  EXPECT_TRUE(t.integra());
  EXPECT_EQ(erro([&] { t.transfere(m); }), "Matriz Nula passada como argumento do Construtor");
  // A null matrix still takes a shape and elements.
  m.redimensiona(2, 2, 2);
  m.elem(1, 2) = 1;
  EXPECT_EQ(m.nelem(), 1u);
}

TEST(Matriz, TrocaLinhasEColunas)
{
  rMatriz m = padrao(4, "x..."
                        "xx.."
                        "..x."
                        "x.xx");
  // Zeros as the column range mean the whole rows.
  m.trocalinhas(2, 4, 0, 0);
  Mapa esp = {{{1, 1}, 11}, {{2, 1}, 41}, {{2, 3}, 43}, {{2, 4}, 44},
              {{3, 3}, 33}, {{4, 1}, 21}, {{4, 2}, 22}};
  EXPECT_EQ(conteudo(m), esp);
  EXPECT_EQ(m.valor(4, 3), 0.0);
  EXPECT_EQ(m.inicio(0, 2), 0); // (2, 2) moved away
  EXPECT_EQ(m.inicio(0, 4), 0);
  EXPECT_TRUE(m.integra());
  // A restricted range leaves the rest where it was.
  m.trocalinhas(2, 4, 3, 4);
  EXPECT_EQ(m.valor(4, 3), 43.0);
  EXPECT_EQ(m.valor(2, 1), 41.0);
  EXPECT_EQ(m.inicio(0, 4), 1);
  // Exchanging a row with itself must leave the links intact.
  m.trocalinhas(3, 3);
  EXPECT_TRUE(m.integra());

  // Moves 11 to (1, 3) and 33 to (3, 1), so both leave the diagonal, while the count stays at
  // seven.
  m.trocacolunas(1, 3, 0, 0);
  EXPECT_EQ(m.valor(1, 3), 11.0);
  EXPECT_EQ(m.valor(3, 1), 33.0);
  EXPECT_EQ(m.valor(1, 1), 0.0);
  EXPECT_EQ(m.nelem(), 7u);
  EXPECT_TRUE(m.integra());
}

// zera in parts: every part alone zeroes only its own elements, and the parts together zero each
// element once, with more parts than the pool has blocks too.
TEST(Matriz, ZeraEmPartes)
{
  const unsigned n = 130; // 16,900 elements: five blocks of the pool
  // The smallest value is 3, so a zero found later can only come from zera.
  auto cheia = [n]() {
    rMatriz m(n);
    for (unsigned i = 1; i <= n; ++i)
      for (unsigned j = 1; j <= n; ++j)
        m.elem(i, j) = 1.0 + i + j;
    return m;
  };
  // Fixes the assumption behind the part counts below: 7 parts must exceed the number of blocks
  // for the loop to cover that case.
  ASSERT_EQ(cheia().blocos(), 5u);
  for (unsigned partes : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE(partes);
    size_t zerados = 0;
    // A fresh matrix for each part shows what that part clears alone. Overlapping parts would push
    // the total above n * n, and skipped elements would pull it below.
    for (unsigned p = 0; p < partes; ++p) {
      rMatriz m = cheia();
      m.zera(p, partes);
      for (const auto &[ij, v] : conteudo(m))
        zerados += v == 0.0;
      EXPECT_EQ(m.nelem(), n * n);
    }
    EXPECT_EQ(zerados, (size_t)n * n);
    // The total alone could hide an overlap that makes up for a gap, so all the parts now run on
    // one matrix and no value may remain.
    rMatriz m = cheia();
    for (unsigned p = 0; p < partes; ++p)
      m.zera(p, partes);
    for (const auto &[ij, v] : conteudo(m))
      ASSERT_EQ(v, 0.0) << ij.first << " " << ij.second;
  }
}
