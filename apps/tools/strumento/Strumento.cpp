/*
 * Turns a command line into stored option pairs and positionals, then derives connection settings,
 * help text and exit codes from them. The constructor joins the tool's own options with the chosen
 * common ones, and Leggi looks options up in that list before storing them. Leggi has to run
 * first: until then Impostata and Valore find nothing, and Destinazione falls back on the
 * environment and the built-in defaults. Apri and ApriArchivio build on Destinazione, while the
 * free functions at the end print results and refusals without touching that state.
 */
#include "apps/tools/strumento/Strumento.h"

#include <QFileInfo>
#include <cstdio>
#include <string>

#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"

namespace orv::strumento {

namespace {

constexpr char kCartella[] = "cartella-programma";
constexpr char kServer[] = "server";
constexpr char kUtente[] = "utente";
constexpr char kPassword[] = "password";
constexpr char kPasswordStdin[] = "password-stdin";
// A password given as an argument is visible to every user of the machine (ps).
constexpr char kUsoPassword[] =
    "     password del database: ISC_PASSWORD o --password-stdin (una --password si legge in ps)";

// Depends on the flags alone, so Aiuto can call it again and get the same entries, in the same
// number, that the constructor appended.
QList<Opzione> OpzioniComuni(Comuni comuni) {
  QList<Opzione> o;
  if (comuni & Comune::CartellaProgramma)
    o << Opzione{kCartella, "DIR", "the program's folder (CFGDB.txt, libraries, marker files)"};
  if (comuni & Comune::Server)
    o << Opzione{kServer, "HOST/PORTA", "a Firebird server instead of the embedded engine"};
  if (comuni & Comune::Utente)
    o << Opzione{kUtente, "NOME", "database user (default: ISC_USER or SYSDBA)"};
  if (comuni & Comune::Password) {
    o << Opzione{kPasswordStdin, QString(),
                 "the database password on the first line of the standard input"};
    o << Opzione{kPassword, "PWD",
                 "database password, seen by every user in ps: prefer ISC_PASSWORD or "
                 "--password-stdin"};
  }
  return o;
}

QString RigaAiuto(const Opzione& o) {
  const QString testa = "  --" + o.nome + (o.valore.isEmpty() ? QString() : ' ' + o.valore);
  // A head longer than 30 characters is not cut, and the extra space still parts it from the
  // description.
  return testa.leftJustified(30) + ' ' + o.descrizione;
}

void Scrivi(std::FILE* f, const QByteArray& testo) {
  std::fwrite(testo.constData(), 1, static_cast<size_t>(testo.size()), f);
  std::fflush(f);
}

}  // namespace

Strumento::Strumento(QString nome, QString uso, Comuni comuni, QList<Opzione> proprie)
    : nome_(std::move(nome)), uso_(std::move(uso)), comuni_(comuni), opzioni_(std::move(proprie)) {
  // The common options must come last: Aiuto takes the first entries as the tool's own. On an
  // equal name trova meets the tool's entry first.
  opzioni_ << OpzioniComuni(comuni);
  if (comuni & Comune::Password) uso_ += '\n' + QString::fromUtf8(kUsoPassword);
}

// The pointer aims into opzioni_, which only the constructor changes, so it stays valid through
// Leggi.
const Opzione* Strumento::trova(const QString& nome) const {
  for (const Opzione& o : opzioni_)
    if (o.nome == nome) return &o;
  return nullptr;
}

std::optional<int> Strumento::Leggi(const QStringList& argomenti) {
  bool soloValori = false;
  for (qsizetype i = 0; i < argomenti.size(); ++i) {
    const QString& t = argomenti[i];
    // A bare "--" has size 2 and enters this branch too, where its first occurrence ends the
    // options and a later one is kept as a positional.
    if (soloValori || !t.startsWith(QLatin1String("--")) || t.size() == 2) {
      if (!soloValori && t == QLatin1String("--")) {
        soloValori = true;
        continue;
      }
      if (!soloValori && t == QLatin1String("-h")) {
        Scrivi(Aiuto());
        return Fatto;
      }
      posizionali_ << t;
      continue;
    }
    const qsizetype uguale = t.indexOf('=');
    // With "--server=host/3050" the sign is at 8, so 6 characters from position 2 give "server".
    // Only the first equals sign splits; later ones belong to the value.
    const QString nome = t.mid(2, uguale < 0 ? -1 : uguale - 2);
    if (nome == QLatin1String("help")) {
      Scrivi(Aiuto());
      return Fatto;
    }
    const Opzione* o = trova(nome);
    if (!o) return Sbagliato(QStringLiteral("opzione sconosciuta: --") + nome);
    QString valore;
    if (!o->valore.isEmpty()) {
      if (uguale >= 0) {
        valore = t.mid(uguale + 1);
      } else if (i + 1 < argomenti.size()) {
        // The following argument is consumed whatever it looks like, so a value may itself begin
        // with dashes.
        valore = argomenti[++i];
      } else {
        return Sbagliato(t + QStringLiteral(" senza valore"));
      }
    } else if (uguale >= 0) {
      return Sbagliato(QStringLiteral("--") + nome + QStringLiteral(" non vuole un valore"));
    }
    // A switch is stored with an empty value, which is enough for Impostata to find it.
    dati_.append({nome, valore});
  }
  // Done after the loop, so the order of the options does not matter and --help returns without
  // consuming any input.
  if (Impostata(kPasswordStdin)) {
    if (Impostata(kPassword))
      return Sbagliato(QStringLiteral("--password e --password-stdin insieme"));
    // Read through stdio, so that the tool's own reading of the input goes on after this line.
    std::string riga;
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') riga.push_back(static_cast<char>(c));
    // Only an input that ends before any character is refused. An empty line is accepted as an
    // empty password, and a last line without a newline is read normally.
    if (c == EOF && riga.empty())
      return Sbagliato(QStringLiteral("nessuna password sull'ingresso"));
    // A line ending in CR LF would otherwise leave the CR inside the password.
    if (!riga.empty() && riga.back() == '\r') riga.pop_back();
    password_ = QString::fromStdString(riga);
    // Tells an empty password that was read from none read at all; Destinazione tests this flag,
    // not the text.
    passwordLetta_ = true;
  }
  return std::nullopt;
}

bool Strumento::Impostata(const QString& nome) const {
  for (const auto& d : dati_)
    if (d.first == nome) return true;
  return false;
}

QString Strumento::Valore(const QString& nome, const QString& predefinito) const {
  // Searches backwards so that the last occurrence wins.
  for (qsizetype i = dati_.size() - 1; i >= 0; --i)
    if (dati_[i].first == nome) return dati_[i].second;
  return predefinito;
}

QStringList Strumento::Valori(const QString& nome) const {
  QStringList v;
  for (const auto& d : dati_)
    if (d.first == nome) v << d.second;
  return v;
}

QString Strumento::CartellaProgramma() const {
  return Impostata(kCartella) ? QFileInfo(Valore(kCartella)).absoluteFilePath() : QString();
}

DestinazioneDb Strumento::Destinazione(const QString& file, bool creaDatabase) const {
  DestinazioneDb d;
  // The environment's fallback applies only when the variable is unset; one set to nothing gives
  // an empty user.
  d.utente = Valore(kUtente, qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")));
  d.password = passwordLetta_ ? password_
                              : Valore(kPassword, qEnvironmentVariable("ISC_PASSWORD",
                                                                       QStringLiteral("masterkey")));
  d.creaDatabase = creaDatabase;
  if (Impostata(kServer)) {
    const QString server = Valore(kServer);
    const qsizetype barra = server.indexOf('/');
    d.embedded = false;
    // For "db1/3051" barra is 3, giving host "db1" and port 3051. Without a slash barra is -1, for
    // which left() returns the whole string, and porta keeps its default.
    d.host = server.left(barra);
    if (barra >= 0) d.porta = server.mid(barra + 1).toInt();
    d.percorso = file;  // the server's path, as given
  } else {
    d.percorso = QFileInfo(file).absoluteFilePath();
  }
  return d;
}

FbEsito Strumento::Apri(QSqlDatabase& db, const QString& file, bool creaDatabase) const {
  const DestinazioneDb d = Destinazione(file, creaDatabase);
  // Checked only for the embedded engine, since a server's path cannot be looked up on this
  // machine's disk.
  if (d.embedded && !creaDatabase && !QFileInfo::exists(d.percorso)) {
    FbEsito e;
    e.tipo = FbEsito::Tipo::FileAssente;
    e.messaggio = d.percorso;
    return e;
  }
  return ApriConnessione(db, d);
}

bool Strumento::ApriArchivio(QSqlDatabase& db, const QString& file, QString& motivo,
                             bool creaDatabase) const {
  const FbEsito e = Apri(db, file, creaDatabase);
  if (e.ok) return true;
  // For a missing file messaggio is the path that Apri put there, so one concatenation serves both
  // cases. On success motivo is left untouched.
  motivo = (e.tipo == FbEsito::Tipo::FileAssente ? QStringLiteral("Archivio non trovato: ")
                                                 : QStringLiteral("Connessione non riuscita: ")) +
           e.messaggio;
  return false;
}

QString Strumento::Aiuto() const {
  QStringList righe = uso_.split('\n', Qt::SkipEmptyParts);
  const QList<Opzione> comuni = OpzioniComuni(comuni_);
  // What remains after taking off the common entries is the count of the tool's own, which stand
  // first in opzioni_.
  const qsizetype proprie = opzioni_.size() - comuni.size();
  if (proprie > 0) {
    righe << QString() << QStringLiteral("Opzioni:");
    for (qsizetype i = 0; i < proprie; ++i) righe << RigaAiuto(opzioni_[i]);
  }
  if (!comuni.isEmpty()) {
    righe << QString() << QStringLiteral("Opzioni comuni:");
    for (const Opzione& o : comuni) righe << RigaAiuto(o);
  }
  righe << QString() << RigaAiuto({QStringLiteral("help"), QString(), QStringLiteral("this help")});
  return righe.join('\n');
}

// A handler set in scriviSbagliato replaces the default output entirely, usage included. Leggi
// returns this code as its own result.
int Strumento::Sbagliato(const QString& motivo) const {
  if (scriviSbagliato)
    scriviSbagliato(motivo);
  else
    ScriviSuErrori(motivo.isEmpty() ? Uso() : motivo + '\n' + Uso());
  return ArgomentiErrati;
}

// nome_ is declared before db_ and so is initialised first; addDatabase must read nome_, because
// the parameter has been moved from.
ConnessioneNominata::ConnessioneNominata(QString nome)
    : nome_(std::move(nome)), db_(QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome_)) {}

ConnessioneNominata::~ConnessioneNominata() {
  db_.close();
  // Qt expects no QSqlDatabase copy to be alive when a connection is removed, so the member is
  // emptied first.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(nome_);
}

// ISO is tried first and the Italian reading only if that fails; a parsed but invalid date also
// comes back as nullopt.
std::optional<QDate> LeggiData(const QString& testo) {
  const QDate iso = QDate::fromString(testo.trimmed(), Qt::ISODate);
  if (iso.isValid()) return iso;
  const std::optional<QDate> it = leggiData(testo.trimmed());
  return it && it->isValid() ? it : std::nullopt;
}

void Scrivi(const QString& riga) { Scrivi(stdout, (riga + '\n').toUtf8()); }

void ScriviJson(const QJsonDocument& d, bool indentato) {
  QByteArray testo = d.toJson(indentato ? QJsonDocument::Indented : QJsonDocument::Compact);
  // Qt's indented form already ends with a newline, the compact one does not.
  if (!indentato) testo += '\n';
  Scrivi(stdout, testo);
}

int Rifiuta(const QString& motivo, int codice) {
  ScriviSuErrori(motivo);
  return codice;
}

// The object is taken by value, so the caller's stays unchanged; an "errore" already in it is
// replaced.
int RifiutaJson(QJsonObject o, const QString& motivo, int codice) {
  o.insert(QStringLiteral("errore"), motivo);
  ScriviJson(o);
  return codice;
}

}  // namespace orv::strumento
