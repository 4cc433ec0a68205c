/*
 * Carries a model's parameters into an editable grid of name, unit and value, and back again. Only
 * parameters whose lista flag is set are shown, and values are displayed multiplied by the factor
 * of their unit. Callers fill the grid with MostraParametrosModelo, check it with
 * ParametrosValidos and only then write it with GravaParametrosModelo; CopiaParametrosModelo
 * carries values from one model to another by name. TwMODEL wraps the first three steps in a small
 * dialog that changes the given model directly, on OK alone.
 */
#include "Nucleo/Manutencao/Umodel.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "see/models/models.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int LinhasVisiveis = 10;

bool Impresso(PARM *p)
{
  return p && p->lista;
}

// The first printed parameter of the group's own list with that name.
PARM *ParametroImpresso(GRP *g, const char *nome)
{
  for (int i = 1; i <= g->maxparm(); ++i)
    if (PARM *p = g->parm(i); Impresso(p) && std::strcmp(p->name(), nome) == 0)
      return p;
  return nullptr;
}

// Copies a value only when both groups have a printed parameter of that name. From K and T to a
// group with K and Tb, K is carried over, while Tb keeps its own value.
void CopiaGrupo(GRP *fonte, GRP *destino)
{
  for (int i = 1; i <= fonte->maxparm(); ++i) {
    PARM *p = fonte->parm(i);
    if (Impresso(p) && ParametroImpresso(destino, p->name()))
      destino->setvalor(p->name(), fonte->valor(p->name()), nullptr);
  }
}

// A parameter's value as the grid shows it: in its unit, to 8 decimals.
QString TextoValor(MODEL *model, PARM *p)
{
  // GravaParametrosModelo divides by the same factor: with a factor of 100, a stored 0.05 shows as
  // 5, and a typed 5 is stored as 0.05.
  return FormatFloat("0.########", model->valor(p->name()) * FatorUnidade(DoMotor(p->unid())));
}

// Whether the grid shows parameters to be written.
bool GradeComParametros(GradeTexto *grade)
{
  // isHidden is true only for a grid hidden explicitly, so one on a tab page that is not in front
  // still counts. An empty first cell marks the blank row MostraParametrosModelo leaves when there
  // is nothing to show.
  return grade && !grade->isHidden() && grade->rowCount() > 0 && !grade->Celula(0, 0).isEmpty();
}

} // namespace

void FundoInativo(QWidget *controle)
{
  QPalette cinza = controle->palette();
  // Only this control's palette changes; its background takes the button colour.
  cinza.setColor(QPalette::Base, cinza.color(QPalette::Button));
  controle->setPalette(cinza);
}

int AlturaGrade(GradeTexto *grade, int linhas)
{
  return grade->horizontalHeader()->sizeHint().height() + linhas * GradeTexto::AlturaLinha + 2 * grade->frameWidth();
}

GradeTexto *CriaGradeValores(QWidget *pai, const char *nome, const QStringList &cabecalhos)
{
  auto *g = Cria<GradeTexto>(pai, nome, cabecalhos, QList<int>{90, 45});
  // Name and unit are fixed columns because GravaParametrosModelo finds each parameter by the name
  // in column 0.
  g->SetColunasFixas(2);
  g->SetEditavel(true);
  g->horizontalHeader()->setStretchLastSection(true);
  g->setMinimumWidth(90 + 45 + 90 + 2 * g->frameWidth());
  return g;
}

void MostraParametrosModelo(GradeTexto *grade, MODEL *model, QLineEdit *id)
{
  if (id)
    id->setText(model ? DoMotor(model->name()) : QString());
  // Keeps the filling from raising the grid's change signals as if the user had typed.
  const QSignalBlocker bloqueio(grade);
  int n = 0;
  for (int i = 1; model && i <= model->maxparm(); ++i)
    if (Impresso(model->parm(i)))
      ++n;
  grade->clearContents();
  grade->setRowCount(n > 0 ? n : 1);
  if (n == 0) {
    for (int c = 0; c < 3; ++c)
      grade->PoeCelula(0, c, QString());
    return;
  }
  // Rows and parameters are counted apart: if parameter 2 is not printed, parameter 3 lands in row
  // 1.
  int l = 0;
  for (int i = 1; i <= model->maxparm(); ++i) {
    PARM *p = model->parm(i);
    if (!Impresso(p))
      continue;
    grade->PoeCelula(l, 0, DoMotor(p->name()));
    grade->PoeCelula(l, 1, DoMotor(p->unid()));
    grade->PoeCelula(l, 2, TextoValor(model, p));
    ++l;
  }
}

