// Journal services of the data module: the cached registration and its checks, causal facts,
// currency conversion, split payment and the code routines.
#include <QMap>
#include <QSqlError>
#include <cmath>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/ListaTabella.h"
#include "accounting/core/ScriptCausali.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Totali.h"
#include "accounting/core/Util.h"
#include "core/util/Query.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::contabilita {

class StatoRegistrazione {
 public:
  explicit StatoRegistrazione(const QSqlDatabase& db)
      : TRegistrazioni(db), TUnaReg(db), LocFatt(db) {}
  QueryDataSet TRegistrazioni;
  DataSetInCache TUnaReg;
  DataSetInCache LocFatt;
};

namespace {

constexpr char kSqlGiornale[] =
    "select REGISTRAZIONI.*,PDC.DESCR AS LookConto  from REGISTRAZIONI\n"
    "left join PDC on REGISTRAZIONI.CONTOSOTTOCONTO=PDC.CSP\n"
    "where DATA>=:DaData\n"
    "AND DATA<=:AData\n"
    "order by DATA,NREG,NRIGA";

void informa(const QString& testo) {
  InterazioneAttiva().Messaggio(testo, TMInformazione, QStringLiteral("OK"));
}

QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

bool nulloOZero(const QVariant& v) { return v.isNull() || v.toLongLong() == 0; }

QString annoReg(const QDate& d) { return Periodo::EstraiAnno(d); }

struct FattiCausale {
  bool esiste = false;
  QVariant libro, segno;
  QString descr, iva, sospesa, semplificata, reverse, tipoLibro;
};

FattiCausale leggiCausale(const QSqlDatabase& db, int causale) {
  QSqlQuery q = ApriContabile(
      db,
      "SELECT C.LIBROIVA, C.SEGNO, C.DESCR, C.IVA, C.SOSPESA, C.SEMPLIFICATA, C.REVERSE, L.TIPO "
      "FROM TUTTECAUSALI C LEFT JOIN LIBRIIVA L ON L.ID = C.LIBROIVA WHERE C.CAUSALE = ?",
      {causale});
  FattiCausale f;
  if (!q.next()) return f;
  f.esiste = true;
  f.libro = q.value(0);
  f.segno = q.value(1);
  f.descr = q.value(2).isNull() ? QStringLiteral("Nessuna") : q.value(2).toString();
  auto flag = [&](int i) { return q.value(i).isNull() ? QStringLiteral("N") : testo(q.value(i)); };
  f.iva = flag(3);
  f.sospesa = flag(4);
  f.semplificata = flag(5);
  f.reverse = flag(6);
  f.tipoLibro = testo(q.value(7));
  return f;
}

bool esiste(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  return ValoreContabile(db, sql, valori).isValid();
}

}  // namespace

QString SbilancioRegistrazioni(const DataSet& righe) {
  const int iNreg = righe.FindField("NREG"), iData = righe.FindField("DATA"),
            iDare = righe.FindField("DARE"), iAvere = righe.FindField("AVERE");
  if (iNreg < 0 || iData < 0 || iDare < 0 || iAvere < 0) return {};
  struct Somme {
    qint64 dare = 0, avere = 0;
  };
  QMap<QPair<qint64, QDate>, Somme> somme;
  for (int r = 0; r < righe.RecordCount(); ++r) {
    Somme& t = somme[{righe.ValoreRiga(r, iNreg).toLongLong(), righe.ValoreRiga(r, iData).toDate()}];
    t.dare += Util::InCentesimi(righe.ValoreRiga(r, iDare).toDouble());
    t.avere += Util::InCentesimi(righe.ValoreRiga(r, iAvere).toDouble());
  }
  for (auto it = somme.cbegin(); it != somme.cend(); ++it) {
    if (it->dare == it->avere) continue;
    return QStringLiteral("Registrazione %1 del %2 non a pareggio: dare %3, avere %4.")
        .arg(it.key().first)
        .arg(it.key().second.toString("dd/MM/yyyy"),
             formatoNumero(it->dare / 100.0, 2, true), formatoNumero(it->avere / 100.0, 2, true));
  }
  return {};
}

