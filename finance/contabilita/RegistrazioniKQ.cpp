/*
 * Turns first-note rows into accounting postings and sends them to the accounting library. A
 * posting method takes the row D, looks up the document, payment or RiBa list that RIFDOC points
 * to, settles the ledger accounts from the data, the configuration or a question to the user, and
 * fills an XMLRegistrazione. It ends in sottometti, which checks the text and calls
 * EseguiRegistrazione. Account and causal lookups are cached in the object; inizia empties those
 * caches before a posting unless IniziaTrasferimento has opened a batch, which FineTrasferimento
 * must close.
 */
#include "finance/contabilita/RegistrazioniKQ.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <optional>

#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/TestiListe.h"
#include "finance/contabilita/XMLRegistrazione.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

using Riga = QVariantMap;

// Field readers for a row read by leggi or for a DataSet. A null or absent field gives an empty
// string from T and 0 from N, so the callers test for emptiness or zero and not for null. Keys of
// a Riga are upper case, as leggi stores them.
QString T(const Riga& r, const char* campo) { return r.value(QLatin1String(campo)).toString().trimmed(); }
double N(const Riga& r, const char* campo) { return r.value(QLatin1String(campo)).toDouble(); }
QString T(const DataSet& d, const char* campo) { return d.Value(QLatin1String(campo)).toString().trimmed(); }
double N(const DataSet& d, const char* campo) { return d.Value(QLatin1String(campo)).toDouble(); }

// RoundMio works on its argument in place, so the rounded copy is what goes back.
double arrotonda2(double v) {
  RoundMio(v, 2, QStringLiteral("V"));
  return v;
}

// The lines of a posting go under "Registrazione" numbered from 1, each child in its order.
QString riga(int n, const char* figlio) {
  return QStringLiteral("Registrazione/") + XMLRegistrazione::Riga(n) + u'/' + QLatin1String(figlio);
}

// The header columns repeat on each row; what tells the rows apart is positions 51 and 52, the
// ledger account and the VAT code, with the taxable amount summed per pair. Grouping and order go
// by position: a column added before CODIVAART shifts them, and both lists of numbers must follow.
constexpr char kSqlDocumento[] =
    "select T.PROGRESSIVO, T.NUMERAZIONE, T.DATAEMISS, T.DATACREAZ, T.TIPODOC, T.CAUSALE, "
    "T.FILIDESTDOC, T.PROTOCOLLO, T.ANNO, T.CODIVA1, T.CODIVA2, T.CODIVA3, T.CODIVA4, T.DESCIVA1, "
    "T.DESCIVA2, T.DESCIVA3, T.DESCIVA4, T.ALIVA1, T.ALIVA2, T.ALIVA3, T.ALIVA4, T.IMPO1, T.IMPO2, "
    "T.IMPO3, T.IMPO4, T.IVA1, T.IVA2, T.IVA3, T.IVA4, T.RITACC, T.TOTIMPONIBILE, T.TOTIVA, "
    "T.TOTALEALORDORITENUTA, T.TOTALEANETTORITENUTA, T.TOTALEIVATO, T.TOTTRASPORTO, T.CODIVATRASP, "
    "T.TRASPORTO, T.ALIVATRASP, T.IVATRASP, T.SOSPIVA, T.CONTO as PARTITARIO_DOC, "
    "TD.FLAG_SYS as TIPODOC_FLAG, TD.TIPODOCPA, TD.CAUSALECONTABILE, C.CODICE as CODICE_CAUSALE, "
    "C.DESCR as DESCRIZIONE_CAUSALE, S.PROGRESSIVO as PROGRESSIVO_CLIFOR, "
    "S.PARTITARIO as PARTITARIO_CLIFOR, D.RIFTESTA, D.CONTABILITA, D.CODIVAART, "
    "sum(D.TOTPARZ) as IMPONIBILE "
    "from DOCD D left join DOCT T on D.RIFTESTA=T.PROGRESSIVO "
    "left join TIPODOCEM TD on TD.CODICE=T.TIPODOC left join CAUSDOCEM C on T.CAUSALE=C.CODICE "
    "left join SOGGETTI S on T.FILIDESTDOC=S.PROGRESSIVO "
    "where D.RIFTESTA=? and D.CALCOLALO='S' "
    "group by 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,"
    "31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52 "
    "order by 51, 52";

// The alternatives come side by side so that the caller can pick the first filled one: two
// subjects, from the document and from the deadline, and three banks, from the payment, the
// deadline and the document. The left joins keep the payment even when its deadline has no
// document.
constexpr char kSqlPagamento[] =
    "select P.PRP, P.IMPORTO, P.RITENUTA, P.SPESE, P.DESCR1 as DESCRPAG, S.DESC1, D.DATAEMISS, "
    "D.NUMERAZIONE, X.PARTITARIO, X2.PARTITARIO as PARTITARIO_X2, B1.CONTABILITA as CONTABILITA_B1, "
    "B2.CONTABILITA as CONTABILITA_B2, B3.CONTABILITA as CONTABILITA_B3 "
    "from PAGRISC P left join SCADENZE S on P.RIFSCADENZE=S.PROGRESSIVO "
    "left join DOCT D on S.RIFDOC=D.PROGRESSIVO left join SOGGETTI X on X.PROGRESSIVO=D.FILIDESTDOC "
    "left join SOGGETTI X2 on X2.PROGRESSIVO=S.RIFSOGG left join BAPP B1 on B1.CODICE=P.CCINTERESSATO "
    "left join BAPP B2 on B2.CODICE=S.BANCA_INTERNA left join BAPP B3 on B3.CODICE=D.BANCA_INTERNA "
    "where P.PROGRESSIVO=?";

// One half of the union below, for payments ('P') or collections ('R'). Both halves return the
// same columns, with a zero constant in the amounts that belong to the other half, so the outer
// sums keep the two directions apart. The arguments are string literals joined at compile time.
// The placeholder occurs once per half, so the whole statement takes the value twice.
#define ORV_ACCORPATO_PARTE(PRP, PAG, RISC, RITPAG, RITRISC)                                      \
  "select P.DATAPAGRISC, P.RIFSOGG, P.NEWSCADENZARITENUTA, P.DESCR1, P.DESCR2, P.DESCR3, "       \
  "P.MODOPAG, P.CCINTERESSATO, P.SPESE, X.PROGRESSIVO as PROGRESSIVO_SOGGETTO, "                  \
  "X.RAGSOC as RAGSOC_SOGGETTO, X.PARTITARIO as PARTITARIO_SOGGETTO, B1.CODICE as CODICE_B1, "    \
  "B1.CASSA as CASSA_B1, B1.CONTABILITA as CONTABILITA_B1, " PAG " as TOTPAG, " RISC               \
  " as TOTRISCO, " RITPAG " as RITENUTAPAG, " RITRISC " as RITENUTARISC "                         \
  "from PAGRISC P left join SOGGETTI X on X.PROGRESSIVO=P.RIFSOGG "                               \
  "left join BAPP B1 on B1.CODICE=P.CCINTERESSATO "                                               \
  "where P.IMPORTO>0 and P.NEWSCADENZARITENUTA=? and P.PRP='" PRP "' "                            \
  "group by 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"


