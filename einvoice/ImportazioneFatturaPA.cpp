/*
 * Turns a received FatturaPA file, plain or wrapped in a signature, into purchase documents. The
 * reading half copies the XML into plain structures, with no database work. The importing half
 * finds or creates the supplier once per file, then handles each invoice body on its own: VAT
 * codes, document type, rows, references, payments, save, attachments. Where the archive gives no
 * single answer the user is asked, and a refusal gives up that body, or the whole file when it
 * concerns the supplier. The message for the caller travels in errore_, which Importa clears at
 * the start and copies into its result at the end.
 */
#include "einvoice/ImportazioneFatturaPA.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/DatePeriodi.h"
#include "core/util/TestiListe.h"
#include "documents/attachments/DocSuDB.h"
#include "einvoice/ArticoliSpeciali.h"
#include "einvoice/FirmaP7M.h"
#include "einvoice/ScambioSDI.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "einvoice/SchemaFatturaPA.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// --- reading --------------------------------------------------------------------------------

QDomElement Figlio(const QDomElement& e, const QString& nome) {
  // Compares names without prefix and without case, so "p:FatturaElettronicaBody" answers to
  // "FatturaElettronicaBody". localName() is empty when the document was parsed without namespace
  // processing, as the service answer in ScaricaEImportaDocPassivo is; the part of the tag after
  // the last colon then stands in for it.
  for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
    const QString locale = c.localName().isEmpty() ? c.tagName().section(u':', -1) : c.localName();
    if (locale.compare(nome, Qt::CaseInsensitive) == 0) return c;
  }
  // A null element instead of an error: Qt gives a null element no children and an empty text, so
  // an optional block that is absent reads as empty fields further on.
  return {};
}

// Same name rule as Figlio, but keeps every match in file order, for the blocks that may repeat.
// Only direct children count, so an element of the same name deeper in the tree is not picked up.
QList<QDomElement> Figli(const QDomElement& e, const QString& nome) {
  QList<QDomElement> r;
  for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
    const QString locale = c.localName().isEmpty() ? c.tagName().section(u':', -1) : c.localName();
    if (locale.compare(nome, Qt::CaseInsensitive) == 0) r << c;
  }
  return r;
}

// The element at a "/"-separated path under `e`.
QDomElement Percorso(QDomElement e, const QString& percorso) {
  // Goes down one level for each name and takes the first match there; a repeated block on the way
  // is not explored beyond its first occurrence. The search stops at the first missing level and
  // the null element is returned.
  for (const QString& p : percorso.split(u'/')) {
    if (e.isNull()) break;
    e = Figlio(e, p);
  }
  return e;
}

// A missing element and an empty one both give an empty string; callers cannot tell them apart.
QString Testo(const QDomElement& e, const QString& percorso) {
  return Percorso(e, percorso).text().trimmed();
}

// The format writes decimals with a point whatever the locale of the machine, hence the dedicated
// conversion instead of the Italian one.
double Numero(const QDomElement& e, const QString& percorso) {
  return StrToFloatDaPunto(Testo(e, percorso));
}

QString Maiuscolo(const QString& s) { return s.trimmed().toUpper().trimmed(); }

CedenteRicevuto LeggiCedente(const QDomElement& radice) {
  const QDomElement c = Percorso(radice, QStringLiteral("FatturaElettronicaHeader/CedentePrestatore"));
  CedenteRicevuto r;
  // Paths are relative to CedentePrestatore, and every value is put in capitals, the VAT number
  // and the e-mail included. The supplier is later searched in SOGGETTI by this capital form of
  // idcodice.
  const auto m = [&c](const char* p) { return Maiuscolo(Testo(c, QString::fromLatin1(p))); };
  r.denominazione = m("DatiAnagrafici/Anagrafica/Denominazione");
  // A person is named by Nome and Cognome instead.
  if (r.denominazione.isEmpty())
    r.denominazione = Maiuscolo(m("DatiAnagrafici/Anagrafica/Nome") + u' ' +
                                m("DatiAnagrafici/Anagrafica/Cognome"));
  r.indirizzo = m("Sede/Indirizzo");
  r.cap = m("Sede/CAP");
  r.comune = m("Sede/Comune");
  r.provincia = m("Sede/Provincia");
  r.nazione = m("Sede/Nazione");
  r.idcodice = m("DatiAnagrafici/IdFiscaleIVA/IdCodice");
  r.telefono = m("Contatti/Telefono");
  r.fax = m("Contatti/Fax");
  r.email = m("Contatti/Email");
  r.regime = m("DatiAnagrafici/RegimeFiscale");
  return r;
}