StatoRegistrazione& TDM::stato() {
  if (!stato_) {
    stato_ = std::make_shared<StatoRegistrazione>(Conn());
    StatoRegistrazione& s = *stato_;
    s.TRegistrazioni.SetSQL(kSqlGiornale);
    s.TUnaReg.Tabella = "REGISTRAZIONI";
    s.TUnaReg.Chiave = "MASTER_ID";
    s.TUnaReg.SetSQL("select * from REGISTRAZIONI\nwhere NReg = :nreg\nand Data = :data\n"
                     "order by nriga");
    s.TUnaReg.AggiungiCampoCalcolato("LookConto", TipoDato::Testo, 100);
    s.TUnaReg.BeforePost = [this](DataSet& d) { return TUnaRegBeforePost(d); };
    s.TUnaReg.OnCalcFields = [this](DataSet& d) {
      QVariant v;
      try {
        v = ValoreContabile(Conn(), "SELECT DESCR FROM PDC WHERE CSP = ?",
                            {testo(d.Value("CONTOSOTTOCONTO"))});
      } catch (const ErroreDatabase&) {
      }
      d.SetValue("LookConto", v.isValid() ? v : QVariant());
    };
    s.LocFatt.Tabella = "FATT";
    s.LocFatt.Chiave = "MASTER_ID";
    s.LocFatt.SetSQL("select * from FATT where NREG = :nreg and ANNOREG = :annoreg "
                     "order by MASTER_ID");
    s.LocFatt.AggiungiCampoCalcolato("Operazione", TipoDato::Testo, 40);
    s.LocFatt.AggiungiCampoCalcolato("LookIVA", TipoDato::Reale);
    s.LocFatt.AggiungiCampoCalcolato("LookIVAND", TipoDato::Reale);
    s.LocFatt.BeforePost = [this](DataSet& d) { return LocFattBeforePost(d); };
    s.LocFatt.BeforeDelete = [this](DataSet& d) { return LocFattBeforeDelete(d); };
    s.LocFatt.OnCalcFields = [this](DataSet& d) {
      QSqlQuery q(Conn());
      QString errore;
      const bool trovato =
          ApriControllato(q, "SELECT DESCRIZION, IVA, DEDUZIONE FROM IVA WHERE CODICEIVA = ?",
                          {testo(d.Value("CODIVA"))}, &errore) &&
          q.next();
      d.SetValue("Operazione", trovato ? q.value(0) : QVariant());
      d.SetValue("LookIVA", trovato ? q.value(1) : QVariant());
      d.SetValue("LookIVAND", trovato ? q.value(2) : QVariant());
    };
  }
  return *stato_;
}

void TDM::RilasciaGiornale() {
  script_.reset();
  stato_.reset();
}

QueryDataSet& TDM::TRegistrazioni() { return stato().TRegistrazioni; }
DataSetInCache& TDM::TUnaReg() { return stato().TUnaReg; }
DataSetInCache& TDM::LocFatt() { return stato().LocFatt; }

bool TDM::ApriGiornale(const QDate& da, const QDate& a, QString* errore) {
  QueryDataSet& q = TRegistrazioni();
  q.Close();
  DaData = da;
  AData = a;
  q.SetParametro("DaData", da);
  q.SetParametro("AData", a);
  if (q.Open()) return true;
  if (errore) *errore = q.UltimoErrore();
  return false;
}

QList<LibroIva> TDM::LibriIva() const {
  QList<LibroIva> libri;
  QSqlQuery q = ApriContabile(Conn(), "SELECT ID, DESCR FROM LIBRIIVA");
  while (q.next()) libri.append({q.value(0).toInt(), q.value(1).toString()});
  return libri;
}

