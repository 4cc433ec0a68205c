/*
 * Runs short-circuit studies on the network held in SistemaAtual, faulting chosen buses or a point
 * on a line, and shows the results in three trees. A run resolves the fault impedances, then a
 * worker thread applies the fault bus by bus and hands each record to the window, which sorts and
 * publishes the rows at the end. Selecting a fault row recomputes that fault for its neighbourhood
 * and fills the voltage and circuit trees. Records hold per unit values, so the shared unit flags
 * act when text or sort keys are produced. Changing an option passes through a confirmation that
 * can stop the run, then discards the results.
 */
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"

#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_config.h"
#include "Nucleo/Aplicativos/Umodal.h"
#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/DelegadoGrade.h"
#include "Nucleo/Plataforma/GrupoRadio.h"
#include "Nucleo/Plataforma/ModeloRegistros.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Umsg.h"
#include "Nucleo/Uperf.h"
#include "apps/shortckt.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QAbstractItemModel>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <unordered_set>

// ---- Process-wide choices, formats and helpers -------------------------------------------------

namespace curto {

// Fault type in force, shared by the window, the trees and the sort functions. Records already
// listed are read according to it, which is why radFaultClick clears the results as soon as it
// changes.
int TipoDefeito = ABCT;
// Display units. They select how numbers are formatted and compared and leave the stored records
// alone, so switching them needs no new calculation.
bool CorrentePu = true, TensaoPu = true, PotenciaPu = true;
// Order of the six components in the phasor arrays: indexes 0 to 2 are phases, 3 to 5 are
// sequences. Code elsewhere relies on it, such as the tests k < 3 for phase scaling and filho == 3
// for positive sequence.
const char *const NomeComponente[6] = {"Fase a", "Fase b", "Fase c", "Seq. +", "Seq. -", "Seq. 0"};
// Captions by fault type. The position of an entry is also the radio button id and the value
// stored in TipoDefeito, so the order here must stay in step with the fault constants.
const char *const NomeDefeito[NumeroDefeitos] = {"ABC-T", "A-T", "B-T", "C-T", "AB-T",
                                                 "BC-T",  "CA-T", "AB", "BC", "CA"};
// For each fault type, an index into NomeComponente. ABC-T gives 3 (Seq. +), B-T gives 1 (Fase b)
// and CA-T gives 2 (Fase c); these agree with the component PreencheFalta picks for ICurto in the
// four types it handles.
const int ComponenteDefeito[NumeroDefeitos] = {3, 0, 1, 2, 0, 1, 2, 0, 1, 2};

// Angle in degrees, from -180 to 180. Phasors shorter than 1e-4 are reported as 0, because the
// direction of a value that small is numerical noise.
double Angulo(complex v)
{
  const double m = std::abs(v);
  // Written as a negated >= so that a NaN magnitude also takes this exit, since comparisons with
  // NaN are false.
  if (!(m >= 1e-4) || (v.real() == 0.0 && v.imag() == 0.0))
    return 0.0;
  return std::atan2(v.imag(), v.real()) * 57.29577951308232;
}

// Angle of the same phasor seen in the opposite direction, kept within -180 to 180: 30 becomes
// -150, -80 becomes 100 and 0 becomes 180. Used for currents on the second side of a circuit.
double AnguloOposto(complex v)
{
  // Tested here as well as in Angulo: without it a negligible phasor would come back from Angulo
  // as 0 and be turned into 180.
  if (!(std::abs(v) >= 1e-4))
    return 0.0;
  const double a = Angulo(v);
  return a > 0 ? a - 180.0 : a + 180.0;
}

QString UnidadeTensao() { return TensaoPu ? "pu" : "kV"; }
QString UnidadeCorrente() { return CorrentePu ? "pu" : "A"; }
QString UnidadePotencia() { return PotenciaPu ? "pu" : "MVA"; }

// valor is in pu and vnom in kV, line to line. Phase values are divided by the square root of 3 to
// give phase-to-ground kV, sequence values are not: 1.05 pu at 138 kV prints as 83.658 for a phase
// and 144.900 for a sequence component.
QString FormataTensao(double valor, double vnom, bool fase)
{
  if (TensaoPu)
    return FormatFloat("0.000", valor);
  return FormatFloat("0.000", fase ? valor * vnom / std::sqrt(3.0) : valor * vnom);
}

QString FormataAngulo(double graus) { return FormatFloat("0.00", graus); }

QString FormataCorrente(double valor, double vnom)
{
  if (CorrentePu)
    return FormatFloat("0.000", valor);
  // The base current is MVAbase / (sqrt(3) * vnom) in kA, and the factor 1000 turns it into A.
  // With a base of 100 MVA and 138 kV it is about 418.4 A, so 10 pu prints as 4184. vnom must not
  // be zero in this mode.
  return FormatFloat("0", valor * MVAbase / (std::sqrt(3.0) * vnom) * 1000.0);
}

// Takes the fault current in pu, which equals the short-circuit power in pu at nominal voltage, so
// multiplying by MVAbase gives MVA directly. With a base of 100 MVA, 12.5 becomes 1250.0.
QString FormataPotencia(double valor)
{
  return PotenciaPu ? FormatFloat("0.000", valor) : FormatFloat("0.0", valor * MVAbase);
}

// Turns a fault type and one impedance into a star: a branch per phase meeting at a common point,
// and a ground branch from there. Phases outside the fault get the open value. A-T yields ground 0
// and phases {z, open, open}.
Impedancias ImpedanciasDefeito(int tipo, complex z)
{
  // A very large finite impedance plays the part of an open branch, so the solver receives
  // ordinary numbers and needs no special case.
  const complex aberto(1e9, 1e9);
  const complex o = aberto;
  switch (tipo) {
  case ABCT: return {z, {z, z, z}};
  case AT: return {0.0, {z, o, o}};
  case BT: return {0.0, {o, z, o}};
  case CT: return {0.0, {o, o, z}};
  case ABT: return {0.0, {z, z, o}};
  case BCT: return {0.0, {o, z, z}};
  case CAT: return {0.0, {z, o, z}};
  // Without ground the two faulted phases are in series through the common point. One branch
  // carries z and the other 0, so the impedance between the phases is z and not 2z.
  case AB: return {o, {z, 0.0, o}};
  case BC: return {o, {o, z, 0.0}};
  case CA: return {o, {0.0, o, z}};
  default: return {};
  }
}

// Breadth-first walk over series devices that appends to lista the buses up to niveis steps from
// bf, nearest first. On a chain 1-2-3-4 starting at 1 with two levels, it adds 2 and then 3. bf
// itself is never appended; a caller that wants it listed puts it there beforehand.
void BuscaVizinhas(BARRA *bf, std::vector<BARRA *> &lista, int niveis)
{
  if (!bf)
    return;
  // Buses already in lista count as visited: they are neither added again nor walked through. This
  // set also ends the walk on meshed networks and filters out parallel circuits between the same
  // two buses.
  std::unordered_set<const BARRA *> vistas(lista.begin(), lista.end());
  vistas.insert(bf);
  std::vector<BARRA *> nivel{bf}, proximo;
  // The empty-frontier test lets a caller pass INT_MAX for no limit: the loop ends once nothing
  // new is reachable.
  for (int n = 0; n < niveis && !nivel.empty(); ++n) {
    proximo.clear();
    for (BARRA *b : nivel)
      for (int i = 1; i <= b->maxserie(); ++i) {
        BARRA *outra = b->serie(i)->outrabarra(b);
        if (outra && vistas.insert(outra).second) {
          lista.push_back(outra);
          proximo.push_back(outra);
        }
      }
    nivel.swap(proximo);
  }
}

// Classifies a device as 1 to 12, or -1 when no test matches. The number serves as the index of
// the row's icon and as the sort key of the first column, so renumbering means reordering the
// figures too.
int TipoCircuito(DEVICE *d)
{
  // The tests are independent and not an else chain, so a later match overwrites an earlier one.
  // For a device that satisfies two casts the lower one decides, which makes the order of these
  // tests significant.
  int t = -1;
  if (dynamic_cast<LT *>(d))
    t = 1;
  if (dynamic_cast<RAMAL *>(d))
    t = 2;
  if (dynamic_cast<TRANSF *>(d))
    t = 3;
  if (dynamic_cast<OLTC *>(d))
    t = 4;
  if (dynamic_cast<DISP_SER *>(d))
    t = 5;
  if (dynamic_cast<GERADOR *>(d))
    t = 6;
  if (dynamic_cast<CARGA *>(d))
    t = 7;
  if (dynamic_cast<REATOR *>(d))
    t = 8;
  if (dynamic_cast<CAPACTR *>(d))
    t = 9;
  if (dynamic_cast<MOTOR *>(d))
    t = 10;
  if (dynamic_cast<TRANSFgnd *>(d))
    t = 11;
  if (dynamic_cast<DISP_SHT *>(d))
    t = 12;
  return t;
}

} // namespace curto

using namespace curto;

// Sort state is static, so it belongs to the class and not to one window; the constructor sets it
// back to column 1, ascending. The compare functions read these variables directly.
int TwSHORTCKT::ColunaOrdenacaoFaltas = 1, TwSHORTCKT::ColunaOrdenacaoTensoes = 1,
    TwSHORTCKT::ColunaOrdenacaoCircuitos = 1;
bool TwSHORTCKT::DecrescenteFaltas = false, TwSHORTCKT::DecrescenteTensoes = false,
     TwSHORTCKT::DecrescenteCircuitos = false;

namespace {

constexpr const char *Secao = Chave::SecaoShortCircuit;
// Last argument given to the voltage and current getters; what they return is treated from there
// on as per unit.
constexpr int PU = 1000;

// Milliseconds from a monotonic clock, for durations only. The value has no calendar meaning, but
// adjusting the system time cannot distort an elapsed time taken from it.
long long Relogio()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Converts engine text for display and turns a null pointer into empty text, so callers can pass
// name() results without testing them.
QString Nome(const char *texto) { return DoMotor(texto ? texto : ""); }

// Magnitudes and angles of six phasors.
void Polar(const complex (&v)[6], Componentes &mod, Componentes &ang)
{
  for (int i = 0; i < 6; ++i) {
    mod[size_t(i)] = std::abs(v[i]);
    ang[size_t(i)] = Angulo(v[i]);
  }
}

// Reads whatever the bus state holds at the moment of the call. The same function therefore
// supplies pre-fault values before a fault is written to the buses and fault values after it; the
// caller's ordering decides which.
void TensoesBarra(BARRA *b, Componentes &mod, Componentes &ang)
{
  const STATEbar *st = b->state();
  const complex v[6] = {st->tensaoA(PU), st->tensaoB(PU), st->tensaoC(PU),
                        st->tensaopos(PU), st->tensaoneg(PU), st->tensaozer(PU)};
  Polar(v, mod, ang);
}

// Identity of a bus in a record.
template <class R> void Identidade(R &r, BARRA *b, const char *separador)
{
  r.Modelo = b->model3ph();
  r.Numero = b->num();
  QStringList nos;
  for (int i = 1; i <= b->maxno(); ++i)
    nos << QString::number(static_cast<unsigned>(b->no(i)->id()));
  r.Nos = nos.join(separador);
  r.Nome = Nome(b->name());
  CONTAINER *s = b->container();
  r.Subestacao = s ? Nome(s->name()) : QString();
  r.Area = s && s->parent() ? Nome(s->parent()->name()) : QString();
  r.Empresa.clear();
  // The owner comes from the first barmto when there is one, even if that leaves the field blank.
  // The container's owner is consulted only for a bus without a barmto.
  if (BARMTO *bm = b->barmto(1)) {
    if (bm->owner())
      r.Empresa = Nome(bm->owner()->name());
  } else if (s && s->owner()) {
    r.Empresa = Nome(s->owner()->name());
  }
}

// The identity of a bus on one side of a circuit record.
void Lado(BARRA *b, int &numero, QString &nome, QString &subest, QString &area)
{
  // With no bus on this side the outputs keep the values they had in the new record.
  if (!b)
    return;
  numero = b->num();
  nome = Nome(b->name());
  CONTAINER *s = b->container();
  subest = s ? Nome(s->name()) : QString();
  area = s && s->parent() ? Nome(s->parent()->name()) : QString();
}

// Three-way comparisons returning the sign of the order. Comparing instead of subtracting avoids
// integer overflow, and text ignores case.
int Compara(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }
int Compara(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }
int Compara(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive); }

