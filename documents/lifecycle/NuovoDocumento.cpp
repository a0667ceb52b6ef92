// A new document with its defaults: type and causal flags, dates, job, holder and goods
// destination, price list and discount sheet, special conditions, the job's order reference;
// the default code of a code table and the setting of a generator.
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "documents/datamodule/StruttureDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/lifecycle/SoggettoInTesta.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// The subject `id`, or its address whose code is `codice` when given.
bool LeggiSoggetto(QueryDataSet& q, qint64 id, const QString& codice) {
  // With a code, `id` may be the holder itself or the parent of the address sought; the lowest
  // PROGRESSIVO comes first when several share the code. On true the callers read the current row
  // of `q`.
  if (codice.isEmpty()) {
    q.SetSQL(QStringLiteral("select * from SOGGETTI where PROGRESSIVO=:P0"));
  } else {
    q.SetSQL(QStringLiteral("select * from SOGGETTI where (PROGRESSIVO=:P0 or IDPADRE=:P0) and "
                            "IDENTIFICATIVO=:P1 order by PROGRESSIVO"));
    q.SetParametro("P1", codice);
  }
  q.SetParametro("P0", id);
  return q.Open() && q.RecordCount() > 0;
}

// The goods destination from the holder's default address.
void ApplicaDestinazione(DataSet& testa, const DataSet& s) {
  // The head's destination fields are the subject's names with a 2 added, as CAP2 from CAP; the
  // address code alone goes under another name.
  testa.SetValue("ID_CLI2", s.Value("IDENTIFICATIVO"));
  for (const char* c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV", "NAZIONE", "PIVA", "CFISC"})
    testa.SetValue(QLatin1String(c) + QStringLiteral("2"), s.Value(QLatin1String(c)));
}

}  // namespace

CicloDocumento::CicloDocumento(TDM_RK& dm) : dm_(dm) {}

Interazione& CicloDocumento::interazione(TDMDocumento_RK* DBDoc) const {
  return DBDoc ? DBDoc->interazione() : dm_.interazione();
}

