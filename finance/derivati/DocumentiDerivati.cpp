/*
 * Creates new documents out of the ones ticked in the list, and also changes the type or the
 * invoicing flag of existing ones in place. Prepara copies the ticked rows into TSel and fills the
 * options. Crea then walks TSel in sorted order, compares each source's key with the previous one
 * and drives a Creazione, which starts or extends a document, copies rows or totals into it and
 * saves it when the key changes. Problems are gathered in the result and do not stop the run.
 * Trasforma and FlagFatturazione work on the database directly and then repeat the change in the
 * list.
 */
#include "finance/derivati/DocumentiDerivati.h"

#include <QSqlQuery>
#include <array>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "core/datamodule/ServiziDM.h"
#include "core/util/Query.h"
#include "documents/datamodule/StruttureDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "finance/derivati/RaccoltaMessaggi.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// Calls Edit only when the record is not already being edited or inserted, so several writes in a
// row share one open edit. Nothing is posted here.
void Scrivi(DataSet& d, const char* campo, const QVariant& valore) {
  if (!InModifica(d)) d.Edit();
  d.SetValue(QLatin1String(campo), valore);
}

// The nine fields that tell two destinations apart (NAZIONE2 is not one of them).
constexpr std::array<const char*, 9> kDestinazione = {
    "FILIDESTMERCE", "ID_CLI2", "RAGSOC2", "INDIRIZZO2", "CAP2", "CITTA2", "PROV2", "PIVA2", "CFISC2"};

// Joins the raw values, untrimmed, only to compare two records with each other. The result is not
// meant to be shown or stored.
QString BloccoDestinazione(const DataSet& d) {
  QString s;
  for (const char* c : kDestinazione) s += d.Value(QLatin1String(c)).toString();
  return s;
}

// Indexed by OpzioniDerivati::movimento, 0 to 2, so the order must not change. Callers test the
// range first, because -1 means that no movement was chosen.
const char* const kMovimenti[] = {"carico", "scarico", "nessuno"};

}  // namespace

// Serves both as the text of the reference row and, for sources marked NOACCORPA, as the grouping
// key. A change of wording therefore also changes those keys.
QString TestoRiferimentoDerivato(const DataSet& s) {
  const QString codice = Testo(s, "CODICE");
  const QDate data = s.Value("DATAEMISS").toDate();
  QString t = QStringLiteral("Rif.to ") + s.Value("DESCRIZIONE").toString() + QStringLiteral(" nr. ") +
              s.Value("NUMERAZIONE").toString();
  if (!codice.isEmpty()) t += QStringLiteral(" (") + codice + u')';
  return t + QStringLiteral("  del ") + (data.isValid() ? formatoData(data) : QString());
}

// Each option that forbids merging adds its fields to the key, so sources that differ in them get
// different keys. With holder fields 1 and 25, job C7 and only jobs kept apart, the key is
// "1_25__C7"; with everything merged it is "1_25_". The result is never empty, which Crea relies
// on to tell that a document has been started.
QString ChiaveDerivato(const DataSet& s, const OpzioniDerivati& o) {
  if (Testo(s, "NOACCORPA") == QLatin1String("S")) return TestoRiferimentoDerivato(s);
  QString k = Testo(s, "FILIDESTDOC") + u'_' + Testo(s, "ID_CLI") + u'_';
  if (!o.AccorpaDestinazioniDiverse) k += Testo(s, "FILIDESTMERCE") + u'_' + Testo(s, "ID_CLI2") + u'_';
  if (!o.AccorpaCommesseDiverse) k += u'_' + Testo(s, "COMMESSA");
  if (!o.AccorpaCondizioniDiverse)
    k += Testo(s, "PAG") + u'_' + Testo(s, "BANCA") + u'_' + Testo(s, "BANCA_INTERNA");
  if (o.MantieniCausale) k += u'_' + s.Value("CAUSALE").toString();
  return k;
}

// Rows of type S are left out whatever the options say. The others pick a page by type, unknown
// types falling under Generiche, and the first choice of that page decides. An A row with quantity
// 0 and total 50 is dropped under choice 2 but copied under choice 4.
bool RigaDerivataDaCopiare(const QString& tiporiga, double qta, double totparz,
                           const OpzioniDerivati& o) {
  const QString t = tiporiga.trimmed().toUpper();
  if (t == QLatin1String("S")) return false;
  int pagina = OpzioniDerivati::Generiche;
  if (t == QLatin1String("A") || t == QLatin1String("L")) pagina = OpzioniDerivati::Articoli;
  else if (t == QLatin1String("O")) pagina = OpzioniDerivati::Mano;
  else if (t == QLatin1String("U") || t == QLatin1String("P")) pagina = OpzioniDerivati::Auto;
  switch (o.righe[pagina][0]) {
    case 0: return true;
    case 1: return false;
    case 2: return qta != 0;
    case 3: return totparz != 0;
    case 4: return qta != 0 || totparz != 0;
    case 5: return qta != 0 && totparz != 0;
    default: return true;
  }
}

