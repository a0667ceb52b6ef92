// Customers' and suppliers' ledger accounts over the accounting bridge: choosing or creating a
// subject's account ("partitario") under the customers' or suppliers' ledger, reading one
// account or causal, and sending the VAT rates. The accounting database is read only through
// the bridge's query; the subject's values go into those queries as quoted literals.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include "core/bindings/PonteLudrafin.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Query.h"
#include "core/util/TestiListe.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

constexpr char kNonImpostata[] = "ERR: Configurazione conti NON impostata.";

// Trimming here makes a field holding just blanks count as empty in the isEmpty tests further
// down.
QString valore(const DataSet& d, const char* campo) {
  return d.Value(QString::fromLatin1(campo)).toString().trimmed();
}

// Trimmed, cut to the width, trimmed again (0: not cut).
QString taglia(const QString& testo, int larghezza) {
  const QString t = testo.trimmed();
  return larghezza > 0 ? t.left(larghezza).trimmed() : t;
}

// A copy of the subject's row as trimmed text, taken once at the start, so later changes to the
// dataset's current record do not affect the work in progress. `partitario` is the account code
// already stored on the subject, empty when it has none.
struct Soggetto {
  QString progressivo, tiposogg, ragsoc, piva, cfisc, indirizzo, cap, citta, prov, nazione,
      partitario;
  // Whatever is not "C" is treated as a supplier, so this is meaningful after preparaMastro has
  // refused types other than "C" and "F".
  bool cliente() const { return tiposogg == QLatin1String("C"); }
};

Soggetto leggiSoggetto(const DataSet& d) {
  Soggetto s;
  s.progressivo = valore(d, "PROGRESSIVO");
  s.tiposogg = valore(d, "TIPOSOGG");
  s.ragsoc = valore(d, "RAGSOC");
  s.piva = valore(d, "PIVA");
  s.cfisc = valore(d, "CFISC");
  s.indirizzo = valore(d, "INDIRIZZO");
  s.cap = valore(d, "CAP");
  s.citta = valore(d, "CITTA");
  s.prov = valore(d, "PROV");
  s.nazione = valore(d, "NAZIONE");
  s.partitario = valore(d, "PARTITARIO");
  return s;
}

// The refusals and failures as the caller wants them: texts in its list, or dialogs.
class Avvisi {
 public:
  // A null list selects dialogs. The list and the interaction are borrowed and must outlive this
  // object.
  Avvisi(Interazione& i, QStringList* messaggi) : interazione_(i), messaggi_(messaggi) {}
  void avvisa(const QString& dialogo, int tipo, const QString& testo) {
    if (messaggi_)
      *messaggi_ << testo;
    else
      interazione_.Messaggio(dialogo, tipo, QStringLiteral("Ok"));
  }
  // For notes that have no dialog form: without a list they are dropped.
  void testo(const QString& t) {
    if (messaggi_) *messaggi_ << t;
  }
  // Questions need an answer, so they go to the user through this even when the messages are being
  // collected in a list.
  Interazione& interazione() { return interazione_; }

 private:
  Interazione& interazione_;
  QStringList* messaggi_;
};

// The steps shared by the data module's account methods. It owns nothing, and its reads go through
// the data module's one temporary table, so each read replaces the rows of the one before.
class ServizioConti {
 public:
  ServizioConti(TDM_RK& dm, Avvisi& avvisi) : dm_(dm), avvisi_(avvisi) {}