// Columns 1 to 7 of a bus record (a fault or a bus around it): identity, then the voltages before
// and during the fault. False for any other column.
template <class R> bool TextoBarra(const R &r, int filho, int c, QString &texto)
{
  // A negative filho means the record's own row, which shows the component tied to the fault type;
  // 0 to 5 name the component of a child row. The same convention holds in the Texto functions
  // further down.
  const bool raiz = filho < 0;
  const size_t k = size_t(raiz ? ComponenteAtual() : filho);
  switch (c) {
  case 1: texto = raiz ? r.Nos : QString(NomeComponente[k]); return true;
  case 2: texto = raiz ? r.Nome : QString(); return true;
  case 3: texto = raiz ? r.Subestacao : QString(); return true;
  case 4: texto = FormataTensao(r.VPre[k], r.Vnom, k < 3); return true;
  case 5: texto = FormataAngulo(r.AngVPre[k]); return true;
  case 6: texto = FormataTensao(r.VFalta[k], r.Vnom, k < 3); return true;
  case 7: texto = FormataAngulo(r.AngVFalta[k]); return true;
  default: return false;
  }
}

// The sort keys of columns 0 to 7 of bus records, voltages scaled as shown. False for any other.
template <class R> bool ComparaBarra(const R &a, const R &b, int coluna, int &r)
{
  const size_t k = size_t(ComponenteAtual());
  // Sorts by what the user sees. In kV, 0.98 pu at 230 kV (225.4) ranks above 1.02 pu at 13.8 kV
  // (14.1), while in pu the order is reversed. The square root of 3 for phases is left out because
  // both sides use the same component, so it cannot change the order.
  auto v = [](const R &x, const Componentes &c, size_t k) { return c[k] * (TensaoPu ? 1.0 : x.Vnom); };
  switch (coluna) {
  case 0: r = Compara(a.Modelo, b.Modelo); return true;
  case 1: r = Compara(a.Numero, b.Numero); return true;
  case 2: r = Compara(a.Nome, b.Nome); return true;
  case 3: r = Compara(a.Subestacao, b.Subestacao); return true;
  case 4: r = Compara(v(a, a.VPre, k), v(b, b.VPre, k)); return true;
  case 5: r = Compara(a.AngVPre[k], b.AngVPre[k]); return true;
  case 6: r = Compara(v(a, a.VFalta, k), v(b, b.VFalta, k)); return true;
  case 7: r = Compara(a.AngVFalta[k], b.AngVFalta[k]); return true;
  default: return false;
  }
}

// Restores what the neighbourhood rebuild wrote when it leaves, also on an error.
struct RestauraEstado
{
  // Both members refer to objects owned elsewhere, so this guard has to be destroyed before the
  // application and the bus list are.
  SHORTCKT *app;
  const std::vector<BARRA *> &barras;
  ~RestauraEstado() { app->restaurabarras(barras); }
};

// These counts tie together the width tables, the caption arrays in Titulo and the column numbers
// used in the text, colour and compare functions. Adding or moving a column means changing them
// together.
constexpr int ColunasFaltas = 12, ColunasTensoes = 11, ColunasCircuitos = 12;

struct Coluna
{
  int largura;
  bool valor;  // right-aligned, caption wrapped
};
constexpr Coluna ColFaltas[ColunasFaltas] = {{42, false}, {50, false},  {120, false}, {120, false},
                                            {82, true},  {84, true},   {82, true},   {84, true},
                                            {82, true},  {84, true},   {114, true},  {150, false}};
constexpr Coluna ColTensoes[ColunasTensoes] = {{42, false}, {50, false}, {120, false}, {120, false},
                                              {82, true},  {85, true},  {82, true},   {84, true},
                                              {92, true},  {92, true},  {150, false}};
constexpr Coluna ColCircuitos[ColunasCircuitos] = {{42, false}, {120, false}, {120, false}, {120, false},
                                                  {120, false}, {120, false}, {48, true},   {65, true},
                                                  {65, true},  {65, true},   {65, true},   {150, false}};

} // namespace

// ---- The trees' model ----------------------------------------------------------------------------
// A root row stands for the record at its index in the window's list; a child row (internal id: its
// parent's row + 1) for component i of that record. The row count is given, not read from the list,
// so that a list growing during a run shows nothing until its end.

class TwSHORTCKT::ModeloArvore : public ModeloRegistros
{
public:
  // Tells which of the window's lists this model reads, and with it the captions, icons and
  // colours.
  enum Qual { Faltas, Tensoes, Circuitos };

  ModeloArvore(TwSHORTCKT *janela, Qual qual, const Coluna *colunas, int n, const QString &imagens)
      : ModeloRegistros(janela, n), j(janela), qual_(qual), colunas_(colunas), n_(n), imagens_(ListaFiguras(imagens))
  {
  }

  // Publishes a new row count and makes the view drop its old indexes. The count must not exceed
  // the size of the window's list, because the accessors below index that list directly. Call it
  // after the list has been filled, sorted or cleared.
  void Refaz(int linhas)
  {
    beginResetModel();
    linhas_ = linhas;
    endResetModel();
  }
  int Linhas() const { return linhas_; }
  // Just records the shaded column; the shading becomes visible with the Refaz that the sort
  // handlers issue next.
  void Pinta(int coluna) { pintada_ = coluna; }
  // Announces captions and row contents as changed while keeping the rows, and so the selection.
  // This suits a change of units, where the texts differ but the records do not.
  void Cabecalhos()
  {
    emit headerDataChanged(Qt::Horizontal, 0, n_ - 1);
    if (linhas_ > 0)
      emit dataChanged(index(0, 0, {}), index(linhas_ - 1, n_ - 1, {}));
  }
  int Registros() const override { return linhas_; }
  // Records with the three-phase model expand into the six components; the others have no
  // children, so the root row carries what can be shown for them.
  int Filhos(int r) const override { return Modelo(r) == MOD_PHASES ? 6 : 0; }

  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid())
      return {};
    // f is negative on a root row and otherwise the component index; r is the record's position in
    // the list in both cases.
    const int r = Registro(i), f = Filho(i), c = i.column();
    switch (papel) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell text so that a name cut off by a narrow column can still be
    // read.
    case Qt::ToolTipRole:
      return Texto(r, f, c);
    case Qt::DecorationRole:
      if (f < 0 && c == 0) {
        const int k = Imagem(r);
        return k >= 0 ? QVariant(imagens_.value(k)) : QVariant();
      }
      break;
    case Qt::TextAlignmentRole:
      if (colunas_[c].valor)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case Qt::ForegroundRole:
      // Voltage limits colour the fault and voltage trees; circuits hold no voltages and fall
      // through to the default colour.
      if (qual_ == Faltas)
        return j->CorTensao(j->ListaFaltas[size_t(r)].VPre, j->ListaFaltas[size_t(r)].VFalta, f, c);
      if (qual_ == Tensoes)
        return j->CorTensao(j->ListaTensoes[size_t(r)].VPre, j->ListaTensoes[size_t(r)].VFalta, f, c);
      break;
    case Qt::BackgroundRole:
      if (c == pintada_)
        return QColor(246, 246, 246);
      break;
    default:
      break;
    }
    return {};
  }

  QVariant headerData(int c, Qt::Orientation o, int papel) const override
  {
    if (o != Qt::Horizontal || c < 0 || c >= n_)
      return {};
    if (papel == Qt::DisplayRole)
      return Titulo(c);
    if (papel == Qt::TextAlignmentRole)
      return int((colunas_[c].valor ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap);
    return {};
  }

private:
  int Modelo(int r) const
  {
    switch (qual_) {
    case Faltas: return j->ListaFaltas[size_t(r)].Modelo;
    case Tensoes: return j->ListaTensoes[size_t(r)].Modelo;
    default: return j->ListaCircuitos[size_t(r)].Modelo;
    }
  }
  QString Texto(int r, int f, int c) const
  {
    switch (qual_) {
    case Faltas: return j->TextoFalta(r, f, c);
    case Tensoes: return j->TextoTensao(r, f, c);
    default: return j->TextoCircuito(r, f, c);
    }
  }
  // Index into the figure list loaded by the constructor; a negative result draws no icon.
  int Imagem(int r) const
  {
    switch (qual_) {
    case Faltas: {
      const int m = j->ListaFaltas[size_t(r)].Modelo;
      // Rows here are faulted buses, so the figures are the same 2 and 3 that the voltage tree
      // uses for a faulted bus.
      return m == 2 || m == 3 ? 3 : 2;
    }
    case Tensoes: {
      const STVolt &v = j->ListaTensoes[size_t(r)];
      // Adds two independent choices: 1 for models 2 and 3, and 2 for the faulted bus. A faulted
      // bus with model 3 gives 1 + 2 = 3, and a neighbour with another model gives 0.
      return (v.Modelo == 2 || v.Modelo == 3 ? 1 : 0) + (v.Faltosa ? 2 : 0);
    }
    default: return j->ListaCircuitos[size_t(r)].Tipo;
    }
  }
  QString Titulo(int c) const
  {
    // Units are read at each request, so Cabecalhos is enough to bring the captions up to date
    // after a switch.
    const QString v = UnidadeTensao(), i = UnidadeCorrente(), s = UnidadePotencia();
    switch (qual_) {
    case Faltas: {
      const QString t[ColunasFaltas] = {"",
                                        "Barra",
                                        "Nome",
                                        QStringLiteral("Subestação"),
                                        QStringLiteral("Tensão Pré-Falta (") + v + ")",
                                        QStringLiteral("Tensão Pré-Falta (º)"),
                                        QStringLiteral("Tensão de Falta (") + v + ")",
                                        QStringLiteral("Tensão de Falta (º)"),
                                        "Corrente de Falta (" + i + ")",
                                        QStringLiteral("Corrente de Falta (º)"),
                                        QStringLiteral("Potência de Curto-Circuito (") + s + ")",
                                        "Empresa"};
      return t[c];
    }
    case Tensoes: {
      const QString t[ColunasTensoes] = {"",
                                         "Barra",
                                         "Nome",
                                         QStringLiteral("Subestação"),
                                         QStringLiteral("Tensão Pré-Falta (") + v + ")",
                                         QStringLiteral("Tensão Pré-Falta (º)"),
                                         QStringLiteral("Tensão de Falta (") + v + ")",
                                         QStringLiteral("Tensão de Falta (º)"),
                                         QStringLiteral("Resistência Equivalente (pu)"),
                                         QStringLiteral("Reatância Equivalente (pu)"),
                                         "Empresa"};
      return t[c];
    }
    default: {
      const QString t[ColunasCircuitos] = {"",
                                           "Nome",
                                           QStringLiteral("Subestação de"),
                                           "Barra de",
                                           QStringLiteral("Subestação para"),
                                           "Barra para",
                                           "Circuito",
                                           "Corrente de  (" + i + ")",
                                           QStringLiteral("Corrente de (º)"),
                                           "Corrente para (" + i + ")",
                                           QStringLiteral("Corrente para (º)"),
                                           "Empresa"};
      return t[c];
    }
    }
  }

  // The window that owns the lists. The model keeps no copy of the records, so it must not be
  // queried once the window's lists are gone.
  TwSHORTCKT *j;
  Qual qual_;
  const Coluna *colunas_;
  int n_;
  QList<QIcon> imagens_;
  // Rows currently shown, which may lag behind the list: during a run the list grows while this
  // stays at 0.
  int linhas_ = 0;
  int pintada_ = -1;
};