QVariant TDM::IdRegistrazione(qint64 NReg, const QDate& data) const {
  return ValoreContabile(Conn(),
                         "SELECT FIRST 1 MASTER_ID FROM REGISTRAZIONI WHERE DATA = ? AND NREG = ? "
                         "ORDER BY NRIGA DESC",
                         {data, NReg});
}

void TDM::CopiaALocale(qint64 NReg, const QDate& DataReg) {
  StatoRegistrazione& s = stato();
  s.TUnaReg.SetParametro("nreg", NReg);
  s.TUnaReg.SetParametro("data", DataReg);
  s.LocFatt.SetParametro("nreg", NReg);
  s.LocFatt.SetParametro("annoreg", annoReg(DataReg.isValid() ? DataReg : QDate::currentDate()));
  if (!s.TUnaReg.Carica()) throw ErroreDatabase(s.TUnaReg.UltimoErrore());
  if (!s.LocFatt.Carica()) throw ErroreDatabase(s.LocFatt.UltimoErrore());
}

bool TDM::CopiaDaLocale(qint64, const QDate&, QString* errore) {
  StatoRegistrazione& s = stato();
  QSqlDatabase db = Conn();
  auto rifiuta = [&](const QString& testoErrore) {
    db.rollback();
    if (errore) *errore = testoErrore;
    return false;
  };
  // A row still being edited goes through its checks first: refused, nothing is written.
  for (DataSetInCache* d : {&s.TUnaReg, &s.LocFatt}) {
    if ((d->State() == StatoDataSet::Modifica || d->State() == StatoDataSet::Inserimento) &&
        !d->Post()) {
      if (errore) *errore = d->UltimoErrore();
      return false;
    }
  }
  // Double entry holds for every registration that leaves the cache, whatever route filled it
  // (windows, scripts, headless switches): an unbalanced one is never written.
  if (s.TUnaReg.Active()) {
    const QString sbilancio = SbilancioRegistrazioni(s.TUnaReg);
    if (!sbilancio.isEmpty()) {
      if (errore) *errore = sbilancio;
      return false;
    }
  }
  if (!db.transaction()) {
    if (errore) *errore = TestoErrore(db.lastError());
    return false;
  }
  QString testoErrore;
  try {
    if (s.TUnaReg.Active()) CompletaContabilitaSemplificata(s.TUnaReg);
  } catch (const ErroreDatabase& e) {
    return rifiuta(e.testo());
  }
  if (s.TUnaReg.Active() && !s.TUnaReg.ApplicaModifiche(&testoErrore)) return rifiuta(testoErrore);
  if (s.LocFatt.Active() && !s.LocFatt.ApplicaModifiche(&testoErrore)) return rifiuta(testoErrore);
  if (!db.commit()) return rifiuta(TestoErrore(db.lastError()));
  s.TUnaReg.SegnaScritte();
  s.LocFatt.SegnaScritte();
  s.TUnaReg.Close();
  s.LocFatt.Close();
  return true;
}

void TDM::CompletaContabilitaSemplificata(DataSet& righe) {
  if (!righe.Active()) return;
  bool trovata = false;
  for (bool ok = righe.First(); ok && !righe.Eof(); ok = righe.Next()) {
    if (testo(righe.Value("FATTURA")) == QLatin1String("S")) {
      trovata = true;
      break;
    }
  }
  if (trovata && GetSemplificata(righe.Value("CAUSALE").toInt()) == QLatin1String("S")) {
    EseguiContabile(Conn(),
                    "UPDATE OR INSERT INTO FATT (NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, "
                    "IMPONIBILE, IVA, NONDED_PERC) VALUES (?, ?, 'FCI', 'EUR', 0, ?, 0, 0) "
                    "MATCHING (NREG, ANNOREG)",
                    {righe.Value("NREG"), annoReg(righe.Value("DATA").toDate()),
                     righe.Value("TFATT").isNull() ? QVariant(0.0) : righe.Value("TFATT")});
  }
  righe.First();
}

