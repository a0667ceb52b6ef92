/*
 * Lists the documents of one supplier coding and follows which of them are already imported.
 * InitGrossista comes first: it opens the import database and loads the coding's settings, on
 * which the rest depends. Leggi then picks the reader for that coding and fills two memory tables,
 * documents and their rows, joined by CODUNIVOCO and CODUNIVOCO2. Each post in the document table
 * counts STATO again, so posting a record is also the way to refresh it. Selection, filter and
 * export work on those tables, while ImportaFattureSelezionate copies them to the data module's
 * lists and imports the marked invoices.
 */
#include "einvoice/ImportazioneDocumenti.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "core/config/Configurazione.h"
#include "core/config/Connessioni.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/DatePeriodi.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/OggettiDB.h"
#include "einvoice/ImportazioneFatturaPA.h"
#include "einvoice/LettoriDocumenti.h"
#include "einvoice/ScaricamentiDM.h"
#include "masterdata/services/TabelleMemoriaDM.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

// Tag value set on both tables while Leggi fills them: it makes Stato reuse a prepared statement
// and holds back the selection notice.
constexpr int TagLettura = 1;

QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString();
}

// A count of one prepared statement; none when it fails.
std::optional<int> Conta(QSqlQuery& q, const QVariantList& valori) {
  for (int i = 0; i < valori.size(); ++i) q.bindValue(i, valori.at(i));
  if (!q.exec() || !q.next()) return std::nullopt;
  const int n = q.value(0).toInt();
  // Releases the result but keeps the statement prepared for the next key.
  q.finish();
  return n;
}

}  // namespace

ImportazioneDocumenti::ImportazioneDocumenti(TDM_RK& dm)
    : dm_(dm), lista_(std::make_unique<MemTable>()), righe_(std::make_unique<MemTable>()) {
  // The object's address in the name gives each living instance its own connection.
  db_ = QSqlDatabase::addDatabase(
      QStringLiteral("QIBASE"),
      QStringLiteral("ImportaDoc_%1").arg(reinterpret_cast<quintptr>(this)));
  // The layout is the main data module's lists', which the master data services give.
  if (dm.TListaDocDM->FieldCount() == 0) PreparaTabelleDM(dm);
  lista_->CopiaStruttura(*dm.TListaDocDM);
  righe_->CopiaStruttura(*dm.TDettDocDM);
  lista_->AggiungiIndice(QStringLiteral("CODUNIVOCO"));
  righe_->AggiungiIndice(QStringLiteral("CODUNIVOCO2;NRIGA"));
  lista_->Open();
  righe_->Open();
  // Runs at every post, a mere change of selection included, so STATO and the coding's fields
  // follow the current settings and not what a reader wrote.
  lista_->BeforePost = [this](DataSet& d) {
    d.SetValue("STATO", Stato(Testo(d, "CODUNIVOCO"), Testo(d, "IDENTSDI")));
    d.SetValue("KEYGEST", KEYGEST);
    d.SetValue("LISTINO", LISTINO);
    d.SetValue("CODIFICA", CODIFICA);
    return true;
  };
  lista_->AfterPost = [this](DataSet& d) {
    if (d.Tag == 0 && SelezioneCambiata) SelezioneCambiata();
  };
  // A selection mark other than S becomes N, so a null never remains, and the selected quantity
  // starts as the full quantity unless one was given.
  righe_->BeforePost = [](DataSet& d) {
    if (Testo(d, "_SELEZIONATO") != QLatin1String("S")) d.SetValue("_SELEZIONATO", "N");
    if (d.Value("_QTASEL").isNull()) d.SetValue("_QTASEL", d.Value("QTA"));
    return true;
  };
}

ImportazioneDocumenti::~ImportazioneDocumenti() {
  // The order matters: Qt wants no query or handle left on a connection when it is removed. So the
  // prepared statements go first, then the member handle is emptied, and the name is kept aside
  // for the removal.
  statoImportati_.reset();
  statoFatture_.reset();
  const QString nome = db_.connectionName();
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(nome);
}