  // The common steps: the subject may have an account, and its ledger is known. False when
  // a refusal was reported or the user stopped; `mastro` empty when no ledger could be had.
  bool preparaMastro(const Soggetto& s, QString& mastro) {
    if (s.tiposogg != QLatin1String("C") && s.tiposogg != QLatin1String("F")) {
      avvisi_.avvisa(
          QStringLiteral(
              "E' possibile impostare un mastrino esclusivamente su CLIENTI o FORNITORI."),
          TMInformazione,
          QStringLiteral("ERR: E' possibile impostare un mastrino esclusivamente su CLIENTI o "
                         "FORNITORI - ID: ") +
              s.progressivo);
      return false;
    }
    // One of the two numbers is enough; both empty is refused.
    if (s.piva.isEmpty() && s.cfisc.isEmpty()) {
      avvisi_.avvisa(
          QStringLiteral("E' possibile impostare un mastrino esclusivamente se sono "
                         "impostati PARTITA IVA e/o CODICE FISCALE."),
          TMInformazione,
          QStringLiteral("ERR: E' possibile impostare un mastrino esclusivamente se sono "
                         "impostati PARTITA IVA e/o CODICE FISCALE. - ID: ") +
              s.progressivo);
      return false;
    }
    // The ledger codes live in the data module and may not be filled yet, so the configuration is
    // requested once and read again before the user is bothered with a question.
    mastro = ruolo(s);
    if (mastro.isEmpty()) {
      configurazione();
      mastro = ruolo(s);
    }
    if (!mastro.isEmpty()) return true;
    const QString etichetta =
        s.cliente() ? QStringLiteral("CREDITI V/CLIENTI") : QStringLiteral("DEBITI V/FORNITORI");
    const int risposta = avvisi_.interazione().Messaggio(
        QStringLiteral("Configurazione conti NON impostata.\rSelezionare adesso un mastro (di "
                       "livello xxxx-xxxx) per: ") +
            etichetta + QStringLiteral("?"),
        TMDomanda, QStringLiteral("Sì;No"));
    if (risposta != PrimoPulsante) return false;
    const QString scelto = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("LanciaPDC"),
                                                   QVariantList{etichetta}, nullptr)
                               .toString();
    if (!scelto.isEmpty()) {
      // One dash means a two-part ledger code: "0010-0020" is accepted, while "0010" and
      // "0010-0020-0030" are refused.
      if (scelto.count(u'-') != 1) {
        avvisi_.avvisa(
            QStringLiteral("Non hai selezionato un mastro di livello xxxx-xxxx.\r"
                           "Configurazione conti NON impostata.\rImpossibile proseguire."),
            TMErrore, QString::fromLatin1(kNonImpostata));
        return false;
      }
      dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("IniWriteString"),
                              QVariantList{QStringLiteral("Conti"),
                                           s.cliente() ? QStringLiteral("Crediti_Clienti")
                                                       : QStringLiteral("Debiti_Fornitori"),
                                           scelto},
                              nullptr);
    }
    // The choice is not copied straight into `mastro`: it is written to the bridge's settings and
    // read back through them. This point is also reached when nothing was chosen, so true can come
    // with an empty `mastro`, and callers must test for it.
    configurazione();
    mastro = ruolo(s);
    return true;
  }

  // The account row read into the temporary table; true when the bridge answered.
  bool leggiConto(const QString& csp) {
    // A result of 0 means the query ran, not that the account exists: with no matching row this is
    // still true. Callers look at the row through primo. An exception from the bridge counts as no
    // answer.
    try {
      return dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("EstraiSql"),
                                     QVariantList{QStringLiteral("SELECT * FROM PDC WHERE CSP = ") +
                                                  LetteraleSql(csp)},
                                     dm_.TMemLudrafinTemporanea.get())
                 .toInt() == 0;
    } catch (...) {
      return false;
    }
  }

  // The first row of the temporary table, when there is one.
  QString primo(const char* campo) {
    // Empty text stands for several cases alike: table not active, no rows, no such column, or an
    // empty field.
    MemTable& t = *dm_.TMemLudrafinTemporanea;
    if (!t.Active() || t.IsEmpty() || !t.HasField(QString::fromLatin1(campo))) return QString();
    t.First();
    return t.Value(QString::fromLatin1(campo)).toString().trimmed();
  }

  // Comparing the code read back with the one asked for makes an empty table count as "no such
  // account".
  bool contoEsiste(const QString& csp) { return leggiConto(csp) && primo("CSP") == csp; }

 private:
  QString ruolo(const Soggetto& s) const {
    return s.cliente() ? dm_.Crediti_Clienti : dm_.Debiti_Fornitori;
  }
  void configurazione() {
    dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("ConfigurazioneConti"), QVariantList{},
                            nullptr);
  }

  TDM_RK& dm_;
  Avvisi& avvisi_;
};

