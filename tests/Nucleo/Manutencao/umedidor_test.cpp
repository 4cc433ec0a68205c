// The meter dialogs on a case built through the engine: what each shows of its meter, what OK
// writes (and what it leaves alone), the refusals, and the chart of recorded samples.
#include "Nucleo/Manutencao/Uampr.h"
#include "Nucleo/Manutencao/Uexport.h"
#include "Nucleo/Manutencao/Uvolt.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Servicos.h"
#include "dialogos.h"
#include "medidores.h"
#include "paginas.h"
#include "roteiro.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The tests add their meters to the substation of a ready-made case, which offers points 1, 2 and
// 5, the devices C1, G1, L1 and T1, and the switch DJ.
class DialogosMedidor : public ComBiblioteca
{
protected:
  // Returns the captions in list order, so that one comparison covers content, order and repeats.
  static QStringList Itens(QComboBox *c)
  {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
      r << c->itemText(i);
    return r;
  }

  RedeAtual &rede() { return caso.rede; }

  // caso must stay ahead of se, whose initialiser reads it.
  CasoMedidores caso;
  SUBEST *se = caso.se;
};

} // namespace

TEST_F(DialogosMedidor, IdentificacaoEConexaoDoVoltimetro)
{
  auto *emp = SistemaAtual->addempresa(new EMPRESA(1, "EMP"));
  // The blanks around the name are deliberate: the dialog must show "V1". The meter has type 9 and
  // reads an angle, which decides the component index checked below.
  auto *v = static_cast<VOLT *>(se->addmedidorno(new VOLT(" V1 ", 9, 1), 2));
  TwVOLT dlg(nullptr, 0, v);
  EXPECT_EQ(dlg.objectName(), "wVOLT");
  EXPECT_EQ(dlg.windowTitle(), "Editando Medidor (VOLT)");
  EXPECT_EQ(dlg.EditNome->text(), "V1");
  // The entry for no company comes first, so index 0 stands for a meter without owner and
  // companies start at 1.
  EXPECT_EQ(Itens(dlg.ComboEmpresa), QStringList({"Sem Empresa", "EMP"}));
  EXPECT_EQ(dlg.ComboEmpresa->currentIndex(), 0);
  EXPECT_EQ(dlg.EditArea->text(), DoMotor(caso.rede.raiz()->name()));
  EXPECT_EQ(dlg.EditSub->text(), "SE1");
  EXPECT_EQ(Itens(dlg.ComboNo), QStringList({"1", "2", "5"}));
  EXPECT_EQ(dlg.ComboNo->currentText(), "2");
  EXPECT_FALSE(dlg.ComboTerminal->isEnabled());
  ASSERT_EQ(dlg.ComboComp->count(), 28);
  // The 28 components are 14 magnitudes followed by 14 angles, each half in type order from 1.
  // Type 9 as an angle is 14 + 9 - 1 = 22.
  EXPECT_EQ(dlg.ComboComp->currentIndex(), 22);
  EXPECT_EQ(dlg.ComboComp->currentText(), QString("Ângulo Linha \"AB\""));
  EXPECT_EQ(dlg.ComboComp->itemText(7), "Magnitude Neutro Invertido (-3xV0)");
  EXPECT_EQ(dlg.ComboComp->itemText(27), QString("Ângulo Linha \"AC\""));

  EXPECT_EQ(ExecutaModal<TwVOLT>(dlg, [](TwVOLT *d) {
              EXPECT_FALSE(d->ComboComp->isHidden());
              // Index 4 is in the magnitude half, so OK must store type 4 + 1 = 5 and angle 0.
              d->ComboComp->setCurrentIndex(4);
              d->ComboNo->setCurrentText("1");
              d->ComboEmpresa->setCurrentIndex(1);
              // Blanks are trimmed when writing as well; the stored name is "Tensão 1".
              d->EditNome->setText("  Tensão 1 ");
              d->BitBtnDeviceOK->click();
            }),
            Resultado::Ok);
  EXPECT_EQ(v->tipo(), 5);
  EXPECT_EQ(v->angulo(), 0);
  EXPECT_STREQ(v->name(), "Tensão 1");
  EXPECT_EQ(v->owner(), emp);
  // The meter was created on point 2, so this shows that OK moved it to the point chosen.
  EXPECT_TRUE(v->medeno(se->buscano(1)));

  // Back to no company; the point read stays.
  TwVOLT outra(nullptr, 1, v);
  EXPECT_EQ(outra.windowTitle(), "Adicionando Medidor (VOLT)");
  EXPECT_EQ(outra.ComboEmpresa->currentText(), "EMP");
  ExecutaModal<TwVOLT>(outra, [](TwVOLT *d) {
    d->ComboEmpresa->setCurrentIndex(0);
    d->BitBtnDeviceOK->click();
  });
  // Choosing the first entry clears the owner rather than leaving the previous company.
  EXPECT_EQ(v->owner(), nullptr);
  EXPECT_TRUE(v->medeno(se->buscano(1)));
}

