/*
 * Builds the FatturaPA XML of a loaded document and gathers what is wrong with it as anomaly
 * lines. CreaXMLPA drives the work: it settles the stamp duty, takes a sending number, reads the
 * lookups, appends the sections to testo_ in the order the schema demands and validates the
 * finished text. Element values pass through ScriviElementoXML, which filters and escapes them and
 * leaves out empty ones. The section writers share testa_, the anomaly list and intento_, so they
 * rely on CreaXMLPA having prepared these. Questions may be put to the user on the way, and some
 * answers are stored in the database.
 */
#include "einvoice/ScritturaFatturaPA.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>

#include "core/config/Configurazione.h"
#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "einvoice/SchemaFatturaPA.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// Decides whether DatiBollo also states the amount: ImportoBollo is written when the setting reads
// "S", BolloVirtuale in either case.
constexpr ChiaveConfig kForzaMostraBollo{cfg::Generale, "FORZA_MOSTRA_BOLLO", "S"};
// The beginning of a row description that is to take the place of the document's own causale;
// CausaleDocumento looks for it.
constexpr ChiaveConfig kRigaSuCausale{cfg::Generale, "RIGA_SU_CAUSALE", ""};

// Related-document blocks in the order they are written: block code, section, element.
struct BloccoCollegato {
  int codice;
  const char* sezione;
  const char* elemento;
};
// The array order is the output order, and the schema fixes it: DatiSAL (2.1.7) precedes DatiDDT
// (2.1.8), which is why code 16 stands before 15. Sorting by code would make the file invalid.
constexpr BloccoCollegato kBlocchi[] = {
    {10, "2.1.2", "DatiOrdineAcquisto"},   {11, "2.1.3", "DatiContratto"},
    {12, "2.1.4", "DatiConvenzione"},      {13, "2.1.5", "DatiRicezione"},
    {14, "2.1.6", "DatiFattureCollegate"}, {16, "2.1.7", "DatiSAL"},
    {15, "2.1.8", "DatiDDT"},
};

bool Vuoto(const QString& s) { return s.trimmed().isEmpty(); }

// The form that XML schema dates require. A null or invalid date gives an empty text, and
// ScriviElementoXML then leaves the element out.
QString DataXML(const QVariant& v) { return v.toDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The text as it may stand between tags: the filter keeps "<" and ">" in most values.
QString Escape(const QString& s) {
  QString r = s;
  // The ampersand goes first; replaced later, it would also hit the entities just made and turn
  // "&lt;" into "&amp;lt;".
  r.replace(u'&', QStringLiteral("&amp;"));
  r.replace(u'<', QStringLiteral("&lt;"));
  r.replace(u'>', QStringLiteral("&gt;"));
  return r;
}

QString Base36(qint64 n) {
  return QString::number(n, 36).toUpper();
}

// A value of a row of `t` by field name, without moving its cursor.
QVariant DiRiga(const MemTable& t, int riga, const char* campo) {
  // An unknown field reads as a null value, so callers see an empty text or 0 instead of an error.
  const int i = t.FindField(QString::fromLatin1(campo));
  return i < 0 ? QVariant() : t.ValoreRiga(riga, i);
}

// The values that stand for "no recipient code", an empty one included. With them the invoice
// carries the customer's certified mail address, if there is one, as PECDestinatario.
bool IpaSenzaCodice(const QString& ipa) {
  return ipa.isEmpty() || ipa == QLatin1String("000000") || ipa == QLatin1String("0000000") ||
         ipa == QLatin1String("999999");
}

}  // namespace

// Brings a value to the plain capital letters, digits and signs used in the file: accented small
// letters become a capital with an apostrophe, then a-z is raised and what remains outside the
// allowed set is dropped. "Società & C." becomes "SOCIETA' E C.". The result can be empty even
// when the input is not, so callers that need a text must test the result and not the input.
QString ValoreElementoFPA(const QString& valore, int lunghezza_massima) {
  QString v = valore.trimmed();
  static const QList<QPair<QString, QString>> sostituzioni = {
      {QStringLiteral("°"), QStringLiteral("'")},  {QStringLiteral("è"), QStringLiteral("E'")},
      {QStringLiteral("é"), QStringLiteral("E'")}, {QStringLiteral("ò"), QStringLiteral("O'")},
      {QStringLiteral("ç"), QStringLiteral("C'")}, {QStringLiteral("ì"), QStringLiteral("I'")},
      {QStringLiteral("ù"), QStringLiteral("U'")}, {QStringLiteral("à"), QStringLiteral("A'")},
      {QStringLiteral("&"), QStringLiteral("E")}};
  for (const auto& [da, a] : sostituzioni) v.replace(da, a);
  // A positive maximum also switches the angle brackets to words: "<5" becomes "MIN5". With 0 they
  // stay as they are and are escaped on writing, giving "&lt;5".
  if (lunghezza_massima > 0) {
    v.replace(u'<', QStringLiteral("min"));
    v.replace(u'>', QStringLiteral("magg"));
  }
  QString maiuscolo;
  maiuscolo.reserve(v.size());
  for (QChar c : v) maiuscolo += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
  maiuscolo = maiuscolo.trimmed();
  static const QString segni = QStringLiteral("_\\|!\"£$%/()@=?^[]<>;,:.-' \r\n");
  QString r;
  r.reserve(maiuscolo.size());
  // A character outside the set vanishes without a substitute: "5 €" ends as "5 " and, with a
  // maximum length, is trimmed to "5".
  for (QChar c : maiuscolo)
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || segni.contains(c)) r += c;
  // The cut comes last because the substitutions lengthen the text: one accented letter becomes
  // two characters, "<" becomes three.
  if (lunghezza_massima > 0) r = r.trimmed().left(lunghezza_massima);
  return r;
}

// Rounds first and formats afterwards, so that the programme's own rounding decides the digits and
// not the one of QString::number. The decimal separator is a point whatever the system's language,
// and there is no thousands separator. A value such as -0.001 with two decimals comes out as
// "0.00".
QString NumeroXML(int decimali, double valore) {
  RoundMio(valore, decimali, QStringLiteral("V"));
  if (valore == 0) valore = 0;  // no "-0.00"
  return QString::number(valore, 'f', decimali);
}

// The number is written in base 36 and padded to five characters: 1000 is 27 * 36 + 28, thus "RS",
// and the name ends in "_000RS.xml". Five such digits hold numbers up to 60466175.
QString NomeFileFatturaPA(const QString& id_fiscale, qint64 progressivo) {
  return QStringLiteral("IT") + id_fiscale + u'_' +
         Base36(progressivo).rightJustified(5, u'0').left(5) + QStringLiteral(".xml");
}

// Filters the whole text before cutting it, so the pieces are measured on the characters really
// written: 450 filtered characters give pieces of 200, 200 and 50. The cut can fall inside a word.
// Blank pieces are dropped, and a blank causale gives an empty list, hence no element.
QStringList PezziCausale(const QString& causale) {
  const QString v = ValoreElementoFPA(causale, 0);
  QStringList pezzi;
  for (int i = 0; i < v.size(); i += 200) {
    const QString p = v.mid(i, 200).trimmed();
    if (!p.isEmpty()) pezzi << p;
  }
  return pezzi;
}

// `colonne` may be null; Leggi then takes the column layout from each query anew. When given, the
// map belongs to the caller, can serve several documents and must outlive this object.
ScritturaFatturaPA::ScritturaFatturaPA(TDM_RK& dm, IDocumentoDM& doc, ColonneLetture* colonne)
    : dm_(dm), doc_(doc), colonne_(colonne) {}

// Appends a line of ready markup as it stands, without filter or escaping; values therefore belong
// in ScriviElementoXML. A text with neither bracket cannot be a tag, so it is shown to the user
// and not written.
void ScritturaFatturaPA::ScriviSezioneXML(const QString& riga, int indent) {
  if (!riga.contains(u'<') && !riga.contains(u'>')) {
    dm_.interazione().Messaggio(QStringLiteral("Errore apertura/chiusura sezione: ") + riga,
                                TMErrore, QStringLiteral("Ok"));
    return;
  }
  testo_ += QString(indent * 2, u' ') + riga + QStringLiteral("\r\n");
}