bool TDM::TUnaRegBeforePost(DataSet& r) {
  QSqlDatabase db = Conn();
  auto numero = [&](const char* procedura, const char* campo, const QString& messaggio) {
    if (!nulloOZero(r.Value(campo))) return true;
    QVariant v;
    try {
      v = ValoreContabile(db, QStringLiteral("EXECUTE PROCEDURE %1").arg(procedura));
    } catch (const ErroreDatabase&) {
    }
    if (!v.isValid() || nulloOZero(v)) {
      informa(messaggio);
      return false;
    }
    r.SetValue(campo, v);
    return true;
  };
  // Without its numbers the row could never be stored: the post stops here.
  if (!numero("GET_MASTER_ID", "MASTER_ID",
              "Impossibile assegnare numerazione univoca alla riga di registrazione."))
    return false;
  if (!numero("GET_REGISTRAZIONI_CODICE", "CODICE",
              "Impossibile assegnare numerazione annuale univoca alla riga di registrazione."))
    return false;

  const QString unito = testo(r.Value("CONTO")) + '-' + testo(r.Value("SOTTOCONTO")) + '-' +
                        testo(r.Value("PARTITARIO"));
  const QString csp = testo(r.Value("CONTOSOTTOCONTO"));
  if (unito.compare(csp, Qt::CaseInsensitive) != 0) {
    bool trovato = false;
    try {
      QSqlQuery q = ApriContabile(db, "SELECT CONTO, SOTTOCONTO, PARTITARIO FROM PDC WHERE CSP = ?",
                                  {csp});
      if (q.next()) {
        trovato = true;
        r.SetValue("CONTO", q.value(0));
        r.SetValue("SOTTOCONTO", q.value(1));
        r.SetValue("PARTITARIO", q.value(2));
      }
    } catch (const ErroreDatabase&) {
    }
    if (!trovato) {
      // A row under an account that is not in the chart would be lost to every total.
      informa(QStringLiteral("Conto non trovato."));
      r.SetValue("CONTOSOTTOCONTO", unito);
      return false;
    }
  }

  // Lire are converted once, when the row is first stored: from then on it is a euro row.
  QString valuta = testo(r.Value("VALUTA")).toUpper();
  if (valuta.isEmpty()) valuta = QStringLiteral("EUR");
  for (const char* campo : {"DARE", "AVERE"}) {
    const QVariant v = r.Value(campo);
    if (v.isNull()) continue;
    const std::optional<double> euro = InValuta(valuta, "EUR", v.toDouble(), "V", 1);
    if (!euro) return false;
    r.SetValue(campo, *euro);
  }
  r.SetValue("VALUTA", QStringLiteral("EUR"));

  if (testo(r.Value("FATTURA")) == QLatin1String("S") &&
      GetSemplificata(r.Value("CAUSALE").toInt()) == QLatin1String("S"))
    r.SetValue("TFATT", std::fabs(r.Value("DARE").toDouble() - r.Value("AVERE").toDouble()));

  bool haFigli = true;
  try {
    haFigli = esiste(db, "SELECT FIRST 1 1 FROM PDC WHERE CSP STARTING WITH ?",
                     {testo(r.Value("CONTOSOTTOCONTO")) + '-'});
  } catch (const ErroreDatabase&) {
  }
  if (haFigli) {
    informa(QStringLiteral("Impossibile utilizzare questo conto."));
    return false;
  }
  return true;
}

bool TDM::LocFattBeforeDelete(DataSet& riga) {
  try {
    return !HasFattRef(riga.Value("MASTER_ID").toLongLong());
  } catch (const ErroreDatabase&) {
    return false;
  }
}

