#pragma once
// The document list's engine (window codes 50, 51, 130, the job and subject cards): the nine
// start parameters, the type filter with its group headers, the query over the document heads
// with its three ways of finding the job, the derived state columns of every row, the cost
// totals, and the commands on listed documents. Every value reaches the statements bound; the
// user's list filter is accepted only as one boolean expression.
#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

// The nine elements of InitFrameDocumenti, each read as text.
struct ParametriElenco {
  qint64 soggetto = 0;
  QString tipoSoggetto;
  QString filtroTipi;
  bool tipiAbilitati = false;
  bool filtriVisibili = false;
  QString queryStatica;
  bool modoCommessa = false;
  QString commessaCompleta;      // CODICECOMPLETO2 of the job
  QString commessaVisualizzata;  // CODICECOMPLETO, for the caption
  static ParametriElenco DaVariant(const QVariant& parametri);
  // "EL_DOC", "EL_DOC2" in job mode, "EL_DOC3" with a subject (which wins).
  QString NomeLayout() const;
};

// One entry of the type filter: the two fixed entries, the disabled group headers, the types.
struct VoceTipo {
  QString descrizione;
  QString codice;  // the short text
  QString flagSys;
  bool escludi = false;
  bool intestazione = false;
};

// The header text of a type group ("VENDITA" for VEN ...); empty for any other group.
QString IntestazioneGruppo(const QString& flagSys);

// The type filter's entries and ticks, as the combo keeps them.
class SelettoreTipi {
 public:
  // Reads TIPODOCEM (not deleted, by FLAG_SYS and DESCRIZIONE); false with the reason.
  bool Carica(const QSqlDatabase& db, QString* errore = nullptr);
  void ImpostaVoci(QList<VoceTipo> voci);
  const QList<VoceTipo>& Voci() const { return voci_; }
  bool Spuntata(int i) const { return spunte_.value(i); }
  // "TUTTI" ticks entry 0, "NESSUNO" entry 1, another code every entry of that short text.
  void SetTipo(const QString& tipo);
  // A ";"-separated filter, each token through SetTipo; empty applies "TUTTI".
  void Applica(const QString& filtro);
  // A user's click on an entry: entries 0 and 1 clear the others, a type clears 0 and 1.
  void Clicca(int i);
  // The short texts of the ticked entries joined by ";", "TUTTI" when none is ticked.
  QString Testo() const;

 private:
  QList<VoceTipo> voci_;
  QVector<bool> spunte_;
};

// The period combo's entries as the list windows lay them out: 0 "TUTTO L'ANNO", 2-13 the
// months, 15-18 the quarters (1 and 14 blank).
QStringList VociPeriodo();

// The filter bar's values as the user left them.
struct FiltriElenco {
  QString tipi = QStringLiteral("TUTTI");
  QString periodo = QStringLiteral("TUTTO L'ANNO");
  QString anno = QString::number(QDate::currentDate().year());
  QString progressivo, numeroDal, numeroAl, codice;
  // The optional grid columns shown (ALLEGATI, NOTE, the counters, TOTCOSTI, RICARICO,
  // TOTPROVVMATURATA): what the query and the row rule read only while they are visible.
  QSet<QString> colonne;
};

// A user's list filter (FILTRO_DOC, FILTRO_PROVV) is appended to a read-only list query: it must
// be one boolean expression, without ";", comments or statements. True when it is; otherwise
// false with a message naming the setting.
bool FiltroUtenteValido(const QString& frammento, const QString& impostazione,
                        QString* errore = nullptr);
// The fragment as appended: " and (" + fragment + ")", empty for an empty one.
QString CondizioneFiltroUtente(const QString& frammento);

// The statement of a query and its values bound by name.
struct IstruzioneElenco {
  QString sql;
  QList<QPair<QString, QVariant>> valori;
};

// The columns of TDoc (and TSel), in order.
const QList<CampoDataSet>& CampiTDoc();
void DefinisciTDoc(MemTable& t);

// The row rule of TDoc: the selection, the counters, the commission label, the state label, the
// job levels and the e-invoice state of one row (values in CampiTDoc order). `oggi` is the day
// the ages of the states are counted from.
void RegolaRigaDoc(QVector<QVariant>& riga, const QDate& oggi);
// The same on the current record of a dataset with the fields of TDoc.
void RegolaRigaDoc(DataSet& d, const QDate& oggi);

// A line of the envelopes table TBuste.
struct Busta {
  qint64 cliente = 0;
  QString riferimento, ragsoc, indirizzo, cittaprov, cap;
};

// The findings of the numbering check, one line each.
QStringList ControlloNumerazione(const QSqlDatabase& db, const QStringList& serie, int anno,
                                 QString* errore = nullptr);

// The date read from characters 28 to 37 of "Considera liquidazioni al: dd/mm/yyyy";
// 31/12/2100 when they are no date.
QDate DataLiquidazioniDaCaption(const QString& caption);
QString CaptionLiquidazioni(const QDate& data);

// The audit trail after one more mark: the old trail (null counts as empty) + "|" + mark + "|",
// the mark cleaned to 0-9, A-Z, "_", "-" and "|"; the oldest whole marks dropped until it fits
// in 100 characters.
QString TracciaReset(const QString& vecchia, const QString& chi);

class ElencoDocumenti {
 public:
  explicit ElencoDocumenti(TDM_RK& dm);
  ~ElencoDocumenti();

