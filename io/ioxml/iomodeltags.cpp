#include "io/ioxml/iomodeltags.h"

#include "io/ioxml/iomodel.h"
#include "io/ioxml/iomodelrede.h"

#include <string_view>
#include <unordered_map>

namespace
{

// Names are distinct, so the order only fixes how the reader walks the table; it is kept as the
// families are listed.
ELEMMDL tabela[] = {
    {"PARM", nullptr, leparm, nullptr, nullptr, nullptr},
    // Output blocks.
    {"OSHT", "oSHUNT", leosht, nullptr, nullptr, nullptr},
    {"OSER", "oSERIE", leoser, nullptr, nullptr, nullptr},
    {"OMUT", "oMUTUA", leomut, nullptr, nullptr, nullptr},
    {"OLOG", "oLOGICO", leolog, nullptr, nullptr, nullptr},
    {"OREL", "oRELE", leorel, nullptr, nullptr, nullptr},
    // Network input blocks.
    {"TENS", "iTENS", letens, nullptr, termtens, nullptr},
    {"FREQ", "iFREQ", lefreq, nullptr, termfreq, nullptr},
    {"CORR", "iCORR", lecorr, nullptr, termdevc, nullptr},
    {"POTE", "iPOTE", lepote, nullptr, termdevc, nullptr},
    {"EXTR", "iMODEL", leextr, nullptr, nullptr, cnxextr},
    // Arithmetic blocks.
    {"SOMD", "SOMAD", nullptr, nullptr, nullptr, nullptr},
    {"MULT", "MULT", nullptr, nullptr, nullptr, nullptr},
    {"DIVS", "DIVS", nullptr, nullptr, nullptr, nullptr},
    {"GANH", "GANHO", nullptr, nullptr, nullptr, nullptr},
    {"NEGV", "MENOS", nullptr, nullptr, nullptr, nullptr},
    {"ABSL", "ABS", nullptr, nullptr, nullptr, nullptr},
    {"INVS", "INVRS", nullptr, nullptr, nullptr, nullptr},
    {"SQR", "SQR", nullptr, nullptr, nullptr, nullptr},
    {"SQRT", "SQRT", nullptr, nullptr, nullptr, nullptr},
    {"MOD", "MOD", nullptr, nullptr, nullptr, nullptr},
    {"MOD2", "MOD2", nullptr, nullptr, nullptr, nullptr},
    // Transcendental blocks.
    {"SENO", "SIN", nullptr, nullptr, nullptr, nullptr},
    {"COSS", "COS", nullptr, nullptr, nullptr, nullptr},
    {"TANG", "TAN", nullptr, nullptr, nullptr, nullptr},
    {"ASEN", "ASIN", nullptr, nullptr, nullptr, nullptr},
    {"ACOS", "ACOS", nullptr, nullptr, nullptr, nullptr},
    {"ATAN", "ATAN", nullptr, nullptr, nullptr, nullptr},
    {"ATAN2", "ATAN2", nullptr, nullptr, nullptr, nullptr},
    {"EXPN", "EXP", nullptr, nullptr, nullptr, nullptr},
    {"POW", "POW", nullptr, nullptr, nullptr, nullptr},
    {"LOGT", "LOG", nullptr, nullptr, nullptr, nullptr},
    {"SIGM", "SIGMD", nullptr, nullptr, nullptr, nullptr},
    // Complex and rotating-frame blocks.
    {"DQ-C", "DQ2CMPLX", nullptr, nullptr, nullptr, nullptr},
    {"C-DQ", "CMPLX2DQ", nullptr, nullptr, nullptr, nullptr},
    {"CMUL", "CMULT", nullptr, nullptr, nullptr, nullptr},
    {"CDIV", "CDIVS", nullptr, nullptr, nullptr, nullptr},
    {"POLR", "POL2RET", nullptr, nullptr, nullptr, nullptr},
    {"RETP", "RET2POL", nullptr, nullptr, nullptr, nullptr},
    // Phase-sequence blocks.
    {"FASS", "FAS2SEQ", nullptr, nullptr, nullptr, nullptr},
    {"SEQF", "SEQ2FAS", nullptr, nullptr, nullptr, nullptr},
    // Expression block.
    {"FCN", "FCN", nullptr, nullptr, nullptr, nullptr},
    // Dynamic blocks.
    {"INTG", "INTEGRD", nullptr, nullptr, nullptr, nullptr},
    {"DERV", "DERIVD", nullptr, nullptr, nullptr, nullptr},
    {"LAG", "LAG", nullptr, nullptr, nullptr, nullptr},
    {"WSHT", "WASHOUT", nullptr, nullptr, nullptr, nullptr},
    {"LDLG", "LEADLAG", nullptr, nullptr, nullptr, nullptr},
    {"BLC2", "BLC2ORD", nullptr, nullptr, nullptr, nullptr},
    // Non-linear blocks.
    {"LIMT", "LIMIT", nullptr, nullptr, nullptr, nullptr},
    {"DEAD", "DEADBAND", nullptr, nullptr, nullptr, nullptr},
    {"SLCT", "SELECT", nullptr, nullptr, nullptr, nullptr},
    {"MAXM", "MAX", nullptr, nullptr, nullptr, nullptr},
    {"MINM", "MIN", nullptr, nullptr, nullptr, nullptr},
    // Logic blocks.
    {"EQ", "EQUAL", nullptr, nullptr, nullptr, nullptr},
    {"NE", "NEQUAL", nullptr, nullptr, nullptr, nullptr},
    {"GT", "GREATER", nullptr, nullptr, nullptr, nullptr},
    {"GE", "GREATEREQ", nullptr, nullptr, nullptr, nullptr},
    {"LT", "LESS", nullptr, nullptr, nullptr, nullptr},
    {"LE", "LESSEQ", nullptr, nullptr, nullptr, nullptr},
    {"OR", "OR", nullptr, nullptr, nullptr, nullptr},
    {"AND", "AND", nullptr, nullptr, nullptr, nullptr},
    {"XOR", "XOR", nullptr, nullptr, nullptr, nullptr},
    {"NOT", "NOT", nullptr, nullptr, nullptr, nullptr},
    {"FFLOP", "FFLOP", nullptr, nullptr, nullptr, nullptr},
    // Delay, step and curve blocks.
    {"DELA", "DELAY", nullptr, nullptr, nullptr, nullptr},
    {"STEP", "STEP", nullptr, nullptr, nullptr, nullptr},
    {"CURV", "CURV", nullptr, nullptr, nullptr, nullptr},
    {"PTOS", "PTOS", nullptr, nullptr, nullptr, nullptr},
    // Integrator, hold and timing blocks.
    {"zINT", "zINTEGRD", nullptr, nullptr, nullptr, nullptr},
    {"SHOLD", "SAMPLEHOLD", nullptr, nullptr, nullptr, nullptr},
    {"THOLD", "TRACKHOLD", nullptr, nullptr, nullptr, nullptr},
    {"CONS", "CTE", nullptr, nullptr, nullptr, nullptr},
    {"TEMPO", "TEMPO", nullptr, nullptr, nullptr, nullptr},
    {"TEMPRZ", "TEMPRZ", nullptr, nullptr, nullptr, nullptr},
    {"DISC", "DISC", nullptr, nullptr, nullptr, nullptr},
    {"THER", "THER", nullptr, nullptr, nullptr, nullptr},
    {"DERIV2", "DERIV2", nullptr, nullptr, nullptr, nullptr},
    // Message and initial-condition blocks.
    {"INFO", "INFO", nullptr, nullptr, nullptr, nullptr},
    {"CINI", "CINI", nullptr, nullptr, nullptr, nullptr},
    // Communication port blocks (the block class OUTP is the element OCOMM; the element OUTP is a
    // port of the model).
    {"ICOMM", "INPP", nullptr, nullptr, nullptr, nullptr},
    {"OCOMM", "OUTP", nullptr, nullptr, nullptr, nullptr},
    // Nested models, sub-models and the ports, which the port pass has already made.
    {"MODEL", nullptr, lemodel, nullptr, nullptr, nullptr},
    {"SMODEL", nullptr, lesmodel, nullptr, nullptr, nullptr},
    {"INPT", nullptr, leporta, nullptr, nullptr, nullptr},
    {"OUTP", nullptr, leporta, nullptr, nullptr, nullptr},
};

constexpr int NTABELA = (int)(sizeof tabela / sizeof tabela[0]);

typedef std::unordered_map<std::string_view, ELEMMDL *> Mapa;

const Mapa &portag()
{
  static const Mapa m = [] {
    Mapa r;
    for (ELEMMDL &e : tabela)
      r.emplace(e.tag, &e);
    return r;
  }();
  return m;
}

const Mapa &porclasse()
{
  static const Mapa m = [] {
    Mapa r;
    for (ELEMMDL &e : tabela)
      if (e.classe)
        r.emplace(e.classe, &e);
    return r;
  }();
  return m;
}

ELEMMDL *procura(const Mapa &m, const char *nome)
{
  if (!nome)
    return nullptr;
  auto it = m.find(nome);
  return it == m.end() ? nullptr : it->second;
}

} // namespace

ELEMMDL *elemmdl(const char *tag)
{
  return procura(portag(), tag);
}

ELEMMDL *elemclasse(const char *classe)
{
  return procura(porclasse(), classe);
}

int nelemmdl()
{
  return NTABELA;
}

ELEMMDL *elemmdl(int i)
{
  return (i >= 1 && i <= NTABELA) ? &tabela[i - 1] : nullptr;
}
