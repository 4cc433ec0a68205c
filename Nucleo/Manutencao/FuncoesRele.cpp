/*
 * Holds the table of protective functions a relay can be built from and turns one row into a relay
 * connected inside a substation. The row position, counted from 1, is the key; the description of
 * a relay's connection, the feasibility check and the creation all obtain their input needs
 * through EntradasFuncaoRele, so they agree on what a function measures. CriaRele drives the
 * sequence: check the substation, choose devices and nodes, create and register the relay, connect
 * it, then open the editor. Nothing is created until the choices have succeeded, so early failures
 * have nothing to undo, while a cancelled editor does.
 */
#include "Nucleo/Manutencao/FuncoesRele.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Urele.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "io/ioxml/loadxml_rele.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QApplication>

#include <cstring>

namespace {

// One row per function. Rows must keep their positions: GrandezaFixaRele and CriaRele test literal
// indexes, so removing the empty row 17 would shift every function after it.
struct Funcao
{
  const char *tipo;      // null: no relay class
  const char *descricao;
  int nTP, nTC;
  bool gerador, frequencia, potencia;
  // Number of remote units the substation must have; 0 asks for none.
  unsigned char comunicacao;
};

// Indexes 1 to 21.
const Funcao Funcoes[] = {
    {"RL00", "Rele", 0, 0, false, false, false, 1},
    {"RL21", "Rele de Distancia", 1, 1, false, false, false, 0},
    {"RL24", "Rele de Volts por Hertz", 1, 0, false, true, false, 0},
    {"RL25", "Rele de Verificacao de Sincronismo", 2, 0, false, false, false, 0},
    {"RL27", "Rele de Subtensao", 1, 0, false, false, false, 0},
    {"RL32", "Rele Direcional de Potencia", 0, 0, false, false, true, 0},
    {"RL40", "Rele de Perda de Campo", 1, 1, true, false, false, 0},
    {"RL46", "Rele de Corrente de Sequencia Negativa", 0, 1, false, false, false, 0},
    {"RL47", "Rele de Tensao de Sequencia Negativa", 1, 0, false, false, false, 0},
    {"RL49", "Rele de Sobrecorrente Imagem Termica", 0, 1, false, false, false, 0},
    {"RL50", "Rele de Sobrecorrente Instantaneo", 1, 1, false, false, false, 0},
    {"RL51", "Rele de Sobrecorrente Temporizado", 1, 1, false, false, false, 0},
    {"RL51G", "Rele de Sobrecorrente Temporizado de Neutro", 0, 1, true, false, false, 0},
    {"RL51V", "Rele de Sobrecorrente com Restricao de Tensao", 1, 1, true, false, false, 0},
    {"RL59", "Rele de Sobretensao", 1, 0, false, false, false, 0},
    {"RL59G", "Rele de Sobretensao de Neutro", 1, 0, true, false, false, 0},
    {nullptr, "Rele", 0, 0, false, false, false, 0},
    {"RL81u", "Rele de Subfrequencia", 0, 0, false, true, false, 0},
    {"RL81o", "Rele de Sobfrequencia", 0, 0, false, true, false, 0},
    {"RL87", "Rele Diferencial de Corrente", 0, 1, false, false, false, 0},
    {"RL99", "Rele de Modelo Definido pelo Usuario", 2, 2, false, true, false, 0},
};
constexpr int NumeroFuncoes = int(std::size(Funcoes));

// Converts the 1-based index to a row, or null outside 1 to 21. Index 17 yields a real row whose
// tipo is null, so callers that use tipo must test it separately.
const Funcao *DaFuncao(int indice)
{
  return indice >= 1 && indice <= NumeroFuncoes ? &Funcoes[indice - 1] : nullptr;
}

// Component codes 1 to 17.
const char *const Componentes[] = {"Seq. +",   "Seq. -",   "Seq. 0",   "Fase A",   "Fase B",    "Fase C",
                                   "Neutro",   "Neutro Inv.", "Linha AB", "Linha BC", "Linha CA", "Linha BA",
                                   "Linha CB", "Linha AC", "Ia + k*In", "Ib + k*In", "Ic + k*In"};

// A fixed quantity wins over the stored code: index 8 gives "TC: Seq. -" whatever codigo holds.
// Otherwise codigo selects the text, so with prefix "TC: " code 4 reads Componentes[3] and gives
// "TC: Fase A". Codes 0, -1 and those above maximo give an empty text, without the prefix.
QString Descricao(const char *prefixo, int indice, int codigo, int maximo)
{
  const QString fixa = GrandezaFixaRele(indice, true);
  if (!fixa.isEmpty())
    return prefixo + fixa;
  if (codigo < 1 || codigo > maximo)
    return {};
  return prefixo + QString::fromUtf8(Componentes[codigo - 1]);
}

bool Gerador(DEVICE *d)
{
  return std::strcmp(d->type(), "GERADOR") == 0;
}

bool ShuntOuSerie(DEVICE *d)
{
  return std::strcmp(d->group(), "SHUNT") == 0 || std::strcmp(d->group(), "SERIE") == 0;
}

// The id of the k-th node of the graph; the default when there is none.
int IdNo(SUBEST *s, int k, int padrao)
{
  GRAFO *g = s->grafo();
  return g->maxno() >= k ? g->no(k)->id() : padrao;
}

// The first switch of the substation's graph of type "DISJNT".
DEVICE *PrimeiroDisjuntor(SUBEST *s)
{
  GRAFO *g = s->grafo();
  for (int i = 1; i <= g->maxramo(); ++i)
    if (RAMO *r = g->ramo(i); r->typ() == 'L')
      if (DEVICE *d = r->device(); d && std::strcmp(d->type(), "DISJNT") == 0)
        return d;
  // Null is an accepted result: CriaRele then uses mode 2 and passes the null on to addrele.
  return nullptr;
}

} // namespace