// The tag may come with or without its brackets and slash. A value that is empty after filtering
// writes nothing, which is how optional elements are skipped throughout; for a mandatory one the
// gap is found by the validation at the end of CreaXMLPA. Escaping follows the filter and its cut,
// so an entity can never be cut in half and the length counts real characters.
void ScritturaFatturaPA::ScriviElementoXML(const QString& tag, const QString& valore, int indent,
                                           int lunghezza_massima) {
  QString nome = tag;
  nome.remove(u'<').remove(u'>').remove(u'/');
  const QString v = ValoreElementoFPA(valore, lunghezza_massima);
  if (v.isEmpty()) return;
  testo_ += QString(indent * 2, u' ') + u'<' + nome + u'>' + Escape(v) + QStringLiteral("</") +
            nome + QStringLiteral(">\r\n");
}

// Reads a field of the document's header row, or a null value while no header is set.
QVariant ScritturaFatturaPA::T(const char* campo) const {
  return testa_ ? testa_->Value(QString::fromLatin1(campo)) : QVariant();
}

// Returns the first row of a query as a record of its own, still usable after the query is gone. A
// failed read adds an anomaly and returns an empty record, as does a query without rows; fields
// read from that give "" or 0, so callers go on without a test of their own.
QSqlRecord ScritturaFatturaPA::Leggi(const QString& sql, const QVariantList& valori) {
  QSqlQuery q(dm_.Connessione);
  QString errore;
  if (!ApriControllato(q, sql, ValoriSql(valori), &errore)) {
    Anomalia(QStringLiteral("Errore di lettura: ") + errore);
    return {};
  }
  if (!q.next()) return {};
  if (!colonne_) return q.record();
  // The column layout is remembered by the statement's text and each later read only fills in
  // values. This holds as long as the same text yields the same columns, so parameters must stay
  // placeholders: a value written into the text would add an entry for each value.
  auto c = colonne_->find(sql);
  if (c == colonne_->end()) c = colonne_->emplace(sql, q.record()).first;
  QSqlRecord r = c->second;
  // Overwrites each field, since the copy still carries the values of the row that first filled
  // the map.
  for (int i = 0; i < r.count(); ++i) r.setValue(i, q.value(i));
  return r;
}

// A blank code is answered without a query, so unused code slots cost nothing and raise no
// anomaly.
QSqlRecord ScritturaFatturaPA::Aliquota(const QString& codice) {
  if (codice.trimmed().isEmpty()) return {};
  return Leggi(QStringLiteral("select * from ALIVA where CODICE=?"), {codice});
}

// Compares the document's stamp duty with what its VAT codes call for: the first of the four codes
// with a positive BOLLOVIRTUALE gives the amount. True means there was nothing to ask, either
// because a stamp is already there or because no code wants one. After the question the result is
// false whichever button was pressed; CreaXMLPA does not use it and goes on.
bool ScritturaFatturaPA::ControllaBolloVirtuale() {
  if (D("SPESEBOLLI") > 0) return true;
  double bollo = 0;
  for (int n = 1; n <= 4 && bollo <= 0; ++n) {
    const QString codice = T(QStringLiteral("CODIVA%1").arg(n).toLatin1().constData()).toString();
    if (codice.isEmpty()) continue;
    bollo = Aliquota(codice).value(QStringLiteral("BOLLOVIRTUALE")).toDouble();
  }
  if (bollo <= 0) return true;
  const int r = dm_.interazione().Messaggio(
      QStringLiteral("Attenzione! Possibile importo BOLLO VIRTUALE non coerente.\rIn base ai "
                     "codici IVA utilizzati nel documento è previsto il pagamento di bollo "
                     "virtuale per un importo pari a € ") +
          formatoNumero(bollo, 2) +
          QStringLiteral("\r1 - Apponi il bollo e prosegui\r2 - Ignora questo messaggio"),
      TMAvviso, QStringLiteral("1;2"), QStringLiteral("Attenzione"));
  if (r == PrimoPulsante) {
    QString errore;
    // The database comes first: if the update fails, the row in memory keeps its old amount and
    // the XML shows no stamp that was not stored.
    if (!EseguiControllato(dm_.Connessione,
                           QStringLiteral("update DOCT set SPESEBOLLI=? where PROGRESSIVO=?"),
                           {bollo, T("PROGRESSIVO")}, &errore)) {
      Anomalia(QStringLiteral("Impossibile memorizzare il bollo: ") + errore);
      return false;
    }
    // The dataset's Tag is borrowed for the duration of the change and put back afterwards, so
    // later edits behave as before.
    const int tag = testa_->Tag;
    testa_->Tag = 1;  // only the stamp changes: no defaults, no totals
    // A row already being edited is left in that state and simply takes the value before the Post.
    if (testa_->State() == StatoDataSet::Consultazione) testa_->Edit();
    testa_->SetValue(QStringLiteral("SPESEBOLLI"), bollo);
    testa_->Post();
    testa_->Tag = tag;
  }
  return false;
}

// Returns the next sending number, or 0 when a step fails. The steps hang on one chain that stops
// at the first failure, and the commit is its last link, so no number is returned that was not
// made durable. An empty counter counts as 0 and gives 1. The number is used up here, before the
// XML exists: a document that later turns out to have anomalies leaves a gap in the series.
qint64 ScritturaFatturaPA::GetProgressivoInvioFPA() {
  // The increment locks the row until the read and the commit: two desks never share a number.
  TransazioneFb transazione(dm_.Connessione);
  QVariant v;
  if (!transazione.aperta() ||
      !EseguiControllato(dm_.Connessione,
                         QStringLiteral("update PARAMETRI set FPA_PROGR = coalesce(FPA_PROGR, 0) + 1")) ||
      !PrimoValore(dm_.Connessione, QStringLiteral("select first 1 FPA_PROGR from PARAMETRI"), {},
                   &v) ||
      !v.isValid() || v.toLongLong() <= 0 || !transazione.conferma())
    return 0;
  return v.toLongLong();
}

// A field of the header's first VAT code. When the code is blank or unknown, the rate reads as 0
// and other fields as an empty text.
QVariant ScritturaFatturaPA::GetCampoAliquotaTesta(const QString& campo) {
  const QSqlRecord r = Aliquota(S("CODIVA1"));
  if (r.isEmpty()) return campo == QLatin1String("ALIQUOTA") ? QVariant(0.0) : QVariant(QString());
  return r.value(campo);
}