bool TDM::LocFattBeforePost(DataSet& riga) {
  if (testo(riga.Value("CODIVA")).isEmpty()) return false;
  if (nulloOZero(riga.Value("MASTER_ID"))) {
    QVariant v;
    try {
      v = ValoreContabile(Conn(), "EXECUTE PROCEDURE GET_MASTER_ID");
    } catch (const ErroreDatabase&) {
    }
    if (!v.isValid() || nulloOZero(v)) {
      informa(QStringLiteral("Impossibile assegnare numerazione univoca alla riga di registrazione."));
      return false;
    }
    riga.SetValue("MASTER_ID", v);
  }
  return true;
}

void TDM::LocFattCODIVAChange() {
  DataSet& f = LocFatt();
  if (f.State() != StatoDataSet::Modifica && f.State() != StatoDataSet::Inserimento) return;
  QVariant perc, nonDed;
  try {
    QSqlQuery q = ApriContabile(Conn(), "SELECT IVA, DEDUZIONE FROM IVA WHERE CODICEIVA = ?",
                                {testo(f.Value("CODIVA"))});
    if (q.next()) {
      perc = q.value(0);
      nonDed = q.value(1);
    }
  } catch (const ErroreDatabase&) {
  }
  f.SetValue("IVA_PERC", perc);
  f.SetValue("NONDED_PERC", nonDed);
  LocFattIMPONIBILEChange();
}

void TDM::LocFattIMPONIBILEChange() {
  DataSet& f = LocFatt();
  if (f.State() != StatoDataSet::Modifica && f.State() != StatoDataSet::Inserimento) return;
  const QString modo = testo(f.Value("VALUTA")).toUpper() == QLatin1String("LIT") ? "E" : "V";
  const double lordo = f.Value("IVA_PERC").toDouble() * f.Value("IMPONIBILE").toDouble() / 100.0;
  const std::optional<double> iva = InValuta("EUR", "EUR", lordo, modo, 1);
  f.SetValue("IVA", iva.value_or(0.0));
}

bool TDM::ImpostaCampoLocFatt(const QString& campo, const QVariant& valore) {
  DataSet& f = LocFatt();
  if (!f.SetValue(campo, valore)) return false;
  if (campo.compare("CODIVA", Qt::CaseInsensitive) == 0) LocFattCODIVAChange();
  if (campo.compare("IMPONIBILE", Qt::CaseInsensitive) == 0 ||
      campo.compare("IVA_PERC", Qt::CaseInsensitive) == 0)
    LocFattIMPONIBILEChange();
  return true;
}

int TDM::RegIsPossible(const QDate& d, int Causale) {
  const QSqlDatabase db = Conn();
  const QDate fine = Util::FineAnno(d);
  int esito = 0;
  const int libro = GetLibroIva(Causale);
  if (libro > 0) {
    if (esiste(db,
               "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE LIBROIVA = ? AND DATA > ? AND DATA <= ? "
               "AND IVAREG IS NOT NULL",
               {libro, d, fine}))
      esito = 1;
    if (ReadStringIniFile("Conti", "Protocollo_Automatico", "N") == QLatin1String("S") &&
        esiste(db,
               "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE LIBROIVA = ? AND DATA > ? AND DATA <= ? "
               "AND NPROT IS NOT NULL",
               {libro, d, fine}))
      esito = 3;
  }
  if (esiste(db,
             "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE DATA > ? AND DATA <= ? AND NREGBOL IS NOT "
             "NULL",
             {d, fine}))
    return 2;
  return esito;
}

int TDM::GetLibroIva(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste && !f.libro.isNull() ? f.libro.toInt() : 0;
}

QString TDM::GetTipoLibro(int Causale) { return leggiCausale(Conn(), Causale).tipoLibro; }

int TDM::GetSegno(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  if (!f.esiste || f.libro.isNull() || f.libro.toInt() == 0 || f.segno.isNull()) return 1;
  return f.segno.toInt();
}

QString TDM::GetSemplificata(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste ? f.semplificata : QString();
}