// Reads one FatturaElettronicaBody. A file may hold several, each becoming a document of its own,
// so nothing here may depend on another body.
CorpoRicevuto LeggiCorpo(const QDomElement& b) {
  CorpoRicevuto c;
  const QDomElement generali = Figlio(b, QStringLiteral("DatiGenerali"));
  const QDomElement doc = Figlio(generali, QStringLiteral("DatiGeneraliDocumento"));
  c.tipo = Testo(doc, QStringLiteral("TipoDocumento"));
  c.data = Testo(doc, QStringLiteral("Data"));
  c.numero = Testo(doc, QStringLiteral("Numero"));
  // Withholding blocks may repeat: the amounts add up, 100 and 20 giving 120, while the first
  // reason that is not empty is kept. conRitenuta records that a block existed even if its amount
  // is 0, and ImportaCorpo tests that flag and not the sum.
  for (const QDomElement& r : Figli(doc, QStringLiteral("DatiRitenuta"))) {
    c.conRitenuta = true;
    c.ritenuta += Numero(r, QStringLiteral("ImportoRitenuta"));
    if (c.causale_pagamento.isEmpty()) c.causale_pagamento = Testo(r, QStringLiteral("CausalePagamento"));
  }
  c.bollo = Numero(doc, QStringLiteral("DatiBollo/ImportoBollo"));
  for (const QDomElement& k : Figli(doc, QStringLiteral("DatiCassaPrevidenziale")))
    c.casse << CassaRicevuta{Testo(k, QStringLiteral("TipoCassa")),
                             Testo(k, QStringLiteral("AlCassa")),
                             Testo(k, QStringLiteral("ImponibileCassa")),
                             Numero(k, QStringLiteral("ImportoContributoCassa")),
                             Numero(k, QStringLiteral("AliquotaIVA")),
                             Testo(k, QStringLiteral("Natura"))};
  // Pairs each block of related documents with its paragraph number in the format. The number is
  // what ends up in the SEZIONE column, and "2.1.8" is also tested below to tell transport
  // documents from the others.
  const QList<QPair<const char*, const char*>> blocchi = {
      {"DatiOrdineAcquisto", "2.1.2"},   {"DatiContratto", "2.1.3"}, {"DatiConvenzione", "2.1.4"},
      {"DatiRicezione", "2.1.5"},        {"DatiFattureCollegate", "2.1.6"},
      {"DatiSAL", "2.1.7"},              {"DatiDDT", "2.1.8"}};
  for (const auto& [elemento, sezione] : blocchi) {
    for (const QDomElement& e : Figli(generali, QString::fromLatin1(elemento))) {
      // One reading serves all seven kinds of block. A field that a kind does not have stays
      // empty, and ImportaCorpo writes empty fields as null.
      CollegatoRicevuto base;
      base.sezione = QString::fromLatin1(sezione);
      base.id = Testo(e, QStringLiteral("IdDocumento"));
      base.data = Testo(e, QStringLiteral("Data"));
      base.numitem = Testo(e, QStringLiteral("NumItem"));
      base.commessa = Testo(e, QStringLiteral("CodiceCommessaConvenzione"));
      base.cup = Testo(e, QStringLiteral("CodiceCUP"));
      base.cig = Testo(e, QStringLiteral("CodiceCIG"));
      base.fase = Testo(e, QStringLiteral("RiferimentoFase"));
      base.nr_ddt = Testo(e, QStringLiteral("NumeroDDT"));
      base.data_ddt = Testo(e, QStringLiteral("DataDDT"));
      // One e-invoice row per referred line, as the rows keep a single reference each.
      const QList<QDomElement> linee = Figli(e, QStringLiteral("RiferimentoNumeroLinea"));
      if (linee.isEmpty()) c.collegati << base;
      for (const QDomElement& l : linee) {
        // Transport documents keep their line in riga_ddt, the other kinds in riga, because the
        // two go to different columns of the same table.
        CollegatoRicevuto r = base;
        (base.sezione == QLatin1String("2.1.8") ? r.riga_ddt : r.riga) = l.text().trimmed();
        c.collegati << r;
      }
    }
  }
  const QDomElement beni = Figlio(b, QStringLiteral("DatiBeniServizi"));
  for (const QDomElement& l : Figli(beni, QStringLiteral("DettaglioLinee"))) {
    RigaRicevuta r;
    // A number that cannot be read becomes 0, by toInt.
    r.numero = Testo(l, QStringLiteral("NumeroLinea")).toInt();
    for (const QDomElement& k : Figli(l, QStringLiteral("CodiceArticolo")))
      r.codici << qMakePair(Testo(k, QStringLiteral("CodiceTipo")), Testo(k, QStringLiteral("CodiceValore")));
    r.descrizione = Testo(l, QStringLiteral("Descrizione"));
    // Kept as text so that a missing quantity stays distinct from a written zero:
    // CalcolaScontiRigaXML counts a missing one as 1, while a free row in ImportaCorpo starts from
    // 0.
    r.quantita = Testo(l, QStringLiteral("Quantita"));
    r.um = Testo(l, QStringLiteral("UnitaMisura"));
    r.prezzo = Numero(l, QStringLiteral("PrezzoUnitario"));
    for (const QDomElement& s : Figli(l, QStringLiteral("ScontoMaggiorazione")))
      r.sconti << ScontoRicevuto{Testo(s, QStringLiteral("Tipo")), Numero(s, QStringLiteral("Percentuale")),
                                 Numero(s, QStringLiteral("Importo"))};
    r.totale = Numero(l, QStringLiteral("PrezzoTotale"));
    r.aliquota = Numero(l, QStringLiteral("AliquotaIVA"));
    r.natura = Testo(l, QStringLiteral("Natura"));
    c.righe << r;
  }
  // One entry per summary block; AbbinaIVA later finds a VAT code for each, and the rows take
  // theirs by matching rate and Natura against these entries.
  for (const QDomElement& s : Figli(beni, QStringLiteral("DatiRiepilogo")))
    c.riepiloghi << RiepilogoRicevuto{Numero(s, QStringLiteral("AliquotaIVA")),
                                      Testo(s, QStringLiteral("Natura")),
                                      Testo(s, QStringLiteral("RiferimentoNormativo")),
                                      Testo(s, QStringLiteral("EsigibilitaIVA"))};
  // Instalments of all payment blocks go into one flat list; which DatiPagamento block an
  // instalment came from is not kept.
  for (const QDomElement& p : Figli(b, QStringLiteral("DatiPagamento")))
    for (const QDomElement& d : Figli(p, QStringLiteral("DettaglioPagamento")))
      c.pagamenti << PagamentoRicevuto{Testo(d, QStringLiteral("DataRiferimentoTerminiPagamento")),
                                       Testo(d, QStringLiteral("DataScadenzaPagamento")),
                                       Testo(d, QStringLiteral("ModalitaPagamento")),
                                       Testo(d, QStringLiteral("ImportoPagamento")),
                                       Testo(d, QStringLiteral("IBAN"))};
  // The content stays in base64 text here; it is decoded only in Allega, once the document has
  // been saved.
  for (const QDomElement& a : Figli(b, QStringLiteral("Allegati")))
    c.allegati << AllegatoRicevuto{Testo(a, QStringLiteral("NomeAttachment")),
                                   Testo(a, QStringLiteral("DescrizioneAttachment")),
                                   Testo(a, QStringLiteral("Attachment"))};
  return c;
}

// Alphabet for names built from outside text: the identifier of a new supplier and the download
// folder.
const QString kAmmessiCodice = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_");

// Characters outside the set are dropped, not replaced, and case counts: with kAmmessiCodice "ALFA
// & C." becomes "ALFAC", and small letters disappear.
QString SoloAmmessi(const QString& s, const QString& ammessi) {
  QString r;
  for (QChar c : s)
    if (ammessi.contains(c)) r += c;
  return r;
}

// RoundMio changes its argument in place; working on a copy lets the rounding be used inside
// expressions and comparisons.
double Arrotonda(double v, int decimali) {
  RoundMio(v, decimali, QStringLiteral("V"));
  return v;
}

}  // namespace

// Unwraps, validates, parses, then fills `f`. Each failure returns before `f` is touched and
// leaves in `errore` a text meant for the user.
bool LeggiFatturaRicevuta(const QByteArray& contenuto, FatturaRicevuta& f, QString& errore) {
  QByteArray xml = contenuto;
  // Extraction from the signed envelope is tried only when the content does not already look like
  // XML; plain XML goes on as it came.
  if (!SembraXML(contenuto) && !EstraiDaP7M(contenuto, xml)) {
    errore = QStringLiteral("Firma del file non leggibile.");
    return false;
  }
  // Validation runs on the extracted XML, never on the envelope. Only the first error is reported,
  // though the list may hold more.
  const QList<ErroreXML> errori = ValidaFatturaPA(xml);
  if (!errori.isEmpty()) {
    errore = QStringLiteral("File non conforme al formato FatturaPA: ") + TestoErroreXML(errori.first());
    return false;
  }
  QDomDocument d;
  // The second argument turns on namespace processing, so localName() is filled and Figlio does
  // not need the tag name.
  if (!d.setContent(xml, true)) {
    errore = QStringLiteral("File non conforme al formato FatturaPA: documento non leggibile");
    return false;
  }
  const QDomElement radice = d.documentElement();
  f.cedente = LeggiCedente(radice);
  // Emptied first, so a structure used for a previous file does not keep its bodies.
  f.corpi.clear();
  for (const QDomElement& b : Figli(radice, QStringLiteral("FatturaElettronicaBody")))
    f.corpi << LeggiCorpo(b);
  return true;
}

