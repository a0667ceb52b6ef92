/*
 * Loads a price list from a reader into the 27 partition tables of a group and brings the
 * ELENCOLIS catalogue up to date. Carica drives it: CreaQueries prepares tables, transaction and
 * statements, scrivi stores each row, then the catalogue is written and Conferma commits and
 * restores the indexes. The failures Carica handles go through annullaTransazione, which drops the
 * transaction and restores the indexes too. Statements are released before the transaction ends,
 * and the partition number from GetColonna links statements, counters and table letters.
 */
#include "importer/CaricatoreListino.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QVector>

#include "importer/LoghiGrossisti.h"
#include "importer/MessaggiMolvrade.h"
#include "importer/UDMMolvrade.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/IstruzioniFb.h"
#include "pricelist/data/StrutturaListino.h"

namespace orv {
namespace {

// The FILETIPO value when no layout file is named; Memorizza stores it in upper case.
constexpr char kFileTipo[] = "Molvrade.exe";
// ELENCOLIS.DENOMINAZIONE: a longer maker's name would lose the whole catalogue row.
constexpr int kLunghezzaDenominazione = 50;

// The error leaves the transaction without a connection: nothing more can be written.
bool erroreFatale(const QSqlDatabase& db, const QSqlError& errore) {
  // Any other error concerns only the row being written, which scrivi discards before going on.
  return !db.isOpen() || errore.nativeErrorCode() == QLatin1String("-902");
}

QString unaRiga(QString testo) {
  testo.replace(u'\r', u' ').replace(u'\n', u' ');
  return testo.simplified();
}

// Builds the column list of the INSERT and checks that both column tables agree position by
// position. scrivi binds values by position, so a difference would put them in the wrong columns;
// an empty result stops the load before any table is touched.
QString colonneListino(QString* errore) {
  QStringList nomi;
  const auto& colonne = listino::Colonne();
  for (size_t i = 0; i < colonne.size(); ++i) {
    if (QLatin1String(colonne[i].nome) != QLatin1String(col::Nomi[i])) {
      if (errore)
        *errore = QStringLiteral("La colonna %1 del listino non è al suo posto.")
                      .arg(QString::fromLatin1(col::Nomi[i]));
      return {};
    }
    nomi << QString::fromLatin1(colonne[i].nome);
  }
  return nomi.join(QStringLiteral(", "));
}

}  // namespace

// The result indexes ArrayQuery, righe_fatte and lettere, so callers must rule out -1 first. "
// sonepar" gives 19 (S is the 19th letter), "3M" gives 0, and so does an accented initial.
int GetColonna(const QString& sigla) {
  const QString s = sigla.trimmed().toUpper();
  if (s.isEmpty()) return -1;
  const QChar c = s.at(0);
  if (c >= u'A' && c <= u'Z') return c.unicode() - u'A' + 1;
  return 0;
}

// Missing parts count as non-numbers: "2024" gives 1 January 2024 and an empty string 1 January
// 2000. "20241301" is numeric throughout but has month 13, so the date is invalid.
QDate CalcolaDataAAAMMGG(const QString& d) {
  bool ok = false;
  int anno = d.mid(0, 4).toInt(&ok);
  if (!ok) anno = 2000;
  int mese = d.mid(4, 2).toInt(&ok);
  if (!ok) mese = 1;
  int giorno = d.mid(6, 2).toInt(&ok);
  if (!ok) giorno = 1;
  return QDate(anno, mese, giorno);
}

CaricatoreListino::CaricatoreListino(TDMMolvrade& dm)
    : inviaAvanzamento(InviaAvanzamento),
      eventi([] { QCoreApplication::processEvents(); }),
      lettere(listino::Lettere()),
      dm_(dm) {
  // -1 means that the partition's current batch is empty; Carica raises the counter before each
  // write, so it holds the row's position in the batch, from 0.
  righe_fatte.fill(-1);
}

CaricatoreListino::~CaricatoreListino() { annullaTransazione(); }

bool CaricatoreListino::apriTransazione(QString* errore) {
  if (transazione_) return true;
  transazione_.emplace(dm_.Connessione());
  if (!transazione_->aperta()) {
    if (errore)
      *errore =
          QStringLiteral("Impossibile iniziare il caricamento: %1").arg(transazione_->errore());
    // The optional must be empty whenever no transaction is open: this function and Conferma test
    // only whether it is set.
    transazione_.reset();
    return false;
  }
  return true;
}

// Can be called at any moment, also twice or with nothing open: each step does nothing when there
// is nothing to release. The statements go first because they were prepared inside the
// transaction.
void CaricatoreListino::annullaTransazione() {
  FreeQueries();
  transazione_.reset();
  // The old list stays, and with it its indexes.
  riattivaIndici();
}

bool CaricatoreListino::riattivaIndici() {
  if (prefissoParole_.isEmpty()) return true;
  // Cleared before the work, so that a later call, such as the destructor's after Conferma, does
  // not rebuild again, even if this attempt fails.
  const QString prefisso = std::exchange(prefissoParole_, QString());
  if (!dm_.Connessione().isOpen()) return false;
  const bool indici = dm_.Listini().AttivaDisattivaIndiciListino(prefisso, true);
  // The word index is called first in the expression, so it is rebuilt even when the other indexes
  // failed; the result is true only if both succeeded.
  return dm_.Listini().AttivaDisattivaParole(prefisso, true) && indici;
}

// A false result can leave the transaction open and the indexes off. Carica undoes both through
// its failure path; a direct caller can use Interrompi, or leave it to the destructor.
bool CaricatoreListino::CreaQueries(const QString& tabella, bool cancella, int nrecord_massa,
                                    QString* errore) {
  lettere = listino::Lettere();
  lotto_ = std::max(1, nrecord_massa);
  const QString colonne = colonneListino(errore);
  if (colonne.isEmpty()) return false;
  QStringList segni;
  for (int i = 0; i < col::NumeroColonne; ++i) segni << QStringLiteral("?");
  // The columns named: a partition completed later has them in another order.
  QString testo = QStringLiteral("INSERT INTO *** (%1) VALUES (%2)").arg(colonne, segni.join(u','));
  // Without `cancella` the text becomes UPDATE OR INSERT ... MATCHING (SIGLACODICE): a row with a
  // known SIGLACODICE is overwritten and another is added, so loading the same list twice makes no
  // duplicates.
  if (!cancella) testo = QStringLiteral("UPDATE OR ") + testo + QStringLiteral(" MATCHING (SIGLACODICE)");

  // Structure first, each statement committed on its own; the rows then in one transaction.
  if (!dm_.CreaTabellaListino(tabella)) {
    if (errore)
      *errore = QStringLiteral("Impossibile preparare le tabelle del listino %1: %2")
                    .arg(tabella, dm_.UltimoErrore());
    return false;
  }
  // The indexes and the word index are built once after the load, from the rows as they then
  // are: kept up row by row, the index pages would go back and forth to the disk, and the word
  // trigger would only fill the table of new rows, which every search then reads whole. The
  // brand index stays, for the readers that empty brand by brand.
  dm_.Listini().AttivaDisattivaIndiciTriggerListino(tabella, true, nullptr, false);
  // Set before anything is switched off: riattivaIndici works from this prefix, so every failure
  // from here on can still restore the indexes.
  prefissoParole_ = listino::PrefissoGruppo(listino::NormalizzaGruppo(tabella));
  dm_.Listini().AttivaDisattivaIndiciListino(prefissoParole_, false, {QStringLiteral("SIGLA")});
  dm_.Listini().AttivaDisattivaParole(prefissoParole_, false);
  if (!apriTransazione(errore)) return false;
  QSqlDatabase& db = dm_.Connessione();
  // The two groups a reader empties brand by brand keep their rows here.
  const bool svuota = cancella && tabella != QLatin1String("SONEPAR") && tabella != QLatin1String("MAZZI");
  // Position i must be the number GetColonna gives for the brand, because scrivi picks its
  // statement by it.
  for (int i = 0; i < 27; ++i) {
    const QString nome = tabella + u'_' + lettere[size_t(i)];
    QString motivo;
    // The deletion runs inside the load's transaction, so a load that fails later brings the old
    // rows back.
    if (svuota && !EseguiControllato(db, QStringLiteral("DELETE FROM ") + nome, {}, &motivo)) {
      if (errore) *errore = QStringLiteral("Impossibile svuotare la tabella %1: %2").arg(nome, motivo);
      return false;
    }
    auto q = std::make_unique<QSqlQuery>(db);
    // Works on a copy, because replace() changes the string in place and the next partition needs
    // the *** marker again.
    if (!q->prepare(QString(testo).replace(QStringLiteral("***"), nome))) {
      if (errore)
        *errore = QStringLiteral("Impossibile preparare la scrittura di %1: %2")
                      .arg(nome, TestoErrore(q->lastError()));
      return false;
    }
    ArrayQuery[size_t(i)] = std::move(q);
    righe_fatte[size_t(i)] = -1;
  }
  return true;
}

// The indexes are restored before the closing message goes out, as in Conferma.
void CaricatoreListino::Interrompi() {
  annullaTransazione();
  SetBarra(-1, -1, QString());
}

void CaricatoreListino::FreeQueries() {
  for (auto& q : ArrayQuery) q.reset();
}

void CaricatoreListino::ScartaSingolo(const QSqlError& errore, int atimes, int aoffset,
                                      int rigaFile) {
  ++esito_.righeScartate;
  const QString motivo = unaRiga(TestoErrore(errore));
  // Only the first refusal puts its reason in the notices, and Carica adds the total when there is
  // more than one: 40 refused rows give two notices, while the log, if open, has all 40.
  if (esito_.righeScartate == 1)
    esito_.avvisi << QStringLiteral("Riga %1 scartata dal database: %2").arg(rigaFile).arg(motivo);
  if (LogFile && LogFile->isOpen())
    LogFile->write(QStringLiteral("ATimes = %1,    AOffset =%2 - riga %3: %4\n")
                       .arg(atimes)
                       .arg(aoffset)
                       .arg(rigaFile)
                       .arg(motivo)
                       .toUtf8());
}

void CaricatoreListino::SetBarra(double max, double position, const QString& eti) {
  // Kept as members because Carica and Finalizza pass them back in to move the bar on without
  // knowing its earlier values.
  massimoBarra_ = int(InteroAvanzamento(max));
  posizioneBarra_ = int(InteroAvanzamento(position));
  if (barra) barra(massimoBarra_, posizioneBarra_, EtichettaAvanzamento(max, position, eti));
  if (inviaAvanzamento) inviaAvanzamento(TestoAvanzamento(gruppo, max, position, eti));
  // Last, once the new state is shown. A handler run here may set Annulla, which Carica tests
  // before it reads the next line.
  if (eventi) eventi();
}

// The brand must not be blank: GetColonna would give -1, which is no index of ArrayQuery, and
// Carica skips such rows beforehand. A refused row still returns true; false means that the whole
// load must stop.
bool CaricatoreListino::scrivi(const RigaListino& riga, int rigaFile, QString* errore) {
  const int i = GetColonna(riga[col::SIGLA].toString());
  QSqlQuery& q = *ArrayQuery[size_t(i)];
  for (int c = 0; c < col::NumeroColonne; ++c) q.bindValue(c, riga.valori[size_t(c)]);
  if (q.exec()) {
    ++esito_.righeScritte;
    return true;
  }
  const QSqlError e = q.lastError();
  if (erroreFatale(dm_.Connessione(), e)) {
    if (errore) *errore = unaRiga(TestoErrore(e));
    return false;
  }
  // The statement's own changes are undone by the engine; the load goes on.
  ScartaSingolo(e, lotto_, righe_fatte[size_t(i)], rigaFile);
  return true;
}

bool CaricatoreListino::svuotaMarca(const QString& siglaData, QString* errore) {
  const QString sigla = siglaData.trimmed().toUpper();
  // Once per brand is essential: a second deletion would also remove the rows that this load has
  // already written for it.
  if (sigla.isEmpty() || marcheSvuotate_.contains(sigla)) return true;
  marcheSvuotate_.insert(sigla);
  // Inside the load's transaction: the brand's old rows go only with its new ones.
  QString motivo;
  // The partition follows from the brand itself, so one table is enough; the brand is bound in
  // trimmed upper case and matches only rows stored in that form.
  if (EseguiControllato(dm_.Connessione(),
                        QStringLiteral("DELETE FROM %1 WHERE SIGLA = ?").arg(TDMMolvrade::GetNomeTabella(gruppoTabelle_, sigla)),
                        {sigla}, &motivo))
    return true;
  if (errore) *errore = QStringLiteral("Impossibile togliere le vecchie righe della sigla %1: %2").arg(sigla, motivo);
  return false;
}

bool CaricatoreListino::Memorizza(const QString& gruppoDato, const QString& siglaData,
                                  const QString& rs, const QString& sw, const QDate& d, int idlogo,
                                  const QByteArray* ms_config, QString* errore) {
  QSqlDatabase& db = dm_.Connessione();
  const QString g = gruppoDato.toUpper();
  const QString s = siglaData.toUpper();
  QVariant righe;
  if (!PrimoValore(db, QStringLiteral("SELECT COUNT(*) FROM ELENCOLIS WHERE GRUPPO = ? AND SIGLA = ?"),
                   {g, s}, &righe, errore))
    return false;
  QStringList campi{QStringLiteral("DENOMINAZIONE"), QStringLiteral("TIPO"),
                    QStringLiteral("ULTIMOAGGIORNAMENTO"), QStringLiteral("ZIPPATO"),
                    QStringLiteral("ESTENSIONEFILE"), QStringLiteral("CONFIGURAZIONE"),
                    QStringLiteral("FILETIPO")};
  // The order must follow `campi` one for one, since the statement's markers are filled by
  // position. Without a configuration an empty value goes in, which on an update replaces the
  // stored one.
  QVariantList valori{rs.toUpper().left(kLunghezzaDenominazione), QStringLiteral("FILE"), d,
                      QLatin1String(""), QLatin1String(""),
                      ms_config ? QVariant(QString::fromUtf8(*ms_config)) : QVariant(),
                      sw.toUpper()};
  // With a negative logo number ICO is left out of the statement, so an update keeps the picture
  // already stored.
  if (idlogo >= 0) {
    campi << QStringLiteral("ICO");
    valori << LogoPiccoloBmp(idlogo);
  }
  QString testo;
  // Only a count of exactly 1 leads to an update; with none, or with several rows for the key, a
  // new row is inserted.
  if (righe.toInt() == 1) {
    QStringList assegnazioni;
    for (const QString& c : campi) assegnazioni << c + QStringLiteral(" = ?");
    testo = QStringLiteral("UPDATE ELENCOLIS SET %1 WHERE GRUPPO = ? AND SIGLA = ?")
                .arg(assegnazioni.join(QStringLiteral(", ")));
    // The key goes at the end here, because the WHERE markers come after those of SET.
    valori << g << s;
  } else {
    // Prepending reverses the order, so SIGLA goes in before GRUPPO to give GRUPPO, SIGLA; the
    // values below are prepended in the same way and stay aligned.
    campi.prepend(QStringLiteral("SIGLA"));
    campi.prepend(QStringLiteral("GRUPPO"));
    valori.prepend(s);
    valori.prepend(g);
    QStringList segni;
    for (qsizetype i = 0; i < campi.size(); ++i) segni << QStringLiteral("?");
    testo = QStringLiteral("INSERT INTO ELENCOLIS (%1) VALUES (%2)")
                .arg(campi.join(QStringLiteral(", ")), segni.join(u','));
  }
  return EseguiControllato(db, testo, ValoriSql(valori), errore);
}

bool CaricatoreListino::Finalizza(const QString& gruppoDato, int idlogo,
                                  const QByteArray* configurazione, const QString& nome_del_file,
                                  QString* errore) {
  QSqlDatabase& db = dm_.Connessione();
  // A layout import keeps its file's name, by which its window finds the layout again.
  const QString fileTipo = nome_del_file.isEmpty() ? QString::fromLatin1(kFileTipo)
                                                   : QFileInfo(nome_del_file).fileName().toUpper();
  // One SELECT per partition, joined by UNION into a single query, gives each pair of brand and
  // maker with its latest update date. It reads through the load's connection, before the commit,
  // and so sees the new rows.
  QStringList parti;
  for (const QString& l : lettere)
    parti << QStringLiteral("SELECT SIGLA, PRODUTTORE, MAX(ULTAGGIORNAMENTO) FROM %1 GROUP BY SIGLA, PRODUTTORE")
                 .arg(TDMMolvrade::GetNomeTabella(gruppoDato, l));
  struct Marca {
    QString sigla, produttore;
    QDate data;
  };
  // The result is copied whole and the query closed at the end of the block, before Memorizza
  // starts to write on the same connection.
  QVector<Marca> marche;
  {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString motivo;
    if (!ApriControllato(q, parti.join(QStringLiteral(" UNION ")), {}, &motivo)) {
      if (errore) *errore = QStringLiteral("Impossibile leggere le sigle del listino: %1").arg(motivo);
      return false;
    }
    while (q.next()) marche.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDate()});
  }
  const int n = int(marche.size());
  SetBarra(n, 1, QString::fromLatin1(EtichettaFinalizzazione));
  for (const Marca& m : marche) {
    QString motivo;
    // A refused catalogue row becomes a notice and the load is still committed, unlike the single
    // row that Carica writes itself, whose failure undoes everything.
    if (!Memorizza(gruppoDato, m.sigla, m.produttore, fileTipo, m.data, idlogo,
                   configurazione, &motivo))
      esito_.avvisi << QStringLiteral("Catalogo non aggiornato per la sigla %1: %2")
                           .arg(m.sigla, unaRiga(motivo));
    SetBarra(n, posizioneBarra_ + 1, QString::fromLatin1(EtichettaFinalizzazione));
  }
  return Conferma(gruppoDato, errore);
}