// Finds the option by the name of its control. Each value is checked before it is assigned, so a
// refusal returns false with the options as they were, and errore may be null.
bool ImpostaOpzioneDerivati(OpzioniDerivati& o, const QString& controllo, const QVariant& v,
                            QString* errore) {
  const auto rifiuta = [&](const QString& t) {
    if (errore) *errore = t;
    return false;
  };
  struct Spunta {
    const char* nome;
    bool OpzioniDerivati::*campo;
  };
  // Pairs each check box with the member it sets. A plain boolean option needs only a new entry
  // here; CBSoloRiepilogo stays outside because it goes through a method instead of a bare
  // assignment.
  static constexpr Spunta spunte[] = {
      {"CBMantieniCausale", &OpzioniDerivati::MantieniCausale},
      {"CBImpostaData", &OpzioniDerivati::ImpostaData},
      {"CBImpostaData2", &OpzioniDerivati::ImpostaData2},
      {"CBImpostaData3", &OpzioniDerivati::ImpostaData3},
      {"CBAccorpaPerCliente", &OpzioniDerivati::AccorpaPerCliente},
      {"CBAccorpaVoci", &OpzioniDerivati::AccorpaVoci},
      {"CBIncludi", &OpzioniDerivati::Includi},
      {"CBAccorpaCommesseDiverse", &OpzioniDerivati::AccorpaCommesseDiverse},
      {"CBAccorpaCondizioniDiverse", &OpzioniDerivati::AccorpaCondizioniDiverse},
      {"CBAccorpaDestinazioniDiverse", &OpzioniDerivati::AccorpaDestinazioniDiverse},
  };
  for (const Spunta& s : spunte)
    if (controllo == QLatin1String(s.nome)) {
      o.*(s.campo) = v.toBool();
      return true;
    }
  if (controllo == QLatin1String("CBSoloRiepilogo")) {
    o.ImpostaSoloRiepilogo(v.toBool());
    return true;
  }
  if (controllo == QLatin1String("cxTipoDoc") || controllo == QLatin1String("cxCausale")) {
    const bool tipo = controllo == QLatin1String("cxTipoDoc");
    // The options hold the position in the list, not the code itself, so the code is looked up
    // here and an unknown one is refused.
    const int i = (tipo ? o.doc2 : o.caus2).indexOf(v.toString().trimmed());
    if (i < 0) return rifiuta(QStringLiteral("%1: codice \"%2\" inesistente.").arg(controllo, v.toString()));
    (tipo ? o.tipoDoc : o.causale) = i;
    return true;
  }
  if (controllo == QLatin1String("RGMovimento")) {
    const int m = v.toInt();
    if (m < -1 || m > 2) return rifiuta(QStringLiteral("RGMovimento vale da -1 a 2."));
    o.movimento = m;
    return true;
  }
  if (controllo == QLatin1String("DataDocs")) {
    const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
    if (!d.isValid()) return rifiuta(QStringLiteral("DataDocs: data non leggibile."));
    o.DataDocs = d;
    return true;
  }
  for (int pagina = 0; pagina < 4; ++pagina)
    for (int gruppo = 0; gruppo < 4; ++gruppo)
      if (controllo == OpzioniDerivati::NomeGruppo(pagina, gruppo)) {
        const int i = v.toInt();
        if (i < 0 || i >= OpzioniDerivati::Voci(gruppo))
          return rifiuta(QStringLiteral("%1 vale da 0 a %2.").arg(controllo).arg(OpzioniDerivati::Voci(gruppo) - 1));
        o.righe[pagina][gruppo] = i;
        return true;
      }
  return rifiuta(QStringLiteral("Opzione sconosciuta: ") + controllo);
}

// Empty when there were no problems, even if documents were saved, so a caller can show the text
// only when it has some.
QString EsitoDerivati::Riepilogo() const {
  if (problemi.isEmpty()) return {};
  return QStringLiteral("Creazione documenti derivati: %1 documenti salvati, %2 non salvati.\r")
             .arg(documenti.size())
             .arg(nonSalvati) +
         problemi.join(u'\r');
}

DocumentiDerivati::DocumentiDerivati(ElencoDocumenti& elenco) : dm_(elenco.dm()), elenco_(elenco) {
  DefinisciTDoc(TSel);
  TSel.Open();
}