// Reduces the discounts of a line to what a document row can hold: two percentages and a net unit
// price. The net is first computed from the discounts, then checked against the line total in the
// file, which prevails when they disagree.
ScontiRiga CalcolaScontiRigaXML(const RigaRicevuta& r) {
  ScontiRiga s;
  s.prezzo = r.prezzo;
  // A missing quantity counts as one piece, so that the line total can still be compared with the
  // unit price.
  s.quantita = r.quantita.isEmpty() ? 1 : StrToFloatDaPunto(r.quantita);
  double netto = r.prezzo;
  if (!r.sconti.isEmpty()) {
    bool conImporto = false;
    QList<double> percentuali;
    // Only the first five discounts are read, and each applies to the price left by the one
    // before. "SC" lowers the price and anything else raises it; a surcharge is recorded as a
    // negative percentage. A price of 10 with discounts of 10% and 5% goes to 9 and then to 8.55.
    for (const ScontoRicevuto& x : r.sconti.mid(0, 5)) {
      if (x.tipo.trimmed().toUpper() == QLatin1String("SC")) {
        netto = netto * (100 - x.percentuale) / 100 - x.importo;
        percentuali << x.percentuale;
      } else {
        netto = netto * (100 + x.percentuale) / 100 + x.importo;
        percentuali << -x.percentuale;
      }
      conImporto = conImporto || x.importo != 0;
    }
    netto = Arrotonda(netto, 5);
    // Once a fixed amount is involved the percentages no longer describe the price, so one
    // equivalent discount replaces them: price 10 less an amount of 1 gives net 9 and sconto1 =
    // 100 - 100 * 9 / 10 = 10. A price of zero or less gives 0, which also avoids dividing by
    // zero.
    if (conImporto) {
      s.sconto1 = netto == r.prezzo || r.prezzo <= 0 ? 0 : Arrotonda(100 - 100 * netto / r.prezzo, 2);
    } else {
      // With percentages only, the first is kept as it is and the second to fifth are merged into
      // sconto2. value() gives 0 for positions that do not exist, so shorter lists need no special
      // case.
      s.sconto1 = percentuali.value(0);
      if (percentuali.size() >= 2)
        s.sconto2 = Arrotonda(ScontoComposto(percentuali.value(1), percentuali.value(2),
                                             percentuali.value(3), percentuali.value(4), 0, 0),
                              2);
    }
  }
  s.netto = netto;
  // Both sides are rounded to cents, so differences below a cent do not count. Price 10, quantity
  // 3 and total 27 without discounts: 27 is not 30, so the net becomes 9 and sconto1 becomes 10.
  if (Arrotonda(r.totale, 2) != Arrotonda(netto * s.quantita, 2)) {
    // The file's total wins; a total with no quantity is one piece at that price.
    if (s.quantita == 0) s.quantita = 1;
    // Five decimals, because the net is multiplied by the quantity again when the row total is
    // made; the quantity cannot be zero here, having been set to 1 just above.
    s.netto = Arrotonda(r.totale / s.quantita, 5);
    s.sconto1 = s.netto == r.prezzo || r.prezzo <= 0 ? 0 : Arrotonda(100 - 100 * s.netto / r.prezzo, 2);
    // The equivalent discount already holds the whole difference from the list price, so a second
    // one left in place would be counted twice.
    s.sconto2 = 0;
  }
  return s;
}

// Reads a value kept in free notes as [TAG=value]: from "[LISTINO=ABC]" the tag LISTINO gives
// "ABC". The search is case-sensitive, takes the first occurrence and ends at the first closing
// bracket, so a value cannot contain one. An absent or unclosed tag gives an empty string.
QString TagNoteSoggetto(const QString& note, const QString& tag) {
  const QString apre = u'[' + tag + u'=';
  const int i = note.indexOf(apre);
  if (i < 0) return {};
  const int j = note.indexOf(u']', i + apre.size());
  return j < 0 ? QString() : note.mid(i + apre.size(), j - i - apre.size());
}

// Makes one file name out of an attachment name that may carry a path: "../a:b.pdf" becomes
// "__a_b.pdf". A blank name stays empty, and Allega then makes one up.
QString NomeFileRicevuto(const QString& nome) {
  QString r = nome.trimmed();
  r.replace(QStringLiteral(".."), QStringLiteral("_"));
  r.replace(u'/', u'_').replace(u'\\', u'_').replace(u':', u'_');
  return r;
}

ImportazioneFatturaPA::ImportazioneFatturaPA(TDM_RK& dm) : dm_(dm) {}

// The supplier's price list and the type of article code it uses both live as tags in its notes.
// Either may come back empty, and ImportaCorpo then gives up matching articles or preferring a
// code type.
void ImportazioneFatturaPA::GetListinoCodificaSoggetto(qint64 id, QString& lis, QString& tipocod) {
  QVariant note;
  PrimoValore(dm_.Connessione, QStringLiteral("select NOTE from SOGGETTI where PROGRESSIVO=?"),
              {id}, &note);
  lis = TagNoteSoggetto(note.toString(), QStringLiteral("LISTINO"));
  tipocod = TagNoteSoggetto(note.toString(), QStringLiteral("CODIFICA_LISTINO"));
}

// The VAT codes allowed for the supplier, as the raw text of the tag; empty means no restriction
// in AbbinaIVA.
QString ImportazioneFatturaPA::GetIveAmmesseSoggetto(qint64 id) {
  QVariant note;
  PrimoValore(dm_.Connessione, QStringLiteral("select NOTE from SOGGETTI where PROGRESSIVO=?"),
              {id}, &note);
  return TagNoteSoggetto(note.toString(), QStringLiteral("ALIQUOTE_IVA"));
}

