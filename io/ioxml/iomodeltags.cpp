/*
 * Holds the one table that ties each element name of a model defined in place to its block class
 * and to the functions that read it, write it and apply a library reference's choices. Reading
 * starts from the element name and writing from the block's class, so two hash maps, each built on
 * its first use, index the same entries from both sides. The maps hold pointers into the table,
 * not copies, so a function pointer changed through one lookup is seen by the other and by the
 * walk by position. Many entries share one reader and one writer; a shared writer such as
 * escrevefuncao then picks its own row by the element's name.
 */
#include "io/ioxml/iomodeltags.h"

#include "io/ioxml/iomodel.h"
#include "io/ioxml/iomodeldin.h"
#include "io/ioxml/iomodelmath.h"
#include "io/ioxml/iomodelnlin.h"
#include "io/ioxml/iomodelrede.h"
#include "io/ioxml/iomodelesp.h"
#include "io/ioxml/iomodelwblc.h"
#include "io/ioxml/iomodelwrede.h"

#include <string_view>
#include <unordered_map>

namespace
{

// Names are distinct, so the order only fixes how the reader walks the table; it is kept as the
// families are listed.
ELEMMDL tabela[] = {
    {"PARM", nullptr, leparm, nullptr, nullptr, nullptr},
    // Output blocks.
    {"OSHT", "oSHUNT", leosht, escreveosht, nullptr, nullptr},
    {"OSER", "oSERIE", leoser, escreveoser, nullptr, nullptr},
    {"OMUT", "oMUTUA", leomut, escreveomut, nullptr, nullptr},
    {"OLOG", "oLOGICO", leolog, escreveolog, nullptr, nullptr},
    {"OREL", "oRELE", leorel, escreveorel, nullptr, nullptr},
    // Network input blocks.
    {"TENS", "iTENS", letens, escrevetens, termtens, nullptr},
    {"FREQ", "iFREQ", lefreq, escrevefreq, termfreq, nullptr},
    {"CORR", "iCORR", lecorr, escrevecorr, termdevc, nullptr},
    {"POTE", "iPOTE", lepote, escrevepote, termdevc, nullptr},
    {"EXTR", "iMODEL", leextr, escreveextr, nullptr, cnxextr},
    // Arithmetic blocks.
    {"SOMD", "SOMAD", lesomd, escrevesomd, nullptr, nullptr},
    {"MULT", "MULT", lemult, escrevemult, nullptr, nullptr},
    {"DIVS", "DIVS", lefuncao, escrevefuncao, nullptr, nullptr},
    {"GANH", "GANHO", lefuncao, escrevefuncao, nullptr, nullptr},
    {"NEGV", "MENOS", lefuncao, escrevefuncao, nullptr, nullptr},
    {"ABSL", "ABS", lefuncao, escrevefuncao, nullptr, nullptr},
    {"INVS", "INVRS", lefuncao, escrevefuncao, nullptr, nullptr},
    {"SQR", "SQR", lefuncao, escrevefuncao, nullptr, nullptr},
    {"SQRT", "SQRT", lefuncao, escrevefuncao, nullptr, nullptr},
    {"MOD", "MOD", lefuncao, escrevefuncao, nullptr, nullptr},
    {"MOD2", "MOD2", lefuncao, escrevefuncao, nullptr, nullptr},
    // Transcendental blocks.
    {"SENO", "SIN", lefuncao, escrevefuncao, nullptr, nullptr},
    {"COSS", "COS", lefuncao, escrevefuncao, nullptr, nullptr},
    {"TANG", "TAN", lefuncao, escrevefuncao, nullptr, nullptr},
    {"ASEN", "ASIN", lefuncao, escrevefuncao, nullptr, nullptr},
    {"ACOS", "ACOS", lefuncao, escrevefuncao, nullptr, nullptr},
    {"ATAN", "ATAN", lefuncao, escrevefuncao, nullptr, nullptr},
    {"ATAN2", "ATAN2", lefuncao, escrevefuncao, nullptr, nullptr},
    {"EXPN", "EXP", lefuncao, escrevefuncao, nullptr, nullptr},
    {"POW", "POW", lefuncao, escrevefuncao, nullptr, nullptr},
    {"LOGT", "LOG", lefuncao, escrevefuncao, nullptr, nullptr},
    {"SIGM", "SIGMD", lefuncao, escrevefuncao, nullptr, nullptr},
    // Complex and rotating-frame blocks.
    {"DQ-C", "DQ2CMPLX", leportas, escreveportas, nullptr, nullptr},
    {"C-DQ", "CMPLX2DQ", leportas, escreveportas, nullptr, nullptr},
    {"CMUL", "CMULT", leportas, escreveportas, nullptr, nullptr},
    {"CDIV", "CDIVS", leportas, escreveportas, nullptr, nullptr},
    {"POLR", "POL2RET", leportas, escreveportas, nullptr, nullptr},
    {"RETP", "RET2POL", leportas, escreveportas, nullptr, nullptr},
    // Phase-sequence blocks.
    {"FASS", "FAS2SEQ", leportas, escreveportas, nullptr, nullptr},
    {"SEQF", "SEQ2FAS", leportas, escreveportas, nullptr, nullptr},
    // Expression block.
    {"FCN", "FCN", lefcn, escrevefcn, nullptr, nullptr},
    // Dynamic blocks.
    {"INTG", "INTEGRD", ledin, escrevedin, nullptr, nullptr},
    {"DERV", "DERIVD", ledin, escrevedin, nullptr, nullptr},
    {"LAG", "LAG", ledin, escrevedin, nullptr, nullptr},
    {"WSHT", "WASHOUT", ledin, escrevedin, nullptr, nullptr},
    {"LDLG", "LEADLAG", ledin, escrevedin, nullptr, nullptr},
    {"BLC2", "BLC2ORD", ledin, escrevedin, nullptr, nullptr},
    // Non-linear blocks.
    {"LIMT", "LIMIT", lelimite, escrevelimite, nullptr, nullptr},
    {"DEAD", "DEADBAND", lelimite, escrevelimite, nullptr, nullptr},
    {"SLCT", "SELECT", leselect, escreveselect, nullptr, nullptr},
    {"MAXM", "MAX", leextremo, escreveextremo, nullptr, nullptr},
    {"MINM", "MIN", leextremo, escreveextremo, nullptr, nullptr},
    // Logic blocks.
    {"EQ", "EQUAL", lelogico, escrevelogico, nullptr, nullptr},
    {"NE", "NEQUAL", lelogico, escrevelogico, nullptr, nullptr},
    {"GT", "GREATER", lelogico, escrevelogico, nullptr, nullptr},
    {"GE", "GREATEREQ", lelogico, escrevelogico, nullptr, nullptr},
    {"LT", "LESS", lelogico, escrevelogico, nullptr, nullptr},
    {"LE", "LESSEQ", lelogico, escrevelogico, nullptr, nullptr},
    {"OR", "OR", lelogico, escrevelogico, nullptr, nullptr},
    {"AND", "AND", lelogico, escrevelogico, nullptr, nullptr},
    {"XOR", "XOR", lelogico, escrevelogico, nullptr, nullptr},
    {"NOT", "NOT", lelogico, escrevelogico, nullptr, nullptr},
    {"FFLOP", "FFLOP", lelogico, escrevelogico, nullptr, nullptr},
    // Delay, step and curve blocks.
    {"DELA", "DELAY", ledelay, escrevedelay, nullptr, nullptr},
    {"STEP", "STEP", lestep, escrevestep, nullptr, nullptr},
    {"CURV", "CURV", lepontos, escrevepontos, nullptr, nullptr},
    {"PTOS", "PTOS", lepontos, escrevepontos, nullptr, nullptr},
    // Integrator, hold and timing blocks.
    {"zINT", "zINTEGRD", letempo, escrevetempo, nullptr, nullptr},
    {"SHOLD", "SAMPLEHOLD", letempo, escrevetempo, nullptr, nullptr},
    {"THOLD", "TRACKHOLD", letempo, escrevetempo, nullptr, nullptr},
    {"CONS", "CTE", letempo, escrevetempo, nullptr, nullptr},
    {"TEMPO", "TEMPO", letempo, escrevetempo, nullptr, nullptr},
    {"TEMPRZ", "TEMPRZ", letempo, escrevetempo, nullptr, nullptr},
    {"DISC", "DISC", letempo, escrevetempo, nullptr, nullptr},
    {"THER", "THER", letempo, escrevetempo, nullptr, nullptr},
    {"DERIV2", "DERIV2", letempo, escrevetempo, nullptr, nullptr},
    // Message and initial-condition blocks.
    {"INFO", "INFO", leinfo, escreveinfo, nullptr, nullptr},
    {"CINI", "CINI", lecini, escrevecini, nullptr, nullptr},
    // Communication port blocks (the block class OUTP is the element OCOMM; the element OUTP is a
    // port of the model).
    {"ICOMM", "INPP", lecomm, escrevecomm, nullptr, nullptr},
    {"OCOMM", "OUTP", lecomm, escrevecomm, nullptr, nullptr},
    // Nested models, sub-models and the ports, which the port pass has already made.
    {"MODEL", nullptr, lemodel, nullptr, nullptr, nullptr},
    {"SMODEL", nullptr, lesmodel, nullptr, nullptr, nullptr},
    {"INPT", nullptr, leporta, nullptr, nullptr, nullptr},
    {"OUTP", nullptr, leporta, nullptr, nullptr, nullptr},
};

// Taken from the array itself, so a new row extends the walk and both maps with no count to
// update. The cast keeps the comparison with an int position signed.
constexpr int NTABELA = (int)(sizeof tabela / sizeof tabela[0]);

// The keys are views, not copies of the text: they stay valid because the names are string
// literals, which live as long as the program. Hashing and comparing go by content, so a caller's
// text in another buffer still matches.
typedef std::unordered_map<std::string_view, ELEMMDL *> Mapa;

// Index by element name, covering every row, including those without a block class.
const Mapa &portag()
{
  // Built once, on the first call, and only read afterwards. A tag changed in the table later
  // would not move its key, so entries may have their functions replaced but not their names.
  static const Mapa m = [] {
    Mapa r;
    // The loop variable must be a reference: the address stored has to be that of the table's row,
    // not of a copy that ends with the iteration.
    for (ELEMMDL &e : tabela)
      r.emplace(e.tag, &e);
    return r;
  }();
  return m;
}

// Index by block class. It must stay apart from the index by tag because the same text can mean
// different rows: "OUTP" as a class gives the OCOMM entry, while as a tag it gives the model's
// port, read by leporta.
const Mapa &porclasse()
{
  static const Mapa m = [] {
    Mapa r;
    // PARM, MODEL, SMODEL, INPT and OUTP have no class, and a string_view cannot be built from a
    // null pointer. These rows are found only by tag or position.
    for (ELEMMDL &e : tabela)
      if (e.classe)
        r.emplace(e.classe, &e);
    return r;
  }();
  return m;
}

// Shared by both lookups; the result points into the table, so the caller must not free it.
ELEMMDL *procura(const Mapa &m, const char *nome)
{
  // Tested before the search because find turns the text into a string_view, which reads it up to
  // its terminator.
  if (!nome)
    return nullptr;
  auto it = m.find(nome);
  // An unknown name gives null rather than a new entry, which operator[] would have inserted.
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

// Positions count from 1: 1 gives tabela[0], the PARM row, and NTABELA gives the last one.
// Position 0, a negative one or NTABELA + 1 gives null, so a loop may also stop at the first null.
ELEMMDL *elemmdl(int i)
{
  return (i >= 1 && i <= NTABELA) ? &tabela[i - 1] : nullptr;
}
