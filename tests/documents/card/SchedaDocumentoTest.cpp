// The document card's rules on a real database: what it shows per kind, the lock taken by the
// toggle, the save's checks and the work after it, cancel and close.
#include <gtest/gtest.h>

#include "documents/card/SchedaDocumento.h"
#include "tests/documents/card/SupportoScheda.h"

namespace {

using namespace orv;
using namespace orv::test;

class Scheda : public DocumentoSuDatabase {
 protected:
  void SetUp() override { PreparaScheda(a); }
  // A new card of that type for customer 70, shown.
  SchedaDocumento& Nuova(const QString& tipo, const Campi& testa = {}) {
    scheda = CreaSchedaDocumento(a.dm(), "NuovoDocumento_1", 0);
    EXPECT_TRUE(CicloDocumento(a.dm()).NuovoDocumento(scheda->DBDoc(), tipo, "", "", "70", "", "",
                                                      "", ""));
    MemTable& t = Testa();
    if (t.State() == StatoDataSet::Consultazione) t.Edit();
    for (const auto& [campo, valore] : testa) t.SetValue(campo, valore);
    scheda->Mostra();
    return *scheda;
  }
  void Riga(double prezzo = 100) { RigaProva(scheda->DBDoc(), prezzo); }
  MemTable& Testa() { return *scheda->DBDoc().TMemTesta(); }
  // A stored invoice, saved through a card, opened in a fresh one.
  SchedaDocumento& Salvata(const Campi& testa = {}) {
    Nuova("FAT", Campi{{"REGPN", "N"}} + testa);
    Riga();
    const bool ok = scheda->Salva();
    EXPECT_TRUE(ok) << a.interazione().testi().join('|').toStdString();
    const qint64 id = scheda->Progressivo();
    scheda->Chiudi();
    scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_" + QString::number(id), id);
    a.interazione().messaggi.clear();
    scheda->Mostra();
    return *scheda;
  }
  int Quanti(const QString& tabella) { return a.Sql("select count(*) from " + tabella).toInt(); }
  std::unique_ptr<SchedaDocumento> scheda;
};

struct CasoAspetto {
  const char* tipo;
  const char* intestatario;
  const char* primaData;
  const char* secondaData;
  bool suffisso;
  int larghezza;
  const char* campoNumero;
  bool lottoMin;
  bool qtaEvasa;
};
class Aspetto : public Scheda, public ::testing::WithParamInterface<CasoAspetto> {};
TEST_P(Aspetto, UnNuovoDocumentoSiMostraSecondoIlTipo) {
  const CasoAspetto& k = GetParam();
  SchedaDocumento& s = Nuova(k.tipo);
  EXPECT_TRUE(s.Titolo().startsWith("Nuovo documento: ")) << s.Titolo().toStdString();
  EXPECT_EQ(s.TitoloIntestatario(), k.intestatario);
  EXPECT_EQ(s.TitoloDataEmissione(), k.primaData);
  EXPECT_EQ(s.TitoloSecondaData(), k.secondaData);
  EXPECT_EQ(s.SuffissoVisibile(), k.suffisso);
  EXPECT_EQ(s.LarghezzaNumero(), k.larghezza);
  EXPECT_EQ(s.CampoNumero(), k.campoNumero);
  EXPECT_EQ(s.LottoMinVisibile(), k.lottoMin);
  EXPECT_EQ(s.QtaEvasaVisibile(), k.qtaEvasa);
  // A document without an id is editable at once and holds no lock.
  EXPECT_TRUE(s.Modificabile());
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, Aspetto,
    ::testing::Values(
        CasoAspetto{"RFA", "MITTENTE", "DATA EMISSIONE", "DATA RICEVIMENTO", false, 175, "CODICE",
                    false, false},
        CasoAspetto{"FAT", "INTESTATARIO", "DATA EMISSIONE", "DATA CREAZIONE", true, 110,
                    "NUMERO", false, false},
        CasoAspetto{"OAF", "MITTENTE", "DATA EMISSIONE", "DATA RICEVIMENTO", false, 175, "CODICE",
                    true, true},
        CasoAspetto{"VER", "INTESTATARIO", "DATA INTERVENTO", "DATA REGISTRAZIONE", true, 110,
                    "NUMERO", false, false}),
    [](const auto& i) { return std::string(i.param.tipo); });

TEST_F(Scheda, UnDocumentoSalvatoSiApreInSolaLetturaEIlBloccoPrendeLaRiga) {
  SchedaDocumento& s = Salvata();
  EXPECT_FALSE(s.Modificabile());
  EXPECT_EQ(s.TagExcel(), 1);
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
  ASSERT_TRUE(s.BloccaSblocca());
  EXPECT_TRUE(s.Modificabile());
  EXPECT_EQ(s.TagExcel(), 3);
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI where CODICE=?", {QString::number(s.Progressivo())})
                .toInt(),
            1);
  ASSERT_TRUE(s.BloccaSblocca());
  EXPECT_FALSE(s.Modificabile());
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}