// Produces the text, the file name and the sending number of the loaded document, with problems
// added to Log_Anomalie. Results are emptied first, so a stop before the number leaves them blank.
// Anomalies found later do not stop the writing: one run gathers as many as possible and the text
// is still returned, so the caller must look at the log before using it.
void ScritturaFatturaPA::CreaXMLPA(int codifica_art, QString& testo_xml, QString& nome_file,
                                   qint64& appo_progr, QStringList& Log_Anomalie) {
  testo_xml.clear();
  nome_file.clear();
  appo_progr = 0;
  testo_.clear();
  anomalie_ = &Log_Anomalie;
  // Forgets the answer about the declaration of intent, so the question is put again for each
  // document.
  intento_.clear();
  testa_ = doc_.TMemTesta();
  if (!testa_ || testa_->IsEmpty()) {
    Anomalia(QStringLiteral("Nessun documento caricato."));
    return;
  }

  // Must precede the writing of the general data, which reads SPESEBOLLI for DatiBollo and has to
  // see a stamp added here.
  ControllaBolloVirtuale();
  const qint64 progressivo = GetProgressivoInvioFPA();
  if (progressivo <= 0) {
    Anomalia(QStringLiteral("Impossibile ottenere il progressivo di invio"));
    return;
  }
  appo_progr = progressivo;

  const QSqlRecord parametri = Leggi(QStringLiteral("select first 1 * from PARAMETRI"), {});
  const auto P = [&parametri](const char* c) {
    return parametri.value(QString::fromLatin1(c)).toString();
  };
  // The VAT number identifies the company in the file name; the tax code replaces it when that is
  // blank.
  const QString id_azienda = Vuoto(P("PIVA")) ? P("CFISC").trimmed() : P("PIVA").trimmed();
  nome_file = NomeFileFatturaPA(id_azienda, progressivo);

  // An unknown customer yields an empty record: the office code then reads as blank, the format
  // becomes FPR12 and the recipient code is written as seven zeros.
  const QSqlRecord cliente =
      Leggi(QStringLiteral("select * from SOGGETTI where IDENTIFICATIVO=?"), {S("ID_CLI")});
  const QSqlRecord tipodoc =
      Leggi(QStringLiteral("select * from TIPODOCEM where CODICE=?"), {S("TIPODOC")});
  if (Vuoto(tipodoc.value(QStringLiteral("TIPODOCPA")).toString()))
    Anomalia(QStringLiteral("TIPOLOGIA DOCUMENTO (NOMENCLATURA FATTURE ELETTRONICHE) NON IMPOSTATO"));
  // A self-invoice turns the two parties round in the header and has no payment block.
  const bool autofattura =
      tipodoc.value(QStringLiteral("AUTOFATTURA")).toString().trimmed() == QLatin1String("S");
  const QString ipa = cliente.value(QStringLiteral("IPA")).toString().trimmed();
  // Office codes of public bodies have six characters and need the FPA12 format; the other
  // lengths, blank included, go out as FPR12. The same text is used for the versione attribute and
  // for FormatoTrasmissione, which have to agree.
  const QString formato = ipa.size() == 6 ? QStringLiteral("FPA12") : QStringLiteral("FPR12");

  ScriviSezioneXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0);
  ScriviSezioneXML(
      QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"fatturapa_v1.2.xsl\"?>"), 0);
  ScriviSezioneXML(
      QStringLiteral("<p:FatturaElettronica versione=\"%1\" "
                     "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
                     "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">")
          .arg(formato),
      0);
  // From here the calls follow the sequence of the schema. A block moved elsewhere would still be
  // written, but the validation below would reject the text.
  ScriviIntestazione(parametri, cliente, formato, progressivo, autofattura);
  ScriviSezioneXML(QStringLiteral("<FatturaElettronicaBody>"), 1);
  ScriviDatiGenerali(tipodoc, cliente);
  ScriviSezioneXML(QStringLiteral("<DatiBeniServizi>"), 2);
  ScriviRighe(codifica_art);
  ScriviRiepiloghi();
  ScriviSezioneXML(QStringLiteral("</DatiBeniServizi>"), 2);
  if (!autofattura) ScriviPagamenti();
  ScriviSezioneXML(QStringLiteral("</FatturaElettronicaBody>"), 1);
  ScriviSezioneXML(QStringLiteral("</p:FatturaElettronica>"), 0);

  // The text is checked in the encoding that its first line declares. Schema errors join the
  // anomalies already found, so an omitted mandatory element can show up twice: once by its field,
  // once by the schema.
  for (const ErroreXML& e : ValidaFatturaPA(testo_.toUtf8()))
    Anomalia(QStringLiteral("Schema FatturaPA: ") + TestoErroreXML(e));
  testo_xml = testo_;
  anomalie_ = nullptr;
}