bool ImportazioneDocumenti::Connesso() const { return db_.isOpen(); }

// Returns the coding as a plain number, so that a stored " 012 " gives "12". The answer is "-1"
// when the database does not open, when no row or more than one row has the coding, or when it is
// not a number. An open connection is reused by later calls.
QString ImportazioneDocumenti::InitGrossista(const QString& codifica) {
  QString risultato = QStringLiteral("-1");
  FILE_CONFIGURAZIONE = dm_.FILE_CONFIGURAZIONE;
  SEZIONE_CONFIGURAZIONE = QLatin1String(Sezione);
  if (!db_.isOpen()) {
    AmbienteConnessione ambiente;
    ambiente.cartellaProgramma = dm_.Cartella_Programma;
    ambiente.messaggio = [this](const QString& testo, int tipo, const QString& pulsanti) {
      return dm_.interazione().Messaggio(testo, tipo, pulsanti);
    };
    ConnettiDatabase(db_, FILE_CONFIGURAZIONE, false, cfg::DocumentiImportati.file,
                     cfg::Archivio.sezione, SEZIONE_CONFIGURAZIONE, ambiente);
  }
  if (db_.isOpen()) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "select GROSSISTA, CARTELLA, TESTA, DETTAGLIO, LISTINO, CODIFICA, KEYGEST, ICONA, "
        "VOCEMENU from AUTORIZZAZIONI where CODIFICA = ?"));
    q.addBindValue(codifica);
    QList<QSqlRecord> trovate;
    if (q.exec())
      while (q.next()) trovate << q.record();
    if (trovate.size() == 1) {
      const QSqlRecord& r = trovate.first();
      const auto campo = [&r](const char* nome) { return r.value(nome).toString(); };
      Didascalia = QStringLiteral("Importazione ") + campo("VOCEMENU");
      Cartella = campo("CARTELLA");
      Testate = campo("TESTA");
      Dettagli = campo("DETTAGLIO");
      CODIFICA = campo("CODIFICA");
      GROSSISTA = campo("GROSSISTA");
      LISTINO = campo("LISTINO");
      KEYGEST = campo("KEYGEST");
      ICONA = campo("ICONA");
      VOCEMENU = campo("VOCEMENU");
      bool numero = false;
      const int n = CODIFICA.trimmed().toInt(&numero);
      risultato = QString::number(numero ? n : -1);
    }
  }
  bool numero = false;
  Provenienza = risultato.toInt(&numero);
  if (!numero) Provenienza = -1;
  statoImportati_.reset();
  statoFatture_.reset();
  return risultato;
}

// The state is a count given as text: "0" means not imported, more means imported, and an empty
// text means that it could not be counted. Received invoices are looked for in the notes of DOCT,
// the other codings in DOCIMPORTATI.
QString ImportazioneDocumenti::Stato(const QString& chiave, const QString& identSdi) {
  const bool fatture = Provenienza == FattureRicevute;
  if (fatture && identSdi.isEmpty()) return QStringLiteral("0");
  if (!fatture && !db_.isOpen()) return {};
  const QSqlDatabase& db = fatture ? dm_.Connessione : db_;
  const QString sql =
      fatture ? QStringLiteral("select count(*) from DOCT where NOTE containing ?")
              : QStringLiteral("select count(*) from DOCIMPORTATI where GROSSISTA = ? and CHIAVE = ?");
  // The closing bracket is part of the search, so identifier 123 does not match a note that holds
  // 1234.
  const QVariantList valori =
      fatture ? QVariantList{QStringLiteral("[IdentificativoSDI=") + identSdi + u']'}
              : QVariantList{CODIFICA, chiave};
  if (lista_->Tag != TagLettura) {
    QVariant n;
    return PrimoValore(db, sql, valori, &n) ? QString::number(n.toInt()) : QString();
  }
  // While reading, one statement prepared for the whole list; it keeps the snapshot of its
  // first run, so it lives as long as the reading.
  std::unique_ptr<QSqlQuery>& q = fatture ? statoFatture_ : statoImportati_;
  if (!q) {
    q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    q->prepare(sql);
  }
  const auto n = Conta(*q, valori);
  return n ? QString::number(*n) : QString();
}