// ---- The window ----------------------------------------------------------------------------------

TwSHORTCKT::TwSHORTCKT(QWidget *dono) : DialogoBase(dono)
{
  // Builds the controls by hand and in dependency order. Settings come before the trees because
  // captions use the units, the popup before the trees because they attach it, and the simulated
  // fault click last because it clears models, timer and status bar, which must exist by then.
  setObjectName("wSHORTCKT");
  setWindowTitle("Curto-Circuito");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  QFont fonte = font();
  fonte.setFamily("Tahoma");
  setFont(fonte);

  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  // Options and commands along the top.
  pnlApp = Cria<QWidget>(this, "pnlApp");
  pnlApp->setFixedHeight(110);
  auto *app_ = new QHBoxLayout(pnlApp);
  app_->setContentsMargins(4, 2, 4, 2);

  auto *grbDefeito = Cria<QGroupBox>(pnlApp, "grbDefeito", " Tipo de Defeito ");
  auto *defeito = new QHBoxLayout(grbDefeito);
  defeito->setContentsMargins(4, 0, 4, 2);
  imgFault = Cria<QLabel>(grbDefeito, "imgFault");
  imgFault->setFixedSize(80, 80);
  imgFault->setScaledContents(true);
  defeito->addWidget(imgFault);
  auto *tipos = new QGridLayout;
  tipos->setVerticalSpacing(0);
  // The id of each button is its fault type, so the group's signal passes straight to
  // radFaultClick.
  auto *grupoDefeito = new QButtonGroup(this);
  static const char *const nomes[NumeroDefeitos] = {"radABCT", "radAT",  "radBT",  "radCT", "radABT",
                                                   "radBCT",  "radCAT", "radAB",  "radBC", "radCA"};
  static const int linha[NumeroDefeitos] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3};
  static const int coluna[NumeroDefeitos] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
  for (int k = 0; k < NumeroDefeitos; ++k) {
    radDefeito[size_t(k)] = Cria<QRadioButton>(grbDefeito, nomes[k], NomeDefeito[k]);
    grupoDefeito->addButton(radDefeito[size_t(k)], k);
    tipos->addWidget(radDefeito[size_t(k)], linha[k], coluna[k]);
  }
  radDefeito[ABCT]->setChecked(true);
  defeito->addLayout(tipos);
  app_->addWidget(grbDefeito);

  pgcDefeito = Cria<QTabWidget>(pnlApp, "pgcDefeito");
  pgcDefeito->setStyleSheet("QTabBar::tab { min-width: 120px; }");
  tabBus = Cria<QWidget>(pgcDefeito, "tabBus");
  auto *bus = new QGridLayout(tabBus);
  bus->setContentsMargins(6, 2, 6, 2);
  bus->setVerticalSpacing(0);
  radAllBus = Cria<QRadioButton>(tabBus, "radAllBus", "Todas as Barras");
  radSelBus = Cria<QRadioButton>(tabBus, "radSelBus", QStringLiteral("Seleção de Barras"));
  radAllBus->setChecked(true);
  btnSelBus = Cria<QToolButton>(tabBus, "btnSelBus");
  btnSelBus->setIcon(Icone("acao/multisel"));
  btnSelBus->setText("...");
  btnSelBus->setToolTip("Selecionar Barras...");
  lblSelBus = Cria<QLabel>(tabBus, "lblSelBus", "0 selecionadas");
  bus->addWidget(radAllBus, 0, 0);
  bus->addWidget(radSelBus, 1, 0);
  bus->addWidget(btnSelBus, 1, 1);
  bus->addWidget(lblSelBus, 2, 0, 1, 2);
  bus->setColumnStretch(2, 1);
  tabLine = Cria<QWidget>(pgcDefeito, "tabLine");
  CriaPaginaLinha();
  pgcDefeito->addTab(tabBus, "Em Barras");
  pgcDefeito->addTab(tabLine, QStringLiteral("Em Linha de Transmissão"));
  app_->addWidget(pgcDefeito, 1);

  auto *grbOpcoes = Cria<QGroupBox>(pnlApp, "grbOpcoes", QStringLiteral(" Opções "));
  auto *opcoes = new QGridLayout(grbOpcoes);
  opcoes->setContentsMargins(6, 2, 6, 2);
  chkTensoesPreFalta = Cria<QCheckBox>(grbOpcoes, "chkTensoesPreFalta", QStringLiteral("Tensões Pré-Falta de 1 pu"));
  chkTensoesPreFalta->setEnabled(false);
  chkImpedanciaDefeito = Cria<QCheckBox>(grbOpcoes, "chkImpedanciaDefeito", QStringLiteral("Impedância de Defeito:"));
  edtImpedanciaReal = Cria<QLineEdit>(grbOpcoes, "edtImpedanciaReal", "0.0");
  lblImpedanciaImag = Cria<QLabel>(grbOpcoes, "lblImpedanciaImag", "+ j");
  edtImpedanciaImag = Cria<QLineEdit>(grbOpcoes, "edtImpedanciaImag", "0.1");
  lblImpedanciaPu = Cria<QLabel>(grbOpcoes, "lblImpedanciaPu", "pu");
  for (QLineEdit *e : {edtImpedanciaReal, edtImpedanciaImag}) {
    e->setFixedWidth(56);
    e->setAlignment(Qt::AlignRight);
    // Entering and leaving these fields is handled in eventFilter, which guards a run in progress
    // and validates the number.
    e->installEventFilter(this);
  }
  opcoes->addWidget(chkTensoesPreFalta, 0, 0, 1, 5);
  opcoes->addWidget(chkImpedanciaDefeito, 1, 0, 1, 5);
  opcoes->addWidget(edtImpedanciaReal, 2, 0);
  opcoes->addWidget(lblImpedanciaImag, 2, 1);
  opcoes->addWidget(edtImpedanciaImag, 2, 2);
  opcoes->addWidget(lblImpedanciaPu, 2, 3);
  opcoes->setColumnStretch(4, 1);
  // The impedance fields start hidden to match the unticked box. They keep their space while
  // hidden, so showing them does not shift the rest of the panel.
  for (QWidget *w : std::initializer_list<QWidget *>{edtImpedanciaReal, lblImpedanciaImag, edtImpedanciaImag, lblImpedanciaPu}) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    w->setVisible(false);
  }
  app_->addWidget(grbOpcoes);

  pnlBotoesAcao = Cria<QWidget>(pnlApp, "pnlBotoesAcao");
  auto *botoes = new QGridLayout(pnlBotoesAcao);
  botoes->setContentsMargins(2, 2, 2, 2);
  actExecute = Cria<QAction>(this, "actExecute", "Executar");
  btnExec = Cria<QPushButton>(pnlBotoesAcao, "btnExec", "Executar");
  btnSaveTXT = Cria<QPushButton>(pnlBotoesAcao, "btnSaveTXT", "Salvar Texto");
  btnSaveXLS = Cria<QPushButton>(pnlBotoesAcao, "btnSaveXLS", "Salvar Planilha");
  btnRelatCOnfig = Cria<QPushButton>(pnlBotoesAcao, "btnRelatCOnfig", "Configurar");
  btnHelp = Cria<QPushButton>(pnlBotoesAcao, "btnHelp", "&Ajuda");
  btnClose = Cria<QPushButton>(pnlBotoesAcao, "btnClose", "Fechar");
  btnSaveTXT->setEnabled(false);
  btnSaveXLS->setEnabled(false);
  botoes->addWidget(btnExec, 0, 0);
  botoes->addWidget(btnSaveTXT, 1, 0);
  botoes->addWidget(btnSaveXLS, 2, 0);
  botoes->addWidget(btnRelatCOnfig, 0, 1);
  botoes->addWidget(btnHelp, 1, 1);
  botoes->addWidget(btnClose, 2, 1);
  app_->addWidget(pnlBotoesAcao);
  raiz->addWidget(pnlApp);

  // Results below.
  pnlContent = Cria<QWidget>(this, "pnlContent");
  auto *conteudo = new QVBoxLayout(pnlContent);
  conteudo->setContentsMargins(4, 0, 4, 0);
  splContent = Cria<QSplitter>(pnlContent, "splContent", Qt::Vertical);
  splContent->setHandleWidth(6);
  splContent->setOpaqueResize(true);
  splContent->setChildrenCollapsible(false);
  pnlAll = Cria<QWidget>(splContent, "pnlAll");
  new QVBoxLayout(pnlAll);
  pnlAll->layout()->setContentsMargins(0, 0, 0, 0);
  pgIndividual = Cria<QTabWidget>(splContent, "pgIndividual");
  tabIndivVolt = Cria<QWidget>(pgIndividual, "tabIndivVolt");
  tabIndivCircuit = Cria<QWidget>(pgIndividual, "tabIndivCircuit");
  for (QWidget *w : {tabIndivVolt, tabIndivCircuit}) {
    new QVBoxLayout(w);
    w->layout()->setContentsMargins(2, 2, 2, 2);
  }
  pgIndividual->addTab(tabIndivVolt, QStringLiteral("Tensões nas Barras"));
  pgIndividual->addTab(tabIndivCircuit, "Correntes nos Circuitos");
  splContent->addWidget(pnlAll);
  splContent->addWidget(pgIndividual);
  splContent->setStretchFactor(0, 1);
  splContent->setStretchFactor(1, 0);
  conteudo->addWidget(splContent);
  raiz->addWidget(pnlContent, 1);

  stbShortCkt = Cria<QStatusBar>(this, "stbShortCkt");
  stbShortCkt->setSizeGripEnabled(true);
  static const int larguras[4] = {80, 120, 264, 200};
  // The panels show, in order, the bus count, the selection, the progress bar and the time; the
  // last one takes the spare width.
  for (int k = 0; k < 4; ++k) {
    stbPainel[size_t(k)] = Cria<QLabel>(stbShortCkt, QString("stbPainel%1").arg(k + 1).toUtf8().constData());
    stbPainel[size_t(k)]->setFixedWidth(larguras[k]);
    stbShortCkt->addWidget(stbPainel[size_t(k)], k == 3 ? 1 : 0);
  }
  auto *barra = new QHBoxLayout(stbPainel[2]);
  barra->setContentsMargins(4, 1, 4, 1);
  BarraProgresso = Cria<QProgressBar>(stbPainel[2], "BarraProgresso");
  BarraProgresso->setTextVisible(false);
  barra->addWidget(BarraProgresso);
  BarraProgresso->hide();
  raiz->addWidget(stbShortCkt);

  LeConfiguracao();
  ColunaOrdenacaoFaltas = ColunaOrdenacaoTensoes = ColunaOrdenacaoCircuitos = 1;
  DecrescenteFaltas = DecrescenteTensoes = DecrescenteCircuitos = false;
  CriaPopup();
  CriaArvoreFaltas();
  CriaArvoreTensoes();
  CriaArvoreCircuitos();
  // A zero-interval, single-shot timer postpones the neighbourhood rebuild until the event loop is
  // reached. Several focus changes in a row restart it, so they cost one rebuild, for the latest
  // row.
  foco_ = Cria<QTimer>(this, "foco");
  foco_->setSingleShot(true);
  foco_->setInterval(0);
  connect(foco_, &QTimer::timeout, this, [this] { ArvoreFaltasFocusChanged(linhaFoco_); });

  connect(grupoDefeito, &QButtonGroup::idClicked, this, &TwSHORTCKT::radFaultClick);
  connect(radAllBus, &QRadioButton::clicked, this, &TwSHORTCKT::radAllBusClick);
  connect(radSelBus, &QRadioButton::clicked, this, &TwSHORTCKT::radSelBusClick);
  connect(btnSelBus, &QToolButton::clicked, this, &TwSHORTCKT::btnSelBusClick);
  connect(chkImpedanciaDefeito, &QCheckBox::clicked, this, &TwSHORTCKT::chkImpedanciaDefeitoClick);
  connect(pgcDefeito, &QTabWidget::currentChanged, this, &TwSHORTCKT::pgcDefeitoChange);
  connect(actExecute, &QAction::triggered, this, &TwSHORTCKT::actExecuteExecute);
  // The button goes through the action, so both share one handler and a disabled action also
  // blocks the click.
  connect(btnExec, &QPushButton::clicked, actExecute, &QAction::trigger);
  connect(btnSaveTXT, &QPushButton::clicked, this, [this] { SalvaRelatorio(1); });
  connect(btnSaveXLS, &QPushButton::clicked, this, [this] { SalvaRelatorio(2); });
  connect(btnRelatCOnfig, &QPushButton::clicked, this, &TwSHORTCKT::Configura);
  connect(btnHelp, &QPushButton::clicked, this, [] { Ajuda(70); });
  connect(btnClose, &QPushButton::clicked, this, [this] { done(Resultado::Cancela); });

  resize(Largura, Altura);
  setMinimumSize(Largura, Altura);
  RestauraPosicaoJanela(this, Secao);
  const int split = Configuracao().value(ChaveEm(Secao, Chave::Split), AlturaIndividual).toInt();
  // The upper pane gets what is left after the 110-pixel option panel and the stored lower height,
  // with a floor of 50. A 700-pixel window with a split of 220 gives 370 and 220.
  splContent->setSizes({std::max(height() - 110 - split, 50), split});
  radFaultClick(ABCT);
  ActionListUpdate();
}

