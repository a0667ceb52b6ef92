#pragma once
// The electronic invoice (FatturaPA 1.2) of the document loaded in a document data module: its
// text, the file name it is saved under, the transmission progressive it consumes and the
// anomalies that make it unfit to be sent. The text is then checked against the official
// schema: every violation is one more anomaly, so nothing the exchange system would refuse is
// saved or sent. Questions (stamp duty, withholding type, letter of intent) go through the data
// module's interaction.
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

namespace orv {

class IDocumentoDM;
class MemTable;
class TDM_RK;

// An element's value as the receiver takes it: trimmed, the accented letters spelled with an
// apostrophe, "&" as "E", upper-cased, only the allowed characters kept; with a maximum length
// also "<" as "min", ">" as "magg" and the cut. Not yet escaped.
QString ValoreElementoFPA(const QString& valore, int lunghezza_massima);
// Exactly `decimali` decimals, "." as separator, halves away from zero.
QString NumeroXML(int decimali, double valore);
// "IT" + the company's tax code + "_" + the progressive in base 36 on 5 characters + ".xml".
QString NomeFileFatturaPA(const QString& id_fiscale, qint64 progressivo);
// The causal's text in pieces the schema takes (200 characters each), already filtered.
QStringList PezziCausale(const QString& causale);

// The columns of the writer's lookups by statement: the driver reads the catalogue for each
// scaled numeric column at every record(). Kept by whoever writes many invoices in a row.
using ColonneLetture = std::map<QString, QSqlRecord>;

class ScritturaFatturaPA {
 public:
  ScritturaFatturaPA(TDM_RK& dm, IDocumentoDM& doc, ColonneLetture* colonne = nullptr);

  // `testo_xml` is emptied and receives the whole text (lines ending in CR LF); `appo_progr` the
  // progressive consumed (0 when none could be had: then no text and no name); `nome_file` the
  // file name. Anomalies are appended to `Log_Anomalie`.
  void CreaXMLPA(int codifica_art, QString& testo_xml, QString& nome_file, qint64& appo_progr,
                 QStringList& Log_Anomalie);
  // Called before a choice dialog is shown (the messages go through the interaction).
  std::function<void()> PrimaDiChiedere;

 private:
  void ScriviSezioneXML(const QString& riga, int indent);
  void ScriviElementoXML(const QString& tag, const QString& valore, int indent,
                         int lunghezza_massima = 0);
  void Anomalia(const QString& testo) { anomalie_->append(testo); }

  QVariant T(const char* campo) const;
  QString S(const char* campo) const { return T(campo).toString(); }
  double D(const char* campo) const { return T(campo).toDouble(); }
  // The first row of a lookup; an empty record when none (a read error is an anomaly).
  QSqlRecord Leggi(const QString& sql, const QVariantList& valori);
  QSqlRecord Aliquota(const QString& codice);

  bool ControllaBolloVirtuale();
  qint64 GetProgressivoInvioFPA();
  void ScriviIntestazione(const QSqlRecord& parametri, const QSqlRecord& cliente,
                          const QString& formato, qint64 progressivo, bool autofattura);
  void ScriviDatiGenerali(const QSqlRecord& tipodoc, const QSqlRecord& cliente);
  void ScriviRitenuta(const QSqlRecord& cliente);
  void ScriviDatiDocumentiCollegati(int blocco);
  void ScriviRighe(int codifica_art);
  void ScriviRiepiloghi();
  bool ScriviRiepilogoIVA(int slot);
  void ScriviRiepilogoIVATrasporto();
  void ScriviDichiarazioneIntento(int indent);
  void ScriviPagamenti();
  QString CausaleDocumento();
  QVariant GetCampoAliquotaTesta(const QString& campo);

  TDM_RK& dm_;
  IDocumentoDM& doc_;
  ColonneLetture* colonne_ = nullptr;
  MemTable* testa_ = nullptr;
  QString testo_;
  QStringList* anomalie_ = nullptr;
  QString intento_;  // "", "VAI AVANTI", "NON INSERIRE", "NON PREVISTA"
};

}  // namespace orv
