/*
 * Implements the blocks that act around the equations: setting starting values from expressions,
 * exchanging values with a port, and reporting messages as a signal changes. Expressions are kept
 * as text and evaluated in the owner group. Starting values are evaluated only when applied,
 * whereas port addresses and the message switch are evaluated when set and again by avaliaparms.
 * The transfere methods then move values between pins and consecutive channels, and testa handles
 * the watched input at most once per stamp.
 */
#include "see/models/grpesp.h"

#include "see/models/avalia.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/models/solver.h"
#include "utils/global.h"
#include "utils/numeric/texto.h"

#include <climits>
#include <cmath>
#include <cstdio>

PORTA *portausb = nullptr;

namespace
{

// Truncation toward zero that stays defined for any double: NaN gives 0, the rest saturates.
int trunca(double v)
{
  if (std::isnan(v))
    return 0;
  // Converting an out-of-range double to int is undefined, so the bounds are tested first. Within
  // range the fraction is dropped: -2.9 gives -2.
  if (v >= (double)INT_MAX)
    return INT_MAX;
  if (v <= (double)INT_MIN)
    return INT_MIN;
  return (int)v;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Initial conditions

CINI::CINI(const char *nome) : BLCSPEC(nome, 0, 0) {}

// Only stores the texts; evaluation waits for aplicaini, and vini reads 0 until then. alvo_ is
// shared with setpos, so the latest call sets the target for both. The returned pointer is valid
// until ini_ changes.
const char *CINI::setini(const char *alvo, const char *texto)
{
  if (!alvo || !texto)
    return nullptr;
  vini = 0.0;
  alvo_ = alvo;
  ini_ = texto;
  return ini_.c_str();
}

const char *CINI::setpos(const char *alvo, const char *texto)
{
  if (!alvo || !texto)
    return nullptr;
  vpos = 0.0;
  alvo_ = alvo;
  pos_ = texto;
  return pos_.c_str();
}

VAROUT *CINI::alvo()
{
  if (!owner)
    return nullptr;
  const char *n = alvo_.c_str();
  // The order decides when names coincide: a variable comes before a parameter, and a parameter
  // before a group input.
  if (VARMDL *v = owner->var(n))
    return v;
  if (PARM *p = owner->parm(n))
    return p;
  return owner->grpinp(n);
}

void CINI::aplicaini()
{
  aplica(ini_, &vini);
}

void CINI::aplicapos()
{
  aplica(pos_, &vpos);
}

// An empty text means nothing to apply. The expression is evaluated before any target is written,
// so a failure leaves them as they were. The lookups that follow are independent: a name found in
// several roles is written in each.
void CINI::aplica(const std::string &texto, double *valor)
{
  GRP *m = owner;
  if (!m || texto.empty())
    return;
  GRPSOLVER s(m, texto.c_str());
  double v = s.valor();
  *valor = v;
  const char *n = alvo_.c_str();
  // A parameter is set through its own setter, so one defined by an expression keeps its value.
  if (m->var(n))
    m->setvalor(n, v, nullptr);
  // A visible parameter of an enclosing model is set through that model: the lookup of
  // setvalor only goes down.
  if (PARM *p = m->parm(n))
    (p->grp ? p->grp : m)->setvalor(n, v, nullptr);
  // For a group input the value goes to the group feeding it, and only if that group has an output
  // with the same name as the target.
  if (GRPINP *pi = m->grpinp(n)) {
    VAROUT *fonte = pi->fora ? pi->fora->ptrcnx : nullptr;
    if (GRP *outro = fonte ? dynamic_cast<GRP *>(fonte->partof) : nullptr)
      if (VAROUT *o = outro->out(n))
        o->v = v;
  }
  if (GRPOUT *po = m->grpout(n))
    if (po->fora)
      po->fora->v = v;
}

// ---------------------------------------------------------------------------------------------
// Port blocks

int BLCPORTA::setexpr(const char *texto)
{
  // A null text queries the address. Otherwise address and text are replaced only after evaluation
  // succeeds, and a fraction is cut: 2.9 gives address 2.
  PARM::alteradependencias();
  if (!texto)
    return endereco_;
  GRPSOLVER s(owner, texto);
  double v = s.valor();
  endereco_ = trunca(v);
  expr_ = s.texto();
  temexpr_ = true;
  return endereco_;
}

bool BLCPORTA::depende(const VARS *var)
{
  return temexpr_ && var && ocorre(expr_.c_str(), var->name());
}

void BLCPORTA::avaliaparms()
{
  if (temexpr_)
    endereco_ = trunca(avaliaexpr(owner, expr_.c_str()));
}

const char *BLCPORTA::nomeparm(int i)
{
  return i == 1 ? "PORT" : i == 2 ? "ADDR" : nullptr;
}

const char *BLCPORTA::exprparm(int i)
{
  if (i == 1) {
    // Sixteen characters are enough, as the longest int takes 11 plus the terminator. The text is
    // copied to a member because the local buffer ends with the call.
    char b[16];
    std::snprintf(b, sizeof b, "%i", endereco_);
    texto_ = b;
    return texto_.c_str();
  }
  return i == 2 ? expr() : nullptr;
}

double BLCPORTA::valparm(int i)
{
  return i == 2 ? (double)endereco_ : 0.0;
}

void BLCPORTA::setparm(int i, const char *texto)
{
  if (i == 1) {
    // A null text means address 0; larger numbers saturate instead of wrapping.
    long long n = texto ? lenumero(texto) : 0;
    endereco_ = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
  } else if (i == 2) {
    setexpr(texto);
  }
}

int BLCPORTA::canal(int i) const
{
  // Pins count from 1, so address 8 puts pins 1, 2 and 3 on channels 8, 9 and 10. The sum is done
  // in long long so that it cannot overflow near INT_MAX.
  long long c = (long long)endereco_ + i - 1;
  return c > INT_MAX ? INT_MAX : c < INT_MIN ? INT_MIN : (int)c;
}

VARINP *OUTP::addinp(const char *nome)
{
  // What this block takes as an input is an output of the port, so the port's output limit grows
  // by one for each pin added.
  if (porta_)
    porta_->setmaxout(porta_->maxout() + 1);
  return BLC::addinp(nome);
}

void OUTP::transfere()
{
  if (!porta_)
    return;
  for (int i = 1; i <= ninp(); ++i) {
    VAROUT *s = inp(i)->ptrcnx;
    // An unconnected pin still writes, sending 0 to its channel.
    porta_->escreve(canal(i), s ? s->calc(0) : 0.0);
  }
}

VAROUT *INPP::addout(const char *nome)
{
  if (porta_)
    porta_->setmaxinp(porta_->maxinp() + 1);
  return BLC::addout(nome);
}

void INPP::transfere()
{
  // Without a port the outputs keep their last values.
  if (!porta_)
    return;
  for (int i = 1; i <= nout(); ++i)
    out(i)->v = porta_->le(canal(i));
}

// ---------------------------------------------------------------------------------------------
// Message block

INFO::INFO(const char *nome) : BLCSPEC(nome, 0, 1)
{
  addinp("u");
}

int INFO::addmsg(int valor, const char *texto)
{
  if (!texto)
    return 0;
  // valores_ and textos_ are parallel lists, so every addition or removal has to touch both. The
  // result is the 1-based position of the new message, with 0 meaning refused.
  valores_.add(valor);
  textos_.add(texto);
  return valores_.n;
}

void INFO::delmsg(int i)
{
  if (i < 1 || i > valores_.n)
    return;
  textos_.removepos(i);
  valores_.removepos(i);
}

bool INFO::seton(const char *texto)
{
  PARM::alteradependencias();
  if (!texto)
    return on_;
  GRPSOLVER s(owner, texto);
  double v = s.valor();
  on_ = v != 0.0;
  expr_ = s.texto();
  temexpr_ = true;
  return on_;
}

bool INFO::depende(const VARS *var)
{
  return temexpr_ && var && ocorre(expr_.c_str(), var->name());
}

void INFO::avaliaparms()
{
  if (temexpr_)
    on_ = avaliaexpr(owner, expr_.c_str()) != 0.0;
}

int INFO::arredonda(double v)
{
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return trunca(v >= 0.0 ? v + 0.5 : v - 0.5);
}

// The device the outermost model drives; null when there is none.
static DEVICE *dispositivo(BLC *b)
{
  MODEL *m = dynamic_cast<MODEL *>(b->root());
  return m ? m->device() : nullptr;
}

std::string INFO::texto(const std::string &msg)
{
  DEVICE *dev = dispositivo(this);
  const char *nomedev = dev && vistadevice() ? vistadevice()->nome(dev) : "";
  const char *mdl = owner ? owner->name() : "";
  const char *tag = owner && owner->tag() ? owner->tag() : "";
  // The substitutions run in sequence, so a marker contained in an inserted name or tag is itself
  // replaced by the later ones.
  std::string t = strsubst(msg.c_str(), "[DEV]", nomedev ? nomedev : "");
  t = strsubst(t.c_str(), "[MDL]", mdl);
  t = strsubst(t.c_str(), "[TAG]", tag);
  return strsubst(t.c_str(), "[BLC]", name());
}

void INFO::testa(int stamp)
{
  if (!on_ || stamp == carimbo_)
    return;
  // The stamp is recorded before the input is evaluated, so another call with the same stamp
  // returns at once. While the block is off, no stamp is recorded.
  carimbo_ = stamp;
  double v = 0.0;
  if (VAROUT *s = inp(1)->ptrcnx) {
    s->calc(stamp);
    v = s->val();
  }
  DEVICE *dev = dispositivo(this);
  if (valores_.n > 0) {
    // A value that is no number reaches no state: the last one stays.
    if (std::isnan(v))
      return;
    int n = arredonda(v);
    if (n == ultimo_)
      return;
    // Messages mark changes, so the first value is only remembered. With messages for 0 and 1,
    // inputs 0.2, 0.4 and 0.9 round to 0, 0 and 1, and only the third reports.
    if (notificaevento && ultimo_ != NUNCA) {
      int i = valores_.IndexOf(n);
      if (i) {
        std::string t = texto(textos_[i]);
        notificaevento(temposimulacao, "DEVC", dev, t.c_str());
      }
    }
    // Stored even when the value has no message, so returning later to a listed value counts as a
    // change and reports again.
    ultimo_ = n;
    return;
  }
  if (!notificaevento && !notificamsg)
    return;
  const char *fmt = "MODEL: %-25s\tTAG: %-15s\tVAR: %-15s\tVALUE: %25.15f";
  const char *mdl = owner ? owner->name() : "";
  const char *tag = owner && owner->tag() ? owner->tag() : "";
  // The first call only measures the length; the second writes the text and its terminator. A
  // negative result from the measuring call leaves an empty line.
  int len = std::snprintf(nullptr, 0, fmt, mdl, tag, inp(1)->name(), v);
  std::string linha((size_t)(len > 0 ? len : 0), '\0');
  std::snprintf(linha.data(), linha.size() + 1, fmt, mdl, tag, inp(1)->name(), v);
  // The event callback takes precedence; the message callback is used only when there is none.
  if (notificaevento)
    notificaevento(temposimulacao, "DEVC", dev, linha.c_str());
  else
    notificamsg(0, "DEVC", dev, linha.c_str());
}