TwSHORTCKT::~TwSHORTCKT()
{
  // The worker calls back into this window, so it has to end before members are destroyed.
  // Continua after Para lets a paused worker move on to its next check and leave; Espera would
  // otherwise wait for a thread that cannot proceed.
  if (Thread && Executando) {
    Thread->Para();
    Thread->Continua();
    Thread->Espera();
  }
  // The network is never left split, whatever way the window goes.
  if (ltaux[TERM01] || ltaux[TERM02] || subfalta_) {
    // The application was built on the divided network, so it is dropped before that network is
    // put back.
    app.reset();
    DesfazDivisao();
  }
  // The lists are members and disappear before the base class deletes the child widgets. Detaching
  // the views first keeps them from asking a model for records that no longer exist.
  for (QTreeView *a : {ArvoreFaltas, ArvoreTensoes, ArvoreCircuitos})
    a->setModel(nullptr);
  GravaConfiguracao();
}

void TwSHORTCKT::LeConfiguracao()
{
  QSettings &c = Configuracao();
  // Reads a number and falls back to the default when the stored text does not convert or is
  // infinite or NaN, either of which would upset the limit comparisons.
  auto real = [&c](const char *chave, double padrao) {
    bool ok = false;
    const double v = c.value(ChaveEm(Secao, chave), padrao).toDouble(&ok);
    return ok && std::isfinite(v) ? v : padrao;
  };
  SinalizaLimites = c.value(ChaveEm(Secao, Chave::Vlim), true).toBool();
  Vmin = real(Chave::Vlow, 0.8);
  Vmax = real(Chave::Vhigh, 1.2);
  CorrentePu = c.value(ChaveEm(Secao, Chave::Ipu), true).toBool();
  TensaoPu = c.value(ChaveEm(Secao, Chave::Vpu), true).toBool();
  PotenciaPu = c.value(ChaveEm(Secao, Chave::Spu), true).toBool();
  bool ok = false;
  const int n = c.value(ChaveEm(Secao, Chave::NumViz), 2).toInt(&ok);
  // Zero is a valid setting meaning no limit on levels; a negative or unreadable value becomes 2.
  NiveisVizinhanca = ok && n >= 0 ? n : 2;
}

void TwSHORTCKT::GravaConfiguracao()
{
  GravaPosicaoJanela(this, Secao);
  QSettings &c = Configuracao();
  c.setValue(ChaveEm(Secao, Chave::Split), pgIndividual->height());
  c.setValue(ChaveEm(Secao, Chave::Vlim), SinalizaLimites);
  c.setValue(ChaveEm(Secao, Chave::Vhigh), Vmax);
  c.setValue(ChaveEm(Secao, Chave::Vlow), Vmin);
  c.setValue(ChaveEm(Secao, Chave::Ipu), CorrentePu);
  c.setValue(ChaveEm(Secao, Chave::Vpu), TensaoPu);
  c.setValue(ChaveEm(Secao, Chave::Spu), PotenciaPu);
  c.setValue(ChaveEm(Secao, Chave::NumViz), NiveisVizinhanca);
}

void TwSHORTCKT::CriaPopup()
{
  ppmUnidades = Cria<QMenu>(this, "ppmUnidades");
  // Builds one submenu with two mutually exclusive unit actions and returns them through the last
  // two references. The action group provides the exclusivity that mnuRelatClick counts on when it
  // tests just one action of each pair.
  auto par = [this](const char *menu, const QString &titulo, const char *n1, const char *t1, const char *n2,
                    const char *t2, QAction *&a1, QAction *&a2) {
    QMenu *m = ppmUnidades->addMenu(titulo);
    m->setObjectName(menu);
    auto *g = new QActionGroup(m);
    a1 = Cria<QAction>(m, n1, t1);
    a2 = Cria<QAction>(m, n2, t2);
    for (QAction *a : {a1, a2}) {
      a->setCheckable(true);
      g->addAction(a);
      m->addAction(a);
      connect(a, &QAction::triggered, this, &TwSHORTCKT::mnuRelatClick);
    }
  };
  par("mnuRelatI", "Unidade Correntes", "mnuRelatIpu", "pu", "mnuRelatIA", "A", mnuRelatIpu, mnuRelatIA);
  par("mnuRelatV", QStringLiteral("Unidade Tensões"), "mnuRelatVpu", "pu", "mnuRelatVkV", "kV", mnuRelatVpu,
      mnuRelatVkV);
  par("mnuRelatS", QStringLiteral("Unidade Potências"), "mnuRelatSpu", "pu", "mnuRelatSMVA", "MVA", mnuRelatSpu,
      mnuRelatSMVA);
  ppmUnidades->addSeparator();
  mnuShowContrib = ppmUnidades->addMenu("");
  mnuShowContrib->setObjectName("mnuShowContrib");
  static const struct
  {
    const char *nome, *titulo;
    int tag;
  } niveis[] = {{"mnuShowAll", "Mostrar &Todos", 8},   {nullptr, nullptr, 0},
                {"mnuShowp5", "+ 5 Níveis", 7},        {"mnuShowp1", "+1 Nível", 6},
                {"mnuShowm1", "-1 Nível", 5},          {"mnuShowm5", "-5 Níveis", 4},
                {nullptr, nullptr, 0},                 {"mnuShow3", "Mostrar 3 Níveis", 3},
                {"mnuShow2", "Mostrar 2 Níveis", 2},   {"mnuShow1", "Mostrar 1 Nível", 1}};
  for (const auto &n : niveis) {
    if (!n.nome) {
      mnuShowContrib->addSeparator();
      continue;
    }
    QAction *a = Cria<QAction>(mnuShowContrib, n.nome, QString::fromUtf8(n.titulo));
    mnuShowContrib->addAction(a);
    const int tag = n.tag;
    connect(a, &QAction::triggered, this, [this, tag] { mnuShowLevelClick(tag); });
  }
  ppmUnidades->addSeparator();
  mnuRelatConfigurar = Cria<QAction>(ppmUnidades, "mnuRelatConfigurar", QStringLiteral("Configurar Relatório..."));
  ppmUnidades->addAction(mnuRelatConfigurar);
  ppmUnidades->addSeparator();
  mnuSaveTXT = Cria<QAction>(ppmUnidades, "mnuSaveTXT", "Salvar como Texto");
  mnuSaveXLS = Cria<QAction>(ppmUnidades, "mnuSaveXLS", "Salvar como Planilha");
  ppmUnidades->addAction(mnuSaveTXT);
  ppmUnidades->addAction(mnuSaveXLS);
  mnuSaveTXT->setEnabled(false);
  mnuSaveXLS->setEnabled(false);
  connect(ppmUnidades, &QMenu::aboutToShow, this, &TwSHORTCKT::ppmUnidadesPopup);
  connect(mnuRelatConfigurar, &QAction::triggered, this, &TwSHORTCKT::Configura);
  connect(mnuSaveTXT, &QAction::triggered, this, [this] { SalvaRelatorio(1); });
  connect(mnuSaveXLS, &QAction::triggered, this, [this] { SalvaRelatorio(2); });
}