// Gives the PROGRESSIVO of the supplier to use, or 0 to import nothing. Despite the name, a new
// subject is made only when the user asks for it; an existing supplier with the same VAT number is
// taken without questions.
qint64 ImportazioneFatturaPA::CreaFornitoreAlVoloDaXMLFattura(const CedenteRicevuto& c) {
  if (c.idcodice.isEmpty()) return 0;
  QSqlQuery q(dm_.Connessione);
  // Only the first row is read, so the order decides: suppliers, then customers, then the rest,
  // the lowest PROGRESSIVO first within each. With customer 12 and suppliers 40 and 55 the choice
  // is 40. Deleted subjects and those depending on a parent are left out.
  if (!ApriControllato(q,
                       QStringLiteral("select PROGRESSIVO, TIPOSOGG, RAGSOC from SOGGETTI "
                                      "where PIVA=? and coalesce(CANCELLATO, 'N') in ('N', '') "
                                      "and coalesce(IDPADRE, 0)=0 order by case TIPOSOGG "
                                      "when 'F' then 1 when 'C' then 2 else 3 end, PROGRESSIVO"),
                       {c.idcodice}))
    return 0;
  qint64 id = 0;
  Interazione& ui = dm_.interazione();
  // Choice through the subjects window: any result but 6 counts as no choice. The selection comes
  // back as XML in RisultatoModale, and the first of the values read from it is the subject's key;
  // a missing value gives 0.
  const auto manuale = [this]() -> qint64 {
    const QVariantList flags{true, true, false, false, false, false};
    if (dm_.SelezionaSoggetto(flags) != 6) return 0;
    QVariantList valori;
    QVariant v;
    dm_.GetSoggettoFromXMLSoggetti(v, dm_.RisultatoModale.toString());
    valori = v.toList();
    return valori.value(0).toLongLong();
  };
  if (!q.next()) {
    const int r = ui.Messaggio(
        QStringLiteral("Nessun candidato soggetto è stato trovato in anagrafica per\r") +
            c.denominazione +
            QStringLiteral("\rOpzioni possibili:\r1 - codifica importando i dati dalla fattura e "
                           "utilizza\r2 - apri finestra soggetti per scegliere manualmente\r3 - "
                           "annulla, non importare il documento"),
        TMDomanda, QStringLiteral("1;2;3"));
    // Buttons are numbered from PrimoPulsante in the order of the text. Any answer other than the
    // first two leaves id at 0, which stops the import.
    if (r == PrimoPulsante) id = CreaFornitoreDaFattura(c, 0);
    else if (r == PrimoPulsante + 1) id = manuale();
  } else {
    const qint64 candidato = q.value(0).toLongLong();
    const QString tipo = q.value(1).toString().trimmed();
    if (tipo == QLatin1String("F")) {
      id = candidato;
    } else {
      // The word only serves the question below; a type not listed here leaves it empty, and the
      // candidate is still offered.
      const QString parola = tipo == QLatin1String("C")   ? QStringLiteral("CLIENTE")
                             : tipo == QLatin1String("A") ? QStringLiteral("AGENTE")
                             : tipo == QLatin1String("L") ? QStringLiteral("LIQUIDATORE")
                             : tipo == QLatin1String("R") ? QStringLiteral("CORRIERE")
                                                          : QString();
      const int r = ui.Messaggio(
          QStringLiteral("Nessun FORNITORE è stato trovato in anagrafica per\r") + c.denominazione +
              QStringLiteral("\rE' stato però individuato un possibile candidato: \r") + parola +
              u'\r' + q.value(2).toString() +
              QStringLiteral("\rOpzioni possibili:\r1 - utilizza il soggetto individuato\r2 - "
                             "codifica come fornitore e utilizza\r3 - apri finestra soggetti per "
                             "scegliere manualmente\r4 - annulla, non importare il documento"),
          TMDomanda, QStringLiteral("1;2;3;4"));
      if (r == PrimoPulsante) id = candidato;
      else if (r == PrimoPulsante + 1) id = CreaFornitoreDaFattura(c, candidato);
      else if (r == PrimoPulsante + 2) id = manuale();
    }
  }
  // The tax regime follows the latest invoice, for existing suppliers as well as new ones, and is
  // carried to the subjects that have this one as parent. An invoice without it leaves the stored
  // value alone.
  if (id > 0 && !c.regime.isEmpty())
    EseguiControllato(dm_.Connessione,
                      QStringLiteral("update SOGGETTI set REGFISC=? where PROGRESSIVO=? or IDPADRE=?"),
                      {c.regime.left(5), id, id});
  return id;
}

// Creates the supplier in two steps: an insert, from the invoice or as a copy of subject
// `copia_di`, then a common update that sets the supplier's own columns. Returns the new key, or 0
// on failure.
qint64 ImportazioneFatturaPA::CreaFornitoreDaFattura(const CedenteRicevuto& c, qint64 copia_di) {
  // The key is taken before the insert because the copied row, the identifier and the final update
  // all need it.
  const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_SOGGETTI_ID"), dm_.Connessione);
  if (id <= 0) {
    errore_ = QStringLiteral("Impossibile ottenere il codice del nuovo fornitore.");
    return 0;
  }
  QString ragsoc = c.denominazione;
  QString& errore = errore_;
  if (copia_di > 0) {
    // Every column of the candidate, then the supplier's own keys below.
    QSqlQuery q(dm_.Connessione);
    if (!ApriControllato(q, QStringLiteral("select * from SOGGETTI where PROGRESSIVO=?"), {copia_di}) ||
        !q.next())
      return 0;
    // The column list comes from the record itself, so the copy follows the table when columns are
    // added. Only PROGRESSIVO changes, as the copy needs its own key.
    const QSqlRecord r = q.record();
    QStringList colonne, segni;
    QVariantList valori;
    for (int i = 0; i < r.count(); ++i) {
      colonne << r.fieldName(i);
      segni << QStringLiteral("?");
      valori << (r.fieldName(i).toUpper() == QLatin1String("PROGRESSIVO") ? QVariant(id) : r.value(i));
    }
    // In a copy the name, and so the identifier, comes from the archive and not from the invoice.
    ragsoc = r.value(QStringLiteral("RAGSOC")).toString();
    if (!EseguiControllato(dm_.Connessione,
                           QStringLiteral("insert into SOGGETTI (%1) values (%2)")
                               .arg(colonne.join(u','), segni.join(u',')),
                           valori, &errore))
      return 0;
  } else {
    // Texts longer than their columns are cut, never a refused save.
    if (!EseguiControllato(
            dm_.Connessione,
            QStringLiteral("insert into SOGGETTI (PROGRESSIVO, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, "
                           "NAZIONE, TELEF, FAX, EMAIL, PIVA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, c.denominazione.left(100), c.indirizzo.left(100), c.cap.left(5), c.comune.left(100),
             c.provincia.left(5), c.nazione.left(25), c.telefono.left(25), c.fax.left(25),
             c.email.left(100), c.idcodice.left(25)},
            &errore))
      return 0;
  }
  // The first ten characters of the name, cleaned, then the key: "ALFA BETA SPA" with key 123
  // gives "ALFABETA_123". The key keeps apart suppliers whose names begin alike.
  const QString identificativo =
      SoloAmmessi(ragsoc.left(10).trimmed(), kAmmessiCodice) + u'_' + QString::number(id);
  // Runs after both kinds of insert. In a copy it overrides what came from the candidate, so the
  // new row is a supplier with no parent, agent or carrier links, while the candidate keeps its
  // own type.
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("update SOGGETTI set IDENTIFICATIVO=?, TIPOINDIRIZZO='SEDE', "
                                        "LISTINO='0', IDPADRE=0, IDLIQUIDATORE=0, IDCORRIERE=0, "
                                        "TIPOSOGG='F', CANCELLATO='N', PRIVACY='N', SOSPIVA='N' "
                                        "where PROGRESSIVO=?"),
                         {identificativo.left(25), id}, &errore))
    return 0;
  return id;
}