QString TDM::GetReverse(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste ? f.reverse : QString();
}

QString TDM::GetDescrCausale(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste ? f.descr : QString();
}

bool TDM::GetIVASospesa(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste && f.iva == QLatin1String("S") && f.sospesa == QLatin1String("S");
}

bool TDM::GetIVASospesaStorno(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste && f.iva != QLatin1String("S") && f.sospesa == QLatin1String("S");
}

bool TDM::GetWizard(int Causale) {
  return esiste(Conn(), "SELECT FIRST 1 1 FROM CAUSALE WHERE CAUSALE = ?", {Causale});
}

bool TDM::HasFattRef(qint64 MasterId) {
  return esiste(Conn(), "SELECT FIRST 1 1 FROM FATT WHERE MASTER_ID_REF = ?", {MasterId});
}

bool TDM::HasRegRef(qint64 NReg, const QDate& Data) {
  if (NReg <= 0) return false;
  return esiste(Conn(), "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE NREG_REF = ? AND DATA_REF = ?",
                {NReg, Data});
}

std::optional<double> TDM::InValuta(const QString& DaValuta, const QString& AValuta, double Number,
                                    const QString& Arrot, double Prec) {
  for (const Valuta& v : Valute()) {
    if (v.DAVALUTA.compare(DaValuta.trimmed(), Qt::CaseInsensitive) != 0 ||
        v.AVALUTA.compare(AValuta.trimmed(), Qt::CaseInsensitive) != 0)
      continue;
    // Amounts hold five decimals: what lies below the millionth is the noise of the binary
    // product, which must not push an upward rounding to the next cent.
    const double x = std::round(Number * v.CAMBIOM / v.CAMBIOD * 1e6) / 1e6;
    return Util::Arrotonda(x, v.PRECISIONE, Arrot, Prec * std::pow(10.0, -v.PRECISIONE));
  }
  informa(QStringLiteral("Tasso di conversione non trovato."));
  return std::nullopt;
}

QString TDM::InValutaP(const QString& DaValuta, const QString& AValuta, double Number,
                       const QString& Arrot, double Prec) {
  const std::optional<double> v = InValuta(DaValuta, AValuta, Number, Arrot, Prec);
  if (!v) return QStringLiteral("0");
  int decimali = 2;
  for (const Valuta& r : Valute())
    if (r.DAVALUTA.compare(DaValuta.trimmed(), Qt::CaseInsensitive) == 0 &&
        r.AVALUTA.compare(AValuta.trimmed(), Qt::CaseInsensitive) == 0)
      decimali = r.PRECISIONE;
  return formatoNumero(*v, decimali, true);
}

double TDM::ImportoSplitPay(qint64 NReg, const QDate& DataReg) {
  QSqlQuery q = ApriContabile(Conn(),
                              "SELECT F.IVA, F.VALUTA, F.ESIG, I.ESIG FROM FATT F "
                              "LEFT JOIN IVA I ON I.CODICEIVA = F.CODIVA "
                              "WHERE F.NREG = ? AND F.ANNOREG = ?",
                              {NReg, annoReg(DataReg)});
  double totale = 0;
  while (q.next()) {
    if (testo(q.value(2)).toUpper() != QLatin1String("S") &&
        testo(q.value(3)).toUpper() != QLatin1String("S"))
      continue;
    const QString valuta = testo(q.value(1)).isEmpty() ? QStringLiteral("EUR") : testo(q.value(1));
    totale += InValuta(valuta, "EUR", q.value(0).toDouble(), "V", 1).value_or(0.0);
  }
  return totale;
}

