#include "finance/pagamenti/InsePagRisc.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"

namespace orv {
namespace {

constexpr int TagCaricamento = 1;
constexpr int TagModifica = 2;

// Amounts are NUMERIC(15,2): equal when their cents are.
qint64 Centesimi(double v) { return std::llround(v * 100.0); }

bool NonContabilizzata(const QString& rifcontabilita) {
  const QString r = rifcontabilita.trimmed();
  return r.isEmpty() || r == QLatin1String("0");
}

// CHAR columns come back padded; the program compares them without the blanks.
QVariant SenzaSpazi(const QVariant& v) {
  if (v.typeId() != QMetaType::QString) return v;
  QString s = v.toString();
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

void ApriOppureErrore(QSqlQuery& q, const QString& sql, const ValoriSql& valori) {
  QString errore;
  if (!ApriControllato(q, sql, valori, &errore)) throw ErroreDati(errore);
}

}  // namespace

InsePagRisc::InsePagRisc(TDM_RK& dm, QObject* parent) : QObject(parent), dm_(dm) {
  struct Def {
    const char* nome;
    TipoDato tipo;
    int dimensione;
    int decimali;
  };
  static const Def campi[] = {
      {"PROGRESSIVO", TipoDato::Intero64, 0, 0},   {"RIFSCADENZE", TipoDato::Intero64, 0, 0},
      {"NRIGA", TipoDato::Intero, 0, 0},           {"PRP", TipoDato::Testo, 1, 0},
      {"DATAPAGRISC", TipoDato::Data, 0, 0},       {"RIFSOGG", TipoDato::Intero64, 0, 0},
      {"DESCR1", TipoDato::Testo, 100, 0},         {"DESCR2", TipoDato::Testo, 100, 0},
      {"DESCR3", TipoDato::Testo, 100, 0},         {"IMPORTO", TipoDato::Decimale, 18, 2},
      {"MODOPAG", TipoDato::Testo, 5, 0},          {"SEGNOINPN", TipoDato::Testo, 1, 0},
      {"CCINTERESSATO", TipoDato::Testo, 27, 0},   {"CONTABILITA", TipoDato::Testo, 25, 0},
      {"CONTABILITA_DESCR", TipoDato::Testo, 100, 0}, {"RITENUTA", TipoDato::Decimale, 18, 2},
      {"PAGCONRIBA", TipoDato::Testo, 50, 0},      {"NEWSCADENZARITENUTA", TipoDato::Intero64, 0, 0},
      {"SPESE", TipoDato::Reale, 0, 0},            {"PROVVDALIQUIDARE", TipoDato::Reale, 0, 0},
      {"LIQUIDATA", TipoDato::Testo, 25, 0},
  };
  for (const Def& d : campi)
    T.AggiungiCampo(QString::fromLatin1(d.nome), d.tipo, d.dimensione, d.decimali);
  T.Open();
  for (const char* nome : {"DATA"}) Testa.AggiungiCampo(nome, TipoDato::Data);
  for (const char* nome : {"DESC1", "DESC2"}) Testa.AggiungiCampo(nome, TipoDato::Testo, 100);
  for (const char* nome : {"IMPORTO", "TOTIMPONIBILE", "TRASPORTO", "TOTPROVVIGIONE",
                           "PROVVIGIONE", "IMPO", "PERCPROVV"})
    Testa.AggiungiCampo(nome, TipoDato::Decimale, 18, 2);
  Testa.Open();

  T.AfterInsert = [this](DataSet& t) { DopoInserimento(t); };
  T.BeforePost = [this](DataSet& t) { return PrimaDelPost(t); };
  T.AfterPost = [this](DataSet& t) { DopoIlPost(t); };

  // The account editor: every own account not deleted, cash or bank.
  QSqlQuery q(dm_.Connessione);
  if (ApriControllato(q,
                      "Select CODICE, BANCA, CASSA from BAPP where INTERNO='S' and "
                      "((CANCELLATO<>'S') or (CANCELLATO is null))")) {
    while (q.next())
      conti_.append({SenzaSpazi(q.value(0)).toString(), q.value(1).toString(),
                     SenzaSpazi(q.value(2)).toString() == QLatin1String("S")});
  }
}

InsePagRisc::~InsePagRisc() = default;

QVariant InsePagRisc::Scadenza(const QString& campo) const {
  return TScadenzaLocal ? TScadenzaLocal->Value(campo) : QVariant();
}

void InsePagRisc::Popola() {
  caption_ = QStringLiteral("RIFERIMENTO SCADENZA: \"") + Scadenza("DESC1").toString() +
             QStringLiteral("  (") + Scadenza("RAGSOC").toString() + QStringLiteral(")  -  ") +
             QStringLiteral("Importo: ") + formatoNumero(Scadenza("IMPORTO").toDouble(), 2);
  operazioni_.clear();
  if (SenzaSpazi(Scadenza("TIPOSCAD")).toString() != QLatin1String("P"))
    operazioni_ = {{QStringLiteral("R"), QStringLiteral("RISCOSSIONE")},
                   {QStringLiteral("A"), QStringLiteral("ANTICIPO")}};
  else
    operazioni_ = {{QStringLiteral("P"), QStringLiteral("PAGAMENTO")}};

  testaVisibile_ = false;
  Testa.EmptyTable();
  const qint64 id = Scadenza("PROGRESSIVO").toLongLong();
  if (id > 0) {
    testaVisibile_ = true;
    QSqlQuery q(dm_.Connessione);
    if (ApriControllato(q,
                        "Select S.DATA, S.DESC1, S.DESC2, S.IMPORTO, S.PROVVIGIONE, "
                        "D.TOTIMPONIBILE, D.TRASPORTO, D.TOTPROVVIGIONE from SCADENZE S "
                        "left join DOCT D on D.PROGRESSIVO=S.RIFDOC where S.PROGRESSIVO=?",
                        {id})) {
      while (q.next()) {
        Testa.Append();
        for (const char* nome : {"DATA", "DESC1", "DESC2", "IMPORTO", "PROVVIGIONE",
                                 "TOTIMPONIBILE", "TRASPORTO", "TOTPROVVIGIONE"})
          Testa.SetValue(nome, q.value(nome));
        const double impo = q.value("TOTIMPONIBILE").toDouble() - q.value("TRASPORTO").toDouble();
        Testa.SetValue("IMPO", impo);
        double perc = 0;
        if (!q.value("TOTIMPONIBILE").isNull() && Centesimi(impo) != 0) {
          perc = q.value("TOTPROVVIGIONE").toDouble() * 100.0 / impo;
          RoundMio(perc, 2, QStringLiteral("V"));
        }
        Testa.SetValue("PERCPROVV", perc);
        Testa.Post();
      }
    }
  }
  PreparaQuery();
}

void InsePagRisc::PreparaQuery() {
  const qint64 id = Scadenza("PROGRESSIVO").toLongLong();
  qint64 corrente = -1, successivo = -1, precedente = -1;
  if (!T.IsEmpty() && T.RecNo() >= 0) {
    const int pos = T.RecNo();
    corrente = T.Value("PROGRESSIVO").toLongLong();
    if (pos + 1 < T.RecordCount()) successivo = T.ValoreRiga(pos + 1, 0).toLongLong();
    if (pos > 0) precedente = T.ValoreRiga(pos - 1, 0).toLongLong();
  }
  T.Tag = TagCaricamento;
  T.EmptyTable();
  QSqlQuery q(dm_.Connessione);
  QString errore;
  if (ApriControllato(q, "Select * from PAGRISC where RIFSCADENZE=? order by DATAPAGRISC, PRP",
                      {id}, &errore)) {
    QVector<QVector<QVariant>> righe;
    const QSqlRecord r = q.record();
    QVector<int> colonne;
    for (const CampoDataSet& c : T.Fields()) colonne.append(r.indexOf(c.Nome));
    while (q.next()) {
      QVector<QVariant> riga;
      riga.reserve(colonne.size());
      for (int c : colonne) riga.append(c >= 0 ? SenzaSpazi(q.value(c)) : QVariant());
      righe.append(std::move(riga));
    }
    T.AggiungiRighe(righe);
  } else {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  }
  T.Tag = 0;
  if (!(corrente > 0 && T.Locate("PROGRESSIVO", corrente)) &&
      !(successivo > 0 && T.Locate("PROGRESSIVO", successivo)) &&
      !(precedente > 0 && T.Locate("PROGRESSIVO", precedente)))
    T.First();
}

void InsePagRisc::DopoInserimento(DataSet& t) {
  if (t.Tag != 0) return;
  const bool attiva = SenzaSpazi(Scadenza("TIPOSCAD")).toString() == QLatin1String("A");
  t.SetValue("PROGRESSIVO", 0);
  t.SetValue("RIFSCADENZE", Scadenza("PROGRESSIVO").toLongLong());
  t.SetValue("NRIGA", 0);
  t.SetValue("PRP", attiva ? "R" : "P");
  t.SetValue("DESCR1", attiva ? "Riscossione" : "Pagamento");
  t.SetValue("DATAPAGRISC", Scadenza("DATA"));
  t.SetValue("RIFSOGG", Scadenza("RIFSOGG"));
  t.SetValue("DESCR2", Scadenza("DESC1").toString() + QStringLiteral(" (") +
                           Scadenza("RAGSOC").toString() + QStringLiteral(")"));
  t.SetValue("DESCR3", QString());
  double residuo = Scadenza("IMPORTO").toDouble() - Scadenza("TOTPAGATO").toDouble();
  RoundMio(residuo, 2, QStringLiteral("V"));
  t.SetValue("IMPORTO", residuo);
  t.SetValue("MODOPAG", SenzaSpazi(Scadenza("MODOPAG")));
  t.SetValue("SEGNOINPN", attiva ? "E" : "U");
  t.SetValue("CCINTERESSATO", SenzaSpazi(Scadenza("BANCA_INTERNA")));
  t.SetValue("CONTABILITA", QString());
  t.SetValue("CONTABILITA_DESCR", QString());
  t.SetValue("RITENUTA", 0);
  const QString riba = SenzaSpazi(Scadenza("PAGCONRIBA")).toString();
  t.SetValue("PAGCONRIBA", riba);
  if (attiva && riba != QLatin1String("R") && riba != QLatin1String("D") &&
      riba != QLatin1String("B")) {
    QVariant codice;
    if (PrimoValore(dm_.Connessione, "Select CODICEUNICO from RIBAT where CODICEUNICO=?", {riba},
                    &codice) &&
        codice.isValid()) {
      t.SetValue("DESCR1", QStringLiteral("Riscossione RiBa \"") +
                               SenzaSpazi(codice).toString() + QStringLiteral("\""));
      t.SetValue("MODOPAG", "banca");
    }
  }
  t.SetValue("NEWSCADENZARITENUTA", 0);
}

void InsePagRisc::CambiaOperazione(const QString& prp) {
  if (T.State() != StatoDataSet::Modifica && T.State() != StatoDataSet::Inserimento) return;
  if (SenzaSpazi(Scadenza("TIPOSCAD")).toString() != QLatin1String("A")) return;
  T.SetValue("PRP", prp);
  QString d = T.Value("DESCR1").toString();
  if (prp == QLatin1String("A")) {
    if (d.isEmpty())
      d = QStringLiteral("Anticipo");
    else if (d.toUpper().contains(QLatin1String("RISCOSSIONE")))
      d.replace(QLatin1String("Riscossione"), QLatin1String("Anticipo"))
          .replace(QLatin1String("RISCOSSIONE"), QLatin1String("ANTICIPO"));
  } else if (prp == QLatin1String("R")) {
    if (d.isEmpty())
      d = QStringLiteral("Riscossione");
    else if (d.toUpper().contains(QLatin1String("ANTICIPO")))
      d.replace(QLatin1String("Anticipo"), QLatin1String("Riscossione"))
          .replace(QLatin1String("ANTICIPO"), QLatin1String("RISCOSSIONE"));
  }
  T.SetValue("DESCR1", d);
}

QString InsePagRisc::FiltraImporto(const QString& testo) {
  if (!testo.contains(QLatin1Char('.'))) return testo;
  QString r;
  const QString t = testo.trimmed();
  // The sign stays: "-1.000,00" is a reversal of a thousand, not a payment of a thousand.
  if (t.startsWith(QLatin1Char('-'))) r += QLatin1Char('-');
  for (QChar c : t)
    if (c.isDigit() || c == QLatin1Char(',')) r += c;
  return r;
}

QDate InsePagRisc::ScadenzaVersamento(const QDate& pagamento) {
  const QDate mese = pagamento.addMonths(1);
  return QDate(mese.year(), mese.month(), 16);
}

void InsePagRisc::ApriTransazione() {
  if (!transazione_) transazione_.emplace(dm_.Connessione);
}

void InsePagRisc::ChiudiTransazione(bool conferma) {
  if (!transazione_) return;
  QString errore;
  const bool ok = !conferma || transazione_->conferma(&errore);
  // Not confirmed: rolled back as the scope ends.
  transazione_.reset();
  if (!ok) throw ErroreDati(errore);
}

void InsePagRisc::Fallito(const QString& motivo) {
  ultimoErrore_ = motivo.trimmed().isEmpty()
                      ? QStringLiteral("Impossibile registrare il pagamento.")
                      : QStringLiteral("Impossibile registrare il pagamento.\r") + motivo;
  dm_.interazione().Messaggio(ultimoErrore_, TMErrore, QStringLiteral("Ok"));
}

bool InsePagRisc::PrimaDelPost(DataSet& t) {
  if (t.Tag != 0) return true;
  postRiuscito_ = false;
  ultimoErrore_.clear();
  ApriTransazione();
  // 1.
  if (t.Value("PROGRESSIVO").toLongLong() == 0) {
    const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_PAGRISC_ID"), dm_.Connessione);
    if (id <= 0) {
      ChiudiTransazione(false);
      Fallito(QStringLiteral("Nuovo identificativo non disponibile."));
      return false;
    }
    t.SetValue("PROGRESSIVO", id);
  } else {
    t.Tag = TagModifica;
  }
  // 2. The chosen account decides cash or bank, whichever place it has in the list.
  const QString conto = t.Value("CCINTERESSATO").toString();
  for (const Conto& c : conti_) {
    if (!conto.isEmpty() && c.codice == conto) {
      t.SetValue("MODOPAG", c.cassa ? "cassa" : "banca");
      break;
    }
  }
  // 3.
  const QVariant ritScad = Scadenza("RITENUTA");
  double ritenuta = 0;
  if (!ritScad.isNull() && ritScad.toDouble() > 0) {
    const double importo = t.Value("IMPORTO").toDouble();
    const double importoScad = Scadenza("IMPORTO").toDouble();
    if (Centesimi(importo) == Centesimi(importoScad)) {
      ritenuta = ritScad.toDouble();
    } else if (Centesimi(importoScad) != 0) {
      ritenuta = importo * ritScad.toDouble() / importoScad;
      RoundMio(ritenuta, 2, QStringLiteral("E"));
      if (!std::isfinite(ritenuta)) ritenuta = 0;
    }
  }
  t.SetValue("RITENUTA", ritenuta);
  // 4.
  const QString tipo = SenzaSpazi(Scadenza("TIPOSCAD")).toString();
  if (ritenuta > 0 &&
      (tipo == QLatin1String("P") ||
       (tipo == QLatin1String("A") &&
        Scadenza("DESC1").toString().toUpper().contains(QLatin1String("NOTA DI CR"))))) {
    const qint64 r = RegistraScadenzaRitenuta();
    if (r >= 0)
      t.SetValue("NEWSCADENZARITENUTA", r);
    else
      dm_.interazione().Messaggio(QString::fromUtf8(MsgErroreScadenzaRitenuta), TMErrore,
                                  QStringLiteral("Ok"));
  }
  return true;
}

qint64 InsePagRisc::RegistraScadenzaRitenuta() {
  try {
    QSqlDatabase db = dm_.Connessione;
    const qint64 collegata = T.Value("NEWSCADENZARITENUTA").toLongLong();
    qint64 id = 0;
    {
      QSqlQuery q(db);
      ApriOppureErrore(q, "Select PROGRESSIVO, TOTPAGATO from SCADENZE where PROGRESSIVO=?",
                       {collegata});
      if (q.next()) {
        // Already paid to the tax office: it stays as it is.
        if (Centesimi(q.value(1).toDouble()) != 0) return -1;
        id = q.value(0).toLongLong();
      }
    }
    const QDate pagato = T.Value("DATAPAGRISC").toDate();
    const QString ragsoc = Scadenza("RAGSOC").toString();
    const bool passiva = SenzaSpazi(Scadenza("TIPOSCAD")).toString() == QLatin1String("P");
    const QVariantList valori = {
        QDateTime::currentDateTime().date(),
        SenzaSpazi(Scadenza("TIPOSCAD")),
        ScadenzaVersamento(pagato),
        Scadenza("RIFSOGG"),
        ragsoc,
        Scadenza("PIVA"),
        Scadenza("CFISC"),
        SenzaSpazi(Scadenza("BANCA_INTERNA")),
        (passiva ? QStringLiteral("RITENUTA D'ACCONTO DA VERSARE (")
                 : QStringLiteral("RITENUTA D'ACCONTO DA STORNARE (")) +
            ragsoc + QStringLiteral(")"),
        Scadenza("DESC1"),
        QStringLiteral("Pagato il: ") + formatoData(pagato),
        T.Value("RITENUTA").toDouble(),
    };
    static const QString campi = QStringLiteral(
        "DATACREAZIONE, TIPOSCAD, DATA, RIFSOGG, RAGSOC, PIVA, CFISC, BANCA_INTERNA, DESC1, "
        "DESC2, DESC3, IMPORTO, INDIRIZZO, CAPCITTAPROV, NUMDOC, BANCA_CLI, RS_LIQ, RS_AGE, "
        "RIFDOC, SOLLECITO, ACCORPA, LIQUIDATORE, AGE, RITENUTA, TOTPAGATO, PROVVIGIONE, "
        "SPETTANZEMATURATE, STATOPAG, MODOPAG, PAGCONRIBA, FISSATA");
    static const QString fissi = QStringLiteral(
        "'', '', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 'banca', 'B', 'N'");
    QString errore;
    if (id > 0) {
      QStringList assegna;
      const QStringList nomi = campi.split(QStringLiteral(", "));
      const QStringList costanti = fissi.split(QStringLiteral(", "));
      for (int k = 0; k < nomi.size(); ++k)
        assegna << nomi.at(k) + QStringLiteral("=") +
                       (k < valori.size() ? QStringLiteral("?") : costanti.at(k - valori.size()));
      QVariantList conChiave = valori;
      conChiave << id;
      if (!EseguiControllato(db,
                             "update SCADENZE set " + assegna.join(QStringLiteral(", ")) +
                                 " where PROGRESSIVO=?",
                             ValoriSql(conChiave), &errore))
        return -1;
      return id;
    }
    id = GetNuovoID(QStringLiteral("SP_GEN_SCADENZE_ID"), db);
    if (id <= 0) return -1;
    QVariantList conChiave = {id};
    conChiave << valori;
    if (!EseguiControllato(db,
                           "insert into SCADENZE (PROGRESSIVO, " + campi + ") values (?" +
                               QStringLiteral(", ?").repeated(valori.size()) + ", " + fissi + ")",
                           ValoriSql(conChiave), &errore))
      return -1;
    return id;
  } catch (const ErroreDati&) {
    return -1;
  }
}

void InsePagRisc::DopoIlPost(DataSet& t) {
  if (t.Tag == TagCaricamento) return;
  const bool modificata = t.Tag == TagModifica;
  t.Tag = 0;
  QSqlDatabase db = dm_.Connessione;
  const qint64 id = t.Value("PROGRESSIVO").toLongLong();
  const qint64 scadenza = t.Value("RIFSCADENZE").toLongLong();
  try {
    QString errore;
    if (!ScriviPerChiave(t, QStringLiteral("PAGRISC"), db, {QStringLiteral("PROGRESSIVO")}, {id},
                         0, &errore))
      throw ErroreDati(errore);
    dm_.CalcolaTotaliSuScadenza(scadenza, nullptr);
    if (modificata) {
      qint64 id_pn = 0;
      QString rif;
      int tipo = -1;
      const QString riba = t.Value("PAGCONRIBA").toString();
      const qint64 gruppo = t.Value("NEWSCADENZARITENUTA").toLongLong();
      dm_.GetPN_From_Pagamento(t.Value("PRP").toString(), t.Value("DATAPAGRISC").toDate(), id,
                               gruppo, riba, id_pn, rif, tipo);
      if (id_pn > 0 && NonContabilizzata(rif)) {
        const QDate dal(2000, 1, 1), al(2100, 1, 1);
        switch (tipo) {
          case 4:
          case 6:
            dm_.ImportaPN(dal, al, tipo, QStringLiteral("select * from PAGRISC where PROGRESSIVO=:P0"),
                          0, {id});
            break;
          case 5:
            dm_.ImportaPN(
                dal, al, tipo,
                QStringLiteral(
                    "select P.DATAPAGRISC, SUM(P.IMPORTO) as RIBARISCOSSE, P.PAGCONRIBA, "
                    "T.CCINTERESSATO, T.PROGRESSIVO from PAGRISC P left join RIBAT T on "
                    "T.CODICEUNICO=P.PAGCONRIBA where PAGCONRIBA=:P0 and DATAPAGRISC=:P1 "
                    "group by DATAPAGRISC, PAGCONRIBA, CCINTERESSATO, PROGRESSIVO"),
                0, {riba, t.Value("DATAPAGRISC").toDate()});
            break;
          case 7:
            dm_.ImportaPN(
                dal, al, tipo,
                QStringLiteral(
                    "select DATAPAGRISC, RIFSOGG, NEWSCADENZARITENUTA, DESCR1, DESCR2, DESCR3, "
                    "MODOPAG, CCINTERESSATO, SPESE, "
                    "sum(case when PRP='P' then IMPORTO else 0 end) as TOTALEPAGATO, "
                    "sum(case when PRP='R' then IMPORTO else 0 end) as TOTALERISCOSSO "
                    "from PAGRISC where NEWSCADENZARITENUTA=:P0 and IMPORTO>0 and PRP in ('P', "
                    "'R') group by DATAPAGRISC, RIFSOGG, NEWSCADENZARITENUTA, DESCR1, DESCR2, "
                    "DESCR3, MODOPAG, CCINTERESSATO, SPESE order by DATAPAGRISC"),
                0, {gruppo});
            break;
          default:
            break;
        }
      }
    }
    ChiudiTransazione(true);
    postRiuscito_ = true;
  } catch (const ErroreDati& e) {
    ChiudiTransazione(false);
    Fallito(e.testo());
    return;
  }
  // The caller's record follows what the database now holds.
  if (TScadenzaLocal && TScadenzaLocal->Active() && !TScadenzaLocal->IsEmpty()) {
    QSqlQuery q(db);
    if (ApriControllato(q, "select TOTPAGATO, STATOPAG from SCADENZE where PROGRESSIVO=?",
                        {scadenza}) &&
        q.next() && TScadenzaLocal->Edit()) {
      TScadenzaLocal->SetValue("TOTPAGATO", q.value(0));
      TScadenzaLocal->SetValue("STATOPAG", SenzaSpazi(q.value(1)));
      TScadenzaLocal->Post();
    }
  }
}

bool InsePagRisc::Posta() {
  postRiuscito_ = false;
  const bool postata = T.Post();
  if (transazione_) {
    // The row did not reach its after-post step: nothing of it may stay.
    try {
      ChiudiTransazione(false);
    } catch (const ErroreDati&) {
    }
  }
  if (!postRiuscito_) {
    if (postata) PreparaQuery();  // the memory row was kept, the database refused it
    if (ultimoErrore_.isEmpty() && !postata)
      ultimoErrore_ = T.UltimoErrore().isEmpty() ? QStringLiteral("Pagamento non registrato.")
                                                 : T.UltimoErrore();
    return false;
  }
  return true;
}

InsePagRisc::LegamePN InsePagRisc::PrimaNotaCollegata() {
  LegamePN l;
  if (T.IsEmpty()) return l;
  try {
    dm_.GetPN_From_Pagamento(T.Value("PRP").toString(), T.Value("DATAPAGRISC").toDate(),
                             T.Value("PROGRESSIVO").toLongLong(),
                             T.Value("NEWSCADENZARITENUTA").toLongLong(),
                             T.Value("PAGCONRIBA").toString(), l.id_pn, l.rifcontabilita,
                             l.tipo);
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  return l;
}

bool InsePagRisc::ConfermaModifica() {
  const LegamePN l = PrimaNotaCollegata();
  if (l.id_pn <= 0 || l.rifcontabilita.trimmed().isEmpty()) return true;
  Interazione& ui = dm_.interazione();
  const int r = ui.Messaggio(
      QStringLiteral("Si sta cercando di modificare/cancellare un pagamento/riscossione collegato "
                     "ad una scrittura già contabilizzata.\rLa scrittura sul libro giornale NON "
                     "verrà modificata in automatico.\rSi desidera procedere comunque?"),
      TMAvviso, QStringLiteral("Sì;No;Visualizza PN;Visualizza Ludrafin"));
  if (r == PrimoPulsante) return true;
  if (r == PrimoPulsante + 2) {
    dm_.ApriContabilitaSuScrittura(l.id_pn);
  } else if (r == PrimoPulsante + 3) {
    if (l.rifcontabilita.trimmed() == QLatin1String("FORZATA")) {
      ui.Messaggio(QStringLiteral("Impossibile posizionarsi sulla scrittura Ludrafin.\r"
                                  "Motivazione: FLAG DI FORZATURA IMPOSTATO."),
                   TMInformazione, QStringLiteral("Ok"));
    } else {
      bool ok = false;
      const qint64 nreg = l.rifcontabilita.trimmed().toLongLong(&ok);
      if (ok && nreg > 0) TDM_RK::InviaMessaggio_KQ(nreg, T.Value("DATAPAGRISC").toDate());
    }
  }
  return false;
}

bool InsePagRisc::Cancella() {
  if (T.IsEmpty()) return false;
  const LegamePN l = PrimaNotaCollegata();
  if (l.id_pn > 0 && !l.rifcontabilita.trimmed().isEmpty()) {
    if (!ConfermaModifica()) return false;
  } else if (dm_.interazione().Messaggio(
                 QStringLiteral("Si è certi di voler cancellare il record selezionato?\r"
                                "L'operazione è irreversibile.\rProcedere?"),
                 TMAvviso, QStringLiteral("Sì;No")) != PrimoPulsante) {
    return false;
  }
  try {
    dm_.CancellaPagamento(T.Value("PROGRESSIVO").toLongLong(),
                          T.Value("RIFSCADENZE").toLongLong(),
                          T.Value("NEWSCADENZARITENUTA").toLongLong(),
                          T.Value("PAGCONRIBA").toString(), TScadenzaLocal, &T);
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

}  // namespace orv
