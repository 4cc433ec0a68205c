// The Monte Carlo worker and its sampler.
#include "Nucleo/Aplicativos/MonteCarlo/Umontecarlo.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QProgressBar>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Palavras = 624;
// Columns of a sheet row after the label.
constexpr int MaxAmostras = 16383;
// Rules off each case's draw table in the log; SorteiaParametros puts it ahead of the case title.
const char *const Traco88 = "----------------------------------------------------------------------------------------";

// Milliseconds of the steady clock, so a change of the system time during a run cannot distort the
// elapsed or remaining time. Only differences between two readings mean anything.
long long Relogio()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Adds the time of its scope, in microseconds, to a stage's total.
class Cronometro
{
public:
  explicit Cronometro(long long &total) : total_(total), inicio_(std::chrono::steady_clock::now()) {}
  // The destructor does the adding, so a stage left by an exception is still counted. The bare
  // braces in Executa exist to end each timer where its stage ends.
  ~Cronometro()
  {
    total_ += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio_)
                  .count();
  }

private:
  long long &total_;
  std::chrono::steady_clock::time_point inicio_;
};

QColor CorTexto()
{
  return QApplication::palette().color(QPalette::WindowText);
}

// Status 0 converged, 1 divergent, 2 not converged.
QString TextoStatus(int status)
{
  return Texto(status == 0 ? 1919 : status == 1 ? 1920 : 1921);
}

QColor CorStatus(int status)
{
  return status == 0 ? CorTexto() : status == 1 ? QColor(Qt::red) : QColor(128, 0, 128);
}

QString RotuloCaso(int caso)
{
  return caso == 0 ? QStringLiteral("Caso Base") : QString::asprintf("Caso %d", caso);
}

QString Formata(int mensagem, int a)
{
  // The message text is itself the printf format, so its placeholders must match the arguments in
  // number and type. The overload with a string passes UTF-8, which is what asprintf expects for
  // %s.
  return QString::asprintf(Texto(mensagem).toUtf8().constData(), a);
}

QString Formata(int mensagem, int a, int b)
{
  return QString::asprintf(Texto(mensagem).toUtf8().constData(), a, b);
}

QString Formata(int mensagem, const QString &s)
{
  return QString::asprintf(Texto(mensagem).toUtf8().constData(), s.toUtf8().constData());
}

// A name cut and padded to 12 characters.
QString Doze(const char *texto)
{
  // The cut is made after decoding, so it counts characters and not bytes: an accented name
  // neither breaks in the middle of a letter nor shifts the log's columns.
  return QString::fromUtf8(texto).left(12).leftJustified(12);
}

void EscreveTexto(lxw_worksheet *f, int linha, int coluna, const QString &t, lxw_format *formato = nullptr)
{
  // A null sheet makes the write a no-op. The run can therefore go on when the workbook or one of
  // its sheets could not be created, with no test at each call.
  if (f)
    worksheet_write_string(f, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna), t.toUtf8().constData(),
                           formato);
}

void EscreveNumero(lxw_worksheet *f, int linha, int coluna, double v)
{
  if (f)
    worksheet_write_number(f, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna), v, nullptr);
}

lxw_format *Centralizado(lxw_workbook *w)
{
  lxw_format *f = workbook_add_format(w);
  if (f)
    format_set_align(f, LXW_ALIGN_CENTER);
  return f;
}

} // namespace

// Elapsed or remaining time as "hh'h' mm'm' ss's'", whole hours beyond a day.
QString TempoDecorrido(double segundos)
{
  // Negative, infinite and NaN inputs become 0 before the cast, which would be undefined for the
  // last two. For example, 3725.9 s is cut to 3725 and shown as 01h 02m 05s.
  const long long s = segundos > 0 && std::isfinite(segundos) ? static_cast<long long>(segundos) : 0;
  return QString::asprintf("%02lldh %02lldm %02llds", s / 3600, (s / 60) % 60, s % 60);
}

// ---- Sampler -----------------------------------------------------------------------------------