// The statements must be released before this call, as Carica does. When the commit fails the
// indexes are still off, and the caller's failure path has to restore them.
bool CaricatoreListino::Conferma(const QString& gruppoDato, QString* errore) {
  // The new list becomes visible whole, before the library hears that the import is over.
  if (transazione_) {
    QString motivo;
    const bool confermato = transazione_->conferma(&motivo);
    // Dropped whatever the outcome of the commit, so that a later undo finds no transaction to
    // close.
    transazione_.reset();
    if (!confermato) {
      if (errore) *errore = QStringLiteral("Impossibile confermare il listino: %1").arg(motivo);
      return false;
    }
  }
  // Taken before the index rebuild, whose time is therefore not counted; the timer is valid only
  // if Carica started it.
  if (tempo_.isValid()) esito_.secondi = double(tempo_.nsecsElapsed()) / 1e9;
  // Before the library hears that the import is over, so that its first search reads the index.
  if (!riattivaIndici())
    esito_.avvisi << QStringLiteral("Indici del listino non ricostruiti: %1").arg(dm_.Listini().UltimoErrore());
  SetBarra(-1, -1, QString());
  // The list is already committed here, so a failure with the pictures is only a notice.
  if (dm_.ImmaginiArticoli && !dm_.AssegnaFlagImmaginiAListino(gruppoDato, nullptr, false))
    esito_.avvisi << QStringLiteral("Immagini non assegnate al listino: %1").arg(dm_.UltimoErrore());
  return true;
}

