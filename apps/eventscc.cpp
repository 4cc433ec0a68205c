/*
 * Turns bus and line fault events into changes of the network, the flag aplicado keeping a second
 * apply, or an undo with nothing applied, from touching it. For a bus, the impedances pass through
 * admtcc or matrizcc, criacc packs the result into a shunt and conecta hands that to the
 * substation; for a line, the same admittances are written into the parameters of the line's
 * model. An event is due only while it is pending, so undoing it lets isdue answer again by its
 * time.
 */
#include "apps/eventscc.h"

#include "see/models/grpbuilt.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{

constexpr double ABERTO = 100000.0; // impedance magnitude from which a branch counts as open

// Representation of the fault shunt at a node: that of its bus, else of its busbar section; 3
// stays three-phase, sequence buses take the single admittance. 0 when the node has neither.
int representacao(NO *no)
{
  int m = 0;
  if (BARRA *b = no->barra())
    m = b->model3ph();
  else if (BARMTO *s = no->barmto())
    m = s->state() ? s->state()->model3ph() : 0;
  if (m == MOD_PHASES)
    return MOD_PHASES;
  // Both sequence representations collapse to MOD_SEQPOS, so callers handle two cases; the 0 given
  // for anything else makes them connect nothing.
  return (m == MOD_SEQPOS || m == MOD_SEQPNZ) ? MOD_SEQPOS : 0;
}

// Null for a null node, a node without a graph, or a graph whose container is not a substation.
// The undo and removal code relies on this: a non-null answer also proves that the node itself may
// be used.
SUBEST *subestde(NO *no)
{
  GRAFO *g = no ? no->grafo() : nullptr;
  return g ? dynamic_cast<SUBEST *>(g->container()) : nullptr;
}

// The fault shunt with its model: "G", "B" from Y(1, 1) in representation 1, the eighteen
// "Gpq", "Bpq" from the 3 x 3 matrix in representation 3. Each parameter feeds the oSHUNT input
// of its name.
SHUNT *criacc(int m, const Mat<complex> &Y)
{
  auto dev = std::make_unique<CC_SHT>("CC_SHT", 1, m);
  auto mdl = std::make_unique<MODEL>("CC_SHT#mdl", nullptr);
  mdl->addblc(new oSHUNT(" ", 1, 1, m), 0);
  if (m == MOD_SEQPOS) {
    // Reads one element whatever the size of Y, so a saved 3 x 3 matrix can also feed a
    // one-component shunt (RMCB::undo).
    mdl->addparm(new PARM("G", Y(1, 1).real(), 1), 1);
    mdl->addparm(new PARM("B", Y(1, 1).imag(), 1), 1);
  } else {
    const char fases[] = "abc";
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q) {
        // Row letter first, then column: p = 1, q = 2 gives "ab", hence "Gab" and "Bab".
        std::string sufixo{fases[p - 1], fases[q - 1]};
        mdl->addparm(new PARM(("G" + sufixo).c_str(), Y(p, q).real(), 1), 1);
        mdl->addparm(new PARM(("B" + sufixo).c_str(), Y(p, q).imag(), 1), 1);
      }
  }
  // The local pointer lets go only after setmodel has returned, so an exception before that still
  // frees the model.
  dev->setmodel(mdl.get());
  mdl.release();
  return dev.release();
}

// Connects the shunt at the node; the substation owns it from then on.
SHUNT *conecta(SUBEST *s, SHUNT *sh, NO *no)
{
  // Frees the shunt if addshunt throws.
  std::unique_ptr<SHUNT> guarda(sh);
  s->addshunt(sh, no->id());
  return guarda.release();
}

// Goes by the device's type string, so a fault shunt matches whichever event connected it. Null
// gives false.
bool ehcc(SHUNT *sh)
{
  return sh && std::strcmp(sh->type(), "CC_SHT") == 0;
}

// A model that carries a line fault: the built-in pi line model and those derived from it.
bool linhapi(MODEL *m)
{
  return dynamic_cast<LTpi *>(m) != nullptr;
}

void setpar(MODEL *m, const char *nome, double v)
{
  m->setvalor(nome, v, nullptr);
}

} // namespace

complex admtcc(complex z)
{
  // Written as a negated comparison so that a NaN magnitude also falls into the minimum reactance.
  if (!(std::abs(z) > 1e-6))
    z = complex(0.0, 1e-6);
  // 1/z as conj(z) / |z|^2: z = j0.1 gives d = 0.01 and an admittance of -j10.
  double d = z.real() * z.real() + z.imag() * z.imag();
  return complex(z.real() / d, -z.imag() / d);
}