int IndiceFuncaoRele(const QString &tipo)
{
  // The null test keeps row 17 from matching an empty text, which would compare equal to a null
  // Latin-1 string.
  for (int i = 1; i <= NumeroFuncoes; ++i)
    if (Funcoes[i - 1].tipo && tipo == QLatin1String(Funcoes[i - 1].tipo))
      return i;
  return 0;
}

QString TipoFuncaoRele(int indice)
{
  const Funcao *f = DaFuncao(indice);
  return f && f->tipo ? QString::fromLatin1(f->tipo) : QString();
}

void EntradasFuncaoRele(int indice, int &nTP, int &nTC, bool &gerador, bool &frequencia, bool &potencia,
                        unsigned char &comunicacao)
{
  const Funcao *f = DaFuncao(indice);
  if (!f)
    return;
  if (f->nTP)
    nTP = f->nTP;
  if (f->nTC)
    nTC = f->nTC;
  if (f->gerador)
    gerador = true;
  if (f->frequencia)
    frequencia = true;
  if (f->potencia)
    potencia = true;
  if (f->comunicacao)
    comunicacao = f->comunicacao;
}

QString DescricaoFuncaoRele(int indice)
{
  const Funcao *f = DaFuncao(indice);
  return QString::fromLatin1(f ? f->descricao : "Rele");
}

QString GrandezaFixaRele(int indice, bool curta)
{
  switch (indice) {
  case 4:
  case 7:
  case 10:
    return curta ? "Seq. +" : "Sequencia +";
  case 6:
    return curta ? "PQ" : "Potencia";
  case 8:
  case 9:
    return curta ? "Seq. -" : "Sequencia -";
  case 13:
  case 16:
    return curta ? "Ntr." : "Neutro";
  default:
    return {};
  }
}

QString DescricaoTPRele(int indice, int codigo)
{
  // The limit of 14 keeps voltages away from the last three entries, which are combinations of
  // currents.
  return Descricao("TP: ", indice, codigo, 14);
}

QString DescricaoTCRele(int indice, int codigo)
{
  return Descricao("TC: ", indice, codigo, 17);
}

QString DescricaoConexaoRele(RELE *rele)
{
  const int indice = IndiceFuncaoRele(QString::fromLatin1(rele->type()));
  int nTP = 0, nTC = 0;
  bool gerador = false, frequencia = false, potencia = false;
  unsigned char comunicacao = 0;
  EntradasFuncaoRele(indice, nTP, nTC, gerador, frequencia, potencia, comunicacao);
  // Codes are kept unsigned with all bits set while unset: read as int, -1.
  const int cTC = nTC && rele->tccomp.N() >= 1 ? int(rele->tccomp[1]) : 0;
  const int cTP = nTP && rele->tpcomp.N() >= 1 ? int(rele->tpcomp[1]) : 0;
  const QString tc = DescricaoTCRele(indice, cTC), tp = DescricaoTPRele(indice, cTP);
  // The order of the tests decides the text. A function with both kinds of input returns here, so
  // index 21 never mentions its frequency. Index 12 with voltage code 9 and current code 4 gives
  // "TP: Linha AB, TC: Fase A".
  if (nTP && nTC)
    return tp + ", " + tc;
  if (nTP)
    return frequencia ? tp + ", " + "Freq." : tp;
  if (nTC)
    return tc;
  return frequencia ? "Frequencia" : potencia ? "Potencia" : QString();
}