TEST_F(DialogosMedidor, FrequencimetroSemListaEPontoIgual)
{
  MEDIDOR *f = se->addmedidorno(new FREQ("F1", 'B'), 5);
  // Kept to show that OK with the same point does not rebuild the meter's model.
  MODEL *antes = f->model();
  TwVOLT dlg(nullptr, 0, f);
  EXPECT_EQ(dlg.windowTitle(), "Editando Medidor (FREQ)");
  ExecutaModal<TwVOLT>(dlg, [](TwVOLT *d) {
    // isVisible is true only while the window itself is shown, so these checks have to run inside
    // the modal call. The frequency meter has no component list, but its label stays.
    EXPECT_FALSE(d->ComboComp->isVisible());
    EXPECT_TRUE(d->lblComp->isVisible());
    EXPECT_EQ(d->ComboNo->currentText(), "5");
    d->BitBtnDeviceOK->click();
  });
  EXPECT_EQ(f->model(), antes);
  EXPECT_TRUE(f->medeno(se->buscano(5)));
}

TEST_F(DialogosMedidor, NomeVazioFicaAberto)
{
  MEDIDOR *v = se->addmedidorno(new VOLT("V1", 1, 0), 1);
  TwVOLT dlg(nullptr, 0, v);
  // Queued before OK is clicked, since the box opens during the click.
  roteiro().EsperaCaixa(Resposta::Ok, "Nome inválido.");
  EXPECT_EQ(ExecutaModal<TwVOLT>(dlg, [](TwVOLT *d) {
              // Three blanks trim down to nothing, so this counts as an empty name.
              d->EditNome->setText("   ");
              d->ComboNo->setCurrentText("5");
              d->BitBtnDeviceOK->click();
              EXPECT_TRUE(d->isVisible());
              // The refusal must not reset the other fields: the point chosen before OK is still
              // shown.
              EXPECT_EQ(d->ComboNo->currentText(), "5");
              d->BitBtnDeviceCancelar->click();
            }),
            Resultado::Cancela);
  // The new point was valid but the name was not, and neither is written: the meter keeps its name
  // and point 1.
  EXPECT_STREQ(v->name(), "V1");
  EXPECT_TRUE(v->medeno(se->buscano(1)));
}

TEST_F(DialogosMedidor, RegistroMudaSoComACaixa)
{
  MEDIDOR *v = se->addmedidorno(new VOLT("V1", 1, 0), 1);
  auto ok = [](TwVOLT *d) { d->BitBtnDeviceOK->click(); };
  // A long recording survives an OK that leaves the box alone.
  v->setregistro(1);
  // 600 samples are more than the 512 a newly started recording has room for, so an OK that
  // restarted the recording would show up in the count.
  for (int i = 0; i < 600; ++i)
    v->amostras.add(i);
  {
    TwVOLT dlg(nullptr, 0, v);
    EXPECT_TRUE(dlg.chkRegstr->isChecked());
    ExecutaModal<TwVOLT>(dlg, ok);
  }
  EXPECT_EQ(v->amostras.n, 600);
  // Unchecked: no recording, no samples.
  {
    // A new dialog for each step, because the box takes its state from the meter when the dialog
    // is built.
    TwVOLT dlg(nullptr, 0, v);
    ExecutaModal<TwVOLT>(dlg, [](TwVOLT *d) {
      d->chkRegstr->setChecked(false);
      d->BitBtnDeviceOK->click();
    });
  }
  EXPECT_EQ(v->amostras.n, 0);
  // Switching recording off gives the buffer back as well, instead of just emptying it.
  EXPECT_EQ(v->amostras.capacidade(), 0);
  {
    TwVOLT dlg(nullptr, 0, v);
    EXPECT_FALSE(dlg.chkRegstr->isChecked());
    ExecutaModal<TwVOLT>(dlg, [](TwVOLT *d) {
      d->chkRegstr->setChecked(true);
      d->BitBtnDeviceOK->click();
    });
  }
  // Switching it on again starts with room for 512 samples.
  EXPECT_EQ(v->amostras.capacidade(), 512);
}

