/*
 * Turns price-list articles, passed as XML text, into rows of ARTICOLI. For one article after
 * another it works out a source-list word and a dotted goods group, looks for the item by link or
 * by composite code, and creates it when that gives none. Found and new items then share the last
 * steps: their number goes into the caller's list, absent group levels are inserted in
 * ALBEROARTICOLI, and the links are handed to the data module. The group must be settled before
 * the item is made, because the new row stores it.
 */
#include "masterdata/pricelists/ArticoliDaXML.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/PercorsiProcessi.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "masterdata/prices/AggiornamentoManuale.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"

namespace orv {

namespace {

// Binds the values to the ? marks by position, so their order must follow the SQL text. The query
// comes back before its first row: a caller reading data has to call next() first, and can go
// through the rows once, forwards.
QSqlQuery Esegui(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw ErroreDati(TestoErrore(q.lastError()));
  for (int i = 0; i < valori.size(); ++i) q.bindValue(i, valori[i]);
  if (!q.exec()) throw ErroreDati(TestoErrore(q.lastError()));
  return q;
}

// Capitals first, filter second: the allowed set holds no lower-case letters, so the other order
// would lose them. The set has no dot either, which keeps a filtered word to one level of the
// dotted path.
QString Filtra(const QString& parola) {
  return FiltraCaratteri(parola.toUpper(), QLatin1String(ArticoliDaXML::CaratteriGruppo));
}

}  // namespace

// Takes the first two characters as one level and adds a level for each character after them:
// "0123" gives "EC.01.2.3". The result replaces gm when exactly one goods-group node has that
// code; a code of one character or less, an unknown one or a duplicated one gives gm back.
QString ArticoliDaXML::ElaboraElectrocod(const QString& ec, const QString& gm) {
  const QString c = ec.trimmed();
  if (c.size() <= 1) return gm;
  QString codice = QStringLiteral("EC.") + c.left(2);
  for (int i = 2; i < c.size(); ++i) codice += QLatin1Char('.') + c.at(i);
  QSqlQuery q = Esegui(dm_.Connessione,
                       QStringLiteral("select ID from ALBEROARTICOLI where TIPO_FAMART='N' and "
                                      "CODICECOMPLETO=?"),
                       {codice});
  int righe = 0;
  while (q.next()) ++righe;
  return righe == 1 ? codice : gm;
}

QString ArticoliDaXML::GetDescrizioneGruppoMerc(const QString& codicegm) {
  if (codicegm.isEmpty()) return {};
  const QStringList parole = codicegm.split(QLatin1Char('.'));
  QStringList righe;
  // Looks up the growing prefixes of the code: "A.B.C" reads A, A.B and A.B.C. A level not in the
  // tree adds an empty line, so line n still belongs to level n.
  for (int i = 0; i < parole.size(); ++i) {
    QSqlQuery q = Esegui(dm_.Connessione,
                         QStringLiteral("select DESCRIZIONE from ALBEROARTICOLI where "
                                        "TIPO_FAMART='N' and CODICECOMPLETO=?"),
                         {parole.mid(0, i + 1).join(QLatin1Char('.'))});
    righe << (q.next() ? q.value(0).toString() : QString());
  }
  return righe.join(QLatin1Char('\r'));
}

void ArticoliDaXML::LeggiNodoPadre(const QString& codice, qint64& id, qint64& accorpainto) {
  id = accorpainto = 0;
  QSqlQuery q = Esegui(dm_.Connessione,
                       QStringLiteral("select ID, ACCORPAINTO from ALBEROARTICOLI where "
                                      "TIPO_FAMART='N' and CODICECOMPLETO=?"),
                       {codice});
  if (q.next()) {
    id = q.value(0).toLongLong();
    accorpainto = q.value(1).toLongLong();
  }
}

int ArticoliDaXML::InserisciArticoliDaXML(const QString& xml, bool crea_connessione,
                                          QStringList& L, double imponi_costo_netto) {
  Q_UNUSED(crea_connessione);  // every caller asks for the links
  const QString radice = QStringLiteral("ARTICOLI");
  const int righe = ContaQuantiInXML(radice, xml);
  ArticoloInModifica voce(dm_.Connessione);
  for (int i = 0; i < righe; ++i) {
    const auto campo = [&](const char* nome) {
      return GetValoreCampoSingoloFromXML(radice, QLatin1String(nome), i, xml);
    };
    const auto numero = [&](const char* nome) -> std::optional<double> {
      const QString t = campo(nome).trimmed();
      return t.isEmpty() ? std::nullopt : leggiNumero(t);
    };
    const QString sigla = campo("SIGLA"), siglacodice = campo("SIGLACODICE");
    const QString composto = QStringLiteral("ART.") + sigla + QLatin1Char('.') + siglacodice;
    // 2. The source-list word.
    const QString provenienza = campo("LISTINO_PROVENIENZA");
    QString parola = provenienza.contains(QLatin1String("DRAVONI")) ||
                             provenienza.contains(QLatin1String("HALVENO"))
                         ? provenienza
                         : Filtra(provenienza);
    if (parola.trimmed().isEmpty()) parola = Filtra(campo("PRODUTTORE"));
    if (parola.trimmed().isEmpty()) parola = sigla;
    parola = parola.toUpper();
    // 3-4. The goods group.
    QString gruppo = QStringLiteral("ARTICOLI");
    if (!parola.trimmed().isEmpty()) gruppo += QLatin1Char('.') + parola;
    gruppo = ElaboraElectrocod(campo("ELECTROCOD").left(10).trimmed(), gruppo);
    // Without a code the article cannot be looked up or created, so it is passed over and adds
    // nothing to L, which can end up shorter than the number of articles.
    if (siglacodice.isEmpty()) continue;

    // 6. The item linked to the article, or with its composite code.
    qint64 id = 0;
    {
      QSqlQuery q = Esegui(dm_.Connessione,
                           QStringLiteral("select PROGRESSIVOART from CONNESSIONI where "
                                          "LISTINO=? and SIGLALIS=? and CODICELIS=? order by ID"),
                           {parola, sigla, siglacodice});
      // The link wins over the composite code. When a link exists but its item is gone, id stays 0
      // and the composite code is not tried: a new item is made.
      if (q.next()) {
        QSqlQuery a = Esegui(dm_.Connessione,
                             QStringLiteral("select PROGRESSIVO from ARTICOLI where PROGRESSIVO=?"),
                             {q.value(0)});
        if (a.next()) id = a.value(0).toLongLong();
      } else {
        QSqlQuery a = Esegui(dm_.Connessione,
                             QStringLiteral("select PROGRESSIVO from ARTICOLI where CODCOMPOSTO=? "
                                            "order by PROGRESSIVO"),
                             {composto});
        if (a.next()) id = a.value(0).toLongLong();
      }
    }
    // 7. A new item.
    if (id == 0) {
      QSqlQuery g = Esegui(dm_.Connessione,
                           QStringLiteral("select gen_id(GEN_ARTICOLI_ID, 1) from RDB$DATABASE"), {});
      if (!g.next()) throw ErroreDati(QStringLiteral("Nuovo codice articolo non disponibile."));
      id = g.value(0).toLongLong();
      // A fresh generator number is expected to match no row, so the result is ignored; the load
      // is still needed, since it drops the previous article's row and opens the table for Append.
      voce.Carica(id);
      DataSet& a = voce.Record();
      if (!a.Append()) throw ErroreDati(a.UltimoErrore());
      const auto testo = [&](const char* c, const QVariant& v) { a.SetValue(QLatin1String(c), v); };
      testo("PROGRESSIVO", id);
      testo("CODFORNITORE", campo("CODICE2"));
      testo("FAMART", "ART");
      testo("CATART", sigla);
      testo("CODART", siglacodice);
      testo("CODCOMPOSTO", composto);
      testo("FILIFORNITORE", 0);
      const QString descrizione = campo("DESCRIZIONE");
      testo("DESCRIZIONE", descrizione);
      testo("DESCR3", descrizione.left(100));
      testo("UM", campo("UM"));
      for (const char* c : {"SCMIN", "GIAC", "QTAODC", "QTAOAF", "LOTTOMIN", "NDISTINTA",
                            "NCONNESSIONI", "NALTERNATIVI", "NCOMPLETAMENTO", "PESOUNIT",
                            "QTARISDISP", "HHGIODISP", "RICMIN"})
        testo(c, 0);
      bool ok = false;
      const int pezzi = campo("NPEZZI").trimmed().toInt(&ok);
      testo("PRZQTA", ok ? pezzi : 1);
      // Costs.
      double lordo = numero("PRZPUBBLICO").value_or(0);
      double sf[5], se[5];
      for (int k = 0; k < 5; ++k) {
        sf[k] = numero(qPrintable(QStringLiteral("SC%1").arg(k + 1))).value_or(0);
        se[k] = numero(qPrintable(QStringLiteral("SCE%1").arg(k + 1))).value_or(0);
      }
      // Absent prices are filled downwards: net from list, net-net from net. The two tests below
      // then restore list >= net >= net-net by raising the higher cost and clearing the discounts
      // between the two. The net-net test must come first, as it may lift net above list: 100, 80
      // and 110 become 110, 110 and 110, with both groups of discounts at 0.
      double netto = numero("PRZNETTOBASE").value_or(lordo);
      double nettissimo = numero("PRZNETTISSIMO").value_or(netto);
      if (nettissimo > netto) {
        for (double& s : se) s = 0;
        netto = nettissimo;
      }
      if (netto > lordo) {
        for (double& s : sf) s = 0;
        lordo = netto;
      }
      // -1 stands for no imposed cost. Another value replaces net and net-net, and the gap from
      // the list cost goes into the first discount alone; an imposed 120 over a list cost of 100
      // lifts the list cost to 120 as well.
      if (imponi_costo_netto != -1) {
        for (int k = 0; k < 5; ++k) sf[k] = se[k] = 0;
        netto = nettissimo = imponi_costo_netto;
        if (nettissimo > lordo) lordo = nettissimo;
        sf[0] = -AggiornamentoManuale::VariazioneSuBase(netto, lordo);
      }
      testo("COSTOLORDO", lordo);
      testo("COSTONETTO", netto);
      testo("COSTONETTISSIMO", nettissimo);
      for (int k = 0; k < 5; ++k) {
        a.SetValue(QStringLiteral("SCONTOF%1").arg(k + 1), sf[k]);
        a.SetValue(QStringLiteral("SCONTOE%1").arg(k + 1), se[k]);
      }
      // VAT category.
      QString cativa;
      // For this one word FILLER is read as a rate: 10 is stored as "010". A rate outside the
      // accepted ones, or text that is no number, falls through to the default.
      if (parola == QLatin1String("MEF")) {
        const int aliquota = campo("FILLER").trimmed().toInt(&ok);
        if (ok && (aliquota == 0 || aliquota == 5 || aliquota == 10 || aliquota == 20 ||
                   aliquota == 21 || aliquota == 22))
          cativa = QStringLiteral("%1").arg(aliquota, 3, 10, QLatin1Char('0'));
      }
      if (cativa.isEmpty()) {
        QSqlQuery q(dm_.Connessione);
        if (q.exec(QStringLiteral("select CODICE from ALIVA where PREDEF='S'"))) {
          if (q.next()) cativa = q.value(0).toString().trimmed();
        } else {
          cativa = QStringLiteral("022");  // the default code when the table cannot be read
        }
      }
      testo("CATIVA", cativa);
      for (int k = 1; k <= 8; ++k) {
        a.SetValue(QStringLiteral("RICARICO%1").arg(k), 0);
        a.SetValue(QStringLiteral("PV%1").arg(k), 0);
      }
      const int lead = campo("LEADTIME").trimmed().toInt(&ok);
      testo("GGRIORD", ok ? lead : 1);
      testo("CODICEEAN13", campo("EAN"));
      for (const char* c : {"INVENT", "AGGDALISTINO", "GESTITO", "ECCEDILIS"}) testo(c, "S");
      for (const char* c : {"SCOLLEGA", "IS_RISORSA", "CODALTSUSTAMPA"}) testo(c, "N");
      for (const char* c : {"CONTAB_ACQ", "CONTAB_ACQ_DESCR", "CONTAB_VEND", "CONTAB_VEND_DESCR",
                            "ULT_SCHEDA"})
        testo(c, QString());
      const QString famsco = campo("FAMSCO"), famstat = campo("FAMSTAT");
      testo("FAMSCO", famsco.isEmpty() ? campo("COD_FAMSCO") : famsco);
      testo("FAMSTAT", famstat.isEmpty() ? campo("COD_FAMSTAT") : famstat);
      testo("GRUPPOMERC", gruppo);
      testo("DATAULTPREZZO", leggiData(campo("DATADECOR").trimmed()).value_or(QDate::currentDate()));
      testo("PARTIDA", "L");
      testo("AGG_COSTI_CON_DOC", dm_.FlagAggioCosti);
      testo("AGG_PREZZI_CON_DOC", dm_.FlagAggioPrezzi);
      array8prezzi prezzi{};
      // Runs on the row still being inserted, after its costs, so the prices it sets go out in the
      // same write. The array is not read afterwards.
      dm_.RiCalcolaPrezzo(a, 0, 0, true, false, prezzi, 0, 0, 5);
      voce.Scrivi();
    }
    L << QString::number(id);
    // 9. The goods-group path in the tree, for found items too.
    QString codice;
    // Walks from the root down, since a level needs its parent's ID and takes over its
    // ACCORPAINTO. The insert does not supply CODICECOMPLETO, though the next level finds its
    // parent by it, so the loop relies on the database filling that column.
    for (const QString& p : gruppo.split(QLatin1Char('.'))) {
      const QString w = Filtra(p);
      const QString padre = codice;
      codice = codice.isEmpty() ? w : codice + QLatin1Char('.') + w;
      QSqlQuery c = Esegui(dm_.Connessione,
                           QStringLiteral("select ID from ALBEROARTICOLI where TIPO_FAMART='N' "
                                          "and CODICECOMPLETO=?"),
                           {codice});
      if (c.next()) continue;
      qint64 idPadre = 0, accorpa = 0;
      if (!padre.isEmpty()) LeggiNodoPadre(padre, idPadre, accorpa);
      Esegui(dm_.Connessione,
             QStringLiteral("insert into ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, LIVELLO, "
                            "IMMAGINE, TIPO_FAMART, ACCORPAINTO) values (0, ?, ?, 0, 93, 'N', ?)"),
             {idPadre, w, accorpa});
    }
    // 10. The links: the source list and the lists every item is linked to.
    QStringList liste{provenienza};
    liste << dm_.GrossistiAttivi.split(QLatin1Char(';'));
    for (const QString& l : liste)
      if (!l.isEmpty())
        dm_.ProcessaConnessioniArticolo(id, l, 0, false, provenienza + QLatin1Char('|') + sigla);
  }
  // The result is 0 for a completed run; what was done is read from L, and failures arrive as
  // exceptions.
  return 0;
}

}  // namespace orv