// Writes the transmission data and the two parties. For an ordinary invoice the company from
// PARAMETRI is the seller and the header's customer the buyer; for a self-invoice the roles are
// exchanged, with the customer's fields as seller and the company as buyer. The two branches
// differ in their sources and checks, so a change to one party's elements usually has to be made
// in both.
void ScritturaFatturaPA::ScriviIntestazione(const QSqlRecord& parametri, const QSqlRecord& cliente,
                                            const QString& formato, qint64 progressivo,
                                            bool autofattura) {
  const auto P = [&parametri](const char* c) {
    return parametri.value(QString::fromLatin1(c)).toString();
  };
  const auto C = [&cliente](const char* c) {
    return cliente.value(QString::fromLatin1(c)).toString();
  };
  const QString ipa = C("IPA").trimmed();
  const QString nazione1 = S("NAZIONE1").trimmed();
  // A blank country means Italy; otherwise the first two characters serve as the country code.
  const QString paese1 = nazione1.isEmpty() ? QStringLiteral("IT") : nazione1.left(2);
  const QString piva1 = S("PIVA1"), cfisc1 = S("CFISC1");

  ScriviSezioneXML(QStringLiteral("<FatturaElettronicaHeader>"), 1);
  ScriviSezioneXML(QStringLiteral("<DatiTrasmissione>"), 2);
  ScriviSezioneXML(QStringLiteral("<IdTrasmittente>"), 3);
  if (!autofattura) {
    // A missing value is reported and the writing goes on, so that the user learns of the gaps in
    // one go and not one at a time.
    if (P("NAZIONE").isEmpty())
      Anomalia(QStringLiteral("CedentePrestatore-->IdFiscaleIVA-->IdPaese  ASSENTE (inserire "
                              "sigla nazione in parametri)  "));
    ScriviElementoXML(QStringLiteral("IdPaese"), P("NAZIONE"), 4);
    if (Vuoto(P("PIVA")) && Vuoto(P("CFISC")))
      Anomalia(QStringLiteral("CedentePrestatore-->IdFiscaleIVA-->IdCodice  ASSENTE (inserire "
                              "p.iva e/o c.fisc in parametri)  "));
    // Falls back on the tax code when the company has no VAT number; the anomaly above appears
    // only when both are blank.
    ScriviElementoXML(QStringLiteral("IdCodice"), Vuoto(P("PIVA")) ? P("CFISC") : P("PIVA"), 4);
  } else {
    ScriviElementoXML(QStringLiteral("IdPaese"), paese1, 4);
    if (Vuoto(piva1) && Vuoto(cfisc1))
      Anomalia(QStringLiteral("CedentePrestatore (inverso) -->IdFiscaleIVA-->IdCodice  ASSENTE"));
    ScriviElementoXML(QStringLiteral("IdCodice"), Vuoto(piva1) ? cfisc1 : piva1, 4);
  }
  ScriviSezioneXML(QStringLiteral("</IdTrasmittente>"), 3);
  ScriviElementoXML(QStringLiteral("ProgressivoInvio"), QString::number(progressivo), 3);
  ScriviElementoXML(QStringLiteral("FormatoTrasmissione"), formato, 3);
  // Seven zeros are the customary code for a recipient without one.
  ScriviElementoXML(QStringLiteral("CodiceDestinatario"),
                    ipa.isEmpty() ? QStringLiteral("0000000") : ipa, 3);
  // The block is opened only when it has something to hold, because its elements are skipped when
  // empty and would leave an empty pair of tags.
  if (!autofattura && (!Vuoto(P("TELEF")) || !Vuoto(P("EMAIL")))) {
    ScriviSezioneXML(QStringLiteral("<ContattiTrasmittente>"), 3);
    ScriviElementoXML(QStringLiteral("Telefono"), P("TELEF"), 4);
    ScriviElementoXML(QStringLiteral("Email"), P("EMAIL"), 4);
    ScriviSezioneXML(QStringLiteral("</ContattiTrasmittente>"), 3);
  }
  if (IpaSenzaCodice(ipa)) ScriviElementoXML(QStringLiteral("PECDestinatario"), C("EMAILCERT"), 3);
  ScriviSezioneXML(QStringLiteral("</DatiTrasmissione>"), 2);

  ScriviSezioneXML(QStringLiteral("<CedentePrestatore>"), 2);
  ScriviSezioneXML(QStringLiteral("<DatiAnagrafici>"), 3);
  if (!autofattura) {
    ScriviSezioneXML(QStringLiteral("<IdFiscaleIVA>"), 4);
    ScriviElementoXML(QStringLiteral("IdPaese"), P("NAZIONE"), 5);
    ScriviElementoXML(QStringLiteral("IdCodice"), Vuoto(P("PIVA")) ? P("CFISC") : P("PIVA"), 5);
    ScriviSezioneXML(QStringLiteral("</IdFiscaleIVA>"), 4);
    if (!Vuoto(P("CFISC"))) ScriviElementoXML(QStringLiteral("CodiceFiscale"), P("CFISC"), 4);
    ScriviSezioneXML(QStringLiteral("<Anagrafica>"), 4);
    ScriviElementoXML(QStringLiteral("Denominazione"), P("RAGSOC"), 5);
    ScriviSezioneXML(QStringLiteral("</Anagrafica>"), 4);
    if (P("ALBO_REGFISC").isEmpty())
      Anomalia(QStringLiteral("CedentePrestatore-->Regime fiscale  ASSENTE (inserire sigla in "
                              "parametri)  "));
    ScriviElementoXML(QStringLiteral("RegimeFiscale"), P("ALBO_REGFISC"), 4);
    ScriviSezioneXML(QStringLiteral("</DatiAnagrafici>"), 3);
    ScriviSezioneXML(QStringLiteral("<Sede>"), 3);
    // Triples of element, PARAMETRI field and the name shown in the anomaly. The order is that of
    // the schema's address block.
    const QList<std::tuple<const char*, const char*, const char*>> sede = {
        {"Indirizzo", "INDIRIZZO", "Indirizzo"}, {"CAP", "CAP", "CAP"},
        {"Comune", "CITTA", "Città"},            {"Provincia", "PROV", "Provincia"}};
    for (const auto& [elemento, campo, nome] : sede) {
      if (P(campo).isEmpty())
        Anomalia(QStringLiteral("CedentePrestatore-->%1  ASSENTE (inserire in parametri)  ")
                     .arg(QString::fromUtf8(nome)));
      ScriviElementoXML(QString::fromLatin1(elemento), P(campo), 4);
    }
    ScriviElementoXML(QStringLiteral("Nazione"), P("NAZIONE"), 4);
    ScriviSezioneXML(QStringLiteral("</Sede>"), 3);
    if (!Vuoto(P("TELEF")) || !Vuoto(P("FAX")) || !Vuoto(P("EMAIL"))) {
      ScriviSezioneXML(QStringLiteral("<Contatti>"), 3);
      ScriviElementoXML(QStringLiteral("Telefono"), P("TELEF"), 4);
      ScriviElementoXML(QStringLiteral("Fax"), P("FAX"), 4);
      ScriviElementoXML(QStringLiteral("Email"), P("EMAIL"), 4);
      ScriviSezioneXML(QStringLiteral("</Contatti>"), 3);
    }
  } else {
    ScriviSezioneXML(QStringLiteral("<IdFiscaleIVA>"), 4);
    ScriviElementoXML(QStringLiteral("IdPaese"), paese1, 5);
    ScriviElementoXML(QStringLiteral("IdCodice"), Vuoto(piva1) ? cfisc1 : piva1, 5);
    ScriviSezioneXML(QStringLiteral("</IdFiscaleIVA>"), 4);
    if (!Vuoto(cfisc1)) ScriviElementoXML(QStringLiteral("CodiceFiscale"), cfisc1, 4);
    ScriviSezioneXML(QStringLiteral("<Anagrafica>"), 4);
    ScriviElementoXML(QStringLiteral("Denominazione"), S("RAGSOC1"), 5);
    ScriviSezioneXML(QStringLiteral("</Anagrafica>"), 4);
    if (C("REGFISC").isEmpty())
      Anomalia(QStringLiteral("CedentePrestatore-->Regime fiscale  ASSENTE"));
    ScriviElementoXML(QStringLiteral("RegimeFiscale"), C("REGFISC"), 4);
    ScriviSezioneXML(QStringLiteral("</DatiAnagrafici>"), 3);
    ScriviSezioneXML(QStringLiteral("<Sede>"), 3);
    const QList<std::tuple<const char*, const char*, const char*>> sede = {
        {"Indirizzo", "INDIRIZZO1", "Indirizzo"}, {"CAP", "CAP1", "CAP"},
        {"Comune", "CITTA1", "Città"},            {"Provincia", "PROV1", "Provincia"},
        {"Nazione", "NAZIONE1", "Nazione"}};
    for (const auto& [elemento, campo, nome] : sede) {
      if (S(campo).isEmpty())
        Anomalia(QStringLiteral("CedentePrestatore-->%1  ASSENTE").arg(QString::fromUtf8(nome)));
      ScriviElementoXML(QString::fromLatin1(elemento), S(campo), 4);
    }
    ScriviSezioneXML(QStringLiteral("</Sede>"), 3);
  }
  ScriviSezioneXML(QStringLiteral("</CedentePrestatore>"), 2);

  ScriviSezioneXML(QStringLiteral("<CessionarioCommittente>"), 2);
  ScriviSezioneXML(QStringLiteral("<DatiAnagrafici>"), 3);
  const QString manca_cliente = QStringLiteral("  ASSENTE (inserire in anagrafica cliente)  ");
  // Both branches below fill this list and one loop writes it after the personal data, where the
  // schema wants the address. An empty name marks an entry that is not checked: the country, which
  // has a default.
  QList<std::tuple<QString, QString, QString>> sede;  // element, value, name in the anomaly
  if (!autofattura) {
    // A customer without a VAT number is identified by the tax code alone, so the whole
    // IdFiscaleIVA block is left out.
    if (!Vuoto(piva1)) {
      ScriviSezioneXML(QStringLiteral("<IdFiscaleIVA>"), 4);
      ScriviElementoXML(QStringLiteral("IdPaese"), paese1, 5);
      ScriviElementoXML(QStringLiteral("IdCodice"), piva1, 5);
      ScriviSezioneXML(QStringLiteral("</IdFiscaleIVA>"), 4);
    }
    const QString c1 = cfisc1.trimmed(), c2 = S("CFISC2").trimmed();
    const QString p1 = piva1.trimmed(), p2 = S("PIVA2").trimmed();
    // The goods destination's tax code stands for the holder's when both are the same firm.
    const QString cf = (!c2.isEmpty() && c2 != c1 && p2 == p1) ? c2 : c1;
    ScriviElementoXML(QStringLiteral("CodiceFiscale"), cf, 4);
    if (c1.isEmpty() && p1.isEmpty())
      Anomalia(QStringLiteral("CessionarioCommittente-->Partita IVA e Codice Fiscale  ASSENTI "
                              "(inserire in anagrafica cliente)  "));
    // Only customers with a VAT number must have a recipient code or certified mail address; for
    // others the absence of both is accepted.
    if (!p1.isEmpty() && (ipa.isEmpty() || ipa == QLatin1String("000000") ||
                          ipa == QLatin1String("999999")) &&
        C("EMAILCERT").trimmed().isEmpty())
      Anomalia(QStringLiteral("CessionarioCommittente-->Assenti sia codice univoco che PEC "
                              "(inserire in anagrafica cliente)  "));
    if (Vuoto(S("RAGSOC1")))
      Anomalia(QStringLiteral("CessionarioCommittente-->Denominazione") + manca_cliente);
    ScriviSezioneXML(QStringLiteral("<Anagrafica>"), 4);
    ScriviElementoXML(QStringLiteral("Denominazione"), S("RAGSOC1"), 5);
    ScriviSezioneXML(QStringLiteral("</Anagrafica>"), 4);
    sede = {{QStringLiteral("Indirizzo"), S("INDIRIZZO1"), QStringLiteral("Indirizzo")},
            {QStringLiteral("CAP"), S("CAP1"), QStringLiteral("CAP")},
            {QStringLiteral("Comune"), S("CITTA1"), QStringLiteral("CITTA")}};
    // The province is written and demanded for Italian addresses only. With NAZIONE1 "DE" the
    // entry is not in the list, so its absence raises no anomaly.
    if (nazione1.isEmpty() || nazione1 == QLatin1String("IT"))
      sede.append({QStringLiteral("Provincia"), S("PROV1"), QStringLiteral("Provincia")});
    sede.append({QStringLiteral("Nazione"), paese1, QString()});
  } else {
    const QString nazione = P("NAZIONE").trimmed();
    const QString paese = nazione.isEmpty() ? QStringLiteral("IT") : nazione.left(2);
    if (!Vuoto(P("PIVA"))) {
      ScriviSezioneXML(QStringLiteral("<IdFiscaleIVA>"), 4);
      ScriviElementoXML(QStringLiteral("IdPaese"), paese, 5);
      ScriviElementoXML(QStringLiteral("IdCodice"), P("PIVA"), 5);
      ScriviSezioneXML(QStringLiteral("</IdFiscaleIVA>"), 4);
    }
    if (Vuoto(P("RAGSOC")))
      Anomalia(QStringLiteral("CessionarioCommittente-->Denominazione") + manca_cliente);
    ScriviSezioneXML(QStringLiteral("<Anagrafica>"), 4);
    ScriviElementoXML(QStringLiteral("Denominazione"), P("RAGSOC"), 5);
    ScriviSezioneXML(QStringLiteral("</Anagrafica>"), 4);
    sede = {{QStringLiteral("Indirizzo"), P("INDIRIZZO"), QStringLiteral("Indirizzo")},
            {QStringLiteral("CAP"), P("CAP"), QStringLiteral("CAP")},
            {QStringLiteral("Comune"), P("CITTA"), QStringLiteral("CITTA")},
            {QStringLiteral("Provincia"), P("PROV"), QStringLiteral("Provincia")},
            {QStringLiteral("Nazione"), paese, QString()}};
  }
  ScriviSezioneXML(QStringLiteral("</DatiAnagrafici>"), 3);
  ScriviSezioneXML(QStringLiteral("<Sede>"), 3);
  for (const auto& [elemento, valore, nome] : sede) {
    if (!nome.isEmpty() && Vuoto(valore))
      Anomalia(QStringLiteral("CessionarioCommittente-->") + nome + manca_cliente);
    ScriviElementoXML(elemento, valore, 4);
  }
  ScriviSezioneXML(QStringLiteral("</Sede>"), 3);
  ScriviSezioneXML(QStringLiteral("</CessionarioCommittente>"), 2);
  // Declares that the invoice was issued by the buyer, as is the case with a self-invoice; an
  // ordinary one has no such element.
  if (autofattura) ScriviElementoXML(QStringLiteral("SoggettoEmittente"), QStringLiteral("CC"), 2);
  ScriviSezioneXML(QStringLiteral("</FatturaElettronicaHeader>"), 1);
}