TEST_F(DialogosMedidor, VoltimetroSemPontos)
{
  // A substation with no points leaves nothing to connect a voltmeter to, so the list is empty and
  // OK is disabled.
  SUBEST *vazia = rede().subest(rede().raiz(), 9, "VAZIA");
  auto *v = new VOLT("V", 1, 0);
  vazia->addmedidor(v);
  TwVOLT dlg(nullptr, 1, v);
  EXPECT_EQ(dlg.ComboNo->count(), 0);
  EXPECT_FALSE(dlg.BitBtnDeviceOK->isEnabled());

  // Outside any substation.
  VOLT solto("S", 1, 0);
  TwVOLT fora(nullptr, 0, &solto);
  EXPECT_EQ(fora.EditArea->text(), QString("AREA NÃO DEFINIDA"));
  EXPECT_EQ(fora.EditSub->text(), QString("SUBESTAÇÂO NÃO DEFINIDA"));
  EXPECT_FALSE(fora.BitBtnDeviceOK->isEnabled());
}

TEST_F(DialogosMedidor, TerminaisPorDispositivo)
{
  MEDIDOR *a = se->addmedidordevice(new AMPR("A1", 7, 1), caso.tr, 2);
  TwAMPR dlg(nullptr, 0, a);
  EXPECT_EQ(dlg.objectName(), "wAMPR");
  // The switch DJ is in the same substation but is not offered to an ammeter.
  EXPECT_EQ(Itens(dlg.ComboDevice), QStringList({"C1", "G1", "L1", "T1"}));
  EXPECT_EQ(dlg.ComboDevice->currentText(), "T1");
  ASSERT_EQ(dlg.ComboComp->count(), 16);
  // The same layout as the voltmeter's with 8 magnitudes and 8 angles: type 7 as an angle is 8 + 7
  // - 1 = 14.
  EXPECT_EQ(dlg.ComboComp->currentIndex(), 14);
  EXPECT_EQ(dlg.ComboComp->currentText(), QString("Ângulo Neutro (3xI0)"));

  struct Caso
  {
    const char *device;
    // An index into the list, so 0 picks the terminal shown as "01". The value -1 leaves the list
    // alone, for devices whose terminal is fixed.
    int terminal; // chosen when the list is enabled
    bool habilitado;
    const char *mostrado, *ponto;
  } casos[] = {
      {"T1", 0, true, "01", "1"},
      {"T1", 1, true, "02", "2"},
      {"L1", -1, false, "02", "2"},
      {"G1", -1, false, "01", "2"},
      {"C1", -1, false, "01", "1"},
  };
  for (const Caso &c : casos) {
    // The device is chosen before the terminal, because the terminal list and the point shown
    // follow the device.
    dlg.ComboDevice->setCurrentText(c.device);
    if (c.terminal >= 0)
      dlg.ComboTerminal->setCurrentIndex(c.terminal);
    EXPECT_EQ(dlg.ComboTerminal->isEnabled(), c.habilitado) << c.device;
    EXPECT_EQ(dlg.ComboTerminal->currentText(), c.mostrado) << c.device;
    EXPECT_EQ(dlg.EditPto->text(), c.ponto) << c.device;
  }

  // OK binds the device at the terminal shown.
  ExecutaModal<TwAMPR>(dlg, [](TwAMPR *d) {
    EXPECT_TRUE(d->ComboComp->isVisible());
    d->ComboDevice->setCurrentText("L1");
    d->ComboComp->setCurrentIndex(3);
    d->BitBtnDeviceOK->click();
  });
  // The first input of the meter's model, counting from 1, is what ties it to a device; the cast
  // gives null if it is another kind of input.
  auto *e = dynamic_cast<INPDEVC *>(a->model()->entradas[1]);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->device(), caso.lt);
  // The user never picked this terminal: the list is disabled for L1, and OK takes the "02" it
  // shows.
  EXPECT_EQ(e->terminal(), 2);
  // Index 3 is in the magnitude half, giving type 4 and angle 0.
  EXPECT_EQ(static_cast<AMPR *>(a)->tipo(), 4);
  EXPECT_EQ(static_cast<AMPR *>(a)->angulo(), 0);
}