namespace {

// Shared set-up for the three trees. The model is attached before the widths are applied, since
// the header has no sections to resize until a model provides columns.
QTreeView *CriaArvore(QWidget *pai, const char *nome, QAbstractItemModel *modelo, const Coluna *colunas, int n,
                      QMenu *popup)
{
  auto *a = Cria<QTreeView>(pai, nome);
  pai->layout()->addWidget(a);
  a->setModel(modelo);
  a->setSelectionBehavior(QAbstractItemView::SelectRows);
  a->setSelectionMode(QAbstractItemView::SingleSelection);
  a->setUniformRowHeights(true);
  a->setAllColumnsShowFocus(true);
  a->setItemDelegate(new DelegadoGrade(a));
  QHeaderView *h = a->header();
  h->setStretchLastSection(false);
  h->setSectionsClickable(true);
  h->setFixedHeight(34);
  h->setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | int(Qt::TextWordWrap)));
  for (int c = 0; c < n; ++c)
    h->resizeSection(c, colunas[c].largura);
  a->setContextMenuPolicy(Qt::CustomContextMenu);
  // The point arrives in viewport coordinates, so it is mapped from the viewport; mapping from the
  // tree itself would put the menu too high by the header.
  QObject::connect(a, &QTreeView::customContextMenuRequested, a,
                   [a, popup](const QPoint &p) { popup->popup(a->viewport()->mapToGlobal(p)); });
  return a;
}

} // namespace

void TwSHORTCKT::CriaArvoreFaltas()
{
  modeloFaltas_ = new ModeloArvore(this, ModeloArvore::Faltas, ColFaltas, ColunasFaltas, "curtobarra");
  ArvoreFaltas = CriaArvore(pnlAll, "ArvoreFaltas", modeloFaltas_, ColFaltas, ColunasFaltas, ppmUnidades);
  connect(ArvoreFaltas->header(), &QHeaderView::sectionClicked, this, &TwSHORTCKT::OrdenaFaltas);
  // Connected after the model is set, because setting a model gives the view a new selection model
  // and would leave this connection on the old one.
  connect(ArvoreFaltas->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &atual) {
            linhaFoco_ = atual;
            if (atual.isValid())
              foco_->start();
          });
  AtualizaTitulosFaltas();
}

void TwSHORTCKT::CriaArvoreTensoes()
{
  modeloTensoes_ = new ModeloArvore(this, ModeloArvore::Tensoes, ColTensoes, ColunasTensoes, "curtobarra");
  ArvoreTensoes = CriaArvore(tabIndivVolt, "ArvoreTensoes", modeloTensoes_, ColTensoes, ColunasTensoes, ppmUnidades);
  connect(ArvoreTensoes->header(), &QHeaderView::sectionClicked, this, &TwSHORTCKT::OrdenaTensoes);
  AtualizaTitulosTensoes();
}

void TwSHORTCKT::CriaArvoreCircuitos()
{
  modeloCircuitos_ = new ModeloArvore(this, ModeloArvore::Circuitos, ColCircuitos, ColunasCircuitos, "curtodisp");
  ArvoreCircuitos =
      CriaArvore(tabIndivCircuit, "ArvoreCircuitos", modeloCircuitos_, ColCircuitos, ColunasCircuitos, ppmUnidades);
  connect(ArvoreCircuitos->header(), &QHeaderView::sectionClicked, this, &TwSHORTCKT::OrdenaCircuitos);
  AtualizaTitulosCircuitos();
}

void TwSHORTCKT::AtualizaTitulosFaltas() { modeloFaltas_->Cabecalhos(); }
void TwSHORTCKT::AtualizaTitulosTensoes() { modeloTensoes_->Cabecalhos(); }
void TwSHORTCKT::AtualizaTitulosCircuitos() { modeloCircuitos_->Cabecalhos(); }

// ---- Life cycle ----------------------------------------------------------------------------------

void TwSHORTCKT::CriaAplicativo()
{
  // Leaves an existing application untouched, so it can be called whenever one is needed. After a
  // failure, or with no system loaded, app stays null, and callers must test it.
  if (app)
    return;
  // The message text is kept aside and shown after the inner block, when the wait indicator has
  // been removed.
  QString erro;
  {
    Espera espera(Texto(1069));
    try {
      if (SistemaAtual)
        app = std::make_unique<SHORTCKT>(SistemaAtual, 2);
    } catch (const EXCEPTION &e) {
      erro = DoMotor(e.msg());
    } catch (...) {
      erro = Texto(1020);
    }
  }
  if (!erro.isEmpty()) {
    app.reset();
    MsgErro(erro);
  }
}

// Buses in engine order, converted from its 1-based numbering; empty when there is no application.
std::vector<BARRA *> TwSHORTCKT::BarrasDoAplicativo() const
{
  std::vector<BARRA *> r;
  if (!app)
    return r;
  r.reserve(size_t(app->maxbarra()));
  for (int i = 1; i <= app->maxbarra(); ++i)
    r.push_back(app->barra(i));
  return r;
}

void TwSHORTCKT::FormShow()
{
  CriaAplicativo();
  if (!app) {
    // With a system present, CriaAplicativo has already reported the failure, so the window closes
    // itself. The close is queued because this code still runs while the window is being shown.
    // Without a system the window stays open after a warning, with Run disabled.
    if (SistemaAtual)
      QTimer::singleShot(0, this, [this] { done(Resultado::Cancela); });
    else
      MsgAvisoId(1030);
    ActionListUpdate();
    return;
  }
  BarrasSelecionadas = BarrasDoAplicativo();
  // Unbalanced faults need phase quantities, so a single bus with another model restricts the
  // choice to ABC-T.
  const bool fases = std::all_of(BarrasSelecionadas.begin(), BarrasSelecionadas.end(),
                                 [](BARRA *b) { return b->model3ph() == MOD_PHASES; });
  if (BarrasSelecionadas.empty()) {
    btnExec->setEnabled(false);
    btnSelBus->setEnabled(false);
    btnSelLine->setEnabled(false);
    MsgAvisoId(1030);
  }
  for (int k = 1; k < NumeroDefeitos; ++k)
    radDefeito[size_t(k)]->setEnabled(fases);
  radDefeito[ABCT]->setChecked(true);
  radFaultClick(ABCT);
  radAllBus->setChecked(true);
  // Called explicitly because setChecked does not emit clicked. It fills the selection with the
  // application's buses and clears old results.
  radAllBusClick();
}

bool TwSHORTCKT::PodeFechar(int)
{
  return ConfirmaInterrupcao();
}

void TwSHORTCKT::FormClose(int)
{
  // Results go first, as they describe the network about to change, then the line is made whole
  // and the application released.
  LimpaResultados();
  RestauraLinha();
  app.reset();
}

// Gate called before an option changes or the window closes. True means nothing is running any
// more, either because no run was active or because the user agreed to stop it. False means the
// run goes on and the caller must leave everything as it is.
bool TwSHORTCKT::ConfirmaInterrupcao()
{
  if (!Thread || !Executando)
    return true;
  const long long inicio = Relogio();
  Thread->Pausa();
  // The question takes the focus from an impedance field; this flag keeps eventFilter from
  // treating that as the end of an edit.
  perguntando_ = true;
  const int r = MsgConfirmacao(Texto(1067) + "\n" + Texto(1078));
  perguntando_ = false;
  // Time spent on the question is accumulated and later subtracted, so the remaining-time estimate
  // and the final duration count calculation alone.
  pausado_ += Relogio() - inicio;
  // The run may have ended while the question was open.
  if (!Thread || !Executando)
    return r == Resposta::Sim;
  if (r != Resposta::Sim) {
    if (wMSG)
      wMSG->Mensagem(Texto(1067), -1, 100);
    Thread->Continua();
    return false;
  }
  if (wMSG)
    wMSG->close();
  // The worker is still paused here. The stop request is set before it resumes, so it finds the
  // request at its next check and does not begin another bus.
  Thread->Para();
  Thread->Continua();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Thread->Espera();
  QApplication::restoreOverrideCursor();
  Executando = false;
  return true;
}

// Returns the window to its uncalculated state. Resetting Calculado is what makes Run available
// again, so option handlers that affect the outcome end up here.
void TwSHORTCKT::LimpaResultados()
{
  // A rebuild may be queued for a row that is about to disappear.
  foco_->stop();
  LimpaCircuitos();
  LimpaTensoes();
  LimpaFaltas();
  stbPainel[3]->clear();
  BarraProgresso->hide();
  Calculado = false;
  ActionListUpdate();
}

void TwSHORTCKT::LimpaFaltas()
{
  ListaFaltas.clear();
  recusadas_.clear();
  modeloFaltas_->Refaz(0);
}

void TwSHORTCKT::LimpaTensoes()
{
  ListaTensoes.clear();
  modeloTensoes_->Refaz(0);
}

void TwSHORTCKT::LimpaCircuitos()
{
  ListaCircuitos.clear();
  modeloCircuitos_->Refaz(0);
}

void TwSHORTCKT::HabilitaSalvar(bool habilita)
{
  for (QWidget *w : std::initializer_list<QWidget *>{btnSaveTXT, btnSaveXLS})
    w->setEnabled(habilita);
  mnuSaveTXT->setEnabled(habilita);
  mnuSaveXLS->setEnabled(habilita);
  btnSaveSys->setEnabled(habilita);
}

// Recomputes captions and enabled states from the current data. Call it after changing the
// selection, the line, the application or the run flags, as nothing here updates by itself.
void TwSHORTCKT::ActionListUpdate()
{
  stbPainel[0]->setText(app ? QString::number(app->maxbarra()) + " barra(s)" : QString());
  const bool barras = pgcDefeito->currentWidget() == tabBus;
  const QString selecionadas = QString::number(BarrasSelecionadas.size()) + " selecionada(s)";
  stbPainel[1]->setText(barras ? selecionadas : QString());
  lblSelBus->setText(selecionadas);
  // The application is rebuilt at the run after a split or restore deleted it.
  actExecute->setEnabled(SistemaAtual && !Calculado && (barras ? !BarrasSelecionadas.empty() : ltcc != nullptr));
  btnExec->setEnabled(actExecute->isEnabled());
  // Follows the published rows and not the list, so saving stays off while a run is still filling
  // it.
  HabilitaSalvar(modeloFaltas_->Linhas() > 0);
  tkbDistancia->setVisible(ltcc != nullptr);
  lblDistancia->setVisible(ltcc != nullptr);
}

// ---- Options -------------------------------------------------------------------------------------

void TwSHORTCKT::radFaultClick(int tag)
{
  if (!ConfirmaInterrupcao())
    return;
  // The type is used as an array index and in figure names, so it is held within the table.
  TipoDefeito = std::clamp(tag, 0, NumeroDefeitos - 1);
  imgFault->setPixmap(Figura("defeito/" + QString::number(TipoDefeito), QSize(80, 80)));
  imgFault->repaint();
  LimpaResultados();
}

void TwSHORTCKT::radAllBusClick()
{
  if (!ConfirmaInterrupcao() || !app)
    return;
  btnSelBus->setEnabled(false);
  BarrasSelecionadas = BarrasDoAplicativo();
  LimpaResultados();
}

void TwSHORTCKT::radSelBusClick()
{
  if (!ConfirmaInterrupcao())
    return;
  // The earlier selection is kept, so after switching from all buses the user starts from the full
  // set and narrows it in the selector.
  btnSelBus->setEnabled(app && app->maxbarra() > 0);
  LimpaResultados();
}