// Asks the user for a VAT code among those given. `multipli` changes only the wording of the
// question. Gives the code, or the word ANNULLA, which AbbinaIVA turns into giving up the
// document.
QString ImportazioneFatturaPA::ScegliCodiceIVA(const CorpoRicevuto& corpo, const QString& mittente,
                                               const RiepilogoRicevuto& r, const QStringList& codici,
                                               const QStringList& descrizioni, bool multipli) {
  const int scelta = dm_.interazione().Messaggio(
      QStringLiteral("Documento: ") + corpo.numero + QStringLiteral(" del ") + corpo.data +
          QStringLiteral("\rMittente: ") + mittente + u'\r' +
          (multipli ? QStringLiteral("Attenzione, codici IVA multipli abbinabili a:")
                    : QStringLiteral("Attenzione, nessun codice IVA abbinabile per:")) +
          QStringLiteral("\rAliquota: ") + formatoNumero(r.aliquota, 2) + QStringLiteral("\rNatura: ") +
          r.natura + QStringLiteral("\rEsigibilità: ") + r.esigibilita +
          QStringLiteral("\rRif. norma: ") + r.rifnorma +
          QStringLiteral("\rOpzioni possibili:\r1 - seleziona manualmente un codice IVA da poter "
                         "utilizzare\r2 - annulla importazione del documento"),
      TMAvviso, QStringLiteral("1;2"));
  if (scelta != PrimoPulsante) return QStringLiteral("ANNULLA");
  QStringList voci;
  // The entries follow the order of `codici`, because the dialog answers with a position and not
  // with a code.
  for (int i = 0; i < codici.size(); ++i) voci << codici.at(i) + QStringLiteral(" -  ") + descrizioni.at(i);
  QVariant risultato;
  if (dm_.DoDialogs(9, QStringLiteral("Seleziona codice I.V.A."), voci, QVariant(),
                    QVariantList{0}, risultato, true) != 1)
    return QStringLiteral("ANNULLA");
  // The answer may be a list or a single value: the first element is taken from a list, otherwise
  // the value itself. A position outside the list counts as a cancellation.
  const int i = risultato.toList().value(0, risultato).toInt();
  return i >= 0 && i < codici.size() ? codici.at(i) : QStringLiteral("ANNULLA");
}

// Finds one VAT code for each summary of the body and appends the pairs to `codici`, which the
// caller passes empty. False as soon as one summary stays without a code, since its rows could not
// be completed.
bool ImportazioneFatturaPA::AbbinaIVA(const CorpoRicevuto& corpo, const QString& mittente,
                                      const QString& ammesse,
                                      QList<QPair<RiepilogoRicevuto, QString>>& codici) {
  // One search with adjustable strictness: the rate always counts, the allowed codes when given,
  // Natura and Esigibilita only with `condizioni`. A query that fails leaves the lists empty, just
  // like one that finds nothing.
  const auto cerca = [this](const RiepilogoRicevuto& r, const QString& ammesse, bool condizioni,
                            QStringList& c, QStringList& d) {
    QString sql = QStringLiteral("select CODICE, DESCALIQUOTA from ALIVA where ALIQUOTA=? and "
                                 "coalesce(CANCELLATO, 'N')<>'S'");
    QVariantList valori{r.aliquota};
    if (!ammesse.isEmpty()) {
      // The test is textual: a code passes when it occurs anywhere in the supplier's tag, so the
      // tag needs no fixed separator.
      sql += QStringLiteral(" and position(trim(CODICE) in ?) > 0");
      valori << ammesse;
    }
    if (condizioni && !r.natura.isEmpty()) {
      sql += QStringLiteral(" and NATURA=?");
      valori << r.natura;
    }
    // "I", immediate collection, is the ordinary case and adds no condition; only the other values
    // narrow the search.
    if (condizioni && !r.esigibilita.isEmpty() && r.esigibilita != QLatin1String("I")) {
      sql += QStringLiteral(" and ESIGIBILITA=?");
      valori << r.esigibilita;
    }
    QSqlQuery q(dm_.Connessione);
    c.clear();
    d.clear();
    if (!ApriControllato(q, sql + QStringLiteral(" order by CODICE"), ValoriSql(valori))) return;
    while (q.next()) {
      c << q.value(0).toString();
      d << q.value(1).toString();
    }
  };
  for (const RiepilogoRicevuto& r : corpo.riepiloghi) {
    QStringList c, d;
    QString codice;
    // A single match under all the conditions is the only case settled without asking.
    cerca(r, ammesse, true, c, d);
    if (c.size() == 1) codice = c.first();
    else if (c.size() > 1) codice = ScegliCodiceIVA(corpo, mittente, r, c, d, true);
    else {
      // Nothing matched, so the search widens: first without Natura and Esigibilita, then also
      // without the supplier's allowed codes. A code found this way is always put to the user,
      // even when it is the only one, because it does not meet the conditions of the invoice.
      cerca(r, ammesse, false, c, d);
      if (c.isEmpty()) cerca(r, QString(), false, c, d);
      codice = c.isEmpty() ? QStringLiteral("ANNULLA") : ScegliCodiceIVA(corpo, mittente, r, c, d, false);
    }
    if (codice == QLatin1String("ANNULLA")) return false;
    codici.append({r, codice});
  }
  return true;
}

// The purchase type is the first code beginning with R that is tied to the invoice's
// TipoDocumento. Without one the user may pick it; an empty result makes ImportaCorpo drop the
// body.
QString ImportazioneFatturaPA::TipoDocumentoAcquistoXML(const CorpoRicevuto& corpo,
                                                        const QString& mittente) {
  QVariant tipo;
  PrimoValore(dm_.Connessione,
              QStringLiteral("select first 1 CODICE from TIPODOCEM where CODICE starting with 'R' "
                             "and TIPODOCPA=? order by CODICE"),
              {corpo.tipo}, &tipo);
  if (!tipo.toString().trimmed().isEmpty()) return tipo.toString().trimmed();
  const int r = dm_.interazione().Messaggio(
      QStringLiteral("Nessuna tipologia di documento di acquisto preimpostata per \"") + corpo.tipo +
          QStringLiteral("\"\rSi desidera selezionare al volo una tipologia di documento "
                         "disponibile?\rMittente: ") +
          mittente + QStringLiteral("\rDocumento nr. ") + corpo.numero + QStringLiteral(" del ") +
          corpo.data,
      TMDomanda, QStringLiteral("Sì;No"));
  if (r != PrimoPulsante) return {};
  QVariant scelto;
  if (dm_.DoDialogs(4, QStringLiteral("Nuovo documento"), {}, {}, QVariantList{QStringLiteral("FAT")},
                    scelto, true) != 1)
    return {};
  return scelto.toList().value(0, scelto).toString().trimmed();
}