// The values of the subject's one address row of a kind ("OPERAT", "FISCALE"); empty when
// there is none or more than one.
QSqlRecord indirizzoUnico(const QSqlDatabase& db, const QString& progressivo, const QString& tipo) {
  // The kind is looked for inside TIPOINDIRIZZO, ignoring case, so "Sede operativa" matches
  // "OPERAT". The filter runs here rather than in the query, and the loop reads on after a match
  // because a second one makes the choice ambiguous.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  QSqlRecord trovato;
  int quanti = 0;
  if (!q.prepare(QStringLiteral("SELECT TIPOINDIRIZZO, INDIRIZZO, CAP, CITTA, PROV, NAZIONE, "
                                "PIVA, RAGSOC FROM SOGGETTI WHERE IDPADRE = ?")))
    return {};
  q.addBindValue(progressivo.toLongLong());
  if (!q.exec()) return {};
  while (q.next())
    if (q.value(0).toString().toUpper().contains(tipo)) {
      ++quanti;
      trovato = q.record();
    }
  return quanti == 1 ? trovato : QSqlRecord();
}

// An empty record gives empty text, so a missing address simply leaves its places blank in the
// parameters sent to the bridge.
QString daRiga(const QSqlRecord& r, const char* campo, int larghezza) {
  return r.isEmpty() ? QString()
                     : taglia(r.value(QString::fromLatin1(campo)).toString(), larghezza);
}

// The suffix built from the subject's number: 4 digits up to 9999, then one more per power of
// ten up to 8; none beyond.
QString suffissoNumero(const QString& progressivo) {
  // For example 57 gives "0057" and 12345 gives "12345", since it is below 100000 but not below
  // 10000. 100000000 has nine digits and gives nothing, as do negative numbers and text that is
  // not a number.
  bool ok = false;
  const qint64 n = progressivo.toLongLong(&ok);
  if (!ok || n < 0) return QString();
  for (int cifre = 4; cifre <= 8; ++cifre) {
    qint64 limite = 1;
    for (int i = 0; i < cifre; ++i) limite *= 10;
    if (n < limite) return RiempiZeri(QString::number(n), cifre);
  }
  return QString();
}

}  // namespace

// Lets the user pick an existing account for the subject and returns its code, or empty text after
// a refusal or a cancelled choice. It passes no message list, so refusals appear as dialogs. The
// two flags are independent: one writes the code into the dataset, the other into SOGGETTI.
QString TDM_RK::SelezionaMastrinoCLIFOR(DataSet& CLIFOR, bool adegua_dataset,
                                        bool adegua_anagclifor) {
  Avvisi avvisi(interazione(), nullptr);
  ServizioConti servizio(*this, avvisi);
  const Soggetto s = leggiSoggetto(CLIFOR);
  QString mastro;
  if (!servizio.preparaMastro(s, mastro)) return QString();
  // preparaMastro also returns true when the configuration still names no ledger.
  if (mastro.isEmpty()) {
    interazione().Messaggio(QStringLiteral("Configurazione conti NON impostata.\rImpossibile "
                                           "proseguire con l'assegnazione."),
                            TMAvviso, QStringLiteral("Ok"));
    return QString();
  }
  const QString etichetta =
      s.cliente() ? QStringLiteral("CREDITI V/CLIENTI") : QStringLiteral("DEBITI V/FORNITORI");
  const QString codice =
      Lancia_DLL_Ludrafin(QString(), QStringLiteral("LanciaPDC"), QVariantList{etichetta}, nullptr)
          .toString();
  if (codice.isEmpty()) return QString();
  // An account has three parts, hence two dashes; the ledger itself has one.
  if (codice.count(u'-') != 2) {
    interazione().Messaggio(QStringLiteral("Non è stato selezionato un mastro di livello "
                                           "xxxx-xxxx-xxxx.\rImpossibile proseguire."),
                            TMErrore, QStringLiteral("Ok"));
    return QString();
  }
  // Under the ledger itself: its code followed by the account's own part.
  if (!codice.startsWith(mastro + u'-')) {
    interazione().Messaggio(QStringLiteral("Non è stato selezionato un mastro di livello ") +
                                mastro + QStringLiteral("-xxxx.\rImpossibile proseguire."),
                            TMErrore, QStringLiteral("Ok"));
    return QString();
  }
  if (adegua_dataset) {
    // Edit is called just when the row is not already being edited or inserted. The row is not
    // posted here, so that stays with the caller.
    if (CLIFOR.State() != StatoDataSet::Modifica && CLIFOR.State() != StatoDataSet::Inserimento)
      CLIFOR.Edit();
    CLIFOR.SetValue(QStringLiteral("PARTITARIO"), codice);
  }
  if (adegua_anagclifor)
    EseguiSQL(QStringLiteral("UPDATE SOGGETTI SET PARTITARIO = :P0 WHERE PROGRESSIVO = :P1"),
              Connessione, QVariantList{codice, s.progressivo.toLongLong()},
              QVariantList{TipoParametro::Testo, TipoParametro::Intero});
  return codice;
}