double TDM::ImportoSplitPayLocale() {
  DataSetInCache& f = LocFatt();
  if (!f.Active()) return 0;
  const auto segno = f.GetBookmark();
  double totale = 0;
  for (int r = 0; r < f.RecordCount(); ++r) {
    const int iCod = f.FindField("CODIVA"), iEsig = f.FindField("ESIG"), iIva = f.FindField("IVA"),
              iVal = f.FindField("VALUTA");
    bool split = testo(f.ValoreRiga(r, iEsig)).toUpper() == QLatin1String("S");
    if (!split) {
      const QVariant e = ValoreContabile(Conn(), "SELECT ESIG FROM IVA WHERE CODICEIVA = ?",
                                         {testo(f.ValoreRiga(r, iCod))});
      split = testo(e).toUpper() == QLatin1String("S");
    }
    if (!split) continue;
    const QString valuta = testo(f.ValoreRiga(r, iVal)).isEmpty() ? QStringLiteral("EUR")
                                                                  : testo(f.ValoreRiga(r, iVal));
    totale += InValuta(valuta, "EUR", f.ValoreRiga(r, iIva).toDouble(), "V", 1).value_or(0.0);
  }
  f.GotoBookmark(segno);
  return totale;
}

void TDM::ClonaFatt(qint64 NReg, int AnnoReg) {
  DataSetInCache& f = LocFatt();
  if (!f.Active()) return;
  QVector<QVector<QVariant>> sorgenti;
  for (int r = 0; r < f.RecordCount(); ++r) {
    QVector<QVariant> riga;
    for (int c = 0; c < f.FieldCount(); ++c) riga << f.ValoreRiga(r, c);
    sorgenti << riga;
  }
  for (const auto& riga : sorgenti) {
    if (!f.Append()) return;
    for (int c = 0; c < f.FieldCount(); ++c)
      if (!f.Field(c).Calcolato) f.SetValue(c, riga[c]);
    f.SetValue("MASTER_ID_REF", riga[f.FindField("MASTER_ID")]);
    f.SetValue("COEFF_REF", 1);
    f.SetValue("MASTER_ID", 0);
    f.SetValue("NREG", NReg);
    f.SetValue("ANNOREG", Util::ZeriSinistra(QString::number(AnnoReg), 4));
    if (!f.Post()) {
      f.Cancel();
      return;
    }
  }
}

bool TDM::EstraiContoSottoConto(const QString& _ContoSottoConto, ContoEstratto* conto) {
  ContoEstratto c;
  QSqlQuery q = ApriContabile(Conn(),
                              "SELECT CONTO, SOTTOCONTO, PARTITARIO, DESCR, PARTITAIVA, "
                              "CODICEFISCALE FROM PDC WHERE CSP = ?",
                              {_ContoSottoConto.trimmed()});
  const bool trovato = q.next();
  if (trovato) {
    c.Conto = testo(q.value(0));
    c.SottoConto = testo(q.value(1));
    c.Partitario = testo(q.value(2));
    c.RagSoc = testo(q.value(3));
    c.PIVA = testo(q.value(4));
    c.CF = testo(q.value(5));
  }
  if (conto) *conto = c;
  return trovato;
}

bool TDM::IsPartitario(const QString& CSP) {
  const QString csp = CSP.trimmed();
  if (csp.count('-') >= 2) return false;
  return esiste(Conn(),
                "SELECT FIRST 1 1 FROM PDC WHERE CSP STARTING WITH ? AND CSP <> ? "
                "AND COALESCE(TRIM(PARTITARIO), '') <> ''",
                {csp, csp});
}

bool TDM::IsContoEconomico(const QString& CSP) {
  return esiste(Conn(), "SELECT FIRST 1 1 FROM PDC WHERE CONTO = ? AND CEPP = 'E'",
                {DividiCSP(CSP.trimmed()).conto});
}

QString TDM::QueryProssimoCodice(const QString& Campo, const QString& Tabella,
                                 const QString& Filtro) {
  QString errore;
  const QString codice = ProssimoCodice(Conn(), Campo, Tabella, Filtro, &errore);
  if (!errore.isEmpty()) throw ErroreDatabase(errore);
  return codice;
}

}  // namespace orv::contabilita