// Replaces the content of both tables with the documents of the period. False means that the
// archive was not as required, in which case the former list stays, or that the reader stopped
// with an error. A coding without a reader leaves the tables empty and still returns true.
bool ImportazioneDocumenti::Leggi(const QString& periodo, const QString& anno) {
  ContestoLettura c;
  DatePeriodo(periodo, anno, c.dal, c.al);
  // Day 00 and day 99 lie outside every month, so whole months fall between the two texts: with
  // two-digit months, January to March 2024 gives 20240100 and 20240399.
  c.dal_str = QString::number(c.dal.year()) + MeseDueCifre(c.dal.month()) + QStringLiteral("00");
  c.al_str = QString::number(c.al.year()) + MeseDueCifre(c.al.month()) + QStringLiteral("99");
  c.cartella = Cartella;
  c.testa = Testate;
  c.dettaglio = Dettagli;
  c.dm = &dm_;
  QStringList nomi;
  if (!Cartella.trimmed().isEmpty()) ElencoFile(QDir(Cartella).filePath(QStringLiteral("*.*")), nomi);
  for (const QString& n : nomi) c.file << QDir(Cartella).filePath(n);
  // This coding reads from one archive only. The check comes before the tables are emptied, and
  // the readers then get the extracted files in place of the ZIP.
  if (Provenienza == 11) {
    if (c.file.size() != 1 || !c.file.first().toUpper().endsWith(QLatin1String(".ZIP"))) {
      dm_.interazione().Messaggio(
          QStringLiteral("Nella cartella specificata deve essere presente il solo file compresso "
                         "scaricato dal portale MEF.\rImportazione annullata"),
          TMInformazione, QStringLiteral("Ok"));
      return false;
    }
    c.file = ScaricamentiDM(dm_).DoUnzip2(c.file.first());
  }

  MemTable& lista = *lista_;
  MemTable& righe = *righe_;
  for (MemTable* t : {&lista, &righe}) {
    t->DisableControls();
    t->EmptyTable();
    t->Tag = TagLettura;
    // Only switched off: the filter text stays in the table and is applied again after the
    // reading.
    t->SetFiltered(false);
  }
  bool riuscita = true;
  ElencoLetto elenco(lista, righe);
  if (const std::unique_ptr<LettoreDocumenti> lettore = LettorePerCodifica(Provenienza)) {
    try {
      lettore->Leggi(c, elenco);
    } catch (const ErroreLettura& e) {
      riuscita = false;
      // What was read before the error stays listed; the window is usable again below.
      dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    }
  }
  // Dropped with the end of the reading, so that later counts see what has been imported since.
  statoImportati_.reset();
  statoFatture_.reset();
  for (MemTable* t : {&lista, &righe}) {
    t->Tag = 0;
    t->SetFiltered(!t->Filter().isEmpty());
    t->EnableControls();
    t->First();
  }
  // One notice for the whole reading, in place of those AfterPost held back while Tag was set.
  if (SelezioneCambiata) SelezioneCambiata();
  return riuscita;
}