// SPESE is a grouping column and not a sum: payments of 100 and 50 that both carry expenses of 2
// give one row with 150 paid and expenses of 2. Rows that differ in date, descriptions, bank or
// expenses stay separate, and RegistraPagamentoAccorpato_KQ refuses more than one.
const QString& sqlAccorpato() {
  static const QString sql = QStringLiteral(
      "select DATAPAGRISC, RIFSOGG, NEWSCADENZARITENUTA, DESCR1, DESCR2, DESCR3, MODOPAG, "
      "CCINTERESSATO, SPESE, PROGRESSIVO_SOGGETTO, RAGSOC_SOGGETTO, PARTITARIO_SOGGETTO, "
      "CODICE_B1, CASSA_B1, CONTABILITA_B1, sum(TOTPAG) as TOTALEPAGATO, "
      "sum(TOTRISCO) as TOTALERISCOSSO, sum(RITENUTAPAG) as TOTALERITENUTASUPAG, "
      "sum(RITENUTARISC) as TOTALERITENUTASURISC from (" ORV_ACCORPATO_PARTE(
          "P", "cast(sum(P.IMPORTO) as double precision)", "cast(0 as double precision)",
          "cast(sum(P.RITENUTA) as double precision)", "cast(0 as double precision)") " union all " ORV_ACCORPATO_PARTE("R", "cast(0 as double precision)",
                                                      "cast(sum(P.IMPORTO) as double precision)",
                                                      "cast(0 as double precision)",
                                                      "cast(sum(P.RITENUTA) as double precision)") ") "
      "group by 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15 order by 1");
  return sql;
}
#undef ORV_ACCORPATO_PARTE

}  // namespace

// Installs the default choosers for accounts and causals. They are replaceable function objects,
// and their callers also cope with an empty one. Both capture this, so they hold as long as the
// object stays where it was built.
RegistrazioniKQ::RegistrazioniKQ(TDM_RK& dm) : dm_(dm) {
  ScegliConto = [this](const QString& etichetta) {
    const QVariant r = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("LanciaPDC"),
                                               QVariantList{etichetta}, nullptr);
    // Anything but a string counts as no choice and becomes an empty code.
    return r.typeId() == QMetaType::QString ? r.toString().trimmed() : QString();
  };
  ScegliCausale = [this](const QStringList& voci, int preselezionata) {
    QVariant risultato;
    if (dm_.DoDialogs(9, QStringLiteral("Imposta causale"), voci, QVariant(),
                      QVariantList{preselezionata}, risultato, true) != 1)
      return -1;
    bool ok = false;
    // The dialog's answer may be a list or a bare value: the first element is taken from a list,
    // the value itself otherwise. An answer that is no number gives -1, like a dialog that was not
    // confirmed.
    const int i = risultato.toList().value(0, risultato).toInt(&ok);
    return ok ? i : -1;
  };
}

// First step of the posting methods. The last XML is cleared even during a transfer, so after a
// posting that stops early ultimoXML_ is empty and does not show the previous one.
void RegistrazioniKQ::inizia() {
  ultimoXML_.clear();
  if (trasferimento_) return;
  dimentica();
}

// From here to FineTrasferimento the caches survive from one posting to the next, and
// RegistraDocumento_KQ skips its ConfigurazioneConti call. Both ends empty the caches, so a batch
// neither starts from old data nor leaves its own behind.
void RegistrazioniKQ::IniziaTrasferimento() {
  trasferimento_ = true;
  dimentica();
}

void RegistrazioniKQ::FineTrasferimento() {
  trasferimento_ = false;
  dimentica();
}

void RegistrazioniKQ::dimentica() {
  mastrini_.clear();
  causali_.clear();
  colonne_.clear();
}

// Runs a statement and copies the whole result into maps keyed by upper-case column name. A failed
// statement throws ErroreDati, so an empty list means that no row matched. When two columns share
// a name the later one wins.
QList<QVariantMap> RegistrazioniKQ::leggi(const QString& sql, const ValoriSql& valori) {
  QSqlQuery q(dm_.Connessione);
  QString errore;
  if (!ApriControllato(q, sql, valori, &errore)) throw ErroreDati(errore);
  // The names are cached by statement text and the values are then read by index. This pays
  // because values are bound: a statement with values written into it would add a new entry for
  // each value.
  auto nomi = colonne_.constFind(sql);
  if (nomi == colonne_.cend()) {
    const QSqlRecord rec = q.record();
    QStringList n;
    for (int i = 0; i < rec.count(); ++i) n << rec.fieldName(i).toUpper();
    nomi = colonne_.insert(sql, n);
  }
  QList<Riga> righe;
  while (q.next()) {
    Riga r;
    for (int i = 0; i < nomi->size(); ++i) r.insert(nomi->at(i), q.value(i));
    righe << r;
  }
  return righe;
}

int RegistrazioniKQ::domanda(const QString& testo) {
  return dm_.interazione().Messaggio(testo, TMDomanda, QStringLiteral("Sì;No"));
}

void RegistrazioniKQ::avviso(const QString& testo, int tipo) {
  dm_.interazione().Messaggio(testo, tipo, QStringLiteral("Ok"));
}

QString RegistrazioniKQ::conto(const QString& etichetta) {
  return ScegliConto ? ScegliConto(etichetta).trimmed() : QString();
}

// Offers to fill a missing account role and writes the choice under "Conti" with the role's name.
// The result is empty when the user declines or picks nothing, and nothing is written then. The
// field of dm_ is not touched here, so the caller must go on with the returned code.
QString RegistrazioniKQ::chiediRuolo(const QString& nome, const QString& etichettaPDC) {
  if (domanda(QStringLiteral("Il conto relativo a:\r") + nome +
              QStringLiteral("\rnon risulta configurato.\rSi desidera impostarlo adesso?")) !=
      PrimoPulsante)
    return {};
  const QString codice = conto(etichettaPDC);
  if (!codice.isEmpty())
    dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("IniWriteString"),
                            QVariantList{QStringLiteral("Conti"), nome, codice}, nullptr);
  return codice;
}

// Makes sure that both ledger groups are filled before a payment is classified.
// RegistraPagamento_KQ looks for them inside the subject's account with contains, and an empty
// text is contained in any string: with Crediti_Clienti empty, every subject would pass for a
// customer.
bool RegistrazioniKQ::controllaMastri() {
  for (auto [nome, campo] : {std::pair{"Crediti_Clienti", &RuoliConti::Crediti_Clienti},
                             std::pair{"Debiti_Fornitori", &RuoliConti::Debiti_Fornitori}}) {
    // A reference into dm_: the code assigned below stays in the data module, so later postings do
    // not ask again.
    QString& valore = dm_.*campo;
    if (!valore.trimmed().isEmpty()) continue;
    const QString ruolo = QString::fromLatin1(nome);
    if (domanda(QStringLiteral("Configurazione conti NON impostata.\rSelezionare adesso un mastro "
                               "(di livello xxxx-xxxx) per: ") +
                ruolo + u'?') != PrimoPulsante)
      return false;
    const QString codice = conto(ruolo);
    // A group has exactly one dash: "0012-0001" passes, while "0012" with none and
    // "0012-0001-0005" with two are refused. An empty code skips this message and ends at the
    // check after the assignment.
    if (!codice.isEmpty() && ContaOccorrenze(QStringLiteral("-"), codice) != 1) {
      avviso(QStringLiteral("Non hai selezionato un mastro di livello xxxx-xxxx.\rConfigurazione "
                            "conti NON impostata.\rImpossibile proseguire."),
             TMErrore);
      return false;
    }
    if (!codice.isEmpty())
      dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("IniWriteString"),
                              QVariantList{QStringLiteral("Conti"), ruolo, codice}, nullptr);
    valore = codice;
    if (valore.isEmpty()) return false;
  }
  return true;
}