EsitoCaricamento CaricatoreListino::Carica(LettoreListino& lettore) {
  esito_ = {};
  tempo_.start();
  // Common exit of every failure: undoes the load, sends the closing message and returns a copy of
  // the result, so the counts reached so far stay readable next to the reason.
  auto fallisci = [&](const QString& motivo) {
    annullaTransazione();
    SetBarra(-1, -1, QString());
    EsitoCaricamento e = esito_;
    e.ok = false;
    e.messaggio = motivo;
    e.avvisi << lettore.Avvisi();
    return e;
  };
  if (!lettore.Apri()) return fallisci(lettore.Errore());
  QString errore;
  // A file that names its own group: that name becomes table names, under the group rule.
  gruppoTabelle_ = gruppo;
  if (const QString proprio = lettore.GruppoDelFile(); !proprio.isEmpty()) {
    const QString g = listino::NormalizzaGruppo(proprio, &errore);
    if (g.isEmpty()) return fallisci(errore);
    if (listino::PrefissoGruppo(g) == QLatin1String(listino::PrefissoMetel))
      return fallisci(QStringLiteral("Il gruppo %1 è riservato ai listini Metel.").arg(g));
    gruppoTabelle_ = g;
  }
  // The same member that svuotaMarca reads, so brand deletions and inserts go to the same group.
  const QString& tabelle = gruppoTabelle_;
  if (!CreaQueries(tabelle, lettore.Sostituisce(), lettore.Lotto(), &errore)) return fallisci(errore);

  SetBarra(lettore.Totale(), 1, QString());
  const bool sostituisceMarche = lettore.SostituisceMarche();
  const bool codiceVuoto = lettore.AmmetteCodiceVuoto();
  marcheSvuotate_.clear();
  RigaListino riga;
  for (;;) {
    // A signal is no cancel: nothing of the list is kept.
    if (ArrestoSuSegnale::Richiesto())
      return fallisci(QStringLiteral("Importazione %1: il listino non è stato modificato.")
                          .arg(ArrestoSuSegnale::Descrizione()));
    // Leaves the loop without failing: the steps below still run, and the rows written so far are
    // committed.
    if (Annulla) {
      esito_.avvisi << QStringLiteral("Importazione annullata dopo la riga %1.").arg(lettore.RigaFile());
      break;
    }
    const LettoreListino::Esito e = lettore.Leggi(riga);
    if (e == LettoreListino::Esito::Fine) break;
    if (e == LettoreListino::Esito::Errore) return fallisci(lettore.Errore());
    // At the end of a successful load, lines read equal rows written plus refused plus skipped.
    ++esito_.righeLette;
    // -1 covers both a line that the reader marks as no article and an article with a blank brand;
    // the test below skips either.
    const int i = e == LettoreListino::Esito::Riga ? GetColonna(riga[col::SIGLA].toString()) : -1;
    if (i >= 0 && sostituisceMarche && !svuotaMarca(riga[col::SIGLA].toString(), &errore))
      return fallisci(errore);
    if (i < 0 || (!codiceVuoto && riga[col::CODICE].toString().isEmpty())) {
      ++esito_.righeSaltate;
      continue;
    }
    ++righe_fatte[size_t(i)];
    if (!scrivi(riga, lettore.RigaFile(), &errore))
      return fallisci(QStringLiteral("Riga %1 del file %2: %3")
                          .arg(lettore.RigaFile())
                          .arg(QFileInfo(lettore.Contesto().nomeFile).fileName(), errore));
    // With a batch of 3 the counter runs 0, 1, 2; at 2 + 1 == 3 the bar moves to the file's line
    // and the counter returns to -1. Refused rows count as well.
    if (righe_fatte[size_t(i)] + 1 == lotto_) {
      SetBarra(massimoBarra_, lettore.RigaFile(), QString());
      righe_fatte[size_t(i)] = -1;
    }
  }
  SetBarra(massimoBarra_, massimoBarra_, QString());
  // Has to come before the commit at the end of either branch below, which closes the transaction
  // of these statements.
  FreeQueries();
  SetBarra(-1, -1, QString());

  // Still inside the load's transaction: if a later step fails, the group's old catalogue rows
  // come back.
  if (lettore.SvuotaCatalogo()) {
    QString motivo;
    if (!EseguiControllato(dm_.Connessione(), QStringLiteral("DELETE FROM ELENCOLIS WHERE GRUPPO = ?"),
                           {tabelle}, &motivo))
      return fallisci(QStringLiteral("Impossibile aggiornare il catalogo: %1").arg(motivo));
  }
  if (lettore.RicostruisceCatalogo()) {
    // Held in a local variable because Finalizza receives a pointer into it, which must stay valid
    // for the whole call.
    const std::optional<QByteArray> configurazione = lettore.Configurazione();
    if (!Finalizza(tabelle, lettore.Logo(), configurazione ? &*configurazione : nullptr,
                   lettore.NomeFileCatalogo(), &errore))
      return fallisci(errore);
  } else {
    // A run that read no article leaves the catalogue as it was.
    if (const std::optional<VoceCatalogo> voce = lettore.Catalogo();
        voce && !Memorizza(tabelle, voce->sigla, voce->nome, QString::fromLatin1(kFileTipo), voce->data,
                           lettore.Logo(), nullptr, &errore))
      return fallisci(QStringLiteral("Impossibile aggiornare il catalogo: %1").arg(unaRiga(errore)));
    if (!Conferma(tabelle, &errore)) return fallisci(errore);
  }
  if (esito_.righeScartate > 1)
    esito_.avvisi << QStringLiteral("Righe scartate dal database: %1").arg(esito_.righeScartate);
  esito_.avvisi << lettore.Avvisi();
  esito_.ok = true;
  return esito_;
}

}  // namespace orv
