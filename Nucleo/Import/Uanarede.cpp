/*
 * Imports ANAREDE files through an engine object that the window owns. Prepara finds the file's
 * digit format, and Importa relies on that result to pick the reader before converting into the
 * case. The engine reports through a plain function, which finds the open window by the global
 * wANAREDE.
 */
#include "Nucleo/Import/Uanarede.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "io/import/anarede.h"
#include "utils/numeric/excecao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

TwANAREDE *wANAREDE = nullptr;

namespace {

// The engine's callback carries no object, hence the global pointer. With no window open the
// message is dropped.
void NotificaImportacao(int valor, const char *texto, const char *status)
{
  if (wANAREDE)
    wANAREDE->RegistrarLog(valor, texto, status);
}

const TwIMPORTADOR::Descricao DESCRICAO{
    "wANAREDE", "Importador ANAREDE", "Arquivo ANAREDE",
    "Casos PWF, CAR ou DAT (*.pwf;*.car;*.dat)|*.pwf;*.car;*.dat|Todos os arquivos (*.*)|*.*", 1075, 1059};

} // namespace

TwANAREDE::TwANAREDE(QWidget *pai) : TwIMPORTADOR(pai, DESCRICAO), Importador(std::make_unique<ANAREDE>())
{
  wANAREDE = this;
  Importador->log = NotificaImportacao;
  Importador->grpest = GrupoEstatico;
  Importador->grpdin = GrupoDinamico;
  MostraGrupos(Importador->grpest, Importador->grpdin);

  cmbModel3ph = Cria<QComboBox>(this, "cmbModel3ph");
  // The position matters: Importa turns index 1 into 3 and any other into 1.
  cmbModel3ph->addItems({QString::fromUtf8("Sequência Positiva"), QString::fromUtf8("Trifásica Balanceada")});
  cmbGenModel = Cria<QComboBox>(this, "cmbGenModel");
  // The index goes to converte unchanged, so new entries or another order here would change what
  // is asked of the engine.
  cmbGenModel->addItems({QString::fromUtf8("Impedância Constante"), QString::fromUtf8("Arrillaga Tipo I (Clássico)"),
                         QString::fromUtf8("Arrillaga Tipo II (Transitório)"),
                         QString::fromUtf8("Arrillaga Tipo III (Transitório)"),
                         QString::fromUtf8("Arrillaga Tipo IV (Subtransitório)"),
                         QString::fromUtf8("Arrillaga Tipo V (Subtransitório)"), "ANATEM MD02", "ANATEM MD03"});
  Opcoes()->addRow(Cria<QLabel>(this, "lblModel3ph", QString::fromUtf8("Representação:")), cmbModel3ph);
  Opcoes()->addRow(Cria<QLabel>(this, "lblGenModel", QString::fromUtf8("Modelo Dinâmico para Geradores:")), cmbGenModel);
  connect(cmbModel3ph, &QComboBox::currentIndexChanged, this, &TwANAREDE::cmbModel3phChange);
}

TwANAREDE::~TwANAREDE()
{
  // Clears the pointer only if it is still this window's, so a newer window keeps its log.
  if (wANAREDE == this)
    wANAREDE = nullptr;
}

void TwANAREDE::cmbModel3phChange(int indice)
{
  if (indice == 1)
    MsgAtencaoId(1060);
}

void TwANAREDE::Desabilita()
{
  cmbModel3ph->setEnabled(false);
}

void TwANAREDE::Prepara(const std::string &arquivo)
{
  // Must run before Importa, which reads digitos_. Zero means no end of the bus block was found,
  // and the throw stops the import.
  digitos_ = Importador->digitos(arquivo);
  if (digitos_ == 0)
    throw EXCEPTION("Fim do bloco de barras (9999 ou 99999) não encontrado no arquivo: nada foi importado.");
}

void TwANAREDE::Importa(const std::string &arquivo, SEE *sistema)
{
  // Built before the read so that its destructor also runs when reading or converting throws.
  LimpaAoSair<ANAREDE> limpa{*Importador};
  if (digitos_ == 4)
    Importador->importa4(arquivo);
  else
    Importador->importa5(arquivo);
  Importador->converte(sistema, cmbModel3ph->currentIndex() == 1 ? 3 : 1, cmbGenModel->currentIndex());
}

void TwANAREDE::FormClose(int resultado)
{
  // The base class closes first, while the importer still exists. After this method Importador is
  // null, so Prepara and Importa can't be called again on this window.
  TwIMPORTADOR::FormClose(resultado);
  // The importer goes with the closing window; its log reaches no window any more.
  Importador.reset();
  wANAREDE = nullptr;
}
