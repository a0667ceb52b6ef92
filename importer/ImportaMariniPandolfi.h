#pragma once
// The Marini Pandolfi (Comet) price list in its text forms: the zip of a LISTINOMP list with its
// FORNITORIMP brand file (format 1), the "...INO.TXT" list of a zip with a .SCH file (10) or the
// loose P_ARTI.TXT (12), one layout, and the zip "CL" + number (17). Each line one article. The
// first three replace the group; 17 updates or adds on SIGLACODICE and keeps the rest.
#include <QHash>
#include <algorithm>

#include "importer/LettoreTestoListino.h"
#include "platform/TabellaDbf.h"

namespace orv {

class LettoreMariniPandolfi : public LettoreTestoListino {
 public:
  using LettoreTestoListino::LettoreTestoListino;
  static constexpr char Cartella[] = "MARPAN";

  bool Sostituisce() const override { return true; }
  // A twentieth of the lines, one at least (a short file would make batches of none).
  int Lotto() const override { return std::max(1, Totale() / 20); }
  int Logo() const override { return 1; }
};

// Format 1. The first line is the heading (its date is the preview's); the brand file names the
// makers of the brand codes.
class ImportaListinoMP : public LettoreMariniPandolfi {
 public:
  using LettoreMariniPandolfi::LettoreMariniPandolfi;
  static const TracciatoFisso& Tracciato();
  static const TracciatoFisso& TracciatoSigle();

  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;
  // The makers read from the brand file, by brand code (the first line of a code wins).
  const QHash<QString, QString>& Sigle() const { return sigle_; }

 private:
  bool importaSigle(const QString& file);
  QHash<QString, QString> sigle_;
  QDate dataTesta_;  // the latest row date met so far
};

// Format 13: the dBase table P_ARTI.DBF, fields by name.
class ImportaListinoMP3 : public LettoreListino {
 public:
  using LettoreListino::LettoreListino;

  bool Sostituisce() const override { return true; }
  int Lotto() const override { return std::max(1, Totale() / 20); }
  int Logo() const override { return 1; }
  bool Apri() override;
  int Totale() const override { return tabella_.NumeroRecord(); }
  Esito Leggi(RigaListino& riga) override;
  int RigaFile() const override { return tabella_.Posizione() + 1; }

 private:
  TabellaDbf tabella_;
  int artfor_ = -1, nomfor_ = -1, desart_ = -1, listino_ = -1, netto_ = -1, nettissimo_ = -1, pezzi_ = -1,
      data_ = -1, famsco_ = -1, famstat_ = -1, codPand_ = -1;
};

// Formats 10 and 12: the line upper-cased, regional prices, the net prices per pack.
class ImportaListinoMP2 : public LettoreMariniPandolfi {
 public:
  ImportaListinoMP2(ContestoLettore contesto, bool parti)
      : LettoreMariniPandolfi(std::move(contesto)), parti_(parti) {}
  static const TracciatoFisso& Tracciato();

  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

 private:
  bool parti_;  // format 12: the loose P_ARTI.TXT
};

// Format 17: prices of five implied decimals, merged into the group.
class ImportaListinoMP4 : public LettoreMariniPandolfi {
 public:
  using LettoreMariniPandolfi::LettoreMariniPandolfi;
  static const TracciatoFisso& Tracciato();

  bool Sostituisce() const override { return false; }
  int Lotto() const override { return std::max(1, Totale() / 50); }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;
};

}  // namespace orv
