// The VORN database reader: records and their defaults, the links between them, the walk from
// each station's source and the ring report, over small files the tests write.
#include "Nucleo/Import/Vorn/vorn.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::tuple<int, std::string, std::string>>;

// Writes the text as Windows-1252 ("Ç", "Ã", "Ó" given as \xC7, \xC3, \xD3) and reads it.
struct Leitura {
  Log log;
  explicit Leitura(const std::string &conteudo, const char *nome = "v.asc")
  {
    std::string caminho = std::string(std::getenv("TEST_TMPDIR")) + nome;
    std::ofstream(caminho, std::ios::binary) << conteudo;
    BufferVorn.limpa();
    BufferVorn.notifica = [this](int n, const std::string &t, const std::string &e) {
      log.emplace_back(n, t, e);
    };
    ok = loadvorn(caminho.c_str());
    BufferVorn.notifica = nullptr;
  }
  ~Leitura() { BufferVorn.limpa(); }
  bool ok;
};

const char ESTACAO[] = "CRIAR ESTA\xC7\xC3O ";
const char NO[] = "CRIAR N\xD3 ";

} // namespace

TEST(Vorn, RegistrosCamposEPadroes)
{
  std::string f = std::string("linha antes de tudo\n") + ESTACAO + "SE1\n  ETI Estacao Um\nTIP AT\n" +
                  NO + "N1\nTIP FONTE\nPOS SE1\nTEN 13.8\nETIQUETA\n" +
                  NO + "N2\nPOS SE1\nAJU\n" +
                  "CRIAR TRANSFO T1\nPOS SE1\nT-P 13.8\nT-S 0.38\nPNO 0.075\nPCU 1.1\nTCC 4.5\n" +
                  "CRIAR SEGMENTO S1\nN-1 N1\nN-2 N2\nDC1 DISJUNCTOR\nET1 FECHADA\nCOX 3  12.5\n"
                  "COY x  7.25\n" +
                  "CRIAR TRONCO\nCOM 250\nRES 0.4\nREA 0.3\nCAP 9\nINT 300\n" +
                  "CRIAR TRONCO\nSEG S1\nNAT SUBTERRANEO\nTEC AL\n" +
                  "CRIAR CARGA\nPOT 75\nCOS\nNOE N2\n" + "CRIAR CARGA\nTIP CAPACITOR\n" +
                  "CRIAR DESCONHECIDO X\nETI ignorada\nPOT 9\n" + "CRIAR SEGMENTO S2";
  Leitura l(f);
  ASSERT_TRUE(l.ok);
  VORN &v = BufferVorn;
  ASSERT_EQ(v.subs.n, 1);
  EXPECT_EQ(v.subs[1]->nome, "SE1");
  EXPECT_EQ(v.subs[1]->eti, "Estacao Um");
  EXPECT_EQ(v.subs[1]->tip, "AT");

  ASSERT_EQ(v.nodes.n, 2);
  NODE *n1 = v.nodes[1], *n2 = v.nodes[2];
  EXPECT_EQ(n1->nome, "N1");
  EXPECT_EQ(n1->tip, "FONTE");
  EXPECT_DOUBLE_EQ(n1->ten, 13.8);
  EXPECT_EQ(n1->eti, "UETA"); // "ETIQUETA" is an ETI line, value from the fifth character
  EXPECT_EQ(n2->tip, "SIMPLE");
  EXPECT_EQ(n2->loc, "NC");
  EXPECT_DOUBLE_EQ(n2->aju, 0.0); // a key without value resets the field

  ASSERT_EQ(v.trafs.n, 1);
  TRAF *t = v.trafs[1];
  EXPECT_EQ(t->tipo, 2);
  EXPECT_DOUBLE_EQ(t->tp, 13.8);
  EXPECT_DOUBLE_EQ(t->ts, 0.38);
  EXPECT_DOUBLE_EQ(t->pno, 0.075);
  EXPECT_DOUBLE_EQ(t->pcu, 1.1);
  EXPECT_DOUBLE_EQ(t->tcc, 4.5);
  EXPECT_DOUBLE_EQ(t->css, 1.25);

  ASSERT_EQ(v.segms.n, 2);
  SEGM *s1 = v.segms[1];
  EXPECT_EQ(s1->dc1, "DISJUNCTOR");
  EXPECT_EQ(s1->dc2, "AUSENTE");
  EXPECT_EQ(s1->ma1, "INDETERMINADA");
  EXPECT_DOUBLE_EQ(s1->cox[3], 12.5);
  EXPECT_DOUBLE_EQ(s1->coy[0], 7.25); // a letter for the vertex means vertex 0
  EXPECT_EQ(v.segms[2]->nome, "S2");  // a header on the last line: defaults and its name
  EXPECT_EQ(v.segms[2]->est, "TRI");

  ASSERT_EQ(v.trnks.n, 2);
  EXPECT_EQ(v.trnks[1]->seg, "S1"); // the segment read just before
  EXPECT_DOUBLE_EQ(v.trnks[1]->com, 250);
  EXPECT_DOUBLE_EQ(v.trnks[1]->cap, 9);
  EXPECT_DOUBLE_EQ(v.trnks[1]->intensidade, 300);
  EXPECT_EQ(v.trnks[1]->nat, "AEREO");
  EXPECT_EQ(v.trnks[2]->nat, "SUBTERRANEO");
  EXPECT_EQ(v.trnks[2]->tec, "AL");
  EXPECT_EQ(v.trnks[1]->novo, 1);

  ASSERT_EQ(v.loads.n, 2); // the unknown record's fields went nowhere
  EXPECT_DOUBLE_EQ(v.loads[1]->pot, 75);
  EXPECT_DOUBLE_EQ(v.loads[1]->cos, 0.0); // "COS" without value
  EXPECT_EQ(v.loads[2]->tip, "CAPACITOR");
  EXPECT_DOUBLE_EQ(v.loads[2]->cos, 0.9);
  EXPECT_EQ(v.loads[2]->noe, "N2"); // the node read just before

  // Links.
  EXPECT_EQ(v.subs[1]->fonte, n1);
  ASSERT_EQ(v.subs[1]->pontos.n, 3);
  EXPECT_EQ(s1->ponto1, n1);
  EXPECT_EQ(s1->ponto2, n2);
  EXPECT_EQ(v.segms[2]->ponto1, nullptr);
  ASSERT_EQ(s1->troncos.n, 2);
  EXPECT_EQ(n2->cargas.n, 2);
  EXPECT_EQ(n1->segmentos.n, 1);
  EXPECT_EQ(n2->pai, n1);
  EXPECT_EQ(n1->nivel, 1);
  EXPECT_EQ(n2->nivel, 2);
  EXPECT_EQ(t->nivel, 0); // not connected

  Log esperado = {{0, "LENDO DADOS DE ARQUIVO VORN ...", "PROCESSADO"},
                  {1, " . Código de Execução CRIAR ESTAÇÃO", "PROCESSADO"},
                  {2, " . Código de Execução CRIAR NÓ", "PROCESSADO"},
                  {1, " . Código de Execução CRIAR TRANSFO", "PROCESSADO"},
                  {2, " . Código de Execução CRIAR SEGMENTO", "PROCESSADO"},
                  {2, " . Código de Execução CRIAR TRONCO", "PROCESSADO"},
                  {2, " . Código de Execução CRIAR CARGA", "PROCESSADO"}};
  EXPECT_EQ(l.log, esperado);
}

