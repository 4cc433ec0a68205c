/*
 * Turns a numeric error of the vector, matrix and linear-system code into a readable message and
 * throws it. The family picks one of three constant tables, the code picks the text in it, and the
 * row and column, when given, are appended. Building the text is separate from throwing it, so a
 * message can be had without an exception. The same code can mean different things in different
 * families, so a code has a meaning only together with its family. Nothing here changes after
 * start-up, so no call depends on an earlier one.
 */
#include "utils/numeric/erromat.h"

#include "utils/numeric/excecao.h"

#include <cstdio>

namespace
{
// texto points to a string literal, so entries own nothing and the pointer stays valid for the
// whole run.
struct Texto {
  int codigo;
  const char *texto;
};

// Codes overlap with the other tables: 310 is a vector product here and a matrix product in
// tabmat, so passing the wrong family gives a plausible but misleading message. The search is
// linear, so the ascending order only helps readers, but a repeated code would hide its second
// text.
const Texto tabvet[] = {
    {100, "Memoria Insuficiente (Elementos da Vetor - construtor)"},
    {110, "Memoria Insuficiente (Elementos da Vetor - [add])"},
    {120, "Memoria Insuficiente (Elementos da Vetor - [x=y])"},
    {130, "Memoria Insuficiente (Elementos da Vetor - [x=A])"},
    {140, "Memoria Insuficiente (Elementos da Vetor - [x*A])"},
    {150, "Memoria Insuficiente (Elementos da Vetor - [A*x])"},
    {160, "Memoria Insuficiente (Elementos da Vetor - [k*x])"},
    {170, "Memoria Insuficiente (Elementos da Vetor - [x*k])"},
    {180, "Memoria Insuficiente (Elementos da Vetor - [x+y])"},
    {190, "Memoria Insuficiente (Elementos da Vetor - [x-y])"},
    {195, "Memoria Insuficiente (Elementos da Vetor - [xt])"},
    {300, "Vetor Nulo passado como argumento do Construtor"},
    {301, "Vetor Nulo passado como argumento de Atribuicao"},
    {302, "Matriz Nula passada como argumento de Atribuicao"},
    {303, "Vetor Nulo passado como argumento de Multiplicacao"},
    {304, "Matriz Nula passada como argumento de Multiplicacao"},
    {305, "Vetor Nulo passado como argumento de Soma"},
    {306, "Vetor Nulo passado como argumento de Subtracao"},
    {307, "Vetor Nulo passado como argumento de Transposicao"},
    {308, "Inconsistencia de Dimensao no Construtor do Vetor"},
    {309, "Inconsistencia de Dimensao da Atribuicao Vetorial"},
    {310, "Inconsistencia de Dimensao na Multiplicacao Vetorial"},
    {311, "Inconsistencia de Dimensao na Soma Vetorial"},
    {312, "Inconsistencia de Dimensao na Subtracao Vetorial"},
    {320, "Elemento Selecionado Excede a Dimensao Maxima do Vetor"},
};

// Codes 302, 303 and 304 share one text, so the message alone does not tell which of them was
// raised. Codes 430 and 440 come from the eigenvalue and eigenvector iterations when their limits
// run out.
const Texto tabmat[] = {
    {100, "Memoria Insuficiente (Indices de Linhas)"},
    {110, "Memoria Insuficiente (Indices de Colunas)"},
    {120, "Memoria Insuficiente (Indices da Diagonal)"},
    {130, "Memoria Insuficiente (Lista Auxiliar)"},
    {200, "Memoria Insuficiente (Elementos da Matriz - construtor)"},
    {210, "Memoria Insuficiente (Elementos da Matriz - [add])"},
    {220, "Memoria Insuficiente (Elementos da Matriz - [A=B])"},
    {230, "Memoria Insuficiente (Elementos da Matriz - [A*B])"},
    {240, "Memoria Insuficiente (Elementos da Matriz - [k*A])"},
    {241, "Memoria Insuficiente (Elementos da Matriz - [A*k])"},
    {250, "Memoria Insuficiente (Elementos da Matriz - [A+B])"},
    {251, "Memoria Insuficiente (Elementos da Matriz - [A-B])"},
    {260, "Memoria Insuficiente (Elementos da Matriz - [At])"},
    {270, "Memoria Insuficiente (Elementos da Matriz - [fill-ins])"},
    {280, "Memoria Insuficiente (Elementos da Matriz - [x*x])"},
    {300, "Matriz Nula passada como argumento do Construtor"},
    {301, "Matriz Nula passada como argumento de Atribuicao"},
    {302, "Matriz Nula passada como argumento de Multiplicacao"},
    {303, "Matriz Nula passada como argumento de Multiplicacao"},
    {304, "Matriz Nula passada como argumento de Multiplicacao"},
    {305, "Matriz Nula passada como argumento de Soma"},
    {306, "Matriz Nula passada como argumento de Subtracao"},
    {307, "Matriz Nula passada como argumento de Transposicao"},
    {308, "Matriz Nula utilizada como argumento da Fatoracao LU"},
    {309, "Matriz Nula utilizada como argumento do Determinante"},
    {310, "Inconsistencia de Dimensao na Multiplicacao Matricial"},
    {311, "Inconsistencia de Dimensao na Soma Matricial"},
    {312, "Inconsistencia de Dimensao na Subtracao Matricial"},
    {320, "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Linhas)"},
    {321, "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Colunas)"},
    {322, "Indice para Selecao de Elemento da Matriz igual a ZERO"},
    {323, "Elemento Selecionado Excede a Dimensao Maxima da Matriz (Diagonal)"},
    {340, "Matriz Nula utilizada como argumento para extracao de linha"},
    {341, "Matriz Nula utilizada como argumento para extracao de coluna"},
    {344, "Linha Selecionada Excede a Dimensao Maxima da Matriz"},
    {345, "Coluna Selecionado Excede a Dimensao Maxima da Matriz"},
    {350, "Vetor Nulo passado como argumento de Atribuicao"},
    {351, "Vetor Nulo passado como argumento de Multiplicacao"},
    {360, "Inconsistencia de Dimensao na Multiplicacao Vetorial"},
    {400, "Fatoracao LU (Elemento Diagonal Nulo)"},
    {410, "Fatoracao LU (Elemento Diagonal Zero)"},
    {420, "Fatoracao LU de uma Matriz retangular"},
    // The eigen-analysis refuses to pass off an unfinished computation as a result.
    {430, "Autovalores (Limite de Iteracoes do Metodo QR Excedido)"},
    {440, "Autovetor (Iteracao Inversa nao Convergiu)"},
};

// Codes 200, 210 and 220 are misuse of the factorisation here, while in tabmat the same numbers
// are memory failures.
const Texto tabsis[] = {
    {100, "Matriz Nula associada ao Sistema Linear"},
    {110, "Vetor Nulo associado ao Sistema"},
    {120, "Inconsistencia na Dimensao da Matriz"},
    {130, "Inconsistencia na Dimensao do Vetor"},
    {200, "Tentativa de Solucao Direta-Inversa sem Fatorar a Matriz"},
    {205, "Tentativa de Solucao Direta-Inversa com Vetor Nulo"},
    {210, "Tentativa de Fatoracao LU com uma Matriz Nula"},
    {220, "Tentativa de Fatoracao LU de uma uma Matriz Fatorada"},
};

// The array is taken by reference so that its length N is deduced: a new row in a table needs no
// count changed elsewhere.
template <size_t N> const char *procura(const Texto (&tab)[N], int codigo)
{
  for (const Texto &t : tab)
    if (t.codigo == codigo)
      return t.texto;
  // An unlisted code still gives a valid pointer, never null, because the caller builds a
  // std::string from it.
  return "";
}
} // namespace