// Each flag that is off adds a condition, and numero is searched anywhere in NUMERAZIONE. With
// importati off and "12" typed, only documents with state 0 whose number contains 12 remain. With
// both flags off the two conditions leave only negative states, which a count never gives, so the
// list is empty.
void ImportazioneDocumenti::Filtra(bool importati, bool daImportare, const QString& numero) {
  QStringList condizioni;
  // A null state counts as 0, so such a document is shown among those still to import.
  const QString stato = QStringLiteral("coalesce(cast(STATO as integer), 0)");
  if (!importati) condizioni << stato + QStringLiteral(" <= 0");
  if (!daImportare) condizioni << stato + QStringLiteral(" <> 0");
  const QString testo = numero.trimmed();
  if (!testo.isEmpty()) {
    // The filter of a memory table is a condition text: the typed value is quoted.
    QString quotato = testo;
    // An apostrophe is doubled so that it does not end the literal: A'1 becomes A''1.
    quotato.replace(u'\'', QStringLiteral("''"));
    condizioni << QStringLiteral("instr(coalesce(NUMERAZIONE, ''), '") + quotato +
                      QStringLiteral("') > 0");
  }
  lista_->SetFilter(condizioni.join(QStringLiteral(" and ")));
  lista_->SetFiltered(!condizioni.isEmpty());
}

// Acts on the current record. A refused post is cancelled, so that the record does not stay in
// editing.
bool ImportazioneDocumenti::Seleziona(bool selezionato) {
  MemTable& l = *lista_;
  if (!l.Active() || l.IsEmpty() || l.Eof()) return false;
  if (!l.Edit()) return false;
  l.SetValue("_SELEZIONATO", selezionato ? "S" : "N");
  if (l.Post()) return true;
  l.Cancel();
  return false;
}

// Moves the current record to each key found. Keys not in the list are skipped, and a key given
// twice is counted twice.
int ImportazioneDocumenti::SelezionaChiavi(const QStringList& chiavi) {
  int trovati = 0;
  for (const QString& k : chiavi)
    if (lista_->Locate(QStringLiteral("CODUNIVOCO"), k) && Seleziona(true)) ++trovati;
  return trovati;
}

// Counts with a query on the table's own connection, so the current record does not move; a failed
// query counts as none.
int ImportazioneDocumenti::Selezionati() const {
  QSqlQuery q(lista_->Connessione());
  if (!q.exec(QStringLiteral("select count(*) from DATASET where _SELEZIONATO = 'S'")) || !q.next())
    return 0;
  return q.value(0).toInt();
}

QString ImportazioneDocumenti::DidascaliaImporta() const {
  const int n = Selezionati();
  return n > 0 ? QStringLiteral("Importa documenti selezionati (%1)").arg(n)
               : QStringLiteral("Importa documenti selezionati");
}

// -1 keeps "could not be counted" apart from 0, since ImpostaImportato inserts only on a true 0.
int ImportazioneDocumenti::RigheImportate(const QString& chiave) const {
  if (!db_.isOpen()) return -1;
  QVariant n;
  if (!PrimoValore(db_,
                   QStringLiteral("select count(*) from DOCIMPORTATI where GROSSISTA = ? and "
                                  "CHIAVE = ?"),
                   {CODIFICA, chiave}, &n))
    return -1;
  return n.toInt();
}

// Marks the current document as imported, or removes the mark, without creating any document.
// STATO in the list is not touched here: it changes at the record's next post or at the next
// reading.
bool ImportazioneDocumenti::ImpostaImportato(bool forza) {
  MemTable& l = *lista_;
  if (!l.Active() || l.IsEmpty() || l.Eof() || !db_.isOpen()) return false;
  const QString chiave = Testo(l, "CODUNIVOCO");
  if (chiave.isEmpty()) return false;
  QString errore;
  bool ok = true;
  if (forza) {
    // A key already present is not inserted again, so marking twice leaves one row.
    if (RigheImportate(chiave) == 0)
      ok = EseguiControllato(db_,
                             QStringLiteral("insert into DOCIMPORTATI (GROSSISTA, CHIAVE, DATA, "
                                            "DESTINAZIONE) values (?, ?, ?, -1)"),
                             {CODIFICA, chiave, l.Value("DATAEMISS")}, &errore);
  } else {
    ok = EseguiControllato(
        db_, QStringLiteral("delete from DOCIMPORTATI where GROSSISTA = ? and CHIAVE = ?"),
        {CODIFICA, chiave}, &errore);
  }
  if (!ok) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  return ok;
}