TEST(Vorn, ArquivoSemCabecalhosEArquivoQueNaoAbre)
{
  {
    Leitura l("sem cabecalho\nETI nada\n");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(BufferVorn.nodes.n + BufferVorn.subs.n + BufferVorn.loads.n, 0);
    EXPECT_EQ(l.log, (Log{{0, "LENDO DADOS DE ARQUIVO VORN ...", "PROCESSADO"}}));
  }
  EXPECT_FALSE(loadvorn((std::string(std::getenv("TEST_TMPDIR")) + "nao/existe.asc").c_str()));
  EXPECT_FALSE(loadvorn(nullptr));
  EXPECT_STREQ(errovorn(2), "Arquivo para Importacao de Dados nao pode ser aberto");
  EXPECT_STREQ(errovorn(99), "Erro nao Registrado [IO vorn]");
}

TEST(Vorn, ArquivoEmUtf8ENomesDuplicados)
{
  // A file saved as UTF-8 reads the same, "€" (0x80 in Windows-1252) included; the first record
  // of a name wins the links.
  Leitura l("CRIAR ESTAÇÃO SÉ\nCRIAR NÓ N1\nPOS SÉ\nTIP FONTE\nETI 10 €\nCRIAR NÓ N1\nPOS SÉ\n"
            "CRIAR SEGMENTO S\nN-1 N1\nN-2 N9\n");
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(BufferVorn.subs.n, 1);
  EXPECT_EQ(BufferVorn.subs[1]->nome, "SÉ");
  ASSERT_EQ(BufferVorn.nodes.n, 2);
  EXPECT_EQ(BufferVorn.nodes[1]->eti, "10 €");
  EXPECT_EQ(BufferVorn.segms[1]->ponto1, BufferVorn.nodes[1]);
  EXPECT_EQ(BufferVorn.segms[1]->ponto2, nullptr);
  std::string nome = "  N1 ";
  EXPECT_EQ(BufferVorn.buscanode(nome), BufferVorn.nodes[1]);
  EXPECT_EQ(nome, "N1");
}