// Must run before Crea, which reads TSel. Returns false with TSel empty and the options untouched
// when no row is ticked.
bool DocumentiDerivati::Prepara(const QString& tipo, OpzioniDerivati& o) {
  MemTable& tdoc = elenco_.TDoc;
  TSel.EmptyTable();
  const int sel = tdoc.FindField(QStringLiteral("SELEZIONATO"));
  QVector<QVector<QVariant>> righe;
  for (int r = 0; r < tdoc.RecordCount(); ++r) {
    if (tdoc.ValoreRiga(r, sel).toString() != QLatin1String("S")) continue;
    QVector<QVariant> v(tdoc.FieldCount());
    // Values are copied by column position, so TSel and the list's TDoc must have the same columns
    // in the same order.
    for (int c = 0; c < tdoc.FieldCount(); ++c) v[c] = tdoc.ValoreRiga(r, c);
    righe << v;
  }
  if (righe.isEmpty()) return false;
  TSel.AggiungiRighe(righe);
  TSel.SetIndexFieldNames(QStringLiteral("DATAEMISS;NUMERO;NUMERAZIONE"));
  QStringList tipi;
  ListaDaSQLSuDataSet(TSel, QStringLiteral("Select distinct(TIPODOC) as PIPPO from DATASET"),
                      QStringLiteral("PIPPO"), tipi);
  o.operazione = QStringLiteral("CREA");
  // One distinct type among the sources is named as the origin; two or more give MISTO.
  o.doc_orig = tipi.size() == 1 ? tipi.first().trimmed() : QStringLiteral("MISTO");
  o.doc_dest = tipo;
  QVariant causale;
  PrimoValore(dm_.Connessione, QStringLiteral("Select CAUSALEPREDEF from TIPODOCEM where CODICE=?"),
              {tipo}, &causale);
  // A blank default causal on the destination type becomes VEN.
  o.causale_dest = causale.toString().trimmed().isEmpty() ? QStringLiteral("VEN") : causale.toString().trimmed();
  return true;
}

namespace {

// One run of the creation: the open new document and what it was built from.
class Creazione {
 public:
  Creazione(TDM_RK& dm, const OpzioniDerivati& o, bool disimpegna, EsitoDerivati& esito)
      : dm_(dm), o_(o), disimpegna_(disimpegna), esito_(esito), servizi_(ServiziCicloDocumento::di(dm)) {}

  bool Pronta() const { return servizi_ != nullptr; }

  // Opens a new document for the first source of a group. The calls that set the type and causal
  // come first and the options after, so that the options have the last word on the fields they
  // share. The text in riferimento names the document in every later problem, even after other
  // sources have joined it.
  void Inizia(const DataSet& s, const QString& riferimento) {
    nome_ = servizi_->NomeNuovoDocumento();
    bool trovata = false;
    finestra_ = &servizi_->AllocaFinestraDocumento(nome_, 0, trovata);
    riferimento_ = riferimento;
    TDMDocumento_RK& doc = finestra_->DBDoc();
    const QString causale = o_.MantieniCausale ? s.Value("CAUSALE").toString().trimmed() : o_.CausaleScelta();
    const QString tipo = o_.TipoScelto();
    CicloDocumento ciclo(dm_);
    ciclo.NuovoDocumento(doc, tipo, QString(), causale, Testo(s, "FILIDESTDOC"), Testo(s, "ID_CLI"),
                         Testo(s, "FILIDESTMERCE"), Testo(s, "ID_CLI2"), QString());
    ciclo.SettaCausaleDoc(doc, tipo, causale);
    MemTable& testa = *doc.TMemTesta();
    if (o_.movimento >= 0 && o_.movimento <= 2) Scrivi(testa, "MOVMAG", QString::fromLatin1(kMovimenti[o_.movimento]));
    // The source's own date wins over the fixed one when both options are on. With neither, the
    // date stays as the new document was given it.
    if (o_.ImpostaData2) Scrivi(testa, "DATAEMISS", s.Value("DATAEMISS"));
    else if (o_.ImpostaData) Scrivi(testa, "DATAEMISS", o_.DataDocs);
    // When payment terms keep documents apart, the first source's terms are written to the head.
    // When they may be merged, the head keeps the defaults it was created with.
    if (!o_.AccorpaCondizioniDiverse)
      for (const char* c : {"PAG", "BANCA", "BANCA_INTERNA"}) Scrivi(testa, c, s.Value(QLatin1String(c)));
    CommessaEDestinazione(s, true);
    finestra_->Mostra();
    // Paired with the EnableControls calls in Finisci. Both tables must be released there once the
    // document has been saved or refused.
    testa.DisableControls();
    doc.TMemDett()->DisableControls();
  }