TEST_F(Scheda, UnaSpuntaVaAncheSuUnaSchedaInSolaLetturaENonLaModifica) {
  SchedaDocumento& s = Salvata();
  ASSERT_FALSE(s.Modificabile());
  EXPECT_TRUE(s.CliccaSelezione(10));
  EXPECT_EQ(s.TestoSelezione(), "NR. RIGHE SELEZIONATE: 1 SU 1");
  EXPECT_FALSE(s.TestaInModifica());
  EXPECT_TRUE(s.CliccaSelezione(10));
  EXPECT_EQ(s.TestoSelezione(), "");
  EXPECT_FALSE(s.CliccaSelezione(99));
}

TEST_F(Scheda, UnDocumentoBloccatoDaAltriRestaInSolaLetturaSeNonSiSblocca) {
  SchedaDocumento& s = Salvata();
  const QString codice = QString::number(s.Progressivo());
  a.Esegui("insert into DOCAPERTI (CODICE, UTENTE, QUANDO) values (?, 'BIANCHI', "
           "'2026-01-02 10:00:00')",
           {codice});
  a.interazione().risposte = {101};
  EXPECT_FALSE(s.BloccaSblocca());
  EXPECT_FALSE(s.Modificabile());
  EXPECT_TRUE(a.interazione().testi().value(0).startsWith("Documento bloccato da:\rBIANCHI dal: "));
  a.interazione().risposte = {100};
  EXPECT_TRUE(s.BloccaSblocca());
  EXPECT_TRUE(s.Modificabile());
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI where CODICE=? and UTENTE='BIANCHI'", {codice})
                .toInt(),
            0);
}

TEST_F(Scheda, UnaFatturaElettronicaInviataNonDiventaModificabileNeTieneIlBlocco) {
  SchedaDocumento& s = Salvata({{"FEL_SERIALE", 5}});
  ASSERT_TRUE(s.BloccaSblocca());
  EXPECT_FALSE(s.Modificabile());
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}

struct CasoControllo {
  const char* nome;
  const char* tipo;
  Campi testa;
  bool righe;
  const char* messaggio;
  int pagina;
  const char* fuoco;
};
class Controlli : public Scheda, public ::testing::WithParamInterface<CasoControllo> {};
TEST_P(Controlli, UnControlloFallitoNonScriveNullaELasciaLaTestataInModifica) {
  const CasoControllo& k = GetParam();
  a.Esegui("update TIPODOCEM set DATAOBBLIGATORIA='S' where CODICE='VER'");
  SchedaDocumento& s = Nuova(k.tipo, k.testa);
  if (k.righe) Riga();
  a.interazione().messaggi.clear();
  EXPECT_FALSE(s.BSalva2Click(CmdSalva));
  EXPECT_EQ(a.interazione().testi(), QStringList{k.messaggio});
  EXPECT_EQ(Quanti("DOCT"), 0);
  EXPECT_TRUE(s.TestaInModifica());
  EXPECT_TRUE(s.SalvaVisibile());
  EXPECT_FALSE(s.StoSalvando());
  EXPECT_EQ(s.Pagina(), k.pagina);
  EXPECT_EQ(s.Fuoco(), k.fuoco);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, Controlli,
    ::testing::Values(
        CasoControllo{"SenzaRighe", "FAT", {}, false,
                      "Nessuna riga di dettaglio presente nel documento.\rImpossibile salvare.",
                      PagTestata, ""},
        CasoControllo{"SenzaCausale", "FAT", {{"CAUSALE", ""}}, true,
                      "Causale non impostata.\rImpossibile salvare.", PagTestata, "_Causale"},
        CasoControllo{"AcquistoSenzaNumero", "RFA",
                      {{"CODICE", ""}, {"DATAEMISS", QDate(2026, 1, 5)}}, true,
                      "Data di emissione e/o numerazione documento non inserite.\rImpossibile "
                      "salvare.",
                      PagTestata, "EdNumero"},
        CasoControllo{"AcquistoSenzaData", "RFA", {{"CODICE", "F-12"}, {"DATAEMISS", QVariant()}},
                      true,
                      "Data di emissione e/o numerazione documento non inserite.\rImpossibile "
                      "salvare.",
                      PagTestata, "EdNumero"},
        CasoControllo{"DataObbligatoria", "VER", {{"DATAEMISS", QVariant()}}, true,
                      "Data di intervento non inserita.\rImpossibile salvare.", PagTestata,
                      "DATAEMISS"},
        CasoControllo{"TrasportoSenzaIva", "FAT", {{"TRASPORTO", 10}, {"CODIVATRASP", " "}},
                      true, "Impossibile salvare. Impostare aliquota IVA spese di trasporto",
                      PagTotali, "_IVATRASP"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Scheda, FuoriFidoIPannelliRossiEIlSecondoClicNonFaNulla) {
  a.Esegui("update SOGGETTI set IMPORTOFIDO=1000, STRINGAFIDO='|FAT|' where PROGRESSIVO=70");
  a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFSOGG, IMPORTO, TOTPAGATO, TIPOSCAD, DATA) "
           "values (1, 70, 1200, 0, 'A', '2024-01-10')");
  SchedaDocumento& s = Nuova("FAT", {{"REGPN", "N"}});
  Riga();
  a.interazione().messaggi.clear();
  EXPECT_FALSE(s.Salva());
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Il cliente è fuori fido di euro: 322,00.\rSarà possibile salvare solo "
                        "innalzando il fido in anagrafica clienti."});
  EXPECT_TRUE(s.PannelliFuoriFido());
  EXPECT_FALSE(s.Salva());
  EXPECT_EQ(a.interazione().testi().size(), 1);
  EXPECT_EQ(Quanti("DOCT"), 0);
  EXPECT_FALSE(s.StoSalvando());
}