// Reads one field of a ledger account, by way of a cached copy of its whole row. rigaConto asks
// for three fields of the same code in a row, which costs one call to the library. An unknown
// account or field gives an empty string.
QString RegistrazioniKQ::LeggiCampoMastrino(const QString& codice, const QString& campo) {
  auto it = mastrini_.find(codice);
  if (it == mastrini_.end()) {
    Riga r;
    try {
      // This temporary table is shared with the causal queries, and a new extraction replaces its
      // content. The row is therefore copied into the cache, and callers must take what they need
      // from the table before looking up an account.
      MemTable* t = dm_.TMemLudrafinTemporanea.get();
      if (dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("EstraiMastrini"),
                                  QVariantList{codice, 0}, t)
                  .toInt() == 0 &&
          t && t->Active() && t->RecordCount() == 1) {
        t->First();
        for (int i = 0; i < t->FieldCount(); ++i)
          r.insert(t->Field(i).Nome.toUpper(), t->Value(i));
      }
    } catch (...) {
      r.clear();
    }
    // A failed lookup is stored too, as an empty row, so the library is not asked again for that
    // code until dimentica runs. Exceptions end up here in the same way and do not stop the
    // posting.
    it = mastrini_.insert(codice, r);
  }
  return it->value(campo.toUpper()).toString().trimmed();
}

// The cut to 100 characters can be left out by a caller that adds a prefix and cuts afterwards, as
// RegistraInsoluto_KQ does: its "SPESE PER " takes 10 characters and leaves 90 for the operation.
QString RegistrazioniKQ::descrizioneOperazione(const DataSet& D, bool taglia) {
  const QString t = (D.Value("OP1").toString() + u' ' + D.Value("OP2").toString() + u' ' +
                     D.Value("OP3").toString())
                        .trimmed();
  return taglia ? t.left(100) : t;
}

// Header for postings without VAT: causal 0, VAT book 0 and no protocol number.
// RegistraDocumento_KQ writes its own header because it needs a real causal, the book and the
// invoice's data.
void RegistrazioniKQ::testata(XMLRegistrazione& x, const DataSet& D) {
  x.Data(QStringLiteral("Global/Data"), D.Value("DATA").toDate());
  x.Testo(QStringLiteral("Global/Causale"), QStringLiteral("0"));
  x.Intero(QStringLiteral("Global/LibroIva"), 0);
  x.Testo(QStringLiteral("Global/NumeroProtocollo"), QString());
  x.Testo(QStringLiteral("Global/Valuta"), QStringLiteral("EUR"));
}

// Writes one complete line on one side. The amount goes out with the sign it has, so callers that
// choose the side themselves pass an absolute value. A null numeroFattura leaves the element out,
// while a pointer to an empty string writes it empty. The caller owns the numbering and must pass
// consecutive numbers from 1.
void RegistrazioniKQ::rigaConto(XMLRegistrazione& x, int n, const QString& codice,
                                const QDate& dataFattura, const QString* numeroFattura, bool dare,
                                double importo, const QString& descrizione) {
  x.Testo(riga(n, "ContoSottoconto"), codice);
  x.Testo(riga(n, "Conto"), LeggiCampoMastrino(codice, QStringLiteral("Conto")));
  x.Testo(riga(n, "Sottoconto"), LeggiCampoMastrino(codice, QStringLiteral("Sottoconto")));
  x.Testo(riga(n, "Partitario"), LeggiCampoMastrino(codice, QStringLiteral("Partitario")));
  // A deadline of no document has no date: the date-time value zero.
  x.Data(riga(n, "DataFattura"), dataFattura.isValid() ? dataFattura : QDate(1899, 12, 30));
  if (numeroFattura) x.Testo(riga(n, "NumeroFattura"), *numeroFattura);
  x.Importo(riga(n, dare ? "Dare" : "Avere"), importo);
  x.Testo(riga(n, "Descrizione"), descrizione);
  x.Booleano(riga(n, "Fattura"), false);
}

// Common exit of the posting methods. ControllaPareggio gives back the reason for a refusal, or an
// empty text when the posting may go. A refused posting is shown to the user with its number, date
// and reason, and never reaches the library.
int RegistrazioniKQ::sottometti(XMLRegistrazione& x, const DataSet& D) {
  const QString xml = x.Testo();
  const QString motivo = ControllaPareggio(xml);
  const QDate data = D.Value("DATA").toDate();
  if (!motivo.isEmpty()) {
    avviso(QStringLiteral("Prima nota n. %1 del %2 (%3): registrazione non inviata alla "
                          "contabilità.\r")
                   .arg(D.Value("PROGRESSIVO").toLongLong())
                   .arg(data.toString(QStringLiteral("dd/MM/yyyy")),
                        descrizioneOperazione(D).left(60)) +
               motivo,
           TMErrore);
    return EsitoKQ::Rifiutata;
  }
  // Set after the check, so a refused posting leaves ultimoXML_ empty, as inizia made it.
  ultimoXML_ = xml;
  const int n = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("EseguiRegistrazione"),
                                        QVariantList{xml}, nullptr)
                    .toInt();
  // A positive result is the registration's number, announced together with its date. Zero or a
  // negative value goes back to the caller unchanged and without a message.
  if (n > 0) TDM_RK::InviaMessaggio_KQ(n, data);
  return n;
}

// ---- Documents -------------------------------------------------------------------------------