  TDM_RK& dm() const { return dm_; }
  ParametriElenco parametri;
  FiltriElenco filtri;
  SelettoreTipi tipi;
  // One row per document head; its BeforePost is the row rule.
  MemTable TDoc;
  MemTable TBuste;
  // The commission reference date: tag 0 none (the query resets it), 1 chosen.
  int TagLiquidazioni = 0;
  QString CaptionLiquidazioniAl = CaptionLiquidazioni(QDate(2100, 12, 31));
  // The day the states' ages count from (today; tests fix it).
  QDate oggi = QDate::currentDate();

  // Reads the parameters, the type filter (the Filtro_Tipo setting when element 2 is empty),
  // the period setting; does not query.
  bool Inizializza(const QVariant& parametri, QString* errore = nullptr);
  // The filter panel's caption.
  QString CaptionFiltri() const;
  // The statement of the list for the current filters; false with the reason (the user's
  // filter refused, a job code that is no path of ids).
  bool Istruzione(IstruzioneElenco& istruzione, QString* errore = nullptr) const;
  // Empties TDoc and fills it from the query, each row through the row rule; then the cost
  // totals. False with the reason; the rows read so far stay.
  bool Query(QString* errore = nullptr);
  void EstraiTotali();

  // The ids of the selected rows, in PROGRESSIVO order.
  QList<qint64> Selezionati() const;
  // The selected ids, or the current one when none is selected.
  QList<qint64> SelezionatiOCorrente() const;
  qint64 Corrente() const;
  bool PosizionaSu(qint64 id);
  // Sets SELEZIONATO of the listed ids (the others cleared).
  void Seleziona(const QList<qint64>& ids);
  // The drag text of the selected rows, or of the current one when none is selected.
  QString TestoTrascinamento();

  // --- commands ---------------------------------------------------------------------------
  // Envelopes: modo 2 the current document, 3 the selected ones only when their address
  // differs, 4 all the selected ones. TBuste holds them afterwards.
  QList<Busta> Buste(int modo);
  // TBuste printed to a PDF with the template "BUSTE.RTM" (a plain one of ours when the
  // installation has none); false with the reason.
  bool StampaBustePdf(const QString& file, QString* errore = nullptr);
  static QString ModelloBustePredefinito();
  // The quote state (27 to 30) of the current document, after the question.
  bool StatoOfferta(int stato, const QString& caption, QString* errore = nullptr);
  // Unlinks the linked document from the current one, after the question.
  bool Scollega(qint64 collegato, const QString& caption, QString* errore = nullptr);
  // SPALMAPROVVIGIONI for every id above 0; the ids that failed with their reason.
  QList<QPair<qint64, QString>> SpalmaProvvigioni(const QList<qint64>& ids);
  // The documents on screen for "su tutti i documenti a video".
  QList<qint64> DocumentiAVideo() const;
  // RicalcolaCostiDocumentoOffLine for every selected id (the current one after the
  // question when none is selected); the failures with their reason.
  QList<QPair<qint64, QString>> RicalcolaCosti(int tipo);
  // The e-invoice state override of the current document: tag 0 reset, 1 "CONSEGNATA",
  // 2 "RIFIUTATA", 3 "ACCETTATA"; after the question and the confirmation credentials.
  bool ForzaStato(int tag, const QString& utente, const QString& password,
                  QString* errore = nullptr);
  // The same with the credentials asked after the question (the confirmation login); false
  // from `credenziali` stops with nothing done.
  bool ForzaStato(int tag, const std::function<bool(QString& utente, QString& password)>& credenziali,
                  QString* errore = nullptr);
  // SET_STATO_ORDINE2 of the current document into its row; the state, empty on failure.
  QString StatoOrdine(QString* errore = nullptr);
  void LiquidazioniAl(const QDate& data);
  // The numbering check of the ticked types for the year of the filter; false when refused
  // (the warning shown) or declined.
  bool ControllaNumerazione(QStringList& risultati, QString* errore = nullptr);
  // Agent and commission of a document, its rows and deadlines, in one transaction, then the
  // commission spread; `provv` -1 takes the agent's base commission. False when refused or
  // declined (errore empty).
  bool AssegnaProvvigione(qint64 documento, qint64 agente, double provv,
                          QString* errore = nullptr);
  // The e-invoice commands through the registered service (FatturaElettronicaElenco.h): the
  // error text to show, empty when all went well (FENonDisponibile without the service).
  QString AggiornaStatoFE();
  QString InviaFE();
  // The XML of the documents, each one's part of the errors to `dopoOgni` as soon as it is
  // done; then their rows show the number and state they were given.
  QString CreaXmlFE(const QList<qint64>& ids, const QString& cartella,
                    const std::function<void(const QString&)>& dopoOgni = {});
  // The rows of the documents re-read for what the e-invoice commands write to their heads.
  void RileggiNumeroEStatoFE(const QList<qint64>& ids);
  // The XML folder setting (FPA/DESTINAZIONE_XML) and its storing.
  QString CartellaXmlFE() const;
  void MemorizzaCartellaXmlFE(const QString& cartella);

  // The list to a workbook (.xlsx); false with the reason.
  bool Esporta(const QString& file, QString* errore = nullptr);
  // The wholesaler import of one coding: the documents chosen there, each a new document of
  // the type and causal given. The ids made; false when nothing was chosen or not available.
  bool DocumentiEsterni(int codifica, const QString& tipo, const QString& causale,
                        QList<qint64>* creati = nullptr, QString* errore = nullptr);

 private:
  void RigaDaSoggetto(qint64 h, const QString& riferimento, bool soloDiverso);
  QVariant Valore(const QString& campo) const;
  bool AggiornaLocale(const QString& assegnazioni, const QVariantList& valori, qint64 id);

  TDM_RK& dm_;
};

}  // namespace orv