// Writes the document's type, date, number, withholding, stamp, total and causale, followed by the
// related documents. Optional parts appear only when their amount is not 0, at the place the
// schema gives them: withholding before stamp, and both before the total.
void ScritturaFatturaPA::ScriviDatiGenerali(const QSqlRecord& tipodoc, const QSqlRecord& cliente) {
  ScriviSezioneXML(QStringLiteral("<DatiGenerali>"), 2);
  ScriviSezioneXML(QStringLiteral("<DatiGeneraliDocumento>"), 3);
  ScriviElementoXML(QStringLiteral("TipoDocumento"),
                    tipodoc.value(QStringLiteral("TIPODOCPA")).toString(), 4);
  ScriviElementoXML(QStringLiteral("Divisa"), QStringLiteral("EUR"), 4);
  ScriviElementoXML(QStringLiteral("Data"), DataXML(T("DATAEMISS")), 4);
  ScriviElementoXML(QStringLiteral("Numero"), S("NUMERAZIONE"), 4);
  if (D("RITACC") != 0) ScriviRitenuta(cliente);
  if (D("SPESEBOLLI") != 0) {
    ScriviSezioneXML(QStringLiteral("<DatiBollo>"), 4);
    ScriviElementoXML(QStringLiteral("BolloVirtuale"), QStringLiteral("SI"), 5);
    if (IniLeggiValore(dm_.FILE_CONFIGURAZIONE, kForzaMostraBollo) == QLatin1String("S"))
      ScriviElementoXML(QStringLiteral("ImportoBollo"), NumeroXML(2, D("SPESEBOLLI")), 5);
    ScriviSezioneXML(QStringLiteral("</DatiBollo>"), 4);
  }
  // The total is taken before the withholding is deducted; the withheld amount is stated on its
  // own in DatiRitenuta.
  ScriviElementoXML(QStringLiteral("ImportoTotaleDocumento"),
                    NumeroXML(2, D("TOTALEALORDORITENUTA")), 4);
  // The schema takes at most 200 characters per Causale, as many Causale as needed.
  for (const QString& pezzo : PezziCausale(CausaleDocumento()))
    ScriviElementoXML(QStringLiteral("Causale"), pezzo, 4);
  ScriviSezioneXML(QStringLiteral("</DatiGeneraliDocumento>"), 3);
  // A call without matching rows writes nothing, so the table can be walked through for each
  // document.
  for (const BloccoCollegato& b : kBlocchi) ScriviDatiDocumentiCollegati(b.codice);
  ScriviSezioneXML(QStringLiteral("</DatiGenerali>"), 2);
}

// The first row whose description begins with the configured text supplies the causale, with that
// beginning included; the comparison is case-sensitive. Without the setting, without rows or
// without a match, the header's own causale is used.
QString ScritturaFatturaPA::CausaleDocumento() {
  const QString inizio = IniLeggiValore(dm_.FILE_CONFIGURAZIONE, kRigaSuCausale);
  MemTable* righe = doc_.TMemDett();
  // An empty setting has to be excluded, because startsWith is true of an empty text and the first
  // row would be taken.
  if (!inizio.isEmpty() && righe) {
    for (int r = 0; r < righe->RecordCount(); ++r) {
      const QString d = DiRiga(*righe, r, "DESCRIZIONE").toString();
      if (d.startsWith(inizio)) return d;
    }
  }
  return S("_Causale");
}