int RegistrazioniKQ::RegistraDocumento_KQ(const DataSet& D) {
  // Posts an invoice or credit note. The VAT table and the account lines are worked out first,
  // then the causal is checked, and then the lines are written: customer or supplier, withholding,
  // VAT, revenue or cost. Besides the result of sottometti it returns NienteDaRegistrare when
  // there is no data or no usable causal, -2 without a customer or supplier account and -1 without
  // a VAT account.
  inizia();
  const qint64 rifdoc = D.Value("RIFDOC").toLongLong();
  if (rifdoc == 0) return EsitoKQ::NienteDaRegistrare;
  const QList<Riga> righe = leggi(QLatin1String(kSqlDocumento), {rifdoc});
  if (righe.isEmpty()) return EsitoKQ::NienteDaRegistrare;
  // Outside a transfer the account configuration is requested for each document, before any role
  // is read from dm_.
  if (!trasferimento_)
    dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("ConfigurazioneConti"), QVariantList{}, nullptr);
  const Riga& t = righe.first();
  const QString flag = T(t, "TIPODOC_FLAG");
  const bool acquisto = flag == QLatin1String("ACQ") || flag == QLatin1String("RAC");
  // The sides of VEN; RVE and ACQ swap them, RAC swaps them back.
  const bool clienteInDare = flag == QLatin1String("VEN") || flag == QLatin1String("RAC");

  // A code without a row gives an empty Riga, which N reads as zeros.
  auto aliva = [this](const QString& codice) {
    const QList<Riga> r = leggi(QStringLiteral("Select * from ALIVA where CODICE=?"), {codice});
    return r.isEmpty() ? Riga() : r.first();
  };

  // The transport refund's account, asked before anything else.
  QString contoTrasporto;
  const double trasporto = N(t, "TRASPORTO");
  if (trasporto > 0) {
    const QString nome = acquisto ? QStringLiteral("Rimborsi_Spese_Acquisti")
                                  : QStringLiteral("Rimborsi_Spese_Vendita");
    contoTrasporto = acquisto ? dm_.Rimborsi_Spese_Acquisto : dm_.Rimborsi_Spese_Vendita;
    if (contoTrasporto.trimmed().isEmpty()) contoTrasporto = chiediRuolo(nome, nome);
  }

  // One row of the invoice's VAT summary. percNonDed is the complement of DEDUCIBILITA: 40
  // deductible means 60 non-deductible.
  struct RigaIve {
    QString codice, descrizione;
    double impo = 0, aliquota = 0, percNonDed = 0, ivaTot = 0, ivaDed = 0, ivaNonDed = 0;
  };
  QList<RigaIve> ive;
  double nonDetraibile = 0;
  // The document has four VAT slots. An empty one is skipped without ending the loop, since a
  // later one may be filled.
  for (int s = 1; s <= 4; ++s) {
    const QString codice = t.value(QStringLiteral("CODIVA%1").arg(s)).toString().trimmed();
    if (codice.isEmpty()) continue;
    const Riga a = aliva(codice);
    RigaIve r{codice, t.value(QStringLiteral("DESCIVA%1").arg(s)).toString().trimmed()};
    r.impo = t.value(QStringLiteral("IMPO%1").arg(s)).toDouble();
    r.aliquota = N(a, "ALIQUOTA");
    r.percNonDed = 100 - N(a, "DEDUCIBILITA");
    r.ivaTot = r.ivaDed = t.value(QStringLiteral("IVA%1").arg(s)).toDouble();
    // Rounded slot by slot and then added up: VAT of 22.00 with 60 per cent non-deductible adds
    // 13.20. The sum is later taken off the VAT line.
    if (r.percNonDed > 0) nonDetraibile += arrotonda2(r.ivaTot * r.percNonDed / 100);
    ive << r;
  }
  const QString codTrasp = T(t, "CODIVATRASP");
  if (!codTrasp.isEmpty()) {
    const Riga a = aliva(codTrasp);
    const double ivaTrasp = N(t, "IVATRASP");
    // Transport shares the row of its VAT code when the goods already use that code, so that the
    // summary holds one row per code; otherwise it gets a row of its own.
    auto it = std::find_if(ive.begin(), ive.end(), [&](const RigaIve& r) { return r.codice == codTrasp; });
    if (it == ive.end()) {
      RigaIve r{codTrasp, T(a, "DESCALIQUOTA")};
      r.impo = trasporto;
      r.aliquota = N(a, "ALIQUOTA");
      r.percNonDed = 100 - N(a, "DEDUCIBILITA");
      r.ivaTot = r.ivaDed = ivaTrasp;
      ive << r;
      // Appending may move the list's storage, so the iterator is taken again before it is used
      // below.
      it = ive.end() - 1;
    } else {
      it->impo += trasporto;
      it->ivaTot += ivaTrasp;
    }
    // Takes the transport's VAT alone, because the slot's own share was added in the loop above.
    // With 60 per cent non-deductible, 22.00 on the goods and 2.20 on the transport give 13.20 +
    // 1.32 = 14.52.
    if (it->percNonDed > 0) nonDetraibile += arrotonda2(ivaTrasp * it->percNonDed / 100);
  }
  for (RigaIve& r : ive) {
    if (r.percNonDed <= 0) continue;
    r.ivaNonDed = arrotonda2(r.ivaTot * r.percNonDed / 100);
    r.ivaDed = r.ivaTot - r.ivaNonDed;
  }

  // The revenue or cost lines: one per ledger account and VAT code, then the transport.
  struct RigaConto {
    QString conto;
    double imponibile = 0, ivaNonDed = 0;
  };
  QList<RigaConto> conti;
  // The rows carry no VAT of their own, so the non-deductible part is rebuilt from the taxable
  // amount. For 100 at 22 per cent with 40 deductible it is 100 * 60 / 100 * 22 / 100 = 13.20, and
  // it is added to the cost on the same account.
  auto aggiungi = [&](const QString& conto, double imponibile, const QString& codiva) {
    const Riga a = aliva(codiva);
    const double percNonDed = 100 - N(a, "DEDUCIBILITA");
    RigaConto c{conto, imponibile};
    if (percNonDed != 0)
      c.ivaNonDed = arrotonda2(imponibile * percNonDed / 100 * N(a, "ALIQUOTA") / 100);
    conti << c;
  };
  for (const Riga& r : righe) aggiungi(T(r, "CONTABILITA"), N(r, "IMPONIBILE"), T(r, "CODIVAART"));
  if (trasporto > 0) aggiungi(contoTrasporto.trimmed(), trasporto, codTrasp);

  // The accounting causal and its VAT book.
  const int causale = t.value(QStringLiteral("CAUSALECONTABILE")).toInt();
  // Causals are cached by number, and an entry is stored even when the query finds nothing, so a
  // batch with the same causal asks once. Both fields are copied at once because the temporary
  // table is reused by the account lookups further down.
  if (causale > 0 && !causali_.contains(causale)) {
    Causale c;
    MemTable* m = dm_.TMemLudrafinTemporanea.get();
    if (dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("EstraiSql"),
                                QVariantList{QStringLiteral("Select * from TUTTECAUSALI where "
                                                            "CAUSALE=") +
                                             QString::number(causale)},
                                m)
                .toInt() == 0 &&
        m && m->RecordCount() > 0) {
      m->First();
      c.libroIva = m->Value("LIBROIVA").toInt();
      c.descrizione = m->Value("DESCR").toString();
    }
    causali_.insert(causale, c);
  }
  const int libroIva = causali_.value(causale).libroIva;
  const QString descrCausale = causali_.value(causale).descrizione;
  const QString prefisso = QStringLiteral("Documento: \"") + T(t, "TIPODOC") + QStringLiteral("\"\r");
  // Both refusals come before any line is built. They tell the user what to configure on the
  // document type and report that nothing was registered.
  if (causale <= 0) {
    avviso(prefisso + QStringLiteral("Impossibile procedere: \"causale contabile NON impostata\"."),
           TMErrore);
    return EsitoKQ::NienteDaRegistrare;
  }
  if (libroIva <= 0) {
    avviso(prefisso + QStringLiteral("Impossibile procedere: \"Libro IVA NON impostato\"."),
           TMAvviso);
    return EsitoKQ::NienteDaRegistrare;
  }

  XMLRegistrazione x;
  x.Data(QStringLiteral("Global/Data"), D.Value("DATA").toDate());
  x.Intero(QStringLiteral("Global/Causale"), causale);
  x.Intero(QStringLiteral("Global/LibroIva"), libroIva);
  x.Data(QStringLiteral("Global/DataFattura"), t.value("DATAEMISS").toDate());
  x.Testo(QStringLiteral("Global/NumeroFattura"), T(t, "NUMERAZIONE"));
  x.Testo(QStringLiteral("Global/NumeroProtocollo"), QString());
  x.Testo(QStringLiteral("Global/Valuta"), QStringLiteral("EUR"));
  for (int i = 0; i < ive.size(); ++i) {
    const QString p = QStringLiteral("RigheFattura/") + XMLRegistrazione::Riga(i + 1) + u'/';
    x.Testo(p + QStringLiteral("CodIva"), ive[i].codice);
    // The amounts go out as absolute values: the direction of a credit note is expressed by the
    // side its lines take, not by a minus sign.
    x.Importo(p + QStringLiteral("Iva_Perc"), std::fabs(ive[i].aliquota));
    x.Importo(p + QStringLiteral("Imponibile"), std::fabs(ive[i].impo));
    x.Importo(p + QStringLiteral("Iva"), std::fabs(ive[i].ivaTot));
    x.Importo(p + QStringLiteral("NonDec_Perc"), std::fabs(ive[i].percNonDed));
  }

  const QString descrizione = descrCausale.left(100).trimmed();
  // Year, type and number are joined without separators: 2024, FT and 15 become "2024FT15".
  const QString codiceInterno = T(t, "ANNO") + T(t, "TIPODOC") + T(t, "NUMERAZIONE");
  int n = 0;
  // Opens a line with the account and its three parts read from the ledger; chiudiRiga completes
  // the same line with the amount. The number is passed in because the customer's line gets
  // further fields between the two calls.
  auto parti = [&](int n, const QString& codice) {
    x.Testo(riga(n, "ContoSottoconto"), codice);
    x.Testo(riga(n, "Conto"), LeggiCampoMastrino(codice, QStringLiteral("Conto")));
    x.Testo(riga(n, "Sottoconto"), LeggiCampoMastrino(codice, QStringLiteral("Sottoconto")));
    x.Testo(riga(n, "Partitario"), LeggiCampoMastrino(codice, QStringLiteral("Partitario")));
  };
  // totale decides the invoice fields. A null pointer leaves a plain line, as for revenue and
  // cost; otherwise the line is flagged as Fattura and carries the total, which is the real one
  // for the customer or supplier and a fixed "0.0" for withholding and VAT.
  auto chiudiRiga = [&](int n, bool dare, double importo, const QString* totale) {
    x.Importo(riga(n, dare ? "Dare" : "Avere"), std::fabs(importo));
    x.Testo(riga(n, "Descrizione"), descrizione);
    if (totale) {
      x.Testo(riga(n, "TotaleFattura"), *totale);
      x.Testo(riga(n, "CodiceInterno"), codiceInterno);
      x.Booleano(riga(n, "Fattura"), true);
    }
  };
  static const QString zeroFisso = QStringLiteral("0.0");

  // The customer or supplier.
  QString contoCliFor = T(t, "PARTITARIO_DOC");
  // The account on the document comes before the one of the subject, and the user is asked last.
  // An account picked here serves this posting and is not stored by this method. If it stays empty
  // the lines are still built, and the method stops just before sending.
  if (contoCliFor.isEmpty()) contoCliFor = T(t, "PARTITARIO_CLIFOR");
  if (contoCliFor.isEmpty() &&
      domanda(QStringLiteral("Il conto relativo a:\rMatro cliente/fornitore\r") +
              D.Value("OP2").toString().left(35) +
              QStringLiteral("\rnon risulta impostato.\rSi desidera impostarlo adesso?")) ==
          PrimoPulsante)
    contoCliFor = conto(QStringLiteral("Mastro cliente/fornitore"));
  ++n;
  parti(n, contoCliFor);
  x.Testo(riga(n, "RagioneSociale"),
          LeggiCampoMastrino(contoCliFor, QStringLiteral("Descr")).left(45).trimmed());
  x.Testo(riga(n, "PartitaIva"), LeggiCampoMastrino(contoCliFor, QStringLiteral("PartitaIva")));
  x.Testo(riga(n, "CodiceFiscale"),
          LeggiCampoMastrino(contoCliFor, QStringLiteral("CodiceFiscale")));
  const QString totale = ImportoXML(N(t, "TOTALEALORDORITENUTA"));
  // A purchase posts the supplier at the gross total. A sale posts the customer at the net and the
  // withholding on a separate line of the same side: gross 122, net 102 and RITACC 20 give 102 +
  // 20 against 22 of VAT and 100 of revenue. TotaleFattura stays 122 in both cases.
  chiudiRiga(n, clienteInDare, acquisto ? N(t, "TOTALEALORDORITENUTA") : N(t, "TOTALEANETTORITENUTA"),
             &totale);

  // The withholding suffered, on the customer's side.
  if (!acquisto && N(t, "RITACC") > 0) {
    QString c = dm_.Ritenuta_Subita.trimmed();
    if (c.isEmpty()) c = chiediRuolo(QStringLiteral("Ritenuta_Subita"), QStringLiteral("Ritenuta_Subita"));
    // Without an account the line is left out; the customer is already at the net, so the two
    // sides then differ by the withholding.
    if (!c.isEmpty()) {
      parti(++n, c);
      chiudiRiga(n, clienteInDare, N(t, "RITACC"), &zeroFisso);
    }
  }

  // The VAT, less what cannot be deducted (that goes with the cost).
  bool contoIvaMancante = false;
  if (std::fabs(N(t, "TOTIVA")) > 0) {
    const QString nome = acquisto ? QStringLiteral("IVA_Acquisti") : QStringLiteral("IVA_Vendite");
    QString c = (acquisto ? dm_.IVA_Acquisti : dm_.IVA_Vendite).trimmed();
    if (c.isEmpty()) c = chiediRuolo(nome, nome);
    contoIvaMancante = c.isEmpty();
    parti(++n, c);
    // With VAT of 22.00 and 13.20 non-deductible this line is 8.80. The cost line takes 100 +
    // 13.20, and together they match the supplier's 122.
    chiudiRiga(n, !clienteInDare, std::fabs(N(t, "TOTIVA")) - std::fabs(nonDetraibile), &zeroFisso);
  }

  for (const RigaConto& c : conti) {
    const double importo = std::fabs(c.imponibile) + std::fabs(c.ivaNonDed);
    // A line without amount would say nothing and is dropped. A line without account is dropped as
    // well, and its amount is then missing from this side when sottometti compares the two.
    if (c.conto.isEmpty() || importo <= 0) continue;
    parti(++n, c.conto);
    chiudiRiga(n, !clienteInDare, importo, nullptr);
  }

  // The missing customer or supplier wins over the missing VAT account when both lack. Nothing has
  // been sent at this point.
  if (contoCliFor.isEmpty()) return -2;
  if (contoIvaMancante) return -1;
  return sottometti(x, D);
}