  // A further source touches only the job and the destination of the head here. Date, causal and
  // payment terms remain those set by Inizia.
  void Unisci(const DataSet& s) { CommessaEDestinazione(s, false); }

  void Riferimento(const QString& testo) {
    TDMDocumento_RK& doc = finestra_->DBDoc();
    // The values are positional and must keep the order that InserisciRigaManuale expects.
    // Quantity and price are zero, so the row carries only the text.
    const QVariantList v{0, QStringLiteral("G"), testo, 0, QString(), 0, 0, 0, 0, QString(), 0, 0, 0, 0,
                         QString(), QString(), QString(), QString(), QStringLiteral("N")};
    doc.InserisciRigaManuale(*doc.TMemTesta(), *doc.TMemDett(), v, true);
  }

  // Copies the rows of one source in NRIGA order, then adds its transport charge to the head. A
  // row that fails throws: Crea notes the problem and goes on with the next source, while the rows
  // posted before it stay in the new document.
  void CopiaRighe(qint64 id) {
    TDMDocumento_RK& doc = finestra_->DBDoc();
    MemTable& testa = *doc.TMemTesta();
    MemTable& righe = *doc.TMemDett();
    doc.Lista_Importazioni << QString::number(id);
    // The source's rows in one read, copied from it as they come.
    QueryDataSet q(dm_.Connessione);
    q.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
    q.SetSQL(TDMDocumento_RK::SqlRigheDaImportare(QStringLiteral("where D.RIFTESTA=:P0 order by D.NRIGA")));
    q.SetParametro("P0", id);
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    // The tag marks the table as loading during the copy. Its old value is put back on both ways
    // out, at the end and in the catch, since the same table serves the next source and the save.
    const int tag = righe.Tag;
    righe.Tag = TDMDocumento_RK::TagCaricamento;
    std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(
        {QStringLiteral("Importazione documento..."), q.RecordCount(), false, RichiestaAvanzamento::Finestra});
    std::optional<QString> disimpegna;
    try {
      for (bool r = q.First(); r; r = q.Next()) {
        if (RigaDerivataDaCopiare(q.Value("TIPORIGA").toString(), q.Value("QTA").toDouble(),
                                  q.Value("TOTPARZ").toDouble(), o_)) {
          doc.ImportaRigaDocumento(testa, righe, q, -1, false, &disimpegna);
          // The import must leave the new row open for editing, because the fields below are set
          // on it and Post follows. A closed row means that nothing was imported.
          if (!InModifica(righe)) throw ErroreDati(QStringLiteral("Riga %1 non importata.").arg(q.Value("NRIGA").toInt()));
          // An explicit choice of movement applies to every copied row; otherwise each row takes
          // the movement of the new head, not that of its source.
          righe.SetValue("MOVMAG", o_.movimento >= 0 && o_.movimento <= 2
                                       ? QVariant(QString::fromLatin1(kMovimenti[o_.movimento]))
                                       : testa.Value("MOVMAG"));
          // Links the new row to the source row it came from, only when the destination type has
          // DISIMPEGNA set and the source row is marked ODC or OAF.
          if (disimpegna_ && (Testo(q, "ODC") == QLatin1String("S") || Testo(q, "OAF") == QLatin1String("S")))
            righe.SetValue("PROVENIENZA", q.Value("PROGRESSIVO"));
          if (!righe.Post())
            throw ErroreDati(doc.UltimoErrore().isEmpty() ? righe.UltimoErrore() : doc.UltimoErrore());
        }
        if (barra) barra->Avanza();
      }
    } catch (...) {
      righe.Tag = tag;
      throw;
    }
    if (barra) barra->Chiudi();
    // Only the two fields taken: the driver describes every scaled column a statement reads,
    // each with a catalogue query, and the head has dozens.
    QueryDataSet t(dm_.Connessione);
    t.SetSQL(QStringLiteral("Select TRASPORTO, CODIVATRASP from DOCT where PROGRESSIVO=:P0"));
    t.SetParametro("P0", id);
    if (t.Open() && t.RecordCount() > 0) {
      // Transport adds up over the merged sources: 10 from the first and 5 from the second give
      // 15. The VAT code is that of the first source that has one. When it is already set, no
      // write to it takes place, so its change handler is called directly for the new amount.
      Scrivi(testa, "TRASPORTO", testa.Value("TRASPORTO").toDouble() + t.Value("TRASPORTO").toDouble());
      if (!Testo(testa, "CODIVATRASP").isEmpty()) doc.TMemTestaCODIVATRASPChange();
      else Scrivi(testa, "CODIVATRASP", t.Value("CODIVATRASP"));
    }
    righe.Tag = tag;
  }