// Takes the type and causale of the withholding from the description or, when the type is not
// there, from the user. "RT02-ZO" splits into type "RT02" (four characters) and causale "ZO" (two
// from position 5). A description that does not begin with "RT0" is read as a causale alone, from
// its first two characters, and the type is asked for.
void ScritturaFatturaPA::ScriviRitenuta(const QSqlRecord& cliente) {
  const QString descrizione = S("DESCRIZIONERITENUTA").trimmed();
  QString tipo = descrizione.left(4);
  QString causale = descrizione.mid(5, 2);
  if (!tipo.startsWith(QLatin1String("RT0"))) {
    causale = descrizione.left(2);
    const QStringList voci = {QStringLiteral("RT01 - ritenuta persone fisiche"),
                              QStringLiteral("RT02 - ritenuta persone giuridiche"),
                              QStringLiteral("RT03 - contributo INPS"),
                              QStringLiteral("RT04 - contributo ENASARCO"),
                              QStringLiteral("RT05 - contributo ENPAM"),
                              QStringLiteral("RT06 - altro contributo previdenziale")};
    // Picks the line proposed in the dialog: legal persons (index 1, RT02) when there is a VAT
    // number, no tax code, an office code or a name beginning with "CONDOM"; otherwise natural
    // persons (index 0, RT01).
    const bool giuridica = !Vuoto(S("PIVA1")) || Vuoto(S("CFISC1")) ||
                           !Vuoto(cliente.value(QStringLiteral("IPA")).toString()) ||
                           S("RAGSOC1").trimmed().toUpper().startsWith(QLatin1String("CONDOM"));
    QVariant scelta;
    tipo.clear();
    // An optional hook of the caller, run only when this dialog is really about to appear.
    if (PrimaDiChiedere) PrimaDiChiedere();
    if (dm_.DoDialogs(9, QStringLiteral("Tipo Ritenuta (2.1.1.5.1)"), voci, QVariant(),
                      QVariantList{giuridica ? 1 : 0}, scelta, true) == 1) {
      // The choice may arrive as a list or as a single value; the fallback covers the second. An
      // index outside the list leaves the type empty, as a cancelled dialog does, and that becomes
      // an anomaly below.
      const int i = scelta.toList().value(0, scelta).toInt();
      if (i >= 0 && i < voci.size()) tipo = voci.at(i).left(4);
    }
    if (!tipo.isEmpty() &&
        dm_.interazione().Messaggio(
            QStringLiteral("Si desidera memorizzare questa impostazione nell'anagrafica del "
                           "cliente?"),
            TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante) {
      QString errore;
      // Stores the answer in the form that this method splits above, type, dash and causale, on
      // the customer's record and on those that have it as parent. A failed update is an anomaly,
      // although the type chosen still goes into this XML.
      if (!EseguiControllato(dm_.Connessione,
                             QStringLiteral("update SOGGETTI set RITENUTA=? where PROGRESSIVO=? "
                                            "or IDPADRE=?"),
                             {tipo + u'-' + causale, T("FILIDESTDOC"), T("FILIDESTDOC")}, &errore))
        Anomalia(QStringLiteral("Impossibile memorizzare il tipo di ritenuta: ") + errore);
    }
  }
  if (tipo.isEmpty())
    Anomalia(QStringLiteral("Dati ritenuta 2.1.1.5.1 codice RTxx non valorizzato "));
  if (causale.trimmed().isEmpty())
    Anomalia(QStringLiteral("Causale ritenuta 2.1.1.5.4 non valorizzata correttamente "));
  ScriviSezioneXML(QStringLiteral("<DatiRitenuta>"), 4);
  ScriviElementoXML(QStringLiteral("TipoRitenuta"), tipo, 5);
  ScriviElementoXML(QStringLiteral("ImportoRitenuta"), NumeroXML(2, D("RITACC")), 5);
  ScriviElementoXML(QStringLiteral("AliquotaRitenuta"), NumeroXML(2, D("PERCENTRITENUTA")), 5);
  ScriviElementoXML(QStringLiteral("CausalePagamento"), causale, 5);
  ScriviSezioneXML(QStringLiteral("</DatiRitenuta>"), 4);
}

// Writes one block for each row of the related-documents table whose SEZIONE is that of the
// requested code. Several rows of a section give several blocks in row order. An unknown code, or
// a document without the table, writes nothing.
void ScritturaFatturaPA::ScriviDatiDocumentiCollegati(int blocco) {
  MemTable* fpa = doc_.TMemFPA();
  if (!fpa) return;
  const BloccoCollegato* b = nullptr;
  for (const BloccoCollegato& x : kBlocchi)
    if (x.codice == blocco) b = &x;
  if (!b) return;
  const auto valore = [fpa](int r, const char* c) { return DiRiga(*fpa, r, c); };
  // Writes one child element from a field of the row. Null fields are skipped, dates take the XML
  // form, and a positive length cuts the text before it is written.
  const auto figlio = [&](int r, const char* elemento, const char* campo, int lunghezza) {
    const QVariant v = valore(r, campo);
    if (v.isNull()) return;
    QString testo = v.metaType().id() == QMetaType::QDate ? DataXML(v) : v.toString();
    if (lunghezza > 0) testo = testo.left(lunghezza).trimmed();
    ScriviElementoXML(QString::fromLatin1(elemento), testo, 4);
  };
  for (int r = 0; r < fpa->RecordCount(); ++r) {
    if (valore(r, "SEZIONE").toString().trimmed() != QLatin1String(b->sezione)) continue;
    ScriviSezioneXML(u'<' + QString::fromLatin1(b->elemento) + u'>', 3);
    if (blocco == 15) {
      figlio(r, "NumeroDDT", "NR_DDT", 0);
      figlio(r, "DataDDT", "DATA_DDT", 0);
      figlio(r, "RiferimentoNumeroLinea", "RIFTOLINEA_DDT", 0);
    } else if (blocco == 16) {
      figlio(r, "RiferimentoFase", "FASELAVORO", 3);
    } else {
      // The order of the children is that of the schema, and the lengths of 20 are its limits for
      // IdDocumento and NumItem.
      figlio(r, "RiferimentoNumeroLinea", "RIFTOLINEA", 0);
      figlio(r, "IdDocumento", "IDDOCUMENTO", 20);
      figlio(r, "Data", "DATADOC", 0);
      figlio(r, "NumItem", "NUMITEM", 20);
      figlio(r, "CodiceCommessaConvenzione", "CONVENZIONE", 0);
      figlio(r, "CodiceCUP", "CUP", 0);
      figlio(r, "CodiceCIG", "CIG", 0);
    }
    ScriviSezioneXML(QStringLiteral("</") + QString::fromLatin1(b->elemento) + u'>', 3);
  }
}

// Writes the document's rows, then the transport charge, then the lines of the notes, the last two
// as extra rows numbered after the real ones. `codifica_art` chooses which article code is shown.
// A document without rows can still get the extra ones, starting from number 10.
void ScritturaFatturaPA::ScriviRighe(int codifica_art) {
  MemTable* righe = doc_.TMemDett();
  const int n = righe ? righe->RecordCount() : 0;
  const double ritacc = D("RITACC");
  int ultima = 0;
  for (int r = 0; r < n; ++r) {
    const auto V = [&](const char* c) { return DiRiga(*righe, r, c); };
    // Taken before the rows to skip are sorted out, so the extra rows are numbered after the last
    // row even when that one is not printed.
    ultima = V("NRIGA").toInt();
    if (V("STAMPALO").toString() == QLatin1String("N")) continue;
    const QString descrizione = V("DESCRIZIONE").toString();
    const double qta = V("QTA").toDouble(), prezzo = V("PREZZO").toDouble();
    // A row with no text, quantity or price has nothing to say; one with a text stays even at
    // zero, as a descriptive row.
    if (Vuoto(descrizione) && qta + 2 * prezzo == 0) continue;
    // Rows excluded from the calculation keep their text and quantity but show zero prices, with
    // no discounts, withholding mark or declaration of intent.
    const bool prezzata = V("CALCOLALO").toString() != QLatin1String("N");
    const double netto = V("PREZZONETTO").toDouble(), totale = V("TOTPARZ").toDouble();
    ScriviSezioneXML(QStringLiteral("<DettaglioLinee>"), 3);
    ScriviElementoXML(QStringLiteral("NumeroLinea"), V("NRIGA").toString(), 4);
    QString codice;
    // A value outside 1 to 4 leaves the code empty, and the CodiceArticolo block is then left out.
    switch (codifica_art) {
      case 1: codice = V("CODCOMPOSTO").toString(); break;
      case 2: codice = V("_CODALTERNATIVO").toString(); break;
      case 3: codice = V("ARTICOLO").toString(); break;
      case 4: codice = V("_CODBREVE").toString(); break;
      default: break;
    }
    codice = codice.left(35).trimmed();
    // Free rows have no article number above 0 and so carry no code, even if a text is found in
    // the chosen field.
    if (V("ARTICOLO").toLongLong() > 0 && !codice.isEmpty()) {
      ScriviSezioneXML(QStringLiteral("<CodiceArticolo>"), 4);
      ScriviElementoXML(QStringLiteral("CodiceTipo"), QStringLiteral("COD"), 5);
      ScriviElementoXML(QStringLiteral("CodiceValore"), codice, 5);
      ScriviSezioneXML(QStringLiteral("</CodiceArticolo>"), 4);
    }
    // The length is given twice on purpose: the first cut limits the source text, the second
    // applies after the filter has turned "<" and ">" into longer words.
    ScriviElementoXML(QStringLiteral("Descrizione"), descrizione.left(1000).trimmed().toUpper(),
                      4, 1000);
    ScriviElementoXML(QStringLiteral("Quantita"), NumeroXML(2, qta), 4);
    ScriviElementoXML(QStringLiteral("UnitaMisura"), V("UM").toString(), 4);
    // The net price replaces the list price when it is higher. With list 10 and net 12 the row
    // shows 12.00000 and no discounts; with list 10, net 9 and a first discount of 10 it shows
    // 10.00000 and an SC of 10.00.
    ScriviElementoXML(QStringLiteral("PrezzoUnitario"),
                      prezzata ? NumeroXML(5, netto > prezzo ? netto : prezzo)
                               : QStringLiteral("0.00"),
                      4);
    // This must stay the opposite of the test on the unit price: where the net price is already
    // written, discounts would be applied to it a second time.
    if (prezzata && netto <= prezzo) {
      for (const char* campo : {"SCONTO1", "SCONTO2", "SCONTO3"}) {
        const double sconto = V(campo).toDouble();
        if (sconto == 0) continue;
        ScriviSezioneXML(QStringLiteral("<ScontoMaggiorazione>"), 4);
        // The sign becomes the type and the percentage is written without it: -5 gives MG with
        // 5.00.
        ScriviElementoXML(QStringLiteral("Tipo"),
                          sconto > 0 ? QStringLiteral("SC") : QStringLiteral("MG"), 5);
        ScriviElementoXML(QStringLiteral("Percentuale"), NumeroXML(2, std::fabs(sconto)), 5);
        ScriviSezioneXML(QStringLiteral("</ScontoMaggiorazione>"), 4);
      }
    }
    ScriviElementoXML(QStringLiteral("PrezzoTotale"),
                      prezzata ? NumeroXML(2, totale) : QStringLiteral("0.00"), 4);
    ScriviElementoXML(QStringLiteral("AliquotaIVA"), NumeroXML(2, V("_IVAPERC").toDouble()), 4);
    if (prezzata && ritacc != 0) ScriviElementoXML(QStringLiteral("Ritenuta"), QStringLiteral("SI"), 4);
    ScriviElementoXML(QStringLiteral("Natura"), V("_IVANATURA").toString(), 4);
    const QString nota = V("NOTA").toString();
    // The note holds up to four parts separated by bars: type, text, number and date. "X" marks
    // one of the last three as unused: "ABC|X|12.50|X" writes TipoDato ABC and RiferimentoNumero
    // 12.50 only. Missing parts at the end read as empty and are skipped too.
    if (!nota.isEmpty()) {
      const QStringList parti = nota.split(u'|');
      const auto parte = [&parti](int i, int lunghezza) {
        const QString p = parti.value(i).left(lunghezza).trimmed();
        return p == QLatin1String("X") ? QString() : p;
      };
      ScriviSezioneXML(QStringLiteral("<AltriDatiGestionali>"), 4);
      ScriviElementoXML(QStringLiteral("TipoDato"), parti.value(0).left(10), 5);
      ScriviElementoXML(QStringLiteral("RiferimentoTesto"), parte(1, 60), 5);
      ScriviElementoXML(QStringLiteral("RiferimentoNumero"), parte(2, 20), 5);
      ScriviElementoXML(QStringLiteral("RiferimentoData"), parte(3, 10), 5);
      ScriviSezioneXML(QStringLiteral("</AltriDatiGestionali>"), 4);
    }
    if (prezzata && qta != 0 && totale != 0) ScriviDichiarazioneIntento(4);
    ScriviSezioneXML(QStringLiteral("</DettaglioLinee>"), 3);
  }

  // Becomes 1 when the transport row is written and shifts the numbers of the note rows by one
  // step. With a last row of 30, transport takes 40 and the notes start at 50; without transport
  // they start at 40.
  int t = 0;
  const double trasporto = D("TRASPORTO");
  if (trasporto != 0) {
    t = 1;
    ScriviSezioneXML(QStringLiteral("<DettaglioLinee>"), 3);
    ScriviElementoXML(QStringLiteral("NumeroLinea"), QString::number(ultima + 10), 4);
    ScriviElementoXML(QStringLiteral("Descrizione"), QStringLiteral("SPESE DI TRASPORTO"), 4);
    ScriviElementoXML(QStringLiteral("Quantita"), QStringLiteral("1.00"), 4);
    ScriviElementoXML(QStringLiteral("UnitaMisura"), QStringLiteral("AC"), 4);
    ScriviElementoXML(QStringLiteral("PrezzoUnitario"), NumeroXML(5, trasporto), 4);
    ScriviElementoXML(QStringLiteral("PrezzoTotale"), NumeroXML(5, trasporto), 4);
    ScriviElementoXML(QStringLiteral("AliquotaIVA"), NumeroXML(2, D("ALIVATRASP")), 4);
    // Natura explains why no VAT is charged, so it accompanies a zero rate only.
    if (D("ALIVATRASP") == 0)
      ScriviElementoXML(QStringLiteral("Natura"),
                        Aliquota(S("_IVATRASP")).value(QStringLiteral("NATURA")).toString(), 4);
    ScriviDichiarazioneIntento(4);
    ScriviSezioneXML(QStringLiteral("</DettaglioLinee>"), 3);
  }

  QString note = S("ALLEGATI");
  if (Vuoto(note)) return;
  // Notes may mark line breaks with this text instead of real ones; both then split in the same
  // way.
  note.replace(QStringLiteral("[acapo]"), QStringLiteral("\r\n"));
  // The note rows are worth nothing but still need a VAT rate. They take that of the header's
  // first code, with its Natura when the rate is 0.
  const double aliquota = GetCampoAliquotaTesta(QStringLiteral("ALIQUOTA")).toDouble();
  const QString natura =
      aliquota == 0 ? GetCampoAliquotaTesta(QStringLiteral("NATURA")).toString() : QString();
  int k = 0;
  for (const QString& riga : note.split(QStringLiteral("\r\n"))) {
    // A line without text would be a row without its required description.
    const QString descrizione = riga.left(1000).trimmed().toUpper();
    if (ValoreElementoFPA(descrizione, 0).isEmpty()) continue;
    // Counts only the lines written, so blank lines in the notes leave no gaps in the numbering.
    ++k;
    ScriviSezioneXML(QStringLiteral("<DettaglioLinee>"), 3);
    ScriviElementoXML(QStringLiteral("NumeroLinea"), QString::number(ultima + 10 * (k + t)), 4);
    ScriviElementoXML(QStringLiteral("Descrizione"), descrizione, 4);
    ScriviElementoXML(QStringLiteral("PrezzoUnitario"), QStringLiteral("0.00"), 4);
    ScriviElementoXML(QStringLiteral("PrezzoTotale"), QStringLiteral("0.00"), 4);
    ScriviElementoXML(QStringLiteral("AliquotaIVA"), NumeroXML(2, aliquota), 4);
    ScriviElementoXML(QStringLiteral("Natura"), natura, 4);
    ScriviSezioneXML(QStringLiteral("</DettaglioLinee>"), 3);
  }
}

// Adds the customer's declaration of intent to the row being written, and is called for the priced
// rows and the transport row alike. The outcome is kept in intento_: empty means not yet asked,
// "NON PREVISTA" that the document does not qualify, and the other two values hold the user's
// answer. The question therefore comes once per document, at the first row that needs it.
void ScritturaFatturaPA::ScriviDichiarazioneIntento(int indent) {
  if (intento_ == QLatin1String("NON PREVISTA") || Vuoto(S("FORZAIVA"))) return;
  QSqlRecord s = Leggi(QStringLiteral("select * from SOGGETTI where PROGRESSIVO=?"),
                       {T("FILIDESTDOC")});
  // The declaration is kept with the parent, so a branch's record is replaced by that of its
  // parent, one level up.
  if (s.value(QStringLiteral("IDPADRE")).toLongLong() > 0)
    s = Leggi(QStringLiteral("select * from SOGGETTI where PROGRESSIVO=?"),
              {s.value(QStringLiteral("IDPADRE"))});
  const QDate dal = s.value(QStringLiteral("DI_DAL")).toDate();
  const QDate al = s.value(QStringLiteral("DI_AL")).toDate();
  const QDate emissione = T("DATAEMISS").toDate();
  // The customer needs a VAT code of its own and a period with both ends set. The ends count as
  // inside: a document issued on the very day of DI_AL still qualifies.
  const bool applica = !Vuoto(s.value(QStringLiteral("IVA")).toString()) && dal.isValid() &&
                       al.isValid() && dal <= emissione && emissione <= al;
  if (!applica) {
    // Remembered so that the remaining rows return at once, without reading the customer again.
    intento_ = QStringLiteral("NON PREVISTA");
    return;
  }
  if (intento_.isEmpty()) {
    const int r = dm_.interazione().Messaggio(
        QStringLiteral("Il documento ") + S("_DESCRTIPODOC") + QStringLiteral(" nr. ") +
            S("NUMERAZIONE") +
            QStringLiteral(" prevede dichiarazione di intento inserita nella sezione \"Altri "
                           "dati gestionali\" della fattura elettronica.\rSi desidera inserire "
                           "tali informazioni in automatico?"),
        TMDomanda, QStringLiteral("Sì;No"));
    intento_ = r == PrimoPulsante ? QStringLiteral("VAI AVANTI") : QStringLiteral("NON INSERIRE");
  }
  if (intento_ != QLatin1String("VAI AVANTI")) return;
  const QString protocollo = s.value(QStringLiteral("DI_PROTOCOLLO")).toString();
  const QVariant ricevuta = s.value(QStringLiteral("DI_DATARIC"));
  if (protocollo.isEmpty())
    Anomalia(QStringLiteral("Protocollo dich. di intento assente (inserire in anagr. articoli)  "));
  // A receipt date before 1990 is treated as not filled in. The block is written all the same, and
  // the anomaly tells the user why it is incomplete.
  if (ricevuta.isNull() || ricevuta.toDate() < QDate(1990, 1, 1))
    Anomalia(QStringLiteral("Protocollo data della dich. di intento assente (inserire in anagr. "
                            "articoli)  "));
  ScriviSezioneXML(QStringLiteral("<AltriDatiGestionali>"), indent);
  ScriviElementoXML(QStringLiteral("TipoDato"), QStringLiteral("INTENTO"), indent + 1);
  ScriviElementoXML(QStringLiteral("RiferimentoTesto"), protocollo, indent + 1);
  ScriviElementoXML(QStringLiteral("RiferimentoData"), DataXML(ricevuta), indent + 1);
  ScriviSezioneXML(QStringLiteral("</AltriDatiGestionali>"), indent);
}

// Writes one VAT summary for each of the four code slots in use. Transport is added to the slot
// with the same code; if none has it, transport gets a summary of its own.
void ScritturaFatturaPA::ScriviRiepiloghi() {
  bool preso = false;
  for (int n = 1; n <= 4; ++n)
    if (!Vuoto(S(QStringLiteral("CODIVA%1").arg(n).toLatin1().constData())))
      preso = ScriviRiepilogoIVA(n) || preso;
  if (D("TRASPORTO") > 0 && !preso) ScriviRiepilogoIVATrasporto();
}

// Writes the summary of one slot and tells whether transport was included. With taxable 100 and
// VAT 22 in the slot, and transport of 10 with VAT 2.20 under the same code, the amounts are
// 110.00 and 24.20.
bool ScritturaFatturaPA::ScriviRiepilogoIVA(int slot) {
  // Builds the numbered field name: "IMPO" with slot 2 reads IMPO2.
  const auto campo = [slot](const char* nome) {
    return (QString::fromLatin1(nome) + QString::number(slot)).toLatin1();
  };
  const QString codice = S(campo("CODIVA").constData());
  const double trasporto = D("TRASPORTO");
  const bool conTrasporto = trasporto > 0 && S("CODIVATRASP") == codice;
  const QSqlRecord a = Aliquota(codice);
  const double aliquota = D(campo("ALIVA").constData());
  const QString natura = a.value(QStringLiteral("NATURA")).toString();
  ScriviSezioneXML(QStringLiteral("<DatiRiepilogo>"), 3);
  ScriviElementoXML(QStringLiteral("AliquotaIVA"), NumeroXML(2, aliquota), 4);
  if (aliquota == 0) ScriviElementoXML(QStringLiteral("Natura"), natura, 4);
  ScriviElementoXML(QStringLiteral("ImponibileImporto"),
                    NumeroXML(2, D(campo("IMPO").constData()) + (conTrasporto ? trasporto : 0)), 4);
  ScriviElementoXML(QStringLiteral("Imposta"),
                    NumeroXML(2, D(campo("IVA").constData()) + (conTrasporto ? D("IVATRASP") : 0)),
                    4);
  ScriviElementoXML(QStringLiteral("EsigibilitaIVA"), a.value(QStringLiteral("ESIGIBILITA")).toString(), 4);
  // The legal reference belongs to codes with a Natura and is left out for ordinary taxed ones.
  if (!natura.trimmed().isEmpty())
    ScriviElementoXML(QStringLiteral("RiferimentoNormativo"),
                      a.value(QStringLiteral("RIFNORMA")).toString(), 4);
  ScriviSezioneXML(QStringLiteral("</DatiRiepilogo>"), 3);
  return conTrasporto;
}

// The summary for transport whose code matches no slot. Without it the transport row would have a
// rate with no summary behind it. Elements and conditions are those of ScriviRiepilogoIVA, so the
// two should be changed together.
void ScritturaFatturaPA::ScriviRiepilogoIVATrasporto() {
  const QSqlRecord a = Aliquota(S("CODIVATRASP"));
  const QString natura = a.value(QStringLiteral("NATURA")).toString();
  ScriviSezioneXML(QStringLiteral("<DatiRiepilogo>"), 3);
  ScriviElementoXML(QStringLiteral("AliquotaIVA"), NumeroXML(2, D("ALIVATRASP")), 4);
  if (D("ALIVATRASP") == 0) ScriviElementoXML(QStringLiteral("Natura"), natura, 4);
  ScriviElementoXML(QStringLiteral("ImponibileImporto"), NumeroXML(2, D("TRASPORTO")), 4);
  ScriviElementoXML(QStringLiteral("Imposta"), NumeroXML(2, D("IVATRASP")), 4);
  ScriviElementoXML(QStringLiteral("EsigibilitaIVA"), a.value(QStringLiteral("ESIGIBILITA")).toString(), 4);
  if (!natura.trimmed().isEmpty())
    ScriviElementoXML(QStringLiteral("RiferimentoNormativo"),
                      a.value(QStringLiteral("RIFNORMA")).toString(), 4);
  ScriviSezioneXML(QStringLiteral("</DatiRiepilogo>"), 3);
}

// Writes the payment terms with one detail per deadline, in date order; deadlines of the same day
// follow their PROGRESSIVO. A failed read becomes an anomaly and leaves the block out.
void ScritturaFatturaPA::ScriviPagamenti() {
  QSqlQuery scadenze(dm_.Connessione);
  QString errore;
  if (!ApriControllato(scadenze,
                       QStringLiteral("select DATA, IMPORTO from SCADENZE where RIFDOC=? "
                                      "order by DATA, PROGRESSIVO"),
                       {T("PROGRESSIVO")}, &errore)) {
    Anomalia(QStringLiteral("Errore di lettura: ") + errore);
    return;
  }
  // The deadlines are gathered before anything is written, because whether the block may be opened
  // depends on there being at least one.
  QList<QPair<QDate, double>> righe;
  while (scadenze.next()) righe.append({scadenze.value(0).toDate(), scadenze.value(1).toDouble()});
  // The schema wants at least one detail: without deadlines the whole block stays out.
  if (righe.isEmpty()) return;
  const QSqlRecord pagamento =
      Leggi(QStringLiteral("select * from PAGAMENTI where CODICE=?"), {S("PAG")});
  const QString causale = S("_Causale").toUpper();
  // A payment with one term is a full payment (TP02), anything else counts as instalments (TP01),
  // including a payment code that is not found. A causale that speaks of an advance or deposit
  // overrides both with TP03; it is raised to capitals first, so its spelling in small letters
  // matches too.
  QString condizioni = pagamento.value(QStringLiteral("NDILAZ")).toInt() == 1
                           ? QStringLiteral("TP02")
                           : QStringLiteral("TP01");
  if (causale.contains(QLatin1String("ANTICIPO")) || causale.contains(QLatin1String("ACCONTO")) ||
      causale.contains(QLatin1String("CAPPARRA")))
    condizioni = QStringLiteral("TP03");
  const QString modalita = pagamento.value(QStringLiteral("MODALITAPA")).toString();
  const QString emriba = pagamento.value(QStringLiteral("EMRIBA")).toString().trimmed();
  // The account is given only for payment kinds "D" and "B" and when an internal IBAN is set;
  // otherwise the text stays empty and the element is not written.
  const QString iban = (emriba == QLatin1String("D") || emriba == QLatin1String("B")) &&
                               !Vuoto(S("_IBAN_INTERNO"))
                           ? S("_IBAN_INTERNO")
                           : QString();
  ScriviSezioneXML(QStringLiteral("<DatiPagamento>"), 2);
  ScriviElementoXML(QStringLiteral("CondizioniPagamento"), condizioni, 3);
  for (const auto& [data, importo] : righe) {
    // Tested inside the loop, so the anomaly is repeated for each deadline without a payment
    // method.
    if (modalita.isEmpty())
      Anomalia(QStringLiteral("MODALITA' Di PAGAMENTO IMPOSTATA PRIVA DI CODIFICA PER FATT. EL."));
    ScriviSezioneXML(QStringLiteral("<DettaglioPagamento>"), 3);
    ScriviElementoXML(QStringLiteral("ModalitaPagamento"), modalita, 4);
    ScriviElementoXML(QStringLiteral("DataScadenzaPagamento"), DataXML(data), 4);
    ScriviElementoXML(QStringLiteral("ImportoPagamento"), NumeroXML(2, importo), 4);
    ScriviElementoXML(QStringLiteral("IBAN"), iban, 4);
    ScriviSezioneXML(QStringLiteral("</DettaglioPagamento>"), 3);
  }
  ScriviSezioneXML(QStringLiteral("</DatiPagamento>"), 2);
}

}  // namespace orv