Mat<complex> matrizcc(complex zg, complex za, complex zb, complex zc)
{
  // Phases first, ground last, so that y[p - 1] is the admittance of phase p. With all four
  // impedances at j1, S = -j4, the diagonal is -j0.75 and the other elements are j0.25.
  complex y[4] = {admtcc(za), admtcc(zb), admtcc(zc), admtcc(zg)};
  complex S = y[0] + y[1] + y[2] + y[3];
  Mat<complex> Y(3, 3);
  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q)
      Y(p, q) = (p == q ? y[p - 1] : complex(0.0)) - y[p - 1] * y[q - 1] / S;
  return Y;
}

int tipocc(complex zg, complex za, complex zb, complex zc)
{
  // Ground counts 10 and each closed phase 1: zg = za = 0 with zb and zc at 100000 adds up to 11,
  // single-phase to ground. Which phases are closed does not matter, only how many.
  int soma = std::abs(zg) < ABERTO ? 10 : 0;
  for (complex z : {za, zb, zc})
    if (std::abs(z) < ABERTO)
      ++soma;
  switch (soma) {
  case 13:
    return 1;
  case 3:
    return 2;
  case 12:
    return 3;
  case 2:
    return 4;
  case 11:
    return 5;
  default:
    return 0;
  }
}

// ---- APCB -------------------------------------------------------------------------------------

APCB::APCB(NO *node, double time, complex zg, complex za, complex zb, complex zc)
    : DISTNO(node, time), zccg(zg), zcca(za), zccb(zb), zccc(zc)
{
}

int APCB::apply()
{
  if (aplicado || !no)
    return 0;
  SUBEST *s = subestde(no);
  int m = representacao(no);
  if (!s || m == 0) {
    // This path leaves aplicado unset, so the event may be tried again; avisado_ keeps later tries
    // from repeating the message.
    if (!avisado_ && notificamsg)
      notificamsg(0, "NO", no, "NO SEM BARRA EM SUBESTACAO: CURTO-CIRCUITO NAO APLICADO [APCB]");
    avisado_ = true;
    return 0;
  }
  Mat<complex> Y;
  if (m == MOD_PHASES) {
    Y = matrizcc(zccg, zcca, zccb, zccc);
  } else {
    Y.redimensiona(1, 1);
    Y(1, 1) = admtcc(zccg);
  }
  sht_ = conecta(s, criacc(m, Y), no);
  registraevento("NO", no, "APLICADO CURTO-CIRCUITO EM BARRA");
  aplicado = true;
  return 1;
}

void APCB::undo()
{
  if (!aplicado)
    return;
  // The remembered address is looked for among the node's present shunts and never followed, since
  // the shunt may already be gone. The loop ends at the deletion, so the node's connections are
  // not indexed after one has been removed.
  if (SUBEST *s = subestde(no))
    for (int i = no->maxgrnd(); i >= 1; --i)
      if (SHUNT *sh = no->grnd(i)->shunt(); sh && sh == sht_) {
        s->delshunt(sh);
        break;
      }
  sht_ = nullptr;
  aplicado = false;
}

int APCB::isdue(double t)
{
  return !aplicado && eventodevido(t, tempo);
}

int APCB::tipo()
{
  return tipocc(zccg, zcca, zccb, zccc);
}

// ---- RMCB -------------------------------------------------------------------------------------

RMCB::RMCB(NO *node, double time) : DISTNO(node, time) {}

int RMCB::apply()
{
  if (aplicado)
    return 0;
  // Emptied first, so that a node without a fault leaves a 0 x 0 matrix and undo connects nothing.
  ysht.redimensiona(0, 0);
  bool achou = false;
  if (SUBEST *s = subestde(no))
    for (int i = no->maxgrnd(); i >= 1 && !achou; --i) {
      SHUNT *sh = no->grnd(i)->shunt();
      if (!ehcc(sh))
        continue;
      // The admittances are copied before delshunt, because the state read here goes with the
      // shunt.
      STATEsht *st = sh->state();
      int n = st->model3ph() == MOD_SEQPOS ? 1 : 3;
      ysht.redimensiona(n, n);
      for (int p = 1; p <= n; ++p)
        for (int q = 1; q <= n; ++q)
          ysht(p, q) = st->admt(p, q);
      s->delshunt(sh);
      achou = true;
    }
  registraevento("NO", no, achou ? "REMOVIDO CURTO-CIRCUITO DE BARRA" : "BARRA NAO ESTA EM CURTO [RMCB]");
  aplicado = true;
  return 1;
}