// Finds or creates the subject's account without asking which one to use. `newcsp` is cleared
// first and set after the account has been read back and matched, so empty text means that no
// account was confirmed. With a list in `Messaggi`, refusals and notes are collected there.
void TDM_RK::DoMastrinoCliFor(QStringList* Messaggi, DataSet& CLIFOR, QString& newcsp,
                              bool adegua_soggetti, bool adegua_tabella) {
  newcsp.clear();
  Avvisi avvisi(interazione(), Messaggi);
  ServizioConti servizio(*this, avvisi);
  const Soggetto s = leggiSoggetto(CLIFOR);
  QString mastro;
  if (!servizio.preparaMastro(s, mastro)) return;
  if (mastro.isEmpty()) {
    avvisi.avvisa(QStringLiteral("Configurazione conti NON impostata.\rImpossibile proseguire "
                                 "con l'assegnazione."),
                  TMAvviso, QString::fromLatin1(kNonImpostata));
    return;
  }

  // A code already stored on the subject is kept, and no free one is looked for.
  QString codice = s.partitario;
  if (codice.isEmpty()) {
    // Tried in this order, the first free one winning. Under ledger "0010-0020", subject 57 gets
    // "0010-0020-0057"; if that is taken, a PIVA of "01234567890" gives "0010-0020-0123456789",
    // and after that the first ten characters of the tax code are used.
    const QString suffissi[] = {suffissoNumero(s.progressivo), s.piva.left(10).trimmed(),
                                s.cfisc.left(10).trimmed()};
    for (const QString& suffisso : suffissi) {
      if (suffisso.isEmpty()) continue;
      const QString candidato = mastro + u'-' + suffisso;
      if (!servizio.contoEsiste(candidato)) {
        codice = candidato;
        break;
      }
    }
  }

  // Runs for a stored code as well as a new one, so an existing account is sent the subject's
  // present data. The three-part form is required because the part after the second dash is sent
  // separately.
  if (!codice.isEmpty() && codice.count(u'-') == 2) {
    // Reads the account's present values before they are overwritten. A new code finds no row, so
    // the three values stay empty and the comparisons below are skipped.
    servizio.leggiConto(codice);
    const QString pivaConto = servizio.primo("PARTITAIVA");
    const QString cfConto = servizio.primo("CODICEFISCALE");
    const QString paeseConto = servizio.primo("IDPAESE");
    QString messaggio;
    // When the account holds a different number, the subject's one is sent and the change noted if
    // it passes the check; if it fails, an empty value is sent in its place. Otherwise it goes
    // through as it is.
    QString piva = s.piva;
    if (!pivaConto.isEmpty() && pivaConto != s.piva) {
      if (ControllaPartitaIVA(s.piva, messaggio))
        avvisi.testo(s.progressivo + QStringLiteral(": PART. IVA modificata da ") + pivaConto +
                     QStringLiteral("  -->  ") + s.piva);
      else
        piva.clear();
    }
    // The same rule as for the VAT number, applied to the tax code.
    QString cfisc = s.cfisc;
    if (!cfConto.isEmpty() && cfConto != s.cfisc) {
      if (ControllaCodiceFiscale(s.cfisc, messaggio))
        avvisi.testo(s.progressivo + QStringLiteral(": COD. FISCALE modificata da ") + cfConto +
                     QStringLiteral("  -->  ") + s.cfisc);
      else
        cfisc.clear();
    }
    // This is a note, not a refusal: the account is still sent.
    if (piva.isEmpty() && cfisc.isEmpty())
      avvisi.testo(s.progressivo +
                   QStringLiteral(": PART. IVA e COD. FISCALE sono entrambi nulli"));
    // The account's own country stays when it has one.
    QString paese = paeseConto.isEmpty() ? s.nazione : paeseConto;
    // The order is the account's country, then the subject's, then "IT".
    if (paese.isEmpty()) paese = QStringLiteral("IT");
    const QSqlRecord operativo =
        indirizzoUnico(Connessione, s.progressivo, QStringLiteral("OPERAT"));
    const QSqlRecord fiscale =
        indirizzoUnico(Connessione, s.progressivo, QStringLiteral("FISCALE"));
    // The list has capitals only, which is why the business name is upper-cased before the filter;
    // lower-case letters would not match it.
    const QString ammessi = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-. ");
    // The bridge takes these by position, so the empty entries hold their places and must stay.
    // The second value is what follows the second dash: in "0010-0020-0057" the dashes are at 4
    // and 9, so mid(10) gives "0057".
    const QVariantList parametri{mastro,
                                 codice.mid(codice.indexOf(u'-', codice.indexOf(u'-') + 1) + 1),
                                 taglia(FiltraCaratteri(s.ragsoc.toUpper(), ammessi), 100),
                                 taglia(piva, 16),
                                 taglia(cfisc, 16),
                                 taglia(s.prov, 2),
                                 taglia(paese, 2),
                                 taglia(s.indirizzo, 60),
                                 QString(),
                                 taglia(s.cap, 5),
                                 taglia(s.citta, 60),
                                 taglia(paese, 2),
                                 daRiga(operativo, "INDIRIZZO", 60),
                                 QString(),
                                 daRiga(operativo, "CAP", 5),
                                 daRiga(operativo, "CITTA", 60),
                                 daRiga(operativo, "PROV", 2),
                                 daRiga(operativo, "NAZIONE", 2),
                                 daRiga(fiscale, "NAZIONE", 2),
                                 daRiga(fiscale, "PIVA", 16),
                                 daRiga(fiscale, "RAGSOC", 100)};
    // The result is not used here; success is judged further down by reading the account again.
    Lancia_DLL_Ludrafin(QString(), QStringLiteral("CreaMastrinoEsteso"), parametri, nullptr);
  }

  // Empty here means that each candidate was either missing or already taken.
  if (codice.isEmpty()) {
    avvisi.avvisa(QStringLiteral("Impossibile assegnare partitario - ID: ") + s.progressivo,
                  TMErrore,
                  QStringLiteral("ERR: Impossibile assegnare partitario - ID: ") + s.progressivo);
    return;
  }
  // Only an account the accounting side now holds with the subject's numbers counts.
  if (!servizio.leggiConto(codice) || servizio.primo("CSP") != codice ||
      servizio.primo("PARTITAIVA") != s.piva || servizio.primo("CODICEFISCALE") != s.cfisc)
    return;
  // From here the account counts as assigned: a failed update below is reported but does not clear
  // `newcsp`.
  newcsp = codice;

  const QString fallito =
      QStringLiteral(
          "ERR: Impossibile assegnare partitario sulla scheda anagrafica del cliente - ID: ") +
      s.progressivo;
  // In the failure message mid(5) drops the five characters "ERR: ", so the dialog shows the plain
  // sentence while the list keeps the prefix.
  if (adegua_soggetti &&
      !EseguiSQL(QStringLiteral("UPDATE SOGGETTI SET PARTITARIO = :P0 WHERE PROGRESSIVO = :P1"),
                 Connessione, QVariantList{newcsp, s.progressivo.toLongLong()},
                 QVariantList{TipoParametro::Testo, TipoParametro::Intero}))
    avvisi.avvisa(fallito.mid(5), TMErrore, fallito);
  // The in-memory update works on a MemTable only, so any other kind of dataset is reported as a
  // failed update. Rows are found by PROGRESSIVO, not by the current position.
  if (adegua_tabella) {
    auto* tabella = dynamic_cast<MemTable*>(&CLIFOR);
    if (!tabella ||
        !EseguiSQLSuDataSet(
            *tabella, QStringLiteral("UPDATE DATASET SET PARTITARIO = :P0 WHERE PROGRESSIVO = :P1"),
            QVariantList{newcsp, s.progressivo.toLongLong()},
            QVariantList{TipoParametro::Testo, TipoParametro::Intero}, false))
      avvisi.avvisa(fallito.mid(5), TMErrore, fallito);
  }
}