// The folder holds for this object at once, even without a connection; it is stored only when
// exactly one row has the coding.
void ImportazioneDocumenti::ImpostaCartella(const QString& cartella) {
  Cartella = cartella;
  if (!db_.isOpen()) return;
  // The coding becomes the table's key, so that the row below is one.
  // The engine refuses the flag while nulls are present: then the key cannot be made either.
  if (!CampoConNulli(db_, QStringLiteral("AUTORIZZAZIONI"), QStringLiteral("CODIFICA")))
    EseguiDDL(db_, QStringLiteral("ALTER TABLE AUTORIZZAZIONI ALTER CODIFICA SET NOT NULL"));
  CreaChiavePrimaria(db_, QStringLiteral("AUTORIZZAZIONI"), QStringLiteral("PK_AUTORIZZAZIONI"),
                     QStringLiteral("CODIFICA"));
  QVariant n;
  // The key may not have been created, so the count is still checked: with two rows for the coding
  // neither is changed.
  if (PrimoValore(db_, QStringLiteral("select count(*) from AUTORIZZAZIONI where CODIFICA = ?"),
                  {CODIFICA}, &n) &&
      n.toInt() == 1) {
    QString errore;
    if (!EseguiControllato(db_,
                           QStringLiteral("update AUTORIZZAZIONI set CARTELLA = ? where CODIFICA = ?"),
                           {cartella, CODIFICA}, &errore))
      dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  }
}

bool ImportazioneDocumenti::UsaDataEmissione() const {
  return IniLeggiValore(dm_.FILE_CONFIGURAZIONE, cfg::UsaDataEmiss) == QLatin1String("S");
}

// The test is the reverse of the one in UsaDataEmissione: here whatever is not N means yes, there
// whatever is not S means no.
bool ImportazioneDocumenti::NonImportareDettagli() const {
  return IniLeggiValore(dm_.FILE_CONFIGURAZIONE, cfg::NoDettagli) != QLatin1String("N");
}

void ImportazioneDocumenti::SalvaOpzioniFatture(bool usaDataEmissione, bool nonImportareDettagli) {
  IniScriviValore(dm_.FILE_CONFIGURAZIONE, cfg::UsaDataEmiss.sezione, cfg::UsaDataEmiss.chiave,
                  usaDataEmissione ? "S" : "N");
  IniScriviValore(dm_.FILE_CONFIGURAZIONE, cfg::NoDettagli.sezione, cfg::NoDettagli.chiave,
                  nonImportareDettagli ? "S" : "N");
}

// Returns the numbers of the documents made. The options are saved first because the issue date
// choice is read back from the configuration below, and nonImportareDettagli is not handed to the
// importer directly.
QList<qint64> ImportazioneDocumenti::ImportaFattureSelezionate(bool usaDataEmissione,
                                                                bool nonImportareDettagli) {
  SalvaOpzioniFatture(usaDataEmissione, nonImportareDettagli);
  MemTable& listaDM = *dm_.TListaDocDM;
  MemTable& righeDM = *dm_.TDettDocDM;
  for (MemTable* t : {&righeDM, &listaDM}) {
    t->Close();
    t->Open();
  }
  CopiaDataSet(listaDM, *lista_, QStringLiteral("NOGAUGE"), false);
  CopiaDataSet(righeDM, *righe_, QStringLiteral("NOGAUGE"), false);
  ImportazioneFatturaPA importa(dm_);
  importa.UsaDataEmissione = UsaDataEmissione();
  QList<qint64> fatti;
  QStringList chiavi;
  for (bool c = listaDM.First(); c && !listaDM.Eof(); c = listaDM.Next()) {
    if (Testo(listaDM, "_SELEZIONATO") != QLatin1String("S")) continue;
    const QString chiave = Testo(listaDM, "CODUNIVOCO");
    const QString r = importa.ScaricaEImportaDocPassivo(
        chiave, DatiSDI{Testo(listaDM, "IDENTSDI"), Testo(listaDM, "RIFORDINE"),
                        Testo(listaDM, "NOMEFILESDI")});
    // The result is a text: "1542" is document 1542, while an empty or non-numeric one converts to
    // 0 and counts as not made.
    if (r.toLongLong() > 0) {
      fatti << r.toLongLong();
      chiavi << chiave;
    }
  }
  // Only imported documents lose their mark; those that gave no document stay selected.
  for (const QString& k : chiavi) {
    if (!lista_->Locate(QStringLiteral("CODUNIVOCO"), k)) continue;
    lista_->Edit();
    lista_->SetValue("_SELEZIONATO", "N");
    lista_->Post();  // counted again from the notes of the document just made
  }
  return fatti;
}