TEST(Vorn, EstadoDasChaves)
{
  struct Caso {
    const char *dc, *et;
    int estado;
  } casos[] = {{"AUSENTE", "ABERTA", -1}, {"", "ABERTA", -1},       {"DISJUNCTOR", "FECHADA", 1},
               {"FACA", "ABERTA", 0},     {"FACA", "QUEBRADA", -1}};
  for (const Caso &c : casos) {
    SEGM s;
    s.dc2 = c.dc;
    s.et2 = c.et;
    EXPECT_EQ(VORN::estadochave(&s, 2), c.estado) << c.dc << " " << c.et;
    EXPECT_EQ(VORN::estadochave(&s, 1), -1);
    EXPECT_EQ(VORN::estadochave(&s, 3), -1);
  }
}

namespace {
std::string segmento(const std::string &nome, const std::string &a, const std::string &b,
                     const std::string &extra = "")
{
  return "CRIAR SEGMENTO " + nome + "\nN-1 " + a + "\nN-2 " + b + "\n" + extra;
}
} // namespace

TEST(Vorn, AnelEChaveAbertaNaVarredura)
{
  // Source F, ring F-A-B-C-F, and D beyond an open switch; station SE2 has no source.
  std::string f = std::string(ESTACAO) + "SE1\n" + ESTACAO + "SE2\n";
  for (const char *n : {"F", "A", "B", "C", "D"})
    f += std::string(NO) + n + "\nPOS SE1\n" + (n[0] == 'F' ? "TIP FONTE\n" : "");
  f += std::string(NO) + "X\nPOS SE2\n" + NO + "Y\nPOS SE2\n";
  f += segmento("1", "F", "A") + segmento("2", "A", "B") + segmento("3", "B", "C") +
       segmento("4", "C", "F") + segmento("5", "C", "D", "DC2 FACA\nET2 ABERTA\n") +
       segmento("6", "X", "Y");
  Leitura l(f);
  ASSERT_TRUE(l.ok);
  VORN &v = BufferVorn;
  int aneis = 0;
  for (auto &[n, t, e] : l.log)
    if (t == " . LAÇO FECHADO DETECTADO NA SUBESTAÇÃO SE1") {
      ++aneis;
      EXPECT_EQ(e, "IGNORADO");
    }
  EXPECT_GE(aneis, 1);
  for (int i = 1; i <= 4; ++i)
    EXPECT_NE(v.nodes[i]->pai, nullptr) << v.nodes[i]->nome; // the source too, once the ring closes
  EXPECT_EQ(v.nodes[2]->pai, v.nodes[1]);
  EXPECT_EQ(v.nodes[3]->pai, v.nodes[2]);
  EXPECT_EQ(v.nodes[5]->pai, nullptr); // beyond the open switch
  EXPECT_EQ(v.nodes[5]->nivel, 0);
  EXPECT_EQ(v.nodes[6]->nivel, 0); // a station without a source is not walked
  EXPECT_EQ(v.nodes[7]->pai, nullptr);
}

TEST(Vorn, CadeiaLongaSemRecursao)
{
  const int n = 20000;
  std::string f = std::string(ESTACAO) + "SE\n";
  for (int i = 0; i < n; ++i)
    f += std::string(NO) + "N" + std::to_string(i) + "\nPOS SE\n" + (i == 0 ? "TIP FONTE\n" : "");
  for (int i = 1; i < n; ++i)
    f += segmento("S" + std::to_string(i), "N" + std::to_string(i - 1), "N" + std::to_string(i)) +
         "CRIAR TRONCO\nCOM 10\n";
  Leitura l(f);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(BufferVorn.nodes[n]->nivel, n);
  EXPECT_EQ(BufferVorn.nodes[n]->pai, BufferVorn.nodes[n - 1]);
  EXPECT_EQ(BufferVorn.subs[1]->pontos.n, n);
  EXPECT_EQ(BufferVorn.segms[n - 1]->troncos.n, 1);
}