// lin and col are 1-based, so 0 can stand for "not given". For example, family ERRMAT with code
// 320, lin 7 and col 0 gives the tabmat text followed by ": [lin=7]".
std::string textoerromat(int familia, int codigo, unsigned lin, unsigned col)
{
  const char *base = "";
  // Tested before the family, so code 0 gives the same text for all of them; the square-matrix
  // check of the eigen-analysis raises it this way.
  if (codigo == 0)
    base = "Erro nao Registrado";
  else if (familia == ERRVET)
    base = procura(tabvet, codigo);
  else if (familia == ERRMAT)
    base = procura(tabmat, codigo);
  else if (familia == ERRSIS)
    base = procura(tabsis, codigo);

  std::string texto = base;
  char sufixo[64];
  // With neither lin nor col no branch below writes the buffer, yet it is appended all the same
  // and must be terminated.
  sufixo[0] = 0;
  if (lin && col)
    std::snprintf(sufixo, sizeof sufixo, ": [lin=%u, col=%u]", lin, col);
  else if (lin)
    std::snprintf(sufixo, sizeof sufixo, ": [lin=%u]", lin);
  else if (col)
    std::snprintf(sufixo, sizeof sufixo, ": [col=%u]", col);
  texto += sufixo;
  // The position is at the end and would be cut first. The texts in the tables are short enough to
  // keep it: under 80 characters, plus at most 34 for two 10-digit numbers. A much longer new text
  // could lose it.
  if (texto.size() > 127)
    texto.resize(127);
  return texto;
}

// Never returns normally. Callers rely on this: after a failed check they have no return of their
// own, and the code that follows assumes the condition holds. Raise the error before changing an
// object that must survive it, as hessenberg does by checking the shape before it empties the
// matrix.
void erromat(int familia, int codigo, unsigned lin, unsigned col)
{
  throw EXCEPTION(textoerromat(familia, codigo, lin, col));
}