void TMONTECARLOThread::Semeia(GeradorMT &g, std::uint32_t semente)
{
  g.estado[0] = semente;
  for (std::uint32_t i = 1; i < Palavras; ++i)
    g.estado[i] = 1812433253u * (g.estado[i - 1] ^ (g.estado[i - 1] >> 30)) + i;
  // An exhausted position makes the first draw generate a fresh block. Dropping the kept normal
  // deviate matters as much: otherwise a reseeded generator would first return a value of the
  // previous sequence.
  g.posicao = Palavras;
  g.reserva = false;
}

std::uint32_t TMONTECARLOThread::NumeroAleatorio(GeradorMT &g)
{
  // The whole block of 624 words is renewed at once, in place, when the last one has been used.
  // The index order matters: from word 227 on, the word 397 places ahead wraps round to one
  // already renewed in this pass, as the MT19937 recurrence requires.
  if (g.posicao >= Palavras) {
    for (int i = 0; i < Palavras; ++i) {
      const std::uint32_t y = (g.estado[i] & 0x80000000u) | (g.estado[(i + 1) % Palavras] & 0x7fffffffu);
      g.estado[i] = g.estado[(i + 397) % Palavras] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    g.posicao = 0;
  }
  std::uint32_t y = g.estado[g.posicao++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double TMONTECARLOThread::U1(GeradorMT &g)
{
  // Dividing by 2^32 - 1 makes the largest draw exactly 1. U2 divides by 2^32, so its largest
  // value stays just below 1.
  return NumeroAleatorio(g) * (1.0 / 4294967295.0);
}

double TMONTECARLOThread::U2(GeradorMT &g)
{
  return NumeroAleatorio(g) * (1.0 / 4294967296.0);
}

double TMONTECARLOThread::Gaussiana(GeradorMT &g, double media, double desvio)
{
  // Normals come in pairs: one call computes both and returns the cosine one, the next returns the
  // kept sine one. What is kept is the standard deviate, so the second call applies its own mean
  // and deviation, even if they differ from those of the first.
  g.reserva = !g.reserva;
  if (!g.reserva)
    return media + desvio * g.valorReserva;
  double u1, u2;
  // A zero u1 would make the logarithm infinite, so the pair is redrawn. Both uniforms are
  // replaced together, which keeps the use of the generator in steps of two.
  do {
    u1 = U2(g);
    u2 = U2(g);
  } while (u1 <= 2 * DBL_MIN);
  const double r = std::sqrt(-2 * std::log(u1));
  const double angulo = 6.283185307179586 * u2;
  g.valorReserva = r * std::sin(angulo);
  return media + desvio * r * std::cos(angulo);
}

double TMONTECARLOThread::Fatorial(int n)
{
  if (n <= 1)
    return 1.0;
  // 12! = 479001600 is the last factorial that fits in 32 signed bits; 13! would overflow the
  // integer product below.
  if (n > 12)
    return std::exp(std::lgamma(n + 1.0));
  std::int32_t f = 1;
  for (int i = 2; i <= n; ++i)
    f *= i;
  return f;
}

double TMONTECARLOThread::Densidade(int tipo, double p1, double p2, double x)
{
  // Weight given outside a distribution's support. Being small but not zero, it keeps the quotient
  // in PassoMetropolis finite when the chain stands outside, and any ordinary weight inside then
  // wins easily, so the chain moves in.
  constexpr double Fora = 1e-9;
  switch (tipo) {
  case 1:
    // Weibull density with scale p1 and shape p2. With p1 = p2 = 1 and x = 1 it gives exp(-1),
    // about 0.368. The negated test also sends NaN to the outside weight.
    if (!(x > 0))
      return Fora;
    return (p2 / p1) * std::pow(x / p1, p2 - 1) * std::exp(-std::pow(x / p1, p2));
  case 2:
  case 3:
  case 4:
    // The three normal types share the full bell curve; the restriction of types 3 and 4 to one
    // side of p1 is made by the proposals in PassoMetropolis, not here.
    return std::exp(-(x - p1) * (x - p1) / (2 * p2 * p2)) / (p2 * std::sqrt(6.283185307179586));
  case 5: {
    if (!(x > 0 && x <= 1))
      return Fora;
    // Beta density with both parameters rounded to integers, so the constant comes from
    // factorials. With a = 2 and b = 3 it is 4!/(1!·2!) = 12, and x = 0.5 weighs 12·0.5·0.25 =
    // 1.5.
    const int a = static_cast<int>(std::round(p1)), b = static_cast<int>(std::round(p2));
    double c = Fatorial(a + b - 1) / (Fatorial(a - 1) * Fatorial(b - 1));
    if (a + b - 1 <= 12)
      c = std::trunc(c);
    return c * std::pow(x, a - 1) * std::pow(1 - x, b - 1);
  }
  case 6:
    return p1 <= x && x <= p2 ? 1 / (p2 - p1) : Fora;
  case 7: {
    if (!(x > 0))
      return Fora;
    // Poisson weight of the nearest whole count: p1 = 2 and x = 3 give 8·exp(-2)/6, about 0.18.
    const int k = static_cast<int>(std::round(x));
    return std::pow(p1, k) * std::exp(-p1) / Fatorial(k);
  }
  default:
    return 0.0;
  }
}

double TMONTECARLOThread::PassoMetropolis(GeradorMT &g, int tipo, double p1, double p2, double sigma, double x)
{
  double y;
  switch (tipo) {
  case 1:
    // Folding both the current point and the proposal to their absolute values keeps the chain off
    // the negative side, where this density has no support.
    x = std::fabs(x);
    y = std::fabs(Gaussiana(g, x, sigma));
    break;
  case 2:
    y = Gaussiana(g, x, sigma);
    break;
  case 3:
  case 4: {
    y = Gaussiana(g, x, sigma);
    // Type 3 keeps proposals at or below p1, type 4 at or above it. When the current point lies
    // many deviations on the wrong side, hardly any draw qualifies; the limit then returns the
    // current point instead of looping without end, and the next step of the chain tries again.
    for (int n = 0; tipo == 3 ? y > p1 : y < p1; ++n) {
      if (n == MaxRedesenhos)
        return x;
      y = Gaussiana(g, x, sigma);
    }
    break;
  }
  case 5:
    // Types 5 and 6 propose uniformly over their whole range, whatever the current point, so sigma
    // has no effect on them.
    y = U1(g);
    break;
  case 6:
    y = p1 + U1(g) * (p2 - p1);
    break;
  case 7:
    x = std::round(x);
    y = std::round(Gaussiana(g, x, sigma));
    if (y <= 0)
      y = 0.0;
    break;
  default:
    // An unknown type leaves the point unchanged and consumes no random numbers, so its multiplier
    // stays at the initial value.
    return x;
  }
  // A quotient that is not a number, or infinite, accepts.
  const double r = Densidade(tipo, p1, p2, y) / Densidade(tipo, p1, p2, x);
  const double a = r < 1 ? r : 1;
  // The uniform is drawn even when acceptance is certain, so the generator advances equally in
  // both cases. With a = 0.4, a draw of 0.25 moves the chain to y and one of 0.7 leaves it at x.
  const double u = U1(g);
  return u <= a ? y : x;
}

double TMONTECARLOThread::Arredonda(double x)
{
  // For example, 1.23456789 becomes 1.234568. The log prints multipliers with six decimals, so it
  // shows the value that was applied.
  return std::round(x * 1e6) / 1e6;
}

double TMONTECARLOThread::SorteiaMultiplicador(GeradorMT &g, int tipo, double p1, double p2, double inicial)
{
  // Only the last point of the chain is returned; the earlier ones just carry it away from the
  // starting value. Nothing but the generator's state passes from one multiplier to the next.
  double x = inicial;
  for (int passo = 0; passo < 40; ++passo)
    x = PassoMetropolis(g, tipo, p1, p2, 0.5, x);
  return Arredonda(x);
}

// ---- The run -----------------------------------------------------------------------------------

TMONTECARLOThread::TMONTECARLOThread(TwMONTECARLO *janela, std::uint32_t semente)
    : janela(janela), caso_(janela->DocSistema)
{
  // The study is copied, so later edits in the window do not reach the run. The case is only
  // referenced: the window's document must outlive this object and stay unchanged while cases are
  // rebuilt from it.
  estudo_.reset(janela->DocEstudo);
  arquivo_ = janela->ArquivoResultados();
  entradas_ = static_cast<int>(std::distance(estudo_.child("MONTE_CARLO").child("SORT").children().begin(),
                                             estudo_.child("MONTE_CARLO").child("SORT").children().end()));
  Semeia(gerador, semente);
  eventos = std::make_unique<EVENTS>();
  msgAntes_ = notificamsg;
  fatalAntes_ = notificafatal;
  notificamsg = nullptr;
  notificafatal = nullptr;
  ganchos_ = true;
  // Last on purpose: it reads the study copy, the path and the entry count set above.
  CriaPlanilha();
}

TMONTECARLOThread::~TMONTECARLOThread()
{
  // The worker must have ended before the members it uses are destroyed.
  if (Rodando()) {
    Para();
    Espera();
  }
  RestauraGanchos();
}

void TMONTECARLOThread::RestauraGanchos()
{
  // Called by both the end handler and the destructor. The flag makes the second call do nothing,
  // so hooks installed in between are not overwritten.
  if (!ganchos_)
    return;
  notificamsg = msgAntes_;
  notificafatal = fatalAntes_;
  ganchos_ = false;
}

void TMONTECARLOThread::CriaPlanilha()
{
  planilha = std::make_unique<xlsx::Workbook>(QFile::encodeName(arquivo_).constData(), 1, 0, nullptr);
  lxw_workbook *w = planilha->handle;
  if (!w)
    return;
  const pugi::xml_node raiz = estudo_.child("MONTE_CARLO");
  const int n = entradas_;
  sorteio_ = workbook_add_worksheet(w, "Sorteio");
  if (!sorteio_)
    return;
  centro_ = Centralizado(w);
  // Column 0 holds the labels, 1 to n the entries in study order, n + 1 the load flow status and n
  // + 2 the simulation status. SorteiaParametros and Executa rely on this layout.
  worksheet_set_column_opt(sorteio_, 0, static_cast<lxw_col_t>(n + 2), 17, nullptr, nullptr);
  static const char *const Rotulos[6] = {"Subestação", "Equipamento", "Parâmetro", "P.D.F.", "   parâmetro 1",
                                         "   parâmetro 2"};
  for (int linha = 0; linha < 6; ++linha) {
    EscreveTexto(sorteio_, linha, 0, QString::fromUtf8(Rotulos[linha]));
    int j = 0;
    for (pugi::xml_node e : raiz.child("SORT").children()) {
      ++j;
      switch (linha) {
      case 0: EscreveTexto(sorteio_, linha, j, QString::fromUtf8(e.attribute("subs").as_string())); break;
      case 1: EscreveTexto(sorteio_, linha, j, QString::fromUtf8(e.attribute("name").as_string())); break;
      case 2: EscreveTexto(sorteio_, linha, j, QString::fromUtf8(e.attribute("param").as_string())); break;
      case 3: EscreveTexto(sorteio_, linha, j, QString::fromUtf8(Distribuicao(e.attribute("PDF").as_int(0)).nome)); break;
      case 4: EscreveNumero(sorteio_, linha, j, e.attribute("P1").as_double(0)); break;
      case 5: EscreveNumero(sorteio_, linha, j, e.attribute("P2").as_double(0)); break;
      }
    }
    if (linha >= 4) {
      EscreveTexto(sorteio_, linha, n + 1, QString::fromUtf8(linha == 4 ? "Fluxo de" : "Potência"), centro_);
      EscreveTexto(sorteio_, linha, n + 2, QString::fromUtf8(linha == 4 ? "Simulação" : "Dinâmica"), centro_);
    }
  }
  int k = 0;
  for (pugi::xml_node m : raiz.child("SAVE").children()) {
    lxw_worksheet *f = workbook_add_worksheet(w, QString::asprintf("Medidor %d", ++k).toUtf8().constData());
    // A sheet that failed is stored as null all the same: GravaMedidores finds its sheet by the
    // position of the element under SAVE, so skipping one would shift all that follow.
    folhas_.push_back(f);
    if (!f)
      continue;
    worksheet_set_column_opt(f, 0, 0, 10, nullptr, nullptr);
    EscreveTexto(f, 0, 0, QString::fromUtf8(m.attribute("subs").as_string()));
    EscreveTexto(f, 0, 1, QString::fromUtf8(m.attribute("name").as_string()));
  }
}

void TMONTECARLOThread::Executa()
{
  inicio = Relogio();
  if (planilha->handle)
    centroStatus_ = Centralizado(planilha->handle);
  const pugi::xml_node prb = estudo_.child("MONTE_CARLO").child("OPTIONS").child("PRBSIM");
  numCasos = prb.attribute("NumCases").as_int(0);
  caso = 0;
  convergidos = 0;
  parado_ = false;
  mostraLog_ = prb.attribute("ShowLog").as_bool(false);
  simula_ = prb.attribute("DynSim").as_bool(false);
  const int n = entradas_;
  try {
    // Case 0 is the base case, so NumCases = 3 solves four networks. Interrompe works through this
    // test: during case 5 it sets the limit to 5, and the increment to 6 ends the loop after that
    // case's results are written.
    while (caso <= numCasos && !parado_) {
      tempos.clear();
      {
        Cronometro c(fases_[Reconstrucao]);
        // The draw alters the models of the network, so reusing it would multiply values already
        // multiplied. Rebuilding also gives each case meters of its own.
        sistema = std::make_unique<SEE>("");
        readsee(caso_.first_child(), sistema.get(), -1);
        sistema->montatopologia(1);
        sistema->ativadata("LFLOW");
      }
      {
        Cronometro c(fases_[Sorteio]);
        SorteiaParametros();
      }
      bool ok = false;
      {
        Cronometro c(fases_[Fluxo]);
        ok = ExecutaFluxo();
      }
      // Rows 0 to 5 hold the headers, so case 0 goes to row 6 and case 10 to row 16. A failed case
      // keeps its row here, with its status.
      const int linha = 6 + caso;
      EscreveTexto(sorteio_, linha, n + 1, TextoStatus(status), centroStatus_);
      if (!ok || mostraLog_)
        MostraStatus(1915, "  ");
      if (ok) {
        if (simula_) {
          {
            Cronometro c(fases_[Simulacao]);
            sistema->ativadata("DYNAMIC");
            ok = ExecutaSimulacao();
          }
          EscreveTexto(sorteio_, linha, n + 2, TextoStatus(status), centroStatus_);
          if (!ok || mostraLog_)
            MostraStatus(1916, " ");
          // The base case uses the unmodified parameters; if it fails, the run ends with a
          // message. A failure in a later case is only recorded.
          if (!ok && caso == 0) {
            MsgErroId(1172);
            parado_ = true;
          }
        }
        if (ok) {
          // Counted before the samples are written, because GravaMedidores derives its row from
          // this total.
          ++convergidos;
          Cronometro c(fases_[Linhas]);
          GravaMedidores();
        }
        MostraProgresso();
      } else if (caso == 0) {
        MsgErroId(1171);
        parado_ = true;
      }
      {
        Cronometro c(fases_[Reconstrucao]);
        sistema.reset();
      }
      // The stop question holds the run here, between cases.
      if (!Checa())
        break;
      ++caso;
    }
  } catch (const EXCEPTION &e) {
    // The broken case is discarded and the run ends here, with the message taken from the engine.
    // Other exceptions get the same treatment below with a general text, so none leaves the
    // worker's body.
    sistema.reset();
    MsgErro(Texto(1173) + "\n" + DoMotor(e.msg()));
  } catch (...) {
    sistema.reset();
    MsgErro(Texto(1173) + "\n" + Texto(1020));
  }
}

void TMONTECARLOThread::SorteiaParametros()
{
  const int linha = 6 + caso;
  EscreveTexto(sorteio_, linha, 0, RotuloCaso(caso));
  if (mostraLog_) {
    textoLog = QString::fromLatin1(Traco88) + '\n' + (caso == 0 ? Texto(1176) : Formata(1177, caso, numCasos)) +
               "\n\n" + QString::fromUtf8("Subestação   Equipamento  Parâmetro              Inicial Multiplicador        Modificado") +
               '\n';
  }
  int j = 0;
  for (pugi::xml_node e : estudo_.child("MONTE_CARLO").child("SORT").children()) {
    // Advanced before the search, so an entry that is not found leaves its column blank and the
    // others stay under their own headers.
    ++j;
    const char *subs = e.attribute("subs").as_string();
    const char *nome = e.attribute("name").as_string();
    const char *parametro = e.attribute("param").as_string();
    SUBEST *s = sistema->area()->buscasubest(subs);
    auto *d = dynamic_cast<SHUNT *>(s ? s->buscadevice(nome, nullptr) : nullptr);
    MODEL *m = d ? d->model() : nullptr;
    PARM *p = m ? m->findparm(parametro) : nullptr;
    if (!p) {
      // Missing in the case copy, so in every case: reported once.
      if (caso == 0)
        Log(QString::fromUtf8("Entrada ignorada: %1 \"%2\" de %3 \"%4\" da subestação \"%5\" não encontrado.")
                .arg(QString::fromUtf8("parâmetro"), QString::fromUtf8(parametro), QString::fromUtf8("equipamento"),
                     QString::fromUtf8(nome), QString::fromUtf8(subs)),
            QColor(Qt::red));
      continue;
    }
    const double p0 = p->valor();
    // The unit factor serves only the sheet and the log; the model receives the value without it.
    // With p0 = 0.5, a factor of 100 and a multiplier of 1.2, the model gets 0.6 and the sheet
    // shows 60.
    const double k = FatorUnidade(QString::fromUtf8(p->unid()));
    double mult = 1.0;
    // The base case draws nothing and keeps the multiplier 1, so its row shows the original values
    // and the random sequence starts with case 1.
    if (caso >= 1)
      mult = SorteiaMultiplicador(gerador, e.attribute("PDF").as_int(0) + 1, e.attribute("P1").as_double(0),
                                  e.attribute("P2").as_double(0), 1.0);
    const double valor = p0 * mult;
    if (mostraLog_)
      textoLog += Doze(s->name()) + ' ' + Doze(d->name()) + ' ' + Doze(p->name()) +
                  QString::asprintf(" %17.8f %13.6f %17.8f\n", p0 * k, mult, valor * k);
    EscreveNumero(sorteio_, linha, j, valor * k);
    m->setvalor(p->name(), valor, nullptr);
  }
  if (mostraLog_)
    MostraSorteio();
}

bool TMONTECARLOThread::ExecutaFluxo()
{
  const pugi::xml_node o = estudo_.child("MONTE_CARLO").child("OPTIONS").child("LDFLOW");
  LFLOWgen lf(sistema.get(), 2);
  const QString inicial = QString::fromUtf8(o.attribute("InitVolt").as_string("CBASE")).toUpper();
  if (inicial == "CBASE")
    lf.setoption(1);
  else if (inicial == "FLATS")
    lf.setoption(2);
  else if (inicial == "LFWDC")
    lf.setoption(4);
  else if (inicial == "SMART")
    lf.setoption(8);
  lf.setparam(2, o.attribute("MaxIters").as_int(20));
  lf.setparam(1, o.attribute("TolConvg").as_double(0.001));
  // Each of these three settings chooses between two option bits, so one of the pair is set
  // explicitly whatever the study holds; a missing attribute counts as false.
  lf.setoption(o.attribute("LtcLock").as_bool(false) ? 0x40 : 0x80);
  lf.setoption(o.attribute("LmtLock").as_bool(false) ? 0x100 : 0x200);
  lf.setoption(o.attribute("CrmLock").as_bool(false) ? 0x10 : 0x20);
  lf.setparam(8, 0.7);
  lf.setoption(0x1000);
  lf.setcoord(1);
  lf.setmodelo(1);
  status = lf.resolve();
  // Each time added to this list goes with one call to registra, here and in the simulation. That
  // pairing is what lines up the time row with the samples in GravaMedidores.
  tempos.push_back(0.0);
  lf.registra();
  return status == 0;
}

bool TMONTECARLOThread::ExecutaSimulacao()
{
  const pugi::xml_node opcoes = estudo_.child("MONTE_CARLO").child("OPTIONS");
  const pugi::xml_node o = opcoes.child("LDFLOW");
  const pugi::xml_node d = opcoes.child("DINSIM");
  DYNSIMa ds(sistema.get(), 2);
  ds.setoption(o.attribute("LtcLock").as_bool(false) ? 0x40 : 0x80);
  ds.setoption(o.attribute("LmtLock").as_bool(false) ? 0x100 : 0x200);
  ds.setoption(o.attribute("CrmLock").as_bool(false) ? 0x10 : 0x20);
  const double dt = d.attribute("TimeStep").as_double(0.001);
  const double tf = d.attribute("EndTime").as_double(1.0);
  ds.setparam(0x20, tf);
  ds.setparam(0x40, dt);
  ds.setparam(1, d.attribute("TolConvg").as_double(0.0002));
  ds.setparam(2, d.attribute("MaxIters").as_int(20));
  ds.setparam(0x10, 0.0);
  ds.setoption(4);
  ds.setparam(8, 0.7);
  if (ds.verificamodelos()) {
    // The events are read again for each case because they are resolved against that case's own
    // network, which is destroyed when the case ends.
    eventos->clear();
    EVENTS *lista = eventos.get();
    readevents(d.child("EVENTS"), &lista, sistema.get(), nullptr);
    while (temposimulacao < tf) {
      if (ds.passo(eventos.get(), temposimulacao) != 0)
        break;
      // Time zero was already recorded by ExecutaFluxo. Counting from 0 with a step of 0.25 and an
      // end of 1, the loop records 0.25, 0.5 and 0.75, and the lines after it record 1.
      if (temposimulacao > 0) {
        tempos.push_back(temposimulacao);
        ds.registra();
      }
      temposimulacao += dt;
      // Only a closing window stops a simulation midway.
      if (Parado()) {
        // Also ends the loop over the cases in Executa, which tests this flag before starting
        // another one.
        parado_ = true;
        break;
      }
    }
    tempos.push_back(temposimulacao);
    ds.registra();
  }
  // Success is judged by the clock: a step that fails leaves the loop before the time advances, so
  // it stays below the end time and the case counts as divergent.
  status = temposimulacao >= tf ? 0 : 1;
  return status == 0;
}

void TMONTECARLOThread::GravaMedidores()
{
  size_t k = 0;
  bool cortado = false;
  for (pugi::xml_node e : estudo_.child("MONTE_CARLO").child("SAVE").children()) {
    lxw_worksheet *f = k < folhas_.size() ? folhas_[k] : nullptr;
    ++k;
    if (std::string(e.name()) != "MEDD")
      continue;
    SUBEST *s = sistema->area()->buscasubest(e.attribute("subs").as_string());
    MEDIDOR *m = s ? s->buscamedidor(e.attribute("name").as_string()) : nullptr;
    if (!m)
      continue;
    // The time row is written once, from the base case, which must succeed for the run to go on.
    // Later cases reach this method only after completing the same steps.
    if (caso == 0) {
      EscreveTexto(f, 1, 0, QStringLiteral("Tempo"));
      const int n = std::min(static_cast<int>(tempos.size()), MaxAmostras);
      for (int i = 0; i < n; ++i)
        EscreveNumero(f, 1, i + 1, tempos[static_cast<size_t>(i)]);
    }
    // Rows here count successful cases, not case numbers: the base case goes to row 2, under the
    // times, and a failed case leaves no gap. The label tells which case it is.
    const int linha = convergidos + 1;
    EscreveTexto(f, linha, 0, RotuloCaso(caso));
    const int n = std::min(m->amostras.n, MaxAmostras);
    cortado = cortado || m->amostras.n > MaxAmostras || static_cast<int>(tempos.size()) > MaxAmostras;
    // Samples are numbered from 1 and the list of times from 0, so sample i falls in column i
    // under time i - 1.
    for (int i = 1; i <= n; ++i)
      EscreveNumero(f, linha, i, m->amostras[i]);
  }
  if (cortado)
    Log(RotuloCaso(caso) + QString::fromUtf8(": amostras além da coluna %1 da planilha não gravadas.").arg(MaxAmostras + 1),
        QColor(Qt::red));
}

void TMONTECARLOThread::Log(const QString &linha, const QColor &cor)
{
  // The lambda captures by reference, so the call has to finish before this method returns.
  NaThreadGui([&] { janela->AdicionaLinha(linha, cor); });
}

void TMONTECARLOThread::MostraStatus(int mensagem, const char *separador)
{
  const int s = status;
  NaThreadGui([&] {
    janela->AdicionaLinha(Texto(mensagem) + QString::fromLatin1(separador) + TextoStatus(s), CorStatus(s));
  });
}

void TMONTECARLOThread::MostraSorteio()
{
  NaThreadGui([&] { janela->AdicionaLog(textoLog, CorTexto()); });
}

void TMONTECARLOThread::MostraProgresso()
{
  // Copied once so that the text, the estimate and the bar agree even if the limit is lowered
  // meanwhile by a stop.
  const int c = caso, total = numCasos, conv = convergidos;
  NaThreadGui([&] {
    // Time so far multiplied by cases left over cases done: 30 s after case 10 of 40 gives 90 s.
    // Case 0 divides by 1. AdiaInicio moves the start forward, so pauses do not inflate the
    // estimate.
    const double e = (Relogio() - inicio) * 0.001 * (total - c) / (c == 0 ? 1 : c);
    janela->DefineStatus(1, Formata(1177, c, total) + ' ' + Formata(1174, conv));
    janela->DefineStatus(2, Formata(1178, TempoDecorrido(e)));
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    janela->pbrProgresso->setRange(0, std::max(total, 1));
    janela->pbrProgresso->setValue(c);
    janela->pbrProgresso->setVisible(true);
    emit janela->progresso(c);
  });
}

void TMONTECARLOThread::GravaPlanilha()
{
  janela->DefineStatus(1, QStringLiteral("Gravando arquivo Excel..."));
  resultado_ = planilha ? planilha->Fecha() : LXW_ERROR_MEMORY_MALLOC_FAILED;
  planilha.reset();
  // Taken before the message box opens: the reported duration includes writing the workbook but
  // not the time the user takes to answer.
  fim = Relogio();
  if (resultado_ != LXW_NO_ERROR)
    MsgErro(Texto(1181) + QString::asprintf("\nError %d = %s.", static_cast<int>(resultado_), lxw_strerror(resultado_)));
  else
    MsgAviso(Texto(1180) + "\n" + Texto(1041));
}

void TMONTECARLOThread::Terminou()
{
  // Must come first, since it sets the end time used for the duration passed to the window below.
  GravaPlanilha();
  eventos.reset();
  RestauraGanchos();
  janela->TerminoAnalise(TempoDecorrido((fim - inicio) * 0.001));
}
