/*
 * Joins the shared import window to an ANAFAS importer: the constructor wires the log, the groups
 * and the warnings check box, and Importa reads the file and then converts it into the given case.
 * The log callback is a free function without a window argument, so it finds the window through
 * the global wANAFAS.
 */
#include "Nucleo/Import/Anafas/uANAFAS.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Import/LogImportacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "io/import/anafas.h"

#include <QCheckBox>
#include <QFormLayout>

TwANAFAS *wANAFAS = nullptr;

namespace {

void NotificaImportacao(int valor, const char *texto, const char *status)
{
  // Once the window has closed or been destroyed the pointer is null, and reports are dropped.
  if (wANAFAS)
    wANAFAS->RegistrarLog(valor, texto, status);
}

const TwIMPORTADOR::Descricao DESCRICAO{"wANAFAS", "Importador ANAFAS", "Arquivo ANAFAS",
                                        "Casos ANA ou DAT (*.ana;*.dat)|*.ana;*.dat|Todos os arquivos (*.*)|*.*",
                                        1076, 1070};

} // namespace

TwANAFAS::TwANAFAS(QWidget *pai) : TwIMPORTADOR(pai, DESCRICAO), Importador(std::make_unique<ANAFAS>())
{
  wANAFAS = this;
  Importador->log = NotificaImportacao;
  Importador->grpest = GrupoEstatico;
  Importador->grpdin = GrupoDinamico;
  MostraGrupos(Importador->grpest, Importador->grpdin);
  Log->Colore(Texto(1004).toUpper(), Qt::red);
  Log->Colore(Texto(1072), QColor(0, 128, 0));

  chbWarnings = Cria<QCheckBox>(this, "chbWarnings", "Exibir todas as mensagens de alerta sobre dados importados");
  // Set before the connection is made, so this first state does not call chbWarningsClick.
  chbWarnings->setChecked(Importador->avisos);
  Opcoes()->addRow(chbWarnings);
  connect(chbWarnings, &QCheckBox::toggled, this, &TwANAFAS::chbWarningsClick);
}

TwANAFAS::~TwANAFAS()
{
  // Another window may have taken the pointer over since; its registration must survive this
  // destructor.
  if (wANAFAS == this)
    wANAFAS = nullptr;
}

void TwANAFAS::chbWarningsClick()
{
  Importador->avisos = chbWarnings->isChecked();
}

void TwANAFAS::Importa(const std::string &arquivo, SEE *sistema)
{
  LimpaAoSair<ANAFAS> limpa{*Importador};
  Importador->importa(arquivo);
  Importador->converte(sistema);
}

void TwANAFAS::FormClose(int resultado)
{
  TwIMPORTADOR::FormClose(resultado);
  wANAFAS = nullptr;
}