int RegistrazioniKQ::ChiediCausale(bool solo_iva) {
  // Lets the user pick a causal and returns its number, or -1 when the list cannot be read, is
  // empty or is left without a choice. The failure value is negative because 0 is a causal in its
  // own right, the one testata uses.
  MemTable* m = dm_.TMemLudrafinTemporanea.get();
  QString sql = QStringLiteral(
      "Select CAUSALE,DESCR,UPPER(CAUSALE||') - '||DESCR) as PIPPO from TUTTECAUSALI");
  if (solo_iva) sql += QStringLiteral(" where IVA='S'");
  sql += QStringLiteral(" order by CAUSALE");
  if (dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("EstraiSql"), QVariantList{sql}, m).toInt() !=
          0 ||
      !m || m->RecordCount() == 0)
    return -1;
  // Two parallel lists: the position chosen in voci is the position of the code in codici, so they
  // must be filled together.
  QStringList voci, codici;
  for (bool ok = m->First(); ok && !m->Eof(); ok = m->Next()) {
    voci << m->Value("PIPPO").toString();
    codici << m->Value("CAUSALE").toString().trimmed();
  }
  // Causal 0 is preselected when it is in the list, the first entry otherwise, since indexOf gives
  // -1 for a missing code.
  const int pre = std::max<int>(0, codici.indexOf(QStringLiteral("0")));
  const int i = ScegliCausale ? ScegliCausale(voci, pre) : -1;
  if (i < 0 || i >= codici.size()) return -1;
  bool ok = false;
  const int codice = codici[i].toInt(&ok);
  return ok ? codice : -1;
}

// False covers a causal without VAT, an unknown one, a text that is no number and a failed query
// alike; the caller cannot tell them apart.
bool RegistrazioniKQ::IsCausaleIVA(const QString& causale) {
  // Only a number reaches the statement.
  bool ok = false;
  const int codice = causale.trimmed().toInt(&ok);
  if (!ok) return false;
  MemTable* m = dm_.TMemLudrafinTemporanea.get();
  if (dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("EstraiSql"),
                              QVariantList{QStringLiteral("Select * from TUTTECAUSALI where "
                                                          "CAUSALE=") +
                                           QString::number(codice)},
                              m)
              .toInt() != 0 ||
      !m || m->RecordCount() == 0)
    return false;
  m->First();
  return m->Value("IVA").toString().trimmed() == QLatin1String("S");
}

// ---- Payments --------------------------------------------------------------------------------