TEST_F(DialogosMedidor, PotenciaEStatus)
{
  // The generator is given with terminal 0, and the dialog must still find it and keep it after
  // OK.
  MEDIDOR *p = se->addmedidordevice(new MW("P1"), caso.ger, 0);
  {
    TwAMPR dlg(nullptr, 0, p);
    EXPECT_EQ(dlg.windowTitle(), "Editando Medidor (MW)");
    ExecutaModal<TwAMPR>(dlg, [](TwAMPR *d) {
      EXPECT_FALSE(d->ComboComp->isVisible());
      EXPECT_FALSE(d->lblComp->isVisible());
      EXPECT_EQ(d->ComboDevice->currentText(), "G1");
      EXPECT_FALSE(d->ComboTerminal->isEnabled());
      d->BitBtnDeviceOK->click();
    });
  }
  EXPECT_TRUE(p->mede(caso.ger));

  // A switch-status meter chooses among the switching devices and keeps its own.
  se->addlogico(new DISJNT("DJ2", 0, 1, 1), 2, 6);
  MEDIDOR *st = se->addmedidordevice(new STAT("S1"), caso.dj, 1);
  TwAMPR dlg(nullptr, 0, st);
  // The status meter's list is the reverse of the ammeter's: the switches are offered and the
  // other devices are left out.
  EXPECT_EQ(Itens(dlg.ComboDevice), QStringList({"DJ", "DJ2"}));
  EXPECT_EQ(dlg.ComboDevice->currentText(), "DJ");
  EXPECT_EQ(dlg.EditPto->text(), "1");
  ExecutaModal<TwAMPR>(dlg, [](TwAMPR *d) { d->BitBtnDeviceOK->click(); });
  EXPECT_TRUE(st->mede(caso.dj));
}

TEST_F(DialogosMedidor, SemDispositivoOKDesabilitado)
{
  // This substation has a point but no device. For these meters the device is what counts, so OK
  // stays disabled and the point is blank.
  SUBEST *vazia = rede().subest(rede().raiz(), 9, "VAZIA");
  rede().barra(vazia, 1);
  auto *m = new MVA("M");
  vazia->addmedidor(m);
  TwAMPR dlg(nullptr, 1, m);
  EXPECT_EQ(dlg.ComboDevice->count(), 0);
  EXPECT_FALSE(dlg.BitBtnDeviceOK->isEnabled());
  EXPECT_EQ(dlg.EditPto->text(), "");
}