void TwSHORTCKT::btnSelBusClick()
{
  if (!ConfirmaInterrupcao() || !SistemaAtual)
    return;
  {
    TwSELECTOR sel(this, Texto(1079), SistemaAtual->area());
    sel.SetMultiSelect(true);
    sel.Opcoes = {TwSELECTOR::selBarras};
    // The dialog opens with the current choice marked. Cancelling keeps that choice, but the
    // results are cleared in either case.
    for (BARRA *b : BarrasSelecionadas)
      sel.AdicionaBarraSelecionada(b);
    if (sel.exec() == Resultado::Ok)
      BarrasSelecionadas = sel.Barras;
  }
  LimpaResultados();
}

void TwSHORTCKT::chkImpedanciaDefeitoClick()
{
  if (!ConfirmaInterrupcao())
    return;
  const bool v = chkImpedanciaDefeito->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{edtImpedanciaReal, lblImpedanciaImag, edtImpedanciaImag, lblImpedanciaPu})
    w->setVisible(v);
  LimpaResultados();
}

// Runs when an impedance field gains the focus during a run. If the user declines to stop, the
// focus is moved elsewhere so the field cannot be edited under the calculation.
bool TwSHORTCKT::edtImpedanciaEnter()
{
  if (ConfirmaInterrupcao())
    return true;
  if (wMSG && wMSG->isVisible())
    wMSG->setFocus();
  else
    btnClose->setFocus();
  return false;
}

void TwSHORTCKT::edtImpedanciaExit(QLineEdit *edt)
{
  if (EhNumero(edt->text())) {
    LimpaResultados();
    return;
  }
  QApplication::beep();
  // The focus change is still in progress at this point, so the return to the field is queued for
  // after it. Passing edt as context cancels the call if the field is destroyed first.
  QTimer::singleShot(0, edt, [edt] { edt->setFocus(); });
}

bool TwSHORTCKT::eventFilter(QObject *objeto, QEvent *evento)
{
  // The filter only observes: the event always goes on to the base class, so the fields keep their
  // normal behaviour.
  auto *edt = qobject_cast<QLineEdit *>(objeto);
  if (edt && (edt == edtImpedanciaReal || edt == edtImpedanciaImag)) {
    if (evento->type() == QEvent::FocusIn && Executando)
      edtImpedanciaEnter();
    // During a run the value waits for the next one: nothing is cleared under the worker.
    else if (evento->type() == QEvent::FocusOut && !perguntando_ && !Executando && isVisible())
      edtImpedanciaExit(edt);
  }
  return DialogoBase::eventFilter(objeto, evento);
}

void TwSHORTCKT::pgcDefeitoChange()
{
  if (!ConfirmaInterrupcao()) {
    // The page has already changed when this signal arrives, so a refusal has to switch back.
    // Signals are blocked meanwhile, or the return would enter this handler again and repeat the
    // question.
    QSignalBlocker b(pgcDefeito);
    pgcDefeito->setCurrentWidget(pgcDefeito->currentWidget() == tabBus ? tabLine : tabBus);
    return;
  }
  LimpaResultados();
  RestauraLinha();
}

// ---- The run -------------------------------------------------------------------------------------

void TwSHORTCKT::DefineImpedancias()
{
  Zdefeito = 0.0;
  if (chkImpedanciaDefeito->isChecked()) {
    auto valor = [](const QLineEdit *e) { return EhNumero(e->text()) ? TextoParaReal(e->text()) : 0.0; };
    Zdefeito = complex(valor(edtImpedanciaReal), valor(edtImpedanciaImag));
  }
  const Impedancias z = ImpedanciasDefeito(TipoDefeito, Zdefeito);
  Zterra = z.terra;
  for (int k = 0; k < 3; ++k)
    Zfase[k] = z.fase[k];
}

void TwSHORTCKT::actExecuteExecute()
{
  // A finished calculation blocks a new one until LimpaResultados resets the flag, since the same
  // inputs would give the same results.
  if (Executando || Calculado)
    return;
  DefineImpedancias();
  if (pgcDefeito->currentWidget() == tabBus) {
    // PosicaoDivisao is the slider position at which the line is split, and 0 means not split. A
    // bus run needs the whole line, so a split left by an earlier line run is undone here.
    if (PosicaoDivisao != 0)
      RestauraLinha();
    ListaFaltas.reserve(BarrasSelecionadas.size());
    BarraProgresso->setMaximum(int(BarrasSelecionadas.size()));
  } else {
    const int posicao = tkbDistancia->value();
    // An unchanged position reuses the existing split. Otherwise the old one is undone before
    // dividing again, and the slider's percentage becomes a fraction: 25 gives 0.25. The position
    // is recorded after success, so a failed division is not mistaken for a split.
    if (posicao != PosicaoDivisao) {
      if (PosicaoDivisao != 0)
        RestauraLinha();
      if (!DivideLinha(posicao * 0.01))
        return;
      PosicaoDivisao = posicao;
    }
    BarraProgresso->setMaximum(1);
  }
  if (BarrasSelecionadas.empty())
    return;
  if (wMSG)
    wMSG->Mensagem(Texto(1067), -1, 100);
  BarraProgresso->setValue(0);
  BarraProgresso->show();
  // Done after the line handling because splitting or restoring discards the application; building
  // it earlier would describe the previous network.
  if (!app)
    CriaAplicativo();
  if (!app) {
    BarraProgresso->hide();
    return;
  }
  HabilitaSalvar(false);
  // Both flags are set before the thread starts, so a second click returns at the top and the
  // impedance fields already count as in use.
  Executando = Calculado = true;
  pausado_ = 0;
  LimpaCircuitos();
  LimpaTensoes();
  LimpaFaltas();
  ActionListUpdate();
  // The worker picks up the bus list, the application pointer and the impedances in its
  // constructor, so they must be final by now. It holds a plain pointer to the application, which
  // therefore has to stay alive until the thread has ended.
  auto *t = new TSHORTCKTThread(this);
  t->ApagaAoTerminar(true);
  Thread = t;
  t->Inicia();
}

// Receives one finished bus while the worker waits. The engine still holds this fault's solution,
// which is what PreencheFalta reads, so the call must come before the next fault is applied.
void TwSHORTCKT::AtualizaProgresso(STFault &&r, BARRA *barra, bool recusada)
{
  // Copied out because the record may be moved into the list before the index is needed again.
  const int indice = r.Indice;
  if (recusada)
    recusadas_.push_back(barra);
  else {
    PreencheFalta(r, barra);
    ListaFaltas.push_back(std::move(r));
  }
  BarraProgresso->setValue(indice);
  const double n = double(BarrasSelecionadas.size());
  const double decorrido = double(Relogio() - Thread->inicio - pausado_) * 0.001;
  // Scales the elapsed time by the ratio of buses left to buses done: 2 s at index 10 of 50 gives
  // 2 * 40 / 10 = 8 s. The divisor is at least 1 for the first bus, and the result is never
  // negative.
  const double restante = std::max(0.0, decorrido * (n - indice) / std::max(indice, 1));
  const long long s = std::llround(restante);
  const QString tempo = QString::asprintf("%02lldh %02lldm %02llds", (s / 3600) % 24, (s / 60) % 60, s % 60);
  stbPainel[3]->setText(QString(Texto(1178)).replace("%s", tempo));
}

// Ends a run in the window: sort, publish the rows, report times, then release the controls. It
// touches widgets, so it must be called in the GUI thread. Message boxes come last, when
// Executando is already false and the window is consistent.
void TwSHORTCKT::FimCalculo()
{
  std::stable_sort(ListaFaltas.begin(), ListaFaltas.end(),
                   [this](const STFault &a, const STFault &b) { return ComparaFaltas(a, b) < 0; });
  HabilitaSalvar(true);
  if (Thread)
    stbPainel[3]->setText(
        QString::asprintf("Tempo de cálculo = %6.3f s", double(Thread->fim - Thread->inicio - pausado_) * 0.001));
  BarraProgresso->hide();
  // Published after the sort, so row numbers and list positions agree from the first paint.
  modeloFaltas_->Refaz(int(ListaFaltas.size()));
  if (wPERF && app) {
    static const struct
    {
      int slot;
      const char *titulo;
    } etapas[] = {{2, "+ Tempo de montagem da matriz Ybarra"},
                  {3, "+ Tempo de fatoração da matriz Ybarra"},
                  {4, "+ Tempo de cálculo das matrizes de defeito"},
                  {5, "+ Tempo de cálculo das colunas de Zbarra"},
                  {7, "    Tempo de solução do sistema linear"},
                  {9, "+ Tempo de cálculo das correntes de defeito"},
                  {8, "+ Tempo de cálculo das tensões de defeito"},
                  {1, "= Tempo total de cálculo de curto-circuito"}};
    wPERF->Inicia("Curto-Circuito");
    for (const auto &e : etapas)
      wPERF->Adiciona(QString::fromUtf8(e.titulo), TempoCronometro(app->cronometro, e.slot) * 1e-6);
  }
  if (wMSG)
    wMSG->close();
  Executando = false;
  // Stored as days since the Unix epoch, with the time of day as the fraction: 43200000 ms is 0.5,
  // noon UTC of the first day.
  InstanteCalculo = QDateTime::currentDateTime().toMSecsSinceEpoch() / 86400000.0;
  ActionListUpdate();
  // Refused buses have no row in the tree, so this list is where the user learns about them.
  if (!recusadas_.empty()) {
    QStringList nomes;
    for (BARRA *b : recusadas_)
      nomes << Nome(b->name()) + " [" + QString::number(b->num()) + "]";
    MsgAviso(QStringLiteral("Curto-circuito não calculado nas barras fora das ilhas ativas: ") + nomes.join(", "));
  }
  if (Thread && !Thread->Erro().isEmpty())
    MsgErro(Thread->Erro());
}

// ---- Records -------------------------------------------------------------------------------------

void TwSHORTCKT::PreencheFalta(STFault &r, BARRA *b) const
{
  Identidade(r, b, ",");
  // The bus state still holds the pre-fault solution during a run; the fault values below come
  // from the application's own result for the last fault applied.
  TensoesBarra(b, r.VPre, r.AngVPre);
  const complex v[6] = {app->tensao(1, PU), app->tensao(2, PU), app->tensao(3, PU),
                        app->tensao1(PU),   app->tensao2(PU),   app->tensao0(PU)};
  Polar(v, r.VFalta, r.AngVFalta);
  const complex i[6] = {app->corrente(1, PU), app->corrente(2, PU), app->corrente(3, PU),
                        app->corrente1(PU),   app->corrente2(PU),   app->corrente0(PU)};
  Polar(i, r.IFalta, r.AngIFalta);
  // Picks the current that represents the fault: positive sequence for ABC-T and the faulted phase
  // for one phase to ground. Other types have no single current, so they store 0 and TextoFalta
  // leaves the power column blank.
  switch (TipoDefeito) {
  case ABCT: r.ICurto = r.IFalta[3]; break;
  case AT: r.ICurto = r.IFalta[0]; break;
  case BT: r.ICurto = r.IFalta[1]; break;
  case CT: r.ICurto = r.IFalta[2]; break;
  default: r.ICurto = 0.0; break;
  }
  r.Vnom = b->vnom();
}

