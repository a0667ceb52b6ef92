#pragma once
// The print windows on a program folder with the real document data module and real DOCT,
// TIPODOCEM and SOGGETTI rows; what later subsystems would do (the documents' report, the
// exchange, the windows' printers and designer, the choice dialog) is recorded here.
#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/datamodule/ServiziStampa.h"
#include "core/datamodule/TDM_RK.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace orv::test {

// One call of StampaDocumento, with the head as it was at that moment.
struct StampaVista {
  qint64 progressivo = 0;
  QString tipodoc;
  QString numerazione;
  QDate dataemiss;
  QString stampante;
  QString modello;  // the template's file name
  int copie = 0;
  bool anteprimaMail = false;
  bool mapi = false;
  QString destinatario;
  QString ragsoc;  // of the parameters handed over
  OpzioniStampaDocumento opzioni;  // those of the PreparaStampaDocumento before it
};

class StampaRegistrata : public IStampaDocumenti {
 public:
  QList<StampaVista> stampe;
  int preparazioni = 0;
  int fogliXls = 0;
  QStringList anomalie;  // what CreaXMLPA answers
  QString xml = QStringLiteral("<FatturaElettronica/>");
  QString nomeXml = QStringLiteral("IT01234567890_00001.xml");
  QList<int> codiciXml;
  std::function<QString(const QString& file, QStringList& modelli)> modifica;

  void PreparaStampaDocumento(IDocumentoDM&, const OpzioniStampaDocumento& o) override;
  QString StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& r) override;
  void DocumentoToStampaXLS(IDocumentoDM&) override { ++fogliXls; }
  void CreaXMLPA(IDocumentoDM&, int tipocodici, QString& x, QStringList& a, QString& nr,
                 QString& nome) override;
  QString ModificaTemplate(IDocumentoDM&, const QString& file, QStringList& modelli) override {
    return modifica ? modifica(file, modelli) : QString();
  }

 private:
  OpzioniStampaDocumento ultime_;
};

class SdiRegistrato : public IInvioSDI {
 public:
  QString inviabile = QStringLiteral("OK");
  QString esito = QStringLiteral("OK");
  QList<qint64> verifiche;
  int invii = 0;
  QString Doc_Inviabile_A_SDI(qint64 progressivo, bool) override {
    verifiche << progressivo;
    return inviabile;
  }
  QString Invia_A_SDI_Documento_Singolo(IDocumentoDM&) override {
    ++invii;
    return esito;
  }
};

class DispositiviRegistrati : public IDispositiviStampa {
 public:
  QStringList stampanti;
  QStringList anteprime;      // the previewed documents' text
  QStringList stampati;       // printer | copies | text
  std::function<void(const QString& file)> designer;  // none: no designer
  QStringList Stampanti() override { return stampanti; }
  void Anteprima(QTextDocument& documento, const QString& titolo) override;
  bool Stampa(QTextDocument& documento, const QString& stampante, int copie,
              QString& errore) override;
  bool Designer(const QString& file) override {
    if (!designer) return false;
    designer(file);
    return true;
  }
};

// The choice dialog answers with a scripted value (none left: cancelled).
class DialoghiRegistrati : public IFinestreDM {
 public:
  QList<QVariant> risposte;
  QList<RichiestaDialogs> richieste;
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override;
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
};

class AmbienteStampa {
 public:
  // `conStampaRegistrata` false: the report engine prints (StampaDocumentoReport).
  explicit AmbienteStampa(bool conStampaRegistrata = true);

  ProgrammaDM p;
  StampaRegistrata* stampa = nullptr;
  SdiRegistrato* sdi = nullptr;
  DispositiviRegistrati* dispositivi = nullptr;
  DialoghiRegistrati* dialoghi = nullptr;

  TDM_RK& dm() { return p.dm(); }
  InterazioneRegistrata& interazione() { return p.interazione; }
  // A document type; `modulo` empty leaves its print settings empty.
  void Tipo(const QString& codice, const QString& descrizione, const QString& modulo = QString());
  // A customer with that address (empty: none).
  void Cliente(qint64 id, const QString& email);
  // A stored head of that type and holder created on that day; unnumbered unless `numero`.
  void Documento(qint64 id, const QString& tipo, qint64 cliente, const QDate& creazione,
                 int numero = 0);
  // A template of the suite registered under that name.
  void Template(const QString& nome, const QByteArray& testo);
  // A document data module with the document loaded.
  std::unique_ptr<IDocumentoDM> Carica(qint64 id);
  // The user's rights (a user row as the login reads it).
  void Diritti(const QString& stampa, const QString& inoltra);
};

}  // namespace orv::test