// Downloads one received invoice from the exchange service and imports it. The result is text:
// "-1" without credentials or when the service refuses, "-2" when the folder cannot be prepared,
// "0" when no document was made, otherwise the key of the first document.
QString ImportazioneFatturaPA::ScaricaEImportaDocPassivo(const QString& codunivoco,
                                                         const DatiSDI& sdi) {
  QString url, utente, password, errore;
  if (!ScambioSDI(dm_).CredenzialiServizio(url, utente, password, errore)) return QStringLiteral("-1");
  const QString risposta = dm_.Lancia_DLL_FE(QString(), QStringLiteral("FTPAREADPASSIVEDOCUMENT"),
                                             QVariantList{url, utente, password, codunivoco,
                                                          QStringLiteral("1"), QStringLiteral("1"),
                                                          QStringLiteral("1")})
                               .toString();
  if (risposta.contains(QLatin1String("<Codice>KO"))) return QStringLiteral("-1");
  QDomDocument d;
  d.setContent(risposta);
  const QDomElement radice = d.documentElement();
  // Only digits, capitals and "_": the name cannot leave the download folder.
  const QString nome = SoloAmmessi(Testo(radice, QStringLiteral("nome_file")), kAmmessiCodice);
  const QString cartella =
      QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("DOWNLOADFE/") + nome);
  // The empty name must be tested first: without it the folder would be DOWNLOADFE itself, and the
  // removal that follows would delete everything inside. An existing folder is removed so that
  // files of an earlier download are not attached to this document.
  if (nome.isEmpty() || (QFileInfo::exists(cartella) && !QDir(cartella).removeRecursively()) ||
      !QDir().mkpath(cartella) || !QFileInfo(cartella).isDir()) {
    dm_.interazione().Messaggio(QStringLiteral("Impossibile generare cartella delle pubblicazioni."),
                                TMErrore, QStringLiteral("Ok"));
    return QStringLiteral("-2");
  }
  const QDir dir(cartella);
  const auto salva = [&dir](const QString& file, const QByteArray& contenuto) {
    QFile f(dir.filePath(file));
    return f.open(QIODevice::WriteOnly) && f.write(contenuto) == contenuto.size();
  };
  // The raw answer is kept beside the files while the import runs; Allega skips it by name.
  salva(QStringLiteral("scaricato.xml"), risposta.toUtf8());
  const QList<QPair<const char*, QString>> allegati = {
      {"file", nome + QStringLiteral(".xml")},
      {"pdf_documento", nome + QStringLiteral("_pdf.pdf")},
      {"p7m", nome + QStringLiteral("_p7m.p7m")},
      {"pdf_cortesia", nome + QStringLiteral("_pdf_cortesia.pdf")}};
  // A field that is absent or empty creates no file. The entry "file" is the invoice read below,
  // while the others are there to be attached.
  for (const auto& [campo, file] : allegati) {
    const QString base64 = Testo(radice, QString::fromLatin1(campo));
    if (!base64.isEmpty()) salva(file, QByteArray::fromBase64(base64.toLatin1()));
  }
  // Passing the folder makes Allega store all its files and not only the XML, so the folder can be
  // removed only after this call returns.
  const EsitoImportazione e = Importa(dir.filePath(nome + QStringLiteral(".xml")), cartella, &sdi);
  QDir(cartella).removeRecursively();
  if (!e.errore.isEmpty()) dm_.interazione().Messaggio(e.errore, TMErrore, QStringLiteral("Ok"));
  return e.documenti.isEmpty() ? QStringLiteral("0") : QString::number(e.documenti.first());
}

// Imports every body of one file. `cartella` is empty for a single file, and `sdi` is null when
// the invoice did not come through the exchange service.
EsitoImportazione ImportazioneFatturaPA::Importa(const QString& file, const QString& cartella,
                                                 const DatiSDI* sdi) {
  EsitoImportazione esito;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    esito.errore = QStringLiteral("Impossibile leggere il file: ") + file;
    return esito;
  }
  FatturaRicevuta fattura;
  if (!LeggiFatturaRicevuta(f.readAll(), fattura, esito.errore)) return esito;
  errore_.clear();
  const qint64 fornitore = CreaFornitoreAlVoloDaXMLFattura(fattura.cedente);
  // A refusal by the user leaves errore_ empty, so the caller gets no documents and no message;
  // the text is set only when creating the supplier fails.
  if (fornitore <= 0) {
    esito.errore = errore_;
    return esito;
  }
  // A body that is refused or not saved does not stop the next ones, so the result can hold both
  // documents and an error. With several failures the last message remains.
  for (const CorpoRicevuto& corpo : fattura.corpi) {
    const qint64 id = ImportaCorpo(corpo, fattura.cedente, fornitore, file, cartella, sdi);
    if (id > 0) esito.documenti << id;
  }
  esito.errore = errore_;
  return esito;
}