// First half of a neighbour's record. It has to run before the fault is written to the buses,
// because PreencheTensoesFalta later reads the same state for the second half.
void TwSHORTCKT::PreencheTensoesPreFalta(STVolt &r, BARRA *b) const
{
  Identidade(r, b, ", ");
  TensoesBarra(b, r.VPre, r.AngVPre);
  r.Vnom = b->vnom();
}

void TwSHORTCKT::PreencheTensoesFalta(STVolt &r, BARRA *b) const
{
  TensoesBarra(b, r.VFalta, r.AngVFalta);
  const complex z1 = app->impedancia1(b), z2 = app->impedancia2(b), z0 = app->impedancia0(b);
  r.R1 = z1.real();
  r.X1 = z1.imag();
  r.R2 = z2.real();
  r.X2 = z2.imag();
  r.R0 = z0.real();
  r.X0 = z0.imag();
}

// A shunt has one bus, which is placed on the second side of the record; the first side stays
// blank, and Serie tells TextoCircuito not to print a current for it.
void TwSHORTCKT::PreencheCircuitoShunt(SHUNT *d)
{
  STCircuit r;
  r.Serie = false;
  r.Tipo = TipoCircuito(d);
  r.Modelo = d->model3ph();
  r.Nome = Nome(d->name());
  r.Empresa = d->owner() ? Nome(d->owner()->name()) : QStringLiteral(" ");
  r.Circuito = d->cir();
  BARRA *b = d->no() ? d->no()->barra() : nullptr;
  Lado(b, r.Numero02, r.Nome02, r.Subestacao02, r.Area02);
  if (const STATEsht *st = d->state()) {
    const complex i[6] = {st->correnteA(PU),   st->correnteB(PU),   st->correnteC(PU),
                          st->correntepos(PU), st->correnteneg(PU), st->correntezer(PU)};
    for (int k = 0; k < 6; ++k) {
      r.I02[size_t(k)] = std::abs(i[k]);
      r.AngI02[size_t(k)] = AnguloOposto(i[k]);
    }
  }
  // Both sides get the bus voltage, so ampere sorting on the unused first side divides by the same
  // nominal value.
  r.Vnom01 = r.Vnom02 = b ? b->vnom() : 0.0;
  ListaCircuitos.push_back(std::move(r));
}

void TwSHORTCKT::PreencheCircuitoSerie(SERIE *d)
{
  STCircuit r;
  r.Serie = true;
  r.Tipo = TipoCircuito(d);
  r.Modelo = d->model3ph();
  r.Nome = Nome(d->name());
  r.Empresa = d->owner() ? Nome(d->owner()->name()) : QStringLiteral(" ");
  r.Circuito = d->cir();
  Lado(d->barra01(), r.Numero01, r.Nome01, r.Subestacao01, r.Area01);
  Lado(d->barra02(), r.Numero02, r.Nome02, r.Subestacao02, r.Area02);
  if (const STATEser *st = d->state())
    for (int t = 1; t <= 2; ++t) {
      const complex i[6] = {st->correnteA(t, PU),   st->correnteB(t, PU),   st->correnteC(t, PU),
                            st->correntepos(t, PU), st->correnteneg(t, PU), st->correntezer(t, PU)};
      Componentes &m = t == 1 ? r.I01 : r.I02;
      Componentes &a = t == 1 ? r.AngI01 : r.AngI02;
      for (int k = 0; k < 6; ++k) {
        m[size_t(k)] = std::abs(i[k]);
        // The second side is shown with its direction reversed, so 100 degrees at terminal 2 is
        // listed as -80. This lets a current passing through the device be read with one direction
        // on both sides.
        a[size_t(k)] = t == 1 ? Angulo(i[k]) : AnguloOposto(i[k]);
      }
    }
  r.Vnom01 = d->barra01() ? d->barra01()->vnom() : 0.0;
  r.Vnom02 = d->barra02() ? d->barra02()->vnom() : 0.0;
  ListaCircuitos.push_back(std::move(r));
}

// ---- Neighbourhood -------------------------------------------------------------------------------

QModelIndex TwSHORTCKT::LinhaFaltaSelecionada() const
{
  const QModelIndexList s = ArvoreFaltas->selectionModel()->selectedRows();
  return s.isEmpty() ? QModelIndex() : s.first();
}

// Recomputes the selected fault for its surroundings. Pre-fault voltages are read first, the fault
// is applied and written to the neighbouring buses, records are copied out, and the bus states are
// then put back. A child row leads to its parent's record.
void TwSHORTCKT::ArvoreFaltasFocusChanged(const QModelIndex &linha)
{
  if (!linha.isValid() || !app || Executando)
    return;
  const int registro = ModeloArvore::Registro(linha);
  if (registro < 0 || registro >= int(ListaFaltas.size()))
    return;
  const STFault &falta = ListaFaltas[size_t(registro)];
  // Indice is the bus's place in BarrasSelecionadas and survives sorting of the fault list, which
  // is why the selection must not change while results are shown.
  if (falta.Indice < 0 || falta.Indice >= int(BarrasSelecionadas.size()))
    return;
  BARRA *bf = BarrasSelecionadas[size_t(falta.Indice)];
  Espera espera(Texto(1068));
  // The faulted bus is put in by hand because BuscaVizinhas leaves its starting bus out. A level
  // setting of 0 becomes INT_MAX, that is, everything connected.
  std::vector<BARRA *> vizinhas{bf};
  BuscaVizinhas(bf, vizinhas, NiveisVizinhanca == 0 ? INT_MAX : NiveisVizinhanca);
  LimpaTensoes();
  LimpaCircuitos();
  ListaTensoes.reserve(vizinhas.size());
  for (BARRA *b : vizinhas) {
    STVolt v;
    PreencheTensoesPreFalta(v, b);
    v.Faltosa = b == bf;
    ListaTensoes.push_back(std::move(v));
  }
  QString erro;
  {
    // The states are saved before the guard exists, so its destructor always has something to
    // restore. The guard ends with this block, after the records have been filled with copies and
    // before the error message is shown.
    app->salvabarras(vizinhas);
    RestauraEstado restaura{app.get(), vizinhas};
    try {
      // Only the listed buses and their devices are written: the rebuild follows the listing's size.
      if (app->aplica(bf, Zterra, Zfase[0], Zfase[1], Zfase[2], 0))
        app->posfalta(vizinhas);
      // Pairs records and buses by position, which holds because the list was filled in the order
      // of vizinhas and is not sorted until later.
      for (size_t k = 0; k < vizinhas.size(); ++k)
        PreencheTensoesFalta(ListaTensoes[k], vizinhas[k]);
      for (BARRA *b : vizinhas) {
        for (int i = 1; i <= b->maxshunt(); ++i)
          PreencheCircuitoShunt(b->shunt(i));
        // A series device is reachable from both of its buses, so it is taken just from its first
        // one. A line from bus 5 to bus 7 is added when 5 is visited and skipped at 7.
        for (int i = 1; i <= b->maxserie(); ++i)
          if (b->serie(i)->barra01() == b)
            PreencheCircuitoSerie(b->serie(i));
      }
    } catch (const EXCEPTION &e) {
      erro = DoMotor(e.msg());
    }
  }
  std::stable_sort(ListaTensoes.begin(), ListaTensoes.end(),
                   [this](const STVolt &a, const STVolt &b) { return ComparaTensoes(a, b) < 0; });
  std::stable_sort(ListaCircuitos.begin(), ListaCircuitos.end(),
                   [this](const STCircuit &a, const STCircuit &b) { return ComparaCircuitos(a, b) < 0; });
  modeloTensoes_->Refaz(int(ListaTensoes.size()));
  modeloCircuitos_->Refaz(int(ListaCircuitos.size()));
  if (!erro.isEmpty())
    MsgErro(erro);
}

void TwSHORTCKT::mnuShowLevelClick(int tag)
{
  int &n = NiveisVizinhanca;
  switch (tag) {
  case 8: n = 0; break;
  case 7: n += 5; break;
  case 6: n += 1; break;
  // Reductions stop at 1, because 0 would mean all levels. From all levels, +1 therefore gives 1
  // and +5 gives 5.
  case 5: n = std::max(n - 1, 1); break;
  case 4: n = std::max(n - 5, 1); break;
  default: n = std::clamp(tag, 1, 3); break;
  }
  const QModelIndex linha = LinhaFaltaSelecionada();
  if (linha.isValid())
    ArvoreFaltasFocusChanged(linha);
}

// ---- Views ---------------------------------------------------------------------------------------

QColor TwSHORTCKT::CorTensao(const Componentes &vpre, const Componentes &vfalta, int filho, int coluna) const
{
  // Limits apply to the two voltage magnitude columns. Negative and zero sequence are excluded
  // because they are close to 0 in a balanced network and would be flagged as low almost
  // everywhere.
  if (!SinalizaLimites || (coluna != 4 && coluna != 6) || filho > 3)
    return {};
  const size_t k = size_t(filho < 0 ? ComponenteAtual() : filho);
  // Compared in pu whatever unit is displayed. A value equal to a limit counts as inside it.
  const double v = coluna == 4 ? vpre[k] : vfalta[k];
  if (v < Vmin)
    return QColor(Qt::blue);
  if (v > Vmax)
    return QColor(Qt::red);
  return {};
}

QString TwSHORTCKT::TextoFalta(int r, int filho, int c) const
{
  const STFault &f = ListaFaltas[size_t(r)];
  QString texto;
  if (TextoBarra(f, filho, c, texto))
    return texto;
  const bool raiz = filho < 0;
  const size_t k = size_t(raiz ? ComponenteAtual() : filho);
  switch (c) {
  case 8: return FormataCorrente(f.IFalta[k], f.Vnom);
  case 9: return FormataAngulo(f.AngIFalta[k]);
  // The fault constants up to CT are the types for which PreencheFalta stores a current, so the
  // column stays empty for the rest.
  case 10: return raiz && TipoDefeito <= CT ? FormataPotencia(f.ICurto) : QString();
  case 11: return raiz ? f.Empresa : QString();
  default: return {};
  }
}

QString TwSHORTCKT::TextoTensao(int r, int filho, int c) const
{
  const STVolt &v = ListaTensoes[size_t(r)];
  QString texto;
  if (TextoBarra(v, filho, c, texto))
    return texto;
  const bool raiz = filho < 0;
  auto seis = [](double x) { return FormatFloat("0.000000", x); };
  switch (c) {
  // The equivalent impedance exists per sequence, not per phase. The root row repeats the
  // positive-sequence value, children 3, 4 and 5 show R1, R2 and R0, and phase children stay
  // blank.
  case 8: return raiz ? seis(v.R1) : filho == 3 ? seis(v.R1) : filho == 4 ? seis(v.R2) : filho == 5 ? seis(v.R0) : QString();
  case 9: return raiz ? seis(v.X1) : filho == 3 ? seis(v.X1) : filho == 4 ? seis(v.X2) : filho == 5 ? seis(v.X0) : QString();
  case 10: return raiz ? v.Empresa : QString();
  default: return {};
  }
}

