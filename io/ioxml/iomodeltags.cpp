#include "io/ioxml/iomodeltags.h"

#include "io/ioxml/iomodel.h"
#include "io/ioxml/iomodeldin.h"
#include "io/ioxml/iomodelmath.h"
#include "io/ioxml/iomodelnlin.h"
#include "io/ioxml/iomodelrede.h"
#include "io/ioxml/iomodelspec.h"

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
    {"SOMD", "SOMAD", lesomd, nullptr, nullptr, nullptr},
    {"MULT", "MULT", lemult, nullptr, nullptr, nullptr},
    {"DIVS", "DIVS", lefuncao, nullptr, nullptr, nullptr},
    {"GANH", "GANHO", lefuncao, nullptr, nullptr, nullptr},
    {"NEGV", "MENOS", lefuncao, nullptr, nullptr, nullptr},
    {"ABSL", "ABS", lefuncao, nullptr, nullptr, nullptr},
    {"INVS", "INVRS", lefuncao, nullptr, nullptr, nullptr},
    {"SQR", "SQR", lefuncao, nullptr, nullptr, nullptr},
    {"SQRT", "SQRT", lefuncao, nullptr, nullptr, nullptr},
    {"MOD", "MOD", lefuncao, nullptr, nullptr, nullptr},
    {"MOD2", "MOD2", lefuncao, nullptr, nullptr, nullptr},
    // Transcendental blocks.
    {"SENO", "SIN", lefuncao, nullptr, nullptr, nullptr},
    {"COSS", "COS", lefuncao, nullptr, nullptr, nullptr},
    {"TANG", "TAN", lefuncao, nullptr, nullptr, nullptr},
    {"ASEN", "ASIN", lefuncao, nullptr, nullptr, nullptr},
    {"ACOS", "ACOS", lefuncao, nullptr, nullptr, nullptr},
    {"ATAN", "ATAN", lefuncao, nullptr, nullptr, nullptr},
    {"ATAN2", "ATAN2", lefuncao, nullptr, nullptr, nullptr},
    {"EXPN", "EXP", lefuncao, nullptr, nullptr, nullptr},
    {"POW", "POW", lefuncao, nullptr, nullptr, nullptr},
    {"LOGT", "LOG", lefuncao, nullptr, nullptr, nullptr},
    {"SIGM", "SIGMD", lefuncao, nullptr, nullptr, nullptr},
    // Complex and rotating-frame blocks.
    {"DQ-C", "DQ2CMPLX", leportas, nullptr, nullptr, nullptr},
    {"C-DQ", "CMPLX2DQ", leportas, nullptr, nullptr, nullptr},
    {"CMUL", "CMULT", leportas, nullptr, nullptr, nullptr},
    {"CDIV", "CDIVS", leportas, nullptr, nullptr, nullptr},
    {"POLR", "POL2RET", leportas, nullptr, nullptr, nullptr},
    {"RETP", "RET2POL", leportas, nullptr, nullptr, nullptr},
    // Phase-sequence blocks.
    {"FASS", "FAS2SEQ", leportas, nullptr, nullptr, nullptr},
    {"SEQF", "SEQ2FAS", leportas, nullptr, nullptr, nullptr},
    // Expression block.
    {"FCN", "FCN", lefcn, nullptr, nullptr, nullptr},
    // Dynamic blocks.
    {"INTG", "INTEGRD", ledin, nullptr, nullptr, nullptr},
    {"DERV", "DERIVD", ledin, nullptr, nullptr, nullptr},
    {"LAG", "LAG", ledin, nullptr, nullptr, nullptr},
    {"WSHT", "WASHOUT", ledin, nullptr, nullptr, nullptr},
    {"LDLG", "LEADLAG", ledin, nullptr, nullptr, nullptr},
    {"BLC2", "BLC2ORD", ledin, nullptr, nullptr, nullptr},
    // Non-linear blocks.
    {"LIMT", "LIMIT", lelimite, nullptr, nullptr, nullptr},
    {"DEAD", "DEADBAND", lelimite, nullptr, nullptr, nullptr},
    {"SLCT", "SELECT", leselect, nullptr, nullptr, nullptr},
    {"MAXM", "MAX", leextremo, nullptr, nullptr, nullptr},
    {"MINM", "MIN", leextremo, nullptr, nullptr, nullptr},
    // Logic blocks.
    {"EQ", "EQUAL", lelogico, nullptr, nullptr, nullptr},
    {"NE", "NEQUAL", lelogico, nullptr, nullptr, nullptr},
    {"GT", "GREATER", lelogico, nullptr, nullptr, nullptr},
    {"GE", "GREATEREQ", lelogico, nullptr, nullptr, nullptr},
    {"LT", "LESS", lelogico, nullptr, nullptr, nullptr},
    {"LE", "LESSEQ", lelogico, nullptr, nullptr, nullptr},
    {"OR", "OR", lelogico, nullptr, nullptr, nullptr},
    {"AND", "AND", lelogico, nullptr, nullptr, nullptr},
    {"XOR", "XOR", lelogico, nullptr, nullptr, nullptr},
    {"NOT", "NOT", lelogico, nullptr, nullptr, nullptr},
    {"FFLOP", "FFLOP", lelogico, nullptr, nullptr, nullptr},
    // Delay, step and curve blocks.
    {"DELA", "DELAY", ledelay, nullptr, nullptr, nullptr},
    {"STEP", "STEP", lestep, nullptr, nullptr, nullptr},
    {"CURV", "CURV", lepontos, nullptr, nullptr, nullptr},
    {"PTOS", "PTOS", lepontos, nullptr, nullptr, nullptr},
    // Integrator, hold and timing blocks.
    {"zINT", "zINTEGRD", letempo, nullptr, nullptr, nullptr},
    {"SHOLD", "SAMPLEHOLD", letempo, nullptr, nullptr, nullptr},
    {"THOLD", "TRACKHOLD", letempo, nullptr, nullptr, nullptr},
    {"CONS", "CTE", letempo, nullptr, nullptr, nullptr},
    {"TEMPO", "TEMPO", letempo, nullptr, nullptr, nullptr},
    {"TEMPRZ", "TEMPRZ", letempo, nullptr, nullptr, nullptr},
    {"DISC", "DISC", letempo, nullptr, nullptr, nullptr},
    {"THER", "THER", letempo, nullptr, nullptr, nullptr},
    {"DERIV2", "DERIV2", letempo, nullptr, nullptr, nullptr},
    // Message and initial-condition blocks.
    {"INFO", "INFO", leinfo, nullptr, nullptr, nullptr},
    {"CINI", "CINI", lecini, nullptr, nullptr, nullptr},
    // Communication port blocks (the block class OUTP is the element OCOMM; the element OUTP is a
    // port of the model).
    {"ICOMM", "INPP", lecomm, nullptr, nullptr, nullptr},
    {"OCOMM", "OUTP", lecomm, nullptr, nullptr, nullptr},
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
