#pragma once
// What the print windows share: the user's print rights, the holder's address, the template
// list, the company parameters record handed to the report, the messages and file names.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace orv {

class IDocumentoDM;
class ImpostazioniStampa;
class QueryDataSet;
class TDM_RK;

inline constexpr char TestoTemplateNonTrovato[] = "Template di stampa non trovato.";

// "Template di stampa non trovato." with the file's path (the name asked for when no file
// resulted).
QString MessaggioTemplateNonTrovato(const QString& percorso);

// True when the logged-in user's right (STAMPA_DOC, INOLTRA_DOC) is "N": a first-start login
// without a user row has every right.
bool DirittoNegato(const TDM_RK& dm, const QString& diritto);

// The trimmed EMAIL of the subject with that PROGRESSIVO; empty when none.
QString EmailSoggetto(const QSqlDatabase& db, qint64 progressivo);

// The MODULOSTAMPA of a document type, read with the code bound; empty when none.
QString ModuloStampaTipo(const QSqlDatabase& db, const QString& tipodoc);

// An empty line and the registered templates of that kind ("RTM", "RTF", "XLS") in capitals.
QStringList ListaTemplateStampa(const QSqlDatabase& db, const QString& tipo);

// The company parameters row (at most one), open; its mail settings and RAGSOC go with the
// report.
std::unique_ptr<QueryDataSet> ApriParametri(const QSqlDatabase& db);

// Prepares a document for its print with the window's settings and prints it through the
// document report, the company parameters beside it; answers what the report answers.
QString StampaConImpostazioni(TDM_RK& dm, IDocumentoDM& doc, const ImpostazioniStampa& impostazioni,
                              const QString& file, const QString& destinazione,
                              bool anteprimaMail, const QString& destinatario);

// The name of a document's PDF: type description, "_", numbering, "_", issue date as
// yyyymmdd, in capitals, "/", "\" and "." as "-", only digits, A-Z, "_" and "-" kept, ".pdf".
// A document not numbered yet takes "ID" and its id (`progressivo`) for the numbering, so two
// of a type do not share one file; a numbering always begins with its digits.
QString NomePdfDocumento(const QString& descrizione, const QString& numerazione,
                         const QDate& dataEmissione, qint64 progressivo);

// The printers' names without repetitions, in their order.
QStringList StampantiUniche(const QStringList& stampanti);

// The MD5 of a file's bytes as hex text; empty when it cannot be read.
QString HashMD5File(const QString& file);

}  // namespace orv