int RegistrazioniKQ::RegistraPagamento_KQ(const DataSet& D) {
  // Posts a single payment or collection. The subject's account and the sign and text of the
  // payment give its type, and the type gives the lines. Returns -1 when the ledger groups or the
  // subject's account are missing, -2 when no type fits and -3 when the cash account, or the one
  // asked for unpaid effects, is not chosen.
  inizia();
  const qint64 rifdoc = D.Value("RIFDOC").toLongLong();
  if (rifdoc == 0) return EsitoKQ::NienteDaRegistrare;
  const QList<Riga> righe = leggi(QLatin1String(kSqlPagamento), {rifdoc});
  if (righe.isEmpty()) return EsitoKQ::NienteDaRegistrare;
  // Must come before the type is worked out, which relies on both groups being filled.
  if (!controllaMastri()) return -1;
  const Riga& p = righe.first();

  // The deadline's subject steps in when the payment has no document or the document's subject has
  // no account.
  QString soggetto = T(p, "PARTITARIO");
  if (soggetto.isEmpty()) soggetto = T(p, "PARTITARIO_X2");
  if (soggetto.isEmpty()) {
    if (domanda(QStringLiteral("Mastro cliente/fornitore NON impostato\r") + T(D, "RAGSOC") +
                QStringLiteral("\rSi desidera impostarlo adesso?")) == PrimoPulsante)
      soggetto = conto(QString());
    if (soggetto.isEmpty()) {
      dm_.interazione().Messaggio(
          QStringLiteral("Mastro cliente/fornitore NON impostato\rImpossibile proseguire."),
          TMDomanda, QStringLiteral("Ok"));
      return -1;
    }
  }

  enum class Tipo { Nessuno, IncassoCliente, PagamentoCliente, PagamentoFornitore,
                    IncassoFornitore, PagamentoRitenuta, Insoluto, StornoInsoluto };
  const QString prp = T(p, "PRP");
  const double importo = N(p, "IMPORTO"), ritenuta = N(p, "RITENUTA"), spese = N(p, "SPESE");
  // The tests run from general to special, and a later match replaces an earlier one, so their
  // order matters. A withholding payment is recognised by the deadline's text even when the
  // subject belongs to neither group.
  Tipo tipo = Tipo::Nessuno;
  // The group is looked for inside the full account: "0012-0001" is found in "0012-0001-0005".
  // Customers are tested first.
  if (soggetto.contains(dm_.Crediti_Clienti.trimmed()))
    tipo = prp == QLatin1String("R") ? Tipo::IncassoCliente : Tipo::PagamentoCliente;
  else if (soggetto.contains(dm_.Debiti_Fornitori.trimmed()))
    tipo = prp == QLatin1String("P") ? Tipo::PagamentoFornitore : Tipo::IncassoFornitore;
  const QString descrPag = p.value("DESCRPAG").toString();
  if (p.value("DESC1").toString().contains(QStringLiteral("RITENUTA D'ACCONTO")) &&
      prp == QLatin1String("P"))
    tipo = Tipo::PagamentoRitenuta;
  // "STORNO INSOLUTO" contains "INSOLUTO" as well, so the sign keeps the two apart: a collection
  // of -500 is an unpaid effect, one of +500 with the longer text its reversal.
  if (descrPag.contains(QStringLiteral("INSOLUTO")) && prp == QLatin1String("R") && importo < 0)
    tipo = Tipo::Insoluto;
  if (descrPag.contains(QStringLiteral("STORNO INSOLUTO")) && prp == QLatin1String("R") && importo > 0)
    tipo = Tipo::StornoInsoluto;
  if (tipo == Tipo::Nessuno) {
    dm_.interazione().Messaggio(
        QStringLiteral("Un errore impedisce la registrazione su libro giornale."), TMDomanda,
        QStringLiteral("Ok"));
    return -2;
  }

  // The bank of the payment itself comes first, then the one of the deadline, then the one of the
  // document.
  QString cassa = T(p, "CONTABILITA_B1");
  if (cassa.isEmpty()) cassa = T(p, "CONTABILITA_B2");
  if (cassa.isEmpty()) cassa = T(p, "CONTABILITA_B3");
  if (cassa.isEmpty()) {
    if (domanda(QStringLiteral("Non impostato un conto cassa/banca a cui imputare "
                               "l'operazione.\rSi desidera impostarlo adesso?")) == PrimoPulsante)
      cassa = conto(QString());
    if (cassa.isEmpty()) {
      avviso(QStringLiteral("Non impostato un conto cassa/banca a cui imputare "
                            "l'operazione.\rImpossibile proseguire."),
             TMErrore);
      return -3;
    }
  }

  XMLRegistrazione x;
  testata(x, D);
  const QDate dataDoc = p.value("DATAEMISS").toDate();
  const QString numero = T(p, "NUMERAZIONE");
  const QString descr = descrizioneOperazione(D);
  // The signs have done their work in choosing the type; from here on the side gives the
  // direction.
  const double imp = std::fabs(importo), rit = std::fabs(ritenuta), sp = std::fabs(spese);
  int n = 0;
  auto linea = [&](const QString& c, bool dare, double valore) {
    rigaConto(x, ++n, c, dataDoc, &numero, dare, valore, descr);
  };
  // Bank expenses take the operation's date and no invoice number, since they do not belong to the
  // invoice. With no expenses the account is not even asked for.
  auto spesePagamento = [&] {
    if (sp <= 0) return;
    QString c = dm_.Spese_Bancarie.trimmed();
    if (c.isEmpty()) c = chiediRuolo(QStringLiteral("Spese_Bancarie"), QString());
    if (!c.isEmpty()) rigaConto(x, ++n, c, D.Value("DATA").toDate(), nullptr, true, sp, descr);
  };
  auto ritenutaDaVersare = [&] {
    const QString c = dm_.Ritenuta_Da_Versare.trimmed();
    return c.isEmpty() ? chiediRuolo(QStringLiteral("Ritenuta_Da_Versare"), QString()) : c;
  };
  switch (tipo) {
    case Tipo::IncassoCliente:
      // No withholding line here: RegistraDocumento_KQ has already taken it off the customer when
      // posting the invoice.
      linea(cassa, true, imp);
      linea(soggetto, false, imp);
      break;
    case Tipo::PagamentoCliente:
      linea(cassa, false, imp + sp);
      // A withholding here is left on the customer's side: the check refuses the posting.
      linea(soggetto, true, imp + rit);
      spesePagamento();
      break;
    case Tipo::PagamentoFornitore:
      // For 102 paid, 20 withheld and 2 of expenses: cash gives 104 and the withholding account
      // 20, against 122 on the supplier and 2 of expenses, 124 on each side. The supplier is
      // closed at the gross because the invoice was posted at the gross.
      linea(cassa, false, imp + sp);
      if (rit > 0)
        if (const QString c = ritenutaDaVersare(); !c.isEmpty()) linea(c, false, rit);
      linea(soggetto, true, imp + rit);
      spesePagamento();
      break;
    case Tipo::IncassoFornitore:
      linea(cassa, true, imp);
      if (rit > 0)
        if (const QString c = ritenutaDaVersare(); !c.isEmpty()) linea(c, true, rit);
      linea(soggetto, false, imp);
      break;
    case Tipo::PagamentoRitenuta:
      // The subject is not involved: the debit goes to the account that the supplier's payment
      // credited with the withholding.
      linea(cassa, false, imp + sp);
      if (const QString c = ritenutaDaVersare(); !c.isEmpty()) linea(c, true, imp);
      break;
    case Tipo::Insoluto: {
      QString c = dm_.Effetti_Insoluti.trimmed();
      // The configured value "CHIEDI" means that the account is asked for at each posting and not
      // stored, and giving up ends with -3. An empty value goes through chiediRuolo instead, which
      // stores the choice.
      if (c == QLatin1String("CHIEDI")) {
        avviso(QStringLiteral("Deve essere specificato il conto per :\rEffetti_Insoluti."),
               TMInformazione);
        c = conto(QString());
        if (c.isEmpty()) return -3;
      } else if (c.isEmpty()) {
        c = chiediRuolo(QStringLiteral("Effetti_Insoluti"), QString());
      }
      // The subject is debited again, the opposite of what the collection did.
      linea(soggetto, true, imp);
      if (!c.isEmpty()) linea(c, false, imp);
      break;
    }
    case Tipo::StornoInsoluto:
      // Which lines reverse an unpaid effect is not settled: one line without an amount, which
      // the check refuses.
      ++n;
      x.Testo(riga(n, "ContoSottoconto"), cassa);
      x.Testo(riga(n, "Conto"), LeggiCampoMastrino(cassa, QStringLiteral("Conto")));
      x.Testo(riga(n, "Sottoconto"), LeggiCampoMastrino(cassa, QStringLiteral("Sottoconto")));
      x.Testo(riga(n, "Partitario"), LeggiCampoMastrino(cassa, QStringLiteral("Partitario")));
      x.Data(riga(n, "DataFattura"), dataDoc.isValid() ? dataDoc : QDate(1899, 12, 30));
      x.Testo(riga(n, "NumeroFattura"), numero);
      break;
    // Already returned above; the case keeps the switch complete over the enumeration.
    case Tipo::Nessuno:
      break;
  }
  return sottometti(x, D);
}