void RMCB::undo()
{
  if (!aplicado)
    return;
  SUBEST *s = subestde(no);
  int m = no ? representacao(no) : 0;
  // A three-phase node needs the full 3 x 3 matrix, as criacc reads all nine elements; a
  // one-component node accepts either size. What is connected is a new device built from the saved
  // numbers, not the one removed.
  bool cabe =
      ysht.rows() > 0 && ysht.cols() > 0 && (m != MOD_PHASES || (ysht.rows() == 3 && ysht.cols() == 3));
  if (s && m != 0 && cabe)
    conecta(s, criacc(m, ysht), no);
  aplicado = false;
}

int RMCB::isdue(double t)
{
  return !aplicado && eventodevido(t, tempo);
}

// ---- APCL -------------------------------------------------------------------------------------

APCL::APCL(LT *line, double time, double pos, complex zg, complex za, complex zb, complex zc)
    : DISTDEVC(line, time), zccg(zg), zcca(za), zccb(zb), zccc(zc), dist(pos)
{
}

int APCL::apply()
{
  if (aplicado)
    return 0;
  MODEL *m = devc ? devc->model() : nullptr;
  if (!linhapi(m)) {
    // Unlike a bus fault without a place, an unsupported line model counts as applied: the event
    // is reported once and does not stay pending.
    registraevento("DEVC", devc, "MODELO DE LINHA DE TRANSMISSAO NAO SUPORTA EVENTO APCL");
    aplicado = true;
    return 1;
  }
  int r = m->model3ph();
  if (r == MOD_SEQPOS || r == MOD_PHASES) {
    complex y = admtcc(zccg);
    setpar(m, "CCGg", y.real());
    setpar(m, "CCBg", y.imag());
  }
  if (r == MOD_PHASES) {
    const char *nomes[3][2] = {{"CCGa", "CCBa"}, {"CCGb", "CCBb"}, {"CCGc", "CCBc"}};
    complex z[3] = {zcca, zccb, zccc};
    for (int k = 0; k < 3; ++k) {
      complex y = admtcc(z[k]);
      setpar(m, nomes[k][0], y.real());
      setpar(m, nomes[k][1], y.imag());
    }
  }
  setpar(m, "CCpos", dist);
  // Written last, so the fault is switched on only when its admittances and position are already
  // in the model.
  setpar(m, "CCapl", 1.0);
  registraevento("DEVC", devc, "APLICADO CURTO-CIRCUITO EM LINHA DE TRANSMISSAO");
  aplicado = true;
  return 1;
}

void APCL::undo()
{
  if (!aplicado)
    return;
  if (MODEL *m = devc ? devc->model() : nullptr)
    setpar(m, "CCapl", 0.0);
  aplicado = false;
}

int APCL::isdue(double t)
{
  return !aplicado && eventodevido(t, tempo);
}

CONTAINER *APCL::subest()
{
  LT *lt = dynamic_cast<LT *>(devc);
  return lt ? lt->subest01() : nullptr;
}

int APCL::tipo()
{
  return tipocc(zccg, zcca, zccb, zccc);
}

// ---- RMCL -------------------------------------------------------------------------------------

RMCL::RMCL(LT *line, double time) : DISTDEVC(line, time) {}

int RMCL::apply()
{
  if (aplicado)
    return 0;
  MODEL *m = devc ? devc->model() : nullptr;
  // Compares with exactly the value APCL::apply writes. A line that is not faulted is only
  // reported, and the event still counts as applied.
  if (m && m->valor("CCapl") == 1.0) {
    setpar(m, "CCapl", 0.0);
    registraevento("DEVC", devc, "REMOVIDO CURTO-CIRCUITO DE LINHA DE TRANSMISSAO");
  } else {
    registraevento("DEVC", devc, "LINHA DE TRANSMISSAO NAO ESTA EM CURTO [RMCL]");
  }
  aplicado = true;
  return 1;
}

void RMCL::undo()
{
  aplicado = false;
}

int RMCL::isdue(double t)
{
  return !aplicado && eventodevido(t, tempo);
}

CONTAINER *RMCL::subest()
{
  LT *lt = dynamic_cast<LT *>(devc);
  return lt ? lt->subest01() : nullptr;
}
