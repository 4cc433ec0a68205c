// The protection test of the study window: contingencies, each a named list of events with the
// expected response of the generator's relays (the template) and the response of its latest
// simulation, and the test file (.fgx) that keeps the list.
//
// The test file is XML without declaration, root QUELVAR:
//   <QUELVAR>
//     <CONTINGENCIA nome="...">
//       <EVENTS> ...events as in an events file... </EVENTS>
//       <GABARITO> <RELE nome="..." sens="S|N" oper="S|N"/> ... </GABARITO>
//     </CONTINGENCIA> ...
// Names are written UTF-8; a name read that is not valid UTF-8 is taken as Windows-1252. Statuses
// and simulated responses are not kept: a list read starts "Pronto" with no simulated response.
//
// A relay of a template is inconsistent when its simulated pick-up (some simulated entry of the
// same name, case-sensitive, picked up or operated) differs from the expected one, or its simulated
// operation (some such entry operated) from the expected one. Relays only in the simulated response
// play no part.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_TESTE_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_TESTE_H

#include <QString>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <vector>

class EVENTS;
class SEE;

namespace simulacao {

struct EstadoRele;

struct ReleSimulacao
{
  QString nome;
  bool sensibiliza = false;
  bool opera = false;
};

// A template or a simulated response: entries in the order they were added (a simulated response
// may name one relay several times).
struct DadosSimulacao
{
  std::vector<ReleSimulacao> reles;
};

// Outcomes of a contingency's last run.
namespace status {
inline constexpr int Pronto = 0;
inline constexpr int Sucesso = 1;
inline constexpr int Divergente = 2;
inline constexpr int NaoConvergente = 3;
inline constexpr int Erro = -1;
inline constexpr int Interrompido = -2;
} // namespace status

// One contingency; the list that holds it owns its events and both records.
struct ContingenciaSimulacao
{
  ContingenciaSimulacao();
  ContingenciaSimulacao(ContingenciaSimulacao &&) noexcept;
  ContingenciaSimulacao &operator=(ContingenciaSimulacao &&) noexcept;
  ~ContingenciaSimulacao();

  std::unique_ptr<EVENTS> eventos;
  int status = status::Pronto;
  QString nome;
  std::unique_ptr<DadosSimulacao> gabarito;
  std::unique_ptr<DadosSimulacao> simulado;
};

using ListaContingencias = std::vector<ContingenciaSimulacao>;

} // namespace simulacao

void AdicionaReleSimulacao(simulacao::DadosSimulacao &dados, const QString &nome, bool sensibiliza, bool opera);
// The word the list shows for a status; empty for a value outside the table.
QString TextoStatusContingencia(int status);
// The simulated response from relay-state records in arrival order: picked up for states 2 and 4,
// operated for 4.
void RegistraRespostaSimulada(simulacao::DadosSimulacao &dados, const std::vector<simulacao::EstadoRele> &estados);

// Runs its action when it goes, unless the action was cleared.
struct AoSair
{
  std::function<void()> acao;
  ~AoSair()
  {
    if (acao)
      acao();
  }
};

// The comparison of one template entry with a simulated response.
struct ComparacaoRele
{
  bool sensibilizou = false, operou = false;
  bool Inconsistente(const simulacao::ReleSimulacao &esperado) const
  {
    return sensibilizou != esperado.sensibiliza || operou != esperado.opera;
  }
};
ComparacaoRele ComparaRele(const simulacao::ReleSimulacao &esperado, const simulacao::DadosSimulacao &simulado);
bool ContingenciaInconsistente(const simulacao::ContingenciaSimulacao &c);

// The test file. Writing: false when the element is not QUELVAR or the file could not be written.
bool GravarContingencias(pugi::xml_node raiz, SEE *rede, const simulacao::ListaContingencias &lista);
bool GravarTesteProtecao(const QString &caminho, SEE *rede, const simulacao::ListaContingencias &lista);
// Reading: on success the list is replaced; a parse error is shown here (1031 with the position),
// any other failure only returns false, leaving the list as it was.
bool CarregarTesteProtecao(const QString &caminho, simulacao::ListaContingencias &lista, SEE *rede);
bool LerTesteProtecao(pugi::xml_node raiz, simulacao::ListaContingencias &lista, SEE *rede);
bool LerGabarito(pugi::xml_node gabarito, simulacao::ContingenciaSimulacao &c);

#endif