// Builds one purchase document in memory and saves it. Checks and questions come first, so a
// refusal leaves nothing half made; attachments come last, as they need the saved key. Returns 0
// when the body is not imported.
qint64 ImportazioneFatturaPA::ImportaCorpo(const CorpoRicevuto& corpo, const CedenteRicevuto& cedente,
                                           qint64 fornitore, const QString& file,
                                           const QString& cartella, const DatiSDI* sdi) {
  QSqlQuery s(dm_.Connessione);
  if (!ApriControllato(s, QStringLiteral("select IDENTIFICATIVO, CONTROP_ACQ from SOGGETTI where PROGRESSIVO=?"),
                       {fornitore}) ||
      !s.next())
    return 0;
  const QString identificativo = s.value(0).toString();
  const QString contabilita = s.value(1).toString();
  const QString ammesse = GetIveAmmesseSoggetto(fornitore);
  QString listino, tipocod;
  GetListinoCodificaSoggetto(fornitore, listino, tipocod);
  // In capitals because the names are compared with capital text further down, the code types of
  // the invoice being converted too.
  listino = listino.toUpper();
  tipocod = tipocod.toUpper();
  const QString mittente = cedente.denominazione;

  QList<QPair<RiepilogoRicevuto, QString>> iva;
  if (!AbbinaIVA(corpo, mittente, ammesse, iva)) return 0;
  // Gives a row the code chosen for its summary. Rates are compared after rounding to two decimals
  // and Natura must be identical, so exempt rows of different nature at rate 0 stay distinct.
  // Without a matching summary the code is empty.
  const auto codiceIVA = [&iva](double aliquota, const QString& natura) {
    for (const auto& [r, codice] : iva)
      if (Arrotonda(r.aliquota, 2) == Arrotonda(aliquota, 2) && r.natura == natura) return codice;
    return QString();
  };
  const QString tipo = TipoDocumentoAcquistoXML(corpo, mittente);
  if (tipo.isEmpty()) return 0;

  TDMDocumento_RK doc(dm_);
  CicloDocumento ciclo(dm_);
  if (!ciclo.NuovoDocumento(doc, tipo, QString(), QStringLiteral("GEN"), QString::number(fornitore),
                            identificativo, QString::number(fornitore), identificativo, QString()))
    return 0;
  MemTable& testa = *doc.TMemTesta();
  MemTable& righe = *doc.TMemDett();
  // TD04 is the credit note, whose payments are marked "A" instead of "P".
  doc.L_PagTipoXMLPA = corpo.tipo == QLatin1String("TD04") ? QStringLiteral("A") : QStringLiteral("P");
  // The company's own data: the receiver of a purchase is the company, so its name and address
  // fill the second address of the document. If the row cannot be read the fields become empty
  // text.
  QSqlQuery par(dm_.Connessione);
  QSqlRecord azienda;
  if (ApriControllato(par, QStringLiteral("select first 1 * from PARAMETRI")) && par.next())
    azienda = par.record();
  const QDate data = DataDaISOOppureOggi(corpo.data);
  const auto metti = [&testa](const char* campo, const QVariant& v) {
    testa.SetValue(QString::fromLatin1(campo), v);
  };
  metti("LISTINO", QStringLiteral("0"));
  metti("FILIDESTMERCE", -1);
  metti("ID_CLI2", QString());
  for (const char* c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV", "PIVA", "CFISC"})
    metti((QString::fromLatin1(c) + u'2').toLatin1().constData(),
          azienda.value(QString::fromLatin1(c)).toString());
  metti("NAZIONE2", QString());
  metti("NUMERAZIONE", corpo.numero.left(50));
  metti("CODICE", corpo.numero.left(50));
  metti("DATAEMISS", data);
  metti("DATACREAZ", data);
  if (sdi) {
    // DATACREAZ was just set to the invoice date; for a document from the exchange service it
    // becomes the day it arrived there, taken from the first ten characters, unless
    // UsaDataEmissione is on or the date cannot be read.
    if (!UsaDataEmissione)
      if (const auto d = leggiData(sdi->data.left(10))) metti("DATACREAZ", *d);
    // Written as [TAG=value], the same form TagNoteSoggetto reads, with a carriage return between
    // the tags.
    metti("NOTE", QStringLiteral("[IdentificativoSDI=") + sdi->identificativo +
                      QStringLiteral("]\r[DataSDI=") + sdi->data + QStringLiteral("]\r[NomeFileSDI=") +
                      sdi->nome_file + u']');
  }
  if (corpo.conRitenuta) {
    metti("RITACC", corpo.ritenuta);
    metti("DESCRIZIONERITENUTA", corpo.causale_pagamento.left(100));
  }
  if (corpo.bollo != 0) metti("SPESEBOLLI", corpo.bollo);

  ArticoliSpeciali articoli(dm_);
  // Controls stay disabled and the mass-entry Tag stays on for all the rows. Both are put back
  // after the pension fund rows, so a new exit from this stretch must restore them too.
  righe.DisableControls();
  const int tag = righe.Tag;
  righe.Tag = TDMDocumento_RK::TagMassivo;
  // Highest line number used so far, not the last one read, so the pension fund rows added later
  // go after all the others.
  int ultima = 0;
  for (const RigaRicevuta& r : corpo.righe) {
    const ScontiRiga sc = CalcolaScontiRigaXML(r);
    QString codice;
    for (const auto& [t, v] : r.codici)
      if (!tipocod.isEmpty() && t.toUpper() == tipocod) {
        codice = v;
        break;
      }
    // The code of the type set for the supplier is preferred; failing that, the first code on the
    // line is used whatever its type.
    if (codice.isEmpty() && !r.codici.isEmpty()) codice = r.codici.first().second;
    const QString codiva = codiceIVA(r.aliquota, r.natura);
    qint64 articolo = 0;
    // Matching needs both a code and a price list. The net price goes along only for
    // LISTINI_METEL; the other lists get -1 in its place.
    if (!codice.isEmpty() && !listino.isEmpty())
      articolo = articoli.FromArticoloListiniToArticoloOV(
          listino, codice, listino == QLatin1String("LISTINI_METEL") ? sc.netto : -1, QString());
    double quantita = 0;
    QString descrizione = r.descrizione;
    if (articolo > 0) {
      quantita = sc.quantita;
      if (quantita == 0 && sc.prezzo != 0) quantita = 1;
      dm_.InseArticoloPerCodice(articolo, testa, righe, quantita, false, true, false, false);
      // The new row may come back no longer in edit state, and the values below need it open.
      if (righe.State() == StatoDataSet::Consultazione) righe.Edit();
      // From here the values of the invoice replace those the article brought into the row, so the
      // document matches what the supplier charged.
      righe.SetValue(QStringLiteral("NRIGA"), r.numero);
      righe.SetValue(QStringLiteral("PREZZO"), sc.prezzo);
      righe.SetValue(QStringLiteral("SCONTO1"), sc.sconto1);
      righe.SetValue(QStringLiteral("SCONTO2"), sc.sconto2);
      righe.SetValue(QStringLiteral("SCONTO3"), 0);
      righe.SetValue(QStringLiteral("PREZZONETTO"), sc.netto);
      righe.SetValue(QStringLiteral("COSTONETTOUNIT"), sc.netto);
      righe.SetValue(QStringLiteral("CODIVAART"), codiva);
    } else {
      // A free row: the quantity as written (0 when missing); a priced one is at least one.
      quantita = r.quantita.isEmpty() ? 0 : StrToFloatDaPunto(r.quantita);
      if (quantita == 0 && (sc.prezzo != 0 || r.totale != 0)) quantita = 1;
      // The code would otherwise be lost on a row without an article: "ABC" and "Cavo" give "(ABC)
      // Cavo". This is done only for suppliers that have a price list.
      if (!codice.isEmpty() && !listino.isEmpty())
        descrizione = u'(' + codice + QStringLiteral(") ") + descrizione;
      // InserisciRigaManuale takes its values by position; this list and the one for the pension
      // fund rows must keep the same order.
      const QVariantList valori{r.numero, QStringLiteral("G"), descrizione, quantita, r.um.left(5),
                                sc.prezzo, sc.sconto1, sc.sconto2, sc.netto, codiva,
                                QDate::currentDate(), sc.netto, 0, 0, QString(), QString(),
                                QString(), QString(), QStringLiteral("N")};
      doc.InserisciRigaManuale(testa, righe, valori, false);
    }
    // Recomputed from the quantity chosen in the branch above and the net price: 3 pieces at 9
    // give 27.
    const double totparz = Arrotonda(quantita * sc.netto, 2);
    // Received texts longer than the columns are cut, never a refused save.
    righe.SetValue(QStringLiteral("UM"), r.um.left(5));
    righe.SetValue(QStringLiteral("TOTPARZ"), totparz);
    if (articolo > 0) righe.SetValue(QStringLiteral("TOTCOSTO"), totparz);
    righe.SetValue(QStringLiteral("PRZFISSO"), QStringLiteral("S"));
    righe.SetValue(QStringLiteral("CONTABILITA"), contabilita);
    // Each row is posted before the next, since the fields above are written on the current row.
    righe.Post();
    ultima = qMax(ultima, r.numero);
  }
  // Pension fund contributions have no line of their own in the invoice, so each becomes a manual
  // row with quantity 1 and the contribution as its price.
  for (const CassaRicevuta& k : corpo.casse) {
    QString descrizione = QStringLiteral("Cassa previdenziale tipo: ") + k.tipo;
    if (StrToFloatDaPunto(k.imponibile) > 0) descrizione += QStringLiteral("\rImponibile: ") + k.imponibile;
    descrizione += QStringLiteral("\rAliquota: ") + k.aliquota_cassa;
    // Steps of ten after the highest line: with rows up to 7 the funds get 17 and 27.
    ultima += 10;
    const QVariantList valori{ultima, QStringLiteral("G"), descrizione, 1, QStringLiteral("NR"),
                              k.importo, 0, 0, k.importo, codiceIVA(k.aliquota, k.natura),
                              QDate::currentDate(), k.importo, 0, 0, QString(), QString(),
                              QString(), QString(), QStringLiteral("N")};
    doc.InserisciRigaManuale(testa, righe, valori, false);
    righe.SetValue(QStringLiteral("PRZFISSO"), QStringLiteral("S"));
    righe.Post();
  }
  righe.Tag = tag;
  righe.EnableControls();

  MemTable& fpa = *doc.TMemFPA();
  for (const CollegatoRicevuto& c : corpo.collegati) {
    fpa.Append();
    // The three conversions turn an empty text into null, so a missing date or line number is not
    // stored as a date or a zero that the invoice never stated. Texts are cut to the length given.
    const auto v = [](const QString& t, int n) { return t.isEmpty() ? QVariant() : QVariant(t.left(n)); };
    const auto d = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(DataDaISOOppureOggi(t)); };
    const auto i = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t.toInt()); };
    fpa.SetValue(QStringLiteral("SEZIONE"), c.sezione);
    fpa.SetValue(QStringLiteral("RIFTOLINEA"), i(c.riga));
    fpa.SetValue(QStringLiteral("IDDOCUMENTO"), v(c.id, 25));
    fpa.SetValue(QStringLiteral("DATADOC"), d(c.data));
    fpa.SetValue(QStringLiteral("NUMITEM"), v(c.numitem, 25));
    fpa.SetValue(QStringLiteral("CONVENZIONE"), v(c.commessa, 100));
    fpa.SetValue(QStringLiteral("CUP"), v(c.cup, 25));
    fpa.SetValue(QStringLiteral("CIG"), v(c.cig, 25));
    fpa.SetValue(QStringLiteral("FASELAVORO"), i(c.fase));
    fpa.SetValue(QStringLiteral("NR_DDT"), v(c.nr_ddt, 25));
    fpa.SetValue(QStringLiteral("DATA_DDT"), d(c.data_ddt));
    fpa.SetValue(QStringLiteral("RIFTOLINEA_DDT"), i(c.riga_ddt));
    fpa.Post();
  }

  // Five parallel lists: the same position in each belongs to the same instalment. Empty values
  // are appended too, as skipping one would shift all the following instalments.
  QStringList modalita, riferimenti, scadenze, importi, iban;
  for (const PagamentoRicevuto& p : corpo.pagamenti) {
    riferimenti << p.riferimento;
    scadenze << p.scadenza;
    modalita << p.modalita;
    importi << p.importo;
    iban << p.iban;
  }
  doc.L_PagModalitaXMLPA = modalita;
  doc.L_PagDataXMLPA = riferimenti;
  doc.L_PagData2XMLPA = scadenze;
  doc.L_PagImportoXMLPA = importi;
  doc.L_PagIbanXMLPA = iban;

  QString errore;
  // The payment lists must be set in `doc` before this call, as saving is the last step that works
  // on it.
  const qint64 id = ciclo.SalvaDaFinestra(doc, {}, &errore);
  if (id <= 0) {
    errore_ = QStringLiteral("Documento ") + corpo.numero + QStringLiteral(" non salvato: ") + errore;
    return 0;
  }
  // The document is already saved at this point; whatever happens to the attachments, its key is
  // returned.
  Allega(id, file, cartella, corpo.allegati);
  return id;
}