  // Brings over the taxable totals of a source in place of its rows. The tag is handled as in
  // CopiaRighe, and is also put back before the throw when the source cannot be read.
  void Riepilogo(qint64 id) {
    TDMDocumento_RK& doc = finestra_->DBDoc();
    MemTable& testa = *doc.TMemTesta();
    MemTable& righe = *doc.TMemDett();
    doc.Lista_Importazioni << QString::number(id);
    const int tag = righe.Tag;
    righe.Tag = TDMDocumento_RK::TagCaricamento;
    QueryDataSet t(dm_.Connessione);
    t.SetSQL(QStringLiteral("Select CODIVA1, CODIVA2, CODIVA3, CODIVA4, IMPO1, IMPO2, IMPO3, IMPO4, AGE, "
                            "PROVVBASE from DOCT where PROGRESSIVO=:P0"));
    t.SetParametro("P0", id);
    if (!t.Open() || t.RecordCount() == 0) {
      righe.Tag = tag;
      throw ErroreDati(QStringLiteral("Documento %1 non trovato.").arg(id));
    }
    // With no code in places 2 to 4 the total goes onto the last row, which is the reference row
    // that Crea adds just before when Includi is on. No new row is made, and with an empty table
    // nothing is written.
    if (Testo(t, "CODIVA2").isEmpty() && Testo(t, "CODIVA3").isEmpty() && Testo(t, "CODIVA4").isEmpty()) {
      if (!righe.IsEmpty()) {
        righe.Last();
        righe.Edit();
        righe.SetValue("UM", QStringLiteral("AC"));
        righe.SetValue("QTA", 1);
        // Quantity is 1, so unit price, net price and row total are all the same taxable amount.
        for (const char* c : {"PREZZO", "PREZZONETTO", "TOTPARZ"}) righe.SetValue(QLatin1String(c), t.Value("IMPO1"));
        righe.SetValue("CODIVAART", t.Value("CODIVA1"));
        righe.Post();
      }
    } else {
      // One row for each VAT code in use, blank places being skipped. Codes 22 and 10 with amounts
      // 100 and 50 give two rows of quantity 1, priced 100 and 50.
      for (int i = 1; i <= 4; ++i) {
        const QString codice = t.Value(QStringLiteral("CODIVA%1").arg(i)).toString().trimmed();
        if (codice.isEmpty()) continue;
        const QVariantList v{0, QStringLiteral("G"), QStringLiteral("TOTALE VOCI IMPONIBILE: ") + codice, 1,
                             QStringLiteral("AC"), t.Value(QStringLiteral("IMPO%1").arg(i)).toDouble(), 0, 0, 0,
                             codice, 0, 0, t.Value("AGE"), t.Value("PROVVBASE"), QString(), QString(),
                             QString(), QString(), QStringLiteral("N")};
        doc.InserisciRigaManuale(testa, righe, v, true);
      }
    }
    righe.Tag = tag;
  }

  // Closes the open document: merges its rows if asked, saves, records the outcome and releases
  // the tables. A failed merge is reported but the save still goes ahead. Without an open document
  // it does nothing.
  void Finisci() {
    if (!finestra_) return;
    TDMDocumento_RK& doc = finestra_->DBDoc();
    MemTable& testa = *doc.TMemTesta();
    MemTable& righe = *doc.TMemDett();
    if (o_.AccorpaVoci && !doc.AccorpaDocumento(o_.righe[0], o_.righe[1], o_.righe[2], o_.righe[3]))
      Problema(doc.UltimoErrore());
    // The save's own warnings (a refusal, a link that could not be written) go to the summary;
    // its questions still reach the user.
    Interazione& prima = doc.interazione();
    RaccoltaMessaggi raccolta(prima);
    doc.setInterazione(&raccolta);
    const bool salvato = finestra_->Salva();
    // The collector is local to this method, so the document must get its own interaction back
    // before the method ends.
    doc.setInterazione(&prima);
    for (const QString& m : raccolta.detti) Problema(m);
    if (salvato) esito_.documenti << finestra_->Progressivo();
    else ++esito_.nonSalvati;
    // A refused save that said nothing still needs an entry, or the summary would count it without
    // naming the document.
    if (!salvato && raccolta.detti.isEmpty()) Problema(QStringLiteral("documento non salvato."));
    testa.EnableControls();
    righe.EnableControls();
    finestra_ = nullptr;
  }

  // A failure of the open document, named by its first source.
  void Problema(const QString& testo) {
    // Carriage returns become spaces because Riepilogo uses them to separate one problem from the
    // next. Blank texts are dropped.
    if (!testo.trimmed().isEmpty())
      esito_.problemi << riferimento_ + QStringLiteral(": ") + QString(testo).replace(u'\r', u' ').trimmed();
  }