// Returns one column of an account. A bridge that does not answer, an unknown account, a missing
// column and an empty field all give empty text. The read replaces the contents of the temporary
// table.
QString TDM_RK::GetMastrino(const QString& codice_csp, const QString& nomecampo) {
  Avvisi avvisi(interazione(), nullptr);
  ServizioConti servizio(*this, avvisi);
  if (!servizio.leggiConto(codice_csp)) return QString();
  return servizio.primo(nomecampo.toLatin1().constData());
}

// On success the temporary table is left on the causal's row, where the caller can read its other
// columns.
bool TDM_RK::GetRecordTUTTECAUSALI(int causale) {
  try {
    if (Lancia_DLL_Ludrafin(
            QString(), QStringLiteral("EstraiSql"),
            QVariantList{QStringLiteral("SELECT * FROM TUTTECAUSALI WHERE CAUSALE = ") +
                         QString::number(causale)},
            TMemLudrafinTemporanea.get())
            .toInt() != 0)
      return false;
  } catch (...) {
    return false;
  }
  MemTable& t = *TMemLudrafinTemporanea;
  if (!t.Active() || t.IsEmpty() || !t.HasField(QStringLiteral("CAUSALE"))) return false;
  t.First();
  bool ok = false;
  // The conversion runs before `ok` is read, since && evaluates its left side first. Without `ok`,
  // text that is not a number would convert to 0 and pass for causal 0.
  return t.Value(QStringLiteral("CAUSALE")).toInt(&ok) == causale && ok;
}