TEST_F(DialogosMedidor, DispositivosESinais)
{
  caso.Dinamico(caso.ger, {}, {"w", "Pm", "w"});  // outputs only in a sub-group
  caso.Dinamico(caso.carga, {});                   // no output
  caso.Dinamico(caso.tr, {"tap"});
  se->addrele(new RL50("R1"), caso.dj);  // its installed model

  MEDIDOR *m = se->addmedidordevice(new EXPORT("S", "Pm"), caso.ger, 1);
  TwEXPORT dlg(nullptr, 0, m);
  EXPECT_EQ(dlg.objectName(), "wEXPORT");
  // C1 is missing because its model has no output to export. The relay is listed through the model
  // it was installed with.
  EXPECT_EQ(Itens(dlg.ComboDevice), QStringList({"G1", "R1", "T1"}));
  EXPECT_EQ(dlg.ComboDevice->currentText(), "G1");
  // The outputs were given as w, Pm, w. The list is sorted, and the repeated name is kept because
  // it stands for two separate outputs.
  EXPECT_EQ(Itens(dlg.ComboSinal), QStringList({"Pm", "w", "w"}));
  EXPECT_EQ(dlg.ComboSinal->currentText(), "Pm");
  EXPECT_FALSE(dlg.lblComp->isHidden());
  EXPECT_TRUE(dlg.BitBtnDeviceOK->isEnabled());

  dlg.ComboDevice->setCurrentText("R1");
  // Checked against a sorted copy instead of a fixed list, so the test does not depend on every
  // output of the relay's model.
  QStringList doRele = Itens(dlg.ComboSinal), ordenados = doRele;
  ordenados.sort(Qt::CaseInsensitive);
  EXPECT_EQ(doRele, ordenados);
  EXPECT_EQ(doRele.count("trip"), 1);
  EXPECT_EQ(doRele.count("Xre"), 2);
  // The signal chosen for G1 does not carry over; a new device starts at its first signal.
  EXPECT_EQ(dlg.ComboSinal->currentIndex(), 0);
  dlg.ComboDevice->setCurrentText("T1");
  EXPECT_EQ(dlg.ComboSinal->currentText(), "tap");
  ExecutaModal<TwEXPORT>(dlg, [](TwEXPORT *d) { d->BitBtnDeviceOK->click(); });
  // An exported signal enters the meter through a remote-input block, from which both the device
  // and the variable can be read back.
  auto *e = dynamic_cast<iMODEL *>(m->model()->entradas[1]);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->device(), caso.tr);
  EXPECT_STREQ(e->var()->name(), "tap");
  // The meter's own output takes the name of the new signal, replacing the Pm it was created with.
  EXPECT_STREQ(m->model()->out(1)->name(), "tap");
}

TEST_F(DialogosMedidor, DispositivoOuSinalPerdido)
{
  caso.Dinamico(caso.ger, {"w"});
  struct Caso
  {
    DEVICE *device;
    const char *sinal;
    const char *erro;
  } casos[] = {
      {caso.carga, "w", "Existe uma inconsistência no Dispositivo associado."},
      {caso.ger, "delta", "Existe uma inconsistência no Sinal associado."},
  };
  for (const Caso &c : casos) {
    MEDIDOR *m = se->addmedidordevice(new EXPORT("S", c.sinal), c.device, 1);
    // Queued before the dialog is built, so that the answer is ready if the box opens during
    // construction.
    roteiro().EsperaCaixa(Resposta::Ok, c.erro);
    TwEXPORT dlg(nullptr, 0, m);
    EXPECT_FALSE(dlg.BitBtnDeviceOK->isEnabled()) << c.erro;
    EXPECT_EQ(ExecutaModal<TwEXPORT>(dlg, [](TwEXPORT *d) { d->BitBtnDeviceCancelar->click(); }), Resultado::Cancela);
    // Choosing another device does not bring OK back.
    dlg.ComboDevice->setCurrentText("G1");
    EXPECT_FALSE(dlg.BitBtnDeviceOK->isEnabled());
    // The meter is removed so that the next case starts without it.
    se->delmedidor(m);
  }
}

TEST_F(DialogosMedidor, GraficoDasAmostras)
{
  MEDIDOR *v = se->addmedidorno(new VOLT("V1", 1, 0), 1);
  v->setregistro(1);
  for (int i = 1; i <= 5; ++i)
    v->amostras.add(1.0 + i / 10.0);
  // The recorded times are global, shared by the meters, so they are cleared here and again after
  // the check to keep other tests apart.
  TemposRegistrados.clear();
  for (int i = 0; i < 3; ++i)
    TemposRegistrados.add(i * 0.5);
  TwVOLT dlg(nullptr, 0, v);
  const auto series = dlg.Chart->chart()->series();
  ASSERT_EQ(series.size(), 1);
  auto *s = static_cast<QLineSeries *>(series[0]);
  // There are five samples but three times, and the chart stops at the shorter of the two. Sample
  // i is paired with time i: 1.1 at 0, 1.2 at 0.5 and 1.3 at 1.
  EXPECT_EQ(s->points(), QList<QPointF>({{0.0, 1.1}, {0.5, 1.2}, {1.0, 1.3}}));
  EXPECT_EQ(s->color(), QColor(Qt::blue));
  EXPECT_FALSE(dlg.Chart->chart()->legend()->isVisible());
  TemposRegistrados.clear();

  // Not recording: no series.
  v->setregistro(0);
  TwVOLT outro(nullptr, 0, v);
  EXPECT_TRUE(outro.Chart->chart()->series().isEmpty());
}