 private:
  // Fills the destination fields either from the source's destination or, with daIntestatario,
  // from its holder. It then applies the terms of the job named in the new head, so COMMESSA must
  // be written before the call; when it is blank, the job's terms are skipped.
  void CopiaDestinazione(const DataSet& s, bool daIntestatario) {
    MemTable& testa = *finestra_->DBDoc().TMemTesta();
    static const char* const dest[] = {"FILIDESTMERCE", "ID_CLI2", "RAGSOC2", "INDIRIZZO2", "CAP2",
                                       "CITTA2", "PROV2", "NAZIONE2", "PIVA2", "CFISC2"};
    static const char* const inte[] = {"FILIDESTDOC", "ID_CLI", "RAGSOC1", "INDIRIZZO1", "CAP1",
                                       "CITTA1", "PROV1", "NAZIONE1", "PIVA1", "CFISC1"};
    // The two arrays are read in parallel: entry i of inte supplies entry i of dest. A field added
    // to one must be added at the same place in the other.
    for (int i = 0; i < 10; ++i)
      Scrivi(testa, dest[i], s.Value(QLatin1String(daIntestatario ? inte[i] : dest[i])));
    const QString commessa = Testo(testa, "COMMESSA");
    if (commessa.isEmpty()) return;
    QueryDataSet c(dm_.Connessione);
    c.SetSQL(QStringLiteral("Select RESA, CONS, IMBA, SCHEDASCONTO, FLAG_SCHEDASCONTO from CANTIERI where "
                            "CODICECOMPLETO2=:P0"));
    c.SetParametro("P0", commessa);
    if (!c.Open() || c.RecordCount() == 0) return;
    // Only the terms the job fills in replace those of the head; blank ones leave it as it is.
    for (const char* f : {"RESA", "CONS", "IMBA"})
      if (!Testo(c, f).isEmpty()) Scrivi(testa, f, c.Value(QLatin1String(f)));
    if (!Testo(c, "SCHEDASCONTO").isEmpty() && Testo(c, "FLAG_SCHEDASCONTO") == QLatin1String("S"))
      Scrivi(testa, "RIFSCHEDASCONTO", c.Value("SCHEDASCONTO"));
  }

  // Without job merging, every source writes its job, blank or not, and a source with a job also
  // brings its destination. With merging, the first source sets them and later ones are compared
  // with the head. For jobs C1, C1, C2 the head keeps C1 after the second source and is blank
  // after the third.
  void CommessaEDestinazione(const DataSet& s, bool prima) {
    MemTable& testa = *finestra_->DBDoc().TMemTesta();
    const QString commessa = Testo(s, "COMMESSA");
    if (!o_.AccorpaCommesseDiverse || prima) {
      if (!o_.AccorpaCommesseDiverse) Scrivi(testa, "COMMESSA", commessa);
      else if (!commessa.isEmpty()) Scrivi(testa, "COMMESSA", commessa);
      if (!commessa.isEmpty()) CopiaDestinazione(s, false);
      return;
    }
    if (Testo(testa, "COMMESSA") == commessa) return;
    Scrivi(testa, "COMMESSA", QString());
    // Sources bound for different places leave no single destination, so the holder's own data
    // takes its place. COMMESSA has just been cleared, which keeps the job's terms from being read
    // again.
    if (o_.AccorpaDestinazioniDiverse && BloccoDestinazione(testa) != BloccoDestinazione(s))
      CopiaDestinazione(s, true);
  }

  TDM_RK& dm_;
  // The options and the result are held by reference and belong to the caller of Crea, so both
  // must outlive this object.
  const OpzioniDerivati& o_;
  const bool disimpegna_;
  EsitoDerivati& esito_;
  ServiziCicloDocumento* servizi_;
  // Null until Inizia and again after Finisci; the methods that fill a document need it set.
  IFinestraDocumento* finestra_ = nullptr;
  QString nome_, riferimento_;
};

}  // namespace