void GravaParametrosModelo(GradeTexto *grade, MODEL *model)
{
  if (!model || !GradeComParametros(grade))
    return;
  // Untouched rows are skipped by comparing texts: with a factor of 1, 0.123456789 shows as
  // 0.12345679, and writing that back would lose the last decimal.
  for (int l = 0; l < grade->rowCount(); ++l) {
    const std::string nome = ParaMotor(grade->Celula(l, 0));
    PARM *p = nullptr;
    for (int i = 1; i <= model->maxparm() && !p; ++i)
      if (std::strcmp(model->parm(i)->name(), nome.c_str()) == 0)
        p = model->parm(i);
    // A cell still showing the value keeps it whole: the text may round it.
    if (!p || grade->Celula(l, 2) == TextoValor(model, p))
      continue;
    try {
      const double v = TextoParaReal(grade->Celula(l, 2)) / FatorUnidade(DoMotor(p->unid()));
      model->setvalor(p->name(), v, nullptr);
    } catch (const ErroConversao &) {
      // Callers check the cells first (ParametrosValidos): a row that does not convert is left.
    }
  }
}

// False means only that a model is missing; true does not promise that a parameter matched.
bool CopiaParametrosModelo(MODEL *fonte, MODEL *destino)
{
  if (!fonte || !destino)
    return false;
  // Sub-groups are paired by name, the first match winning, and one without a counterpart is
  // skipped. Only direct sub-groups are visited.
  for (int i = 1; i <= fonte->maxgrp(); ++i) {
    GRP *g = fonte->grp(i);
    GRP *outro = nullptr;
    for (int k = 1; k <= destino->maxgrp() && !outro; ++k)
      if (std::strcmp(destino->grp(k)->name(), g->name()) == 0)
        outro = destino->grp(k);
    if (outro)
      CopiaGrupo(g, outro);
  }
  CopiaGrupo(fonte, destino);
  return true;
}

bool ParametrosValidos(GradeTexto *grade)
{
  // A grid without parameters is valid, so a model that has none to show can still be closed with
  // OK.
  if (!GradeComParametros(grade))
    return true;
  for (int l = 0; l < grade->rowCount(); ++l)
    if (!EhNumero(grade->Celula(l, 2))) {
      // Stops at the first bad cell and selects it, so the user finds it when the message closes.
      grade->setCurrentCell(l, 2);
      MsgErroId(1009);
      return false;
    }
  return true;
}

// ---- TwMODEL ------------------------------------------------------------------------------------

TwMODEL::TwMODEL(QWidget *dono, MODEL *model) : DialogoBase(dono), Modelo(model)
{
  setObjectName("wMODEL");
  setWindowTitle(QStringLiteral("Dados do Modelo"));

  GroupDIdentificacao = Cria<QGroupBox>(this, "GroupDIdentificacao", QStringLiteral(" Identificação "));
  LabelPARMId = Cria<QLabel>(GroupDIdentificacao, "LabelPARMId", QStringLiteral("Id .................. :"));
  EditPARMId = Cria<QLineEdit>(GroupDIdentificacao, "EditPARMId");
  EditPARMId->setReadOnly(true);
  FundoInativo(EditPARMId);
  auto *ident = new QHBoxLayout(GroupDIdentificacao);
  ident->addWidget(LabelPARMId);
  ident->addWidget(EditPARMId, 1);

  GroupDParametros = Cria<QGroupBox>(this, "GroupDParametros");
  GridPARM = CriaGradeValores(GroupDParametros, "GridPARM", {"Parâmetro", "Unid", "Valor"});
  GridPARM->setMinimumHeight(AlturaGrade(GridPARM, LinhasVisiveis));
  (new QVBoxLayout(GroupDParametros))->addWidget(GridPARM);

  GroupDOK = Cria<QGroupBox>(this, "GroupDOK");
  BitBtnDeviceOK = Cria<QPushButton>(GroupDOK, "BitBtnDeviceOK", QStringLiteral("   OK"));
  BitBtnDeviceOK->setDefault(true);
  BitBtnDeviceCancelar = Cria<QPushButton>(GroupDOK, "BitBtnDeviceCancelar", QStringLiteral("Cancelar"));
  BitBtnDeviceCancelar->setAutoDefault(false);
  auto *botoes = new QHBoxLayout(GroupDOK);
  botoes->addStretch(1);
  for (QPushButton *b : {BitBtnDeviceOK, BitBtnDeviceCancelar}) {
    b->setMinimumSize(90, 25);
    botoes->addWidget(b);
  }

  auto *tudo = new QVBoxLayout(this);
  tudo->addWidget(GroupDIdentificacao);
  tudo->addWidget(GroupDParametros, 1);
  tudo->addWidget(GroupDOK);

  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwMODEL::BitBtnDeviceOKClick);
  connect(BitBtnDeviceCancelar, &QPushButton::clicked, this, &TwMODEL::BitBtnDeviceCancelarClick);

  // With a null model this leaves the id empty and one blank row; OK then passes the check and
  // writes nothing.
  MostraParametrosModelo(GridPARM, Modelo, EditPARMId);
}

void TwMODEL::BitBtnDeviceOKClick()
{
  // The whole grid is checked before the first write, so a bad cell cannot leave the model half
  // changed.
  if (!ParametrosValidos(GridPARM))
    return;
  GravaParametrosModelo(GridPARM, Modelo);
  done(Resultado::Ok);
}

void TwMODEL::BitBtnDeviceCancelarClick()
{
  // Edits live only in the grid until OK, so there is nothing to undo.
  done(Resultado::Cancela);
}