// Compares counts only and chooses nothing. An index without needs, such as 0 or 17, passes every
// test; mensagem is written only on failure.
bool ValidaConexaoRele(int indice, SUBEST *subest, QString &mensagem)
{
  int nTP = 0, nTC = 0;
  bool gerador = false, frequencia = false, potencia = false;
  unsigned char comunicacao = 0;
  EntradasFuncaoRele(indice, nTP, nTC, gerador, frequencia, potencia, comunicacao);
  // Of the generator functions only 16 has no current input, so its nTP drops from 1 to 0 and the
  // node count below is not tested. Indexes 7 and 14 keep nTP at 1 and still need a node.
  if (gerador) {
    int geradores = 0;
    for (int i = 1; i <= subest->maxdevice(); ++i)
      if (DEVICE *d = subest->device(i); std::strcmp(d->group(), "SHUNT") == 0 && Gerador(d))
        ++geradores;
    if (geradores == 0) {
      mensagem = "Nao ha geradores instalados para a conexao do rele.";
      return false;
    }
    // The generator's own node supplies the voltage.
    if (nTC == 0)
      --nTP;
  }
  // The minimum of 1 covers functions that measure frequency without a voltage input, such as 18,
  // where nTP is 0. Index 21 needs two nodes.
  if ((nTP || frequencia) && subest->grafo()->maxno() < std::max(nTP, 1)) {
    mensagem = "Numero insuficiente de pontos/barramentos para a conexao do rele.";
    return false;
  }
  if ((nTC || potencia) && subest->maxdevice() + subest->maxlt() < std::max(nTC, 1)) {
    mensagem = "Nao ha equipamentos instalados para a conexao do rele.";
    return false;
  }
  if (comunicacao && subest->maxrtu() < comunicacao) {
    mensagem = "Nao ha unidade de comunicacao instalada para a conexao do rele.";
    return false;
  }
  return true;
}

bool ExisteNomeRele(SUBEST *subest, const QString &nome)
{
  const QString alvo = nome.trimmed().toLower();
  for (int i = 1; i <= subest->maxrele(); ++i)
    if (DoMotor(subest->rele(i)->name()).trimmed().toLower() == alvo)
      return true;
  return false;
}

QString NomeUnicoRele(SUBEST *subest, const QString &base)
{
  if (!ExisteNomeRele(subest, base))
    return base;
  // Ends because each relay can block only one candidate and the list is finite.
  for (int n = 2;; ++n) {
    const QString nome = base + " (" + QString::number(n) + ")";
    if (!ExisteNomeRele(subest, nome))
      return nome;
  }
}

QString NomePonto(NO *no)
{
  // A node of type 'B' without a bus bar object falls through to the plain label.
  if (no->typ() == 'B')
    if (BARMTO *b = no->barmto())
      return DoMotor(b->name()) + " (# " + QString::number(static_cast<unsigned>(no->id())) + ")";
  return "NO # " + QString::number(static_cast<unsigned>(no->id()));
}

BLC *BlocoDoSubgrupo(MODEL *model, const char *subgrupo, const char *bloco)
{
  GRP *g = model ? model->grp(subgrupo) : nullptr;
  return g ? g->findblc(bloco) : nullptr;
}