// Runs over the sources that Prepara put in TSel, and returns an empty result when there are none.
// For keys K1, K1, K2 the calls are Inizia, Unisci, Finisci, Inizia and the last Finisci, which
// makes two documents.
EsitoDerivati DocumentiDerivati::Crea(const QString& tipoCliccato, const OpzioniDerivati& o) {
  EsitoDerivati esito;
  if (TSel.IsEmpty()) return esito;
  QVariant flag;
  PrimoValore(dm_.Connessione, QStringLiteral("Select DISIMPEGNA from TIPODOCEM where CODICE=?"),
              {tipoCliccato}, &flag);
  Creazione c(dm_, o, flag.toString().trimmed() == QLatin1String("S"), esito);
  if (!c.Pronta()) {
    esito.problemi << QStringLiteral("Servizi dei documenti non registrati.");
    return esito;
  }
  std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Elaborazione documenti..."), TSel.RecordCount(), true, RichiestaAvanzamento::Finestra});
  // A source is compared only with the one before it, so those to be merged must be neighbours.
  // The index therefore starts with the holder, and adds destination, terms and causal unless all
  // three kinds of merging are on.
  TSel.SetIndexFieldNames(o.AccorpaDestinazioniDiverse && o.AccorpaCommesseDiverse && o.AccorpaCondizioniDiverse
                              ? QStringLiteral("FILIDESTDOC;ID_CLI;DATAEMISS")
                              : QStringLiteral("FILIDESTDOC;ID_CLI;FILIDESTMERCE;ID_CLI2;PAG;BANCA;"
                                               "BANCA_INTERNA;CAUSALE;DATAEMISS"));
  QString corrente;
  for (bool r = TSel.First(); r; r = TSel.Next()) {
    // Cancelling stops the reading of further sources, but the document already open is still
    // finished and saved after the loop, and earlier ones stay saved.
    if (barra && barra->Annullato()) break;
    const QString chiave = ChiaveDerivato(TSel, o);
    const QString riferimento = TestoRiferimentoDerivato(TSel);
    const qint64 id = TSel.Value("PROGRESSIVO").toLongLong();
    try {
      const bool unisci = chiave == corrente && o.AccorpaPerCliente;
      // The previous document is saved before the new source's reading transaction begins, so the
      // save does not run inside it.
      if (!unisci && !corrente.isEmpty()) c.Finisci();
      // The reads that build the document (its defaults and lookups, the window, the source's
      // head and rows) share one transaction, ended before the save: a read of its own
      // commits, and each commit waits for the disk.
      const LetturaInTransazione lettura(dm_.Connessione);
      if (unisci) {
        c.Unisci(TSel);
      } else {
        corrente = chiave;
        c.Inizia(TSel, riferimento);
      }
      if (o.Includi) c.Riferimento(riferimento);
      if (o.SoloRiepilogo) c.Riepilogo(id);
      else c.CopiaRighe(id);
    } catch (const ErroreDati& x) {
      // A source that fails is noted with its own reference, after that of the document it was
      // going into, and the loop moves on.
      c.Problema(riferimento + QStringLiteral(" - ") + x.testo());
    }
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
  // The loop saves a document only when the next one begins, so the last is saved here.
  if (!corrente.isEmpty()) c.Finisci();
  return esito;
}

// Changes the type of existing documents and returns the ids that were changed. Refusals for a
// business reason go to rifiutati and failures to errore; an id that cannot be read is skipped
// without a message.
QList<qint64> DocumentiDerivati::Trasforma(const QList<qint64>& ids, const QString& tipo,
                                           QStringList* rifiutati, QString* errore) {
  QList<qint64> fatti;
  QVariant flag;
  if (!PrimoValore(dm_.Connessione, QStringLiteral("Select FLAG_SYS from TIPODOCEM where CODICE=?"), {tipo},
                   &flag, errore))
    return fatti;
  QStringList falliti;
  for (qint64 id : ids) {
    QueryDataSet d(dm_.Connessione);
    d.SetSQL(QStringLiteral("Select * from DOCT where PROGRESSIVO=:P0"));
    d.SetParametro("P0", id);
    if (!d.Open() || d.RecordCount() == 0) continue;
    const QString nome = Testo(d, "TIPODOC") + QStringLiteral(" nr. ") + Testo(d, "NUMERAZIONE") +
                         QStringLiteral(" (") + QString::number(id) + u')';
    if (d.Value("FEL_SERIALE").toLongLong() > 0) {
      if (rifiutati) *rifiutati << nome + QStringLiteral(": fattura elettronica già inviata");
      continue;
    }
    const QString f = Testo(d, "TIPODOC_FLAG");
    // Chooses the kind of first-note operation: 1 for VEN and RVE, 2 for ACQ and RAC, 0 for the
    // rest. REGPN set to N also gives 0, which skips the call below.
    int pn = (f == "VEN" || f == "RVE") ? 1 : (f == "ACQ" || f == "RAC") ? 2 : 0;
    if (Testo(d, "REGPN") == QLatin1String("N")) pn = 0;
    try {
      // An answer of 2 means that the first-note entry has been validated, and the document keeps
      // its type.
      if (pn != 0 && dm_.OperazioneSuPN(pn, d, 2, true, 0) == 2) {
        if (rifiutati) *rifiutati << nome + QStringLiteral(": registrazione di prima nota validata");
        continue;
      }
    } catch (const ErroreDati& x) {
      falliti << nome + QStringLiteral(": ") + x.testo();
      continue;
    }
    QSqlDatabase db = dm_.Connessione;
    // The rows repeat the type of their head in LTIPODOC, so both updates are confirmed together.
    // If either fails, or the confirmation does, both are undone and the next document is tried.
    TransazioneFb t(db);
    QString e;
    if (!EseguiControllato(db, QStringLiteral("Update DOCT set TIPODOC=?, TIPODOC_FLAG=? where PROGRESSIVO=?"),
                           {tipo, flag.toString().trimmed(), id}, &e) ||
        !EseguiControllato(db, QStringLiteral("Update DOCD set LTIPODOC=? where RIFTESTA=?"), {tipo, id}, &e) ||
        !t.conferma(&e)) {
      t.annulla();
      falliti << nome + QStringLiteral(": ") + e;
      continue;
    }
    // The list is changed only after the confirmation, so it does not show a type the database has
    // not taken.
    EseguiSQLSuDataSet(elenco_.TDoc, QStringLiteral("Update DATASET set TIPODOC=:P0, FLAG_SYS=:P1 where PROGRESSIVO=:P2"),
                       QVariantList{tipo, flag.toString().trimmed(), id},
                       QVariantList{TipoParametro::Testo, TipoParametro::Testo, TipoParametro::Intero}, false);
    fatti << id;
  }
  if (errore && !falliti.isEmpty()) *errore = falliti.join(u'\r');
  return fatti;
}

// Works on the ticked documents or, with none ticked, on the current one, after a question in
// either case. The changed documents are then opened, each in a window named by its id.
QList<qint64> DocumentiDerivati::Verbale() {
  QList<qint64> ids = elenco_.Selezionati();
  Interazione& io = dm_.interazione();
  const qint64 corrente = elenco_.Corrente();
  if (corrente == 0) return {};
  if (!ids.isEmpty()) {
    if (io.Messaggio(QStringLiteral("Si desidera trasformare i documenti selezionati in \"Verbale di intervento\"?"),
                     TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
      return {};
  } else if (io.Messaggio(QStringLiteral("Nessun documento selezionato.\rSi desidera trasformare il solo documento "
                                         "attivo in un \"Verbale di intervento\"?"),
                          TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante) {
    ids << corrente;
  }
  if (ids.isEmpty()) return {};
  QStringList rifiutati;
  QString errore;
  const QList<qint64> fatti = Trasforma(ids, QStringLiteral("VER"), &rifiutati, &errore);
  // Either part may be empty; the trim removes the separator left over when there is no error
  // text.
  if (!rifiutati.isEmpty() || !errore.isEmpty())
    io.Avviso(QStringLiteral("Documenti non trasformati:\r") + (rifiutati + QStringList{errore}).join(u'\r').trimmed());
  if (ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm_))
    for (qint64 id : fatti) {
      bool trovata = false;
      servizi->AllocaFinestraDocumento(QStringLiteral("VisualizzaDocumento_") + QString::number(id), id, trovata)
          .Mostra();
    }
  return fatti;
}

// Values other than S and N are put to the user as forced invoicing. Each document is updated on
// its own: one that fails is left out of the returned ids, and the others still go through.
QList<qint64> DocumentiDerivati::FlagFatturazione(const QString& valore, bool suSelezionati) {
  if (!elenco_.TDoc.Active() || elenco_.Corrente() == 0) return {};
  const QList<qint64> ids = suSelezionati ? elenco_.Selezionati() : QList<qint64>{elenco_.Corrente()};
  if (ids.isEmpty()) return {};
  const QString domanda = valore == QLatin1String("S")   ? QStringLiteral("Impostare il flag Segue fattura = \"Sì\"?")
                          : valore == QLatin1String("N") ? QStringLiteral("Impostare il flag Segue fattura = \"No\"?")
                                                         : QStringLiteral("Considera fatturato (forzato)?");
  if (dm_.interazione().Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante) return {};
  QList<qint64> fatti;
  for (qint64 id : ids) {
    if (!EseguiControllato(dm_.Connessione, QStringLiteral("Update DOCT set SEGUEF=? where PROGRESSIVO=?"),
                           {valore, id}))
      continue;
    EseguiSQLSuDataSet(elenco_.TDoc, QStringLiteral("Update DATASET set SEGUEF=:P0 where PROGRESSIVO=:P1"),
                       QVariantList{valore, id}, QVariantList{TipoParametro::Testo, TipoParametro::Intero}, true);
    fatti << id;
  }
  return fatti;
}

}  // namespace orv
