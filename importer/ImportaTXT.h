#pragma once
// Any other fixed-width text list (format 2000) through the layout the user drew: each line one
// article, each field from its start-length position, constant or default, numbers and the date
// in the layout's reading formats. A group already loaded is replaced, merged or left alone as
// the user answers; the layout is kept in the group's catalogue rows under the file's name.
#include <memory>

#include "importer/LettoreTestoListino.h"
#include "importer/TracciatoImportazione.h"

namespace orv {

class ImportaTXT : public LettoreTestoListino {
 public:
  using LettoreTestoListino::LettoreTestoListino;

  static QString Domanda();
  // The three answers of the question, as button captions.
  static constexpr char Pulsanti[] = "Sì;OK;Annulla";

  bool Sostituisce() const override { return sostituisce_; }
  int Lotto() const override { return 500; }
  int Logo() const override { return 8; }
  bool SvuotaCatalogo() const override { return false; }
  QString GruppoDelFile() const override { return gruppo_; }
  std::optional<QByteArray> Configurazione() const override;
  QString NomeFileCatalogo() const override { return contesto_.nomeFile; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

 private:
  // The characters of a valid position of the current line, trimmed; empty otherwise.
  QString posizione(const QString& impostazione) const;
  QString testo(const QString& campo, int lunghezza) const;
  double numero(const QString& campo) const;
  qint64 intero(const QString& campo) const;
  QDate data(const QString& campo) const;

  std::shared_ptr<const TracciatoImportazione> t_;
  QString gruppo_;
  bool sostituisce_ = true;
};

}  // namespace orv