// Writes one flat table in which the document's fields are repeated on each of its rows: a
// document with three rows and one with none give four lines. Records are read by index, so the
// lists do not move. Fields starting with an underscore are left out.
bool ImportazioneDocumenti::EsportaElenco(const QString& file, QString* errore) const {
  TabellaEsportazione t;
  const MemTable& l = *lista_;
  const MemTable& r = *righe_;
  QList<int> campiLista, campiRighe;
  for (int i = 0; i < l.FieldCount(); ++i) {
    if (l.Field(i).Nome.startsWith(u'_')) continue;
    campiLista << i;
    t.colonne << l.Field(i).Nome;
    t.tipi << QMetaType(QMetaType::QString);
  }
  for (int i = 0; i < r.FieldCount(); ++i) {
    const QString nome = r.Field(i).Nome;
    // CODUNIVOCO2 would only repeat the document's CODUNIVOCO. The RIGA_ prefix keeps apart fields
    // that have the same name in both tables.
    if (nome.startsWith(u'_') || nome == QLatin1String("CODUNIVOCO2")) continue;
    campiRighe << i;
    t.colonne << QStringLiteral("RIGA_") + nome;
    t.tipi << QMetaType(QMetaType::QString);
  }
  // Row indexes are grouped by document once, in table order, instead of searching all the rows
  // for each document.
  QHash<QString, QList<int>> perDocumento;
  const int chiaveRiga = r.FindField(QStringLiteral("CODUNIVOCO2"));
  for (int i = 0; i < r.RecordCount(); ++i) perDocumento[r.ValoreRiga(i, chiaveRiga).toString()] << i;
  const int chiave = l.FindField(QStringLiteral("CODUNIVOCO"));
  for (int i = 0; i < l.RecordCount(); ++i) {
    QVariantList documento;
    for (int c : campiLista) documento << l.ValoreRiga(i, c);
    const QList<int> sue = perDocumento.value(l.ValoreRiga(i, chiave).toString());
    // Without this line a document with no rows would be missing from the sheet; the nulls keep
    // its width equal to the number of columns.
    if (sue.isEmpty()) {
      QVariantList riga = documento;
      for (int k = 0; k < campiRighe.size(); ++k) riga << QVariant();
      t.righe << riga;
    }
    for (int j : sue) {
      QVariantList riga = documento;
      for (int c : campiRighe) riga << r.ValoreRiga(j, c);
      t.righe << riga;
    }
  }
  // The first value that is not null decides the type, and a column with none stays text.
  for (int c = 0; c < t.colonne.size(); ++c) {
    // Each column typed by its values, so that numbers and dates stay so in the sheet.
    for (const QVariantList& riga : t.righe)
      if (!riga.at(c).isNull()) {
        t.tipi[c] = riga.at(c).metaType();
        break;
      }
  }
  return EsportaExcelSuFile(t, file, errore);
}

}  // namespace orv