// Fills the head in steps that rely on fields written before them. False comes back only when no
// type is chosen, before the document's tables are touched; a default that cannot be read is left
// out and the rest goes on.
bool CicloDocumento::NuovoDocumento(TDMDocumento_RK& DBDoc, const QString& tipo_,
                                    const QString& /*tipo_predef*/, const QString& causale,
                                    const QString& cliente_, const QString& id_cli,
                                    const QString& destinatario_, const QString& id_cli2,
                                    const QString& commessa) {
  const QSqlDatabase db = dm_.Connessione;
  // 1.
  QString tipo = tipo_;
  if (tipo.isEmpty()) {
    QVariant risposta;
    if (dm_.DoDialogs(4, QStringLiteral("Nuovo documento"), {}, {},
                      QVariantList{QStringLiteral("FAT")}, risposta, true) != 1)
      return false;
    tipo = risposta.toList().value(0).toString();
    if (tipo.isEmpty()) return false;
  }
  QString cliente = cliente_, destinatario = destinatario_;
  // The reads of the defaults in one snapshot instead of a transaction, and a commit reaching
  // the disk, each. A window where the user chooses closes it first: what is done there is
  // not held in it.
  std::optional<LetturaInTransazione> lettura(std::in_place, db);
  // 2.
  MemTable& cache = *DBDoc.Tabella("TMemCommesse");
  QueryDataSet cantiere(db);
  bool conCommessa = false;
  if (!commessa.isEmpty()) {
    cantiere.SetSQL(QStringLiteral("select * from CANTIERI where CODICECOMPLETO2=:P0"));
    cantiere.SetParametro("P0", commessa);
    conCommessa = cantiere.Open() && cantiere.RecordCount() > 0;
    // The job decides both subjects, whatever the caller passed. A code that finds no job empties
    // them, which leads step 7 to ask the user for the holder.
    cliente = conCommessa ? cantiere.Value("COMMITTENTE").toString() : QString();
    destinatario = conCommessa ? cantiere.Value("INDIRIZZOCLIENTE").toString() : QString();
    cache.Close();
    cache.Open();
    if (conCommessa && cache.Append()) {
      cache.SetValue("Codice1", cantiere.Value("CODICECOMPLETO2"));
      cache.SetValue("Codice2", cantiere.Value("CODICECOMPLETO"));
      cache.Post();
    }
  }
  // 3.
  MemTable& testa = *DBDoc.TMemTesta();
  MemTable& righe = *DBDoc.TMemDett();
  testa.Close();
  righe.Close();
  testa.Open();
  righe.Open();
  if (!DBDoc.TMemFPA()->Active()) DBDoc.TMemFPA()->Open();
  // The head must be in insertion from here on: SettaTipoDoc and SettaCausaleDoc copy their
  // defaults only into a head being edited or inserted.
  testa.Append();
  testa.SetValue("PROGRESSIVO", 0);
  // 4-6.
  SettaTipoDoc(DBDoc, tipo);
  testa.SetValue("DATACREAZ", QDate::currentDate());
  testa.SetValue("COMPETENZA", QDate::currentDate().year());
  // Must follow SettaTipoDoc, as the causal's SEGUEF and, with one exception, its MOVMAG replace
  // those of the type.
  SettaCausaleDoc(DBDoc, tipo, causale);
  // 7.
  const qint64 idCliente = cliente.trimmed().toLongLong();
  if (idCliente != 0) {
    QueryDataSet s(db);
    s.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
    if (LeggiSoggetto(s, idCliente, id_cli)) {
      // The subject read here takes the same form as one the user picks, so both reach the head
      // through FromXMLSoggettiToDocumento, with 1 for the holder; step 8 passes 2 for the
      // destination.
      dm_.RisultatoModale = dm_.FromTabellaToXML(s, QStringLiteral("SOGGETTI"), 1);
      FromXMLSoggettiToDocumento(DBDoc, 1, dm_.RisultatoModale);
    }
  } else {
    const QString famiglia = testa.Value("TIPODOC_FLAG").toString();
    // Purchases, told by their family or by the types OAF and ODT, set the second flag, the rest
    // the first.
    const bool acquisto = famiglia == QLatin1String("ACQ") || famiglia == QLatin1String("RAC") ||
                          tipo == QLatin1String("OAF") || tipo == QLatin1String("ODT");
    const QVariantList flags{!acquisto, acquisto, false, false, false, false};
    lettura.reset();
    const bool scelto = dm_.SelezionaSoggetto(flags) == 6;
    // Reopened whatever the answer, as the steps below read the database again.
    lettura.emplace(db);
    if (scelto) FromXMLSoggettiToDocumento(DBDoc, 1, dm_.RisultatoModale);
  }
  // 8.
  const qint64 idDest = destinatario.trimmed().toLongLong();
  if (idDest < 1) {
    // Taken from the head and not from `idCliente`, so that a holder the user has just picked gets
    // its default destination too.
    const qint64 titolare = testa.Value("FILIDESTDOC").toLongLong();
    if (titolare > 0) {
      QueryDataSet d(db);
      d.SetSQL(QStringLiteral("select * from SOGGETTI where IDPADRE=:P0 and DESTPREDEF='S' "
                              "order by PROGRESSIVO"));
      d.SetParametro("P0", titolare);
      if (d.Open() && d.RecordCount() > 0) ApplicaDestinazione(testa, d);
    }
  } else {
    QueryDataSet s(db);
    s.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
    if (LeggiSoggetto(s, idDest, id_cli2))
      FromXMLSoggettiToDocumento(DBDoc, 2, dm_.FromTabellaToXML(s, QStringLiteral("SOGGETTI"), 1));
  }
  // 9.
  testa.SetValue("COMMESSA", commessa);
  if (conCommessa && !cantiere.Value("LISTINO").toString().trimmed().isEmpty())
    testa.SetValue("LISTINO", cantiere.Value("LISTINO"));
  // 10.
  CaricaCondizioniParticolari(DBDoc);
  // 11.
  {
    QueryDataSet s(db);
    s.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
    s.SetSQL(QStringLiteral("select RIFSCHEDASCONTO from SOGGETTI where PROGRESSIVO=:P0"));
    s.SetParametro("P0", testa.Value("FILIDESTDOC").toLongLong());
    // A blank sheet writes nothing. The job's own sheet, at the end of step 12, replaces this one.
    if (s.Open() && s.RecordCount() > 0 && !s.Value(0).toString().trimmed().isEmpty())
      testa.SetValue("RIFSCHEDASCONTO", s.Value(0));
  }
  // 12.
  if (conCommessa) {
    const QString rif = cantiere.Value("RIFORDINE").toString();
    // The text begins with "Rif. ", which RigaDiRiferimento does not accept, so
    // ControllaSezioneRiferimenti makes no e-invoice block of such a row.
    if (!rif.trimmed().isEmpty() && cantiere.Value("FLAG_RIFORDINE").toString() == "S")
      DBDoc.InserisciRigaManuale(testa, righe,
                                 QVariantList{0, "G", "Rif. " + rif, 1, "NR", 0, 0, 0, 0,
                                              QVariant(), 0, 0, 0, 0, "", "", "", "", "N"},
                                 true);
    for (const char* c : {"RESA", "CONS", "IMBA"})
      if (!cantiere.Value(QLatin1String(c)).toString().trimmed().isEmpty())
        testa.SetValue(QLatin1String(c), cantiere.Value(QLatin1String(c)));
    if (!cantiere.Value("SCHEDASCONTO").toString().trimmed().isEmpty())
      testa.SetValue("RIFSCHEDASCONTO", cantiere.Value("SCHEDASCONTO"));
  }
  return true;
}