// Stores the received files and the attachments inside the invoice in the external documents
// archive, under the key of the document. If the archive is not open or cannot be prepared it
// returns quietly, leaving the document without attachments.
void ImportazioneFatturaPA::Allega(qint64 id, const QString& file, const QString& cartella,
                                   const QList<AllegatoRicevuto>& allegati) {
  if (!dm_.ConneDocExt.isOpen()) return;
  DocSuDB store(dm_.ConneDocExt, QStringLiteral("DOCUMENTI"), dm_.Cartella_Temporanea_Locale);
  if (!store.InitFrameDocSuDBSilenzioso()) return;
  store._ID_OBJECT = id;
  QStringList files;
  // For a file imported by hand only that file is stored; for a download, every file in the folder
  // in name order, except the raw answer of the service.
  if (cartella.isEmpty()) {
    files << file;
  } else {
    const QDir dir(cartella);
    for (const QString& n : dir.entryList(QDir::Files, QDir::Name))
      if (n.toUpper() != QLatin1String("SCARICATO.XML")) files << dir.filePath(n);
  }
  for (const QString& f : files) store.InserisciDocumento(f, {}, nullptr, nullptr);
  const QString temp = QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("Temp"));
  QDir().mkpath(temp);
  for (int i = 0; i < allegati.size(); ++i) {
    QString nome = NomeFileRicevuto(allegati.at(i).nome);
    // The position in the list makes the name: a first attachment without one becomes "ALLEG_0".
    if (nome.isEmpty()) nome = QStringLiteral("ALLEG_") + QString::number(i);
    const QString percorso = QDir(temp).filePath(nome);
    // Content that cannot be written out from base64 is skipped, and the remaining attachments are
    // still stored.
    if (!Base64ToFile(allegati.at(i).contenuto, percorso)) continue;
    const QString descrizione = allegati.at(i).descrizione.trimmed();
    store.InserisciDocumento(percorso, {descrizione.isEmpty() ? nome : descrizione, nome, false},
                             nullptr, nullptr);
    // Removed straight after it is stored, so a later attachment with the same name can use the
    // same path.
    QFile::remove(percorso);
  }
}

}  // namespace orv
