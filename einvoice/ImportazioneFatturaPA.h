#pragma once
// Received electronic invoices made into purchase documents. The file (XML, or a signed .p7m
// opened with OpenSSL CMS) is checked against the official schema before anything is written,
// then read by an XML reader that follows the declared encoding, a byte-order mark and any
// prefix of the root. Each FatturaElettronicaBody becomes one document of the supplier found or
// created from the sender (CreaFornitoreAlVoloDaXMLFattura), its VAT summaries matched to the
// program's own codes, its rows priced from the file, its attachments stored with it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orv {

class TDM_RK;
class TDMDocumento_RK;

struct ScontoRicevuto {
  QString tipo;
  double percentuale = 0;
  double importo = 0;
};

struct RigaRicevuta {
  int numero = 0;
  QList<QPair<QString, QString>> codici;  // CodiceTipo, CodiceValore
  QString descrizione, quantita, um;      // quantita as written, empty when missing
  double prezzo = 0, totale = 0, aliquota = 0;
  QString natura;
  QList<ScontoRicevuto> sconti;
};

struct CassaRicevuta {
  QString tipo, aliquota_cassa, imponibile;  // as written
  double importo = 0, aliquota = 0;
  QString natura;
};

struct RiepilogoRicevuto {
  double aliquota = 0;
  QString natura, rifnorma, esigibilita;
};

struct PagamentoRicevuto {
  QString riferimento, scadenza, modalita, importo, iban;
};

struct AllegatoRicevuto {
  QString nome, descrizione, contenuto;  // contenuto in Base64
};

// A block of DatiOrdineAcquisto ... DatiDDT, as the e-invoice rows keep it.
struct CollegatoRicevuto {
  QString sezione;
  QString riga, id, data, numitem, commessa, cup, cig, fase, nr_ddt, data_ddt, riga_ddt;
};

struct CorpoRicevuto {
  QString tipo, data, numero;
  bool conRitenuta = false;
  double ritenuta = 0;  // the DatiRitenuta summed
  QString causale_pagamento;
  double bollo = 0;
  QList<CassaRicevuta> casse;
  QList<RigaRicevuta> righe;
  QList<RiepilogoRicevuto> riepiloghi;
  QList<PagamentoRicevuto> pagamenti;
  QList<AllegatoRicevuto> allegati;
  QList<CollegatoRicevuto> collegati;
};

struct CedenteRicevuto {
  QString denominazione, indirizzo, cap, comune, provincia, nazione, idcodice, telefono, fax,
      email, regime;
};

struct FatturaRicevuta {
  CedenteRicevuto cedente;
  QList<CorpoRicevuto> corpi;
};

// The file's bytes as an invoice: signed envelope removed, schema checked, read. False with the
// Italian reason in `errore` ("Firma del file non leggibile.", "File non conforme al formato
// FatturaPA: <first error> (riga N)").
bool LeggiFatturaRicevuta(const QByteArray& contenuto, FatturaRicevuta& f, QString& errore);

// Discounts and net price of a received row, and its quantity.
struct ScontiRiga {
  double prezzo = 0, quantita = 0, sconto1 = 0, sconto2 = 0, netto = 0;
};
ScontiRiga CalcolaScontiRigaXML(const RigaRicevuta& r);

// The value of a "[TAG=" ... "]" of a subject's notes; empty when absent or not closed.
QString TagNoteSoggetto(const QString& note, const QString& tag);
// A received file name as a plain name: separators and ".." become "_".
QString NomeFileRicevuto(const QString& nome);

// The exchange system's data of a listed invoice.
struct DatiSDI {
  QString identificativo, data, nome_file;
};

struct EsitoImportazione {
  QList<qint64> documenti;
  QString errore;  // empty when the file was read (documents may still be none)
};

class ImportazioneFatturaPA {
 public:
  explicit ImportazioneFatturaPA(TDM_RK& dm);

  bool UsaDataEmissione = false;

  // Imports the file; `cartella` names the folder whose files are attached (none: the file
  // alone), `sdi` the exchange system's data of the invoice when it was listed.
  EsitoImportazione Importa(const QString& file, const QString& cartella,
                            const DatiSDI* sdi = nullptr);
  // Downloads the received invoice of serial `codunivoco` through the bridge into
  // <local temporary folder>/DOWNLOADFE/<name> and imports it with the folder's files attached:
  // "-1" the bridge failed, "-2" the folder could not be made, "0" nothing imported, otherwise
  // the first new document's PROGRESSIVO. The folder is removed afterwards.
  QString ScaricaEImportaDocPassivo(const QString& codunivoco, const DatiSDI& sdi);
  // The supplier's PROGRESSIVO for the sender, found, chosen or created; 0 when none.
  qint64 CreaFornitoreAlVoloDaXMLFattura(const CedenteRicevuto& c);
  void GetListinoCodificaSoggetto(qint64 id, QString& lis, QString& tipocod);
  QString GetIveAmmesseSoggetto(qint64 id);

 private:
  qint64 CreaFornitoreDaFattura(const CedenteRicevuto& c, qint64 copia_di);
  // The own VAT codes of the summaries, in order; false when one was cancelled.
  bool AbbinaIVA(const CorpoRicevuto& corpo, const QString& mittente, const QString& ammesse,
                 QList<QPair<RiepilogoRicevuto, QString>>& codici);
  QString ScegliCodiceIVA(const CorpoRicevuto& corpo, const QString& mittente,
                          const RiepilogoRicevuto& r, const QStringList& codici,
                          const QStringList& descrizioni, bool multipli);
  QString TipoDocumentoAcquistoXML(const CorpoRicevuto& corpo, const QString& mittente);
  qint64 ImportaCorpo(const CorpoRicevuto& corpo, const CedenteRicevuto& cedente, qint64 fornitore,
                      const QString& file, const QString& cartella, const DatiSDI* sdi);
  void Allega(qint64 id, const QString& file, const QString& cartella,
              const QList<AllegatoRicevuto>& allegati);

  TDM_RK& dm_;
  QString errore_;  // why the last supplier or document could not be written
};

}  // namespace orv