// TIPODOC is written before the type is looked up, so an unknown type stays in the head although
// the answer is false. A type that is found overwrites NOTE and ALLEGATI with its own.
bool CicloDocumento::SettaTipoDoc(TDMDocumento_RK& DBDoc, const QString& tipodoc) {
  MemTable& testa = *DBDoc.TMemTesta();
  if (!testa.Active()) return false;
  testa.SetValue("TIPODOC", tipodoc);
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("select * from TIPODOCEM where CODICE=:P0"));
  q.SetParametro("P0", tipodoc);
  if (!q.Open() || q.RecordCount() == 0 || !InModifica(testa)) return false;
  for (const char* c : {"SEGUEF", "MOVMAG", "REGPN", "CREASCAD", "TIPOSCAD", "NOTE"})
    testa.SetValue(QLatin1String(c), q.Value(QLatin1String(c)));
  // Later steps go by TIPODOC_FLAG: the choice of the holder in NuovoDocumento and the test for
  // sales in ControllaSezioneRiferimenti.
  testa.SetValue("TIPODOC_FLAG", q.Value("FLAG_SYS"));
  testa.SetValue("ALLEGATI", q.Value("COMUNICAZIONI"));
  return true;
}

bool CicloDocumento::SettaCausaleDoc(TDMDocumento_RK& DBDoc, const QString& tipodoc,
                                     const QString& causale_) {
  MemTable& testa = *DBDoc.TMemTesta();
  const QSqlDatabase db = dm_.Connessione;
  QueryDataSet tipo(db);
  tipo.SetSQL(QStringLiteral("select CAUSALEPREDEF, MOVMAG from TIPODOCEM where CODICE=:P0"));
  tipo.SetParametro("P0", tipodoc);
  const bool conTipo = tipo.Open() && tipo.RecordCount() > 0;
  // The type's default serves only when no causal is given. If the resulting code is unknown, the
  // answer is false and the head is unchanged.
  const QString causale = causale_.isEmpty() && conTipo ? tipo.Value(0).toString() : causale_;
  QueryDataSet q(db);
  q.SetSQL(QStringLiteral("select * from CAUSDOCEM where CODICE=:P0"));
  q.SetParametro("P0", causale);
  if (!q.Open() || q.RecordCount() == 0 || !testa.Active() || !InModifica(testa)) return false;
  testa.SetValue("CAUSALE", causale);
  testa.SetValue("SEGUEF", q.Value("SEGUEF"));
  // A type with MOVMAG "nessuno" keeps it against any causal; a type not found leaves MOVMAG alone
  // as well.
  if (conTipo && tipo.Value("MOVMAG").toString().trimmed() != QLatin1String("nessuno"))
    testa.SetValue("MOVMAG", q.Value("MOVMAG"));
  testa.SetValue("CONTROPARTITA", q.Value("CONTABILITA"));
  testa.SetValue("CONTROPARTITA_DESCR", q.Value("CONTABILITA_DESCR"));
  return true;
}