int RegistrazioniKQ::RegistraPagamentoAccorpato_KQ(const DataSet& D) {
  // Posts a group of payments and collections as one net movement. Returns -1 when the ledger
  // groups are missing, -3 when the cash or subject account is, and Rifiutata for a group it
  // cannot express in one posting.
  inizia();
  const qint64 rifdoc = D.Value("RIFDOC").toLongLong();
  if (rifdoc <= 0) return EsitoKQ::NienteDaRegistrare;
  // The payments of a group carry its number negated in NEWSCADENZARITENUTA: RIFDOC 57 reads the
  // rows marked -57. That is why RIFDOC must be positive here, and the value is bound once for
  // each half of the union.
  const QList<Riga> righe = leggi(sqlAccorpato(), {-rifdoc, -rifdoc});
  if (righe.isEmpty()) return EsitoKQ::NienteDaRegistrare;
  if (righe.size() > 1) {
    avviso(QStringLiteral("Pagamento accorpato n. %1: le sue righe differiscono per data, "
                          "descrizioni, conto o spese.\rImpossibile procedere.")
               .arg(rifdoc),
           TMErrore);
    return EsitoKQ::Rifiutata;
  }
  if (!controllaMastri()) return -1;
  const Riga& r = righe.first();
  // Positive when more is paid than collected: 300 paid and 100 collected give 200 going out. A
  // negative result is a net collection.
  const double netto = N(r, "TOTALEPAGATO") - N(r, "TOTALERISCOSSO");
  const double ritenuta = N(r, "TOTALERITENUTASUPAG") - N(r, "TOTALERITENUTASURISC");
  const double spese = N(r, "SPESE");

  QString cassa = T(r, "CONTABILITA_B1");
  if (cassa.isEmpty()) {
    if (domanda(QStringLiteral("Non impostato un conto cassa/banca a cui imputare "
                               "l'operazione.\rSi desidera impostarlo adesso?")) == PrimoPulsante)
      cassa = conto(QString());
    if (cassa.isEmpty()) {
      avviso(QStringLiteral("Non impostato un conto cassa/banca a cui imputare "
                            "l'operazione.\rImpossibile proseguire."),
             TMErrore);
      return -3;
    }
  }
  QString soggetto = T(r, "PARTITARIO_SOGGETTO");
  if (soggetto.isEmpty()) {
    if (domanda(QStringLiteral("Mastro cliente/fornitore NON impostato\r") + T(D, "RAGSOC") +
                QStringLiteral("\rSi desidera impostarlo adesso?")) == PrimoPulsante)
      soggetto = conto(QString());
    if (soggetto.isEmpty()) {
      dm_.interazione().Messaggio(
          QStringLiteral("Mastro cliente/fornitore NON impostato\rImpossibile proseguire."),
          TMDomanda, QStringLiteral("Ok"));
      return -3;
    }
  }
  // A withholding on the net payment has no settled lines: refused rather than unbalanced.
  if (netto >= 0 && ritenuta > 0) {
    avviso(QStringLiteral("Pagamento accorpato n. %1 con ritenuta d'acconto di %2.\rRegistrarlo "
                          "manualmente in contabilità: impossibile procedere.")
               .arg(rifdoc)
               .arg(FloatToStrPunto(ritenuta)),
           TMErrore);
    return EsitoKQ::Rifiutata;
  }

  XMLRegistrazione x;
  testata(x, D);
  // The lines carry the payment's date and no invoice number, because the group may cover several
  // documents. The posting's own date still comes from D, through testata.
  const QDate data = r.value("DATAPAGRISC").toDate();
  const QString descr = descrizioneOperazione(D);
  const double assoluto = std::fabs(netto);
  int n = 0;
  // A net collection debits cash and credits the subject. Otherwise, zero included, cash is
  // credited with the expenses on top: a net of 200 and expenses of 2 give 202 against 200 on the
  // subject and 2 on the expense account.
  if (netto < 0) {
    rigaConto(x, ++n, cassa, data, nullptr, true, assoluto, descr);
    rigaConto(x, ++n, soggetto, data, nullptr, false, assoluto, descr);
  } else {
    rigaConto(x, ++n, cassa, data, nullptr, false, assoluto + spese, descr);
    rigaConto(x, ++n, soggetto, data, nullptr, true, assoluto, descr);
    if (spese > 0) {
      QString c = dm_.Spese_Bancarie.trimmed();
      if (c.isEmpty()) c = chiediRuolo(QStringLiteral("Spese_Bancarie"), QString());
      if (!c.isEmpty()) rigaConto(x, ++n, c, data, nullptr, true, spese, descr);
    }
  }
  return sottometti(x, D);
}

// ---- RiBa ------------------------------------------------------------------------------------

std::optional<RegistrazioniKQ::DistintaRiba> RegistrazioniKQ::leggiDistinta(qint64 progressivo) {
  // No value means that the list does not exist. A list whose bank is missing or has no account
  // still comes back, with an empty contabilita, and the callers then ask the user.
  const QList<Riga> r = leggi(
      QStringLiteral("select R.CODICEUNICO, R.CCINTERESSATO, B.CONTABILITA from RIBAT R left join "
                     "BAPP B on R.CCINTERESSATO=B.CODICE where R.PROGRESSIVO=?"),
      {progressivo});
  if (r.isEmpty()) return std::nullopt;
  return DistintaRiba{T(r.first(), "CODICEUNICO"), T(r.first(), "CCINTERESSATO"), T(r.first(), "CONTABILITA")};
}