QString TwSHORTCKT::TextoCircuito(int r, int filho, int c) const
{
  const STCircuit &x = ListaCircuitos[size_t(r)];
  const bool raiz = filho < 0;
  const size_t k = size_t(raiz ? ComponenteAtual() : filho);
  switch (c) {
  case 1: return raiz ? x.Nome : QString(NomeComponente[k]);
  case 2: return raiz ? x.Subestacao01 : QString();
  case 3: return raiz ? x.Nome01 : QString();
  case 4: return raiz ? x.Subestacao02 : QString();
  case 5: return raiz ? x.Nome02 : QString();
  case 6: return raiz ? QString::number(x.Circuito) : QString();
  case 7: return x.Serie ? FormataCorrente(x.I01[k], x.Vnom01) : QString();
  case 8: return x.Serie ? FormataAngulo(x.AngI01[k]) : QString();
  case 9: return FormataCorrente(x.I02[k], x.Vnom02);
  case 10: return FormataAngulo(x.AngI02[k]);
  case 11: return raiz ? x.Empresa : QString();
  default: return {};
  }
}

int TwSHORTCKT::ComparaFaltas(const STFault &x, const STFault &y) const
{
  // Descending order swaps the operands instead of reversing a sorted list, so records with equal
  // keys keep their relative order under the stable sort in both directions.
  const STFault &a = DecrescenteFaltas ? y : x, &b = DecrescenteFaltas ? x : y;
  int r = 0;
  if (ComparaBarra(a, b, ColunaOrdenacaoFaltas, r))
    return r;
  const size_t k = size_t(ComponenteAtual());
  // In amperes the key is the pu value divided by the nominal voltage; the remaining factors are
  // the same for all rows. 10 pu at 138 kV and 5 pu at 69 kV are equal here, although in pu the
  // first is larger.
  auto i = [](const STFault &f, size_t k) { return CorrentePu ? f.IFalta[k] : f.IFalta[k] / f.Vnom; };
  switch (ColunaOrdenacaoFaltas) {
  case 8: return Compara(i(a, k), i(b, k));
  case 9: return Compara(a.AngIFalta[k], b.AngIFalta[k]);
  case 10: return Compara(a.ICurto, b.ICurto);
  case 11: return Compara(a.Empresa, b.Empresa);
  default: return 0;
  }
}

int TwSHORTCKT::ComparaTensoes(const STVolt &x, const STVolt &y) const
{
  const STVolt &a = DecrescenteTensoes ? y : x, &b = DecrescenteTensoes ? x : y;
  int r = 0;
  if (ComparaBarra(a, b, ColunaOrdenacaoTensoes, r))
    return r;
  switch (ColunaOrdenacaoTensoes) {
  case 8: return Compara(a.R1, b.R1);
  case 9: return Compara(a.X1, b.X1);
  case 10: return Compara(a.Empresa, b.Empresa);
  default: return 0;
  }
}

int TwSHORTCKT::ComparaCircuitos(const STCircuit &x, const STCircuit &y) const
{
  const STCircuit &a = DecrescenteCircuitos ? y : x, &b = DecrescenteCircuitos ? x : y;
  const size_t k = size_t(ComponenteAtual());
  // Each side uses its own nominal voltage, which matters for a device whose two buses differ in
  // voltage.
  auto i = [](double v, double vnom) { return CorrentePu ? v : v / vnom; };
  switch (ColunaOrdenacaoCircuitos) {
  case 0: return Compara(a.Tipo, b.Tipo);
  case 1: return Compara(a.Nome, b.Nome);
  case 2: return Compara(a.Subestacao01, b.Subestacao01);
  case 3: return Compara(a.Nome01, b.Nome01);
  case 4: return Compara(a.Subestacao02, b.Subestacao02);
  case 5: return Compara(a.Nome02, b.Nome02);
  case 6: return Compara(a.Circuito, b.Circuito);
  case 7: return Compara(i(a.I01[k], a.Vnom01), i(b.I01[k], b.Vnom01));
  case 8: return Compara(a.AngI01[k], b.AngI01[k]);
  case 9: return Compara(i(a.I02[k], a.Vnom02), i(b.I02[k], b.Vnom02));
  case 10: return Compara(a.AngI02[k], b.AngI02[k]);
  case 11: return Compara(a.Empresa, b.Empresa);
  default: return 0;
  }
}

namespace {

// One header click: the sort pair, the shaded column, the list sorted and the rows given again.
template <class L, class C>
void Ordena(int coluna, int &sortCol, bool &desc, L &lista, C compara)
{
  // Clicking the current column flips the direction; another column starts ascending. From column
  // 1 ascending, clicks on 1, 4, 4 give descending, ascending, descending. The direction is worked
  // out before sortCol is overwritten, and both are set before sorting because the compare
  // functions read them.
  desc = coluna == sortCol && !desc;
  sortCol = coluna;
  std::stable_sort(lista.begin(), lista.end(), [&](const auto &a, const auto &b) { return compara(a, b) < 0; });
}

} // namespace

void TwSHORTCKT::OrdenaFaltas(int coluna)
{
  Ordena(coluna, ColunaOrdenacaoFaltas, DecrescenteFaltas, ListaFaltas,
         [this](const STFault &a, const STFault &b) { return ComparaFaltas(a, b); });
  modeloFaltas_->Pinta(coluna);
  // The published count is passed on unchanged, not the list size. A click during a run thus keeps
  // the partly filled list hidden, while after it the reset makes the view read the reordered
  // records.
  modeloFaltas_->Refaz(modeloFaltas_->Linhas());
}

void TwSHORTCKT::OrdenaTensoes(int coluna)
{
  Ordena(coluna, ColunaOrdenacaoTensoes, DecrescenteTensoes, ListaTensoes,
         [this](const STVolt &a, const STVolt &b) { return ComparaTensoes(a, b); });
  modeloTensoes_->Pinta(coluna);
  modeloTensoes_->Refaz(modeloTensoes_->Linhas());
}

void TwSHORTCKT::OrdenaCircuitos(int coluna)
{
  Ordena(coluna, ColunaOrdenacaoCircuitos, DecrescenteCircuitos, ListaCircuitos,
         [this](const STCircuit &a, const STCircuit &b) { return ComparaCircuitos(a, b); });
  modeloCircuitos_->Pinta(coluna);
  modeloCircuitos_->Refaz(modeloCircuitos_->Linhas());
}

// Marks the current units each time the menu opens, since the configuration dialog can change them
// too. setChecked does not emit triggered, so this does not run mnuRelatClick.
void TwSHORTCKT::ppmUnidadesPopup()
{
  (CorrentePu ? mnuRelatIpu : mnuRelatIA)->setChecked(true);
  (TensaoPu ? mnuRelatVpu : mnuRelatVkV)->setChecked(true);
  (PotenciaPu ? mnuRelatSpu : mnuRelatSMVA)->setChecked(true);
  const QString n = NiveisVizinhanca == 0 ? QString("todos os") : QString::number(NiveisVizinhanca);
  mnuShowContrib->setTitle(QStringLiteral("Tensões / Correntes [%1 níveis]").arg(n));
}

void TwSHORTCKT::mnuRelatClick()
{
  CorrentePu = mnuRelatIpu->isChecked();
  TensaoPu = mnuRelatVpu->isChecked();
  PotenciaPu = mnuRelatSpu->isChecked();
  AtualizaTitulosFaltas();
  AtualizaTitulosTensoes();
  AtualizaTitulosCircuitos();
}

void TwSHORTCKT::Configura()
{
  TwSHORTCKT_CONFIG dlg(this);
  dlg.rdgUnidV->SetItemIndex(TensaoPu ? 0 : 1);
  dlg.rdgUnidI->SetItemIndex(CorrentePu ? 0 : 1);
  dlg.rdgUnidS->SetItemIndex(PotenciaPu ? 0 : 1);
  dlg.DefineNiveis(NiveisVizinhanca);
  dlg.chkTensoesLimites->setChecked(SinalizaLimites);
  // Limits are stored as factors and edited as percentages away from nominal: 1.2 and 0.8 both
  // appear as 20. Fifteen digits hide the binary remainder of 1.2 - 1, which would otherwise print
  // as 19.999999999999996.
  dlg.edtTensaoLimSup->setText(QString::number((Vmax - 1) * 100, 'g', 15));
  dlg.edtTensaoLimInf->setText(QString::number((1 - Vmin) * 100, 'g', 15));
  if (dlg.exec() != Resultado::Ok)
    return;
  TensaoPu = dlg.rdgUnidV->ItemIndex() == 0;
  CorrentePu = dlg.rdgUnidI->ItemIndex() == 0;
  PotenciaPu = dlg.rdgUnidS->ItemIndex() == 0;
  NiveisVizinhanca = dlg.Niveis();
  SinalizaLimites = dlg.chkTensoesLimites->isChecked();
  auto pct = [](const QLineEdit *e) { return EhNumero(e->text()) ? TextoParaReal(e->text()) : 20.0; };
  // The inverse of the conversion above: an upper 10 gives 1.1 and a lower 10 gives 0.9. Text that
  // is not a number counts as 20.
  Vmax = (pct(dlg.edtTensaoLimSup) + 100) * 0.01;
  Vmin = (100 - pct(dlg.edtTensaoLimInf)) * 0.01;
  AtualizaTitulosFaltas();
  AtualizaTitulosTensoes();
  AtualizaTitulosCircuitos();
  // The number of levels may have changed, and that alters which buses and circuits are listed, so
  // refreshing the captions would not be enough.
  const QModelIndex linha = LinhaFaltaSelecionada();
  if (linha.isValid())
    ArvoreFaltasFocusChanged(linha);
}

// ---- The worker ----------------------------------------------------------------------------------

TSHORTCKTThread::TSHORTCKTThread(TwSHORTCKT *janela)
    : janela(janela), barras_(janela->BarrasSelecionadas), app_(janela->app.get()), z_(janela->ImpedanciasRun())
{
}

// Worker loop, one fault per bus. Pausing and stopping take effect at Checa between buses, so a
// fault already started is completed and delivered.
void TSHORTCKTThread::Executa()
{
  inicio = Relogio();
  try {
    for (size_t i = 0; i < barras_.size(); ++i) {
      if (!Checa())
        break;
      BARRA *b = barras_[i];
      // A zero return means the engine did not accept the bus. It is still reported, so that
      // progress advances and the bus is named at the end.
      const bool recusada = app_->aplica(b, z_.terra, z_.fase[0], z_.fase[1], z_.fase[2], 0) == 0;
      STFault r;
      r.Indice = int(i);
      // The lambda refers to locals of this iteration, so the call has to finish before the loop
      // continues. That wait also keeps the engine's result unchanged while the window reads it.
      NaThreadGui([&] { janela->AtualizaProgresso(std::move(r), b, recusada); });
      ++feitas_;
    }
  } catch (...) {
    // The end time is set on this path as well, since the closing message computes the duration
    // from it; the exception then goes on to the base class.
    fim = Relogio();
    throw;
  }
  fim = Relogio();
}

void TSHORTCKTThread::Terminou()
{
  janela->FimCalculo();
}
