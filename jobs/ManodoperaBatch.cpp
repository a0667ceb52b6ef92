/*
 * Collects hours entries in a table in memory and turns them into documents, one for each run of
 * rows with the same key. A row enters through Aggiungi or is edited in the table, and its post
 * passes through Completa, which looks up the item and the job and keeps the hours as text and as
 * number in step. The flag daServizio_ tells Completa which of the two is the source, so it is
 * true only around the post in Aggiungi. CreaDocumenti sorts the queue, walks it once and saves
 * each document before it starts the next.
 */
#include "jobs/ManodoperaBatch.h"

#include <QRegularExpression>
#include <QSqlDatabase>

#include "core/config/Configurazione.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/DatePeriodi.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "jobs/QueryDati.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

constexpr char kFormatoData[] = "dd/MM/yyyy";

QString Testo(const MemTable& t, const char* campo) {
  return t.Value(QLatin1String(campo)).toString();
}

}  // namespace

CodaManodopera::CodaManodopera(TDM_RK& dm) : dm_(dm), coda_(std::make_unique<MemTable>()) {
  MemTable& c = *coda_;
  c.setObjectName(QStringLiteral("TMemManoBatch"));
  c.AggiungiCampo("TEC", TipoDato::Intero64);
  c.AggiungiCampo("TECSTR", TipoDato::Testo, 15);
  c.AggiungiCampo("TECDESCR", TipoDato::Testo, 100);
  c.AggiungiCampo("DATA", TipoDato::Data);
  c.AggiungiCampo("IDCOMMESSA", TipoDato::Intero64);
  c.AggiungiCampo("CODCOMMESSA", TipoDato::Testo, 250);
  c.AggiungiCampo("CLIENTE", TipoDato::Testo, 100);
  c.AggiungiCampo("LAVORO", TipoDato::Testo, 250);
  c.AggiungiCampo("ORESTRING", TipoDato::Testo, 5);
  c.AggiungiCampo("OREFLOAT", TipoDato::Reale);
  c.AggiungiCampo("DATASTRINGA", TipoDato::Testo, 10);
  c.AggiungiCampo("TIPOORA", TipoDato::Testo, 5);
  c.AggiungiCampo("DESCRCOMMESSA", TipoDato::Testo, 250);
  c.AggiungiCampo("CODCOMPLETO2", TipoDato::Testo, 250);
  c.AggiungiCampo("NRBUONO", TipoDato::Testo, 50);
  // The hook holds this object's address; the table is owned here and ends with it. A false result
  // from Completa leaves its reason in errore_.
  c.BeforePost = [this](DataSet&) { return Completa(); };
  c.Open();
}

// Defined here, where MemTable is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
CodaManodopera::~CodaManodopera() = default;

QList<QPair<QString, QString>> CodaManodopera::TipiDocumento() const {
  QList<QPair<QString, QString>> tipi;
  QueryDati q(dm_.Connessione,
              "select CODICE, DESCRIZIONE from TIPODOCEM where TIPOSUCOMMESSA = 'LAVORO' order by "
              "DESCRIZIONE");
  while (q.next()) tipi.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return tipi;
}

QString CodaManodopera::TipoPredefinito() const {
  const QString scelto =
      IniLeggiValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("GENERALE"), QStringLiteral("QUICKORE"),
                     QStringLiteral("VER"))
          .trimmed();
  // A configured code that is not among the labour types is dropped, so the window cannot start on
  // a type it does not list.
  for (const auto& t : TipiDocumento())
    if (t.first == scelto) return scelto;
  return {};
}