TEST_F(Scheda, LeScadenzeDiUnaVenditaAspettanoIlNumeroQuelleDiUnAcquistoNo) {
  SchedaDocumento& v = Nuova("FAT", {{"REGPN", "N"}, {"CREASCAD", "S"}, {"PAG", "002"},
                                     {"DATAEMISS", QDate(2026, 1, 5)}});
  Riga();
  ASSERT_TRUE(v.Salva()) << a.interazione().testi().join('|').toStdString();
  EXPECT_EQ(a.Sql("select count(*) from SCADENZE where RIFDOC=?", {v.Progressivo()}).toInt(), 0);
  v.Chiudi();
  SchedaDocumento& p = Nuova("RFA", {{"REGPN", "N"}, {"CREASCAD", "S"}, {"PAG", "002"},
                                     {"CODICE", "F-12"}, {"DATAEMISS", QDate(2026, 1, 5)}});
  Riga();
  ASSERT_TRUE(p.Salva()) << a.interazione().testi().join('|').toStdString();
  EXPECT_GT(a.Sql("select count(*) from SCADENZE where RIFDOC=?", {p.Progressivo()}).toInt(), 0);
}

TEST_F(Scheda, LeOriginiDelleRigheDiventanoCollegamentiUnaVolta) {
  SchedaDocumento& s = Nuova("FAT", {{"REGPN", "N"}});
  Riga();
  s.ImportaDa << "123" << "123" << "x";
  ASSERT_TRUE(s.Salva()) << a.interazione().testi().join('|').toStdString();
  EXPECT_EQ(a.Sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=123").toString(),
            "FAT_" + QString::number(s.Progressivo()) + "|");
  EXPECT_TRUE(s.ImportaDa.isEmpty());
  // After the reload the card is the stored document, still editable.
  EXPECT_EQ(Testa().Value("PROGRESSIVO").toLongLong(), s.Progressivo());
  EXPECT_TRUE(s.Modificabile());
  EXPECT_FALSE(s.StoSalvando());
}

TEST_F(Scheda, UnaModificaDiRigaNonRegistrataImpedisceLaChiusura) {
  SchedaDocumento& s = Salvata();
  ASSERT_TRUE(s.BloccaSblocca());
  MemTable& r = *s.DBDoc().TMemDett();
  r.First();
  ASSERT_TRUE(r.Edit());
  r.SetValue("DESCRIZIONE", "cambiata");
  EXPECT_FALSE(s.PuoChiudere());
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"E' necessario salvare/annullare le modifiche al documento."});
  EXPECT_TRUE(s.BSalva2Click(CmdAnnulla));
  EXPECT_TRUE(s.PuoChiudere());
  s.Chiudi();
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}

TEST_F(Scheda, ScadenzeEAllegatiFPASoloSuUnDocumentoSalvatoNonInModifica) {
  SchedaDocumento& n = Nuova("FAT");
  EXPECT_FALSE(n.CambiaPagina(PagScadenze));
  EXPECT_FALSE(n.CambiaPagina(PagFPA));
  EXPECT_TRUE(n.CambiaPagina(PagDocumenti));
  EXPECT_EQ(n.Pagina(), PagDocumenti);
  SchedaDocumento& s = Salvata();
  EXPECT_TRUE(s.CambiaPagina(PagScadenze));
  EXPECT_TRUE(s.PaginaScadenzeCreata());
  EXPECT_TRUE(s.CambiaPagina(PagFPA));
  EXPECT_EQ(s.DBDoc().TMemFPA()->Tag, 10);
}

TEST_F(Scheda, AnnullareUnNuovoDocumentoChiudeLaScheda) {
  SchedaDocumento& s = Nuova("FAT");
  Riga();
  EXPECT_TRUE(s.BSalva2Click(CmdAnnulla));
  EXPECT_TRUE(s.Chiusa());
  EXPECT_EQ(Quanti("DOCT"), 0);
}

TEST_F(Scheda, AnnullareUnDocumentoSalvatoLoRicarica) {
  SchedaDocumento& s = Salvata({{"NOTE", "prima"}});
  ASSERT_TRUE(s.BloccaSblocca());
  ASSERT_TRUE(Testa().Edit());
  Testa().SetValue("NOTE", "dopo");
  EXPECT_TRUE(s.BSalva2Click(CmdAnnulla));
  EXPECT_FALSE(s.Chiusa());
  EXPECT_EQ(Testa().Value("NOTE").toString(), "prima");
  EXPECT_FALSE(s.TestaInModifica());
}

}  // namespace