QString CicloDocumento::CodicePredefTabella(const QString& tabella, const QString& campo_codice) {
  const bool aliva = tabella.compare(QLatin1String("ALIVA"), Qt::CaseInsensitive) == 0;
  // Names cannot be bound as parameters and go into the text, so both must be valid identifiers.
  // For ALIVA a bad name or a failed query gives "022"; a query that runs but finds no default row
  // gives an empty text, for ALIVA too.
  if (!IdentificatoreValido(tabella) || !IdentificatoreValido(campo_codice))
    return aliva ? QStringLiteral("022") : QString();
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!q.exec("select " + campo_codice.toUpper() + " from " + tabella.toUpper() +
              " where PREDEF='S'"))
    return aliva ? QStringLiteral("022") : QString();
  // Codes are fixed-width texts: the blanks they are padded with are not the code.
  return q.next() ? q.value(0).toString().trimmed() : QString();
}

// `sq` runs as it stands, with nothing bound; the first column of its first row goes into `campo`.
// A failure or an empty result leaves `D` unchanged, and the caller is not told.
void CicloDocumento::AssegnaPredefiniti(DataSet& D, const QString& sq, const QString& campo) {
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (q.exec(sq) && q.next()) D.SetValue(campo, q.value(0));
}

// A `valore` of 0 asks for the highest `campo` in `tabella`, so it is not a way to set a generator
// to 0 outright.
bool CicloDocumento::SettaGeneratori(const QString& tabella, const QString& campo,
                                     const QString& generatore_, qint64 valore) {
  const QSqlDatabase db = dm_.Connessione;
  // With no name given, the table "Clienti" leads to GEN_CLIENTI_ID.
  const QString generatore =
      (generatore_.isEmpty() ? "GEN_" + tabella + "_ID" : generatore_).toUpper();
  if (!IdentificatoreValido(generatore)) return false;
  // Only a generator the database has.
  QueryDataSet g(db);
  g.SetSQL(QStringLiteral(
      "select count(*) from RDB$GENERATORS where trim(RDB$GENERATOR_NAME)=:P0"));
  g.SetParametro("P0", generatore);
  if (!g.Open() || g.Value(0).toInt() != 1) return false;
  if (valore == 0) {
    if (!IdentificatoreValido(tabella) || !IdentificatoreValido(campo)) return false;
    QSqlQuery m(db);
    m.setForwardOnly(true);
    if (!m.exec("select max(" + campo.toUpper() + ") from " + tabella.toUpper()) || !m.next())
      return false;
    // On an empty table max is null, which becomes 0, so a step of 1 then gives 1 as the first
    // value.
    valore = m.value(0).toLongLong();
  }
  // The value is a whole number of ours; a generator cannot be a parameter.
  return EseguiSQL("SET GENERATOR " + generatore + " TO " + QString::number(valore), db);
}

}  // namespace orv