// Fills the row about to be posted from its two ids, TEC and IDCOMMESSA. An id without a record
// leaves the looked-up fields as they are and does not refuse the row; a data error or an invalid
// column name does.
bool CodaManodopera::Completa() {
  MemTable& c = *coda_;
  try {
    if (c.Value("NRBUONO").isNull()) c.SetValue("NRBUONO", QString());
    c.SetValue("DATASTRINGA", c.Value("DATA").toDate().toString(QLatin1String(kFormatoData)));
    // The item column of the description is a setting: only a plain column name stands in the
    // statement, quoted.
    const QString colonna = IniLeggiValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("GENERALE"),
                                           QStringLiteral("QUICKOREFIELD"), QStringLiteral("DESCR3"))
                                .trimmed()
                                .toUpper();
    // The pattern takes a letter and up to 62 more characters. The setting "descr3" was turned to
    // upper case above and passes as DESCR3, while "DESCR3, CODART" fails on the comma and the
    // space.
    static const QRegularExpression nome(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    if (!nome.match(colonna).hasMatch())
      throw ErroreDati(QStringLiteral("Colonna degli articoli non valida: ") + colonna);
    {
      QueryDati q(dm_.Connessione,
                  QStringLiteral("select CODART, CATART, \"%1\" from ARTICOLI where PROGRESSIVO = ?")
                      .arg(colonna),
                  {c.Value("TEC")});
      if (q.next()) {
        c.SetValue("TECSTR", q.value(0).toString().trimmed());
        const QString categoria = q.value(1).toString().trimmed();
        // "STD" leaves TIPOORA as it is. An empty category is not "STD", so it is written too and
        // clears the field.
        if (categoria != QLatin1String("STD")) c.SetValue("TIPOORA", categoria);
        c.SetValue("TECDESCR", q.value(2).toString());
      }
    }
    {
      QueryDati q(dm_.Connessione,
                  "select C.CODICECOMPLETO, C.CODICECOMPLETO2, C.DESCRIZIONE, S.RAGSOC from "
                  "CANTIERI C left join SOGGETTI S on S.PROGRESSIVO = C.COMMITTENTE where C.ID = ?",
                  {c.Value("IDCOMMESSA")});
      if (q.next()) {
        c.SetValue("CODCOMMESSA", q.value(0).toString().trimmed());
        c.SetValue("CODCOMPLETO2", q.value(1).toString().trimmed());
        c.SetValue("DESCRCOMMESSA", q.value(2).toString());
        c.SetValue("CLIENTE", q.value(3).toString());
      }
    }
  } catch (const ErroreDati& e) {
    errore_ = e.testo();
    return false;
  }
  // In Aggiungi the number is given and the text follows from it. In an edit the text rules and
  // OREFLOAT is written over, so a change made to the number alone does not last.
  if (daServizio_) {
    c.SetValue("ORESTRING", OreToStr(c.Value("OREFLOAT").toDouble()));
  } else {
    double ore = 0;
    OreDaStringa(Testo(c, "ORESTRING"), ore);
    c.SetValue("OREFLOAT", ore);
  }
  return true;
}

bool CodaManodopera::Aggiungi(qint64 idtecnico, qint64 idcommessa) {
  MemTable& c = *coda_;
  // A pending edit is posted first, because the date read below comes from DATASTRINGA, which
  // Completa fills during the post.
  if (c.State() == StatoDataSet::Modifica || c.State() == StatoDataSet::Inserimento) c.Post();
  QDate data;
  if (!c.IsEmpty()) data = QDate::fromString(Testo(c, "DATASTRINGA"), QLatin1String(kFormatoData));
  if (!data.isValid()) data = QDate::currentDate();
  errore_.clear();
  c.Append();
  c.SetValue("TEC", idtecnico);
  c.SetValue("IDCOMMESSA", idcommessa);
  c.SetValue("OREFLOAT", 1.0);
  c.SetValue("DATA", data);
  // The hours are set as a number here, so Completa must make the text from it. The flag goes back
  // to false at once, since later edits start from the text.
  daServizio_ = true;
  const bool ok = c.Post();
  daServizio_ = false;
  if (!ok) c.Cancel();
  return ok;
}

void CodaManodopera::OreMinuti(const QString& orestring, int& ore, int& minuti) {
  SeparaOreMinuti(orestring, ore, minuti);
}

// False covers an empty queue, unchanged hours and a refused post alike. With -2 and 30 the row
// gets 0 and 30, and a row that already holds these is not even put in edit.
bool CodaManodopera::ImpostaOre(int ore, int minuti) {
  MemTable& c = *coda_;
  if (c.IsEmpty()) return false;
  ore = qMax(0, ore);
  minuti = qMax(0, minuti);
  int primaOre = 0, primaMinuti = 0;
  OreMinuti(Testo(c, "ORESTRING"), primaOre, primaMinuti);
  if (ore == primaOre && minuti == primaMinuti) return false;
  if (c.State() != StatoDataSet::Modifica && c.State() != StatoDataSet::Inserimento) c.Edit();
  // Only the text is written: the post runs Completa, which derives OREFLOAT from it.
  c.SetValue("ORESTRING", OreMinutiToStr(ore, minuti));
  return c.Post();
}

void CodaManodopera::Rimuovi() {
  if (!coda_->IsEmpty()) coda_->Delete();
}

void CodaManodopera::RimuoviTutto() { coda_->EmptyTable(); }