RELE *CriaRele(int indice, SUBEST *subest, NO *ponto, DEVICE *device)
{
  QString mensagem;
  if (!ValidaConexaoRele(indice, subest, mensagem)) {
    MsgErro(mensagem);
    return nullptr;
  }
  int nTP = 0, nTC = 0;
  bool gerador = false, frequencia = false, potencia = false;
  unsigned char comunicacao = 0;
  EntradasFuncaoRele(indice, nTP, nTC, gerador, frequencia, potencia, comunicacao);
  // Frequency and power functions also take a first node, even when nTP is 0.
  bool tp1 = nTP >= 1 || frequencia || potencia;
  const bool tp2 = nTP == 2;
  bool dev1 = nTC >= 1;
  const bool dev2 = nTC == 2;

  DEVICE *disjuntor = PrimeiroDisjuntor(subest);

  DEVICE *d1 = device, *d2 = nullptr;
  int terminal = 1;
  if (dev1) {
    // Fills d1 first, then d2 when two are wanted, and returns true once enough are held, which
    // ends the calling loop. When the caller passed a device, d1 is already taken and the first
    // candidate can only become d2.
    auto considera = [&](DEVICE *d) {
      if (!d1)
        d1 = d;
      else if (dev2)
        d2 = d;
      return d1 && (!dev2 || d2);
    };
    for (int i = 1; i <= subest->maxdevice(); ++i) {
      DEVICE *d = subest->device(i);
      if (!ShuntOuSerie(d) || (gerador && !Gerador(d)))
        continue;
      if (considera(d))
        break;
    }
    // Lines are a fallback, searched only when no shunt or series device was found, and not for
    // generator functions.
    if (!gerador && !d1)
      for (int i = 1; i <= subest->maxlt(); ++i) {
        LT *lt = subest->lt(i);
        // Must be read before considera fills d1, so that terminal follows the line that becomes
        // d1: 2 when this substation is that line's second end, otherwise 1.
        const bool primeira = !d1;
        if (primeira && lt->subest02() == subest)
          terminal = 2;
        if (considera(lt))
          break;
      }
    // ValidaConexaoRele counts every device, while the search above accepts only some groups, so
    // it can come up short even after that check passed.
    if (!d1) {
      MsgErroId(gerador ? 1443 : 1444);
      return nullptr;
    }
    if (dev2 && !d2) {
      MsgErroId(gerador ? 1445 : 1446);
      return nullptr;
    }
  }
  // Serves index 16, which has no current input and so skipped the search above; 7 and 14 already
  // hold a device by now.
  if (gerador && tp1 && !d1)
    for (int i = 1; i <= subest->maxdevice() && !d1; ++i)
      if (Gerador(subest->device(i)))
        d1 = subest->device(i);

  // Without a given point, id1 stays 0 for generator functions; their node is taken from the
  // generator when connecting.
  int id1 = 0, id2 = 0;
  if (ponto)
    id1 = ponto->id();
  else if (!gerador && tp1)
    id1 = IdNo(subest, 1, 1);
  if (tp2)
    id2 = IdNo(subest, 2, 2);

  const QString tipo = TipoFuncaoRele(indice);
  // Indexes without a relay class pass all the checks above and stop here, with no message.
  if (tipo.isEmpty())
    return nullptr;
  // mid(2) drops the "RL" of the type text, so "RL51" gives "Rele 51".
  const QString nome = NomeUnicoRele(subest, QStringLiteral("Rele ") + tipo.mid(2));
  RELE *rele = newrele(tipo.toLatin1().constData(), ParaMotor(nome).c_str());
  if (!rele)
    return nullptr;
  // Swapping the flags connects the generator found above as a device input and skips the node
  // connection further down.
  if (indice == 16) {
    // Its voltage is read at the generator itself.
    tp1 = false;
    dev1 = true;
  }
  rele->modo(disjuntor ? 1 : 2);
  rele->setregistro(1);
  if (EMPRESA *e = subest->owner())
    e->adddevice(rele);
  subest->addrele(rele, disjuntor);

  if (dev1 && d1)
    subest->ligareledevice(rele, d1, terminal, 1);
  if (dev2 && d2)
    subest->ligareledevice(rele, d2, terminal, 2);
  if (tp1 && !gerador)
    subest->ligareleno(rele, id1, 1);
  if (tp1 && gerador)
    if (auto *g = dynamic_cast<SHUNT *>(d1); g && g->no())
      subest->ligareleno(rele, g->no()->id(), 1);
  if (tp2)
    subest->ligareleno(rele, id2, 2);
  // The cast gives null when the sub-group or block is absent or is not a node input, and the
  // frequency connection is then skipped.
  if (frequencia)
    if (auto *e = dynamic_cast<INPNO *>(BlocoDoSubgrupo(rele->model(), "Fnc#FR", "FREQ")); e && subest->buscano(id1))
      e->setno(subest->buscano(id1));

  // Declared outside the block so that the dialog is destroyed before delrele removes the relay it
  // was editing.
  int resultado;
  {
    TwRELE dlg(QApplication::activeWindow(), rele, 1);
    dlg.SetAdicionando(true);
    resultado = dlg.exec();
  }
  if (resultado == Resultado::Cancela) {
    subest->delrele(rele);
    if (SistemaAtual)
      SistemaAtual->montatopologia(1);
    return nullptr;
  }
  return rele;
}
