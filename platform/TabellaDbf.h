#pragma once
// A dBase table read record by record (the stand-in of the original's dBase component, over
// shapelib): fields by position or by name (any case), of kinds C, N, F, D and L; deleted
// records skipped; texts decoded as UTF-8 when valid, else Windows-1252. A file that is no dBase
// table, or whose header promises more records than the file holds, is refused at opening.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <optional>

namespace orv {

class TabellaDbf {
 public:
  TabellaDbf() = default;
  ~TabellaDbf();
  TabellaDbf(const TabellaDbf&) = delete;
  TabellaDbf& operator=(const TabellaDbf&) = delete;

  // False, with the reason, when the file is missing, is no dBase table or is cut short.
  bool Apri(const QString& percorso, QString* errore = nullptr);
  void Chiudi();
  bool Aperta() const { return dbf_ != nullptr; }

  // The records the header counts, deleted ones included.
  int NumeroRecord() const;
  int NumeroCampi() const;
  QString NomeCampo(int campo) const;
  // The field's kind letter ('C', 'N', 'F', 'D', 'L'; another for the rest).
  char TipoCampo(int campo) const;
  // From 0; -1 when the table has no field of that name (compared without regard to case).
  int IndiceCampo(const QString& nome) const;

  // The next record that is not deleted becomes current (the first, at the first call); false
  // past the last.
  bool Prossimo();
  // The current record's position, from 0.
  int Posizione() const { return record_; }

  // Values of the current record; none for an empty field or one that is not of that kind.
  bool Vuoto(int campo) const;
  // The text as stored, its leading blanks kept, without the blanks that pad it on the right;
  // empty for a field out of range.
  QString Testo(int campo) const;
  std::optional<double> Numero(int campo) const;
  std::optional<QDate> Data(int campo) const;
  std::optional<bool> Logico(int campo) const;

 private:
  bool valido(int campo) const { return dbf_ && campo >= 0 && campo < NumeroCampi() && record_ >= 0; }
  // The current record's bytes, its deletion mark first; none when it cannot be read.
  const char* tupla() const;
  // The field's bytes without the blanks around them.
  QByteArrayView senzaBianchi(int campo) const;

  void* dbf_ = nullptr;  // DBFHandle, kept out of the header
  int record_ = -1;
  QList<int> inizio_, larghezza_;  // each field's place in the record
  // The records are read a block at a time: the library would seek and read for each one.
  QFile file_;
  int intestazione_ = 0, lunghezza_ = 0;
  QByteArray blocco_;
  int primoDelBlocco_ = 0, nelBlocco_ = 0;
};

}  // namespace orv