EsitoManodopera CodaManodopera::CreaDocumenti(const QString& tipo) {
  EsitoManodopera e;
  MemTable& c = *coda_;
  Interazione& io = dm_.interazione();
  if (tipo.trimmed().isEmpty()) {
    // Checked before anything is made: no document window is left behind.
    e.motivo = QString::fromUtf8(MsgScegliTipo);
    io.Messaggio(e.motivo, TMAvviso, QStringLiteral("Ok"));
    return e;
  }
  if (c.State() == StatoDataSet::Modifica || c.State() == StatoDataSet::Inserimento) c.Post();
  if (c.IsEmpty()) return e;
  ServiziCicloDocumento* finestre = ServiziCicloDocumento::di(dm_);
  if (!finestre) {
    e.motivo = QStringLiteral("Servizio dei documenti non disponibile.");
    return e;
  }
  CicloDocumento ciclo(dm_);
  // The loop compares a row only with the one before, so rows of one document must stand together.
  // DATASTRINGA is text with the day first: equal dates meet, but the first of December comes
  // before the second of January.
  c.SetIndexFieldNames(QStringLiteral("CODCOMPLETO2;IDCOMMESSA;DATASTRINGA;NRBUONO"));
  IFinestraDocumento* aperta = nullptr;
  // Saves the document in hand, if there is one, and lets go of it, so a second call does nothing.
  // A refused save is still listed, with 0, and the first reason met is the one kept.
  const auto salva = [&] {
    if (!aperta) return;
    const bool ok = aperta->Salva();
    e.documenti.append({aperta->Nome(), ok ? aperta->Progressivo() : 0});
    if (!ok && e.motivo.isEmpty())
      e.motivo = QStringLiteral("Il documento non è stato salvato: le righe restano in coda.");
    aperta = nullptr;
  };
  QString chiavePrecedente;
  bool primo = true;
  for (bool ok = c.First(); ok && !c.Eof(); ok = c.Next()) {
    // Two rows of one job, customer and day with vouchers "12" and "13" give two documents; with
    // "12" on both they give one document with two rows.
    const QString chiave = Testo(c, "CODCOMMESSA") + "__" + Testo(c, "CLIENTE") + "__" +
                           Testo(c, "DATASTRINGA") + "__" + Testo(c, "NRBUONO");
    if (primo || chiave != chiavePrecedente) {
      // The previous document must be saved before aperta is pointed at the new window, or nothing
      // would save it later.
      salva();
      bool trovata = false;
      IFinestraDocumento& f =
          finestre->AllocaFinestraDocumento(finestre->NomeNuovoDocumento(), 0, trovata);
      TDMDocumento_RK& doc = f.DBDoc();
      if (!ciclo.NuovoDocumento(doc, tipo, QString(), QString(), QString(), QString(), QString(),
                                QString(), Testo(c, "CODCOMPLETO2"))) {
        // By now salva has cleared aperta, so the call after the loop does nothing, and the
        // documents made for earlier keys remain in the result.
        finestre->LiberaFinestra(f.Nome());
        e.motivo = QString::fromUtf8(MsgScegliTipo);
        break;
      }
      MemTable& testa = *doc.TMemTesta();
      // The date is part of the key, so the first row's date holds for the whole group.
      const QDate data = c.Value("DATA").toDate();
      testa.SetValue("DATAEMISS", data);
      testa.SetValue("DATACREAZ", data);
      // The head trigger makes NUMERAZIONE from NUMERO and SUFFISSO: a numeric voucher goes
      // into NUMERO, so that the stored head shows it there too.
      const QString buono = Testo(c, "NRBUONO").trimmed();
      testa.SetValue("CODICE", buono);
      testa.SetValue("NUMERAZIONE", buono);
      bool numerico = false;
      const int numero = buono.toInt(&numerico);
      // The flag decides, not the value, as toInt gives 0 for a text such as "12/A". With "00125"
      // NUMERO becomes 125 while CODICE keeps the zeros.
      if (numerico) {
        testa.SetValue("NUMERO", numero);
        testa.SetValue("SUFFISSO", QString());
      }
      f.Mostra();
      aperta = &f;
      chiavePrecedente = chiave;
      primo = false;
    }
    // aperta is set at this point: the first row either opened a document or left the loop.
    TDMDocumento_RK& doc = aperta->DBDoc();
    MemTable& righe = *doc.TMemDett();
    dm_.InseArticoloPerCodice(c.Value("TEC").toLongLong(), *doc.TMemTesta(), righe,
                              c.Value("OREFLOAT").toDouble(), false, true, false, false);
    // The row may still be open after the insertion, so it is posted here. A refused one is
    // cancelled and the loop goes on with the next entry.
    if ((righe.State() == StatoDataSet::Inserimento || righe.State() == StatoDataSet::Modifica) &&
        !righe.Post()) {
      righe.Cancel();
      if (e.motivo.isEmpty())
        e.motivo = QStringLiteral("Riga di manodopera non inserita: ") + doc.UltimoErrore();
    }
  }
  salva();
  // Reached after the break as well, so the sorting made for the grouping does not remain on the
  // queue. The rows do remain, even when every save succeeded: a second call goes through them
  // again unless the caller empties the queue.
  c.SetIndexFieldNames(QString());
  if (!e.motivo.isEmpty()) io.Messaggio(e.motivo, TMAvviso, QStringLiteral("Ok"));
  return e;
}

}  // namespace orv