// Sends the VAT rates one bridge call at a time, so an exception part-way leaves the earlier rates
// already sent. If the query fails, nothing is sent.
void TDM_RK::AlIVA2Ludrafin() {
  QSqlQuery q(Connessione);
  q.setForwardOnly(true);
  // The NULL test is needed because in SQL NULL <> 'S' is not true, and rows never marked as
  // deleted would be left out.
  if (!q.exec(
          QStringLiteral("SELECT CODICE, DESCALIQUOTA, ALIQUOTA, DEDUCIBILITA, ACCORPA, NATURA, "
                         "ESIGIBILITA FROM ALIVA WHERE CANCELLATO IS NULL OR CANCELLATO <> 'S'")))
    return;
  while (q.next()) {
    const QString descrizione = q.value(1).toString();
    const double aliquota = q.value(2).toDouble();
    // Values go by position. The description is sent twice, cut to 40 and to 10 characters. The
    // deductible share becomes its complement: 40 is sent as 60, and a null as 100. The "S" flag
    // marks a zero rate, so a rate of 22 gets "N".
    Lancia_DLL_Ludrafin(
        QString(), QStringLiteral("RigaIva"),
        QVariantList{q.value(0).toString().trimmed(), descrizione.left(40), descrizione.left(10),
                     aliquota, 100.0 - q.value(3).toDouble(), q.value(4).toString().trimmed(),
                     aliquota == 0 ? QStringLiteral("S") : QStringLiteral("N"),
                     q.value(5).toString().trimmed(), q.value(6).toString().trimmed()},
        nullptr);
  }
}

}  // namespace orv
