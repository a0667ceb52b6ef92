#pragma once
// The word index of a price list: what lets a description search read only the rows that can
// match instead of testing every row of the 27 partitions.
//
// For a list with prefix P it keeps, beside the partitions (whose 52 columns stay as they are):
//  - P_PAROLE: one row per word found in the descriptions at the last rebuild, with the number
//    of rows holding it and, packed in a blob, their partition letters and SIGLACODICE (a long
//    list's rebuild writes in batches, a word then has a row per batch);
//  - P_PAROLE_NUOVE: the rows written since then, which the trigger P_<letter>_PAROLE of every
//    partition appends (letter, code and description) on each insert, and on each update that
//    changes the code or the description;
//  - a row of PAROLE_LISTINI saying whether the index stands for the partitions.
// A word is a run of characters that are not ASCII punctuation, blanks or controls. A search
// term holds a word of a matching description for each of its own words, so the rows holding
// them all (from P_PAROLE, or among P_PAROLE_NUOVE by the term itself) are a superset of the
// matches: the search then runs its own conditions on those rows only. Deleted rows and old
// descriptions only leave extra candidates, which the conditions drop.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace orv::parole {

// The words of a UTF-8 text (a multibyte character never holds an ASCII byte), in order,
// repeats included.
void Parole(QByteArrayView testo, const std::function<void(QByteArrayView)>& perParola);
// The words of a search term, upper-cased as the search upper-cases it; repeats dropped.
QStringList ParoleDelTermine(const QString& termine);

// Names of the objects of a list's index.
QString TabellaParole(const QString& prefisso);
QString TabellaNuove(const QString& prefisso);
QString TriggerParole(const QString& tabella);
// The selectable procedure that turns a blob of codes back into rows (CODICE_CANDIDATO).
inline constexpr char ProceduraCandidati[] = "PAROLE_CANDIDATI";

// Rows that may match, per partition letter, as the blob the procedure reads.
struct Candidati {
  QMap<QChar, QByteArray> perLettera;
  int numero = 0;
};

class IndiceParole {
 public:
  // `prefisso` is a checked table prefix ("MET" for the Metel group).
  IndiceParole(const QSqlDatabase& db, QString prefisso);

  // Makes what is missing: the shared objects, the list's two tables, the partitions'
  // triggers (for the partitions that exist). An index made now for partitions that already
  // hold rows is rebuilt at once (unless `ricostruisci` is false: the caller rebuilds); a new,
  // empty list is valid as it is.
  bool Prepara(QString* errore = nullptr, bool ricostruisci = true);
  // The index no longer stands for the partitions (a load with the triggers off follows).
  bool Invalida(QString* errore = nullptr);
  // Reads every partition and writes the index again, in one transaction; valid afterwards.
  // The words are written whenever those gathered hold about `LimiteRaccolta` bytes.
  bool Ricostruisci(QString* errore = nullptr);
  void ImpostaLimiteRaccolta(qint64 byte) { limiteRaccolta_ = byte; }
  // Drops the list's tables and its state row (the partitions' triggers go with them).
  bool Elimina(QString* errore = nullptr);
  // Valid, with the trigger of every partition active.
  bool Valido();

  // The rows that may match every term; nullopt when the index is not valid or cannot tell
  // them apart from the others cheaply (no term holds a word, or too many rows hold them):
  // then the search reads the partitions. `condizioneParole` and `valoriParole` are the search's own word
  // conditions, run on the rows written since the rebuild.
  std::optional<Candidati> Restringi(const QStringList& termini, const QString& condizioneParole,
                                     const QVariantList& valoriParole);

  // Seconds the last Ricostruisci took.
  double SecondiRicostruzione() const { return secondiRicostruzione_; }
  QString UltimoErrore() const { return errore_; }

 private:
  bool oggettiComuni();
  bool creaTrigger(const QString& tabella, const QString& lettera);
  bool triggerAttivi();
  bool fallita(const QString& testo, QString* errore);

  QSqlDatabase db_;
  QString prefisso_;
  QString errore_;
  double secondiRicostruzione_ = 0;
  qint64 limiteRaccolta_ = 8 << 20;
};

}  // namespace orv::parole
