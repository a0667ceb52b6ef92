#pragma once
// What every headless tool of apps/tools/ shares: its arguments (options anywhere, the common
// ones declared once), the opening of a database file through ConnessioneFb, the printer, the
// refusals and the exit codes. A tool keeps only its commands.
#include <QDate>
#include <QFlags>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/ConnessioneFb.h"

namespace orv::strumento {

// Exit codes of every tool.
inline constexpr int Fatto = 0;
inline constexpr int Rifiutato = 1;
inline constexpr int ArgomentiErrati = 2;

// The outcome of a command: its exit code and, when not 0, the reason.
struct Esito {
  int codice = Fatto;
  QString motivo;
};
inline Esito Rifiuto(const QString& motivo) { return {Rifiutato, motivo}; }
inline Esito Errato(const QString& motivo) { return {ArgomentiErrati, motivo}; }

// The options a tool declares beside the common ones. An empty `valore` makes a switch.
struct Opzione {
  QString nome;  // without the leading "--"
  QString valore;
  QString descrizione;
};

// The common options, each with one name and one text in every tool that takes it:
// --cartella-programma DIR, --server HOST/PORTA, --utente NOME and the password, given by
// ISC_PASSWORD, by --password-stdin (the first line of the standard input) or by --password.
enum class Comune { CartellaProgramma = 1, Server = 2, Utente = 4, Password = 8 };
Q_DECLARE_FLAGS(Comuni, Comune)
Q_DECLARE_OPERATORS_FOR_FLAGS(Comuni)
inline constexpr Comuni TutteLeComuni{Comune::CartellaProgramma, Comune::Server, Comune::Utente,
                                      Comune::Password};

class Strumento {
 public:
  // `uso`: the usage lines, each starting with the tool's name.
  Strumento(QString nome, QString uso, Comuni comuni, QList<Opzione> proprie = {});

  // Reads the arguments after the program's name: options stand anywhere ("--nome valore" or
  // "--nome=valore"), "--" ends them, a token such as "-3.14" is a value. Answers the exit code
  // when the tool is to end at once: 0 after --help (printed), 2 on bad arguments (told through
  // Sbagliato). With --password-stdin the password's line is read here, before the tool reads
  // its own input.
  std::optional<int> Leggi(const QStringList& argomenti);

  bool Impostata(const QString& nome) const;
  // The last value given (an option given twice keeps its last), or `predefinito`.
  QString Valore(const QString& nome, const QString& predefinito = QString()) const;
  // Every value given, in order.
  QStringList Valori(const QString& nome) const;
  const QStringList& Posizionali() const { return posizionali_; }

  // --cartella-programma as an absolute path; empty when not given.
  QString CartellaProgramma() const;
  // Where a database file of the tool goes: embedded, or on --server; as --utente (ISC_USER,
  // SYSDBA) with the password (--password, --password-stdin, ISC_PASSWORD, masterkey).
  DestinazioneDb Destinazione(const QString& file, bool creaDatabase = false) const;
  // Opens `db` (a QIBASE connection) on the file through ApriConnessione. A missing embedded
  // file that is not to be created is not attached: tipo FileAssente, messaggio its path.
  FbEsito Apri(QSqlDatabase& db, const QString& file, bool creaDatabase = false) const;
  // Apri, with the reason of a failure in `motivo`: "Archivio non trovato: " and the path, or
  // "Connessione non riuscita: " and the engine's words.
  bool ApriArchivio(QSqlDatabase& db, const QString& file, QString& motivo,
                    bool creaDatabase = false) const;

  const QString& Nome() const { return nome_; }
  const QString& Uso() const { return uso_; }
  // Usage, the tool's options, then the common ones.
  QString Aiuto() const;

  // Bad arguments told in the tool's form (by default the reason, then the usage, on the error
  // stream): exit code 2.
  int Sbagliato(const QString& motivo = QString()) const;
  std::function<void(const QString& motivo)> scriviSbagliato;

 private:
  const Opzione* trova(const QString& nome) const;

  QString nome_, uso_;
  Comuni comuni_;
  QList<Opzione> opzioni_;
  QList<QPair<QString, QString>> dati_;  // (name, value) in the order given
  QStringList posizionali_;
  QString password_;
  bool passwordLetta_ = false;
};

// A named QIBASE connection of the tool's own, closed and removed at the end of its scope:
// declare it before every query that uses it.
class ConnessioneNominata {
 public:
  explicit ConnessioneNominata(QString nome);
  ~ConnessioneNominata();
  ConnessioneNominata(const ConnessioneNominata&) = delete;
  ConnessioneNominata& operator=(const ConnessioneNominata&) = delete;
  QSqlDatabase& db() { return db_; }

 private:
  QString nome_;
  QSqlDatabase db_;
};

// A date as a tool takes it: yyyy-mm-dd, or as typed in Italian (dd/mm/yyyy and the like).
std::optional<QDate> LeggiData(const QString& testo);

// --- printer and refusals ---------------------------------------------------------------------

// A line on the standard output, flushed.
void Scrivi(const QString& riga);
// One JSON document, on one line or indented (ending with a newline either way).
void ScriviJson(const QJsonDocument& d, bool indentato = false);
inline void ScriviJson(const QJsonObject& o, bool indentato = false) {
  ScriviJson(QJsonDocument(o), indentato);
}
// The reason on the error stream (carriage returns as line breaks): answers `codice`.
int Rifiuta(const QString& motivo, int codice = Rifiutato);
// `o` with "errore": the reason, printed on one line: answers `codice`.
int RifiutaJson(QJsonObject o, const QString& motivo, int codice = Rifiutato);

}  // namespace orv::strumento