int RegistrazioniKQ::RegistraPresentazioneRIBA_KQ(const DataSet& D) {
  // Posts the presentation of a RiBa list: the support account is debited once with the total and
  // each effect is credited to its customer. The total is IMPONIBILE of the first-note row, so
  // effects of 100 and 50 need 150 there for the sides to match.
  inizia();
  const qint64 rifdoc = D.Value("RIFDOC").toLongLong();
  if (rifdoc == 0) return EsitoKQ::NienteDaRegistrare;
  const std::optional<DistintaRiba> distinta = leggiDistinta(rifdoc);
  if (!distinta) return EsitoKQ::NienteDaRegistrare;
  const QString& codice = distinta->codice;
  // Takes the deadlines marked with the list's code and those tied to it through a payment. Both
  // conditions sit in one where clause, so a deadline that meets both is read once and credited
  // once.
  const QList<Riga> effetti = leggi(
      QStringLiteral("select S.*, D.CONTO as CONTAB_B1, X.PARTITARIO as CONTAB_B2, "
                     "Y.PARTITARIO as CONTAB_B3 from SCADENZE S left join DOCT D on "
                     "S.RIFDOC=D.PROGRESSIVO left join SOGGETTI X on X.PROGRESSIVO=D.FILIDESTDOC "
                     "left join SOGGETTI Y on Y.PROGRESSIVO=S.RIFSOGG where S.PAGCONRIBA=? or "
                     "S.PROGRESSIVO in (select distinct PAGRISC.RIFSCADENZE from PAGRISC where "
                     "PAGRISC.PAGCONRIBA=?) order by S.RAGSOC"),
      {codice, codice});
  QString appoggio = distinta->contabilita;
  if (appoggio.isEmpty() &&
      domanda(QStringLiteral("Conto di appoggio RIBA NON impostato. \rLo si vuol selezionare "
                             "adesso?")) == PrimoPulsante)
    appoggio = conto(QString());
  if (appoggio.isEmpty()) return -1;

  XMLRegistrazione x;
  testata(x, D);
  const QDate data = D.Value("DATA").toDate();
  int n = 0;
  rigaConto(x, ++n, appoggio, data, &codice, true, N(D, "IMPONIBILE"), descrizioneOperazione(D));
  QString senzaConto;
  for (const Riga& e : effetti) {
    // The account written on the document goes first, then its subject's, then that of the
    // deadline's subject.
    QString c = T(e, "CONTAB_B1");
    if (c.isEmpty()) c = T(e, "CONTAB_B2");
    if (c.isEmpty()) c = T(e, "CONTAB_B3");
    const QString descr = (QStringLiteral("Pres. RIBA  -  ") + e.value("DESC1").toString() +
                           QStringLiteral("\" - scad. ") +
                           e.value("DATA").toDate().toString(QStringLiteral("dd/MM/yyyy")))
                              .left(100);
    rigaConto(x, ++n, c, data, &codice, false, N(e, "IMPORTO"), descr);
    // A customer without account does not stop the loop: the names are collected so that the user
    // sees them together. The lines built so far are discarded, since the method returns before
    // sottometti.
    if (!c.isEmpty()) continue;
    const QString nome = e.value("RAGSOC").toString().left(35);
    if (senzaConto.isEmpty())
      senzaConto = QStringLiteral("Clienti senza mastrino impostato: \r") + nome;
    else if (!senzaConto.contains(nome))
      senzaConto += u'\r' + nome;
  }
  if (!senzaConto.isEmpty()) {
    avviso(senzaConto + QStringLiteral("\rImpossibile procedere."), TMAvviso);
    return -1;
  }
  return sottometti(x, D);
}

int RegistrazioniKQ::RegistraIncassoRiba_KQ(const DataSet& D) {
  // Posts the collection of a RiBa list: the amount PFC moves from the presentation account to the
  // collecting bank. The presentation account is read from the same place as in
  // RegistraPresentazioneRIBA_KQ, so this credit offsets the debit made there.
  inizia();
  const qint64 rifdoc = D.Value("RIFDOC").toLongLong();
  if (rifdoc == 0) return EsitoKQ::NienteDaRegistrare;
  const std::optional<DistintaRiba> distinta = leggiDistinta(rifdoc);
  if (!distinta) return EsitoKQ::NienteDaRegistrare;
  const QString& codice = distinta->codice;
  const QString& banca = distinta->banca;
  QString presentazione = distinta->contabilita;
  if (presentazione.isEmpty()) {
    if (domanda(QStringLiteral("Mastro conto di presentazione NON impostato\r") + banca +
                QStringLiteral("\rSi desidera impostarlo adesso?")) == PrimoPulsante)
      presentazione = conto(QString());
    if (presentazione.isEmpty()) {
      avviso(QStringLiteral("Mastro conto di presentazione NON impostato\r") + banca +
                 QStringLiteral("\rImpossibile proseguire."),
             TMAvviso);
      return -1;
    }
  }
  QString incasso;
  // The bank named on the first-note row is preferred; the list's own collecting bank is the
  // fallback, and then the user is asked.
  if (const QList<Riga> b =
          leggi(QStringLiteral("select CONTABILITA from BAPP where CODICE=?"), {T(D, "CCINTERESSATO")});
      !b.isEmpty())
    incasso = T(b.first(), "CONTABILITA");
  if (incasso.isEmpty())
    if (const QList<Riga> b = leggi(
            QStringLiteral("select B.CONTABILITA from RIBAT R left join BAPP B on "
                           "R.CCINCASSO=B.CODICE where R.PROGRESSIVO=?"),
            {rifdoc});
        !b.isEmpty())
      incasso = T(b.first(), "CONTABILITA");
  if (incasso.isEmpty()) {
    if (domanda(QStringLiteral("Mastro conto di incasso NON impostato.\rSi desidera impostarlo "
                               "adesso?")) == PrimoPulsante)
      incasso = conto(QString());
    if (incasso.isEmpty()) {
      avviso(QStringLiteral("Mastro conto di incasso NON impostato\rImpossibile proseguire."),
             TMAvviso);
      return -1;
    }
  }
  XMLRegistrazione x;
  testata(x, D);
  const QDate data = D.Value("DATA").toDate();
  const QString descr = descrizioneOperazione(D);
  // Both lines use the same amount, so the two sides are equal by construction.
  rigaConto(x, 1, incasso, data, &codice, true, N(D, "PFC"), descr);
  rigaConto(x, 2, presentazione, data, &codice, false, N(D, "PFC"), descr);
  return sottometti(x, D);
}

int RegistrazioniKQ::RegistraInsoluto_KQ(const DataSet& D, int) {
  // Posts the expenses of an unpaid effect: the expense account is debited and the bank credited
  // with ALTRIIMPORTI. The unpaid amount itself is the business of RegistraPagamento_KQ. The
  // second parameter is not used.
  inizia();
  const qint64 rifdoc = D.Value("RIFDOC").toLongLong();
  if (rifdoc == 0) return EsitoKQ::NienteDaRegistrare;
  const QList<Riga> r = leggi(
      QStringLiteral("select B.CONTABILITA as MASTRO_BANCA from PAGRISC P left join RIBAT R on "
                     "P.PAGCONRIBA=R.CODICEUNICO left join BAPP B on R.CCINCASSO=B.CODICE where "
                     "P.PROGRESSIVO=?"),
      {rifdoc});
  if (r.isEmpty()) return EsitoKQ::NienteDaRegistrare;
  // The bank is the one that collected the RiBa list to which the payment belongs; a payment
  // outside any list has none and the user chooses.
  QString banca = T(r.first(), "MASTRO_BANCA");
  if (banca.isEmpty()) {
    avviso(QStringLiteral("Selezionare un  conto per addebito delle spese."), TMInformazione);
    banca = conto(QString());
  }
  QString spese = dm_.Spese_Per_Insoluti.trimmed();
  if (spese.isEmpty()) {
    avviso(QStringLiteral("Configurazione conti NON impostata.\rSelezionare un  conto per "
                          "\"Spese_Per_Insoluti\" per proseguire."),
           TMInformazione);
    // Goes straight to the chooser without the yes or no question of chiediRuolo, and stores the
    // choice in the same way.
    spese = conto(QStringLiteral("Spese_Per_Insoluti"));
    if (!spese.isEmpty())
      dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("IniWriteString"),
                              QVariantList{QStringLiteral("Conti"),
                                           QStringLiteral("Spese_Per_Insoluti"), spese},
                              nullptr);
  }
  // Checked after both choices, so one message covers either missing account. An expense account
  // picked just above has already been stored.
  if (banca.isEmpty() || spese.isEmpty()) {
    avviso(QStringLiteral("Conti NON correttamente impostati.\rImpossibile proseguire."), TMErrore);
    return -1;
  }
  const QString descr = (QStringLiteral("SPESE PER ") + descrizioneOperazione(D, false)).left(100);
  const double importo = std::fabs(N(D, "ALTRIIMPORTI"));
  // Passed by address so that NumeroFattura is written as an empty element; a null pointer would
  // leave it out.
  const QString vuoto;
  XMLRegistrazione x;
  testata(x, D);
  const QDate data = D.Value("DATA").toDate();
  rigaConto(x, 1, spese, data, &vuoto, true, importo, descr);
  rigaConto(x, 2, banca, data, &vuoto, false, importo, descr);
  return sottometti(x, D);
}

}  // namespace orv
